#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Bits appended one at a time, which answer how many ones lie before a
// place and where the n-th one is. As long as every bit is one, which is
// the usual case, they take no memory at all; after that about 1.2 bits
// each.
class TRankedBits {
public:
    void Push(bool bit);
    void Clear();

    std::size_t Size() const { return size_; }
    std::size_t Ones() const { return ones_; }
    bool operator[](std::size_t place) const;
    // The ones in [0, place); place may be Size().
    std::size_t Rank(std::size_t place) const;
    // Where the one numbered `n` (from 0) is; n must be below Ones().
    std::size_t Select(std::size_t n) const;

private:
    static constexpr std::size_t WordBits = 64;
    // Words per counted block: a count every 512 bits costs an eighth of a
    // bit per bit and leaves at most eight words to count by hand.
    static constexpr std::size_t BlockWords = 8;

    std::size_t size_ = 0;
    std::size_t ones_ = 0;
    std::vector<std::uint64_t> words_; // empty while every bit is one
    std::vector<std::size_t> blockOnes_; // ones before each block, once words_ is used
};

// The three lists of a listing as the boxes show them, so that one line of
// the file can be found in each. An entry is one item of a list: a line of
// the file in the raw list, one of its parts in the others; a line without
// an address has no entry in the address and data lists. An LF inside an
// entry shows as a row break, so an entry takes one or more rows of its box.
class TListingLinks {
public:
    enum TList { Raw, Address, Data };

    // A line of the file and its parts as the listing splits it; an empty
    // address gives the line no entry in the address and data lists.
    void AddLine(std::string_view line, std::string_view address, std::string_view data);
    // The end marker, which the listing leaves out, came as the next line.
    void AddMarker();
    void Clear();

    std::size_t Entries(TList list) const;
    std::size_t Rows(TList list) const { return rows_[list].Size(); }
    // The entry on a row; none past the last entry's rows.
    std::optional<std::size_t> EntryAt(TList list, std::size_t row) const;
    struct TRows {
        std::size_t First;
        std::size_t Count;
    };
    TRows RowsOf(TList list, std::size_t entry) const;
    // The entry of another list that comes from the same line of the file,
    // if that list has one.
    std::optional<std::size_t> Partner(TList from, std::size_t entry, TList to) const;
    // The entries of a list that come from the raw entries before this one.
    std::size_t EntriesBefore(TList list, std::size_t rawEntry) const;

    // The lines of the file, end markers included, from 1.
    std::size_t FileLines() const { return rows_[Raw].Ones() + markers_.size(); }
    std::size_t FileLineOf(std::size_t rawEntry) const;
    // The raw entry of a line of the file; none for a marker or past the end.
    std::optional<std::size_t> RawEntryOf(std::size_t fileLine) const;

private:
    TRankedBits withEntry_; // one bit for each raw entry: has it an address entry?
    TRankedBits rows_[3]; // one bit for each row of a list: does an entry start there?
    std::vector<std::size_t> markers_; // the raw entries listed before each marker, ascending
};
