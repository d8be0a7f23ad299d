#include "ConfigDiff.h"

#include "EntryBatches.h"
#include "FileSource.h"
#include "Windows1252.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace {
// A word of each, loaded without a call, compared.
template<typename TWord> bool SameWord(const char* p, const char* q)
{
    TWord x;
    TWord y;
    std::memcpy(&x, p, sizeof x);
    std::memcpy(&y, q, sizeof y);
    return x == y;
}

// The bytes of two short strings, the usual address or data, compared
// without a call: in loads of a fixed size, the last of which ends at their
// end, over bytes already compared if need be.
[[gnu::always_inline]] inline bool Same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const char* p = a.data();
    const char* q = b.data();
    const std::size_t size = a.size();
    if (size >= 8) {
        for (std::size_t at = 0; at + 8 < size; at += 8) {
            if (!SameWord<std::uint64_t>(p + at, q + at))
                return false;
        }
        return SameWord<std::uint64_t>(p + size - 8, q + size - 8);
    }
    if (size >= 4)
        return SameWord<std::uint32_t>(p, q) && SameWord<std::uint32_t>(p + size - 4, q + size - 4);
    if (size >= 2)
        return SameWord<std::uint16_t>(p, q) && SameWord<std::uint16_t>(p + size - 2, q + size - 2);
    return size == 0 || *p == *q;
}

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
    // A file's entries of one address that wait.
    struct THead {
        std::uint32_t First = UINT32_MAX;
        std::uint32_t Last = UINT32_MAX;
        std::uint32_t Count = 0;
    };
    // For many files, an address's lists are only those of the files that
    // have entries waiting there, in no order: a head for every file of
    // every address that waits took files x addresses (hundreds of files
    // whose addresses all differ, gigabytes).
    struct TFileHead {
        std::uint32_t File;
        THead Head;
    };
    // The lists of an address's files that wait: most often one, held in
    // place, so that an address of a file of its own takes no allocation.
    class TSparse {
    public:
        TSparse() = default;
        TSparse(const TSparse&) = delete;
        TSparse& operator=(const TSparse&) = delete;
        ~TSparse()
        {
            if (capacity_ > 1)
                delete[] many_;
        }

        TFileHead* begin() { return capacity_ > 1 ? many_ : &one_; }
        TFileHead* end() { return begin() + size_; }
        const TFileHead* begin() const { return capacity_ > 1 ? many_ : &one_; }
        const TFileHead* end() const { return begin() + size_; }
        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        TFileHead& operator[](std::size_t i) { return begin()[i]; }
        TFileHead& back() { return begin()[size_ - 1]; }
        void pop_back() { --size_; }
        void push_back(const TFileHead& head)
        {
            if (size_ == capacity_) {
                const std::uint32_t capacity = std::max<std::uint32_t>(capacity_ * 2, 4);
                auto* grown = new TFileHead[capacity];
                std::copy(begin(), end(), grown);
                if (capacity_ > 1)
                    delete[] many_;
                many_ = grown;
                capacity_ = capacity;
            }
            begin()[size_++] = head;
        }

    private:
        std::uint32_t size_ = 0;
        std::uint32_t capacity_ = 1;
        union {
            TFileHead one_ {};
            TFileHead* many_;
        };
    };
    // How an address's lists are reached: each file's in a row beside its
    // key for a few files, those of the files that wait for many.
    using THeads = std::conditional_t<Fixed != 0, THead*, TSparse*>;

