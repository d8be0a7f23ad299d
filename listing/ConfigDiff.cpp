#include "ConfigDiff.h"

#include "FileSource.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <system_error>
#include <unordered_map>

namespace {
// The entries of one file that wait for a partner, by address, each
// address's in the order they came: a list through a pool of slots.
class TWaiting {
public:
    bool Has(std::string_view address) const { return count_ > 0 && queues_.find(address) != queues_.end(); }

    void Add(const TConfigEntry& entry)
    {
        const auto slot = static_cast<std::uint32_t>(Take(entry));
        auto [queue, added] = queues_.try_emplace(entry.Address, TQueue {slot, slot});
        if (!added) {
            slots_[queue->second.Last].Next = slot;
            queue->second.Last = slot;
        }
        ++count_;
    }

    // Takes the first entry waiting with this address, if any.
    bool TakeFirst(std::string_view address, TConfigEntry& entry)
    {
        if (count_ == 0)
            return false;
        const auto queue = queues_.find(address);
        if (queue == queues_.end())
            return false;
        const std::uint32_t slot = queue->second.First;
        entry = slots_[slot].Entry;
        if (slot == queue->second.Last)
            queues_.erase(queue);
        else
            queue->second.First = slots_[slot].Next;
        slots_[slot].Next = free_;
        free_ = slot;
        --count_;
        return true;
    }

    // Those that never found one, in the order they came.
    template<typename THandler> void ForEachLeft(THandler&& handler) const
    {
        std::vector<TConfigEntry> left;
        left.reserve(count_);
        for (const auto& [address, queue] : queues_) {
            for (std::uint32_t slot = queue.First;; slot = slots_[slot].Next) {
                left.push_back(slots_[slot].Entry);
                if (slot == queue.Last)
                    break;
            }
        }
        std::sort(left.begin(), left.end(), [](const auto& a, const auto& b) { return a.Line < b.Line; });
        for (const TConfigEntry& entry : left)
            handler(entry);
    }

private:
    static constexpr std::uint32_t None = UINT32_MAX;
    struct TSlot {
        TConfigEntry Entry;
        std::uint32_t Next = None;
    };
    struct TQueue {
        std::uint32_t First;
        std::uint32_t Last;
    };

    std::size_t Take(const TConfigEntry& entry)
    {
        if (free_ != None) {
            const std::uint32_t slot = free_;
            free_ = slots_[slot].Next;
            slots_[slot] = {entry, None};
            return slot;
        }
        slots_.push_back({entry, None});
        return slots_.size() - 1;
    }

    std::unordered_map<std::string_view, TQueue> queues_;
    std::vector<TSlot> slots_;
    std::uint32_t free_ = None;
    std::size_t count_ = 0;
};

// Windows-1252's characters for 0x80 to 0x9F, 0 where it has none; from
// 0xA0 on, the byte is the character's number.
constexpr std::array<char16_t, 32> Windows1252High {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

void AppendShown(std::string& out, std::string_view bytes)
{
    constexpr char Hex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        char32_t character = byte;
        if (byte >= 0x80 && byte < 0xA0)
            character = Windows1252High[byte - 0x80];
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
        } else if (character < 0x80) {
            out += c;
        } else if (character < 0x800) {
            out += static_cast<char>(0xC0 | (character >> 6));
            out += static_cast<char>(0x80 | (character & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (character >> 12));
            out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (character & 0x3F));
        }
    }
}
} // namespace

TConfigEntryCursor::TConfigEntryCursor(std::string_view text) : text_(text)
{
    // SUB ends the data, as the physical end does.
    if (const auto sub = text_.find('\x1a'); sub != std::string_view::npos)
        text_ = text_.substr(0, sub);
}

bool TConfigEntryCursor::Next(TConfigEntry& entry)
{
    while (at_ < text_.size()) {
        // CR or CR LF ends a line; a lone LF is a character of it.
        const std::size_t cr = text_.find('\r', at_);
        const std::size_t end = cr == std::string_view::npos ? text_.size() : cr;
        const std::string_view whole = text_.substr(at_, end - at_);
        at_ = end + 1;
        if (cr != std::string_view::npos && at_ < text_.size() && text_[at_] == '\n')
            ++at_;
        ++line_;
        if (whole == EndMarker)
            continue;
        entry = {whole, whole, line_};
        if (const auto space = whole.find(' '); space != std::string_view::npos) {
            entry.Address = whole.substr(0, space);
            entry.Data = whole.substr(space + 1);
        }
        if (!entry.Address.empty())
            return true;
    }
    return false;
}

