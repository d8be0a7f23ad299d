#pragma once

#include "LineReader.h"
#include "MemorySource.h"
#include "ReferenceModel.h"
#include "VectorList.h"

#include <memory>
#include <string>
#include <string_view>

// Reads `bytes` twice, given in reads of at most `chunk` bytes with read
// number `failingRead` failing: once line by line as a client reads, once
// through the listing's own pass, which reads lines in place. Both must
// agree with the reference model on the bytes delivered before the failure.
// Returns what went wrong first, or an empty string. The random test and the
// fuzzer share it.
inline std::string CheckAgainstModel(
    const std::string& bytes, std::size_t blockSize, std::size_t chunk, int failingRead)
{
    TLineReader reader(blockSize);
    auto source = std::make_unique<TMemorySource>(bytes, chunk, failingRead);
    const TMemorySource* delivered = source.get();
    reader.OpenSource(std::move(source));
    const auto lines = ReadAll(reader);
    if (!reader.AtEnd() || !reader.NextLine().empty())
        return "the end of the data does not stay the end";

    TLineReader listingReader(blockSize);
    listingReader.OpenSource(std::make_unique<TMemorySource>(bytes, chunk, failingRead));
    TVectorListing listing;
    listing.Listing.ListLines(listingReader);

    const auto expected = ReferenceModel::Lines(std::string_view(bytes).substr(0, delivered->Delivered()));
    if (lines != expected)
        return "the lines differ from the model's";
    // Without a failure the reader must not have stopped early.
    if (failingRead == TMemorySource::NeverFails && lines != ReferenceModel::Lines(bytes))
        return "the reader stopped before the end of the data";
    const auto lists = listing.Lists();
    if (lists != ReferenceModel::Listing(expected))
        return "the listing differs from the model's";
    if (lists.Address.size() != lists.Data.size() || lists.Raw.size() < lists.Address.size())
        return "the lists do not grow together";
    return {};
}