public:
    TWaiting(TKeptBytes& kept, std::size_t files) : kept_(kept), files_(files), cells_(files) { }

    // How many files: known to the compiler for two, whose loops it unrolls.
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
            return a.Key == b.Key && (a.Address.size() < 7 || Same(a.Address, b.Address));
        else
            return Same(a.Address, b.Address);
    }

    // Asks for the place where this address's lists would be, and for its
    // share's count, some steps before they are looked up: the table is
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
        __builtin_prefetch(&seen_[Share(key)]);
        __builtin_prefetch(&short_[Home(key)]);
    }

    // Then, once those are near, for the entries that wait there.
    [[gnu::always_inline]] void PrefetchWaiting(const TConfigEntry& entry)
    {
        if (!ShortMayWait(entry.Address))
            return;
        const std::uint64_t key = KeyOf(entry);
        if (seen_[Share(key)] == 0)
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
        std::uint8_t& seen = seen_[Share(KeyOf(entry))];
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

    static std::size_t Share(std::uint64_t key)
    {
        return static_cast<std::size_t>((key * KeyMultiplier) >> (64 - SeenBits));
    }

    // The address's lists, null when none of its entries waits: most
    // lookups of such an address end at its share's count.
    THeads Heads(const TConfigEntry& entry)
    {
        if (count_ == 0)
            return nullptr;
        const std::string_view address = entry.Address;
        const std::uint64_t key = KeyOf(entry);
        if (seen_[Share(key)] == 0)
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
        std::uint8_t& seen = seen_[Share(key)];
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
    // How many entries wait in each share of the addresses.
    std::vector<std::uint8_t> seen_ = std::vector<std::uint8_t>(std::size_t {1} << SeenBits);
    std::vector<TSlot> slots_;
    std::uint32_t free_ = None;
    std::size_t count_ = 0;
};

} // namespace

namespace {
// The most bytes that a byte takes escaped: \xHH.
constexpr std::size_t MostEscaped = 4;

// The digits of \xHH.
constexpr char Hex[] = "0123456789ABCDEF";

// Writes bytes as AppendEscaped says, at `at`, which has room for the most
// they can take; returns where they end.
char* PutEscaped(char* at, std::string_view bytes)
{
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Printable ASCII, most of an entry, goes as it is.
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            *at++ = c;
            continue;
        }
        const char16_t character = Windows1252::Character(byte);
        if (c == '\\' || c == '\t' || c == '\n') {
            *at++ = '\\';
            *at++ = c == '\\' ? '\\' : c == '\t' ? 't' : 'n';
        } else if (byte < 0x20 || byte == 0x7F || character == 0) {
            *at++ = '\\';
            *at++ = 'x';
            *at++ = Hex[byte >> 4];
            *at++ = Hex[byte & 0xF];
        } else {
            at = Windows1252::PutUtf8(at, character);
        }
    }
    return at;
}

// Appends what `put` writes at the place it is given, at most `most`
// bytes: a row's line is written whole and appended at once, through the
// stack when it is short, as nearly all are, where a field at a time cost
// more than the escaping.
template<typename TPut> void AppendPut(std::string& out, std::size_t most, TPut&& put)
{
    constexpr std::size_t Short = 512;
    if (most <= Short) {
        char line[Short];
        out.append(line, static_cast<std::size_t>(put(line) - line));
        return;
    }
    const std::size_t size = out.size();
    out.resize(size + most);
    out.resize(static_cast<std::size_t>(put(out.data() + size) - out.data()));
}
} // namespace

void AppendEscaped(std::string& out, std::string_view bytes)
{
    AppendPut(out, bytes.size() * MostEscaped, [&](char* at) { return PutEscaped(at, bytes); });
}

void AppendEscapedName(std::string& out, std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // How long a well-formed sequence from here is, 0 when it is not one.
        std::size_t length = lead < 0x80   ? 1
            : lead >= 0xC2 && lead <= 0xDF ? 2
            : lead >= 0xE0 && lead <= 0xEF ? 3
            : lead >= 0xF0 && lead <= 0xF4 ? 4
                                           : 0;
        if (length > 1) {
            const auto second = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
            const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
            if (i + length > utf8.size() || second < low || second > high)
                length = 0;
            for (std::size_t k = 2; k < length; ++k) {
                if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80)
                    length = 0;
            }
        }
        if (length > 1) {
            out.append(utf8.data() + i, length);
            i += length;
        } else {
            // ASCII, and a byte that is not UTF-8, as --diff writes a byte:
            // an ASCII character, or its escape.
            const auto byte = static_cast<unsigned char>(utf8[i]);
            if (byte >= 0x80) {
                out += "\\x";
                out += Hex[byte >> 4];
                out += Hex[byte & 0xF];
            } else {
                AppendEscaped(out, utf8.substr(i, 1));
            }
            ++i;
        }
    }
}

