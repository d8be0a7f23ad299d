#pragma once

#include "ConfigListing.h"
#include "ReadProgress.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The entries of a configuration file's text as the listing makes them: CR
// or CR LF ends a line, a lone LF is a character, SUB ends the data, the end
// marker is left out, and a line is split at its first space into its
// address and its data (a line without one is both); a line whose address
// is empty is no entry. Views into the text, which must outlive them.
struct TConfigEntry {
    std::string_view Address;
    std::string_view Data;
    std::size_t Line; // in the file, from 1, the end markers counted
};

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

// The entries of a file's whole text, one at a time, in order.
class TConfigEntryCursor {
public:
    explicit TConfigEntryCursor(std::string_view text);
    // The next entry; false at the end.
    bool Next(TConfigEntry& entry);

private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 0;
};

// The differences between the entries of two files' whole text, sorted by
// address (byte order), then by occurrence. Views into the two texts.
// Both are walked side by side: entries that pair up as they come (the
// usual case of two versions of one configuration) are compared at once,
// and only those still waiting for a partner are kept aside. `more`, when
// given, is asked now and then and may stop the work: what is returned is
// then a part only.
TConfigDifferences CompareConfigs(
    std::string_view oldText, std::string_view newText, const std::function<bool()>& more = {});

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

// A whole file's bytes.
class TFileText {
public:
    TFileText() = default;
    TFileText(std::unique_ptr<char[]> bytes, std::size_t size) : bytes_(std::move(bytes)), size_(size) { }
    std::string_view View() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
};

// The differences of two files' whole texts, as a window shows them: those
// with a place in the new (shown) file first, by line, then the removed
// ones, by their line in the old (reference) file. It keeps their bytes,
// not the texts.
class TConfigComparison {
public:
    TConfigComparison(TFileText oldText, TFileText newText, const std::function<bool()>& more = {});

    const TConfigDifferences& Differences() const { return differences_; }
    // How many of them, from the first, have a place in the new file.
    std::size_t Placed() const { return placed_; }
    // The difference at a line of the new file, null when it has none.
    const TConfigDifference* At(std::size_t newLine) const;
    // The index of the first placed difference after (`down`) or before a
    // line of the new file; none past the last or the first.
    std::optional<std::size_t> Next(std::size_t newLine, bool down) const;

private:
    TConfigDifferences differences_;
    std::string bytes_; // what the differences' views show
    std::size_t placed_ = 0;
};

// Reads a whole file, as the listing would read it (a regular file only).
// Unlike the listing, which shows a file it cannot read as empty, says so:
// false, with the reason in `reason`. A comparison must never take a file
// it could not read for one without entries. `progress`, when given, hears
// of each block and may stop the reading, which then fails as "stopped".
bool ReadWholeFile(const std::filesystem::path& fileName, TFileText& text, std::string& reason,
    TReadProgress* progress = nullptr);
