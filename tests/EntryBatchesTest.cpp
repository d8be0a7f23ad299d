#include "EntryBatches.h"

#include "support/MemorySource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

struct TRead {
    std::string Address;
    std::string Data;
    std::size_t Line;
    bool operator==(const TRead&) const = default;
};

// A file's entries through batches, copied as they come (each batch's views
// last until the next call), and what ended them: "" at the end, else the
// error.
std::pair<std::vector<TRead>, std::string> ReadAll(
    const std::string& bytes, std::size_t block, std::size_t chunk, bool apart, int failingRead = 0)
{
    TMemorySource source(bytes, chunk, failingRead);
    TLineReader lines(block);
    lines.SetFailuresThrow(true);
    lines.OpenSource(source);
    TConfigEntryReader reader(lines);
    TEntryBatches batches(reader, apart);
    std::vector<TRead> read;
    try {
        for (std::span<const TConfigEntry> got = batches.Next(); !got.empty(); got = batches.Next()) {
            for (const TConfigEntry& entry : got)
                read.push_back({std::string(entry.Address), std::string(entry.Data), entry.Line});
        }
    } catch (const TConfigReadError& error) {
        return {read, &error.Source() == &source ? "read error" : "another source's error"};
    }
    return {read, ""};
}

// Lines of every kind an entry reader meets: entries, entries without data
// or without a space, empty lines and lines that start with a space (no
// entries), the end marker, a long line across blocks.
std::string Lines(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        switch (random() % 8) {
        case 0:
            bytes += "\r\n";
            break;
        case 1:
            bytes += " 12 34\r";
            break;
        case 2:
            bytes += std::string(EndMarker) + "\r\n";
            break;
        case 3:
            bytes += "00AB \r\n";
            break;
        case 4:
            bytes += "NOSPACE" + std::to_string(i) + "\r\n";
            break;
        case 5:
            bytes += "0F" + std::to_string(i) + " " + std::string(random() % 300, 'x') + "\r\n";
            break;
        default:
            bytes += std::to_string(random() % 100) + " D" + std::to_string(i) + "\r\n";
            break;
        }
    }
    return bytes;
}

} // namespace

// Dealt into parts, each part has the entries of its addresses, in the
// order they came: taken a part after another, from one thread, so that the
// reading has to go on past a part's room while another part waits.
TEST(EntryBatches, PartsHaveTheirAddressesEntriesInOrder)
{
    const std::string bytes = Lines(40000, 11);
    const auto [all, end] = ReadAll(bytes, 4096, 4096, false);
    for (const std::size_t parts : {2, 3}) {
        TMemorySource source(bytes, 4096);
        TLineReader lines(4096);
        lines.OpenSource(source);
        TConfigEntryReader reader(lines);
        TEntryBatches batches(reader, true, parts);
        for (std::size_t part = 0; part < parts; ++part) {
            std::vector<TRead> expected;
            for (const TRead& entry : all) {
                if (TEntryBatches::PartOf(AddressKey(entry.Address), parts) == part)
                    expected.push_back(entry);
            }
            std::vector<TRead> read;
            for (std::span<const TConfigEntry> got = batches.Next(part); !got.empty();
                 got = batches.Next(part)) {
                for (const TConfigEntry& entry : got) {
                    EXPECT_EQ(entry.Key, AddressKey(entry.Address));
                    read.push_back({std::string(entry.Address), std::string(entry.Data), entry.Line});
                }
            }
            EXPECT_GT(expected.size(), 5000U);
            EXPECT_EQ(read, expected) << part << " of " << parts;
        }
    }
}

// Read apart, a file gives the entries that reading in place gives, with
// their lines, whatever the blocks and the reads' sizes: more entries than
// the ring holds, so that the reading waits for the walk and the walk for
// the reading, and views copied out of blocks that are read over.
class EntryBatchesReading : public testing::TestWithParam<std::tuple<std::size_t, std::size_t>> { };

TEST_P(EntryBatchesReading, GivesTheEntriesReadInPlace)
{
    const auto [block, chunk] = GetParam();
    const std::string bytes = Lines(40000, static_cast<std::uint32_t>(block + chunk));
    const auto [inPlace, endInPlace] = ReadAll(bytes, block, chunk, false);
    const auto [apart, endApart] = ReadAll(bytes, block, chunk, true);
    EXPECT_EQ(endInPlace, "");
    EXPECT_EQ(endApart, "");
    ASSERT_GT(inPlace.size(), 20000U);
    EXPECT_EQ(apart, inPlace);
}

INSTANTIATE_TEST_SUITE_P(BlocksAndReads, EntryBatchesReading,
    testing::Values(std::make_tuple(std::size_t {64}, std::size_t {7}),
        std::make_tuple(std::size_t {256}, std::size_t {1000}),
        std::make_tuple(std::size_t {4096}, std::size_t {4096}),
        std::make_tuple(std::size_t {1} << 16, ~std::size_t {0})));

// A read that fails is thrown where the walk reaches it, after every entry
// read before it, and not taken for the end of the file.
TEST(EntryBatches, ReadThatFailsIsThrownAfterTheEntriesBeforeIt)
{
    const std::string bytes = Lines(20000, 5);
    for (const int failing : {1, 2, 40, 300}) {
        const auto [inPlace, endInPlace] = ReadAll(bytes, 256, 256, false, failing);
        const auto [apart, endApart] = ReadAll(bytes, 256, 256, true, failing);
        EXPECT_EQ(endInPlace, "read error") << failing;
        EXPECT_EQ(endApart, "read error") << failing;
        EXPECT_EQ(apart, inPlace) << failing;
    }
}

namespace {
// Entries without end: only a stop ends their reading.
class TEndless final : public TByteSource {
public:
    std::ptrdiff_t Read(char* buffer, std::size_t size) override
    {
        const std::string_view entry = "12 3F\r\n";
        const std::size_t count = size / entry.size() * entry.size();
        for (std::size_t at = 0; at < count; at += entry.size())
            entry.copy(buffer + at, entry.size());
        return static_cast<std::ptrdiff_t>(count);
    }
};
} // namespace

// Given up at any point, with the reading ahead waiting for room, in the
// middle of a read or not yet started, the batches end, and with them
// their thread: a stop that did not work would never end this test.
TEST(EntryBatches, GivenUpOverAFileWithoutEndTheReadingStops)
{
    for (const int taken : {0, 1, 3, 1000}) {
        for (const bool settle : {false, true}) {
            for (const std::size_t parts : {1, 2}) {
                TEndless source;
                TLineReader lines(4096);
                lines.OpenSource(source);
                TConfigEntryReader reader(lines);
                TEntryBatches batches(reader, true, parts);
                // All entries are of one address, so of one part, whose room
                // fills once it is no longer taken.
                for (int i = 0; i < taken; ++i)
                    ASSERT_FALSE(batches.Next(TEntryBatches::PartOf(AddressKey("12"), parts)).empty());
                // With time to fill the ring, the reading waits for room.
                if (settle)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
}