std::string_view TKeptBytes::Keep(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    char* kept = Take(bytes.size());
    std::memcpy(kept, bytes.data(), bytes.size());
    return {kept, bytes.size()};
}

void TKeptBytes::Adopt(TKeptBytes&& other)
{
    for (std::unique_ptr<char[]>& piece : other.pieces_)
        pieces_.push_back(std::move(piece));
    other.pieces_.clear();
    other.free_ = nullptr;
    other.left_ = 0;
}

char* TKeptBytes::Take(std::size_t size)
{
    constexpr std::size_t Piece = std::size_t {1} << 20;
    if (size > left_) {
        // What is left of the last piece stays unused.
        const std::size_t pieceSize = std::max(Piece, size);
        pieces_.emplace_back(new char[pieceSize]);
        free_ = pieces_.back().get();
        left_ = pieceSize;
    }
    char* taken = free_;
    free_ += size;
    left_ -= size;
    return taken;
}

namespace {
// Every file has the entry, with the same data.
bool AllAgree(std::span<const TConfigCell> cells)
{
    for (const TConfigCell& cell : cells) {
        if (!cell.Present() || !Same(cell.Data, cells.front().Data))
            return false;
    }
    return true;
}
} // namespace

namespace {
constexpr std::size_t SizeBytes(std::size_t size)
{
    std::size_t bytes = 1;
    for (; size >= 0x80; size >>= 7)
        ++bytes;
    return bytes;
}

char* PutSize(char* at, std::size_t size)
{
    for (; size >= 0x80; size >>= 7)
        *at++ = static_cast<char>(0x80 | (size & 0x7F));
    *at++ = static_cast<char>(size);
    return at;
}

std::size_t GetSize(const char*& at)
{
    std::size_t size = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        size |= std::size_t {byte & 0x7Fu} << shift;
        if (byte < 0x80)
            return size;
    }
}

// A line's distance from another, a number that is small when it is small
// either way: twice it, or twice it less one when the line is before.
std::size_t Distance(std::size_t line, std::size_t from)
{
    return line >= from ? 2 * (line - from) : 2 * (from - line) - 1;
}

std::size_t AtDistance(std::size_t from, std::size_t distance)
{
    return distance % 2 == 0 ? from + distance / 2 : from - (distance + 1) / 2;
}

// The next part of a record: its size, then its bytes.
std::string_view GetPart(const char*& at)
{
    const std::size_t size = GetSize(at);
    const std::string_view part(at, size);
    at += size;
    return part;
}
} // namespace

namespace {
// The earlier file whose entry has the same data, if any: files that agree,
// as all but the one edited mostly do, have their data kept once.
[[gnu::always_inline]] inline std::optional<std::size_t> SameAsEarlier(
    std::span<const TConfigCell> cells, std::size_t file)
{
    for (std::size_t earlier = 0; earlier < file; ++earlier) {
        if (cells[earlier].Present() && Same(cells[earlier].Data, cells[file].Data))
            return earlier;
    }
    return std::nullopt;
}
} // namespace

