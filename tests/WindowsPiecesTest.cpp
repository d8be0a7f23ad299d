// The window's pieces that are Windows' own, checked in the Windows build.
#include "AnsiCodec.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Converts UTF-8 to UTF-16. Invalid input gives an empty string, because the call then returns 0,
// so a size check in a test also catches bad UTF-8.
std::wstring Wide(std::string_view utf8)
{
    // UTF-16 never needs more units than UTF-8 has bytes: the three bytes of U+20AC become one
    // unit. The extra unit keeps the output size above 0, which would only ask for the length.
    std::wstring wide(utf8.size() + 1, L'\0');
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
        static_cast<int>(utf8.size()), wide.data(), static_cast<int>(wide.size()));
    wide.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    return wide;
}

TEST(WindowsPieces, MainIconIsAResource)
{
    EXPECT_NE(::FindResourceW(nullptr, L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */), nullptr);
}

// Nothing lost or merged: every byte is exactly one valid character.
TEST(WindowsPieces, EachByteShowsAsOneCharacter)
{
    const auto& codec = TAnsiCodec::Instance();
    for (int byte = 0; byte < 256; ++byte) {
        const std::wstring shown = Wide(codec.Utf8(static_cast<unsigned char>(byte)));
        ASSERT_EQ(shown.size(), 1u) << "byte " << byte;
        if (byte < 0x80) {
            EXPECT_EQ(shown[0], static_cast<wchar_t>(byte));
        }
    }
}

TEST(WindowsPieces, AnsiCodePageIsUsed)
{
    char in = '\xe9';
    wchar_t expected = 0;
    // Windows itself supplies the expected character, so the comparison is not tied to one code
    // page.
    ASSERT_EQ(::MultiByteToWideChar(CP_ACP, 0, &in, 1, &expected, 1), 1);
    EXPECT_EQ(Wide(TAnsiCodec::Instance().Utf8(0xe9)), std::wstring(1, expected));
    // Code page 1252 puts the euro sign at 0x80 and assigns nothing to 0x81, which Windows maps to
    // the control character of the same number.
    if (::GetACP() == 1252) {
        EXPECT_EQ(Wide(TAnsiCodec::Instance().Utf8(0x80)), L"\u20ac");
        EXPECT_EQ(Wide(TAnsiCodec::Instance().Utf8(0x81)), L"\u0081");
    }
}

} // namespace
