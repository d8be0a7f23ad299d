/*
 * Compares the entries of several sources and keeps the resulting rows in one order, which line
 * lookups then search. The constructor does all the work: it sizes the read blocks, opens a reader
 * for each source, walks the entries in one part or several, and sorts the rows. At and Next only
 * binary search the first placed_ rows, so they find something only after a comparison ordered by
 * the last file.
 */
#include "ConfigComparison.h"

#include "EntryBatches.h"
#include "FileSource.h"
#include "PairingWalk.h"
#include "PartsWalk.h"
#include "RowOrder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

TConfigComparison::TConfigComparison(std::span<TByteSource* const> sources, const TComparisonOptions& options,
    const std::function<bool()>& more)
{
    const TOrder order = options.Order;
    const TRows rows = options.Rows;
    bool lines = options.Lines;
    std::size_t parts = options.Parts;
    std::size_t block = options.Block;
    if ((lines || order == TOrder::ByLastFile) && sources.size() > MostWithLines)
        throw std::length_error(
            "too many files to compare with their lines: at most " + std::to_string(MostWithLines));
    std::vector<std::unique_ptr<TLineReader>> readers;
    std::vector<std::unique_ptr<TConfigEntryReader>> entries;
    std::vector<TConfigEntryReader*> files;
    // Many files share what two would take, down to a block that still
    // reads a usual file in few calls.
    constexpr std::size_t Shared = std::size_t {16} << 20;
    constexpr std::size_t Least = std::size_t {64} << 10;
    // With blocks of 1 MiB, 32 sources get 512 KiB each, while 1000 would get about 16 KiB and are
    // held at 64 KiB, so the total can then pass 16 MiB.
    if (sources.size() * block > Shared)
        block = std::max(Least, Shared / sources.size());
    for (TByteSource* source : sources) {
        // A small file needs no more than itself and the byte that tells its
        // end: ten thousand files of twenty lines took a block each.
        const std::uint64_t size = source->Size();
        // A source that gives its size as 0 gets the whole block.
        readers.push_back(std::make_unique<TLineReader>(
            size > 0 && size < block ? static_cast<std::size_t>(size) + 1 : block));
        readers.back()->SetFailuresThrow(true);
        readers.back()->OpenSource(*source);
        entries.push_back(std::make_unique<TConfigEntryReader>(*readers.back()));
        files.push_back(entries.back().get());
    }
    // The window's order is by the rows' lines.
    lines = lines || order == TOrder::ByLastFile;
    // More than two files are read in batches, each file on a thread of its
    // own where it pays, and walked in parts of their addresses where a
    // part can have a core.
    const bool apart = files.size() != 2 && (parts != 0 || TEntryBatches::Apart(files.size()));
    // Two files are one part whatever options.Parts says; for five, a request of 3 gives 3, and 0
    // leaves the number to TEntryBatches.
    parts = !apart ? 1 : parts != 0 ? parts : TEntryBatches::Parts(files.size());
    std::vector<std::unique_ptr<TEntryBatches>> owned;
    std::vector<TEntryBatches*> batches;
    for (std::size_t file = 0; file < files.size() && files.size() != 2; ++file) {
        // For two files batches stays empty. Being declared after the readers, the batches are
        // destroyed before them.
        owned.push_back(std::make_unique<TEntryBatches>(*files[file], apart, parts));
        batches.push_back(owned.back().get());
    }
    const auto walkPart = [&](std::size_t part, const std::function<bool()>& goOn, TKeptBytes& kept) {
        return PairRows(files, batches, part, goOn, rows, lines, options.Ignored, kept);
    };
    if (parts == 1)
        rows_ = walkPart(0, more, bytes_);
    else
        rows_ = WalkInParts(parts, more, batches, bytes_, walkPart);
    // In address order placed_ stays 0, which keeps At and Next from taking such rows' keys for
    // lines.
    if (order == TOrder::ByLastFile)
        placed_ = OrderByLastFile(rows_);
    else
        OrderByAddress(rows_);
}

// newSource comes last, so it is the file whose lines order the rows under ByLastFile. The
// temporary array outlives the delegated constructor's run.
TConfigComparison::TConfigComparison(TByteSource& oldSource, TByteSource& newSource,
    const TComparisonOptions& options, const std::function<bool()>& more)
    : TConfigComparison(std::array<TByteSource*, 2> {&oldSource, &newSource}, options, more)
{
}

std::optional<TConfigRow> TConfigComparison::At(std::size_t line) const
{
    const std::deque<TConfigRows::TStored>& stored = rows_.Stored();
    const auto placed = stored.begin() + static_cast<std::ptrdiff_t>(placed_);
    const auto found = std::lower_bound(stored.begin(), placed, line,
        [](const TConfigRows::TStored& row, std::size_t wanted) { return TConfigRows::KeyOf(row) < wanted; });
    if (found == placed || TConfigRows::KeyOf(*found) != line)
        return std::nullopt;
    TConfigRow row;
    // The row's views point into bytes_, so they must not be used after the comparison is gone.
    rows_.Read(*found, row);
    return row;
}

std::optional<std::size_t> TConfigComparison::Next(std::size_t line, bool down) const
{
    const std::deque<TConfigRows::TStored>& stored = rows_.Stored();
    const auto placed = stored.begin() + static_cast<std::ptrdiff_t>(placed_);
    if (down) {
        // The line need not have a row: with rows at 3, 7 and 12, both 7 and 8 give index 2, and
        // 12 gives none.
        const auto after = std::upper_bound(
            stored.begin(), placed, line, [](std::size_t wanted, const TConfigRows::TStored& row) {
                return wanted < TConfigRows::KeyOf(row);
            });
        if (after == placed)
            return std::nullopt;
        return static_cast<std::size_t>(after - stored.begin());
    }
    // The first row not before the line is found, and the one ahead of it is the answer: from 8
    // that is index 1, from 7 index 0, from 3 none.
    const auto at = std::lower_bound(stored.begin(), placed, line,
        [](const TConfigRows::TStored& row, std::size_t wanted) { return TConfigRows::KeyOf(row) < wanted; });
    if (at == stored.begin())
        return std::nullopt;
    return static_cast<std::size_t>(at - stored.begin()) - 1;
}

std::unique_ptr<TByteSource> OpenConfigFile(const std::filesystem::path& fileName, std::string& reason)
{
    return TFileSource::Open(fileName, reason);
}