void TConfigRows::Add(TKeptBytes& kept, std::string_view address, std::span<const TConfigCell> cells)
{
    std::size_t first = 0;
    while (!cells[first].Present())
        ++first;
    const bool last = cells.back().Present();
    // A line that the key holds is not recorded again.
    const auto recorded = [&](std::size_t file) {
        return lines_ && cells[file].Present() && file + 1 != cells.size() && (last || file != first);
    };
    // What says each file's entry: 0 when absent, one more than an earlier
    // file whose data it has, else its data's size plus one more than the
    // number of files, then the data.
    std::array<std::size_t, 8> few {};
    std::vector<std::size_t> many(cells.size() > few.size() ? cells.size() : 0);
    const std::span<std::size_t> said =
        many.empty() ? std::span<std::size_t>(few).first(cells.size()) : std::span<std::size_t>(many);
    const std::uint64_t key =
        last ? cells.back().Line : Elsewhere | std::uint64_t {first} << 48 | cells[first].Line;
    // The other lines, as their distances from the key's: versions of one
    // file keep an entry's lines near one another.
    const std::size_t base = last ? cells.back().Line : cells[first].Line;
    std::size_t size = (lines_ ? SizeBytes(key) : 0) + SizeBytes(address.size()) + address.size();
    // How many files from this one on lack the entry.
    const bool runs = cells.size() > RunsFrom;
    const auto absent = [&](std::size_t file) {
        std::size_t end = file;
        while (end < cells.size() && !cells[end].Present())
            ++end;
        return end - file;
    };
    for (std::size_t file = 0; file < cells.size(); ++file) {
        const TConfigCell& cell = cells[file];
        if (runs && !cell.Present()) {
            const std::size_t run = absent(file);
            size += SizeBytes(0) + SizeBytes(run - 1);
            file += run - 1;
            continue;
        }
        const std::optional<std::size_t> same = cell.Present() ? SameAsEarlier(cells, file) : std::nullopt;
        said[file] = !cell.Present() ? 0 : same ? *same + 1 : cell.Data.size() + 1 + cells.size();
        size += SizeBytes(said[file]) + (said[file] > cells.size() ? cell.Data.size() : 0);
        size += recorded(file) ? SizeBytes(Distance(cell.Line, base)) : 0;
    }
    char* record = kept.Take(size);
    char* at = lines_ ? PutSize(record, key) : record;
    at = PutSize(at, address.size());
    std::memcpy(at, address.data(), address.size());
    at += address.size();
    for (std::size_t file = 0; file < cells.size(); ++file) {
        const TConfigCell& cell = cells[file];
        if (runs && !cell.Present()) {
            const std::size_t run = absent(file);
            at = PutSize(PutSize(at, 0), run - 1);
            file += run - 1;
            continue;
        }
        at = PutSize(at, said[file]);
        if (said[file] > cells.size()) {
            if (!cell.Data.empty())
                std::memcpy(at, cell.Data.data(), cell.Data.size());
            at += cell.Data.size();
        }
        if (recorded(file))
            at = PutSize(at, Distance(cell.Line, base));
    }
    stored_.push_back({record});
}

std::uint64_t TConfigRows::KeyOf(const TStored& stored)
{
    const char* at = stored.Record;
    return GetSize(at);
}

std::string_view TConfigRows::AddressOf(const TStored& stored) const
{
    const char* at = stored.Record;
    if (lines_)
        GetSize(at);
    return GetPart(at);
}

void TConfigRows::Read(const TStored& stored, TConfigRow& row) const
{
    const char* at = stored.Record;
    const std::uint64_t key = lines_ ? GetSize(at) : 0;
    row.Address = GetPart(at);
    row.Cells.resize(files_);
    const bool last = (key & Elsewhere) == 0;
    const std::size_t first = last ? files_ : static_cast<std::size_t>((key & ~Elsewhere) >> 48);
    const auto base = static_cast<std::size_t>(last ? key : key & ((std::uint64_t {1} << 48) - 1));
    for (std::size_t file = 0; file < files_; ++file) {
        TConfigCell& cell = row.Cells[file];
        const std::size_t said = GetSize(at);
        if (said == 0) {
            cell = {};
            if (files_ > RunsFrom) {
                for (std::size_t more = GetSize(at); more > 0; --more)
                    row.Cells[++file] = {};
            }
            continue;
        }
        if (said <= files_) {
            cell.Data = row.Cells[said - 1].Data;
        } else {
            cell.Data = std::string_view(at, said - 1 - files_);
            at += cell.Data.size();
        }
        if (!lines_)
            cell.Line = TConfigCell::UnknownLine;
        else if (file + 1 == files_ || file == first)
            cell.Line = base;
        else
            cell.Line = AtDistance(base, GetSize(at));
    }
}

