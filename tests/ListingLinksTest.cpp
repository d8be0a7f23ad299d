/*
 * Checks two structures: TRankedBits, a growing row of bits that counts the ones before a place
 * and finds the nth one, and TListingLinks, which ties together the raw, address and data lists.
 * The bits are compared with a plain count after chosen pushes. For the links, lines are fed to a
 * TVectorListing, and its Links member is then asked for partners, rows and file lines worked out
 * by hand. Entries, rows and places count from 0, but lines of the file from 1.
 */
#include "ListingLinks.h"

#include "support/ModelCheck.h"
#include "support/VectorList.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct TBitsCase {
    const char* Name;
    std::vector<bool> Bits;
};

std::ostream& operator<<(std::ostream& out, const TBitsCase& row)
{
    return out << row.Name;
}

std::vector<bool> Ones(std::size_t count)
{
    return std::vector<bool>(count, true);
}

// The fixed seed of each table row gives it the same bits on every run; ones is the chance that a
// bit is set.
std::vector<bool> Random(std::size_t count, double ones, unsigned seed)
{
    std::mt19937 random(seed);
    std::bernoulli_distribution bit(ones);
    std::vector<bool> bits;
    for (std::size_t each = 0; each < count; ++each)
        bits.push_back(bit(random));
    return bits;
}

// Takes the first part by value and returns it extended, so calls can be nested to build longer
// patterns.
std::vector<bool> Then(std::vector<bool> bits, const std::vector<bool>& more)
{
    bits.insert(bits.end(), more.begin(), more.end());
    return bits;
}

class RankedBits : public testing::TestWithParam<TBitsCase> { };

// Every answer against counting by hand, with the bits pushed one at a time
// and the checks made at the sizes where words and counted blocks begin.
TEST_P(RankedBits, AnswerAsCountingDoes)
{
    const auto& bits = GetParam().Bits;
    TRankedBits ranked;
    // Places of the set bits pushed so far, in order: entry n is the answer expected from
    // Select(n).
    std::vector<std::size_t> ones;
    for (std::size_t size = 0; size <= bits.size(); ++size) {
        // Each check walks the whole row, so only telling sizes get one: a full word of 64 and one
        // bit more, one bit short of 512, the first three sizes and the last. Size 512 itself is
        // covered as a multiple of 64.
        if (size == bits.size() || size % 64 <= 1 || size % 512 == 511 || size < 3) {
            ASSERT_EQ(ranked.Size(), size);
            ASSERT_EQ(ranked.Ones(), ones.size());
            std::size_t before = 0;
            // Rank leaves out the bit at the place itself, and may be asked one past the last bit,
            // where it gives the total. For the bits 1, 0, 1 the answers at places 0 to 3 are 0,
            // 1, 1, 2.
            for (std::size_t place = 0; place <= size; ++place) {
                ASSERT_EQ(ranked.Rank(place), before) << "at " << place << " of " << size;
                if (place < size) {
                    ASSERT_EQ(ranked[place], bits[place]) << "at " << place << " of " << size;
                    before += bits[place] ? 1 : 0;
                }
            }
            for (std::size_t n = 0; n < ones.size(); ++n)
                ASSERT_EQ(ranked.Select(n), ones[n]) << "one " << n << " of " << size;
        }
        // The full row has been checked by now and there is no bit left to push.
        if (size == bits.size())
            break;
        if (bits[size])
            ones.push_back(size);
        ranked.Push(bits[size]);
    }
    ranked.Clear();
    EXPECT_EQ(ranked.Size(), 0U);
    EXPECT_EQ(ranked.Ones(), 0U);
    // Counts kept from before the Clear would give a wrong place for this first bit.
    ranked.Push(true);
    EXPECT_EQ(ranked.Select(0), 0U);
}

// The single zeros move later ones by one place just where an edge could hide it: after 64 ones,
// Select(64) is 65; after 512, Select(512) is 513; after 700, Select(700) is 701. With 1030 zeros
// in front, Select(0) has to pass two stretches of 512 that hold no ones.
INSTANTIATE_TEST_SUITE_P(Patterns, RankedBits,
    testing::Values(TBitsCase {"Empty", {}}, TBitsCase {"OneZero", {false}},
        TBitsCase {"AllOnes", Ones(1100)}, TBitsCase {"AllZeros", std::vector<bool>(1100, false)},
        TBitsCase {"ZeroAfterAWord", Then(Ones(64), {false, true})},
        TBitsCase {"ZeroAfterABlock", Then(Ones(512), {false, true, true})},
        TBitsCase {"ZeroInsideABlock", Then(Ones(700), Then({false}, Ones(400)))},
        TBitsCase {"ZerosThenOnes", Then(std::vector<bool>(1030, false), Ones(40))},
        TBitsCase {"FewOnes", Random(2100, 0.02, 1)}, TBitsCase {"Half", Random(2100, 0.5, 2)},
        TBitsCase {"FewZeros", Random(2100, 0.98, 3)}),
    [](const testing::TestParamInfo<TBitsCase>& info) { return info.param.Name; });

