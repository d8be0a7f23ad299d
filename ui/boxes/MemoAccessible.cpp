/*
 * Answers assistive tools that read or edit a TMemo, translating between their character offsets
 * and the editor's byte positions in UTF-8. Offsets in a request go through PositionOf, the editor
 * is then asked by messages that count in bytes, and positions in the answer go back through
 * OffsetOf. The calls for the text before, at and after an offset share Around, which finds the
 * piece, and Answer, which reports it. No text or offset is kept here: the box is asked anew each
 * time. Deleting and inserting both end in replaceText.
 */
#include "boxes/MemoAccessible.h"

#include "boxes/Memo.h"

#include <QFontMetrics>

#include <algorithm>

TMemoAccessible::TMemoAccessible(TMemo* memo) : QAccessibleWidget(memo, QAccessible::EditableText)
{
}

TMemo& TMemoAccessible::Memo() const
{
    // The constructor takes nothing but a TMemo, so the cast holds.
    return *static_cast<TMemo*>(widget());
}

QAccessible::State TMemoAccessible::state() const
{
    // The base fills in what holds for any widget, such as the focus; readOnly and editable are
    // then set as opposites.
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.selectableText = true;
    state.readOnly = Memo().isReadOnly();
    state.editable = !state.readOnly;
    return state;
}

// Each text interface is a base class with its own address within the object: the cast to it must
// come before the pointer turns into void*, or the caller would use the wrong base.
void* TMemoAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface && !Memo().isReadOnly())
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// With a first row "é" and a second row "ab", position 4 is just before b: row 1 starts at byte 3
// and at character 2, one character lies between bytes 3 and 4, so the offset is 3.
int TMemoAccessible::OffsetOf(std::intptr_t position) const
{
    TMemo& memo = Memo();
    if (memo.AsciiOnly())
        return static_cast<int>(position);
    // Offsets count characters; with an index of where each row starts in
    // them, turning a position into one counts within a row only, not from
    // the start of a box that may hold a whole large file.
    memo.KeepCharacterIndex();
    const std::intptr_t row =
        memo.Call(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<std::uintptr_t>(position));
    const std::intptr_t rowOffset = memo.Call(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE,
        static_cast<std::uintptr_t>(row), QsciScintillaBase::SC_LINECHARACTERINDEX_UTF32);
    const std::intptr_t rowStart =
        memo.Call(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<std::uintptr_t>(row));
    return static_cast<int>(rowOffset +
        memo.Call(QsciScintillaBase::SCI_COUNTCHARACTERS, static_cast<std::uintptr_t>(rowStart), position));
}

// An offset of -1 asks for the end of the text and is no failure. The character count itself is
// accepted too, as the place after the last character.
std::intptr_t TMemoAccessible::PositionOf(int offset) const
{
    TMemo& memo = Memo();
    const std::intptr_t length = memo.Call(QsciScintillaBase::SCI_GETLENGTH);
    if (offset == -1)
        return length;
    // In a box that is not all ASCII, OffsetOf also has the editor keep the index that the
    // messages below rely on, so this check must stay ahead of them.
    if (offset < 0 || offset > OffsetOf(length))
        return -1;
    if (memo.AsciiOnly())
        return offset;
    const std::intptr_t row = memo.Call(QsciScintillaBase::SCI_LINEFROMINDEXPOSITION,
        static_cast<std::uintptr_t>(offset), QsciScintillaBase::SC_LINECHARACTERINDEX_UTF32);
    const std::intptr_t rowOffset = memo.Call(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE,
        static_cast<std::uintptr_t>(row), QsciScintillaBase::SC_LINECHARACTERINDEX_UTF32);
    const std::intptr_t rowStart =
        memo.Call(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<std::uintptr_t>(row));
    // Offset 3 in the example of OffsetOf: row 1 starts at character 2 and byte 3, and one
    // character on from there is position 4.
    return memo.Call(
        QsciScintillaBase::SCI_POSITIONRELATIVE, static_cast<std::uintptr_t>(rowStart), offset - rowOffset);
}

