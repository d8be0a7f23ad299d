#include "RowOrder.h"

#include "ConfigEntryReader.h"
#include "ShortBytes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace {
// Rows put in order a part at a time: split by a byte of their keys, from
// the first, into parts that keep the order the rows came in (an address's,
// that of its occurrences), until a part is small enough to be sorted in one
// piece with its keys beside it. Splitting reads each record once a byte, in
// the order the records were written, and never holds two copies of the
// rows: each moves from the front of one deque to the back of another,
// which frees what it leaves. The keys are the addresses' (AddressKey), or
// with lines, the rows' own, which no two rows share.
class TRowOrder {
public:
    using TStored = TConfigRows::TStored;
    enum class TBy { Address, Line };

    TRowOrder(const TConfigRows& rows, TBy by, std::size_t whole, std::deque<TStored>& out)
        : rows_(rows), by_(by), whole_(std::max<std::size_t>(whole, 1)), out_(out)
    {
    }

    // Puts the rows of `part`, whose keys agree on the bytes before `byte`
    // and differ only in the bits of `differing`, at the end of the output,
    // in order.
    void Order(std::deque<TStored>& part, int byte, std::uint64_t differing)
    {
        // Bytes in which the part's keys all agree need no pass: a line's
        // key has its first five bytes 0.
        while (byte < 8 && ((differing >> (56 - 8 * byte)) & 0xFF) == 0)
            ++byte;
        if (part.size() <= whole_)
            Sort(part);
        else if (byte == 8)
            SortSameKey(part);
        else
            Split(part, byte);
    }

private:
    // A row with its key beside it.
    struct TKeyed {
        std::uint64_t Key;
        TStored Stored;
    };
    // Records are read ahead of their rows: the parts' are spread out.
    static constexpr std::size_t Ahead = 16;

    std::uint64_t KeyOf(const TStored& stored) const
    {
        return by_ == TBy::Line ? TConfigRows::KeyOf(stored) : AddressKey(rows_.AddressOf(stored));
    }

    void Split(std::deque<TStored>& part, int byte)
    {
        const int shift = 56 - 8 * byte;
        std::vector<std::deque<TStored>> parts(256);
        // Each part's first key, and the bits in which its others differ.
        std::array<std::uint64_t, 256> first {};
        std::array<std::uint64_t, 256> differing {};
        for (; !part.empty(); part.pop_front()) {
            if (part.size() > Ahead)
                __builtin_prefetch(part[Ahead].Record);
            const std::uint64_t key = KeyOf(part.front());
            const auto to = static_cast<std::size_t>((key >> shift) & 0xFF);
            if (parts[to].empty())
                first[to] = key;
            differing[to] |= key ^ first[to];
            parts[to].push_back(part.front());
        }
        for (std::size_t to = 0; to < parts.size(); ++to) {
            if (!parts[to].empty())
                Order(parts[to], byte + 1, differing[to]);
        }
    }

    // By key, a pass for each byte in which they differ, last byte first,
    // each pass keeping the order of rows that agree on its byte; then the
    // rows of one key by what the key leaves out.
    void Sort(std::deque<TStored>& part)
    {
        keyed_.clear();
        std::uint64_t differing = 0;
        for (; !part.empty(); part.pop_front()) {
            if (part.size() > Ahead)
                __builtin_prefetch(part[Ahead].Record);
            keyed_.push_back({KeyOf(part.front()), part.front()});
            differing |= keyed_.back().Key ^ keyed_.front().Key;
        }
        spare_.resize(keyed_.size());
        for (int shift = 0; shift < 64; shift += 8) {
            if (((differing >> shift) & 0xFF) == 0)
                continue;
            std::array<std::size_t, 256> at {};
            for (const TKeyed& row : keyed_)
                ++at[(row.Key >> shift) & 0xFF];
            std::size_t sum = 0;
            for (std::size_t& count : at)
                sum += std::exchange(count, sum);
            for (const TKeyed& row : keyed_)
                spare_[at[(row.Key >> shift) & 0xFF]++] = row;
            keyed_.swap(spare_);
        }
        for (std::size_t first = 0; first < keyed_.size();) {
            std::size_t end = first + 1;
            while (end < keyed_.size() && keyed_[end].Key == keyed_[first].Key)
                ++end;
            if (NeedsTies(keyed_[first].Key)) {
                std::stable_sort(keyed_.begin() + static_cast<std::ptrdiff_t>(first),
                    keyed_.begin() + static_cast<std::ptrdiff_t>(end),
                    [this](const TKeyed& a, const TKeyed& b) { return Before(a.Stored, b.Stored); });
            }
            first = end;
        }
        for (const TKeyed& row : keyed_)
            out_.push_back(row.Stored);
    }

    // More rows of one key than are sorted at once.
    void SortSameKey(std::deque<TStored>& part)
    {
        if (NeedsTies(KeyOf(part.front()))) {
            std::vector<TStored> all(part.begin(), part.end());
            std::deque<TStored>().swap(part);
            std::stable_sort(
                all.begin(), all.end(), [this](const TStored& a, const TStored& b) { return Before(a, b); });
            out_.insert(out_.end(), all.begin(), all.end());
            return;
        }
        for (; !part.empty(); part.pop_front())
            out_.push_back(part.front());
    }

    // Rows of one address's key are of one address, in the order of its
    // occurrences, unless the address is long; with lines, their own keys
    // say the order. No two rows have the same line key.
    bool NeedsTies(std::uint64_t key) const
    {
        return by_ == TBy::Address && ((key & 0xFF) == 7 || rows_.Lines());
    }

    // Of two rows of one key: by the rest of a long address, then by line.
    bool Before(const TStored& a, const TStored& b) const
    {
        const int addresses = ShortBytes::CompareBytes(rows_.AddressOf(a), rows_.AddressOf(b));
        if (addresses != 0)
            return addresses < 0;
        return rows_.Lines() && TConfigRows::KeyOf(a) < TConfigRows::KeyOf(b);
    }

    const TConfigRows& rows_;
    const TBy by_;
    const std::size_t whole_;
    std::deque<TStored>& out_;
    std::vector<TKeyed> keyed_; // the part being sorted
    std::vector<TKeyed> spare_;
};
} // namespace

void OrderByAddress(TConfigRows& rows, std::size_t whole)
{
    std::deque<TConfigRows::TStored> all;
    all.swap(rows.Stored());
    if (!all.empty())
        TRowOrder(rows, TRowOrder::TBy::Address, whole, rows.Stored()).Order(all, 0, ~std::uint64_t {0});
}

std::size_t OrderByLastFile(TConfigRows& rows, std::size_t whole)
{
    // By their keys: a row's line in the last file, or for one the last
    // file lacks, Elsewhere with the first file that has it and its line
    // there, which comes after every line.
    std::deque<TConfigRows::TStored> all;
    all.swap(rows.Stored());
    if (!all.empty())
        TRowOrder(rows, TRowOrder::TBy::Line, whole, rows.Stored()).Order(all, 0, ~std::uint64_t {0});
    const std::deque<TConfigRows::TStored>& stored = rows.Stored();
    return static_cast<std::size_t>(std::partition_point(stored.begin(), stored.end(),
                                        [](const TConfigRows::TStored& row) {
                                            return (TConfigRows::KeyOf(row) & TConfigRows::Elsewhere) == 0;
                                        }) -
        stored.begin());
}
