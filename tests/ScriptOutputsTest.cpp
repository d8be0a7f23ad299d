// What scripts read: the addresses --ignore leaves out, JSON Lines' bytes,
// and the rows a comparison keeps with an ignore list.
#include "ConfigComparison.h"
#include "Escaping.h"
#include "IgnoreList.h"
#include "RowWriters.h"
#include "Windows1252.h"

#include "support/MemorySource.h"
#include "support/ReferenceModel.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// One question put to an ignore list: the list as the option would give it, an address, and
// whether that address is left out.
struct TIgnored {
    const char* List;
    const char* Address;
    bool Ignored;
};

class IgnoreListCases : public testing::TestWithParam<TIgnored> { };

TEST_P(IgnoreListCases, LeavesOutWhatItNames)
{
    TIgnoreList list;
    std::string error;
    ASSERT_TRUE(list.Add(GetParam().List, error)) << error;
    EXPECT_EQ(list.Ignores(GetParam().Address), GetParam().Ignored);
}

// A single address matches by its text apart from letter case, so FFFF does not name 0FFFF. A
// range matches by value: 0-FF takes in 00000000FF, and 10-10 takes in 0010. What is not wholly
// hex digits, such as an empty address or 1G, lies in no range. The bounds of twenty digits are
// wider than 64 bits, so a comparison through a 64-bit integer would fail here.
INSTANTIATE_TEST_SUITE_P(ScriptOutputs, IgnoreListCases,
    testing::Values(TIgnored {"ffff", "FFFF", true}, TIgnored {"FFFF", "ffff", true},
        TIgnored {"FFFF", "0FFFF", false}, TIgnored {"12,34", "34", true}, TIgnored {"12,34", "3", false},
        TIgnored {"0100-01FF", "0100", true}, TIgnored {"0100-01FF", "01ff", true},
        TIgnored {"0100-01FF", "0200", false}, TIgnored {"0100-01FF", "00FF", false},
        TIgnored {"0-FF", "7", true}, TIgnored {"0-FF", "00000000FF", true}, TIgnored {"0-FF", "100", false},
        TIgnored {"0-FF", "", false}, TIgnored {"0-FF", "1G", false}, TIgnored {"0-FF", "A B", false},
        TIgnored {"10-10", "0010", true}, TIgnored {"0-FFFFFFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFFFFF", true},
        TIgnored {"0-FFFFFFFFFFFFFFFFFFFF", "100000000000000000000", false}));

TEST(ScriptOutputs, AMalformedListIsRefusedWhole)
{
    // Open ranges, a digit that is not hex, empty items, a range of three, a range running
    // backwards, a trailing space and a 0x prefix.
    for (const char* list : {"12-", "-12", "G0", "", "12,", ",12", "1-2-3", "20-10", "12 ", "0x12"}) {
        TIgnoreList ignored;
        std::string error;
        EXPECT_FALSE(ignored.Add(list, error)) << list;
        EXPECT_FALSE(error.empty()) << list;
        // For "12," this means that the good 12 before the empty item is not kept either.
        EXPECT_TRUE(ignored.empty()) << list;
    }
    // The same for a list that already holds something: 13 is well formed and comes before G0, yet
    // must not stay, while the 12 of the earlier call must.
    TIgnoreList ignored;
    std::string error;
    ASSERT_TRUE(ignored.Add("12", error));
    EXPECT_FALSE(ignored.Add("13,G0", error));
    EXPECT_FALSE(ignored.Ignores("13")) << "nothing of a refused list is kept";
    EXPECT_TRUE(ignored.Ignores("12"));
    EXPECT_EQ(ignored.Text(), "12");
}

// A JSON string read back as its characters' code points, each escape
// (\", \\, \n ... \uXXXX) one; UTF-8 decoded.
std::vector<char32_t> ReadJsonString(const std::string& json)
{
    // The text must not be empty, since front() and back() need a character.
    std::vector<char32_t> read;
    EXPECT_EQ(json.front(), '"');
    EXPECT_EQ(json.back(), '"');
    for (std::size_t at = 1; at + 1 < json.size();) {
        const auto byte = static_cast<unsigned char>(json[at]);
        EXPECT_GE(byte, 0x20) << "a raw control byte in a JSON string";
        if (byte == '\\') {
            const char kind = json[at + 1];
            // The two strings run in parallel: n is at index 5 of the first, and the line feed it
            // stands for is at index 5 of the second.
            const std::string simple = "\"\\/bfnrt";
            const std::u32string meant = U"\"\\/\b\f\n\r\t";
            if (const std::size_t k = simple.find(kind); k != std::string::npos) {
                read.push_back(meant[k]);
                at += 2;
            } else {
                EXPECT_EQ(kind, 'u');
                // Four hex digits follow the u, so the whole escape is six characters long.
                read.push_back(static_cast<char32_t>(std::stoul(json.substr(at + 2, 4), nullptr, 16)));
                at += 6;
            }
        } else if (byte < 0x80) {
            read.push_back(byte);
            ++at;
        } else {
            // Two and three byte sequences are enough for Windows-1252's characters. C3 A9 gives 3
            // << 6 | 29 hex = E9, and E2 82 AC gives 20AC.
            const int length = byte >= 0xE0 ? 3 : 2;
            char32_t code = byte & (length == 3 ? 0x0F : 0x1F);
            for (int k = 1; k < length; ++k)
                code = code << 6 | (static_cast<unsigned char>(json[at + k]) & 0x3F);
            read.push_back(code);
            at += length;
        }
    }
    return read;
}

