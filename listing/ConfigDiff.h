#pragma once

#include "ByteSource.h"
#include "ConfigListing.h"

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

// A source of entries that failed to give its bytes.
class TConfigReadError : public std::runtime_error {
public:
    explicit TConfigReadError(const TByteSource& source)
        : std::runtime_error("cannot be read"), source_(&source)
    {
    }
    const TByteSource& Source() const { return *source_; }

private:
    const TByteSource* source_;
};

// The entries of a file, one at a time, in order: of its whole text, or of
// a source read as they are asked for.
class TConfigEntryCursor {
public:
    // Sized to stay in a core's cache between its reading and its parsing.
    static constexpr std::size_t DefaultBlock = std::size_t {1} << 20;

    explicit TConfigEntryCursor(std::string_view text);
    // Reads `source` a block at a time: each entry's views then last only
    // until the next call. A read that fails throws TConfigReadError.
    explicit TConfigEntryCursor(TByteSource& source, std::size_t block = DefaultBlock);
    // The next entry; false at the end.
    bool Next(TConfigEntry& entry);

private:
    // Reads on, keeping the text from `keep` on. False at the end.
    bool ReadOn(std::size_t keep);

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 0;
    TByteSource* source_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferSize_ = 0;
    bool ended_ = true;
};

// Copies of bytes whose text goes, in pieces that never move.
class TKeptBytes {
public:
    std::string_view Keep(std::string_view bytes);

private:
    std::vector<std::unique_ptr<char[]>> pieces_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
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

// The differences of two files, as a window shows them: those with a place
// in the new (shown) file first, by line, then the removed ones, by their
// line in the old (reference) file. The files are read as they are compared,
// a block at a time, and only the differences' bytes are kept: a comparison
// never holds a whole file. A read that fails throws TConfigReadError.
class TConfigComparison {
public:
    TConfigComparison(TByteSource& oldSource, TByteSource& newSource, const std::function<bool()>& more = {},
        std::size_t block = TConfigEntryCursor::DefaultBlock);

    const TConfigDifferences& Differences() const { return differences_; }
    // How many of them, from the first, have a place in the new file.
    std::size_t Placed() const { return placed_; }
    // The difference at a line of the new file, null when it has none.
    const TConfigDifference* At(std::size_t newLine) const;
    // The index of the first placed difference after (`down`) or before a
    // line of the new file; none past the last or the first.
    std::optional<std::size_t> Next(std::size_t newLine, bool down) const;

private:
    TKeptBytes bytes_; // what the differences' views show
    TConfigDifferences differences_;
    std::size_t placed_ = 0;
};

// Opens a file as the listing would read it (a regular file only); null,
// with the reason in `reason`, when it cannot.
std::unique_ptr<TByteSource> OpenConfigFile(const std::filesystem::path& fileName, std::string& reason);

// Reads a whole file, as the listing would read it (a regular file only).
// Unlike the listing, which shows a file it cannot read as empty, says so:
// false, with the reason in `reason`. A comparison must never take a file
// it could not read for one without entries.
bool ReadWholeFile(const std::filesystem::path& fileName, TFileText& text, std::string& reason);
