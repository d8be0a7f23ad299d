#pragma once

#include <array>
#include <cstddef>
#include <string>

// Windows-1252, the code page the files are written in: what each byte is
// as a character, for the window's text and for --diff's readable bytes.
namespace Windows1252 {
// The characters of 0x80 to 0x9F, 0 where the code page has none; from 0xA0
// on, the byte is the character's number.
inline constexpr std::array<char16_t, 32> High {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// The byte's character; 0 for the five bytes the code page leaves undefined.
constexpr char16_t Character(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? High[byte - 0x80] : char16_t {byte};
}

// Writes a character of the Basic Multilingual Plane as UTF-8, at most
// three bytes; returns where they end.
inline char* PutUtf8(char* at, char16_t character)
{
    if (character < 0x80) {
        *at++ = static_cast<char>(character);
    } else if (character < 0x800) {
        *at++ = static_cast<char>(0xC0 | (character >> 6));
        *at++ = static_cast<char>(0x80 | (character & 0x3F));
    } else {
        *at++ = static_cast<char>(0xE0 | (character >> 12));
        *at++ = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (character & 0x3F));
    }
    return at;
}

// Appends a character of the Basic Multilingual Plane as UTF-8.
inline void AppendUtf8(std::string& out, char16_t character)
{
    char bytes[3];
    out.append(bytes, static_cast<std::size_t>(PutUtf8(bytes, character) - bytes));
}
} // namespace Windows1252
