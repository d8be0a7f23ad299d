#pragma once

#include "ByteSource.h"
#include "ComparisonOptions.h"
#include "ConfigRows.h"
#include "LineReader.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

// The rows on which several files' entries differ, or all their rows. The
// files are walked side by side: entries that line up as they come (the
// usual case of versions of one configuration) are compared at once, and
// only those still waiting for the others' are kept aside. The files are
// read as they are compared, a block at a time, and only the rows' bytes
// are kept: a comparison never holds a whole file. A read that fails throws
// TConfigReadError. `more`, when given, is asked now and then and may stop
// the work: what is found is then a part only.
class TConfigComparison {
public:
    using TOrder = TComparisonOptions::TOrder;
    using TRows = TComparisonOptions::TRows;
    static constexpr std::size_t DefaultBlock = TComparisonOptions::DefaultBlock;
    // The most files whose rows keep their lines: a row's key holds the
    // first file that has its entry in 15 bits. More throw std::length_error.
    static constexpr std::size_t MostWithLines = std::size_t {1} << 15;

    // One file or more, read as they are compared.
    explicit TConfigComparison(std::span<TByteSource* const> sources, const TComparisonOptions& options = {},
        const std::function<bool()>& more = {});
    // An old file and a new one: a reference and the shown file.
    TConfigComparison(TByteSource& oldSource, TByteSource& newSource, const TComparisonOptions& options = {},
        const std::function<bool()>& more = {});

    const TConfigRows& Rows() const { return rows_; }
    std::size_t Files() const { return rows_.Files(); }
    // In the window's order (TOrder::ByLastFile): how many of the rows, from
    // the first, have a place in the last file; the row at a line of the
    // last file, none when it has none; the index of the first placed row
    // after (`down`) or before a line of the last file, none past the last
    // or the first.
    std::size_t Placed() const { return placed_; }
    std::optional<TConfigRow> At(std::size_t line) const;
    std::optional<std::size_t> Next(std::size_t line, bool down) const;

private:
    TKeptBytes bytes_; // what the rows' views show
    TConfigRows rows_;
    std::size_t placed_ = 0;
};

// Opens a file as the listing would read it (a regular file only); null,
// with the reason in `reason`, when it cannot. Unlike the listing, which
// shows a file it cannot open as empty, says so: a comparison must never
// take a file it could not read for one without entries.
std::unique_ptr<TByteSource> OpenConfigFile(const std::filesystem::path& fileName, std::string& reason);