std::vector<TConfigDifference> CompareConfigs(std::string_view oldText, std::string_view newText)
{
    std::vector<TConfigDifference> differences;
    const auto pair = [&differences](const TConfigEntry& before, const TConfigEntry& after) {
        if (before.Data != after.Data)
            differences.push_back({TConfigDifference::Changed, before.Address, before.Data, after.Data,
                before.Line, after.Line});
    };
    TConfigEntryCursor oldCursor(oldText);
    TConfigEntryCursor newCursor(newText);
    TWaiting oldWaiting;
    TWaiting newWaiting;
    TConfigEntry before {};
    TConfigEntry after {};
    TConfigEntry partner {};
    bool oldMore = oldCursor.Next(before);
    bool newMore = newCursor.Next(after);
    while (oldMore && newMore) {
        // Side by side, as two versions of a file mostly are: the two
        // entries are the same address's next occurrences, unless an
        // earlier one of that address waits on either side.
        if (before.Address == after.Address && !oldWaiting.Has(after.Address) &&
            !newWaiting.Has(before.Address)) {
            pair(before, after);
            oldMore = oldCursor.Next(before);
            newMore = newCursor.Next(after);
        } else if (oldWaiting.TakeFirst(after.Address, partner)) {
            // The new file is behind: it catches up one entry at a time.
            pair(partner, after);
            newMore = newCursor.Next(after);
        } else if (newWaiting.TakeFirst(before.Address, partner)) {
            pair(before, partner);
            oldMore = oldCursor.Next(before);
        } else {
            // An entry of each that the other has not had: both wait.
            oldWaiting.Add(before);
            newWaiting.Add(after);
            oldMore = oldCursor.Next(before);
            newMore = newCursor.Next(after);
        }
    }
    for (; oldMore; oldMore = oldCursor.Next(before)) {
        if (newWaiting.TakeFirst(before.Address, partner))
            pair(before, partner);
        else
            oldWaiting.Add(before);
    }
    for (; newMore; newMore = newCursor.Next(after)) {
        if (oldWaiting.TakeFirst(after.Address, partner))
            pair(partner, after);
        else
            newWaiting.Add(after);
    }
    oldWaiting.ForEachLeft([&](const TConfigEntry& entry) {
        differences.push_back({TConfigDifference::Removed, entry.Address, entry.Data, {}, entry.Line, 0});
    });
    newWaiting.ForEachLeft([&](const TConfigEntry& entry) {
        differences.push_back({TConfigDifference::Added, entry.Address, {}, entry.Data, 0, entry.Line});
    });
    // By address, then by occurrence. Of one address, the pairs are its
    // first occurrences in both files, in the order of either; those left
    // without a partner come after them, all from the same file, since two
    // from both would have paired.
    std::stable_sort(differences.begin(), differences.end(), [](const auto& a, const auto& b) {
        if (a.Address != b.Address)
            return a.Address < b.Address;
        const bool aPaired = a.Kind == TConfigDifference::Changed;
        const bool bPaired = b.Kind == TConfigDifference::Changed;
        if (aPaired != bPaired)
            return aPaired;
        return (a.Kind == TConfigDifference::Added ? a.NewLine : a.OldLine) <
            (b.Kind == TConfigDifference::Added ? b.NewLine : b.OldLine);
    });
    return differences;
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

bool ReadWholeFile(const std::filesystem::path& fileName, std::string& text, std::string& reason)
{
    std::error_code error;
    const auto status = std::filesystem::status(fileName, error);
    if (!std::filesystem::exists(status)) {
        reason = "no such file";
        return false;
    }
    if (std::filesystem::is_directory(status)) {
        reason = "a folder, not a file";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        reason = "not a regular file";
        return false;
    }
    const std::unique_ptr<TFileSource> source = TFileSource::Open(fileName);
    if (!source) {
        reason = "cannot be opened";
        return false;
    }
    text.resize(static_cast<std::size_t>(source->Size()));
    std::size_t done = 0;
    while (done < text.size()) {
        const std::ptrdiff_t got = source->Read(text.data() + done, text.size() - done);
        if (got < 0) {
            reason = "cannot be read";
            return false;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    // A file that shrank while it was read ends where its data ended.
    text.resize(done);
    return true;
}
