#pragma once

#include "LineReader.h"
#include "MemorySource.h"
#include "ReferenceModel.h"
#include "VectorList.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Whether the links tell, for each list, the rows of every entry as the
// box shows them (an LF in an entry starts a row) and, for each raw line,
// its entry in the address and data lists (the line has one when its
// address part is not empty).
inline std::string CheckLinks(const TListingLinks& links, const ReferenceModel::TLists& lists)
{
    using TList = TListingLinks::TList;
    const std::vector<std::string>* byList[] = {&lists.Raw, &lists.Address, &lists.Data};
    for (const TList list : {TListingLinks::Raw, TListingLinks::Address, TListingLinks::Data}) {
        const auto& entries = *byList[list];
        if (links.Entries(list) != entries.size())
            return "the links count other entries than the list has";
        std::size_t row = 0;
        for (std::size_t entry = 0; entry < entries.size(); ++entry) {
            const auto rows =
                1 + static_cast<std::size_t>(std::count(entries[entry].begin(), entries[entry].end(), '\n'));
            const auto found = links.RowsOf(list, entry);
            if (found.First != row || found.Count != rows)
                return "an entry's rows are wrong";
            for (std::size_t each = row; each < row + rows; ++each)
                if (links.EntryAt(list, each) != entry)
                    return "a row is not in its entry";
            row += rows;
        }
        if (links.Rows(list) != row || links.EntryAt(list, row).has_value())
            return "the rows after the last entry belong to one";
    }
    std::size_t next = 0;
    for (std::size_t raw = 0; raw < lists.Raw.size(); ++raw) {
        const std::string& line = lists.Raw[raw];
        const bool hasEntry = !line.empty() && line.front() != ' ';
        const auto partner = links.Partner(TListingLinks::Raw, raw, TListingLinks::Address);
        if (partner != (hasEntry ? std::optional(next) : std::nullopt) ||
            links.Partner(TListingLinks::Raw, raw, TListingLinks::Data) != partner)
            return "a raw line links to the wrong entry";
        if (hasEntry) {
            if (links.Partner(TListingLinks::Address, next, TListingLinks::Raw) != raw ||
                links.Partner(TListingLinks::Data, next, TListingLinks::Raw) != raw ||
                links.Partner(TListingLinks::Address, next, TListingLinks::Data) != next)
                return "an entry links to the wrong line";
            ++next;
        }
    }
    if (links.Partner(TListingLinks::Raw, lists.Raw.size(), TListingLinks::Address).has_value())
        return "a line past the last links to an entry";
    return {};
}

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
    return CheckLinks(listing.Links, lists);
}
