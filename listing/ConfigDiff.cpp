#include "ConfigDiff.h"

#include "FileSource.h"
#include "Windows1252.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace {
// Which file an entry is of.
enum TSide : std::uint8_t { Old, New };

// Orders addresses by their first bytes: the first seven, big end first,
// then the length up to seven, so that a shorter address that starts a
// longer one comes first. Two addresses with the same key are the same
// unless both are at least seven bytes long.
std::uint64_t AddressKey(std::string_view address)
{
    std::uint64_t key = 0;
    const std::size_t size = std::min<std::size_t>(address.size(), 7);
    for (std::size_t i = 0; i < size; ++i)
        key |= std::uint64_t {static_cast<unsigned char>(address[i])} << (56 - 8 * i);
    return key | size;
}

// Addresses are short: a hash from their key, and the whole address only
// for a long one.
struct TAddressHash {
    std::size_t operator()(std::string_view address) const
    {
        const std::uint64_t key = AddressKey(address);
        const std::uint64_t mixed = (key ^ (key >> 29)) * 0x9E3779B97F4A7C15ULL;
        return address.size() < 7 ? static_cast<std::size_t>(mixed >> 17)
                                  : static_cast<std::size_t>(mixed) ^ std::hash<std::string_view> {}(address);
    }
};

// The entries that wait for a partner, by address, each address's in the
// order they came: a list through a pool of slots. Of one address, only
// one file's entries can wait at a time: one of the other would have paired.
// A slot holds its entry's bytes, unless they are long: most entries wait
// only a moment, and their copies go with their slots, not into the bytes
// the differences keep.
class TWaiting {
public:
    explicit TWaiting(TKeptBytes& kept) : kept_(kept) { }

    struct TQueue {
        std::uint32_t First = None;
        std::uint32_t Last = None;
        TSide Side = Old;
        std::uint32_t Count = 0;
    };

    // The address's queue, which may be empty; null when it never waited.
    TQueue* Find(std::string_view address)
    {
        if (count_ == 0 || seen_[Slot(address)] == 0)
            return nullptr;
        if (address.size() < 7)
            return FindShort(AddressKey(address));
        const auto found = long_.find(address);
        return found == long_.end() ? nullptr : &found->second;
    }

    bool Has(std::string_view address)
    {
        const TQueue* queue = Find(address);
        return queue != nullptr && queue->Count > 0;
    }

    // Copies the entry's bytes, which need not outlast the call.
    void Add(TSide side, const TConfigEntry& entry)
    {
        const std::uint32_t slot = Take(entry);
        std::uint8_t& seen = seen_[Slot(entry.Address)];
        seen += seen < Saturated ? 1 : 0;
        TQueue& queue =
            entry.Address.size() < 7 ? ShortQueue(AddressKey(entry.Address)) : LongQueue(entry.Address);
        if (queue.Count == 0)
            queue = {slot, slot, side, 0};
        else
            slots_[std::exchange(queue.Last, slot)].Next = slot;
        ++queue.Count;
        ++count_;
    }

    // Takes the first entry of that file waiting with this address, if
    // any; its views last until the next Add, which may move the slots. An address keeps its place in
    // the table once it has waited: after an occurrence is removed, each
    // later one waits a moment.
    bool TakeFirst(TSide side, std::string_view address, TConfigEntry& entry)
    {
        TQueue* queue = Find(address);
        if (queue == nullptr || queue->Count == 0 || queue->Side != side)
            return false;
        const std::uint32_t slot = queue->First;
        entry = slots_[slot].Held();
        queue->First = slots_[slot].Next;
        --queue->Count;
        slots_[slot].Next = free_;
        free_ = slot;
        --count_;
        std::uint8_t& seen = seen_[Slot(address)];
        seen -= seen < Saturated ? 1 : 0;
        return true;
    }

