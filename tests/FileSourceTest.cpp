#include "FileSource.h"
#include "LineReader.h"

#include "support/ReferenceModel.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "support/VectorList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

struct TUnopenable {
    const char* Name;
    // A plain function pointer, so the lambdas in the table cannot capture; the directory comes in
    // as an argument because the rows are built before a test body creates it.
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
    // Needed by the NulInName row: with no such file, a name cut short would read as empty too and
    // the row would prove nothing.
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
                // Joined as native strings because the NUL must be a character of the path's own
                // type, which is wchar_t on Windows.
                return fs::path(dir.Path().native() + fs::path("/real.cfg").native() +
                    fs::path::value_type {} + fs::path("x").native());
            }},
    };
#ifndef _WIN32
    // Opening a FIFO would wait for a writer forever.
    rows.push_back({"Fifo", [](const TTempDir& dir) { return MakeFifo(dir.Path() / "fifo"); }});
    // A device can go on forever.
    rows.push_back({"CharacterDevice", [](const TTempDir&) { return fs::path("/dev/zero"); }});
    rows.push_back({"Socket", [](const TTempDir& dir) { return MakeSocket(dir.Path() / "socket"); }});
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
    // Two days back, so a write during the listing would move the time by far more than a file
    // system rounds it.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(file, old);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // As stored: the file system keeps times to its own precision.
    const auto storedTime = fs::last_write_time(file);
    const auto storedPermissions = fs::status(file).permissions();

    TVectorListing listing;
    listing.Listing.ListFile(file);

    // The second line is the end marker, which the listing leaves out.
    EXPECT_EQ(listing.Raw.Lines, std::vector<std::string> {"12 3F"});
    EXPECT_EQ(fs::last_write_time(file), storedTime);
    EXPECT_EQ(fs::status(file).permissions(), storedPermissions);
    // Read back with a plain binary stream, so the check does not lean on the reader under test
    // and line ends are not translated.
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

TEST(FileSource, NamesWithSpacesAndAccentsOpen)
{
    TTempDir dir;
    const auto name = fs::path(u8"données de config é.cfg");
    EXPECT_EQ(ReadFileLines(dir.Write(name, "12 3F\r\n")), std::vector<std::string> {"12 3F"});
}

TEST(FileSource, SymlinkToRegularFileOpens)
{
    TTempDir dir;
    const auto target = dir.Write("target.cfg", "A\r\n");
    std::error_code error;
    // The error_code form does not throw when links are refused, which lets the test skip instead
    // of fail.
    fs::create_symlink(target, dir.Path() / "link.cfg", error);
    if (error)
        GTEST_SKIP() << "no symbolic links here: " << error.message();
    EXPECT_EQ(ReadFileLines(dir.Path() / "link.cfg"), std::vector<std::string> {"A"});
}

std::string RepeatedLines(std::size_t count)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes += "12 3F\r\n";
    return bytes;
}

// Cut short after the first block was read: the data ends where the file
// now ends, and what the first block held is still listed.
TEST(FileSource, FileThatShrinksWhileReadEndsWithWhatWasRead)
{
    TTempDir dir;
    // A repeated line is 7 bytes, so this is at most six bytes short of three blocks and leaves
    // data to lose after the first.
    const std::string bytes = RepeatedLines(3 * TLineReader::DefaultBlockSize / 7);
    const auto file = dir.Write("shrinking.cfg", bytes);
    TLineReader reader;
    reader.OpenRead(file);
    // Taking one line makes sure that the first block is in memory before the file is cut.
    std::vector<std::string> lines {reader.NextLine()};
    fs::resize_file(file, 10);
    while (!reader.AtEnd())
        lines.push_back(reader.NextLine());
    // The model gets exactly one block of bytes, so a line that the block edge cuts is expected in
    // its cut form.
    EXPECT_EQ(lines, ReferenceModel::Lines(std::string_view(bytes).substr(0, TLineReader::DefaultBlockSize)));
}

// Another program keeps appending: the load still ends, with the lines the
// file held when it was opened.
TEST(FileSource, FileThatGrowsWhileReadStillEnds)
{
    TTempDir dir;
    const std::string bytes = RepeatedLines(2 * TLineReader::DefaultBlockSize / 7);
    const auto file = dir.Write("growing.cfg", bytes);
    TLineReader reader;
    reader.OpenRead(file);

    std::atomic<bool> done {false};
    // Started after the open, so the size at open is exactly that of the bytes written above.
    std::thread writer([&] {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        while (!done) {
            out << "99 99\r\n";
            out.flush();
        }
    });
    std::vector<std::string> lines;
    while (!reader.AtEnd())
        lines.push_back(reader.NextLine());
    // Must come before the join: the writer loops until it sees this flag.
    done = true;
    writer.join();
    EXPECT_EQ(lines, ReferenceModel::Lines(bytes));
}

// The system says /proc's files are empty, though each holds what it makes
// as it is read: they are read to their end, not taken as empty.
TEST(FileSource, FileTheSystemSaysIsEmptyIsReadToItsEnd)
{
#ifndef __linux__
    GTEST_SKIP() << "/proc is Linux's";
#else
    std::ifstream whole("/proc/self/status", std::ios::binary);
    ASSERT_TRUE(whole);
    const auto source = TFileSource::Open("/proc/self/status");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Size(), 0U);
    std::string read;
    std::string block(16, '\0');
    for (std::ptrdiff_t got; (got = source->Read(block.data(), block.size())) > 0;)
        read.append(block.data(), static_cast<std::size_t>(got));
    EXPECT_GT(read.size(), 100U);
    EXPECT_EQ(read.substr(0, 5), "Name:");
#endif
}

TEST(FileSource, TenMegabytesOfRandomBytesListAsTheModelSays)
{
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> roll(0, 9);
    std::string bytes(10 * 1000 * 1000, '\0');
    for (auto& c : bytes) {
        // Bytes that matter to the rules are made common; SUB is left out,
        // or the data would end in the first few hundred bytes.
        const int r = roll(random);
        // CR, space and LF get one roll in ten each; the other seven draw from all 256 values.
        c = r == 0 ? '\r' : r == 1 ? ' ' : r == 2 ? '\n' : static_cast<char>(byte(random));
        if (c == '\x1a')
            c = 'x';
    }
    TTempDir dir;
    TVectorListing listing;
    listing.Listing.ListFile(dir.Write("random.cfg", bytes));

    const auto lists = listing.Lists();
    EXPECT_EQ(lists.Address.size(), lists.Data.size());
    EXPECT_GE(lists.Raw.size(), lists.Address.size());
    // About one byte in ten is a CR, so some million lines are expected; the bound only shows that
    // the data did not end early.
    EXPECT_GT(lists.Raw.size(), 100000u);
    EXPECT_EQ(lists, ReferenceModel::Listing(ReferenceModel::Lines(bytes)));
}

TEST(FileSource, PathLongerThan300CharactersOpens)
{
    TTempDir dir;
    fs::path folder = dir.Path();
    // Parts of 50 characters keep each folder name short while the whole path grows; from a
    // 20-character start, six folders reach 326.
    while (folder.native().size() < 320)
        folder /= std::string(50, 'd');
    fs::create_directories(folder);
    const auto file = folder / "long path config.cfg";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before it is read.
    std::ofstream(file, std::ios::binary) << "12 3F\r\n";
    ASSERT_GT(file.native().size(), 300u);
    EXPECT_EQ(ReadFileLines(file), std::vector<std::string> {"12 3F"});
}

} // namespace
