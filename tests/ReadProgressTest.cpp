#include "ReadProgress.h"
#include "ConfigListing.h"
#include "LineReader.h"

#include "support/MemorySource.h"
#include "support/ReferenceModel.h"
#include "support/TempDir.h"
#include "support/VectorList.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Goes on for the first `answers` questions and stops at the next one, and
// keeps what it was told.
class TRecordingProgress final : public TReadProgress {
public:
    static constexpr std::size_t Never = std::numeric_limits<std::size_t>::max();

    explicit TRecordingProgress(std::size_t answers = Never) : answers_(answers) { }

    bool Continue(std::uint64_t done, std::uint64_t size) override
    {
        Done.push_back(done);
        Sizes.push_back(size);
        return Done.size() <= answers_;
    }

    bool Stopped() const { return Done.size() > answers_; }
    // The bytes that the reader had when it was stopped, or all of them.
    std::string_view Kept(std::string_view bytes) const
    {
        return Stopped() ? bytes.substr(0, static_cast<std::size_t>(Done.back())) : bytes;
    }

    std::vector<std::uint64_t> Done;
    std::vector<std::uint64_t> Sizes;

private:
    std::size_t answers_;
};

ReferenceModel::TLists ListMemory(
    const std::string& bytes, std::size_t blockSize, std::size_t chunk, TReadProgress* progress)
{
    TLineReader reader(blockSize);
    reader.SetProgress(progress);
    reader.OpenSource(std::make_unique<TMemorySource>(bytes, chunk));
    TVectorListing listing;
    listing.Listing.ListLines(reader);
    return listing.Lists();
}

ReferenceModel::TLists ModelListing(std::string_view bytes)
{
    return ReferenceModel::Listing(ReferenceModel::Lines(bytes));
}

// A stop anywhere keeps exactly the listing of the bytes read before it,
// the line it cut short included, and nothing is read or asked after it.
TEST(ReadProgress, StopKeepsTheListingOfTheBytesReadBeforeIt)
{
    const std::string bytes = "1A 3F\r\nlong line 2B\r\n\r\n 40\r\n" + std::string(EndMarker) + "\r\n7 7\rx";
    for (std::size_t answers = 0; answers < 20; ++answers) {
        TRecordingProgress progress(answers);
        const auto lists = ListMemory(bytes, 4, 3, &progress);
        EXPECT_EQ(lists, ModelListing(progress.Kept(bytes))) << answers << " answers";
        EXPECT_LE(progress.Done.size(), answers + 1) << "asked again after the stop";
    }
}

// What the reader tells: the size known at open, and the bytes read so far,
// from 0 before the first read to the whole size before the read that finds
// the end.
TEST(ReadProgress, ToldTheBytesReadOfTheSizeBeforeEachBlock)
{
    TTempDir dir;
    const std::string bytes(5 * 1000, 'A');
    TRecordingProgress progress;
    TVectorListing listing;
    listing.Listing.ListFile(dir.Write("even.cfg", bytes), &progress);

    const std::uint64_t block = TLineReader::DefaultBlockSize;
    std::vector<std::uint64_t> expected;
    for (std::uint64_t done = 0; done < bytes.size(); done += block)
        expected.push_back(done);
    expected.push_back(bytes.size());
    EXPECT_EQ(progress.Done, expected);
    EXPECT_EQ(progress.Sizes, std::vector<std::uint64_t>(expected.size(), bytes.size()));
    EXPECT_EQ(listing.Raw.Lines, std::vector<std::string> {bytes});
}

TEST(ReadProgress, StopHalfWayThroughARealFile)
{
    TTempDir dir;
    std::string bytes;
    for (int line = 0; bytes.size() < 10 * TLineReader::DefaultBlockSize; ++line)
        bytes += std::to_string(line) + " " + std::to_string(line * 7) + "\r\n";
    TRecordingProgress progress(5);
    TVectorListing listing;
    listing.Listing.ListFile(dir.Write("ten blocks.cfg", bytes), &progress);

    ASSERT_TRUE(progress.Stopped());
    EXPECT_EQ(progress.Done.back(), 5 * TLineReader::DefaultBlockSize);
    EXPECT_EQ(listing.Lists(), ModelListing(progress.Kept(bytes)));
    // A later load of the same file is whole again.
    TVectorListing again;
    again.Listing.ListFile(dir.Path() / "ten blocks.cfg");
    EXPECT_EQ(again.Lists(), ModelListing(bytes));
}

TEST(ReadProgress, UnopenableFileAsksNothing)
{
    TTempDir dir;
    TRecordingProgress progress;
    TVectorListing listing;
    listing.Listing.ListFile(dir.Path() / "missing.cfg", &progress);
    EXPECT_TRUE(progress.Done.empty());
    EXPECT_TRUE(listing.Raw.Lines.empty());
}

// Random bytes, blocks, read sizes and stops against the reference model.
TEST(ReadProgress, RandomStopsMatchTheModel)
{
    static const std::string alphabet = std::string("\r\r\n\x1a  AB12") + '\0';
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        std::mt19937 random(seed);
        const auto draw = [&](std::size_t low, std::size_t high) {
            return std::uniform_int_distribution<std::size_t>(low, high)(random);
        };
        std::string bytes(draw(0, 200), ' ');
        for (char& byte : bytes)
            byte = alphabet[draw(0, alphabet.size() - 1)];
        const std::size_t blockSize = draw(1, 16);
        TRecordingProgress progress(draw(0, 30));
        const auto lists = ListMemory(bytes, blockSize, draw(1, 2 * blockSize), &progress);

        ASSERT_FALSE(progress.Done.empty()) << "seed " << seed;
        ASSERT_EQ(lists, ModelListing(progress.Kept(bytes))) << "seed " << seed;
        for (std::size_t ask = 1; ask < progress.Done.size(); ++ask)
            ASSERT_LE(progress.Done[ask - 1], progress.Done[ask]) << "seed " << seed;
        ASSERT_EQ(progress.Sizes.front(), bytes.size()) << "seed " << seed;
    }
}

} // namespace
