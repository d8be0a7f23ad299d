#pragma once

#include "ByteSource.h"
#include "ConfigListing.h"
#include "LineReader.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// One difference between two files' entries. The k-th occurrence of an
// address in one file is paired with its k-th occurrence in the other: a
// pair is the same or changed; an occurrence without a partner is only in
// the old file (removed) or only in the new one (added). Views into the
// bytes that the differences keep.
struct TConfigDifference {
    enum TKind : std::uint8_t { Changed, Removed, Added };
    TKind Kind;
    std::string_view Address;
    std::string_view OldData; // empty when added
    std::string_view NewData; // empty when removed
    std::size_t OldLine; // 0 when added
    std::size_t NewLine; // 0 when removed
};

// Copies of bytes whose text goes, in pieces that never move.
class TKeptBytes {
public:
    std::string_view Keep(std::string_view bytes);
    // Room for `size` bytes, which the caller fills.
    char* Take(std::size_t size);

private:
    std::vector<std::unique_ptr<char[]>> pieces_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
};

// Differences as they are gathered, in pieces that never move as they grow.
// A comparison of two versions of a huge file may find millions, so each is
// kept in 24 bytes, its two lines and where its kind, sizes and bytes are
// (in a TKeptBytes that outlives it), and is read as a TConfigDifference.
class TConfigDifferences {
public:
    struct TStored {
        // The kind, then the address, the old data and the new data, each
        // its size seven bits a byte, then its bytes.
        const char* Record;
        std::size_t OldLine;
        std::size_t NewLine;
    };

    class TIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TConfigDifference;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TConfigDifference;

        TIterator() = default;
        TIterator(const TConfigDifferences& owner, std::size_t at) : owner_(&owner), at_(at) { }
        TConfigDifference operator*() const { return (*owner_)[at_]; }
        TIterator& operator++()
        {
            ++at_;
            return *this;
        }
        TIterator operator++(int)
        {
            TIterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const TIterator& other) const { return at_ == other.at_; }

    private:
        const TConfigDifferences* owner_ = nullptr;
        std::size_t at_ = 0;
    };

    std::size_t size() const { return stored_.size(); }
    bool empty() const { return stored_.empty(); }
    TConfigDifference operator[](std::size_t index) const { return Read(stored_[index]); }
    TIterator begin() const { return {*this, 0}; }
    TIterator end() const { return {*this, stored_.size()}; }

    // Keeps a difference's bytes in `kept` and adds it at the end.
    void Add(TKeptBytes& kept, const TConfigDifference& difference);
    static TConfigDifference Read(const TStored& stored);
    static std::string_view AddressOf(const TStored& stored);
    static TConfigDifference::TKind KindOf(const TStored& stored)
    {
        return static_cast<TConfigDifference::TKind>(stored.Record[0]);
    }
    std::deque<TStored>& Stored() { return stored_; }
    const std::deque<TStored>& Stored() const { return stored_; }

private:
    std::deque<TStored> stored_;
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
    std::optional<TConfigDifference> At(std::size_t newLine) const;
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
