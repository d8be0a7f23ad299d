#pragma once

#include "KeptBytes.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

// One file's part of a row: the data of its entry and the entry's line, or
// nothing when the file has no such occurrence of the address.
struct TConfigCell {
    // The line of an entry that is there but whose line was not kept.
    static constexpr std::size_t UnknownLine = SIZE_MAX;

    std::string_view Data;
    std::size_t Line = 0; // from 1; 0 when absent

    bool Present() const { return Line != 0; }
    bool operator==(const TConfigCell&) const = default;
};

// An address's k-th occurrence in each of several files, which is how files
// are compared: the k-th occurrence of an address in one file goes with its
// k-th occurrence in every other. A cell a file, in the order the files
// were given; views into the bytes that the rows keep.
struct TConfigRow {
    std::string_view Address;
    std::vector<TConfigCell> Cells;

    // Every file has the entry, with the same data.
    bool Agrees() const;
};

// Every cell has the entry, with the same data.
bool AllAgree(std::span<const TConfigCell> cells);

inline bool TConfigRow::Agrees() const
{
    return AllAgree(Cells);
}

// Rows as they are gathered, in pieces that never move as they grow. Two
// versions of a huge file may differ in millions, so each is kept as where
// its record is (in a TKeptBytes that outlives it), 8 bytes, and is read as
// a TConfigRow.
class TConfigRows {
public:
    // Set in the key of a row that the last file lacks.
    static constexpr std::uint64_t Elsewhere = std::uint64_t {1} << 63;

    struct TStored {
        // With lines kept, the row's key; then the address; then for each
        // file what says its entry (0 when absent, one more than an earlier
        // file whose data it has, else its data's size plus one more than
        // the number of files, then the data; among more than RunsFrom
        // files, a 0 is followed by how many more files after it lack the
        // entry too, since rows of many files lack it in most) and, with lines kept and
        // unless it is in the key, the entry's line as its distance from
        // the key's; numbers seven bits a byte. The key is the row's line in the last
        // file, or for a row that the last file lacks, Elsewhere, the first
        // file that has it (from bit 48) and its line there: of two rows of
        // an address, the earlier occurrence's key is less, since every
        // file that has an occurrence has those before it.
        const char* Record;
    };

    class TIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TConfigRow;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TConfigRow;

        TIterator() = default;
        TIterator(const TConfigRows& owner, std::size_t at) : owner_(&owner), at_(at) { }
        TConfigRow operator*() const { return (*owner_)[at_]; }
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
        const TConfigRows* owner_ = nullptr;
        std::size_t at_ = 0;
    };

    // `lines`: whether each file's line is kept, with the key that orders
    // rows by them; without, as --diff and --table write rows, a row is its
    // address and data alone, every line reads as UnknownLine, and an
    // address's rows are in the order of their occurrences as they were
    // added.
    explicit TConfigRows(std::size_t files = 0, bool lines = true) : files_(files), lines_(lines) { }
    static constexpr std::size_t RunsFrom = 16;

    std::size_t Files() const { return files_; }
    bool Lines() const { return lines_; }
    std::size_t size() const { return stored_.size(); }
    bool empty() const { return stored_.empty(); }
    TConfigRow operator[](std::size_t index) const;
    // Into a row whose cells are reused: no allocation once they are there.
    // Rows read one after another have their records fetched ahead: in
    // address order they are all over memory.
    void Read(std::size_t index, TConfigRow& row) const
    {
        if (index + Ahead < stored_.size())
            __builtin_prefetch(stored_[index + Ahead].Record);
        Read(stored_[index], row);
    }
    void Read(const TStored& stored, TConfigRow& row) const;
    TIterator begin() const { return {*this, 0}; }
    TIterator end() const { return {*this, stored_.size()}; }

    // Keeps a row's bytes in `kept` and adds it at the end.
    void Add(TKeptBytes& kept, std::string_view address, std::span<const TConfigCell> cells);
    std::string_view AddressOf(const TStored& stored) const;
    // With lines kept: the row's key, and its line in the last file, 0 when
    // that file lacks it.
    static std::uint64_t KeyOf(const TStored& stored);
    static std::size_t LastLineOf(std::uint64_t key)
    {
        return (key & Elsewhere) != 0 ? 0 : static_cast<std::size_t>(key);
    }
    std::size_t LastLine(std::size_t index) const { return LastLineOf(KeyOf(stored_[index])); }
    std::deque<TStored>& Stored() { return stored_; }
    const std::deque<TStored>& Stored() const { return stored_; }

private:
    static constexpr std::size_t Ahead = 16;

    std::size_t files_;
    bool lines_;
    std::deque<TStored> stored_;
};