TMemoAccessible::TRange TMemoAccessible::Around(
    std::intptr_t position, QAccessible::TextBoundaryType boundaryType) const
{
    const TMemo& memo = Memo();
    const std::intptr_t length = memo.Call(QsciScintillaBase::SCI_GETLENGTH);
    const auto at = static_cast<std::uintptr_t>(position);
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        // At the end of the text there is no character left, and the range is empty.
        return {position, std::min(length, memo.Call(QsciScintillaBase::SCI_POSITIONAFTER, at))};
    case QAccessible::WordBoundary: {
        // With true the search passes over word characters only, so start and end are equal where
        // no word touches the position.
        const std::intptr_t start = memo.Call(QsciScintillaBase::SCI_WORDSTARTPOSITION, at, true);
        const std::intptr_t end = memo.Call(QsciScintillaBase::SCI_WORDENDPOSITION, at, true);
        if (start < end)
            return {start, end};
        // Between words: the spaces and signs up to the next one.
        return {position,
            std::max(
                position, std::min(length, memo.Call(QsciScintillaBase::SCI_WORDENDPOSITION, at, false)))};
    }
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary: {
        // A row, with the line break that ends it: an entry of the listing,
        // or a part of one that holds an LF.
        const std::intptr_t row = memo.Call(QsciScintillaBase::SCI_LINEFROMPOSITION, at);
        // The editor puts the start of the row after the last one at the end of the text, so a
        // last row without a line break ends there.
        return {memo.Call(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<std::uintptr_t>(row)),
            std::min(length,
                memo.Call(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<std::uintptr_t>(row + 1)))};
    }
    case QAccessible::NoBoundary:
        break;
    }
    return {0, length};
}

QString TMemoAccessible::Answer(TRange range, int* startOffset, int* endOffset) const
{
    *startOffset = OffsetOf(range.Start);
    *endOffset = OffsetOf(range.End);
    // Reading by the offsets just reported keeps the text and the offsets in step.
    return text(*startOffset, *endOffset);
}

void TMemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // The box reports one selection at most, number 0; for another number, or with nothing
    // selected, both offsets stay 0.
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = OffsetOf(Memo().Call(QsciScintillaBase::SCI_GETSELECTIONSTART));
    *endOffset = OffsetOf(Memo().Call(QsciScintillaBase::SCI_GETSELECTIONEND));
}

int TMemoAccessible::selectionCount() const
{
    return Memo().Call(QsciScintillaBase::SCI_GETSELECTIONEMPTY) ? 0 : 1;
}

void TMemoAccessible::addSelection(int startOffset, int endOffset)
{
    // There is one selection to give, so adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

void TMemoAccessible::removeSelection(int selectionIndex)
{
    // The selection collapses at the caret, which stays where it is.
    if (selectionIndex == 0)
        Memo().Call(QsciScintillaBase::SCI_SETEMPTYSELECTION,
            static_cast<std::uintptr_t>(Memo().Call(QsciScintillaBase::SCI_GETCURRENTPOS)));
}

void TMemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    const std::intptr_t start = PositionOf(startOffset);
    const std::intptr_t end = PositionOf(endOffset);
    // A -1 from PositionOf must not reach SCI_SETSEL, which takes a negative start as a wish to
    // drop the selection and a negative end as the end of the text.
    if (selectionIndex != 0 || start < 0 || end < 0)
        return;
    Memo().Call(QsciScintillaBase::SCI_SETSEL, static_cast<std::uintptr_t>(start), end);
}

int TMemoAccessible::cursorPosition() const
{
    return OffsetOf(Memo().Call(QsciScintillaBase::SCI_GETCURRENTPOS));
}

void TMemoAccessible::setCursorPosition(int position)
{
    const std::intptr_t at = PositionOf(position);
    if (at >= 0)
        Memo().Call(QsciScintillaBase::SCI_GOTOPOS, static_cast<std::uintptr_t>(at));
}

QString TMemoAccessible::text(int startOffset, int endOffset) const
{
    const std::intptr_t start = PositionOf(startOffset);
    const std::intptr_t end = PositionOf(endOffset);
    if (start < 0 || end <= start)
        return {};
    // The pointer leads into the editor's own memory and holds only until the text changes, so the
    // bytes are copied at once. The length passed is in bytes, not characters.
    const auto* bytes = reinterpret_cast<const char*>(
        Memo().Call(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<std::uintptr_t>(start), end - start));
    return QString::fromUtf8(bytes, end - start);
}

