#pragma once

#include "platform/AnsiCodec.h"

#include <QString>

#include <string>
#include <string_view>

// A file's bytes as the window shows them, a character a byte (TAnsiCodec):
// the boxes take the same conversion as UTF-8 bytes (TAnsiCodec::Utf8), and
// the comparison's table, its copy and its print take this.
inline QString ShownText(std::string_view bytes)
{
    std::string buffer;
    const std::string_view text = TAnsiCodec::Instance().Utf8(bytes, buffer);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
