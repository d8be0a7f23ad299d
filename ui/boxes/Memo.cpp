#include "boxes/Memo.h"

#include "boxes/MemoAccessible.h"
#include "platform/AccessibleAs.h"
#include "platform/AnsiCodec.h"
#include "platform/Application.h"
#include "platform/ShownText.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QWheelEvent>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <algorithm>
#include <stdexcept>

namespace {
// Modifications that the program makes itself go past read-only and undo,
// and raise no notification: QScintilla (2.13) would copy the text for its
// signal and, for assistive tools, turn it into UTF-16 and count the
// characters before it.
class TProgramEdit {
public:
    explicit TProgramEdit(QsciScintilla& editor)
        : editor_(editor),
          readOnly_(editor.isReadOnly()),
          events_(editor.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK))
    {
        editor_.SendScintilla(QsciScintillaBase::SCI_SETREADONLY, false);
        editor_.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, false);
        editor_.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    }
    ~TProgramEdit()
    {
        editor_.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, events_);
        editor_.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        editor_.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, true);
        editor_.SendScintilla(QsciScintillaBase::SCI_SETREADONLY, readOnly_);
    }
    TProgramEdit(const TProgramEdit&) = delete;
    TProgramEdit& operator=(const TProgramEdit&) = delete;

private:
    QsciScintilla& editor_;
    bool readOnly_;
    long events_;
};

// The link's mark: a box behind the text of the rows, in a colour of its own,
// light enough that a selection shows through it.
constexpr int MarkIndicator = QsciScintillaBase::INDIC_CONTAINER;
constexpr long MarkColour = 0x40B0FF; // Scintilla's 0xBBGGRR: amber
constexpr long MarkAlpha = 120;

// An event tells assistive tools of at most this many characters of text;
// they read the rest from the box. A whole large box would make a message
// larger than D-Bus carries (128 MiB), and the accessibility bus would then
// drop the program.
constexpr int ToldText = 1 << 20;

// A box told the share of a load it holds makes room for a little more than
// the whole, so that lines a bit longer near the end still fit.
constexpr double RoomMargin = 1.0 + 1.0 / 64;
} // namespace

TMemo::TMemo(QWidget* parent)
    : QsciScintilla(parent),
      direct_(reinterpret_cast<TDirectFunction>(SendScintillaPtrResult(SCI_GETDIRECTFUNCTION))),
      directPointer_(SendScintillaPtrResult(SCI_GETDIRECTPOINTER))
{
    AccessibleAs<TMemo, TMemoAccessible>();
    UseDocumentWithoutStyles();
    MeasureBytes();
    SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
    SendScintilla(SCI_SETEOLMODE, SC_EOL_LF);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    setFolding(NoFoldStyle);
    setCaretLineVisible(false);
    setBraceMatching(NoBraceMatch);
    setAutoIndent(false);
    SendScintilla(SCI_SETHSCROLLBAR, false);
    SendScintilla(SCI_SETVSCROLLBAR, false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWrapMode(WrapNone);
    setWrapVisualFlags(WrapFlagNone);
    // QScintilla (2.13) shows annotations by default, which has the editor
    // work out the height of every line that an append adds.
    setAnnotationDisplay(AnnotationHidden);
    KeepPlainKeys();
    SendScintilla(SCI_INDICSETSTYLE, MarkIndicator, INDIC_FULLBOX);
    SendScintilla(SCI_INDICSETFORE, MarkIndicator, MarkColour);
    SendScintilla(SCI_INDICSETALPHA, MarkIndicator, MarkAlpha);
    SendScintilla(SCI_INDICSETOUTLINEALPHA, MarkIndicator, MarkAlpha);
    SendScintilla(SCI_INDICSETUNDER, MarkIndicator, true);
    // Whatever else moves the caret (a selection made by the program, an
    // edit) is seen when the editor next updates.
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) {
        Guarded([this] {
            NoteCaret();
            TellCaret();
            emit RowsShownChanged();
        });
    });
    // Typing may make a line wide enough to wrap.
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
        [this](int position, int modificationType, const char* text, int length, int, int, int, int, int,
            int) { Guarded([&] { OnModified(position, modificationType, text, length); }); });
}