    // Those that never found one, each file's in the order they came.
    template<typename THandler> void ForEachLeft(THandler&& handler) const
    {
        std::vector<std::pair<TSide, TConfigEntry>> left;
        left.reserve(count_);
        const auto gather = [&](const TQueue& queue) {
            std::uint32_t slot = queue.First;
            for (std::uint32_t i = 0; i < queue.Count; ++i, slot = slots_[slot].Next)
                left.emplace_back(queue.Side, slots_[slot].Held());
        };
        for (const TShort& item : short_) {
            if (item.Key != 0)
                gather(item.Queue);
        }
        for (const auto& [address, queue] : long_)
            gather(queue);
        std::sort(left.begin(), left.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second.Line < b.second.Line;
        });
        for (const auto& [side, entry] : left)
            handler(side, entry);
    }

private:
    static constexpr std::uint32_t None = UINT32_MAX;
    static constexpr int SeenBits = 17;
    static constexpr std::uint8_t Saturated = 255; // no longer counted: may hold some
    // Bytes of an entry that its slot holds: a usual address and its data.
    static constexpr std::size_t SlotBytes = 20;
    struct TSlot {
        TConfigEntry Entry; // whose views, of an entry in Bytes, are only its sizes
        std::uint32_t Next = None;
        bool Inline = false;
        char Bytes[SlotBytes];

        // The entry, its views valid until the slots next grow.
        TConfigEntry Held() const
        {
            if (!Inline)
                return Entry;
            return {
                {Bytes, Entry.Address.size()}, {Bytes + Entry.Address.size(), Entry.Data.size()}, Entry.Line};
        }
    };
    // An address shorter than seven bytes is its key, which is never 0
    // (its length is in it): a table of its own, open, without strings.
    struct TShort {
        std::uint64_t Key = 0;
        TQueue Queue;
    };

    static std::size_t Slot(std::string_view address)
    {
        return static_cast<std::size_t>((AddressKey(address) * 0x9E3779B97F4A7C15ULL) >> (64 - SeenBits));
    }

    // From the product's high bits, which all of the key's bits reach.
    std::size_t Home(std::uint64_t key) const
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> shortShift_);
    }

    TQueue* FindShort(std::uint64_t key)
    {
        if (short_.empty())
            return nullptr;
        for (std::size_t at = Home(key);; at = (at + 1) & (short_.size() - 1)) {
            if (short_[at].Key == key)
                return &short_[at].Queue;
            if (short_[at].Key == 0)
                return nullptr;
        }
    }

    TQueue& ShortQueue(std::uint64_t key)
    {
        if (TQueue* queue = FindShort(key))
            return *queue;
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
        return Place({key, {}});
    }

    TQueue& Place(const TShort& item)
    {
        std::size_t at = Home(item.Key);
        while (short_[at].Key != 0)
            at = (at + 1) & (short_.size() - 1);
        short_[at] = item;
        return short_[at].Queue;
    }

    TQueue& LongQueue(std::string_view address)
    {
        if (const auto found = long_.find(address); found != long_.end())
            return found->second;
        // The key stays as long as the table: a copy of its own.
        return long_.emplace(kept_.Keep(address), TQueue {}).first->second;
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
        TSlot& taken = slots_[slot];
        taken.Entry = entry;
        taken.Next = None;
        taken.Inline = entry.Address.size() + entry.Data.size() <= SlotBytes;
        if (taken.Inline) {
            std::memcpy(taken.Bytes, entry.Address.data(), entry.Address.size());
            std::memcpy(taken.Bytes + entry.Address.size(), entry.Data.data(), entry.Data.size());
        } else {
            taken.Entry.Address = kept_.Keep(entry.Address);
            taken.Entry.Data = kept_.Keep(entry.Data);
        }
        return slot;
    }

    TKeptBytes& kept_; // the bytes of long entries and addresses

    std::vector<TShort> short_; // a power of two long
    int shortShift_ = 64;
    std::size_t shorts_ = 0;
    std::unordered_map<std::string_view, TQueue, TAddressHash> long_;
    // How many entries wait in each share of the addresses: most lookups
    // of an address that does not wait end here, without the table.
    std::vector<std::uint8_t> seen_ = std::vector<std::uint8_t>(std::size_t {1} << SeenBits);
    std::vector<TSlot> slots_;
    std::uint32_t free_ = None;
    std::size_t count_ = 0;
};

