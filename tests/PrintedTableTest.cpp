// How a printed cell splits a line and wraps its text, with no printer.
#include "tasks/PrintTask.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace std::literals;

namespace {

// A wrapped cell as text: its printed lines one a row, each control
// character's name in brackets.
std::string Shown(const std::vector<TPrintedTable::TLine>& lines)
{
    std::string text;
    for (const TPrintedTable::TLine& line : lines) {
        // Comparing addresses finds the first line without an index. The line feed goes between
        // lines, so an empty last line still shows as a trailing one.
        if (&line != &lines.front())
            text += '\n';
        for (const TPrintedTable::TRun& run : line) {
            // The brackets tell a control character's name from the same letters in the text.
            const QString shown = run.Control ? QStringLiteral("[%1]").arg(run.Text) : run.Text;
            text.append(shown.toStdString());
        }
    }
    return text;
}

struct TWrapCase {
    const char* Name;
    std::u16string_view Text;
    int Width;
    const char* Printed;
};

class TWrap : public testing::TestWithParam<TWrapCase> { };

TEST_P(TWrap, Cells)
{
    const TWrapCase& c = GetParam();
    // The view is built from pointer and length, so a NUL inside the text does not end it.
    EXPECT_EQ(Shown(TPrintedTable::Wrap(
                  QStringView(c.Text.data(), static_cast<qsizetype>(c.Text.size())), c.Width)),
        c.Printed);
}

// A tab fills up to the next multiple of eight: after a it adds seven spaces, at column 8 a full
// eight, and in a cell of four it stops at the edge, which sends the x to the next line. After abc
// one column of four is left, too few for ESC, so the name moves down whole. Widths below four
// count as four.
INSTANTIATE_TEST_SUITE_P(PrintedTable, TWrap,
    testing::Values(TWrapCase {"Fits", u"12 3F", 10, "12 3F"}, TWrapCase {"Empty", u"", 10, ""},
        TWrapCase {"ExactlyTheWidth", u"abcd", 4, "abcd"},
        TWrapCase {"LongWrapsAtTheWidth", u"abcdefghij", 4, "abcd\nefgh\nij"},
        TWrapCase {"NarrowerThanFourIsFour", u"abcdef", 1, "abcd\nef"},
        TWrapCase {"LineFeedStartsALine", u"a\nb", 10, "a\nb"},
        TWrapCase {"LineFeedAtTheEnd", u"a\n", 10, "a\n"},
        TWrapCase {"TabToTheNextEight", u"a\tb", 20, "a       b"},
        TWrapCase {"TabAtAnEight", u"abcdefgh\tb", 20, "abcdefgh        b"},
        TWrapCase {"TabNoWiderThanTheCell", u"\tx", 4, "    \nx"},
        TWrapCase {"ControlByItsName", u"a\u0001b", 10, "a[SOH]b"},
        TWrapCase {"NulAndDelete", u"\0\u007F"sv, 10, "[NUL][DEL]"},
        TWrapCase {
            "UndefinedWindowsBytes", u"\u0081\u008D\u008F\u0090\u009D", 40, "[HOP][RI][SS3][DCS][OSC]"},
        TWrapCase {"NameKeptWhole", u"abc\u001B", 4, "abc\n[ESC]"},
        TWrapCase {"PastLatinAsItIs", u"\u00e9\u20ac", 10, "\xC3\xA9\xE2\x82\xAC"}),
    [](const testing::TestParamInfo<TWrapCase>& info) { return std::string(info.param.Name); });

struct TSplitCase {
    const char* Name;
    const char16_t* Line;
    const char16_t* Address;
    const char16_t* Data;
};

class TSplit : public testing::TestWithParam<TSplitCase> { };

TEST_P(TSplit, AsTheListingSplits)
{
    const TSplitCase& c = GetParam();
    // Views own no text; what Split puts here is valid only while the line it was given exists.
    QStringView address;
    QStringView data;
    TPrintedTable::Split(QStringView(c.Line), address, data);
    EXPECT_EQ(address.toString(), QString::fromUtf16(c.Address));
    EXPECT_EQ(data.toString(), QString::fromUtf16(c.Data));
}

// The first space belongs to neither part, and later ones stay in the data: 12 3F 4 gives 12 and
// 3F 4. Without a space the whole line goes to both, and with a space in front both are empty. A
// line feed does not split.
INSTANTIATE_TEST_SUITE_P(PrintedTable, TSplit,
    testing::Values(TSplitCase {"AtTheFirstSpace", u"12 3F 4", u"12", u"3F 4"},
        TSplitCase {"NoSpaceIsBoth", u"12", u"12", u"12"}, TSplitCase {"SpaceLast", u"12 ", u"12", u""},
        TSplitCase {"SpaceFirstIsNeither", u" 3F", u"", u""}, TSplitCase {"Empty", u"", u"", u""},
        TSplitCase {"LineFeedInside", u"00\n05 D", u"00\n05", u"D"}),
    [](const testing::TestParamInfo<TSplitCase>& info) { return std::string(info.param.Name); });

} // namespace