void TMemo::KeepPlainKeys()
{
    // The keys of a plain multi-line text box, each with what the editor
    // does for it. The editor's other command keys (a line duplicated, cut,
    // deleted or swapped, a case changed, a zoom of this box alone, a
    // rectangular selection) would change the user's text where a text box
    // changes nothing, and would keep the window's own keys (Ctrl+D, the
    // zoom keys, Escape) from reaching it: they are all let go first.
    constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
    constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
    constexpr Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const struct {
        QsciCommand::Command Command;
        QKeyCombination Key;
        QKeyCombination Alternate = {};
    } kept[] {
        {QsciCommand::CharLeft, Qt::Key_Left},
        {QsciCommand::CharLeftExtend, Shift | Qt::Key_Left},
        {QsciCommand::CharRight, Qt::Key_Right},
        {QsciCommand::CharRightExtend, Shift | Qt::Key_Right},
        {QsciCommand::WordLeft, Ctrl | Qt::Key_Left},
        {QsciCommand::WordLeftExtend, CtrlShift | Qt::Key_Left},
        {QsciCommand::WordRight, Ctrl | Qt::Key_Right},
        {QsciCommand::WordRightExtend, CtrlShift | Qt::Key_Right},
        {QsciCommand::LineUp, Qt::Key_Up},
        {QsciCommand::LineUpExtend, Shift | Qt::Key_Up},
        {QsciCommand::LineDown, Qt::Key_Down},
        {QsciCommand::LineDownExtend, Shift | Qt::Key_Down},
        {QsciCommand::LineScrollUp, Ctrl | Qt::Key_Up},
        {QsciCommand::LineScrollDown, Ctrl | Qt::Key_Down},
        // A text box's Home and End are those of the row as it shows.
        {QsciCommand::HomeDisplay, Qt::Key_Home},
        {QsciCommand::HomeDisplayExtend, Shift | Qt::Key_Home},
        {QsciCommand::LineEndDisplay, Qt::Key_End},
        {QsciCommand::LineEndDisplayExtend, Shift | Qt::Key_End},
        {QsciCommand::DocumentStart, Ctrl | Qt::Key_Home},
        {QsciCommand::DocumentStartExtend, CtrlShift | Qt::Key_Home},
        {QsciCommand::DocumentEnd, Ctrl | Qt::Key_End},
        {QsciCommand::DocumentEndExtend, CtrlShift | Qt::Key_End},
        {QsciCommand::PageUp, Qt::Key_PageUp},
        {QsciCommand::PageUpExtend, Shift | Qt::Key_PageUp},
        {QsciCommand::PageDown, Qt::Key_PageDown},
        {QsciCommand::PageDownExtend, Shift | Qt::Key_PageDown},
        {QsciCommand::Newline, Qt::Key_Return, Shift | Qt::Key_Return},
        {QsciCommand::DeleteBack, Qt::Key_Backspace, Shift | Qt::Key_Backspace},
        {QsciCommand::Delete, Qt::Key_Delete},
        {QsciCommand::DeleteWordLeft, Ctrl | Qt::Key_Backspace},
        {QsciCommand::DeleteWordRight, Ctrl | Qt::Key_Delete},
        {QsciCommand::SelectAll, Ctrl | Qt::Key_A},
        {QsciCommand::SelectionCopy, Ctrl | Qt::Key_C, Ctrl | Qt::Key_Insert},
        {QsciCommand::SelectionCut, Ctrl | Qt::Key_X, Shift | Qt::Key_Delete},
        {QsciCommand::Paste, Ctrl | Qt::Key_V, Shift | Qt::Key_Insert},
        {QsciCommand::Undo, Ctrl | Qt::Key_Z},
        {QsciCommand::Redo, Ctrl | Qt::Key_Y, CtrlShift | Qt::Key_Z},
    };
    QsciCommandSet* commands = standardCommands();
    for (QsciCommand* command : commands->commands()) {
        command->setKey(0);
        command->setAlternateKey(0);
    }
    for (const auto& key : kept) {
        if (QsciCommand* command = commands->find(key.Command)) {
            command->setKey(key.Key.toCombined());
            command->setAlternateKey(key.Alternate == QKeyCombination() ? 0 : key.Alternate.toCombined());
        }
    }
}