TConfigRow TConfigRows::operator[](std::size_t index) const
{
    TConfigRow row;
    Read(index, row);
    return row;
}

bool TConfigRow::Agrees() const
{
    return AllAgree(Cells);
}

namespace {
// One of each file's: an array when they are known to be few.
template<std::size_t Fixed, typename T> struct PerFile : std::vector<T> {
    explicit PerFile(std::size_t count) : std::vector<T>(count) { }
};
template<std::size_t Fixed, typename T>
requires(Fixed != 0) struct PerFile<Fixed, T> : std::array<T, Fixed> {
    explicit PerFile(std::size_t) : std::array<T, Fixed> {} { }
};

// The rows in the order they were made. The entries' views last only until
// their reader moves on: those that wait and the rows kept are copied into
// `kept`. `Fixed`, unless 0, is how many files there are.
// With more than two files their entries come in batches, of this part of
// the addresses.
template<std::size_t Fixed>
TConfigRows FindRows(std::span<TConfigEntryReader* const> files, std::span<TEntryBatches* const> batches,
    std::size_t part, const std::function<bool()>& more, TConfigComparison::TRows which, bool lines,
    TKeptBytes& kept)
{
    const std::size_t count = Fixed != 0 ? Fixed : files.size();
    // Asked once in so many steps of the side-by-side walk.
    constexpr std::size_t AskEvery = 1 << 16;
    std::size_t untilAsked = AskEvery;
    const auto goOn = [&] {
        if (!more || --untilAsked > 0)
            return true;
        untilAsked = AskEvery;
        return more();
    };
    const bool all = which == TConfigComparison::TRows::All;
    TConfigRows rows(count, lines);
    const auto made = [&](std::string_view address, std::span<const TConfigCell> cells) {
        if (all || !AllAgree(cells))
            rows.Add(kept, address, cells);
    };
    TWaiting<Fixed> waiting(kept, count);
    // On the stack for two files.
    PerFile<Fixed, const TConfigEntry*> current(count);
    PerFile<Fixed, TConfigCell> cells(count);
    PerFile<Fixed, char> live(count);
    PerFile<Fixed, char> moved(count); // in the step under way
    // With more than two files, each file's next entries are read a batch
    // at a time, so that the places of those of the last file in the
    // waiting table are asked for some steps before they are needed: side
    // by side, the other files' entries are mostly of the same addresses.
    // Two files' table stays in the cache the most, where asking ahead only
    // costs (measured on the 100 MB file and edited copies of it).
    constexpr bool Ahead = Fixed != 2;
    struct TAhead {
        std::span<const TConfigEntry> Entries;
        std::size_t At = 0;
    };
    constexpr std::size_t Lead = 48;
    PerFile<Fixed, TAhead> ahead(Ahead ? count : 0);
    PerFile<Fixed, TConfigEntry> one(Ahead ? 0 : count);
    std::size_t going = count;
    // Inlined: called for each file at each step, where the calls cost a
    // tenth of the instructions of a walk of four files. A GNU attribute:
    // the standard's place for one on a lambda came with C++23.
    const auto next = [&](std::size_t file) __attribute__((always_inline))
    {
        if constexpr (!Ahead) {
            if (files[file]->NextEntry(one[file])) {
                current[file] = &one[file];
                return;
            }
            live[file] = 0;
            --going;
            return;
        }
        TAhead& batch = ahead[file];
        const bool led = file + 1 == count;
        if (batch.At == batch.Entries.size()) {
            batch.At = 0;
            batch.Entries = batches[file]->Next(part);
            if (batch.Entries.empty()) {
                live[file] = 0;
                --going;
                return;
            }
            for (std::size_t i = 0; led && i < std::min(Lead, batch.Entries.size()); ++i)
                waiting.Prefetch(batch.Entries[i]);
        }
        if (led && batch.At + Lead < batch.Entries.size())
            waiting.Prefetch(batch.Entries[batch.At + Lead]);
        if (led && batch.At + Lead / 2 < batch.Entries.size())
            waiting.PrefetchWaiting(batch.Entries[batch.At + Lead / 2]);
        current[file] = &batch.Entries[batch.At++];
    };
    for (std::size_t file = 0; file < count; ++file) {
        live[file] = 1;
        next(file);
    }
    while (going > 0) {
        if (!goOn())
            return rows;
        // Side by side, as versions of a file mostly are: the entries are
        // the same address's next occurrences, compared at once, or, where
        // earlier ones of that address wait (in the files that one lacks),
        // each file's moves up its list by one.
        if (going == count) {
            const std::string_view address = current[0]->Address;
            bool same = true;
            for (std::size_t file = 1; file < count && same; ++file)
                same = TWaiting<Fixed>::SameAddress(*current[file], *current[0]);
            if (same) {
                if (!waiting.Shift(current, made)) {
                    bool agree = true;
                    for (std::size_t file = 1; file < count; ++file)
                        agree = agree && Same(current[file]->Data, current[0]->Data);
                    if (all || !agree) {
                        for (std::size_t file = 0; file < count; ++file)
                            cells[file] = {current[file]->Data, current[file]->Line};
                        rows.Add(kept, address, cells);
                    }
                }
                for (std::size_t file = 0; file < count; ++file)
                    next(file);
                continue;
            }
        }
        // A file that is behind the others catches up one entry at a time.
        // Those at the same address are past the row it caught up on (the
        // others have one more of that address, as after an occurrence
        // removed from it): they go on with it, each entry waiting for the
        // next row, so that all are side by side again.
        bool caught = false;
        for (std::size_t file = 0; file < count; ++file)
            moved[file] = 0;
        for (std::size_t file = count; file-- > 0;) {
            if (!live[file] || moved[file] || !waiting.CatchUp(file, *current[file], made))
                continue;
            caught = true;
            moved[file] = 1;
            for (std::size_t other = 0; other < count; ++other) {
                if (live[other] && !moved[other] &&
                    TWaiting<Fixed>::SameAddress(*current[other], *current[file])) {
                    waiting.Add(other, *current[other], made);
                    moved[other] = 1;
                }
            }
        }
        if (caught) {
            for (std::size_t file = 0; file < count; ++file) {
                if (moved[file])
                    next(file);
            }
            continue;
        }
        // An entry of each that the others have not had: all wait.
        for (std::size_t file = 0; file < count; ++file) {
            if (live[file]) {
                waiting.Add(file, *current[file], made);
                next(file);
            }
        }
    }
    waiting.ForEachLeft(made);
    return rows;
}

// Byte order, as std::string_view compares, without a call for the few
// bytes of an address.
int CompareBytes(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

} // namespace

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
        const int addresses = CompareBytes(rows_.AddressOf(a), rows_.AddressOf(b));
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

namespace {
// The rows of each part of the addresses, each part walked on a thread of
// its own but the first, which is walked here; in the order of the parts,
// their bytes then kept in `kept`. An address's rows are all of one part,
// in the order of its occurrences. `more` is asked by one walk at a time,
// and once it has said to stop, every walk stops.
template<typename TFind>
TConfigRows FindInParts(std::size_t parts, const std::function<bool()>& more,
    std::span<TEntryBatches* const> batches, TKeptBytes& kept, TFind&& find)
{
    struct TWalk {
        TKeptBytes Kept;
        TConfigRows Rows;
        std::exception_ptr Error;
    };
    std::vector<TWalk> walks(parts);
    std::atomic<bool> stopped {false};
    std::mutex asking;
    const std::function<bool()> goOn = [&] {
        if (stopped)
            return false;
        if (!more)
            return true;
        const std::lock_guard lock(asking);
        if (stopped || !more())
            stopped = true;
        return !stopped;
    };
    // A walk that has stopped, or failed, stops the others, which may be
    // waiting for entries.
    const auto walk = [&](std::size_t part) {
        try {
            walks[part].Rows = find(part, goOn, walks[part].Kept);
        } catch (...) {
            walks[part].Error = std::current_exception();
            stopped = true;
        }
        if (stopped) {
            for (TEntryBatches* batch : batches)
                batch->Stop();
        }
    };
    std::vector<std::thread> threads;
    std::size_t started = 1;
    try {
        for (; started < parts; ++started)
            threads.emplace_back(walk, started);
    } catch (...) {
        // The parts without a thread are walked here, after the first:
        // their entries are read on meanwhile, whenever this walk waits.
    }
    walk(0);
    for (std::size_t part = started; part < parts; ++part)
        walk(part);
    for (std::thread& thread : threads)
        thread.join();
    for (TWalk& each : walks) {
        if (each.Error)
            std::rethrow_exception(each.Error);
    }
    // Each part's rows go in front of the next part's, a row at a time from
    // the back, so that the rows are never held twice: the first part's
    // memory, which this thread took, is what the rows put in front take.
    TConfigRows rows = std::move(walks.back().Rows);
    for (std::size_t part = parts - 1; part-- > 0;) {
        for (std::deque<TConfigRows::TStored>& from = walks[part].Rows.Stored(); !from.empty();
             from.pop_back())
            rows.Stored().push_front(from.back());
    }
    for (TWalk& each : walks)
        kept.Adopt(std::move(each.Kept));
    return rows;
}
} // namespace

TConfigComparison::TConfigComparison(std::span<TByteSource* const> sources, const TComparisonOptions& options,
    const std::function<bool()>& more)
{
    const TOrder order = options.Order;
    const TRows rows = options.Rows;
    bool lines = options.Lines;
    std::size_t parts = options.Parts;
    std::size_t block = options.Block;
    if ((lines || order == TOrder::ByLastFile) && sources.size() > MostWithLines)
        throw std::length_error(
            "too many files to compare with their lines: at most " + std::to_string(MostWithLines));
    std::vector<std::unique_ptr<TLineReader>> readers;
    std::vector<std::unique_ptr<TConfigEntryReader>> entries;
    std::vector<TConfigEntryReader*> files;
    // Many files share what two would take, down to a block that still
    // reads a usual file in few calls.
    constexpr std::size_t Shared = std::size_t {16} << 20;
    constexpr std::size_t Least = std::size_t {64} << 10;
    if (sources.size() * block > Shared)
        block = std::max(Least, Shared / sources.size());
    for (TByteSource* source : sources) {
        // A small file needs no more than itself and the byte that tells its
        // end: ten thousand files of twenty lines took a block each.
        const std::uint64_t size = source->Size();
        readers.push_back(std::make_unique<TLineReader>(
            size > 0 && size < block ? static_cast<std::size_t>(size) + 1 : block));
        readers.back()->SetFailuresThrow(true);
        readers.back()->OpenSource(*source);
        entries.push_back(std::make_unique<TConfigEntryReader>(*readers.back()));
        files.push_back(entries.back().get());
    }
    // The window's order is by the rows' lines.
    lines = lines || order == TOrder::ByLastFile;
    // More than two files are read in batches, each file on a thread of its
    // own where it pays, and walked in parts of their addresses where a
    // part can have a core.
    const bool apart = files.size() != 2 && (parts != 0 || TEntryBatches::Apart(files.size()));
    parts = !apart ? 1 : parts != 0 ? parts : TEntryBatches::Parts(files.size());
    std::vector<std::unique_ptr<TEntryBatches>> owned;
    std::vector<TEntryBatches*> batches;
    for (std::size_t file = 0; file < files.size() && files.size() != 2; ++file) {
        owned.push_back(std::make_unique<TEntryBatches>(*files[file], apart, parts));
        batches.push_back(owned.back().get());
    }
    // A few files, the usual cases, with loops the compiler unrolls.
    const auto find = [&](std::size_t part, const std::function<bool()>& goOn, TKeptBytes& kept) {
        switch (files.size()) {
        case 2:
            return FindRows<2>(files, batches, part, goOn, rows, lines, kept);
        case 3:
            return FindRows<3>(files, batches, part, goOn, rows, lines, kept);
        case 4:
            return FindRows<4>(files, batches, part, goOn, rows, lines, kept);
        default:
            return FindRows<0>(files, batches, part, goOn, rows, lines, kept);
        }
    };
    if (parts == 1)
        rows_ = find(0, more, bytes_);
    else
        rows_ = FindInParts(parts, more, batches, bytes_, find);
    if (order == TOrder::ByLastFile)
        placed_ = OrderByLastFile(rows_);
    else
        OrderByAddress(rows_);
}

TConfigComparison::TConfigComparison(TByteSource& oldSource, TByteSource& newSource,
    const TComparisonOptions& options, const std::function<bool()>& more)
    : TConfigComparison(std::array<TByteSource*, 2> {&oldSource, &newSource}, options, more)
{
}

std::optional<TConfigRow> TConfigComparison::At(std::size_t line) const
{
    const std::deque<TConfigRows::TStored>& stored = rows_.Stored();
    const auto placed = stored.begin() + static_cast<std::ptrdiff_t>(placed_);
    const auto found = std::lower_bound(stored.begin(), placed, line,
        [](const TConfigRows::TStored& row, std::size_t wanted) { return TConfigRows::KeyOf(row) < wanted; });
    if (found == placed || TConfigRows::KeyOf(*found) != line)
        return std::nullopt;
    TConfigRow row;
    rows_.Read(*found, row);
    return row;
}

std::optional<std::size_t> TConfigComparison::Next(std::size_t line, bool down) const
{
    const std::deque<TConfigRows::TStored>& stored = rows_.Stored();
    const auto placed = stored.begin() + static_cast<std::ptrdiff_t>(placed_);
    if (down) {
        const auto after = std::upper_bound(
            stored.begin(), placed, line, [](std::size_t wanted, const TConfigRows::TStored& row) {
                return wanted < TConfigRows::KeyOf(row);
            });
        if (after == placed)
            return std::nullopt;
        return static_cast<std::size_t>(after - stored.begin());
    }
    const auto at = std::lower_bound(stored.begin(), placed, line,
        [](const TConfigRows::TStored& row, std::size_t wanted) { return TConfigRows::KeyOf(row) < wanted; });
    if (at == stored.begin())
        return std::nullopt;
    return static_cast<std::size_t>(at - stored.begin()) - 1;
}

void AppendDifferenceLine(std::string& out, const TConfigRow& row)
{
    const TConfigCell& before = row.Cells[0];
    const TConfigCell& after = row.Cells[1];
    const std::size_t most = (row.Address.size() + before.Data.size() + after.Data.size()) * MostEscaped + 5;
    AppendPut(out, most, [&](char* at) {
        *at++ = !before.Present() ? '+' : !after.Present() ? '-' : '~';
        *at++ = '\t';
        at = PutEscaped(at, row.Address);
        for (const TConfigCell* cell : {&before, &after}) {
            if (cell->Present()) {
                *at++ = '\t';
                at = PutEscaped(at, cell->Data);
            }
        }
        *at++ = '\n';
        return at;
    });
}

void AppendTableLine(std::string& out, const TConfigRow& row)
{
    // A tab and \N at most for each cell that has no data.
    std::size_t most = row.Address.size() * MostEscaped + 1;
    for (const TConfigCell& cell : row.Cells)
        most += 3 + cell.Data.size() * MostEscaped;
    AppendPut(out, most, [&](char* at) {
        at = PutEscaped(at, row.Address);
        for (const TConfigCell& cell : row.Cells) {
            *at++ = '\t';
            if (cell.Present()) {
                at = PutEscaped(at, cell.Data);
            } else {
                *at++ = '\\';
                *at++ = 'N';
            }
        }
        *at++ = '\n';
        return at;
    });
}

std::unique_ptr<TByteSource> OpenConfigFile(const std::filesystem::path& fileName, std::string& reason)
{
    return TFileSource::Open(fileName, reason);
}
