// What only Windows has: wide names, and other programs holding the file.
#include "LineReader.h"

#include "support/TempDir.h"
#include "support/VectorList.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Another program's handle on the file, closed with the test.
class THeldFile {
public:
    THeldFile(const std::filesystem::path& file, DWORD access, DWORD share)
        : handle_(::CreateFileW(
              file.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~THeldFile()
    {
        // CreateFileW reports failure as INVALID_HANDLE_VALUE rather than null, so that is the
        // value to test before closing.
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

struct TWideName {
    const char* Name;
    const char8_t* FileName;
};

// GoogleTest prints a failing row through this operator; without it the row would appear as a dump
// of its bytes.
std::ostream& operator<<(std::ostream& out, const TWideName& row)
{
    return out << row.Name;
}

class WindowsNames : public testing::TestWithParam<TWideName> { };

TEST_P(WindowsNames, Open)
{
    TTempDir dir;
    // A path built from char8_t is decoded as UTF-8 whatever the ANSI code page is, so both names
    // reach the file system intact; plain char would go through the code page.
    const auto file = dir.Write(std::filesystem::path(GetParam().FileName), "12 3F\r\n");
    EXPECT_EQ(ReadFileLines(file), std::vector<std::string> {"12 3F"});
}

INSTANTIATE_TEST_SUITE_P(Wide, WindowsNames,
    testing::Values(TWideName {"Accent", u8"donn\u00e9es \u00e9.cfg"},
        TWideName {"OutsideAnsiCodePage",
            u8"\u65e5\u672c\u8a9e \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac.cfg"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(WindowsFileSource, FileHeldOpenForWritingStillReads)
{
    TTempDir dir;
    const auto file = dir.Write("held.cfg", "12 3F\r\n");
    // Sharing is checked both ways: this handle lets others read, and the reader's own open
    // succeeds only if it in turn allows a writer. Declared after dir, the handle closes first,
    // since Windows will not delete a file held open without FILE_SHARE_DELETE.
    const THeldFile writer(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_EQ(ReadFileLines(file), std::vector<std::string> {"12 3F"});
}

TEST(WindowsFileSource, FileOpenedExclusivelyReadsNoLines)
{
    TTempDir dir;
    const auto file = dir.Write("locked.cfg", "12 3F\r\n");
    {
        // A share mode of 0 makes any other open fail while the handle lives. The reader must then
        // behave as on an empty file: at its end at once, with empty lines. The inner block ends
        // the hold before the last read below.
        const THeldFile owner(file, GENERIC_READ | GENERIC_WRITE, 0);
        ASSERT_TRUE(owner.IsOpen());
        TLineReader reader;
        reader.OpenRead(file);
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_EQ(reader.NextLine(), "");
    }
    EXPECT_EQ(ReadFileLines(file), std::vector<std::string> {"12 3F"}) << "reads again once released";
}

} // namespace
