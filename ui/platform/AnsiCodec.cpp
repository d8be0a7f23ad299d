#include "platform/AnsiCodec.h"

#include "Windows1252.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {
char16_t DecodeByte(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
#ifdef _WIN32
    // A double-byte code page has no one-byte meaning for a lead byte; those
    // fall back like undefined bytes do.
    const char in = static_cast<char>(byte);
    wchar_t out[2] = {};
    if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &in, 1, out, 2) == 1)
        return static_cast<char16_t>(out[0]);
    return byte;
#else
    const char16_t character = Windows1252::Character(byte);
    return character != 0 ? character : byte;
#endif
}
} // namespace

const TAnsiCodec& TAnsiCodec::Instance()
{
    static const TAnsiCodec codec;
    return codec;
}

TAnsiCodec::TAnsiCodec()
{
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::string utf8;
        Windows1252::AppendUtf8(utf8, DecodeByte(static_cast<unsigned char>(byte)));
        auto& sequence = table_[byte];
        std::copy(utf8.begin(), utf8.end(), sequence.Bytes);
        sequence.Size = static_cast<unsigned char>(utf8.size());
    }
}

std::string_view TAnsiCodec::Utf8(std::string_view bytes, std::string& buffer) const
{
    // No early exit, so that the loop runs many bytes at a time.
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    if (any < 0x80)
        return bytes;
    buffer.clear();
    AppendUtf8(buffer, bytes);
    return buffer;
}

void TAnsiCodec::AppendUtf8(std::string& out, std::string_view bytes) const
{
    // Runs of ASCII, the bulk of a configuration file, are copied whole.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80)
            continue;
        out.append(bytes.data() + runStart, i - runStart);
        const auto& sequence = table_[byte];
        out.append(sequence.Bytes, sequence.Size);
        runStart = i + 1;
    }
    out.append(bytes.data() + runStart, bytes.size() - runStart);
}
