/*
 * Paints difference marks on the rows a box has on the screen, using two editor indicators. Show
 * stores the function that classifies a row; Update asks it about the visible rows, compares the
 * answers with the last ones and repaints only when they differ. The box's signals run Update
 * again as other rows come into view, and forget the last answers when the text is cleared.
 */
#include "boxes/DifferenceMarks.h"

#include "boxes/Memo.h"

#include <algorithm>

namespace {
constexpr int ChangedIndicator = QsciScintillaBase::INDIC_CONTAINER + 1;
constexpr int AddedIndicator = QsciScintillaBase::INDIC_CONTAINER + 2;
// Scintilla reads colours as 0xBBGGRR, so this is blue B0, green 40, red 00.
constexpr long ChangedColour = 0xB04000; // blue
constexpr long AddedColour = 0x208020; // green
} // namespace

TDifferenceMarks::TDifferenceMarks(TMemo& box) : QObject(&box), box_(box)
{
    box.SendScintilla(
        QsciScintillaBase::SCI_INDICSETSTYLE, ChangedIndicator, QsciScintillaBase::INDIC_COMPOSITIONTHICK);
    box.SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, ChangedIndicator, ChangedColour);
    box.SendScintilla(
        QsciScintillaBase::SCI_INDICSETSTYLE, AddedIndicator, QsciScintillaBase::INDIC_STRAIGHTBOX);
    box.SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, AddedIndicator, AddedColour);
    box.SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, AddedIndicator, 40);
    box.SendScintilla(QsciScintillaBase::SCI_INDICSETOUTLINEALPHA, AddedIndicator, 255);
    box.SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, AddedIndicator, true);
    connect(&box, &TMemo::RowsShownChanged, this, &TDifferenceMarks::Update);
    // The marks went with the text.
    connect(&box, &TMemo::Cleared, this, [this] { shown_.clear(); });
}

TDifferenceMarks* TDifferenceMarks::Of(const TMemo& box)
{
    // Found because the constructor makes the box its parent; null when the box has no marks
    // object.
    return box.findChild<TDifferenceMarks*>(QString(), Qt::FindDirectChildrenOnly);
}

void TDifferenceMarks::Show(TDifferenceAt differenceAt)
{
    differenceAt_ = std::move(differenceAt);
    Update();
}

void TDifferenceMarks::Update()
{
    // With no function but old marks left, the work goes on, so that an empty function wipes them.
    if (!differenceAt_ && shown_.empty())
        return;
    std::vector<std::pair<std::size_t, TDifference>> shown;
    if (differenceAt_) {
        const auto [first, last] = box_.RowsShown();
        for (std::size_t row = first; row < last; ++row) {
            if (const TDifference kind = differenceAt_(row); kind != TDifference::None)
                shown.emplace_back(row, kind);
        }
    }
    if (shown == shown_)
        return;
    // Over the whole text, which only ever holds a screen's marks: an edit
    // may have moved the old ones.
    const std::size_t length = box_.Length();
    for (const int indicator : {ChangedIndicator, AddedIndicator})
        box_.FillIndicator(indicator, 0, length, false);
    for (const auto& [row, kind] : shown) {
        const std::size_t start = box_.RowStart(row);
        const std::size_t end = box_.RowEnd(row);
        // An empty row is marked by its line break.
        const std::size_t until = end > start ? end : std::min(end + 1, length);
        // An empty row at the very end of the text has no line break to paint: with start, end and
        // length all 10, until stays 10 and the row is skipped, though shown_ still lists it.
        if (until > start)
            box_.FillIndicator(
                kind == TDifference::Changed ? ChangedIndicator : AddedIndicator, start, until, true);
    }
    shown_ = std::move(shown);
}

std::vector<std::pair<std::size_t, TDifferenceMarks::TDifference>> TDifferenceMarks::Marked() const
{
    std::vector<std::pair<std::size_t, TDifference>> marked;
    for (const auto& [indicator, kind] : {std::pair {ChangedIndicator, TDifference::Changed},
             std::pair {AddedIndicator, TDifference::Added}}) {
        for (const auto& [first, last] : box_.IndicatorRows(indicator)) {
            for (std::size_t row = first; row <= last; ++row)
                marked.emplace_back(row, kind);
        }
    }
    // The changed rows were gathered before the added ones, so changed 8 and added 3 have to be
    // put in row order here.
    std::sort(marked.begin(), marked.end());
    return marked;
}
