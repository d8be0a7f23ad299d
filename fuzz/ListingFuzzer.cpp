// Checks the reader and the listing against the reference model. The first
// two bytes choose the block size, the read chunk and a failing read; the
// rest is the file.
#include "LineReader.h"

#include "support/MemorySource.h"
#include "support/ReferenceModel.h"
#include "support/VectorList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "mismatch with the reference model: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t blockSize = data[0] == 0xff ? TLineReader::DefaultBlockSize : 1u + data[0] % 64u;
    const std::size_t chunk = (data[1] >> 3) == 0 ? SIZE_MAX : data[1] >> 3;
    const int failingRead = data[1] & 7;
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    TLineReader reader(blockSize);
    auto source = std::make_unique<TMemorySource>(bytes, chunk, failingRead);
    const TMemorySource* delivered = source.get();
    reader.OpenSource(std::move(source));
    const auto lines = ReadAll(reader);
    Check(reader.AtEnd() && reader.NextLine().empty(), "end of data is not sticky");

    // The listing's pass reads lines in place rather than through copies.
    TLineReader listingReader(blockSize);
    listingReader.OpenSource(std::make_unique<TMemorySource>(bytes, chunk, failingRead));
    TVectorListing listing;
    listing.Listing.ListLines(listingReader);

    const auto expected = ReferenceModel::Lines(std::string_view(bytes).substr(0, delivered->Delivered()));
    Check(lines == expected, "lines");
    if (failingRead == TMemorySource::NeverFails)
        Check(lines == ReferenceModel::Lines(bytes), "stopped before the end of data");
    const auto lists = listing.Lists();
    Check(lists == ReferenceModel::Listing(expected), "listing");
    Check(
        lists.Address.size() == lists.Data.size() && lists.Raw.size() >= lists.Address.size(), "list sizes");
    return 0;
}
