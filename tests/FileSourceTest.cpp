#include "LineReader.h"

#include "support/TempDir.h"
#include "support/VectorList.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> ReadFile(const fs::path& file)
{
    TLineReader reader;
    reader.OpenRead(file);
    auto lines = ReadAll(reader);
    reader.CloseRead();
    return lines;
}

struct TUnopenable {
    const char* Name;
    fs::path (*Make)(const TTempDir& dir);
};

std::ostream& operator<<(std::ostream& out, const TUnopenable& row)
{
    return out << row.Name;
}

class FileSourceUnopenable : public testing::TestWithParam<TUnopenable> { };

// What cannot be opened reads as no lines at all, with nothing reported.
TEST_P(FileSourceUnopenable, ReadsNoLines)
{
    TTempDir dir;
    dir.Write("real.cfg", "12 3F\r\n");
    TLineReader reader;
    reader.OpenRead(GetParam().Make(dir));
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.NextLine(), "");
    reader.CloseRead();
}

std::vector<TUnopenable> UnopenableNames()
{
    std::vector<TUnopenable> rows {
        {"Missing", [](const TTempDir& dir) { return dir.Path() / "missing.cfg"; }},
        {"Directory", [](const TTempDir& dir) { return dir.Path(); }},
        {"EmptyName", [](const TTempDir&) { return fs::path(); }},
        // Cut at the NUL the name would open real.cfg, a file not chosen.
        {"NulInName",
            [](const TTempDir& dir) {
                return fs::path(dir.Path().native() + fs::path("/real.cfg").native() +
                    fs::path::value_type {} + fs::path("x").native());
            }},
    };
#ifndef _WIN32
    // Opening a FIFO would wait for a writer forever.
    rows.push_back({"Fifo", [](const TTempDir& dir) {
                        auto fifo = dir.Path() / "fifo";
                        if (::mkfifo(fifo.c_str(), 0600) != 0)
                            throw std::runtime_error("mkfifo");
                        return fifo;
                    }});
    // A device can go on forever.
    rows.push_back({"CharacterDevice", [](const TTempDir&) { return fs::path("/dev/zero"); }});
#endif
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Names, FileSourceUnopenable, testing::ValuesIn(UnopenableNames()),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(FileSource, ReadingChangesNeitherBytesNorTimesNorMode)
{
    TTempDir dir;
    const std::string bytes = "12 3F\r\nFin du fichier  pour Quartz = 10 MHZ\r\n";
    const auto file = dir.Write("config.cfg", bytes);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(file, old);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    TVectorListing listing;
    listing.Listing.ListFile(file);

    EXPECT_EQ(listing.Raw.Lines, std::vector<std::string> {"12 3F"});
    EXPECT_EQ(fs::last_write_time(file), old);
    EXPECT_EQ(fs::status(file).permissions(),
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

TEST(FileSource, NamesWithSpacesAndAccentsOpen)
{
    TTempDir dir;
    const auto name = fs::path(u8"données de config é.cfg");
    EXPECT_EQ(ReadFile(dir.Write(name, "12 3F\r\n")), std::vector<std::string> {"12 3F"});
}

TEST(FileSource, SymlinkToRegularFileOpens)
{
    TTempDir dir;
    const auto target = dir.Write("target.cfg", "A\r\n");
    std::error_code error;
    fs::create_symlink(target, dir.Path() / "link.cfg", error);
    if (error)
        GTEST_SKIP() << "no symbolic links here: " << error.message();
    EXPECT_EQ(ReadFile(dir.Path() / "link.cfg"), std::vector<std::string> {"A"});
}

} // namespace
