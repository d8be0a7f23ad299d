// Comparing two configurations by address: pairs of small files, a random
// test against the plain model, files read in pieces, and opening a file
// that may not be there.
#include "ConfigComparison.h"
#include "EntryBatches.h"
#include "Escaping.h"
#include "RowOrder.h"
#include "RowWriters.h"

#include "support/MemorySource.h"
#include "support/ReferenceModel.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

// As --diff compares them: by address.
TConfigComparison ComparedByAddress(const std::string& oldText, const std::string& newText)
{
    TMemorySource oldSource(oldText);
    TMemorySource newSource(newText);
    return TConfigComparison(oldSource, newSource, {.Order = TConfigComparison::TOrder::ByAddress});
}

std::string Compared(const std::string& oldText, const std::string& newText)
{
    std::string out;
    const TConfigComparison comparison = ComparedByAddress(oldText, newText);
    for (const TConfigRow& row : comparison.Rows())
        AppendDifferenceLine(out, row);
    return out;
}

struct TPair {
    const char* Name;
    std::string Old;
    std::string New;
    std::string Differences;
};

class TComparePairs : public testing::TestWithParam<TPair> { };

TEST_P(TComparePairs, Differences)
{
    const TPair& pair = GetParam();
    EXPECT_EQ(Compared(pair.Old, pair.New), pair.Differences);
}

const std::string Marker = std::string(EndMarker);

// Data of each length up to three words, the same but for one byte, first,
// last or between, and the same whole: compared a word at a time, a byte
// that differs is seen wherever it is, and none is seen where none does.
TPair DataOfEveryLength()
{
    TPair pair {"DataOfEveryLength", "", "", ""};
    for (std::size_t length = 1; length <= 24; ++length) {
        for (const std::size_t at : {std::size_t {0}, length / 2, length - 1, length}) {
            const std::string address = std::to_string(length) + "_" + std::to_string(at);
            std::string data;
            for (std::size_t i = 0; i < length; ++i)
                data += static_cast<char>('a' + i % 26);
            std::string changed = data;
            if (at < length)
                changed[at] = static_cast<char>(changed[at] ^ 0x01);
            pair.Old += address + " " + data + "\r\n";
            pair.New += address + " " + changed + "\r\n";
            if (changed != data)
                pair.Differences += "~\t" + address + "\t" + data + "\t" + changed + "\n";
        }
    }
    // --diff's order: by address.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < pair.Differences.size();) {
        const std::size_t end = pair.Differences.find('\n', at) + 1;
        lines.push_back(pair.Differences.substr(at, end - at));
        at = end;
    }
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return a.substr(2, a.find('\t', 2) - 2) < b.substr(2, b.find('\t', 2) - 2);
    });
    pair.Differences.clear();
    for (const std::string& line : lines)
        pair.Differences += line;
    return pair;
}

// A line far longer than most, of bytes that take more room escaped.
TPair LongDataEscaped()
{
    std::string data;
    std::string escaped;
    for (int i = 0; i < 300; ++i) {
        data += "a\t\xE9\x81\\";
        escaped += "a\\t\xC3\xA9\\x81\\\\";
    }
    return {"LongDataEscaped", "1 " + data + "\r\n", "1 x" + data + "\r\n",
        "~\t1\t" + escaped + "\tx" + escaped + "\n"};
}

