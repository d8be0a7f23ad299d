#include "AnsiCodec.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <QStringDecoder>
#endif

namespace {
char32_t DecodeByte(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
#ifdef _WIN32
    // A double-byte code page has no one-byte meaning for a lead byte; those
    // fall back like undefined bytes do.
    const char in = static_cast<char>(byte);
    wchar_t out[2] = {};
    if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &in, 1, out, 2) == 1)
        return out[0];
#else
    QStringDecoder decoder("windows-1252");
    const char in = static_cast<char>(byte);
    const QString out = decoder(QByteArrayView(&in, 1));
    if (decoder.isValid() && !decoder.hasError() && out.size() == 1 && out[0] != QChar::ReplacementCharacter)
        return out[0].unicode();
#endif
    return byte;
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
        const char32_t c = DecodeByte(static_cast<unsigned char>(byte));
        auto& sequence = table_[byte];
        if (c < 0x80) {
            sequence = {{static_cast<char>(c)}, 1};
        } else if (c < 0x800) {
            sequence = {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))}, 2};
        } else {
            sequence = {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                            static_cast<char>(0x80 | (c & 0x3F))},
                3};
        }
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
