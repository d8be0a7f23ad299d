#pragma once

#include "LineReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

inline constexpr std::string_view EndMarker = "Fin du fichier  pour Quartz = 10 MHZ";

// A line's two parts: split at its first space into its address and its
// data, or, without a space, the whole line for both. Of any kind of
// characters, so that the bytes and the window's text split alike.
template<typename TChar> struct TEntryParts {
    std::basic_string_view<TChar> Address;
    std::basic_string_view<TChar> Data;
};

namespace EntryBytes {
// The first space of a line of bytes, its size when there is none. A line's
// address is a few bytes long, and every line of a comparison's files is
// split: its first bytes are looked at a word at a time in place, in two
// loads for a line shorter than a word, the second ending at its end.
inline std::size_t FirstSpace(const char* at, std::size_t size)
{
    std::size_t from = 0;
    if (size >= 8) {
        if (const std::uint64_t found = WordBytes::Matches(WordBytes::Load<std::uint64_t>(at), ' '))
            return static_cast<std::size_t>(std::countr_zero(found)) / 8;
        from = 8;
    } else if (size >= 4) {
        if (const std::uint32_t found = WordBytes::Matches(WordBytes::Load<std::uint32_t>(at), ' '))
            return static_cast<std::size_t>(std::countr_zero(found)) / 8;
        // The first four bytes have none, so the first found here is the
        // first of all.
        if (const std::uint32_t found =
                WordBytes::Matches(WordBytes::Load<std::uint32_t>(at + size - 4), ' '))
            return size - 4 + static_cast<std::size_t>(std::countr_zero(found)) / 8;
        return size;
    }
    for (std::size_t i = from; i < size; ++i) {
        if (at[i] == ' ')
            return i;
    }
    return size;
}
} // namespace EntryBytes

template<typename TChar> constexpr std::size_t FirstSpace(std::basic_string_view<TChar> line)
{
    if constexpr (std::is_same_v<TChar, char>) {
        if (!std::is_constant_evaluated())
            return EntryBytes::FirstSpace(line.data(), line.size());
    }
    // A loop, not a call to find: the space is a few characters in.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == TChar {' '})
            return i;
    }
    return line.size();
}

template<typename TChar> constexpr TEntryParts<TChar> SplitEntry(std::basic_string_view<TChar> line)
{
    const std::size_t space = FirstSpace(line);
    if (space == line.size())
        return {line, line};
    return {line.substr(0, space), line.substr(space + 1)};
}

// One line of a file as the listing sees it.
struct TConfigLine {
    std::string_view Text; // without its line end
    std::string_view Address;
    std::string_view Data;
    std::size_t Number; // in the file, from 1, the end markers counted
    bool Marker; // the end marker, which is left out of every list
    // A line whose address is empty (an empty line, one that starts with a
    // space) lists only among all the lines.
    bool IsEntry() const { return !Marker && !Address.empty(); }
};

namespace EntryBytes {
// A word's bytes as a number, the first byte the highest.
template<typename TWord> std::uint64_t BigEnd(const char* at)
{
    TWord word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::little)
        word = sizeof word == 2 ? static_cast<TWord>(__builtin_bswap16(static_cast<std::uint16_t>(word)))
                                : static_cast<TWord>(__builtin_bswap32(static_cast<std::uint32_t>(word)));
    return word;
}
} // namespace EntryBytes

// Orders addresses by their first bytes: the first seven, big end first,
// then the length up to seven, so that a shorter address that starts a
// longer one comes first. Two addresses with the same key are the same
// unless both are at least seven bytes long. Made for every entry read:
// from two loads of the address, the second ending at its end (and
// overlapping the first), not a byte at a time.
// The multiplier of the comparison's hashes of address keys (2^64 over the
// golden ratio): it spreads keys that differ in a few bits over the high
// bits a table or a part takes.
constexpr std::uint64_t KeyMultiplier = 0x9E3779B97F4A7C15ULL;

[[gnu::always_inline]] inline std::uint64_t AddressKey(std::string_view address)
{
    const std::size_t size = std::min<std::size_t>(address.size(), 7);
    const char* at = address.data();
    const auto rest = static_cast<int>(64 - 8 * size); // where the last byte goes
    if (size >= 4)
        return (EntryBytes::BigEnd<std::uint32_t>(at) << 32 |
                   EntryBytes::BigEnd<std::uint32_t>(at + size - 4) << rest) |
            size;
    if (size >= 2)
        return (EntryBytes::BigEnd<std::uint16_t>(at) << 48 |
                   EntryBytes::BigEnd<std::uint16_t>(at + size - 2) << rest) |
            size;
    return size == 0 ? 0 : std::uint64_t {static_cast<unsigned char>(at[0])} << 56 | 1;
}

// An entry, an address with its data, as the comparison keeps it.
struct TConfigEntry {
    std::string_view Address;
    std::string_view Data;
    std::size_t Line; // in the file, from 1, the end markers counted
    // AddressKey(Address), made as NextEntries reads the entry: a
    // comparison of several files reads each on a thread of its own, and
    // its walk, which looks the key up several times, only has it to read.
    // 0 from NextEntry, for a pair's walk, which needs it less often than
    // it would make it.
    std::uint64_t Key;
};

// Reads a file's lines as entries through a TLineReader, which says where a
// line ends and what becomes of a failed read. The views last until the
// next call.
class TConfigEntryReader {
public:
    explicit TConfigEntryReader(TLineReader& lines) : lines_(lines) { }

    // The next line, whatever it holds; false at the end.
    bool NextLine(TConfigLine& line)
    {
        if (lines_.AtEnd())
            return false;
        const std::string_view text = lines_.NextLineView();
        const auto [address, data] = SplitEntry(text);
        line = {text, address, data, ++number_, text == EndMarker};
        return true;
    }
    // The next line that is an entry, without its key; false at the end.
    // Inlined: a pair's comparison reads each entry in its walk, where a
    // call costs more than the reading.
    [[gnu::always_inline]] bool NextEntry(TConfigEntry& entry)
    {
        while (!lines_.AtEnd()) {
            if (Counted<false>(lines_.NextLineView(), entry))
                return true;
        }
        return false;
    }
    // The entries of the next lines, at most Batch of them, all valid until
    // the next call: a comparison looks ahead among them. 0 at the end.
    static constexpr std::size_t Batch = 256;
    std::size_t NextEntries(std::span<TConfigEntry, Batch> entries)
    {
        std::size_t count = 0;
        // Lines that are no entries give none: those views are not kept, so
        // the next lines may be read over them.
        while (count == 0) {
            const std::size_t got = lines_.NextLineViews(views_);
            if (got == 0)
                return 0;
            for (std::size_t i = 0; i < got; ++i)
                count += Counted<true>(views_[i], entries[count]) ? 1 : 0;
        }
        return count;
    }

private:
    // Counts the line read; true, with the entry it is, when it is one.
    template<bool Keyed> [[gnu::always_inline]] bool Counted(std::string_view text, TConfigEntry& entry)
    {
        ++number_;
        const auto [address, data] = SplitEntry(text);
        if (address.empty() || text == EndMarker)
            return false;
        entry = {address, data, number_, Keyed ? AddressKey(address) : 0};
        return true;
    }

    TLineReader& lines_;
    std::array<std::string_view, Batch> views_;
    std::size_t number_ = 0;
};
