// How the file's bytes show: one character each, in Windows-1252 or, on
// Windows, the system's ANSI code page.
#include "platform/AnsiCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// How many characters a UTF-8 text holds, or -1 when it is not UTF-8.
int CharacterCount(std::string_view utf8)
{
    int count = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Bytes 0x80 to 0xc1 cannot start a character: they are continuation bytes or leads of
        // overlong forms.
        const std::size_t length = lead < 0x80 ? 1
            : lead >= 0xf0                     ? 4
            : lead >= 0xe0                     ? 3
            : lead >= 0xc2                     ? 2
                                               : 0;
        // Checked before the loop below, which would otherwise read past the end of a character
        // cut short.
        if (length == 0 || i + length > utf8.size())
            return -1;
        for (std::size_t next = 1; next < length; ++next) {
            if ((static_cast<unsigned char>(utf8[i + next]) & 0xc0) != 0x80)
                return -1;
        }
        i += length;
        ++count;
    }
    return count;
}

// The table of expected characters holds only under this code page, so its tests ask here first
// and skip otherwise.
bool UsesWindows1252()
{
#ifdef _WIN32
    return ::GetACP() == 1252;
#else
    return true;
#endif
}

// Nothing lost or merged: every byte is exactly one valid character, and
// ASCII is itself.
TEST(AnsiCodec, EachByteShowsAsOneCharacter)
{
    const auto& codec = TAnsiCodec::Instance();
    // An int, because an unsigned char would wrap from 255 to 0 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) {
        const auto shown = codec.Utf8(static_cast<unsigned char>(byte));
        ASSERT_EQ(CharacterCount(shown), 1) << "byte " << byte;
        if (byte < 0x80) {
            // Built by count and character, so that byte 0 gives a string of length one, not an
            // empty one.
            EXPECT_EQ(shown, std::string(1, static_cast<char>(byte)));
        }
    }
}

// Name becomes part of the test's name, so it must be unique and hold only letters and digits.
struct TByteCase {
    const char* Name;
    unsigned char Byte;
    std::string_view Utf8;
};

class AnsiCodecWindows1252 : public testing::TestWithParam<TByteCase> { };

TEST_P(AnsiCodecWindows1252, ShowsTheCodePagesCharacter)
{
    if (!UsesWindows1252())
        GTEST_SKIP() << "the system's ANSI code page is not Windows-1252";
    EXPECT_EQ(TAnsiCodec::Instance().Utf8(GetParam().Byte), GetParam().Utf8);
}

// Undefined bytes are expected as the control character of the same number. Nul needs its explicit
// length, as a view made from the bare literal would end at the zero and be empty.
INSTANTIATE_TEST_SUITE_P(Bytes, AnsiCodecWindows1252,
    testing::Values(TByteCase {"Euro", 0x80, "\u20ac"}, TByteCase {"Undefined81", 0x81, "\u0081"},
        TByteCase {"Ellipsis", 0x85, "\u2026"}, TByteCase {"Undefined9D", 0x9d, "\u009d"},
        TByteCase {"LowerYDiaeresis", 0xff, "\u00ff"}, TByteCase {"EAcute", 0xe9, "\u00e9"},
        TByteCase {"NoBreakSpace", 0xa0, "\u00a0"}, TByteCase {"Nul", 0x00, std::string_view("\0", 1)}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(AnsiCodec, AppendsOneCharacterPerByte)
{
    std::string out = "x";
    // The space ends the hex escape, which would otherwise take in the B as another digit. The
    // five characters are x, A, the one for 0xe9, the space and B.
    TAnsiCodec::Instance().AppendUtf8(out, "A\xe9 B");
    EXPECT_EQ(CharacterCount(out), 5);
    // The x shows that the text already in the string is kept.
    EXPECT_EQ(out.substr(0, 2), "xA");
}

#ifdef _WIN32
TEST(AnsiCodec, UsesTheSystemsAnsiCodePage)
{
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const char in = static_cast<char>(byte);
        wchar_t expected = 0;
        if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &in, 1, &expected, 1) != 1)
            continue; // undefined there: shown as the control character of that number
        // Room for more than one unit lets a result that is too long show up as a wrong count, not
        // as a failed conversion.
        wchar_t shown[4] = {};
        const auto utf8 = TAnsiCodec::Instance().Utf8(static_cast<unsigned char>(byte));
        ASSERT_EQ(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), shown, 4), 1);
        EXPECT_EQ(shown[0], expected) << "byte " << byte;
    }
}
#endif

} // namespace