// A small file with every kind of line: each box's rows and the links
// between them, counted by hand.
TEST(ListingLinks, FileWithEveryKindOfLine)
{
    TVectorListing listing;
    // Eight lines go in, but the marker is left out, so seven raw entries remain. The empty line
    // and the one that starts with a space have no address or data, which leaves five entries
    // there.
    for (const char* line : {"0001 AA", "", " indented", "0002 B\nC", "0003", "00\n04 D",
             "Fin du fichier  pour Quartz = 10 MHZ", "0005 after"})
        listing.Listing.AddLine(line);
    const TListingLinks& links = listing.Links;
    using L = TListingLinks;

    EXPECT_EQ(links.Entries(L::Raw), 7U);
    EXPECT_EQ(links.Entries(L::Address), 5U);
    // Seven entries and the two line feeds inside them make nine rows.
    EXPECT_EQ(links.Rows(L::Raw), 9U);
    EXPECT_EQ(links.Rows(L::Address), 6U); // "adresse = 00", "04"
    EXPECT_EQ(links.Rows(L::Data), 6U); // "data = B", "C"

    // Raw line -> address entry, and back.
    const std::optional<std::size_t> partners[] = {0, std::nullopt, std::nullopt, 1, 2, 3, 4};
    for (std::size_t raw = 0; raw < 7; ++raw) {
        EXPECT_EQ(links.Partner(L::Raw, raw, L::Address), partners[raw]) << raw;
        EXPECT_EQ(links.Partner(L::Raw, raw, L::Data), partners[raw]) << raw;
        // Only a line that has a partner can be followed back; reading an empty optional would be
        // undefined.
        if (partners[raw]) {
            EXPECT_EQ(links.Partner(L::Data, *partners[raw], L::Raw), raw) << raw;
        }
    }
    // Raw entry 3 holds a line feed and takes rows 3 and 4, entry 4 takes row 5, entry 5 rows 6
    // and 7, so entry 6 starts at row 8.
    EXPECT_EQ(links.RowsOf(L::Raw, 3).First, 3U);
    EXPECT_EQ(links.RowsOf(L::Raw, 3).Count, 2U);
    EXPECT_EQ(links.RowsOf(L::Raw, 6).First, 8U);
    EXPECT_EQ(links.RowsOf(L::Address, 3).First, 3U);
    EXPECT_EQ(links.RowsOf(L::Address, 3).Count, 2U);
    EXPECT_EQ(links.RowsOf(L::Data, 1).Count, 2U);
    EXPECT_EQ(links.RowsOf(L::Data, 4).First, 5U);
    // Row 2 is the C, the second row of data entry 1.
    EXPECT_EQ(links.EntryAt(L::Data, 2), 1U);
    EXPECT_EQ(links.EntryAt(L::Raw, 9), std::nullopt); // the empty row after the last line break
    EXPECT_EQ(CheckLinks(links, listing.Lists()), "");
}

TEST(ListingLinks, ClearStartsOver)
{
    TVectorListing listing;
    // These two lines are chosen to differ from the one added later: raw entry 0 has no partner,
    // and address entry 0, A and B, takes two rows. Links left over would show in the checks
    // below.
    listing.Listing.AddLine("");
    listing.Listing.AddLine("A\nB C");
    listing.Links.Clear();
    listing.Listing.AddLine("0001 AA");
    EXPECT_EQ(listing.Links.Entries(TListingLinks::Raw), 1U);
    EXPECT_EQ(listing.Links.Partner(TListingLinks::Raw, 0, TListingLinks::Data), 0U);
    EXPECT_EQ(listing.Links.RowsOf(TListingLinks::Address, 0).Count, 1U);
}

} // namespace

// The lines of the file, which count the end markers that the listing
// leaves out, against the listing's entries, both ways.
TEST(ListingLinks, FileLinesCountTheMarkers)
{
    constexpr const char* Marker = "Fin du fichier  pour Quartz = 10 MHZ";
    TVectorListing listing;
    // Lines 1..7 of the file; 2, 5 and 6 are markers.
    for (const char* line : {"0001 A", Marker, "0002 B", "", Marker, Marker, "0003 C"})
        listing.Listing.AddLine(line);
    const TListingLinks& links = listing.Links;
    EXPECT_EQ(links.FileLines(), 7U);
    const std::size_t lineOf[] = {1, 3, 4, 7};
    for (std::size_t raw = 0; raw < 4; ++raw) {
        EXPECT_EQ(links.FileLineOf(raw), lineOf[raw]) << raw;
        EXPECT_EQ(links.RawEntryOf(lineOf[raw]), raw) << raw;
    }
    for (const std::size_t line : {0, 2, 5, 6, 8})
        EXPECT_EQ(links.RawEntryOf(line), std::nullopt) << line;
    // Entries of each list before a raw entry, for a search that starts
    // after it: the empty line has no address.
    EXPECT_EQ(links.EntriesBefore(TListingLinks::Address, 3), 2U);
    // Entry 4 is one past the last, so all three addresses count.
    EXPECT_EQ(links.EntriesBefore(TListingLinks::Address, 4), 3U);
    // A number far past the end gives the number of entries, not more.
    EXPECT_EQ(links.EntriesBefore(TListingLinks::Raw, 9), 4U);
    listing.Links.Clear();
    EXPECT_EQ(links.FileLines(), 0U);
}