std::intptr_t TMemo::Call(unsigned int message, std::uintptr_t wParam, std::intptr_t lParam) const
{
    return direct_(directPointer_, message, wParam, lParam);
}

void TMemo::UseDocumentWithoutStyles()
{
    // The boxes show plain text, and a document that keeps no style byte per
    // character takes half the memory.
    const std::intptr_t document = Call(SCI_CREATEDOCUMENT, 0, SC_DOCUMENTOPTION_STYLES_NONE);
    if (document == 0)
        return;
    Call(SCI_SETDOCPOINTER, 0, document);
    // The box now holds its own reference.
    Call(SCI_RELEASEDOCUMENT, 0, document);
}

std::string TMemo::Utf8Text()
{
    // text() would stop at the first NUL.
    const auto length = static_cast<std::size_t>(Call(SCI_GETLENGTH));
    const auto* text = reinterpret_cast<const char*>(Call(SCI_GETCHARACTERPOINTER));
    return {text, length};
}

std::string TMemo::MarkedText() const
{
    // From the editor's own record of the mark, not from this box's.
    const std::intptr_t length = Call(SCI_GETLENGTH);
    std::intptr_t start = 0;
    if (Call(SCI_INDICATORVALUEAT, MarkIndicator, 0) == 0)
        start = Call(SCI_INDICATOREND, MarkIndicator, 0);
    if (start >= length || Call(SCI_INDICATORVALUEAT, MarkIndicator, start) == 0)
        return {};
    const std::intptr_t end = Call(SCI_INDICATOREND, MarkIndicator, start);
    const auto* text = reinterpret_cast<const char*>(
        Call(SCI_GETRANGEPOINTER, static_cast<std::uintptr_t>(start), end - start));
    return {text, static_cast<std::size_t>(end - start)};
}

std::size_t TMemo::RowsOnScreen() const
{
    return static_cast<std::size_t>(Call(SCI_LINESONSCREEN));
}

bool TMemo::event(QEvent* event)
{
    return Guarded([&] {
        // A plain edit box lets Tab move the focus; the editor would insert it.
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const auto modifiers = key->modifiers() & ~Qt::ShiftModifier;
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && modifiers == Qt::NoModifier) {
                // QScintilla's own override (2.13) keeps the focus in an editable box.
                QWidget::focusNextPrevChild(
                    key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                return true;
            }
        }
        return QsciScintilla::event(event);
    });
}

void TMemo::resizeEvent(QResizeEvent* event)
{
    Guarded([&] {
        QsciScintilla::resizeEvent(event);
        UpdateWrap();
        emit RowsShownChanged();
    });
}

void TMemo::AppendLines(std::string_view lines, double share)
{
    std::string_view shown = TAnsiCodec::Instance().Utf8(lines, shown_);
    // Only bytes past ASCII are turned into other bytes.
    if (shown.data() != lines.data())
        asciiOnly_ = false;
    const int widest = WidestLine(lines, byteWidths_);
    const auto before = static_cast<std::size_t>(Call(SCI_GETLENGTH));
    const bool full = before + shown.size() > maxLength_;
    if (full) {
        const std::size_t free = maxLength_ - std::min(before, maxLength_);
        const std::size_t cut = free > 0 ? shown.rfind('\n', free - 1) : std::string_view::npos;
        shown = shown.substr(0, cut == std::string_view::npos ? 0 : cut + 1);
    }
    const std::size_t length = before + shown.size();
    {
        TProgramEdit edit(*this);
        if (share > 0 && length > room_) {
            const auto whole = static_cast<std::size_t>(static_cast<double>(length) / share * RoomMargin);
            MakeRoom(std::max(length, std::min(whole, maxLength_)));
        }
        Call(SCI_APPENDTEXT, shown.size(), reinterpret_cast<std::intptr_t>(shown.data()));
    }
    NoteWidth(widest);
    if (full)
        throw TBoxFull("the box cannot hold that much text");
}