INSTANTIATE_TEST_SUITE_P(ConfigComparison, TComparePairs,
    testing::Values(TPair {"Same", "12 3F\r\n13 40\r\n", "12 3F\r\n13 40\r\n", ""},
        TPair {"ItselfWithEveryKindOfLine",
            "0001 AA\r\n\r\n indented\r\n0002 B\nC\r\n" + Marker + "\r\n0003 after\r\nABC\r\n",
            "0001 AA\r\n\r\n indented\r\n0002 B\nC\r\n" + Marker + "\r\n0003 after\r\nABC\r\n", ""},
        TPair {"ChangedData", "12 3F\r\n13 40\r\n", "12 3F\r\n13 41\r\n", "~\t13\t40\t41\n"},
        TPair {"AnInsertedLineShiftsNothing", "1 a\r\n2 b\r\n3 c\r\n", "0 z\r\n1 a\r\n2 b\r\n3 c\r\n",
            "+\t0\tz\n"},
        TPair {"ARemovedLine", "1 a\r\n2 b\r\n3 c\r\n", "1 a\r\n3 c\r\n", "-\t2\tb\n"},
        TPair {"RepeatedAddressesPairInOrder", "12 A\r\n12 B\r\n", "12 A\r\n12 C\r\n12 D\r\n",
            "~\t12\tB\tC\n+\t12\tD\n"},
        TPair {"ExtraOccurrencesAfterThePairs", "12 a\r\n12 b\r\n12 c\r\n", "12 x\r\n",
            "~\t12\ta\tx\n-\t12\tb\n-\t12\tc\n"},
        TPair {"MovedLinesPairByAddress", "1 a\r\n2 b\r\n3 c\r\n", "3 c\r\n2 b\r\n1 a\r\n", ""},
        TPair {"AddressHoldingAnLf", "00\n05 D\r\n", "00\n05 E\r\n", "~\t00\\n05\tD\tE\n"},
        TPair {"LineWithoutASpaceIsItsOwnAddress", "ABC\r\nABD\r\n", "ABD\r\nABE\r\n",
            "-\tABC\tABC\n+\tABE\tABE\n"},
        TPair {"EmptyDataIsData", "12 \r\n", "12 x\r\n", "~\t12\t\tx\n"},
        TPair {"TheMarkerMakesNoDifference", "1 a\r\n" + Marker + "\r\n2 b\r\n", "1 a\r\n2 b\r\n", ""},
        TPair {"SubEndsTheData",
            "1 a\r\n\x1a"
            "2 b\r\n",
            "1 a\r\n", ""},
        TPair {"EmptyAddressIsNoEntry", " x\r\n\r\n1 a\r\n", "1 a\r\n", ""},
        TPair {"CrAgainstCrLf", "1 a\r2 b\r", "1 a\r\n2 b\r\n", ""},
        TPair {"LastLineWithoutItsEnd", "1 a\r\n2 b", "1 a\r\n2 b\r\n", ""}, TPair {"BothEmpty", "", "", ""},
        TPair {"OldEmpty", "", "2 b\r\n1 a\r\n", "+\t1\ta\n+\t2\tb\n"},
        TPair {"NewEmpty", "1 a\r\n", "", "-\t1\ta\n"},
        TPair {"ByteOrderOfAddresses", "z 1\r\n\xE9 1\r\nZ 1\r\n", "", "-\tZ\t1\n-\tz\t1\n-\t\xC3\xA9\t1\n"},
        TPair {"ShorterAddressFirst", "12 a\r\n1 a\r\n120 a\r\n", "", "-\t1\ta\n-\t12\ta\n-\t120\ta\n"},
        TPair {"BytesReadInATerminal", "1 a\tb\\c\x01\x7F\r\n", "1 \x80\x81\x8D\x8F\x90\x9D\xE9\xFF\0\r\n"s,
            "~\t1\ta\\tb\\\\c\\x01\\x7F\t\xE2\x82\xAC\\x81\\x8D\\x8F\\x90\\x9D\xC3\xA9\xC3\xBF\\x00\n"},
        DataOfEveryLength(), LongDataEscaped()),
    [](const testing::TestParamInfo<TPair>& info) { return std::string(info.param.Name); });

TEST(ConfigComparison, LinesOfTheDifferences)
{
    const std::string oldText = "1 a\r\n" + Marker + "\r\n2 b\r\n3 c\r\n";
    const std::string newText = "0 z\r\n1 a\r\n2 x\r\n";
    const TConfigComparison comparison = ComparedByAddress(oldText, newText);
    // A line of 0 is an absent entry.
    EXPECT_EQ(ReferenceModel::Described(comparison.Rows()), "+\t0\tz\n0/1\n~\t2\tb\tx\n3/3\n-\t3\tc\n4/0\n");
}

// A random file of short lines from few addresses, so that they repeat,
// with every kind of byte the reading treats apart; and a second version of
// it with lines changed, removed, added and moved.
std::string RandomFile(std::mt19937& random)
{
    static const std::vector<std::string> pieces {"1", "2", "12", "A", "A B", " ", "", "x\ny", "\t", "\\",
        "\xE9", "\x81", std::string(1, '\0'), "\x1a", "\"", "absente", Marker};
    static const std::vector<std::string> ends {"\r\n", "\r", "\n"};
    std::string text;
    const int lines = std::uniform_int_distribution<int>(0, 30)(random);
    for (int line = 0; line < lines; ++line) {
        const int parts = std::uniform_int_distribution<int>(0, 3)(random);
        for (int part = 0; part < parts; ++part) {
            // SUB, which ends the data, is rare, so that most files go on.
            std::size_t piece = std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random);
            if (pieces[piece] == "\x1a" && random() % 8 != 0)
                piece = 0;
            text += pieces[piece];
        }
        text += ends[std::uniform_int_distribution<std::size_t>(0, ends.size() - 1)(random)];
    }
    return text;
}

std::string Edited(const std::string& text, std::mt19937& random)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\r', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    const int edits = std::uniform_int_distribution<int>(0, 6)(random);
    for (int edit = 0; edit < edits && !lines.empty(); ++edit) {
        const std::size_t line = std::uniform_int_distribution<std::size_t>(0, lines.size() - 1)(random);
        switch (random() % 4) {
        case 0:
            lines[line] += "z";
            break;
        case 1:
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line));
            break;
        case 2:
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(line), "2 new");
            break;
        default:
            std::swap(lines[line], lines[lines.size() - 1 - line]);
            break;
        }
    }
    std::string edited;
    for (const std::string& line : lines)
        edited += line + (random() % 2 == 0 ? "\r\n" : "\r");
    return edited;
}

// Random pairs of files, a third of them unrelated, the rest a file and an
// edit of it, each handed to `check` with the generator; the first pair that
// fails ends the walk, and the failure names it.
template<typename TCheck> void ForRandomPairs(unsigned seed, TCheck check)
{
    std::mt19937 random(seed);
    for (int round = 0; round < 3000; ++round) {
        const std::string oldText = RandomFile(random);
        const std::string newText = round % 3 == 0 ? RandomFile(random) : Edited(oldText, random);
        SCOPED_TRACE("round " + std::to_string(round) + "\nold: " + testing::PrintToString(oldText) +
            "\nnew: " + testing::PrintToString(newText));
        check(oldText, newText, random);
        if (testing::Test::HasFailure())
            return;
    }
}

