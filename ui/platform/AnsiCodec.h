#pragma once

#include <array>
#include <string>
#include <string_view>

// Turns the file's 8-bit bytes into UTF-8 for display, one character per
// byte so that nothing is lost or merged: the system's ANSI code page on
// Windows, Windows-1252 elsewhere. Bytes the code page leaves undefined show
// as the control character of the same number.
class TAnsiCodec {
public:
    static const TAnsiCodec& Instance();

    void AppendUtf8(std::string& out, std::string_view bytes) const;
    // The bytes as UTF-8: themselves when they are all ASCII, as they mostly
    // are, or else converted into `buffer`.
    std::string_view Utf8(std::string_view bytes, std::string& buffer) const;
    // What one byte shows as.
    std::string_view Utf8(unsigned char byte) const { return {table_[byte].Bytes, table_[byte].Size}; }

private:
    TAnsiCodec();

    struct TSequence {
        char Bytes[4];
        unsigned char Size;
    };
    std::array<TSequence, 256> table_ {};
};