void AppendShown(std::string& out, std::string_view bytes)
{
    constexpr char Hex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Runs of printable ASCII, most of an entry, go as they are.
        std::size_t run = i;
        while (run < bytes.size() && bytes[run] >= 0x20 && bytes[run] < 0x7F && bytes[run] != '\\')
            ++run;
        if (run > i) {
            out.append(bytes.data() + i, run - i);
            i = run - 1;
            continue;
        }
        const char c = bytes[i];
        const auto byte = static_cast<unsigned char>(c);
        const char16_t character = Windows1252::Character(byte);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte == 0x7F || character == 0) {
            out += "\\x";
            out += Hex[byte >> 4];
            out += Hex[byte & 0xF];
        } else {
            Windows1252::AppendUtf8(out, character);
        }
    }
}
} // namespace

std::string_view TKeptBytes::Keep(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    char* kept = Take(bytes.size());
    std::memcpy(kept, bytes.data(), bytes.size());
    return {kept, bytes.size()};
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

// The next part of a record: its size, then its bytes.
std::string_view GetPart(const char*& at)
{
    const std::size_t size = GetSize(at);
    const std::string_view part(at, size);
    at += size;
    return part;
}
} // namespace

void TConfigDifferences::Add(TKeptBytes& kept, const TConfigDifference& difference)
{
    const std::string_view parts[] {difference.Address, difference.OldData, difference.NewData};
    std::size_t size = 1;
    for (const std::string_view part : parts)
        size += SizeBytes(part.size()) + part.size();
    char* record = kept.Take(size);
    char* at = record;
    *at++ = static_cast<char>(difference.Kind);
    for (const std::string_view part : parts) {
        at = PutSize(at, part.size());
        if (!part.empty())
            std::memcpy(at, part.data(), part.size());
        at += part.size();
    }
    stored_.push_back({record, difference.OldLine, difference.NewLine});
}

std::string_view TConfigDifferences::AddressOf(const TStored& stored)
{
    const char* at = stored.Record + 1;
    return GetPart(at);
}

TConfigDifference TConfigDifferences::Read(const TStored& stored)
{
    const char* at = stored.Record + 1;
    const std::string_view address = GetPart(at);
    const std::string_view oldData = GetPart(at);
    const std::string_view newData = GetPart(at);
    return {KindOf(stored), address, oldData, newData, stored.OldLine, stored.NewLine};
}