void TMemo::MakeRoom(std::size_t length)
{
    // Left to itself the document grows by a sixth to a third at a time,
    // copying what it holds and keeping both copies for a moment. Each
    // allocation copies too, so it is only made when the room runs out.
    Call(SCI_ALLOCATE, length);
    room_ = length;
}

void TMemo::ClearAll()
{
    if (!untold_ && QAccessible::isActive()) {
        if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(this))
            untold_ = accessible->textInterface()->characterCount();
    }
    // Emptying a document that holds text gives its memory back.
    if (Call(SCI_GETLENGTH) > 0)
        room_ = 0;
    {
        TProgramEdit edit(*this);
        SendScintilla(SCI_CLEARALL);
    }
    std::string().swap(shown_);
    asciiOnly_ = true;
    if (characterIndex_) {
        Call(SCI_RELEASELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF32);
        characterIndex_ = false;
    }
    widest_ = 0;
    // The mark went with the text, and the caret's move to the start is the
    // program's: no link follows it.
    markStart_ = markEnd_ = 0;
    emit Cleared();
    caret_ = 0;
    UpdateWrap();
}

void TMemo::AnnounceText()
{
    const int removed = untold_.value_or(0);
    untold_.reset();
    if (!QAccessible::isActive())
        return;
    // Enough bytes for the characters told of: each takes at most four.
    const std::intptr_t bytes = std::min<std::intptr_t>(Call(SCI_GETLENGTH), 4 * std::intptr_t {ToldText});
    const auto* text = reinterpret_cast<const char*>(Call(SCI_GETRANGEPOINTER, 0, bytes));
    const QString inserted = QString::fromUtf8(text, bytes).left(ToldText);
    // The text removed is gone from the box; as Qt's own text boxes do, the
    // event gives as many spaces in its place, so that a tool that keeps
    // the text in step removes what it held before taking in the new.
    const QString before(std::min(removed, ToldText), QLatin1Char(' '));
    if (before.isEmpty() && inserted.isEmpty())
        return;
    if (before.isEmpty()) {
        QAccessibleTextInsertEvent event(this, 0, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, 0, before);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(this, 0, before, inserted);
        QAccessible::updateAccessibility(&event);
    }
}

void TMemo::KeepCharacterIndex()
{
    if (characterIndex_)
        return;
    Call(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF32);
    characterIndex_ = true;
}

void TMemo::TellCaret()
{
    if (!QAccessible::isActive())
        return;
    const std::intptr_t caret = Call(SCI_GETCURRENTPOS);
    const std::intptr_t start = Call(SCI_GETSELECTIONSTART);
    const std::intptr_t end = Call(SCI_GETSELECTIONEND);
    const bool moved = caret != toldCaret_;
    // An empty selection that moves with the caret is no change of selection.
    const bool selected = (start != toldSelectionStart_ || end != toldSelectionEnd_) &&
        (start != end || toldSelectionStart_ != toldSelectionEnd_);
    toldCaret_ = caret;
    toldSelectionStart_ = start;
    toldSelectionEnd_ = end;
    if (!moved && !selected)
        return;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(this);
    if (accessible == nullptr)
        return;
    QAccessibleTextInterface* text = accessible->textInterface();
    if (selected) {
        int first = 0;
        int last = 0;
        text->selection(0, &first, &last);
        QAccessibleTextSelectionEvent event(this, first, last);
        event.setCursorPosition(text->cursorPosition());
        QAccessible::updateAccessibility(&event);
    }
    if (moved) {
        QAccessibleTextCursorEvent event(this, text->cursorPosition());
        QAccessible::updateAccessibility(&event);
    }
}

void TMemo::changeEvent(QEvent* event)
{
    Guarded([&] {
        QsciScintilla::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            MeasureBytes();
            UpdateWrap();
        }
    });
}

