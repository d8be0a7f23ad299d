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
class TWaiting {
public:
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

    void Add(TSide side, const TConfigEntry& entry)
    {
        const std::uint32_t slot = Take(entry);
        std::uint8_t& seen = seen_[Slot(entry.Address)];
        seen += seen < Saturated ? 1 : 0;
        TQueue& queue =
            entry.Address.size() < 7 ? ShortQueue(AddressKey(entry.Address)) : long_[entry.Address];
        if (queue.Count == 0)
            queue = {slot, slot, side, 0};
        else
            slots_[std::exchange(queue.Last, slot)].Next = slot;
        ++queue.Count;
        ++count_;
    }

    // Takes the first entry of that file waiting with this address, if
    // any. An address keeps its place in the table once it has waited:
    // after an occurrence is removed, each later one waits a moment.
    bool TakeFirst(TSide side, std::string_view address, TConfigEntry& entry)
    {
        TQueue* queue = Find(address);
        if (queue == nullptr || queue->Count == 0 || queue->Side != side)
            return false;
        const std::uint32_t slot = queue->First;
        entry = slots_[slot].Entry;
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
                left.emplace_back(queue.Side, slots_[slot].Entry);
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
    struct TSlot {
        TConfigEntry Entry;
        std::uint32_t Next = None;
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

    std::uint32_t Take(const TConfigEntry& entry)
    {
        if (free_ != None) {
            const std::uint32_t slot = free_;
            free_ = slots_[slot].Next;
            slots_[slot] = {entry, None};
            return slot;
        }
        slots_.push_back({entry, None});
        return static_cast<std::uint32_t>(slots_.size() - 1);
    }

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
    constexpr std::size_t Piece = std::size_t {1} << 20;
    if (bytes.empty())
        return {};
    if (bytes.size() > left_) {
        // What is left of the last piece stays unused.
        const std::size_t size = std::max(Piece, bytes.size());
        pieces_.emplace_back(new char[size]);
        free_ = pieces_.back().get();
        left_ = size;
    }
    std::memcpy(free_, bytes.data(), bytes.size());
    const std::string_view kept(free_, bytes.size());
    free_ += bytes.size();
    left_ -= bytes.size();
    return kept;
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
    const auto keep = [&kept](std::string_view bytes) { return kept.Keep(bytes); };
    TConfigDifferences differences;
    // An entry that waited is kept already.
    enum TWaited { Neither, OldWaited, NewWaited };
    const auto pair = [&](const TConfigEntry& before, const TConfigEntry& after, TWaited waited) {
        if (Same(before.Data, after.Data))
            return;
        differences.push_back({TConfigDifference::Changed,
            waited == OldWaited       ? before.Address
                : waited == NewWaited ? after.Address
                                      : keep(before.Address),
            waited == OldWaited ? before.Data : keep(before.Data),
            waited == NewWaited ? after.Data : keep(after.Data), before.Line, after.Line,
            AddressKey(before.Address)});
    };
    TWaiting waiting;
    const auto wait = [&](TSide side, TConfigEntry entry) {
        entry.Address = keep(entry.Address);
        entry.Data = keep(entry.Data);
        waiting.Add(side, entry);
    };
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
            pair(before, after, Neither);
            oldMore = oldEntries.NextEntry(before);
            newMore = newEntries.NextEntry(after);
        } else if (waiting.TakeFirst(Old, after.Address, partner)) {
            // The new file is behind: it catches up one entry at a time.
            pair(partner, after, OldWaited);
            newMore = newEntries.NextEntry(after);
        } else if (waiting.TakeFirst(New, before.Address, partner)) {
            pair(before, partner, NewWaited);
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
            pair(before, partner, NewWaited);
        else
            wait(Old, before);
    }
    for (; newMore; newMore = newEntries.NextEntry(after)) {
        if (!goOn())
            return differences;
        if (waiting.TakeFirst(Old, after.Address, partner))
            pair(partner, after, OldWaited);
        else
            wait(New, after);
    }
    waiting.ForEachLeft([&](TSide side, const TConfigEntry& entry) {
        if (side == Old)
            differences.push_back({TConfigDifference::Removed, entry.Address, entry.Data, {}, entry.Line, 0,
                AddressKey(entry.Address)});
        else
            differences.push_back({TConfigDifference::Added, entry.Address, {}, entry.Data, 0, entry.Line,
                AddressKey(entry.Address)});
    });
    return differences;
}
} // namespace

void OrderByAddress(TConfigDifferences& differences)
{
    // By address, then by occurrence. Of one address, the pairs are its
    // first occurrences in both files, in the order of either; those left
    // without a partner come after them, all from the same file, since two
    // from both would have paired. Each has its own place in that order.
    std::sort(differences.begin(), differences.end(), [](const auto& a, const auto& b) {
        if (a.AddressKey != b.AddressKey)
            return a.AddressKey < b.AddressKey;
        if ((a.AddressKey & 0xFF) == 7 && a.Address != b.Address)
            return a.Address < b.Address;
        const bool aPaired = a.Kind == TConfigDifference::Changed;
        const bool bPaired = b.Kind == TConfigDifference::Changed;
        if (aPaired != bPaired)
            return aPaired;
        return (a.Kind == TConfigDifference::Added ? a.NewLine : a.OldLine) <
            (b.Kind == TConfigDifference::Added ? b.NewLine : b.OldLine);
    });
}

std::size_t OrderByNewLine(TConfigDifferences& differences)
{
    // They mostly come by their line already, as the walk meets them: those
    // stay as they are, and only the others are sorted, then merged in.
    // Each moves from the front of one deque to the back of another, which
    // frees what it leaves: never two copies of them all.
    TConfigDifferences inOrder;
    TConfigDifferences late;
    TConfigDifferences removed;
    for (std::size_t last = 0; !differences.empty(); differences.pop_front()) {
        const TConfigDifference& difference = differences.front();
        if (difference.Kind == TConfigDifference::Removed) {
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
        TConfigDifferences& next =
            late.empty() || (!inOrder.empty() && inOrder.front().NewLine < late.front().NewLine) ? inOrder
                                                                                                 : late;
        differences.push_back(next.front());
        next.pop_front();
    }
    const std::size_t placed = differences.size();
    for (; !removed.empty(); removed.pop_front())
        differences.push_back(removed.front());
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

const TConfigDifference* TConfigComparison::At(std::size_t newLine) const
{
    const auto placed = differences_.begin() + static_cast<std::ptrdiff_t>(placed_);
    const auto found = std::lower_bound(differences_.begin(), placed, newLine,
        [](const TConfigDifference& difference, std::size_t line) { return difference.NewLine < line; });
    return found != placed && found->NewLine == newLine ? &*found : nullptr;
}

std::optional<std::size_t> TConfigComparison::Next(std::size_t newLine, bool down) const
{
    const auto placed = differences_.begin() + static_cast<std::ptrdiff_t>(placed_);
    if (down) {
        const auto after = std::upper_bound(differences_.begin(), placed, newLine,
            [](std::size_t line, const TConfigDifference& difference) { return line < difference.NewLine; });
        if (after == placed)
            return std::nullopt;
        return static_cast<std::size_t>(after - differences_.begin());
    }
    const auto at = std::lower_bound(differences_.begin(), placed, newLine,
        [](const TConfigDifference& difference, std::size_t line) { return difference.NewLine < line; });
    if (at == differences_.begin())
        return std::nullopt;
    return static_cast<std::size_t>(at - differences_.begin()) - 1;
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