// Finds the piece around the offset, then the piece around the character just before it. In "ab",
// LF, "cd", LF, the row around offset 4 starts at 3; the position before that is 2, whose row is
// "ab" with its LF, offsets 0 to 3.
QString TMemoAccessible::textBeforeOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    const std::intptr_t position = PositionOf(offset);
    if (position < 0)
        return {};
    const TRange here = Around(position, boundaryType);
    if (here.Start == 0)
        return {};
    return Answer(
        Around(Memo().Call(QsciScintillaBase::SCI_POSITIONBEFORE, static_cast<std::uintptr_t>(here.Start)),
            boundaryType),
        startOffset, endOffset);
}

QString TMemoAccessible::textAfterOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    const std::intptr_t position = PositionOf(offset);
    if (position < 0)
        return {};
    const TRange here = Around(position, boundaryType);
    // The piece that reaches the end of the text has none after it; the offsets then stay -1.
    if (here.End >= Memo().Call(QsciScintillaBase::SCI_GETLENGTH) || here.End <= position)
        return {};
    return Answer(Around(here.End, boundaryType), startOffset, endOffset);
}

QString TMemoAccessible::textAtOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    const std::intptr_t position = PositionOf(offset);
    if (position < 0)
        return {};
    return Answer(Around(position, boundaryType), startOffset, endOffset);
}

int TMemoAccessible::characterCount() const
{
    return OffsetOf(Memo().Call(QsciScintillaBase::SCI_GETLENGTH));
}

QRect TMemoAccessible::characterRect(int offset) const
{
    const std::intptr_t position = PositionOf(offset);
    if (position < 0)
        return {};
    const TMemo& memo = Memo();
    const auto at = static_cast<std::uintptr_t>(position);
    const auto x = static_cast<int>(memo.Call(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, position));
    const auto y = static_cast<int>(memo.Call(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, position));
    const std::intptr_t after = memo.Call(QsciScintillaBase::SCI_POSITIONAFTER, at);
    const auto afterX = static_cast<int>(memo.Call(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, after));
    // The next character's place gives the width: from x 50 to 58 is 8 pixels. After a line break,
    // or where the text wraps, the next one starts further left, and at the end of the text it is
    // the same place; an average character's width stands in there.
    const int width = afterX > x ? afterX - x : QFontMetrics(memo.font()).averageCharWidth();
    const auto height = static_cast<int>(memo.Call(QsciScintillaBase::SCI_TEXTHEIGHT,
        static_cast<std::uintptr_t>(memo.Call(QsciScintillaBase::SCI_LINEFROMPOSITION, at))));
    return {memo.viewport()->mapToGlobal(QPoint(x, y)), QSize(width, height)};
}

int TMemoAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint inside = Memo().viewport()->mapFromGlobal(point);
    // The CLOSE form of the message answers -1 for a point away from any character, where the
    // plain one would give the nearest position.
    const std::intptr_t position = Memo().Call(
        QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE, static_cast<std::uintptr_t>(inside.x()), inside.y());
    return position < 0 ? -1 : OffsetOf(position);
}

void TMemoAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    const std::intptr_t start = PositionOf(startIndex);
    const std::intptr_t end = PositionOf(endIndex);
    // The second argument has priority: when the range does not fit in the box, its start is the
    // part shown.
    if (start >= 0 && end >= 0)
        Memo().Call(QsciScintillaBase::SCI_SCROLLRANGE, static_cast<std::uintptr_t>(end), start);
}

QString TMemoAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // Plain text: the same, that is none, all through.
    (void)offset;
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void TMemoAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void TMemoAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void TMemoAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    const std::intptr_t start = PositionOf(startOffset);
    const std::intptr_t end = PositionOf(endOffset);
    // Checked here as well as in interface_cast, since a tool may still hold the editing interface
    // after the box has become read-only. Equal ends pass: that is an insertion.
    if (Memo().isReadOnly() || start < 0 || end < start)
        return;
    // As the user's own edit: it can be undone, and the box leaves the link.
    const QByteArray bytes = text.toUtf8();
    // The target is a range apart from the selection, so the replacement need not select anything
    // first. The length is given in bytes, and an empty text just deletes.
    Memo().Call(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<std::uintptr_t>(start), end);
    Memo().Call(QsciScintillaBase::SCI_REPLACETARGET, static_cast<std::uintptr_t>(bytes.size()),
        reinterpret_cast<std::intptr_t>(bytes.constData()));
}
