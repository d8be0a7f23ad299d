#pragma once

#include "Windows1252.h"

#include <cstddef>
#include <string>
#include <string_view>

// Bytes made readable in a terminal: backslash, TAB and LF as \\, \t and
// \n; other bytes below 0x20, and 0x7F, as \xHH; bytes from 0x80 as the
// Windows-1252 character in UTF-8, its five undefined bytes as \xHH.
void AppendEscaped(std::string& out, std::string_view bytes);

// A file's name, text in UTF-8, made readable as AppendEscaped makes bytes,
// save that its characters stay as they are: only bytes that are not UTF-8
// show as \xHH.
void AppendEscapedName(std::string& out, std::string_view utf8);

// The most bytes that a byte takes escaped: \xHH.
inline constexpr std::size_t MostEscaped = 4;

// The digits of \xHH.
inline constexpr char HexDigits[] = "0123456789ABCDEF";

// Writes bytes as AppendEscaped says, at `at`, which has room for the most
// they can take; returns where they end.
inline char* PutEscaped(char* at, std::string_view bytes)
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
            *at++ = HexDigits[byte >> 4];
            *at++ = HexDigits[byte & 0xF];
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
template<typename TPut> inline void AppendPut(std::string& out, std::size_t most, TPut&& put)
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

// Bytes as a JSON string, quotes included, in UTF-8: each byte one
// character, as AppendEscaped shows it (Windows-1252's, and the five bytes
// the code page leaves undefined as the C1 controls of their numbers);
// control characters, the quote and the backslash as JSON's escapes. Each
// byte reads back as a character of its own: nothing is lost.
void AppendJsonBytes(std::string& out, std::string_view bytes);

// A name, text in UTF-8, as a JSON string: its characters as they are, a
// byte that is not UTF-8 as AppendEscapedName writes it (\xHH, read back
// with its backslash).
void AppendJsonName(std::string& out, std::string_view utf8);