namespace {
// The bytes of two short strings, the usual address or data, compared
// without a call.
bool Same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// The differences in the order they were found. The entries' views last
// only until their reader moves on: those that wait and those that differ
// are copied into `kept`.
TConfigDifferences FindDifferences(TConfigEntryReader& oldEntries, TConfigEntryReader& newEntries,
    const std::function<bool()>& more, TKeptBytes& kept)
{
    // Asked once in so many entries of the side-by-side walk.
    constexpr std::size_t AskEvery = 1 << 16;
    std::size_t untilAsked = AskEvery;
    const auto goOn = [&] {
        if (!more || --untilAsked > 0)
            return true;
        untilAsked = AskEvery;
        return more();
    };
    TConfigDifferences differences;
    const auto pair = [&](const TConfigEntry& before, const TConfigEntry& after) {
        if (!Same(before.Data, after.Data))
            differences.Add(kept,
                {TConfigDifference::Changed, before.Address, before.Data, after.Data, before.Line,
                    after.Line});
    };
    TWaiting waiting(kept);
    const auto wait = [&](TSide side, const TConfigEntry& entry) { waiting.Add(side, entry); };
    TConfigEntry before {};
    TConfigEntry after {};
    TConfigEntry partner {};
    bool oldMore = oldEntries.NextEntry(before);
    bool newMore = newEntries.NextEntry(after);
    while (oldMore && newMore) {
        if (!goOn())
            return differences;
        // Side by side, as two versions of a file mostly are: the two
        // entries are the same address's next occurrences, unless an
        // earlier one of that address waits.
        if (Same(before.Address, after.Address) && !waiting.Has(before.Address)) {
            pair(before, after);
            oldMore = oldEntries.NextEntry(before);
            newMore = newEntries.NextEntry(after);
        } else if (waiting.TakeFirst(Old, after.Address, partner)) {
            // The new file is behind: it catches up one entry at a time.
            pair(partner, after);
            newMore = newEntries.NextEntry(after);
        } else if (waiting.TakeFirst(New, before.Address, partner)) {
            pair(before, partner);
            oldMore = oldEntries.NextEntry(before);
        } else {
            // An entry of each that the other has not had: both wait.
            wait(Old, before);
            wait(New, after);
            oldMore = oldEntries.NextEntry(before);
            newMore = newEntries.NextEntry(after);
        }
    }
    for (; oldMore; oldMore = oldEntries.NextEntry(before)) {
        if (!goOn())
            return differences;
        if (waiting.TakeFirst(New, before.Address, partner))
            pair(before, partner);
        else
            wait(Old, before);
    }
    for (; newMore; newMore = newEntries.NextEntry(after)) {
        if (!goOn())
            return differences;
        if (waiting.TakeFirst(Old, after.Address, partner))
            pair(partner, after);
        else
            wait(New, after);
    }
    waiting.ForEachLeft([&](TSide side, const TConfigEntry& entry) {
        if (side == Old)
            differences.Add(kept, {TConfigDifference::Removed, entry.Address, entry.Data, {}, entry.Line, 0});
        else
            differences.Add(kept, {TConfigDifference::Added, entry.Address, {}, entry.Data, 0, entry.Line});
    });
    return differences;
}
} // namespace

