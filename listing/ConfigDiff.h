#pragma once

#include "ByteSource.h"
#include "ConfigListing.h"
#include "LineReader.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// One difference between two files' entries. The k-th occurrence of an
// address in one file is paired with its k-th occurrence in the other: a
// pair is the same or changed; an occurrence without a partner is only in
// the old file (removed) or only in the new one (added).
struct TConfigDifference {
    enum TKind { Changed, Removed, Added };
    TKind Kind;
    std::string_view Address;
    std::string_view OldData; // empty when added
    std::string_view NewData; // empty when removed
    std::size_t OldLine; // 0 when added
    std::size_t NewLine; // 0 when removed
    // What orders the address before others without reading it: its first
    // seven bytes and its length up to seven.
    std::uint64_t AddressKey = 0;
};

// Differences as they are gathered: in pieces, never moved as they grow.
using TConfigDifferences = std::deque<TConfigDifference>;

// Copies of bytes whose text goes, in pieces that never move.
class TKeptBytes {
public:
    std::string_view Keep(std::string_view bytes);

private:
    std::vector<std::unique_ptr<char[]>> pieces_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
};

// Puts differences in --diff's order: by address (byte order), then by
// occurrence.
void OrderByAddress(TConfigDifferences& differences);

// Puts differences in the order a reader of the new file meets them: those
// with a place in the new file by their line there, then the removed ones
// by their line in the old file. Returns how many have a place.
std::size_t OrderByNewLine(TConfigDifferences& differences);

// A difference as one line of text, fields separated by TAB, ended by LF:
//   ~ ADDRESS OLD NEW,  - ADDRESS OLD,  + ADDRESS NEW
// with bytes made readable in a terminal: backslash, TAB and LF as \\, \t
// and \n; other bytes below 0x20, and 0x7F, as \xHH; bytes from 0x80 as the
// Windows-1252 character in UTF-8, its five undefined bytes as \xHH.
void AppendDifferenceLine(std::string& out, const TConfigDifference& difference);

// The differences of two files' entries. Both are walked side by side:
// entries that pair up as they come (the usual case of two versions of one
// configuration) are compared at once, and only those still waiting for a
// partner are kept aside. The files are read as they are compared, a block
// at a time, and only the differences' bytes are kept: a comparison never
// holds a whole file. A read that fails throws TConfigReadError. `more`,
// when given, is asked now and then and may stop the work: what is found is
// then a part only.
class TConfigComparison {
public:
    enum class TOrder {
        // As a window shows them: those with a place in the new (shown) file
        // first, by line, then the removed ones, by their line in the old
        // (reference) file.
        ByNewLine,
        ByAddress, // OrderByAddress's, as --diff writes them
    };
    // Sized to stay in a core's cache between its reading and its parsing.
    static constexpr std::size_t DefaultBlock = std::size_t {1} << 20;

    TConfigComparison(TByteSource& oldSource, TByteSource& newSource, const std::function<bool()>& more = {},
        std::size_t block = DefaultBlock, TOrder order = TOrder::ByNewLine);

    const TConfigDifferences& Differences() const { return differences_; }
    // In the window's order (TOrder::ByNewLine): how many of them, from the
    // first, have a place in the new file; the difference at a line of the
    // new file, null when it has none; the index of the first placed
    // difference after (`down`) or before a line of the new file, none past
    // the last or the first.
    std::size_t Placed() const { return placed_; }
    const TConfigDifference* At(std::size_t newLine) const;
    std::optional<std::size_t> Next(std::size_t newLine, bool down) const;

private:
    TKeptBytes bytes_; // what the differences' views show
    TConfigDifferences differences_;
    std::size_t placed_ = 0;
};

// Opens a file as the listing would read it (a regular file only); null,
// with the reason in `reason`, when it cannot. Unlike the listing, which
// shows a file it cannot open as empty, says so: a comparison must never
// take a file it could not read for one without entries.
std::unique_ptr<TByteSource> OpenConfigFile(const std::filesystem::path& fileName, std::string& reason);
