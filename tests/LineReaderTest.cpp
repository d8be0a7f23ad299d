#include "LineReader.h"

#include "support/MemorySource.h"
#include "support/ModelCheck.h"
#include "support/ReferenceModel.h"
#include "support/TempDir.h"
#include "support/VectorList.h"

#include <gtest/gtest.h>

#include <random>

using namespace std::string_literals;
using TLines = std::vector<std::string>;

namespace {

constexpr std::size_t Block = TLineReader::DefaultBlockSize;

// A small chunk makes the source hand over fewer bytes than a block asks for; the default of
// SIZE_MAX sets no such limit in practice.
TLines ReadMemory(std::string bytes, std::size_t blockSize, std::size_t chunk = SIZE_MAX)
{
    TLineReader reader(blockSize);
    reader.OpenSource(std::make_unique<TMemorySource>(std::move(bytes), chunk));
    return ReadAll(reader);
}

// The same through NextLineViews, `batch` views at most a call, each batch
// copied before the next call, which may read over it.
TLines ReadMemoryInBatches(std::string bytes, std::size_t blockSize, std::size_t batch)
{
    TLineReader reader(blockSize);
    reader.OpenSource(std::make_unique<TMemorySource>(std::move(bytes)));
    std::vector<std::string_view> views(batch);
    TLines lines;
    while (const std::size_t got = reader.NextLineViews(views))
        lines.insert(lines.end(), views.begin(), views.begin() + static_cast<std::ptrdiff_t>(got));
    return lines;
}

struct TLineCase {
    const char* Name;
    std::string Bytes;
    TLines Lines;
};

// GoogleTest prints a parameter through this operator, so a failure shows the row's name.
std::ostream& operator<<(std::ostream& out, const TLineCase& row)
{
    return out << row.Name;
}

// A line of each length up to three words, of bytes that differ from CR by a
// bit and of CR with its high bit set: found a word at a time, a CR is found
// at every place in a word, and nothing else is taken for one.
TLineCase LinesOfEveryLength()
{
    TLineCase row {"LinesOfEveryLength", "", {}};
    const std::string bytes = "\x0C\x0E\x8D\x00\xFF\x0F\x05a"s;
    for (std::size_t length = 0; length <= 24; ++length) {
        std::string line;
        for (std::size_t i = 0; i < length; ++i)
            line += bytes[(i + length) % bytes.size()];
        row.Bytes += line + "\r\n";
        row.Lines.push_back(line);
    }
    return row;
}

class LineReaderCases : public testing::TestWithParam<TLineCase> { };

// Each case goes through a real file, and through memory in blocks so small
// that every line end and SUB falls on a block edge somewhere.
TEST_P(LineReaderCases, FileBytesGiveLines)
{
    const auto& row = GetParam();
    TTempDir dir;
    EXPECT_EQ(ReadFileLines(dir.Write("case.cfg", row.Bytes)), row.Lines) << "from a file";
    for (std::size_t blockSize : {1, 2, 3, 5, 64}) {
        EXPECT_EQ(ReadMemory(row.Bytes, blockSize), row.Lines) << "block size " << blockSize;
        for (std::size_t batch : {1, 2, 64})
            EXPECT_EQ(ReadMemoryInBatches(row.Bytes, blockSize, batch), row.Lines)
                << "block size " << blockSize << ", " << batch << " views a call";
    }
    // Short reads from the source must not look like the end.
    EXPECT_EQ(ReadMemory(row.Bytes, Block, 1), row.Lines) << "one byte per read";
}

INSTANTIATE_TEST_SUITE_P(Rules, LineReaderCases,
    testing::Values(TLineCase {"EmptyFile", "", {}}, TLineCase {"CrLfEndsEachLine", "A\r\nB\r\n", {"A", "B"}},
        TLineCase {"LastLineWithoutLineEnd", "A\r\nB", {"A", "B"}},
        TLineCase {"LoneCrEndsLines", "A\rB\r", {"A", "B"}},
        TLineCase {"LoneLfIsOrdinary", "A\nB\n", {"A\nB\n"}},
        TLineCase {"CrCrLfGivesEmptyLine", "A\r\r\nB", {"A", "", "B"}},
        TLineCase {"CrLfAloneIsOneEmptyLine", "\r\n", {""}},
        TLineCase {"SubAfterLineEndStopsData",
            "A\r\n\x1a"
            "B\r\n",
            {"A"}},
        TLineCase {"SubInsideLineEndsIt",
            "AB\x1a"
            "C",
            {"AB"}},
        TLineCase {"SubFirstMeansNoLines",
            "\x1a"
            "A\r\n",
            {}},
        TLineCase {"LfCrIsLfInLineThenEnd", "A\n\rB", {"A\n", "B"}},
        TLineCase {"CrCrIsEmptyLine", "A\r\rB", {"A", "", "B"}},
        TLineCase {"OtherBytesKept", "\t\0\x7f\xff \r\n"s, {"\t\0\x7f\xff "s}},
        TLineCase {"LongLine", std::string(1000, 'x') + "\r\n", {std::string(1000, 'x')}},
        LinesOfEveryLength()),
    [](const auto& info) { return std::string(info.param.Name); });

struct TBoundaryCase {
    const char* Name;
    // The byte placed directly after the CR.
    char After;
    TLines Tail; // the lines that follow the first one
};

std::ostream& operator<<(std::ostream& out, const TBoundaryCase& row)
{
    return out << row.Name;
}

class LineReaderBlockEdges : public testing::TestWithParam<std::tuple<TBoundaryCase, std::ptrdiff_t>> { };

// A CR as the last byte of one block with what follows it as the first of
// the next, at the real block size and one byte either side, through a file.
TEST_P(LineReaderBlockEdges, CrAtBlockEdge)
{
    const auto& [row, shift] = GetParam();
    // With shift 0 the text is Block - 1 long, so the CR is the last byte of the first block.
    // Shift -1 brings the byte after the CR into that block too, and shift 1 makes the CR the
    // first byte of the second block. The sum is done in signed numbers because the shift can be
    // negative.
    const std::string first(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(Block) - 1 + shift), 'a');
    TLines expected {first};
    expected.insert(expected.end(), row.Tail.begin(), row.Tail.end());

