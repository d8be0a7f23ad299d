/*
 * Ties the lines of a file to the entries and rows of three lists using bit sequences, so that
 * most lookups become a rank (the ones before a place) or a select (the place of a numbered one).
 * Lines and markers must be added in file order, because an entry's number is simply how many came
 * before it. A raw entry's number is its place in withEntry_, and an address or data entry's
 * number is its rank there. Markers are no entries and only shift the file's line numbers.
 */
#include "ListingLinks.h"

#include <algorithm>
#include <bit>
#include <cstring>

void TRankedBits::Push(bool bit)
{
    if (words_.empty() && !bit) {
        // The first zero: the ones so far become words of their own.
        words_.assign(size_ / WordBits + 1, ~std::uint64_t {0});
        // Bits from size_ on must stay zero, since later pushes only OR ones in. With 70 ones
        // there are two words, the second with its low 6 bits set.
        words_.back() = size_ % WordBits == 0 ? 0 : (std::uint64_t {1} << (size_ % WordBits)) - 1;
        blockOnes_.clear();
        // Everything before size_ is a one, so the count before a block equals its first place: 0
        // and 512 for a size of 600.
        for (std::size_t block = 0; block * BlockWords * WordBits <= size_; ++block)
            blockOnes_.push_back(block * BlockWords * WordBits);
    }
    if (!words_.empty()) {
        const std::size_t word = size_ / WordBits;
        if (size_ % WordBits == 0) {
            if (word == words_.size())
                words_.push_back(0);
            // ones_ does not include the new bit yet, so it is the count before this block. The
            // size check skips a block already counted above, as when the first zero comes at
            // place 512.
            if (word % BlockWords == 0 && word / BlockWords == blockOnes_.size())
                blockOnes_.push_back(ones_);
        }
        if (bit)
            words_[word] |= std::uint64_t {1} << (size_ % WordBits);
    }
    ++size_;
    ones_ += bit ? 1 : 0;
}

void TRankedBits::Clear()
{
    size_ = 0;
    ones_ = 0;
    // Swapping gives the memory back, which clear() would not, and an empty words_ restores the
    // all-ones form.
    std::vector<std::uint64_t>().swap(words_);
    std::vector<std::size_t>().swap(blockOnes_);
}

bool TRankedBits::operator[](std::size_t place) const
{
    if (words_.empty())
        return place < size_;
    return (words_[place / WordBits] >> (place % WordBits)) & 1U;
}

std::size_t TRankedBits::Rank(std::size_t place) const
{
    // Also keeps place == size_ from indexing past the last word when the size is a multiple of
    // 64.
    if (place >= size_)
        return ones_;
    if (words_.empty())
        return place;
    const std::size_t word = place / WordBits;
    std::size_t ones = blockOnes_[word / BlockWords];
    for (std::size_t each = word - word % BlockWords; each < word; ++each)
        ones += static_cast<std::size_t>(std::popcount(words_[each]));
    // Rank(70) adds all of word 0, then the low 6 bits of word 1.
    if (place % WordBits != 0)
        ones += static_cast<std::size_t>(
            std::popcount(words_[word] & ((std::uint64_t {1} << (place % WordBits)) - 1)));
    return ones;
}

std::size_t TRankedBits::Select(std::size_t n) const
{
    if (words_.empty())
        return n;
    // The last block with at most n ones before it holds the one.
    const auto after = std::upper_bound(blockOnes_.begin(), blockOnes_.end(), n);
    // blockOnes_ starts with 0, so the subtraction cannot go below zero. Blocks without ones
    // repeat a count: with 0, 5, 5 the one numbered 5 is sought from block 2.
    const auto block = static_cast<std::size_t>(after - blockOnes_.begin()) - 1;
    std::size_t left = n - blockOnes_[block];
    for (std::size_t word = block * BlockWords; word < words_.size(); ++word) {
        std::uint64_t bits = words_[word];
        const auto count = static_cast<std::size_t>(std::popcount(bits));
        if (left >= count) {
            left -= count;
            continue;
        }
        // For bits 10110 and left 1, dropping the lowest one leaves 10100, so the answer is bit 2.
        for (; left > 0; --left)
            bits &= bits - 1; // drops the lowest one
        return word * WordBits + static_cast<std::size_t>(std::countr_zero(bits));
    }
    return size_;
}