namespace {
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

void OrderByAddress(TConfigDifferences& differences)
{
    // By address, then by occurrence. Of one address, the pairs are its
    // first occurrences in both files, in the order of either; those left
    // without a partner come after them, all from the same file, since two
    // from both would have paired. Each has its own place in that order.
    std::deque<TConfigDifferences::TStored>& stored = differences.Stored();
    using TStored = TConfigDifferences::TStored;
    std::sort(stored.begin(), stored.end(), [](const TStored& a, const TStored& b) {
        const int addresses =
            CompareBytes(TConfigDifferences::AddressOf(a), TConfigDifferences::AddressOf(b));
        if (addresses != 0)
            return addresses < 0;
        const TConfigDifference::TKind aKind = TConfigDifferences::KindOf(a);
        const TConfigDifference::TKind bKind = TConfigDifferences::KindOf(b);
        const bool aPaired = aKind == TConfigDifference::Changed;
        const bool bPaired = bKind == TConfigDifference::Changed;
        if (aPaired != bPaired)
            return aPaired;
        return (aKind == TConfigDifference::Added ? a.NewLine : a.OldLine) <
            (bKind == TConfigDifference::Added ? b.NewLine : b.OldLine);
    });
}

std::size_t OrderByNewLine(TConfigDifferences& differences)
{
    // They mostly come by their line already, as the walk meets them: those
    // stay as they are, and only the others are sorted, then merged in.
    // Each moves from the front of one deque to the back of another, which
    // frees what it leaves: never two copies of them all.
    using TStored = TConfigDifferences::TStored;
    std::deque<TStored>& all = differences.Stored();
    std::deque<TStored> inOrder;
    std::deque<TStored> late;
    std::deque<TStored> removed;
    for (std::size_t last = 0; !all.empty(); all.pop_front()) {
        const TStored& difference = all.front();
        if (TConfigDifferences::KindOf(difference) == TConfigDifference::Removed) {
            removed.push_back(difference);
        } else if (difference.NewLine > last) {
            last = difference.NewLine;
            inOrder.push_back(difference);
        } else {
            late.push_back(difference);
        }
    }
    std::sort(late.begin(), late.end(), [](const auto& a, const auto& b) { return a.NewLine < b.NewLine; });
    std::sort(
        removed.begin(), removed.end(), [](const auto& a, const auto& b) { return a.OldLine < b.OldLine; });
    while (!inOrder.empty() || !late.empty()) {
        std::deque<TStored>& next =
            late.empty() || (!inOrder.empty() && inOrder.front().NewLine < late.front().NewLine) ? inOrder
                                                                                                 : late;
        all.push_back(next.front());
        next.pop_front();
    }
    const std::size_t placed = all.size();
    for (; !removed.empty(); removed.pop_front())
        all.push_back(removed.front());
    return placed;
}

TConfigComparison::TConfigComparison(TByteSource& oldSource, TByteSource& newSource,
    const std::function<bool()>& more, std::size_t block, TOrder order)
{
    TLineReader oldLines(block);
    TLineReader newLines(block);
    for (TLineReader* lines : {&oldLines, &newLines})
        lines->SetFailuresThrow(true);
    oldLines.OpenSource(oldSource);
    newLines.OpenSource(newSource);
    TConfigEntryReader oldEntries(oldLines);
    TConfigEntryReader newEntries(newLines);
    differences_ = FindDifferences(oldEntries, newEntries, more, bytes_);
    if (order == TOrder::ByNewLine)
        placed_ = OrderByNewLine(differences_);
    else
        OrderByAddress(differences_);
}

std::optional<TConfigDifference> TConfigComparison::At(std::size_t newLine) const
{
    const std::deque<TConfigDifferences::TStored>& stored = differences_.Stored();
    const auto placed = stored.begin() + static_cast<std::ptrdiff_t>(placed_);
    const auto found = std::lower_bound(
        stored.begin(), placed, newLine, [](const TConfigDifferences::TStored& difference, std::size_t line) {
            return difference.NewLine < line;
        });
    if (found == placed || found->NewLine != newLine)
        return std::nullopt;
    return TConfigDifferences::Read(*found);
}

std::optional<std::size_t> TConfigComparison::Next(std::size_t newLine, bool down) const
{
    const std::deque<TConfigDifferences::TStored>& stored = differences_.Stored();
    const auto placed = stored.begin() + static_cast<std::ptrdiff_t>(placed_);
    if (down) {
        const auto after = std::upper_bound(stored.begin(), placed, newLine,
            [](std::size_t line, const TConfigDifferences::TStored& difference) {
                return line < difference.NewLine;
            });
        if (after == placed)
            return std::nullopt;
        return static_cast<std::size_t>(after - stored.begin());
    }
    const auto at = std::lower_bound(
        stored.begin(), placed, newLine, [](const TConfigDifferences::TStored& difference, std::size_t line) {
            return difference.NewLine < line;
        });
    if (at == stored.begin())
        return std::nullopt;
    return static_cast<std::size_t>(at - stored.begin()) - 1;
}

void AppendDifferenceLine(std::string& out, const TConfigDifference& difference)
{
    static constexpr char Signs[] = {'~', '-', '+'};
    out += Signs[difference.Kind];
    out += '\t';
    AppendShown(out, difference.Address);
    if (difference.Kind != TConfigDifference::Added) {
        out += '\t';
        AppendShown(out, difference.OldData);
    }
    if (difference.Kind != TConfigDifference::Removed) {
        out += '\t';
        AppendShown(out, difference.NewData);
    }
    out += '\n';
}

std::unique_ptr<TByteSource> OpenConfigFile(const std::filesystem::path& fileName, std::string& reason)
{
    std::error_code error;
    const auto status = std::filesystem::status(fileName, error);
    if (!std::filesystem::exists(status)) {
        reason = "no such file";
        return nullptr;
    }
    if (std::filesystem::is_directory(status)) {
        reason = "a folder, not a file";
        return nullptr;
    }
    if (!std::filesystem::is_regular_file(status)) {
        reason = "not a regular file";
        return nullptr;
    }
    std::unique_ptr<TByteSource> source = TFileSource::Open(fileName);
    if (!source)
        reason = "cannot be opened";
    return source;
}