void TMemo::MeasureBytes()
{
    const QFontMetrics metrics(font());
    // Scintilla shows a control character as its name in a small box
    // ("NUL", "ESC", "x81"); three wide letters are at least as wide.
    const int controlMark = metrics.horizontalAdvance(QStringLiteral("WWW"));
    for (int byte = 0; byte < 256; ++byte) {
        const char one = static_cast<char>(byte);
        const QString shown = ShownText(std::string_view(&one, 1));
        byteWidths_[static_cast<std::size_t>(byte)] =
            shown.size() == 1 && shown[0].category() == QChar::Other_Control
            ? controlMark
            : metrics.horizontalAdvance(shown);
    }
}

int TMemo::WidestLine(std::string_view lines, const std::array<int, 256>& widths)
{
    // An LF inside a line shows as a line break, like the one after it.
    // Counted in 64 bits, which no line of a box can fill, and no dearer
    // than 32 in the loop over every byte of a load.
    std::int64_t widest = 0;
    std::int64_t row = 0;
    for (const char c : lines) {
        if (c == '\n') {
            widest = std::max(widest, row);
            row = 0;
        } else {
            row += widths[static_cast<unsigned char>(c)];
        }
    }
    return static_cast<int>(std::min<std::int64_t>(std::max(widest, row), Widest));
}

void TMemo::OnModified(int position, int modificationType, const char* inserted, int length)
{
    // What the user types or pastes may be past ASCII; what is removed
    // leaves the rest as it was.
    if ((modificationType & SC_MOD_INSERTTEXT) && asciiOnly_) {
        asciiOnly_ = inserted != nullptr && std::all_of(inserted, inserted + length, [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        });
    }
    if (SendScintilla(SCI_GETUNDOCOLLECTION) &&
        (modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT))) {
        typed_ = true;
        emit TextTyped();
    }
    // The program's own appends come with undo collection off and note their
    // width themselves; this is for what the user types or pastes.
    if (!SendScintilla(SCI_GETUNDOCOLLECTION) || !(modificationType & SC_MOD_INSERTTEXT) ||
        wrapMode() != WrapNone)
        return;
    const QFontMetrics metrics(font());
    const long first = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long last = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position + length));
    for (long line = first; line <= last; ++line)
        NoteWidth(metrics.horizontalAdvance(text(static_cast<int>(line))));
}

void TMemo::NoteWidth(int width)
{
    if (width <= widest_)
        return;
    widest_ = width;
    UpdateWrap();
}

void TMemo::SetZoom(int points)
{
    if (points == zoom_)
        return;
    // More or fewer rows come on the screen.
    const auto after = qScopeGuard([this] { emit RowsShownChanged(); });
    zoom_ = points;
    Call(SCI_SETZOOM, static_cast<std::uintptr_t>(points));
    UpdateWrap();
}

void TMemo::UpdateWrap()
{
    const auto textWidth =
        viewport()->width() - SendScintilla(SCI_GETMARGINLEFT) - SendScintilla(SCI_GETMARGINRIGHT);
    // Widths grow with the font's size; a little more, since the editor
    // rounds each letter's width up at small sizes.
    const double size = std::max(font().pointSizeF(), 1.0);
    const double scale = std::max(size + zoom_, 1.0) / size * (zoom_ == 0 ? 1.0 : 1.1);
    // A line that would wrap into more rows than the editor can lay out in
    // a moment stays one row: Scintilla 3.10 (QScintilla 2.13) grows a
    // line's table of rows twenty at a time, copying it each time, which
    // took two minutes over a line of ten million NUL bytes, the window
    // frozen meanwhile.
    const double width = widest_ * scale;
    const WrapMode wanted =
        width > textWidth && width <= static_cast<double>(std::max(textWidth, 1L)) * MostWrappedRows
        ? WrapWord
        : WrapNone;
    if (wrapMode() == wanted)
        return;
    setWrapMode(wanted);
    // The editor takes the width to wrap at when it next paints; until then
    // it counts one shown line for every row (Scintilla 3.10 in QScintilla
    // 2.13), and ShowRows would scroll by that count.
    if (wanted != WrapNone)
        viewport()->repaint();
}

std::string_view TMemo::Text() const
{
    const auto length = static_cast<std::size_t>(Call(SCI_GETLENGTH));
    return {reinterpret_cast<const char*>(Call(SCI_GETCHARACTERPOINTER)), length};
}

