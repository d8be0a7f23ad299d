#pragma once

#include "ConfigEntryReader.h"
#include "ConfigRows.h"
#include "KeptBytes.h"
#include "ShortBytes.h"
#include "WaitingLists.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// Only the pairing walk's (PairingWalk.cpp includes it alone), and unnamed:
// GCC inlines what a file alone can call as it does its own functions, and
// a pair's walk took 0.6 % more instructions with these outside.
namespace {
// Addresses are short: a hash from their key, and the whole address only
// for a long one.
struct TAddressHash {
    std::size_t operator()(std::string_view address) const
    {
        const std::uint64_t key = AddressKey(address);
        const std::uint64_t mixed = (key ^ (key >> 29)) * KeyMultiplier;
        return address.size() < 7 ? static_cast<std::size_t>(mixed >> 17)
                                  : static_cast<std::size_t>(mixed) ^ std::hash<std::string_view> {}(address);
    }
};

// The entries that wait for the other files' occurrences of their address:
// an address's rows still being made, each file's entries in a list of its
// own through a pool of slots, in the order they came. The k-th entry of a
// file's list is its part of the address's k-th row still waiting, and the
// earliest row is made (and leaves) once every file has its entry. A slot
// holds its entry's bytes, unless they are long: most entries wait only a
// moment, and their copies go with their slots, not into the bytes the rows
// keep.
template<std::size_t Fixed> class TWaiting {
    // A file's list at an address; for many files, an address's lists.
    using THead = WaitingLists::THead;
    using TFileHead = WaitingLists::TFileHead;
    using TSparse = WaitingLists::TSparse;
    // How an address's lists are reached: each file's in a row beside its
    // key for a few files, those of the files that wait for many.
    using THeads = std::conditional_t<Fixed != 0, THead*, TSparse*>;

public:
    TWaiting(TKeptBytes& kept, std::size_t files) : kept_(kept), files_(files), cells_(files) { }

    // How many files: known to the compiler for two to four, whose loops it
    // unrolls.
    std::size_t Files() const { return Fixed != 0 ? Fixed : files_; }

    // Whether the entries come with their keys: a pair's are read one at a
    // time, without (TConfigEntryReader::NextEntry).
    static constexpr bool Keyed = Fixed != 2;
    [[gnu::always_inline]] static std::uint64_t KeyOf(const TConfigEntry& entry)
    {
        return Keyed ? entry.Key : AddressKey(entry.Address);
    }
    [[gnu::always_inline]] static bool SameAddress(const TConfigEntry& a, const TConfigEntry& b)
    {
        if constexpr (Keyed)
            return a.Key == b.Key && (a.Address.size() < 7 || ShortBytes::Same(a.Address, b.Address));
        else
            return ShortBytes::Same(a.Address, b.Address);
    }

    // Asks for the place where this address's lists would be, and for its
    // bucket's count, some steps before they are looked up: the table is
    // larger than a core's cache, and the addresses that wait are most of
    // those met in versions of one file. Only asks: a load that misses the
    // cache here would hold up the walk. Inlined where it is asked for: GCC
    // takes a function that only prefetches for one without effects, and
    // leaves its calls out.
    [[gnu::always_inline]] void Prefetch(const TConfigEntry& entry) const
    {
        if (!ShortMayWait(entry.Address))
            return;
        const std::uint64_t key = KeyOf(entry);
        __builtin_prefetch(&seen_[Bucket(key)]);
        __builtin_prefetch(&short_[Home(key)]);
    }

    // Then, once those are near, for the entries that wait there.
    [[gnu::always_inline]] void PrefetchWaiting(const TConfigEntry& entry)
    {
        if (!ShortMayWait(entry.Address))
            return;
        const std::uint64_t key = KeyOf(entry);
        if (seen_[Bucket(key)] == 0)
            return;
        if (TShort* found = FindShort(key)) {
            const THeads heads = HeadsOf(found->Lists);
            if constexpr (Fixed != 0) {
                for (std::size_t file = 0; file < Files(); ++file) {
                    if (heads[file].Count > 0)
                        __builtin_prefetch(&slots_[heads[file].First]);
                }
            } else {
                for (const TFileHead& waiting : *heads)
                    __builtin_prefetch(&slots_[waiting.Head.First]);
            }
        }
    }

    // Whether a short address's lists may be there to look for: long
    // addresses may wait when no short one has yet, and there is no table
    // then.
    bool ShortMayWait(std::string_view address) const
    {
        return count_ != 0 && address.size() < 7 && !short_.empty();
    }

    // When a row of this address waits for this file's entry (the file is
    // behind the others there), adds the entry as Add does and says so; one
    // lookup of the address either way.
    template<typename TMade> bool CatchUp(std::size_t file, const TConfigEntry& entry, TMade&& made)
    {
        const THeads heads = Heads(entry);
        if (heads == nullptr)
            return false;
        if constexpr (Fixed != 0) {
            for (std::size_t other = 0; other < Files(); ++other) {
                if (heads[other].Count > heads[file].Count) {
                    Put(heads, file, entry, made);
                    return true;
                }
            }
        } else {
            const THead* own = Find(*heads, file);
            const std::uint32_t mine = own != nullptr ? own->Count : 0;
            for (const TFileHead& other : *heads) {
                if (other.Head.Count > mine) {
                    Put(heads, file, entry, made);
                    return true;
                }
            }
        }
        return false;
    }

    // When every file's entry is of one address and some of that address's
    // entries wait, as they do for the rest of a file after an occurrence
    // removed from one of them: the earliest waiting row is made (and goes
    // to `made`) of each file's first waiting entry, or of its entry here
    // when none of its waits, and each file's entry here takes the place of
    // the one that left, at the back of its list. Says whether it was so.
    // One file or more always has none waiting, so one row is made, and
    // the counts stay as they are: one lookup, and no slot is taken or freed.
    template<typename TEntries, typename TMade> bool Shift(const TEntries& entries, TMade&& made)
    {
        const THeads heads = Heads(*entries[0]);
        if (heads == nullptr)
            return false;
        if constexpr (Fixed == 0)
            return ShiftSparse(*heads, entries, made);
        else
            return ShiftFew(heads, entries, made);
    }

    template<typename TEntries, typename TMade>
    bool ShiftFew(THead* heads, const TEntries& entries, TMade&& made)
    {
        bool waits = false;
        for (std::size_t file = 0; file < Files(); ++file)
            waits = waits || heads[file].Count > 0;
        if (!waits)
            return false;
        for (std::size_t file = 0; file < Files(); ++file) {
            cells_[file] = heads[file].Count > 0 ? slots_[heads[file].First].Cell()
                                                 : TConfigCell {entries[file]->Data, entries[file]->Line};
        }
        made(entries[0]->Address, std::span<const TConfigCell>(cells_));
        for (std::size_t file = 0; file < Files(); ++file) {
            if (heads[file].Count > 0)
                Rotate(heads[file], *entries[file]);
        }
        return true;
    }

    // Adds a file's entry, whose views need not outlast the call. When it is
    // the last one that the earliest row of its address waited for, the row
    // goes to `made` (its views last for the call) and leaves instead.
    template<typename TMade> void Add(std::size_t file, const TConfigEntry& entry, TMade&& made)
    {
        TLists& lists = entry.Address.size() < 7 ? ShortLists(KeyOf(entry)) : LongLists(entry.Address);
        Put(HeadsOf(lists), file, entry, made);
    }

    // The rows that never were made, each lacking a file's entry or more.
    template<typename TMade> void ForEachLeft(TMade&& made)
    {
        std::vector<std::uint32_t> at(Files());
        // An address that waits, its bytes in `bytes` for a short one.
        struct TLeft {
            THeads Heads;
            std::uint64_t Key;
            std::string_view Long;
        };
        std::vector<TLeft> all;
        for (TShort& item : short_) {
            if (item.Key != 0)
                all.push_back({HeadsOf(item.Lists), item.Key, {}});
        }
        for (auto& [address, lists] : long_)
            all.push_back({HeadsOf(lists), 0, address});
        char bytes[7];
        for (const TLeft& left : all) {
            const std::string_view address = left.Key != 0 ? ShortAddress(left.Key, bytes) : left.Long;
            if constexpr (Fixed == 0)
                LeftSparse(*left.Heads, address, at, made);
            else
                LeftFew(left.Heads, address, at, made);
        }
    }

    // ForEachLeft's rows of one address, for a few files.
    template<typename TMade>
    void LeftFew(const THead* heads, std::string_view address, std::vector<std::uint32_t>& at, TMade&& made)
    {
        std::uint32_t rows = 0;
        for (std::size_t file = 0; file < Files(); ++file) {
            rows = std::max(rows, heads[file].Count);
            at[file] = heads[file].First;
        }
        for (std::uint32_t row = 0; row < rows; ++row) {
            for (std::size_t file = 0; file < Files(); ++file) {
                if (row >= heads[file].Count) {
                    cells_[file] = {};
                    continue;
                }
                cells_[file] = slots_[at[file]].Cell();
                at[file] = slots_[at[file]].Next;
            }
            made(address, std::span<const TConfigCell>(cells_));
        }
    }

private:
    static constexpr std::uint32_t None = UINT32_MAX;
    static constexpr int SeenBits = 17;
    static constexpr std::uint8_t Saturated = 255; // no longer counted: may hold some
    // An entry that waits: its data, in the slot when it is short, and its
    // line; its address is its list's. Two to a cache line.
    struct TSlot {
        static constexpr std::size_t Held = 12;
        std::size_t Line = 0;
        std::size_t Size = 0;
        std::uint32_t Next = None;
        // The data, or where a long one is kept.
        char Bytes[Held];

        // Its views valid until the slots next grow.
        TConfigCell Cell() const
        {
            const char* data = Bytes;
            if (Size > Held)
                std::memcpy(&data, Bytes, sizeof data);
            return {{data, Size}, Line};
        }
    };
    static_assert(sizeof(TSlot) == 32);

    // The address whose key this is, of fewer than seven bytes, in `bytes`.
    static std::string_view ShortAddress(std::uint64_t key, char (&bytes)[7])
    {
        const auto size = static_cast<std::size_t>(key & 0xFF);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(key >> (56 - 8 * i));
        return {bytes, size};
    }

    // An address shorter than seven bytes is its key, which is never 0
    // (its length is in it): a table of its own, open, without strings.
    // An address's lists: beside its key when the files are known to be
    // few, so that a lookup reads one place; else the index of its files'
    // lists in one vector.
    using TLists = std::conditional_t<Fixed != 0, std::array<THead, Fixed != 0 ? Fixed : 1>, std::uint32_t>;
    // Aligned so that a lookup reads one cache line.
    static constexpr std::size_t ShortAlign = Fixed == 0 ? 16 : Fixed <= 2 ? 32 : 64;
    struct alignas(ShortAlign) TShort {
        std::uint64_t Key = 0;
        TLists Lists {};
    };
    static_assert(sizeof(TShort) <= 64 || Fixed > 4);

    THeads HeadsOf(TLists& lists)
    {
        if constexpr (Fixed != 0)
            return lists.data();
        else
            return &sparse_[lists];
    }

    TLists NewLists()
    {
        if constexpr (Fixed != 0) {
            return {};
        } else {
            sparse_.emplace_back();
            return static_cast<std::uint32_t>(sparse_.size() - 1);
        }
    }

    // Shift's step for one file's list: its first entry, whose row has
    // just been made, takes the entry here and goes to the back.
    void Rotate(THead& head, const TConfigEntry& entry)
    {
        const std::uint32_t slot = head.First;
        if (head.Count > 1) {
            head.First = slots_[slot].Next;
            slots_[head.Last].Next = slot;
            slots_[slot].Next = None;
            head.Last = slot;
        }
        Fill(slots_[slot], entry);
    }

    // A file's list among many files' lists, null when none of its entries
    // waits.
    static THead* Find(TSparse& heads, std::size_t file)
    {
        for (TFileHead& waiting : heads) {
            if (waiting.File == file)
                return &waiting.Head;
        }
        return nullptr;
    }

    // Shift's, for many files.
    template<typename TEntries, typename TMade>
    bool ShiftSparse(TSparse& heads, const TEntries& entries, TMade&& made)
    {
        if (heads.empty())
            return false;
        for (std::size_t file = 0; file < Files(); ++file)
            cells_[file] = TConfigCell {entries[file]->Data, entries[file]->Line};
        for (const TFileHead& waiting : heads)
            cells_[waiting.File] = slots_[waiting.Head.First].Cell();
        made(entries[0]->Address, std::span<const TConfigCell>(cells_));
        for (TFileHead& waiting : heads)
            Rotate(waiting.Head, *entries[waiting.File]);
        return true;
    }

    // ForEachLeft's rows of one address, for many files; `at` has a place
    // for each file.
    template<typename TMade>
    void LeftSparse(
        const TSparse& heads, std::string_view address, std::vector<std::uint32_t>& at, TMade&& made)
    {
        std::uint32_t rows = 0;
        for (const TFileHead& waiting : heads) {
            rows = std::max(rows, waiting.Head.Count);
            at[waiting.File] = waiting.Head.First;
        }
        std::fill(cells_.begin(), cells_.end(), TConfigCell {});
        for (std::uint32_t row = 0; row < rows; ++row) {
            for (const TFileHead& waiting : heads) {
                if (row >= waiting.Head.Count) {
                    cells_[waiting.File] = {};
                    continue;
                }
                cells_[waiting.File] = slots_[at[waiting.File]].Cell();
                at[waiting.File] = slots_[at[waiting.File]].Next;
            }
            made(address, std::span<const TConfigCell>(cells_));
        }
    }

    // Put's, for many files.
    template<typename TMade>
    void PutSparse(TSparse& heads, std::size_t file, const TConfigEntry& entry, TMade&& made)
    {
        // Heads are only kept for files that wait: the row is whole when
        // every other file waits and this one does not.
        THead* own = Find(heads, file);
        if (heads.size() + 1 == Files() && own == nullptr) {
            cells_[file] = TConfigCell {entry.Data, entry.Line};
            for (const TFileHead& waiting : heads)
                cells_[waiting.File] = slots_[waiting.Head.First].Cell();
            made(entry.Address, std::span<const TConfigCell>(cells_));
            // From the back, each list that empties taking the back's place.
            for (std::size_t i = heads.size(); i-- > 0;) {
                Drop(heads[i].Head, KeyOf(entry));
                if (heads[i].Head.Count == 0) {
                    heads[i] = heads.back();
                    heads.pop_back();
                }
            }
            return;
        }
        const std::uint32_t slot = Take(entry);
        if (own == nullptr) {
            heads.push_back({static_cast<std::uint32_t>(file), {}});
            own = &heads.back().Head;
        }
        Append(*own, slot, entry);
    }

    void Append(THead& head, std::uint32_t slot, const TConfigEntry& entry)
    {
        if (head.Count == 0)
            head.First = slot;
        else
            slots_[head.Last].Next = slot;
        head.Last = slot;
        ++head.Count;
        ++count_;
        std::uint8_t& seen = seen_[Bucket(KeyOf(entry))];
        seen += seen < Saturated ? 1 : 0;
    }

    template<typename TMade> void Put(THeads heads, std::size_t file, const TConfigEntry& entry, TMade&& made)
    {
        if constexpr (Fixed == 0) {
            PutSparse(*heads, file, entry, made);
            return;
        } else {
            PutFew(heads, file, entry, made);
        }
    }

    template<typename TMade>
    void PutFew(THead* heads, std::size_t file, const TConfigEntry& entry, TMade&& made)
    {
        if (heads[file].Count == 0 && Completes(heads, file)) {
            for (std::size_t other = 0; other < Files(); ++other) {
                cells_[other] =
                    other == file ? TConfigCell {entry.Data, entry.Line} : slots_[heads[other].First].Cell();
            }
            made(entry.Address, std::span<const TConfigCell>(cells_));
            for (std::size_t other = 0; other < Files(); ++other) {
                if (other != file)
                    Drop(heads[other], KeyOf(entry));
            }
            return;
        }
        Append(heads[file], Take(entry), entry);
    }

    static std::size_t Bucket(std::uint64_t key)
    {
        return static_cast<std::size_t>((key * KeyMultiplier) >> (64 - SeenBits));
    }

    // The address's lists, null when none of its entries waits: most
    // lookups of such an address end at its bucket's count.
    THeads Heads(const TConfigEntry& entry)
    {
        if (count_ == 0)
            return nullptr;
        const std::string_view address = entry.Address;
        const std::uint64_t key = KeyOf(entry);
        if (seen_[Bucket(key)] == 0)
            return nullptr;
        if (address.size() < 7) {
            TShort* found = FindShort(key);
            return found == nullptr ? nullptr : HeadsOf(found->Lists);
        }
        const auto found = long_.find(address);
        return found == long_.end() ? nullptr : HeadsOf(found->second);
    }

    bool Completes(const THead* heads, std::size_t file) const
    {
        for (std::size_t other = 0; other < Files(); ++other) {
            if (other != file && heads[other].Count == 0)
                return false;
        }
        return true;
    }

    // Lets a list's first entry go.
    void Drop(THead& head, std::uint64_t key)
    {
        const std::uint32_t slot = head.First;
        head.First = slots_[slot].Next;
        --head.Count;
        slots_[slot].Next = free_;
        free_ = slot;
        --count_;
        std::uint8_t& seen = seen_[Bucket(key)];
        seen -= seen < Saturated ? 1 : 0;
    }

    // From the product's high bits, which all of the key's bits reach.
    std::size_t Home(std::uint64_t key) const
    {
        return static_cast<std::size_t>((key * KeyMultiplier) >> shortShift_);
    }

    TShort* FindShort(std::uint64_t key)
    {
        if (short_.empty())
            return nullptr;
        for (std::size_t at = Home(key);; at = (at + 1) & (short_.size() - 1)) {
            if (short_[at].Key == key)
                return &short_[at];
            if (short_[at].Key == 0)
                return nullptr;
        }
    }

    // An address keeps its lists once it has waited: after an occurrence
    // is removed, each later one waits a moment. The lists stay where they
    // are until the next address is added.
    TLists& ShortLists(std::uint64_t key)
    {
        if (TShort* found = FindShort(key))
            return found->Lists;
        // At most half full.
        if (2 * (shorts_ + 1) > short_.size()) {
            std::vector<TShort> old(std::max<std::size_t>(short_.size() * 2, std::size_t {1} << 10));
            old.swap(short_);
            shortShift_ = 64 - std::countr_zero(short_.size());
            for (const TShort& item : old) {
                if (item.Key != 0)
                    Place(item);
            }
        }
        ++shorts_;
        return Place({key, NewLists()});
    }

    TLists& Place(const TShort& item)
    {
        std::size_t at = Home(item.Key);
        while (short_[at].Key != 0)
            at = (at + 1) & (short_.size() - 1);
        short_[at] = item;
        return short_[at].Lists;
    }

    TLists& LongLists(std::string_view address)
    {
        if (const auto found = long_.find(address); found != long_.end())
            return found->second;
        // The key stays as long as the table: a copy of its own.
        return long_.emplace(kept_.Keep(address), NewLists()).first->second;
    }

    std::uint32_t Take(const TConfigEntry& entry)
    {
        std::uint32_t slot = free_;
        if (slot != None) {
            free_ = slots_[slot].Next;
        } else {
            slots_.emplace_back();
            slot = static_cast<std::uint32_t>(slots_.size() - 1);
        }
        slots_[slot].Next = None;
        Fill(slots_[slot], entry);
        return slot;
    }

    void Fill(TSlot& slot, const TConfigEntry& entry)
    {
        slot.Line = entry.Line;
        slot.Size = entry.Data.size();
        if (slot.Size > TSlot::Held) {
            const char* kept = kept_.Keep(entry.Data).data();
            std::memcpy(slot.Bytes, &kept, sizeof kept);
        } else if (slot.Size != 0) {
            std::memcpy(slot.Bytes, entry.Data.data(), slot.Size);
        }
    }

    TKeptBytes& kept_; // the bytes of long entries and addresses
    const std::size_t files_;
    std::vector<TConfigCell> cells_; // a row being made

    std::vector<TShort> short_; // a power of two long
    int shortShift_ = 64;
    std::size_t shorts_ = 0;
    std::unordered_map<std::string_view, TLists, TAddressHash> long_;
    // Each address's lists, when not beside it; a deque, so that they stay
    // where they are as more come.
    std::deque<TSparse> sparse_;
    // How many entries wait in each bucket of the addresses' keys.
    std::vector<std::uint8_t> seen_ = std::vector<std::uint8_t>(std::size_t {1} << SeenBits);
    std::vector<TSlot> slots_;
    std::uint32_t free_ = None;
    std::size_t count_ = 0;
};
} // namespace
