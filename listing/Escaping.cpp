#include "Escaping.h"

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
                out += HexDigits[byte >> 4];
                out += HexDigits[byte & 0xF];
            } else {
                AppendEscaped(out, utf8.substr(i, 1));
            }
            ++i;
        }
    }
}

namespace {
// A character below 0x100 as \u00HH.
void AppendJsonEscape(std::string& out, unsigned char byte)
{
    out += "\\u00";
    out += HexDigits[byte >> 4];
    out += HexDigits[byte & 0xF];
}

// A character below 0x80 as JSON's string escapes have it, or itself.
void AppendJsonAscii(std::string& out, char c)
{
    switch (c) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
        AppendJsonEscape(out, byte);
    } else {
        out += c;
    }
}
} // namespace

void AppendJsonBytes(std::string& out, std::string_view bytes)
{
    out += '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            AppendJsonAscii(out, c);
            continue;
        }
        const char16_t character = Windows1252::Character(byte);
        if (character == 0) {
            AppendJsonEscape(out, byte);
        } else {
            Windows1252::AppendUtf8(out, character);
        }
    }
    out += '"';
}

void AppendJsonName(std::string& out, std::string_view utf8)
{
    std::string shown;
    AppendEscapedName(shown, utf8);
    // What AppendEscapedName leaves of ASCII is escaped already (\t, \\):
    // as text, each of its characters is the JSON string's.
    out += '"';
    for (const char c : shown) {
        if (static_cast<unsigned char>(c) < 0x80)
            AppendJsonAscii(out, c);
        else
            out += c;
    }
    out += '"';
}