std::string_view TMemo::RowsText(std::size_t first, std::size_t count) const
{
    const std::string_view text = Text();
    const auto start = std::min(RowStart(first), text.size());
    auto end = std::min(RowStart(first + count), text.size());
    if (end > start && text[end - 1] == '\n')
        --end;
    return text.substr(start, end - start);
}

std::size_t TMemo::RowCount() const
{
    return static_cast<std::size_t>(Call(SCI_GETLINECOUNT));
}

std::size_t TMemo::CaretRow() const
{
    return static_cast<std::size_t>(
        Call(SCI_LINEFROMPOSITION, static_cast<std::uintptr_t>(Call(SCI_GETCURRENTPOS))));
}

std::size_t TMemo::CaretPosition() const
{
    return static_cast<std::size_t>(Call(SCI_GETCURRENTPOS));
}

std::size_t TMemo::FirstShownRow() const
{
    return static_cast<std::size_t>(
        Call(SCI_DOCLINEFROMVISIBLE, static_cast<std::uintptr_t>(Call(SCI_GETFIRSTVISIBLELINE))));
}

QRect TMemo::CaretRowOnScreen() const
{
    const QRect box(viewport()->mapToGlobal(QPoint(0, 0)), viewport()->size());
    const std::intptr_t caret = Call(SCI_GETCURRENTPOS);
    const auto y = static_cast<int>(Call(SCI_POINTYFROMPOSITION, 0, caret));
    const auto height = static_cast<int>(Call(SCI_TEXTHEIGHT, CaretRow()));
    if (y < 0 || y >= viewport()->height())
        return box;
    return {QPoint(box.left(), box.top() + y), QSize(box.width(), height)};
}

std::size_t TMemo::RowStart(std::size_t row) const
{
    return static_cast<std::size_t>(Call(SCI_POSITIONFROMLINE, row));
}

std::size_t TMemo::RowOf(std::size_t position) const
{
    return static_cast<std::size_t>(Call(SCI_LINEFROMPOSITION, position));
}

std::size_t TMemo::CharactersBetween(std::size_t start, std::size_t end) const
{
    return static_cast<std::size_t>(Call(SCI_COUNTCHARACTERS, start, static_cast<std::intptr_t>(end)));
}

void TMemo::ShowFromRow(std::size_t row)
{
    Call(SCI_SETFIRSTVISIBLELINE, static_cast<std::uintptr_t>(Call(SCI_VISIBLEFROMDOCLINE, row)));
}

void TMemo::PutCaret(std::size_t first, std::size_t count, std::size_t column)
{
    const std::size_t rows = RowCount();
    if (first >= rows || count == 0)
        return;
    const auto start = static_cast<std::intptr_t>(RowStart(first));
    const std::intptr_t end = Call(SCI_GETLINEENDPOSITION, std::min(first + count, rows) - 1);
    const std::intptr_t wanted =
        Call(SCI_POSITIONRELATIVE, static_cast<std::uintptr_t>(start), static_cast<std::intptr_t>(column));
    const std::intptr_t caret = wanted < start || wanted > end || (wanted == 0 && column > 0) ? end : wanted;
    Call(SCI_SETEMPTYSELECTION, static_cast<std::uintptr_t>(caret));
    caret_ = caret;
}

void TMemo::MarkRows(std::size_t first, std::size_t count)
{
    const std::size_t rows = RowCount();
    std::intptr_t start = 0;
    std::intptr_t end = 0;
    if (first < rows && count > 0) {
        start = Call(SCI_POSITIONFROMLINE, first);
        end = first + count < rows ? Call(SCI_POSITIONFROMLINE, first + count) : Call(SCI_GETLENGTH);
    }
    if (start == markStart_ && end == markEnd_ && !typed_)
        return;
    // All of it: what the user types moves the mark along with the text.
    Call(SCI_SETINDICATORCURRENT, MarkIndicator);
    Call(SCI_INDICATORCLEARRANGE, 0, Call(SCI_GETLENGTH));
    if (end > start)
        Call(SCI_INDICATORFILLRANGE, static_cast<std::uintptr_t>(start), end - start);
    markStart_ = start;
    markEnd_ = end;
    typed_ = false;
}