// Every byte is a character of its own, Windows-1252's where it has one:
// nothing lost, nothing merged.
TEST(ScriptOutputs, JsonBytesReadBackAsOneCharacterEach)
{
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    std::string json;
    AppendJsonBytes(json, bytes);
    const std::vector<char32_t> read = ReadJsonString(json);
    // Fatal, because the loop below indexes up to 255.
    ASSERT_EQ(read.size(), 256u);
    std::set<char32_t> distinct(read.begin(), read.end());
    EXPECT_EQ(distinct.size(), 256u);
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t character = Windows1252::Character(static_cast<unsigned char>(byte));
        // Where Character gives 0, the byte's own value is expected as the code point.
        EXPECT_EQ(read[static_cast<std::size_t>(byte)], character != 0 ? character : char32_t(byte)) << byte;
    }
}

TEST(ScriptOutputs, JsonNamesKeepTheirCharactersAndShowOtherBytes)
{
    std::string json;
    AppendJsonName(json, "d\xC3\xA9j\xC3\xA0 \"1\"\xFF.cfg");
    // FF never occurs in UTF-8, so it is shown as the text \xFF, whose backslash JSON then
    // doubles. The accented letters stay as their UTF-8 bytes.
    EXPECT_EQ(json, "\"d\xC3\xA9j\xC3\xA0 \\\"1\\\"\\\\xFF.cfg\"");
}

// A comparison with an ignore list keeps the model's rows but those of the
// addresses named, in --diff's and --table's order, with lines or without.
TEST(ScriptOutputs, IgnoredRowsAreTheModelsLessTheNamed)
{
    std::mt19937 random(20270103);
    // Several differ only by case or leading zeros: the list "1" leaves 01 in, while 0-F takes out
    // both.
    const std::vector<std::string> addresses {"1", "01", "A", "a", "0A", "FF", "100", "G", "1 2", "0100"};
    for (int round = 0; round < 500; ++round) {
        std::vector<std::string> texts(2 + random() % 3);
        for (std::string& text : texts) {
            for (int line = static_cast<int>(random() % 25); line > 0; --line)
                text += addresses[random() % addresses.size()] + " " + std::to_string(random() % 3) + "\r\n";
        }
        TIgnoreList ignored;
        std::string error;
        const std::vector<std::string> lists {"1", "a,FF", "0-F", "A-100", "1,0-0,ff-FF"};
        ASSERT_TRUE(ignored.Add(lists[random() % lists.size()], error));
        SCOPED_TRACE("round " + std::to_string(round) + ", --ignore=" + ignored.Text());
        const bool all = random() % 2 == 0;
        std::string expected;
        // The filter asks the same Ignores, so this checks how the comparison applies the list;
        // the cases above check the answers themselves.
        for (const TConfigRow& row : ReferenceModel::Rows(texts, all)) {
            if (!ignored.Ignores(row.Address))
                AppendTableLine(expected, row);
        }
        for (const bool lines : {false, true}) {
            // A deque, since adding at its end leaves earlier elements in place, and files points
            // to them.
            std::deque<TMemorySource> sources;
            std::vector<TByteSource*> files;
            for (const std::string& text : texts)
                files.push_back(&sources.emplace_back(text, 1 + random() % 5));
            const TConfigComparison comparison(files,
                {.Order = TComparisonOptions::TOrder::ByAddress,
                    .Rows = all ? TComparisonOptions::TRows::All : TComparisonOptions::TRows::Differing,
                    .Lines = lines,
                    .Ignored = &ignored});
            std::string found;
            for (const TConfigRow& row : comparison.Rows())
                AppendTableLine(found, row);
            EXPECT_EQ(found, expected) << "lines " << lines;
        }
        // Stops at the first failing round, so that one fault is not reported hundreds of times.
        if (testing::Test::HasFailure())
            return;
    }
}
} // namespace