TEST(ConfigComparison, AgreesWithTheModelOnRandomPairs)
{
    ForRandomPairs(20261216, [](const std::string& oldText, const std::string& newText, std::mt19937&) {
        const TConfigComparison comparison = ComparedByAddress(oldText, newText);
        EXPECT_EQ(ReferenceModel::Described(comparison.Rows()), ReferenceModel::Compared(oldText, newText));
    });
}

std::string Repeated(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// Several files as --table writes them: by address, then occurrence.
std::string Tabled(const std::vector<std::string>& texts, TConfigComparison::TRows which)
{
    std::deque<TMemorySource> sources;
    std::vector<TByteSource*> files;
    for (const std::string& text : texts)
        files.push_back(&sources.emplace_back(text));
    const TConfigComparison comparison(files, {.Order = TConfigComparison::TOrder::ByAddress, .Rows = which});
    std::string out;
    for (const TConfigRow& row : comparison.Rows())
        AppendTableLine(out, row);
    return out;
}

struct TSet {
    const char* Name;
    std::vector<std::string> Files;
    TConfigComparison::TRows Which;
    std::string Table;
};

class TCompareSets : public testing::TestWithParam<TSet> { };

TEST_P(TCompareSets, Rows)
{
    const TSet& set = GetParam();
    EXPECT_EQ(Tabled(set.Files, set.Which), set.Table);
}

constexpr auto Differing = TConfigComparison::TRows::Differing;
constexpr auto AllRows = TConfigComparison::TRows::All;

INSTANTIATE_TEST_SUITE_P(ConfigComparison, TCompareSets,
    testing::Values(
        TSet {"AllAgree", {"12 3F\r\n13 40\r\n", "12 3F\r\n13 40\r\n", "12 3F\r\n13 40\r\n"}, Differing, ""},
        TSet {"OneDiffers", {"12 3F\r\n", "12 3F\r\n", "12 40\r\n"}, Differing, "12\t3F\t3F\t40\n"},
        TSet {"EmptyDataIsNotAnAbsentEntry", {"0012 \r\n", "0012 \r\n", "0013 x\r\n"}, Differing,
            "0012\t\t\t\\N\n0013\t\\N\t\\N\tx\n"},
        TSet {"DataThatReadsAsAbsentIsEscaped", {"1 \\N\r\n", ""}, Differing, "1\t\\\\N\t\\N\n"},
        TSet {"RepeatedAddressesByOccurrence", {"1 a\r\n1 b\r\n", "1 a\r\n", "1 a\r\n1 b\r\n1 c\r\n"},
            Differing, "1\tb\t\\N\tb\n1\t\\N\t\\N\tc\n"},
        TSet {"AnInsertedLineInOneFile",
            {"1 a\r\n2 b\r\n3 c\r\n", "0 z\r\n1 a\r\n2 b\r\n3 c\r\n", "1 a\r\n2 B\r\n3 c\r\n"}, Differing,
            "0\t\\N\tz\t\\N\n2\tb\tb\tB\n"},
        TSet {"EachFileMissingAnother", {"1 a\r\n2 b\r\n", "2 b\r\n3 c\r\n", "3 c\r\n1 a\r\n"}, Differing,
            "1\ta\t\\N\ta\n2\tb\tb\t\\N\n3\t\\N\tc\tc\n"},
        TSet {"EscapedBytes", {"1 a\tb\\\x01\xE9\x81\r\n", "1 a\r\n"}, Differing,
            "1\ta\\tb\\\\\\x01\xC3\xA9\\x81\ta\n"},
        TSet {"AddressesByteOrder", {"z 1\r\n\xE9 1\r\nZ 1\r\n12 1\r\n1 1\r\n", ""}, Differing,
            "1\t1\t\\N\n12\t1\t\\N\nZ\t1\t\\N\nz\t1\t\\N\n\xC3\xA9\t1\t\\N\n"},
        TSet {"EveryRow", {"1 a\r\n2 b\r\n", "2 b\r\n"}, AllRows, "1\ta\t\\N\n2\tb\tb\n"},
        TSet {"OneFileIsItsListing", {"2 b\r\n1 a\r\n\r\n" + Marker + "\r\n1 c\r\n"}, AllRows,
            "1\ta\n1\tc\n2\tb\n"},
        // Only long addresses wait, and a short one whose share of the
        // waiting counts is a long one's comes along: nothing to look up.
        TSet {"OnlyLongAddressesWait",
            {"LONGADDR a\r\n" + Repeated("16015 x\r\n", 100), "LONGADDS b\r\n" + Repeated("16015 x\r\n", 100),
                "LONGADDT c\r\n" + Repeated("16015 x\r\n", 100)},
            Differing, "LONGADDR\ta\t\\N\t\\N\nLONGADDS\t\\N\tb\t\\N\nLONGADDT\t\\N\t\\N\tc\n"},
        TSet {"FiveFiles", {"1 a\r\n", "1 a\r\n", "", "1 b\r\n", "1 a\r\n1 a\r\n"}, Differing,
            "1\ta\ta\t\\N\tb\ta\n1\t\\N\t\\N\t\\N\t\\N\ta\n"}),
    [](const testing::TestParamInfo<TSet>& info) { return std::string(info.param.Name); });

// Sets of two to five files, most of them edits of one, some unrelated,
// each compared in both orders and with every row, against the model.
TEST(ConfigComparison, AgreesWithTheModelOnRandomSets)
{
    std::mt19937 random(20261217);
    for (int round = 0; round < 2000; ++round) {
        const std::string first = RandomFile(random);
        std::vector<std::string> texts {first};
        const int count = std::uniform_int_distribution<int>(2, 5)(random);
        while (static_cast<int>(texts.size()) < count)
            texts.push_back(random() % 4 == 0 ? RandomFile(random) : Edited(first, random));
        SCOPED_TRACE("round " + std::to_string(round) + "\nfiles: " + testing::PrintToString(texts));
        for (const auto which : {Differing, AllRows}) {
            const std::string expected =
                ReferenceModel::Described(ReferenceModel::Rows(texts, which == AllRows), true);
            for (const auto order :
                {TConfigComparison::TOrder::ByAddress, TConfigComparison::TOrder::ByLastFile}) {
                std::deque<TMemorySource> sources;
                std::vector<TByteSource*> files;
                for (const std::string& text : texts)
                    files.push_back(&sources.emplace_back(text, 1 + random() % 7));
                // Walked in as many parts as the machine makes worth it, or
                // in one to three whatever it has.
                const std::size_t block = 2 + random() % 11;
                const TConfigComparison comparison(
                    files, {.Order = order, .Rows = which, .Parts = random() % 4, .Block = block});
                TConfigRows rows = comparison.Rows();
                if (order == TConfigComparison::TOrder::ByLastFile) {
                    // The last file's rows first, by their line there.
                    std::size_t line = 0;
                    for (std::size_t i = 0; i < rows.size(); ++i) {
                        const std::size_t here = rows[i].Cells.back().Line;
                        EXPECT_EQ(i < comparison.Placed(), here != 0);
                        EXPECT_TRUE(here == 0 || here > line);
                        line = std::max(line, here);
                    }
                    // In any order, and split however finely, they come back
                    // to it.
                    TConfigRows shuffled = rows;
                    std::shuffle(shuffled.Stored().begin(), shuffled.Stored().end(), random);
                    EXPECT_EQ(OrderByLastFile(shuffled, 1 + random() % 3), comparison.Placed());
                    for (std::size_t i = 0; i < rows.size(); ++i)
                        EXPECT_EQ(shuffled.Stored()[i].Record, rows.Stored()[i].Record) << "row " << i;
                    OrderByAddress(rows);
                }
                EXPECT_EQ(ReferenceModel::Described(rows, true), expected);
            }
            // Without lines, as the command line keeps rows: the same rows in
            // the same order, an address's by occurrence with no key to say it.
            std::string model;
            for (const TConfigRow& row : ReferenceModel::Rows(texts, which == AllRows))
                AppendTableLine(model, row);
            std::deque<TMemorySource> sources;
            std::vector<TByteSource*> files;
            for (const std::string& text : texts)
                files.push_back(&sources.emplace_back(text, 1 + random() % 7));
            const std::size_t block = 2 + random() % 11;
            const TConfigComparison bare(files,
                {.Order = TConfigComparison::TOrder::ByAddress,
                    .Rows = which,
                    .Lines = false,
                    .Parts = random() % 4,
                    .Block = block});
            std::string written;
            for (const TConfigRow& row : bare.Rows()) {
                AppendTableLine(written, row);
                for (const TConfigCell& cell : row.Cells)
                    EXPECT_EQ(cell.Line, cell.Present() ? TConfigCell::UnknownLine : 0);
            }
            EXPECT_EQ(written, model);
        }
        if (testing::Test::HasFailure())
            return;
    }
}

// The window's copy as a CSV reader told TAB, quotes and NULL 'absente'
// reads it: a record a line, a field a cell, NULL for an unquoted absente.
std::vector<std::vector<std::optional<std::string>>> ReadCopy(std::string_view text)
{
    std::vector<std::vector<std::optional<std::string>>> records(1);
    std::size_t at = 0;
    while (at < text.size()) {
        std::string field;
        bool quoted = false;
        if (text[at] == '"') {
            quoted = true;
            for (++at; at < text.size(); ++at) {
                if (text[at] == '"' && (at + 1 >= text.size() || text[at + 1] != '"'))
                    break;
                if (text[at] == '"')
                    ++at;
                field += text[at];
            }
            ++at; // the closing quote
        } else {
            while (at < text.size() && text[at] != '\t' && text[at] != '\n')
                field += text[at++];
        }
        records.back().push_back(!quoted && field == "absente" ? std::nullopt : std::optional(field));
        if (at < text.size() && text[at++] == '\n' && at < text.size())
            records.emplace_back();
    }
    return records;
}

// What the copy's records say of the model's rows: the shown (last) file's
// line, the address, the shown file's data, then each reference's.
std::vector<std::vector<std::optional<std::string>>> CopyModel(
    const std::vector<std::string>& titles, const std::vector<TConfigRow>& rows)
{
    std::vector<std::vector<std::optional<std::string>>> records;
    records.emplace_back(titles.begin(), titles.end());
    const auto data = [](const TConfigCell& cell) {
        return cell.Present() ? std::optional(std::string(cell.Data)) : std::nullopt;
    };
    for (const TConfigRow& row : rows) {
        auto& record = records.emplace_back();
        record.push_back(row.Cells.back().Present() ? std::to_string(row.Cells.back().Line) : std::string());
        record.push_back(std::string(row.Address));
        record.push_back(data(row.Cells.back()));
        for (std::size_t file = 0; file + 1 < row.Cells.size(); ++file)
            record.push_back(data(row.Cells[file]));
    }
    return records;
}

// The copy of every row of random sets, read back, is the model's rows:
// data with TABs, line ends, quotes or that reads absente, and empty data,
// never read as an absent entry nor as another cell.
TEST(ConfigComparison, TheWindowsCopyReadsBackAsTheRows)
{
    std::mt19937 random(20270102);
    for (int round = 0; round < 1000; ++round) {
        const std::string first = RandomFile(random);
        std::vector<std::string> texts {first};
        const int count = std::uniform_int_distribution<int>(2, 4)(random);
        while (static_cast<int>(texts.size()) < count)
            texts.push_back(Edited(first, random));
        SCOPED_TRACE("round " + std::to_string(round) + "\nfiles: " + testing::PrintToString(texts));
        std::deque<TMemorySource> sources;
        std::vector<TByteSource*> files;
        for (const std::string& text : texts)
            files.push_back(&sources.emplace_back(text));
        const TConfigComparison comparison(
            files, {.Order = TComparisonOptions::TOrder::ByAddress, .Rows = AllRows});
        std::vector<std::string> titles {"Ligne", "Adresse", "Ici"};
        for (int file = 1; file < count; ++file)
            titles.push_back(file == 1 ? "a \"quoted\" name" : "ref\t" + std::to_string(file));
        // The bytes as they are, so that every byte the quoting must see
        // comes through.
        const TCopyWriter writer(titles, [](std::string& out, std::string_view bytes) { out += bytes; });
        std::string copied;
        writer.AppendHeader(copied);
        for (const TConfigRow& row : comparison.Rows())
            writer.AppendRow(copied, row);
        const ReferenceModel::TRows model = ReferenceModel::Rows(texts, true);
        EXPECT_EQ(ReadCopy(copied), CopyModel(titles, model.Rows));
        if (testing::Test::HasFailure())
            return;
    }
}

// Two files are the case of two of several: --table's rows are --diff's
// lines, in their order, with an absent entry's \N in place of the sign.
TEST(ConfigComparison, TwoFilesTableAsTheirDifferences)
{
    ForRandomPairs(20261218, [](const std::string& oldText, const std::string& newText, std::mt19937&) {
        // ~ A OLD NEW, - A OLD, + A NEW: A OLD NEW, A OLD \N, A \N NEW.
        const std::string differences = Compared(oldText, newText);
        std::string fromDifferences;
        for (std::size_t at = 0; at < differences.size();) {
            const std::size_t end = differences.find('\n', at);
            const std::string line = differences.substr(at + 2, end - at - 2);
            const std::size_t tab = line.find('\t');
            const char sign = differences[at];
            fromDifferences += sign == '+' ? line.substr(0, tab) + "\t\\N" + line.substr(tab)
                : sign == '-'              ? line + "\t\\N"
                                           : line;
            fromDifferences += '\n';
            at = end + 1;
        }
        EXPECT_EQ(Tabled({oldText, newText}, Differing), fromDifferences);
    });
}

// Rows put in address order however finely they are split on the way:
// addresses that start one another, long ones alike in their first seven
// bytes, the bytes 0x00 and 0xFF, an address's occurrences many times over
// (more than are sorted together). Without lines, an address's rows come
// in the order of its occurrences, among the others' at random, and must
// stay in it; with lines, in any order, and their last line says it.
TEST(ConfigComparison, RowsByAddressHoweverFinelySplit)
{
    const std::vector<std::string> addresses {"1", "12", "123", "1234", "1235", "12345", "12355", "123456",
        "123556", "1234567", "12345678", "12345679", "1234567\0"s, "1234567\xFF", "\xFF", ""s + '\0', "\0\0"s,
        "A", "LONGADDRESS", "LONGADDR"};
    std::mt19937 random(20270101);
    for (int round = 0; round < 60; ++round) {
        // Each address's occurrences, in order, as `address#k`.
        std::vector<std::pair<std::string, int>> model;
        std::vector<int> left;
        for (const std::string& address : addresses) {
            left.push_back(static_cast<int>(random() % (round % 5 == 0 ? 40 : 4)));
            for (int k = 0; k < left.back(); ++k)
                model.emplace_back(address, k);
        }
        std::vector<std::pair<std::string, int>> made;
        for (std::vector<int> next(addresses.size()); made.size() < model.size();) {
            const std::size_t at = random() % addresses.size();
            if (next[at] < left[at])
                made.emplace_back(addresses[at], next[at]++);
        }
        std::stable_sort(
            model.begin(), model.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string expected;
        for (const auto& [address, k] : model) {
            const std::string data = address + "#" + std::to_string(k);
            AppendTableLine(expected, {address, {{data, 1}}});
        }
        for (const bool lines : {false, true}) {
            if (lines)
                std::shuffle(made.begin(), made.end(), random);
            for (const std::size_t whole :
                {std::size_t {1}, std::size_t {2}, std::size_t {5}, std::size_t {64}}) {
                TKeptBytes kept;
                TConfigRows rows(1, lines);
                for (const auto& [address, k] : made) {
                    const std::string data = address + "#" + std::to_string(k);
                    // The line says the occurrence: it grows with it.
                    const TConfigCell cell {data, 1 + static_cast<std::size_t>(k)};
                    rows.Add(kept, address, std::span<const TConfigCell>(&cell, 1));
                }
                OrderByAddress(rows, whole);
                std::string written;
                for (TConfigRow row : rows) {
                    for (TConfigCell& cell : row.Cells)
                        cell.Line = 1;
                    AppendTableLine(written, row);
                }
                EXPECT_EQ(written, expected)
                    << "round " << round << ", lines " << lines << ", whole " << whole;
            }
        }
        if (testing::Test::HasFailure())
            return;
    }
}

// A file's name in the header: its characters as they are, what would cut
// a field or a line escaped as data is, and bytes that are not UTF-8 too.
TEST(ConfigComparison, NamesAreEscapedButKeepTheirCharacters)
{
    const struct {
        std::string Name;
        std::string Written;
    } names[] {
        {"10MHz.cfg", "10MHz.cfg"},
        {"copie \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80.cfg",
            "copie \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80.cfg"},
        {"a\tb\\c\nd\x01", "a\\tb\\\\c\\nd\\x01"},
        {"\xE9t\xE9 \xC3 \xED\xA0\x80", "\\xE9t\\xE9 \\xC3 \\xED\\xA0\\x80"},
    };
    for (const auto& name : names) {
        std::string out;
        AppendEscapedName(out, name.Name);
        EXPECT_EQ(out, name.Written) << name.Name;
    }
}

TEST(ConfigComparison, OpensAFileOrSaysWhyNot)
{
    const TTempDir dir;
    std::string reason;
    const std::string bytes = "1 a\r\n"s + std::string(1, '\0') + "\x1a tail";
    dir.Write("a.cfg", bytes);
    const std::unique_ptr<TByteSource> source = OpenConfigFile(dir.Path() / "a.cfg", reason);
    ASSERT_NE(source, nullptr);
    std::string read(bytes.size() + 1, 'x');
    EXPECT_EQ(source->Read(read.data(), read.size()), static_cast<std::ptrdiff_t>(bytes.size()));
    EXPECT_EQ(read.substr(0, bytes.size()), bytes);
    dir.Write("empty.cfg", "");
    EXPECT_NE(OpenConfigFile(dir.Path() / "empty.cfg", reason), nullptr);

    EXPECT_EQ(OpenConfigFile(dir.Path() / "missing.cfg", reason), nullptr);
    EXPECT_EQ(reason, "no such file");
    EXPECT_EQ(OpenConfigFile(dir.Path(), reason), nullptr);
    EXPECT_EQ(reason, "a folder, not a file");
}

// Each name that opens no file says the system's own reason, not a missing
// file for all of them.
TEST(ConfigComparison, ANameThatOpensNothingSaysTheSystemsReason)
{
#ifdef _WIN32
    GTEST_SKIP() << "links and these names are the Linux ones";
#else
    const TTempDir dir;
    dir.Write("a.cfg", "1 a\r\n");
    std::filesystem::create_symlink(dir.Path() / "loop2", dir.Path() / "loop1");
    std::filesystem::create_symlink(dir.Path() / "loop1", dir.Path() / "loop2");
    const struct {
        std::filesystem::path Name;
        const char* Reason;
    } cases[] = {
        {dir.Path() / "a.cfg/", "not a directory"},
        {dir.Path() / "a.cfg" / "b.cfg", "not a directory"},
        {dir.Path() / "loop1", "too many levels of symbolic links"},
        {dir.Path() / std::string(5000, 'x'), "file name too long"},
        {"/dev/null", "not a regular file"},
    };
    for (const auto& each : cases) {
        std::string reason;
        EXPECT_EQ(OpenConfigFile(each.Name, reason), nullptr) << each.Name.string().substr(0, 80);
        EXPECT_EQ(reason, each.Reason) << each.Name.string().substr(0, 80);
    }
    // A folder that may not be searched: root searches it anyway.
    std::filesystem::create_directory(dir.Path() / "closed");
    dir.Write("closed/c.cfg", "1 a\r\n");
    std::filesystem::permissions(dir.Path() / "closed", std::filesystem::perms::none);
    std::string reason;
    const bool opened = OpenConfigFile(dir.Path() / "closed" / "c.cfg", reason) != nullptr;
    std::filesystem::permissions(dir.Path() / "closed", std::filesystem::perms::owner_all);
    if (!opened) {
        EXPECT_EQ(reason, "permission denied");
    }
#endif
}

// A file of `count` entries "A<n> <n>", each address once, the data from
// `changedFrom` on changed.
std::string Numbered(int count, int changedFrom = -1)
{
    std::string text;
    for (int n = 0; n < count; ++n) {
        text += 'A';
        text += std::to_string(n);
        text += ' ';
        text += std::to_string(n);
        if (changedFrom >= 0 && n >= changedFrom)
            text += 'x';
        text += "\r\n";
    }
    return text;
}

// Every entry of one file waits for its partner, which comes in the other
// file's reverse order: the table of waiting addresses grows many times,
// short and long addresses alike, and one address waits often enough to
// fill its share's counter, which must then still find it and let it go.
TEST(ConfigComparison, AgreesWithTheModelWhenEverythingWaits)
{
    constexpr int Count = 40000;
    std::vector<std::string> lines;
    for (int n = 0; n < Count; ++n) {
        char address[16];
        std::snprintf(address, sizeof address, n % 5 == 0 ? "LONG%06X" : "%05X", n);
        lines.push_back(std::string(address) + " " + std::to_string(n % 7));
    }
    std::string oldText;
    for (int n = 0; n < 600; ++n)
        oldText += "S " + std::to_string(n) + "\r\n";
    for (const std::string& line : lines)
        oldText += line + "\r\n";
    std::string newText;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        newText += *line + ((line - lines.rbegin()) % 97 == 0 ? "x\r\n" : "\r\n");
    for (int n = 0; n < 500; ++n)
        newText += "S " + std::to_string(n % 3 == 0 ? n + 1 : n) + "\r\n";
    const TConfigComparison comparison = ComparedByAddress(oldText, newText);
    EXPECT_EQ(ReferenceModel::Described(comparison.Rows()), ReferenceModel::Compared(oldText, newText));
}

// Read a few bytes at a time, lines and their CR LF cut anywhere, lines
// longer than the block, SUB in any block: the same as the whole texts in
// one read.
TEST(ConfigComparison, FilesReadAsTheyAreComparedGiveWhatTheirWholeTextsGive)
{
    ForRandomPairs(
        20261217, [](const std::string& oldText, const std::string& newText, std::mt19937& random) {
            TMemorySource oldWhole(oldText);
            TMemorySource newWhole(newText);
            const TConfigComparison whole(oldWhole, newWhole);
            TMemorySource oldSource(oldText, std::uniform_int_distribution<std::size_t>(1, 9)(random));
            TMemorySource newSource(newText, std::uniform_int_distribution<std::size_t>(1, 9)(random));
            const TConfigComparison read(
                oldSource, newSource, {.Block = std::uniform_int_distribution<std::size_t>(2, 12)(random)});
            EXPECT_EQ(ReferenceModel::Described(read.Rows()), ReferenceModel::Described(whole.Rows()));
            EXPECT_EQ(read.Placed(), whole.Placed());
        });
}

// A comparison never takes what it read of a file for the whole file.
TEST(ConfigComparison, AReadThatFailsFailsTheComparisonAndNamesItsSource)
{
    const std::string text = Numbered(1000);
    for (const bool oldFails : {true, false}) {
        TMemorySource failing(text, 100, 5);
        TMemorySource whole(text);
        try {
            const TConfigComparison comparison(
                oldFails ? failing : whole, oldFails ? whole : failing, {.Block = 64});
            ADD_FAILURE() << "no failure";
        } catch (const TConfigReadError& error) {
            EXPECT_EQ(&error.Source(), &failing);
        }
    }
    // Among several files, each read ahead of the walk: the one that fails,
    // early or late in it, whichever it is.
    const std::string many = Numbered(100000);
    for (const std::size_t files : {3, 5}) {
        for (const int read : {1, 3, 200}) {
            for (std::size_t fails = 0; fails < files; ++fails) {
                std::vector<std::unique_ptr<TMemorySource>> sources;
                std::vector<TByteSource*> all;
                for (std::size_t file = 0; file < files; ++file) {
                    sources.push_back(std::make_unique<TMemorySource>(
                        many, 4096, file == fails ? read : TMemorySource::NeverFails));
                    all.push_back(sources.back().get());
                }
                try {
                    const TConfigComparison comparison(all, {.Parts = 1 + fails % 2, .Block = 4096});
                    ADD_FAILURE() << "no failure of file " << fails << " of " << files << " at read " << read;
                } catch (const TConfigReadError& error) {
                    EXPECT_EQ(&error.Source(), all[fails]) << fails << " of " << files << " at read " << read;
                }
            }
        }
    }
}

// A file that shrinks once opened ends before the size it had then: the
// comparison fails and names it, with why, and is never made of the part
// that was read; two files alike, and several read on threads.
TEST(ConfigComparison, AFileThatShrinksFailsTheComparison)
{
    const TTempDir dir;
    const std::string text = Numbered(20000);
    for (const std::size_t files : {2, 4}) {
        for (std::size_t shrinks = 0; shrinks < files; ++shrinks) {
            std::vector<std::unique_ptr<TByteSource>> sources;
            std::vector<TByteSource*> all;
            for (std::size_t file = 0; file < files; ++file) {
                const std::filesystem::path name = dir.Write(std::to_string(file) + ".cfg", text);
                std::string reason;
                sources.push_back(OpenConfigFile(name, reason));
                ASSERT_NE(sources.back(), nullptr) << reason;
                all.push_back(sources.back().get());
                if (file == shrinks)
                    std::filesystem::resize_file(name, 1000);
            }
            try {
                const TConfigComparison comparison(all,
                    {.Order = TConfigComparison::TOrder::ByAddress,
                        .Lines = false,
                        .Parts = 1 + shrinks % 2,
                        .Block = 4096});
                ADD_FAILURE() << "no failure of file " << shrinks << " of " << files;
            } catch (const TConfigReadError& error) {
                EXPECT_EQ(&error.Source(), all[shrinks]) << shrinks << " of " << files;
                EXPECT_NE(std::string(error.what()).find("shrank"), std::string::npos) << error.what();
            }
        }
    }
}

// A row's key names the first file that has its entry in 15 bits: more
// files than that are refused where lines are kept, not ordered wrongly.
TEST(ConfigComparison, MoreFilesThanTheKeyHoldsAreRefusedWithLines)
{
    TMemorySource source("1 a\r\n");
    const std::vector<TByteSource*> files(TConfigComparison::MostWithLines + 1, &source);
    EXPECT_THROW(TConfigComparison(files, {.Block = 64}), std::length_error);
    EXPECT_THROW(TConfigComparison(files, {.Order = TConfigComparison::TOrder::ByAddress, .Block = 64}),
        std::length_error);
}

TEST(ConfigComparison, AComparisonIsStoppedWhenAsked)
{
    const std::string oldText = Numbered(300000);
    const std::string newText = Numbered(300000, 0);
    int asked = 0;
    TMemorySource oldStopped(oldText);
    TMemorySource newStopped(newText);
    const TConfigComparison stopped(oldStopped, newStopped, {}, [&asked] { return ++asked < 2; });
    EXPECT_EQ(asked, 2);
    EXPECT_LT(stopped.Rows().size(), 300000U);
    TMemorySource oldSource(oldText);
    TMemorySource newSource(newText);
    const TConfigComparison whole(oldSource, newSource, {}, [] { return true; });
    EXPECT_EQ(whole.Rows().size(), 300000U);
    // Several files, read ahead of the walk and walked in one part or two,
    // stop as soon.
    for (const std::size_t parts : {1, 2}) {
        asked = 0;
        std::vector<TMemorySource> sources {
            TMemorySource(oldText), TMemorySource(newText), TMemorySource(oldText), TMemorySource(newText)};
        std::vector<TByteSource*> all;
        for (TMemorySource& source : sources)
            all.push_back(&source);
        const TConfigComparison stoppedMany(all, {.Parts = parts}, [&asked] { return ++asked < 2; });
        EXPECT_EQ(asked, 2) << parts;
        EXPECT_LT(stoppedMany.Rows().size(), 300000U) << parts;
    }
}

// Walked in parts of their addresses, files whose parts come in opposite
// orders (one file has all of a part's entries first, another last) keep
// each part's walk waiting for entries that the reading holds behind the
// other part's: it must read on past its room for them rather than wait
// for ever. They agree, save for a last entry.
TEST(ConfigComparison, FilesWhosePartsComeInOppositeOrdersAreWalkedToTheEnd)
{
    std::array<std::string, 2> ofPart;
    for (int i = 0; i < 60000; ++i) {
        const std::string address = std::to_string(i);
        ofPart[TEntryBatches::PartOf(AddressKey(address), 2)] += address + " d\r\n";
    }
    const std::string firstFirst = ofPart[0] + ofPart[1];
    const std::string secondFirst = ofPart[1] + ofPart[0];
    for (const std::size_t parts : {2, 3}) {
        std::vector<TMemorySource> sources {
            TMemorySource(firstFirst), TMemorySource(secondFirst), TMemorySource(firstFirst + "X 1\r\n")};
        std::vector<TByteSource*> all;
        for (TMemorySource& source : sources)
            all.push_back(&source);
        const TConfigComparison comparison(all,
            {.Order = TConfigComparison::TOrder::ByAddress, .Lines = false, .Parts = parts, .Block = 4096});
        ASSERT_EQ(comparison.Rows().size(), 1U) << parts;
        EXPECT_EQ(comparison.Rows()[0].Address, "X") << parts;
    }
}

// The window's order: the new file's differences by their line there, then
// the removed ones by their line in the old file; and the lookups F8 uses.
TEST(ConfigComparison, AComparisonOrdersByTheNewFileAndFindsTheNextDifference)
{
    // Old: B1 C1 D1 Z1 A1; new: A1 B2 (blank) E1 C1 F1 — B changed (line 2),
    // E added (4), F added (6), D and Z removed (old lines 3, 4).
    TMemorySource oldSource("B 1\r\nC 1\r\nD 1\r\nZ 1\r\nA 1\r\n");
    TMemorySource newSource("A 1\r\nB 2\r\n\r\nE 1\r\nC 1\r\nF 1\r\n");
    const TConfigComparison comparison(oldSource, newSource);

    std::vector<std::string> order;
    for (const TConfigRow& row : comparison.Rows())
        order.push_back(std::string(row.Address)
                            .append(std::to_string(row.Cells[1].Line))
                            .append("/")
                            .append(std::to_string(row.Cells[0].Line)));
    EXPECT_EQ(order, (std::vector<std::string> {"B2/1", "E4/0", "F6/0", "D0/3", "Z0/4"}));
    EXPECT_EQ(comparison.Placed(), 3U);

    ASSERT_TRUE(comparison.At(4).has_value());
    EXPECT_EQ(comparison.At(4)->Address, "E");
    EXPECT_FALSE(comparison.At(3).has_value());
    EXPECT_FALSE(comparison.At(1).has_value());
    const struct {
        std::size_t Line;
        bool Down;
        std::optional<std::size_t> Index;
    } moves[] {
        {0, true, 0},
        {1, true, 0},
        {2, true, 1},
        {3, true, 1},
        {5, true, 2},
        {6, true, std::nullopt},
        {7, false, 2},
        {6, false, 1},
        {4, false, 0},
        {2, false, std::nullopt},
        {1, false, std::nullopt},
    };
    for (const auto& move : moves)
        EXPECT_EQ(comparison.Next(move.Line, move.Down), move.Index)
            << move.Line << (move.Down ? " down" : " up");
}

} // namespace