void TMemo::ClearMark()
{
    MarkRows(0, 0);
}

std::pair<std::size_t, std::size_t> TMemo::RowsShown() const
{
    const std::size_t rows = RowCount();
    const auto firstVisible = static_cast<std::size_t>(Call(SCI_GETFIRSTVISIBLELINE));
    const auto first = static_cast<std::size_t>(Call(SCI_DOCLINEFROMVISIBLE, firstVisible));
    const auto last = std::min(
        rows, static_cast<std::size_t>(Call(SCI_DOCLINEFROMVISIBLE, firstVisible + RowsOnScreen() + 1)) + 1);
    return {first, std::max(first, last)};
}

std::size_t TMemo::RowEnd(std::size_t row) const
{
    return static_cast<std::size_t>(Call(SCI_GETLINEENDPOSITION, row));
}

void TMemo::FillIndicator(int indicator, std::size_t start, std::size_t end, bool fill)
{
    Call(SCI_SETINDICATORCURRENT, static_cast<std::uintptr_t>(indicator));
    Call(fill ? SCI_INDICATORFILLRANGE : SCI_INDICATORCLEARRANGE, start,
        static_cast<std::intptr_t>(end - start));
}

std::vector<std::pair<std::size_t, std::size_t>> TMemo::IndicatorRows(int indicator) const
{
    std::vector<std::pair<std::size_t, std::size_t>> rows;
    const std::intptr_t length = Call(SCI_GETLENGTH);
    std::intptr_t at = 0;
    while (at < length) {
        const std::intptr_t next =
            std::max(Call(SCI_INDICATOREND, static_cast<std::uintptr_t>(indicator), at), at + 1);
        if (Call(SCI_INDICATORVALUEAT, static_cast<std::uintptr_t>(indicator), at) != 0)
            rows.emplace_back(
                static_cast<std::size_t>(Call(SCI_LINEFROMPOSITION, static_cast<std::uintptr_t>(at))),
                static_cast<std::size_t>(Call(SCI_LINEFROMPOSITION, static_cast<std::uintptr_t>(next - 1))));
        at = next;
    }
    return rows;
}

void TMemo::ShowRows(std::size_t first, std::size_t count, bool partly)
{
    const std::size_t rows = RowCount();
    if (first >= rows || count == 0)
        return;
    const std::size_t last = std::min(first + count, rows) - 1;
    const std::intptr_t onScreen = std::max<std::intptr_t>(Call(SCI_LINESONSCREEN), 1);
    // The shown lines that a row takes, from the editor's layout of that row.
    // Its record of them for the whole box lags behind: it wraps the rows
    // it has not shown yet a few at a time, when idle (Scintilla 3.10 in
    // QScintilla 2.13), so a place counted in shown lines would move.
    const auto height = [this](
                            std::size_t row) { return std::max<std::intptr_t>(Call(SCI_WRAPCOUNT, row), 1); };
    const std::intptr_t topLine = Call(SCI_GETFIRSTVISIBLELINE);
    const auto topRow =
        static_cast<std::size_t>(Call(SCI_DOCLINEFROMVISIBLE, static_cast<std::uintptr_t>(topLine)));
    const std::intptr_t topCut =
        topLine - Call(SCI_VISIBLEFROMDOCLINE, topRow); // lines of topRow above the box
    const bool above = first < topRow || (first == topRow && topCut > 0);
    // The shown lines from the top of the box to the end of the rows, and
    // whether some of the rows' lines are on the screen.
    std::intptr_t used = -topCut;
    bool seen = !above || last >= topRow;
    for (std::size_t row = topRow; !above && row <= last && used <= onScreen; ++row) {
        if (row >= first && used < onScreen)
            seen = true;
        used += height(row);
    }
    if ((!above && used <= onScreen) || (partly && !seen))
        return;
    std::intptr_t needed = 0;
    for (std::size_t row = first; row <= last && needed <= onScreen; ++row)
        needed += height(row);
    // Below: the rows at the bottom of the box, with whole rows above them;
    // above, or taller than the box: their first row at the top. The box
    // then starts at a row, which the editor keeps in place as it wraps.
    std::size_t top = first;
    if (!above && needed <= onScreen) {
        while (top > 0 && needed + height(top - 1) <= onScreen)
            needed += height(--top);
    }
    const auto showFrom = [this, top] {
        Call(SCI_SETFIRSTVISIBLELINE, static_cast<std::uintptr_t>(Call(SCI_VISIBLEFROMDOCLINE, top)));
    };
    showFrom();
    // Near the end, the editor keeps the box from scrolling further than
    // the last lines fill it, counted with its record of the lines, which
    // lags; a paint wraps the rows now in sight and puts it right.
    if (wrapMode() != WrapNone) {
        viewport()->repaint();
        showFrom();
    }
}

