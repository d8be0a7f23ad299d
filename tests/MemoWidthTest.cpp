// How wide a box's text is, which decides whether the box wraps, counted
// without a window.
#include "boxes/Memo.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {
// Each byte a letter wide, but control bytes, which show as a named box.
std::array<int, 256> Widths()
{
    std::array<int, 256> widths {};
    widths.fill(7);
    for (int byte = 0; byte < 0x20; ++byte)
        widths[static_cast<std::size_t>(byte)] = 30;
    return widths;
}
} // namespace

TEST(MemoWidth, TheWidestLineOfSeveralWithLfInside)
{
    const std::array<int, 256> widths = Widths();
    EXPECT_EQ(TMemo::WidestLine("", widths), 0);
    EXPECT_EQ(TMemo::WidestLine("ab\nabcd\n", widths), 28);
    EXPECT_EQ(TMemo::WidestLine("a\x01\nab", widths), 37);
    EXPECT_EQ(TMemo::WidestLine("ab\nabc", widths), 21);
}

// A line of 100 million named control bytes is 3 billion pixels wide, past
// what an int counts: it is as wide as the widest, not negative.
TEST(MemoWidth, ALineTooWideToCountIsTheWidest)
{
    const std::array<int, 256> widths = Widths();
    const std::string line(100'000'000, '\x01');
    EXPECT_EQ(TMemo::WidestLine(line, widths), TMemo::Widest);
    EXPECT_EQ(TMemo::WidestLine("ab\n" + line + "\nab", widths), TMemo::Widest);
}