    TTempDir dir;
    // The zz shows what became of the byte before it: an LF vanishes, a second CR adds an empty
    // line, a SUB hides the zz, and a letter joins it as xzz.
    const auto file = dir.Write("edge.cfg", first + '\r' + row.After + "zz");
    EXPECT_EQ(ReadFileLines(file), expected);
}

INSTANTIATE_TEST_SUITE_P(Block, LineReaderBlockEdges,
    testing::Combine(
        testing::Values(TBoundaryCase {"Lf", '\n', {"zz"}}, TBoundaryCase {"Cr", '\r', {"", "zz"}},
            TBoundaryCase {"Sub", '\x1a', {}}, TBoundaryCase {"Letter", 'x', {"xzz"}}),
        testing::Values(-1, 0, 1)),
    [](const auto& info) {
        // The sign is spelled out because GoogleTest allows no minus in a test name.
        const auto shift = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).Name) +
            (shift < 0          ? "_BlockMinus1"
                    : shift > 0 ? "_BlockPlus1"
                                : "_AtBlock");
    });

TEST(LineReader, LineLongerThanSeveralBlocksComesWhole)
{
    // Fills three blocks and five bytes of a fourth, so the line has to be put together from four
    // pieces.
    const std::string line(3 * Block + 5, 'q');
    TTempDir dir;
    EXPECT_EQ(ReadFileLines(dir.Write("long.cfg", line + "\r\nB")), (TLines {line, "B"}));
}

TEST(LineReader, ClosedReaderIsAtEndAndGivesEmptyLines)
{
    TLineReader reader;
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.NextLine(), "");
    // Closing twice in a row, with nothing ever opened, must leave the reader at its end.
    reader.CloseRead();
    reader.CloseRead();
    EXPECT_TRUE(reader.AtEnd());
}

TEST(LineReader, AtEndStaysTrueAndNextLineGivesEmpty)
{
    TLineReader reader(2);
    // In blocks of two the SUB and the C share a block, so the reader already holds the C when the
    // data ends and must still not return it.
    reader.OpenSource(std::make_unique<TMemorySource>("A\r\nB\x1a"
                                                      "C\r\n"));
    EXPECT_EQ(ReadAll(reader), (TLines {"A", "B"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_EQ(reader.NextLine(), "");
    }
}

TEST(LineReader, AtEndConsumesNothing)
{
    TLineReader reader(1);
    reader.OpenSource(std::make_unique<TMemorySource>("AB\r\nC"));
    // To answer, the reader has to look at a byte, and with one-byte blocks that is a whole block.
    // Asking twice shows that the A is kept for NextLine.
    EXPECT_FALSE(reader.AtEnd());
    EXPECT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.NextLine(), "AB");
    // Here only the LF of a line end and the C can be left; the LF must not count as a line of its
    // own.
    EXPECT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.NextLine(), "C");
    EXPECT_TRUE(reader.AtEnd());
}