namespace {
// An entry takes a row, and one more for each LF in it.
void AddRows(TRankedBits& rows, std::string_view entry)
{
    // Even an empty entry takes a row; "a\nb" pushes 1, 0.
    rows.Push(true);
    const char* at = entry.data();
    const char* const end = at + entry.size();
    while ((at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) !=
        nullptr) {
        rows.Push(false);
        ++at;
    }
}
} // namespace

void TListingLinks::AddLine(std::string_view line, std::string_view address, std::string_view data)
{
    const bool hasEntry = !address.empty();
    // Pushed for every line, with or without an address, to keep places here equal to raw entry
    // numbers.
    withEntry_.Push(hasEntry);
    AddRows(rows_[Raw], line);
    if (!hasEntry)
        return;
    // The parts are pieces of the line: without an LF in the line there is
    // none to look for in them.
    if (std::memchr(line.data(), '\n', line.size()) == nullptr) {
        rows_[Address].Push(true);
        rows_[Data].Push(true);
        return;
    }
    AddRows(rows_[Address], address);
    AddRows(rows_[Data], data);
}

void TListingLinks::AddMarker()
{
    markers_.push_back(rows_[Raw].Ones());
}

void TListingLinks::Clear()
{
    withEntry_.Clear();
    markers_.clear();
    for (TRankedBits& rows : rows_)
        rows.Clear();
}

std::size_t TListingLinks::Entries(TList list) const
{
    return rows_[list].Ones();
}

std::optional<std::size_t> TListingLinks::EntryAt(TList list, std::size_t row) const
{
    // Counting through the row itself includes an entry that starts there. For row bits 1, 0, 1,
    // row 1 gives entry 0 and row 2 gives entry 1.
    if (row >= rows_[list].Size())
        return std::nullopt;
    return rows_[list].Rank(row + 1) - 1;
}

TListingLinks::TRows TListingLinks::RowsOf(TList list, std::size_t entry) const
{
    const TRankedBits& rows = rows_[list];
    const std::size_t first = rows.Select(entry);
    // The last entry has no successor, so its rows run to the end of the list. `entry` must be
    // below Entries(list).
    const std::size_t next = entry + 1 < rows.Ones() ? rows.Select(entry + 1) : rows.Size();
    return {first, next - first};
}

std::optional<std::size_t> TListingLinks::Partner(TList from, std::size_t entry, TList to) const
{
    if (entry >= Entries(from))
        return std::nullopt;
    // Address and data entries are added in pairs, so they share their numbers.
    if (from == to || (from != Raw && to != Raw))
        return entry;
    // With withEntry_ 1, 0, 1, raw entry 2 pairs with address entry 1, and raw entry 1 has no
    // partner.
    if (from == Raw)
        return withEntry_[entry] ? std::optional(withEntry_.Rank(entry)) : std::nullopt;
    return withEntry_.Select(entry);
}

std::size_t TListingLinks::EntriesBefore(TList list, std::size_t rawEntry) const
{
    rawEntry = std::min(rawEntry, Entries(Raw));
    return list == Raw ? rawEntry : withEntry_.Rank(rawEntry);
}

std::size_t TListingLinks::FileLineOf(std::size_t rawEntry) const
{
    // A marker listed after `rawEntry` entries came before this one.
    const auto before = std::upper_bound(markers_.begin(), markers_.end(), rawEntry) - markers_.begin();
    return rawEntry + static_cast<std::size_t>(before) + 1;
}

std::optional<std::size_t> TListingLinks::RawEntryOf(std::size_t fileLine) const
{
    if (fileLine == 0 || fileLine > FileLines())
        return std::nullopt;
    // The k-th marker (from 0) is line markers_[k] + k + 1.
    std::size_t markers = 0;
    for (const std::size_t entries : markers_) {
        const std::size_t line = entries + markers + 1;
        if (line == fileLine)
            return std::nullopt;
        // Marker lines ascend, so no later marker can come before this line.
        if (line > fileLine)
            break;
        ++markers;
    }
    return fileLine - markers - 1;
}
