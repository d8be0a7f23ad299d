#include "ConfigListing.h"

#include "ConfigEntryReader.h"

#include "support/TempDir.h"
#include "support/VectorList.h"

#include <gtest/gtest.h>

using namespace std::string_literals;
using TLines = std::vector<std::string>;

namespace {

struct TAddLineCase {
    // Also becomes the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* Name;
    std::string Line;
    TLines Raw;
    // An empty list here means that nothing is appended, unlike {""}, which would be one empty
    // entry.
    TLines Address;
    TLines Data;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on failure instead
// of the object's bytes.
std::ostream& operator<<(std::ostream& out, const TAddLineCase& row)
{
    return out << row.Name;
}

class ConfigListingAddLine : public testing::TestWithParam<TAddLineCase> { };

TEST_P(ConfigListingAddLine, AppendsToEachList)
{
    const auto& row = GetParam();
    TVectorListing listing;
    listing.Listing.AddLine(row.Line);
    EXPECT_EQ(listing.Raw.Lines, row.Raw);
    EXPECT_EQ(listing.Address.Lines, row.Address);
    EXPECT_EQ(listing.Data.Lines, row.Data);
}

// A std::string, so that rows and file contents can be joined to it with +.
const std::string Marker(EndMarker);

// The row with a NUL needs the s suffix: a plain literal would end at the NUL and leave just "1".
INSTANTIATE_TEST_SUITE_P(Rules, ConfigListingAddLine,
    testing::Values(TAddLineCase {"AddressAndData", "12 3F", {"12 3F"}, {"adresse = 12"}, {"data = 3F"}},
        TAddLineCase {"OnlyFirstSpaceSplits", "12 3F 40", {"12 3F 40"}, {"adresse = 12"}, {"data = 3F 40"}},
        TAddLineCase {"NoSpaceUsesWholeLineForBoth", "12", {"12"}, {"adresse = 12"}, {"data = 12"}},
        TAddLineCase {"TrailingSpaceGivesEmptyData", "12 ", {"12 "}, {"adresse = 12"}, {"data = "}},
        TAddLineCase {"LeadingSpaceIsRawOnly", " 3F", {" 3F"}, {}, {}},
        TAddLineCase {"EmptyLineIsRawOnly", "", {""}, {}, {}},
        TAddLineCase {"TabIsNoSeparator", "12\t3F", {"12\t3F"}, {"adresse = 12\t3F"}, {"data = 12\t3F"}},
        TAddLineCase {"MarkerAddsNothing", Marker, {}, {}, {}},
        TAddLineCase {"MarkerWithTrailingSpaceIsOrdinary", Marker + " ", {Marker + " "}, {"adresse = Fin"},
            {"data = du fichier  pour Quartz = 10 MHZ "}},
        TAddLineCase {"MarkerInOtherCaseIsOrdinary", "fin du fichier  pour Quartz = 10 MHZ",
            {"fin du fichier  pour Quartz = 10 MHZ"}, {"adresse = fin"},
            {"data = du fichier  pour Quartz = 10 MHZ"}},
        TAddLineCase {"MarkerWithOneSpaceIsOrdinary", "Fin du fichier pour Quartz = 10 MHZ",
            {"Fin du fichier pour Quartz = 10 MHZ"}, {"adresse = Fin"},
            {"data = du fichier pour Quartz = 10 MHZ"}},
        TAddLineCase {
            "LfBytesStayInData", "12\n3F 40\n", {"12\n3F 40\n"}, {"adresse = 12\n3F"}, {"data = 40\n"}},
        TAddLineCase {"NulAndHighBytesKept", "1\0\xe9 \xff"s, {"1\0\xe9 \xff"s}, {"adresse = 1\0\xe9"s},
            {"data = \xff"}},
        TAddLineCase {"LongLineNotTruncated", std::string(100000, 'a') + " " + std::string(70000, 'b'),
            {std::string(100000, 'a') + " " + std::string(70000, 'b')},
            {"adresse = " + std::string(100000, 'a')}, {"data = " + std::string(70000, 'b')}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The empty line and " 9" reach the raw list alone, so the lists differ in length: four raw
// entries against two addresses.
TEST(ConfigListing, ListFileKeepsFileOrderAndGoesOnAfterMarker)
{
    TTempDir dir;
    const auto file = dir.Write("config.cfg", "12 3F\r\n\r\n 9\r\n" + Marker + "\r\n13 40\r\n");
    TVectorListing listing;
    listing.Listing.ListFile(file);
    // The outer parentheses keep the commas within the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(listing.Raw.Lines, (TLines {"12 3F", "", " 9", "13 40"}));
    EXPECT_EQ(listing.Address.Lines, (TLines {"adresse = 12", "adresse = 13"}));
    EXPECT_EQ(listing.Data.Lines, (TLines {"data = 3F", "data = 40"}));
}

// The caller empties the lists; the listing only appends.
TEST(ConfigListing, ListFileAppendsAfterWhatTheListsHold)
{
    TTempDir dir;
    const auto file = dir.Write("config.cfg", "12 3F\r\n");
    TVectorListing listing;
    listing.Raw.Lines = {"old"};
    listing.Address.Lines = {"old"};
    listing.Data.Lines = {"old"};
    listing.Listing.ListFile(file);
    // A file that can't be found must leave earlier entries untouched too.
    listing.Listing.ListFile(dir.Path() / "missing.cfg");
    EXPECT_EQ(listing.Raw.Lines, (TLines {"old", "12 3F"}));
    EXPECT_EQ(listing.Address.Lines, (TLines {"old", "adresse = 12"}));
    EXPECT_EQ(listing.Data.Lines, (TLines {"old", "data = 3F"}));
}

// A bare LF ends no line, so the marker inside the text isn't a line of its own and is kept as
// data.
TEST(ConfigListing, FileWithLfEndsIsOneLineSplitAtFirstSpace)
{
    TTempDir dir;
    const auto file = dir.Write("unix.cfg", "12 3F\n13 40\n" + Marker + "\n");
    TVectorListing listing;
    listing.Listing.ListFile(file);
    const std::string whole = "12 3F\n13 40\n" + Marker + "\n";
    EXPECT_EQ(listing.Raw.Lines, TLines {whole});
    EXPECT_EQ(listing.Address.Lines, TLines {"adresse = 12"});
    // Skips the three characters "12 ", leaving data that starts at "3F" and keeps each LF.
    EXPECT_EQ(listing.Data.Lines, TLines {"data = " + whole.substr(3)});
}

// A line's bytes split as its characters are, wherever its first space is
// in lines up to three words long, among bytes a bit from a space and with a
// second space after the first.
TEST(ConfigListing, BytesSplitAtTheFirstSpaceWhereverItIs)
{
    const std::string filler = "\xA0!\0x\x1F\xE0\x30"s;
    for (std::size_t length = 0; length <= 24; ++length) {
        for (std::size_t space = 0; space <= length; ++space) {
            std::string line;
            for (std::size_t i = 0; i < length; ++i)
                line += filler[(i * 3 + length) % filler.size()];
            if (space < length)
                line[space] = ' ';
            if (space + 2 < length)
                line[space + 2] = ' ';
            const std::u16string characters(line.begin(), line.end());
            const auto bytes = SplitEntry(std::string_view(line));
            const auto expected = SplitEntry(std::u16string_view(characters));
            EXPECT_EQ(std::u16string(bytes.Address.begin(), bytes.Address.end()), expected.Address) << line;
            EXPECT_EQ(std::u16string(bytes.Data.begin(), bytes.Data.end()), expected.Data) << line;
            EXPECT_EQ(bytes.Address.size(), space) << line;
        }
    }
}

TEST(ConfigListing, MissingFileAddsNothing)
{
    TTempDir dir;
    TVectorListing listing;
    listing.Listing.ListFile(dir.Path() / "missing.cfg");
    EXPECT_EQ(listing.Lists(), ReferenceModel::TLists {});
}

} // namespace