void TMemo::NoteCaret(bool pressed)
{
    const std::intptr_t caret = Call(SCI_GETCURRENTPOS);
    if (caret == caret_ && !pressed)
        return;
    caret_ = caret;
    emit CaretMoved();
}

void TMemo::focusInEvent(QFocusEvent* event)
{
    Guarded([&] {
        QsciScintilla::focusInEvent(event);
        emit FocusEntered();
    });
}

// The caret is looked at right after the user's input, so that the link
// follows it at once rather than at the next paint.
void TMemo::keyPressEvent(QKeyEvent* event)
{
    Guarded([&] {
        QsciScintilla::keyPressEvent(event);
        // Shift or Ctrl alone, as on the way to Shift+F8, moves nothing.
        switch (event->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
            return;
        default:
            NoteCaret(true);
        }
    });
}

void TMemo::mousePressEvent(QMouseEvent* event)
{
    Guarded([&] {
        QsciScintilla::mousePressEvent(event);
        NoteCaret(true);
    });
}

void TMemo::mouseMoveEvent(QMouseEvent* event)
{
    Guarded([&] {
        QsciScintilla::mouseMoveEvent(event);
        NoteCaret();
    });
}

void TMemo::mouseReleaseEvent(QMouseEvent* event)
{
    Guarded([&] {
        QsciScintilla::mouseReleaseEvent(event);
        NoteCaret();
    });
}

void TMemo::wheelEvent(QWheelEvent* event)
{
    Guarded([&] {
        if (!(event->modifiers() & Qt::ControlModifier)) {
            QsciScintilla::wheelEvent(event);
            return;
        }
        // A notch is 120; a touchpad gives parts of one.
        wheel_ += event->angleDelta().y();
        const int steps = wheel_ / 120;
        wheel_ %= 120;
        event->accept();
        if (steps != 0)
            emit ZoomAsked(steps);
    });
}

std::intptr_t TMemo::CharacterStart(std::intptr_t position) const
{
    const std::intptr_t length = Call(SCI_GETLENGTH);
    if (position <= 0 || position >= length)
        return std::clamp<std::intptr_t>(position, 0, length);
    return Call(SCI_POSITIONBEFORE, static_cast<std::uintptr_t>(position + 1));
}

std::size_t TMemo::Length() const
{
    return static_cast<std::size_t>(Call(SCI_GETLENGTH));
}

std::size_t TMemo::SelectionStart() const
{
    return static_cast<std::size_t>(Call(SCI_GETSELECTIONSTART));
}

std::size_t TMemo::SelectionEnd() const
{
    return static_cast<std::size_t>(Call(SCI_GETSELECTIONEND));
}

std::string_view TMemo::Range(std::size_t start, std::size_t end) const
{
    const auto* bytes = reinterpret_cast<const char*>(
        Call(SCI_GETRANGEPOINTER, start, static_cast<std::intptr_t>(end - start)));
    return {bytes, end - start};
}

void TMemo::Select(const TFound& found)
{
    Call(SCI_SETSEL, found.Start, static_cast<std::intptr_t>(found.End));
    Call(SCI_SCROLLRANGE, found.Start, static_cast<std::intptr_t>(found.End));
    NoteCaret();
}