TEST(LineReader, ReopensAfterCloseAndOpenReplacesThePreviousFile)
{
    TTempDir dir;
    const auto first = dir.Write("first.cfg", "1\r\n2\r\n");
    const auto second = dir.Write("second.cfg", "3\r\n");
    TLineReader reader;
    reader.OpenRead(first);
    // One line is left untaken, so a 2 would turn up below if the next open kept old data.
    EXPECT_EQ(reader.NextLine(), "1");
    reader.OpenRead(second);
    EXPECT_EQ(ReadAll(reader), TLines {"3"});
    reader.CloseRead();
    // A reopened file starts again from its first line, although it was partly read before.
    reader.OpenRead(first);
    EXPECT_EQ(ReadAll(reader), (TLines {"1", "2"}));
}

struct TFailCase {
    const char* Name;
    std::size_t Chunk;
    // Counted from 1: the first row fails on read 1 and gets no lines.
    int FailingRead;
    TLines Lines;
};

std::ostream& operator<<(std::ostream& out, const TFailCase& row)
{
    return out << row.Name;
}

class LineReaderReadFailure : public testing::TestWithParam<TFailCase> { };

// A failing read ends the data where it happens; the line being collected
// is still returned, and nothing after it is read.
TEST_P(LineReaderReadFailure, EndsDataThere)
{
    const auto& row = GetParam();
    TLineReader reader(4);
    reader.OpenSource(std::make_unique<TMemorySource>("AB\r\nCDEFG\r\nHI\r\n", row.Chunk, row.FailingRead));
    EXPECT_EQ(ReadAll(reader), row.Lines);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.NextLine(), "");
}

// With three bytes a read the data comes as AB CR, LF CD, EFG and so on. A failure on read 3
// therefore leaves CD as the last line, and one on read 4 leaves CDEFG. In the last row the 15
// bytes take reads of 4, 4, 4 and 3, so the fifth read fails with nothing left to lose.
INSTANTIATE_TEST_SUITE_P(Nth, LineReaderReadFailure,
    testing::Values(TFailCase {"FirstRead", 3, 1, {}}, TFailCase {"AfterCr", 3, 2, {"AB"}},
        TFailCase {"InsideLine", 3, 3, {"AB", "CD"}}, TFailCase {"AcrossBlocksOfLine", 3, 4, {"AB", "CDEFG"}},
        TFailCase {"AfterLastByte", 4, 5, {"AB", "CDEFG", "HI"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Weighted toward the bytes that matter to the rules, with the end marker
// dropped in now and then so the listing sees it whole.
std::string RandomBytes(std::mt19937& random, std::size_t size)
{
    // Repeats act as weights: CR has three of the 13 places, LF and space two each. The NUL is
    // added as a character because it would end a plain literal.
    static const std::string special = "\r\r\r\n\n\x1a  \t"s + '\0' + "\x80\xff\xe9";
    std::string bytes;
    std::uniform_int_distribution<int> pick(0, 99);
    // The marker goes in whole, so the result can be longer than the size asked for.
    while (bytes.size() < size) {
        const int roll = pick(random);
        // One roll in 100 gives the marker, 44 give a special byte, and the other 55 give a
        // character from 0 to Z, as '0' + 42 is 'Z'.
        if (roll == 0)
            bytes.append(EndMarker).append("\r\n");
        else if (roll < 45)
            bytes += special[static_cast<std::size_t>(pick(random)) % special.size()];
        else
            bytes += static_cast<char>('0' + pick(random) % 43);
    }
    return bytes;
}

// Random inputs checked against the reference model, with block sizes,
// chunked reads and a failing read drawn as well.
TEST(LineReader, MatchesReferenceModelOnRandomBytes)
{
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        // A new generator for each seed lets a failing seed be run again without those before it.
        std::mt19937 random(seed);
        // One seed in 100 uses the real block size, 30 in all, since its inputs run to three full
        // blocks.
        const bool realBlock = seed % 100 == 0;
        const std::size_t blockSize =
            realBlock ? Block : std::uniform_int_distribution<std::size_t>(1, 64)(random);
        const std::size_t size =
            std::uniform_int_distribution<std::size_t>(0, realBlock ? 3 * Block : 4 * blockSize)(random);
        const std::size_t chunk = std::uniform_int_distribution<std::size_t>(1, 2 * blockSize)(random);
        const int failingRead = std::uniform_int_distribution<int>(0, 6)(random);
        const std::string bytes = RandomBytes(random, size);

        // An empty text means agreement; the assert stops at the first seed that differs.
        ASSERT_EQ(CheckAgainstModel(bytes, blockSize, chunk, failingRead), "") << "seed " << seed;
    }
}

} // namespace
