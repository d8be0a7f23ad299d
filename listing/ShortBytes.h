#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// Short strings, addresses and data mostly, compared without a call.
namespace ShortBytes {
// A word of each, loaded without a call, compared.
template<typename TWord> inline bool SameWord(const char* p, const char* q)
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

// Byte order, as std::string_view compares, without a call for the few
// bytes of an address.
inline int CompareBytes(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}
} // namespace ShortBytes
