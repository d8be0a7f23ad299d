#pragma once

#include "boxes/MemoLines.h"

#include <QString>
#include <Qsci/qsciscintilla.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A QScintilla editor made to look and behave like a plain multi-line edit
// box: no margins or scroll bars, words wrap at the box's width, Tab moves
// the focus. Wrapping is only switched on once a line could be wider than
// the box, because QScintilla (2.13) lays out every line of a wrapped
// document.
class TMemo : public QsciScintilla {
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent = nullptr);

    TMemoLines Lines {*this};

    // The box's text as UTF-8, for checks.
    std::string Utf8Text();
    // The text that the link marks, for checks.
    std::string MarkedText() const;
    // Rows that fit in the box, for checks.
    std::size_t RowsOnScreen() const;

    // What the line list does to the box. Appends lines, each ended by LF,
    // as one edit past read-only and undo; their bytes show through the code
    // page. `share` is the part of a load that the box will then hold, 0 when
    // not known: the box makes room for the rest of the load at once.
    // When the box would then hold more than MaxLength bytes, it takes the
    // whole lines that fit and throws TBoxFull.
    void AppendLines(std::string_view lines, double share);

    // The editor numbers the positions of its lines with int, unless made
    // for large documents, which would cost twice the memory per line.
    static constexpr std::size_t MaxLength = std::numeric_limits<int>::max();
    // A smaller limit, for tests.
    void SetMaxLength(std::size_t length) { maxLength_ = length; }
    // Empties the box, past read-only and undo.
    void ClearAll();
    // Tells assistive tools that the text has changed, as one change from
    // what they were last told to what the box holds; of a large box, the
    // event carries the first mebi-characters only. The program's own
    // edits above do not: for each of them the editor would count the
    // characters before it, a pass over the whole box every time.
    void AnnounceText();

    // Whether every character in the box is ASCII, as in most configuration
    // files: a character's offset is then its position in the editor's
    // UTF-8, and assistive tools' offsets need no index.
    bool AsciiOnly() const { return asciiOnly_; }
    // Has the editor keep an index of where each row starts in characters,
    // from now until the box is emptied. Only on a tool's question about a
    // box that is not all ASCII: the editor would otherwise count the
    // characters of every line a load appends and keep 4 bytes for each.
    void KeepCharacterIndex();

    // Rows are the editor's lines: a line break, the one after an entry or
    // an LF inside it, starts a row.
    std::size_t RowCount() const;
    std::size_t CaretRow() const;
    std::size_t CaretPosition() const;
    std::size_t FirstShownRow() const;
    // Where the caret's row shows on the screen, the box's width across; a
    // row out of view gives where the box is.
    QRect CaretRowOnScreen() const;
    std::size_t RowStart(std::size_t row) const;
    // The row that holds a position.
    std::size_t RowOf(std::size_t position) const;
    std::size_t CharactersBetween(std::size_t start, std::size_t end) const;
    // Shows the box from this row on.
    void ShowFromRow(std::size_t row);
    // Puts the caret, without a selection and without scrolling, `column`
    // characters into the rows [first, first + count), or at their end.
    void PutCaret(std::size_t first, std::size_t count, std::size_t column);
    // Marks rows [first, first + count) with the link's background, in
    // place of the rows marked before; rows past the text mark nothing.
    void MarkRows(std::size_t first, std::size_t count);
    void ClearMark();
    // The rows [first, last) on the screen.
    std::pair<std::size_t, std::size_t> RowsShown() const;
    // Where a row ends, before its line break.
    std::size_t RowEnd(std::size_t row) const;
    // Sets or clears an indicator of the editor's over [start, end), such as
    // a mark of another's (TDifferenceMarks), and the rows where one is set,
    // as ranges [first, last].
    void FillIndicator(int indicator, std::size_t start, std::size_t end, bool fill);
    std::vector<std::pair<std::size_t, std::size_t>> IndicatorRows(int indicator) const;
    // Scrolls just enough to show the rows, their first one if they do
    // not all fit; if told, only when some of them are on the screen.
    void ShowRows(std::size_t first, std::size_t count, bool partly = false);

    // Points added to the font's size, as the editor zooms; the box keeps
    // its own size and wraps anew where lines become wider than it.
    void SetZoom(int points);
    int Zoom() const { return zoom_; }
    // The text of rows [first, first + count) as UTF-8, without the line
    // break after the last one.
    std::string_view RowsText(std::size_t first, std::size_t count) const;
    // The whole text as UTF-8, valid until the box next changes.
    std::string_view Text() const;

    // The text's length in bytes of UTF-8, and where the selection is.
    std::size_t Length() const;
    std::size_t SelectionStart() const;
    std::size_t SelectionEnd() const;
    // The text in [start, end) as UTF-8, valid until the box next changes.
    std::string_view Range(std::size_t start, std::size_t end) const;
    // The start of the character at or before a position.
    std::intptr_t CharacterStart(std::intptr_t position) const;
    struct TFound {
        std::size_t Start;
        std::size_t End;
    };
    // Selects what was found, the caret at its end, and scrolls to it.
    void Select(const TFound& found);

    // The width in pixels of the widest of the lines, each ended by LF, each
    // byte as wide as `widths` says; at most Widest, which is wider than any
    // box (a line of tens of millions of named control bytes would count past
    // what an int holds).
    static constexpr int Widest = 1 << 30;
    // The most rows one line is wrapped into (see UpdateWrap).
    static constexpr int MostWrappedRows = 50000;
    static int WidestLine(std::string_view lines, const std::array<int, 256>& widths);

signals:
    // The caret has moved, by the user or by the program, or the user has
    // put it where it was.
    void CaretMoved();
    void FocusEntered();
    // The user has changed the text: typed, pasted, cut or undone.
    void TextTyped();
    // Ctrl and the wheel, by this many notches (up is more); the window
    // zooms its boxes together.
    void ZoomAsked(int steps);
    // Other rows may be on the screen, or show otherwise: a scroll, an
    // edit, a resize, a zoom.
    void RowsShownChanged();
    // The text has been emptied, and every mark with it.
    void Cleared();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class TMemoAccessible;

    // Sends a message to the editor with full-width arguments and result.
    // QScintilla's own SendScintilla (2.13) returns a long, which cannot hold
    // a pointer or a large length where long is 32 bits (64-bit Windows).
    std::intptr_t Call(unsigned int message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) const;
    void OnModified(int position, int modificationType, const char* inserted, int length);
    void MeasureBytes();
    void MakeRoom(std::size_t length);
    void UseDocumentWithoutStyles();
    // Leaves the editor only the keys of a plain text box.
    void KeepPlainKeys();
    void NoteWidth(int width);
    void UpdateWrap();
    // Tells of the caret when it has moved, or always after the user's
    // press: a click or key that leaves it where it was still points there.
    void NoteCaret(bool pressed = false);
    // Tells assistive tools where the caret and the selection are now.
    void TellCaret();

    using TDirectFunction = std::intptr_t (*)(void*, unsigned int, std::uintptr_t, std::intptr_t);
    TDirectFunction direct_ = nullptr;
    void* directPointer_ = nullptr;
    std::array<int, 256> byteWidths_ {};
    int widest_ = 0; // pixels at no zoom, of the widest line in the box
    int zoom_ = 0;
    int wheel_ = 0; // a wheel's turn towards the next notch, in eighths of a degree
    std::size_t room_ = 0; // bytes the document was last told to make room for
    std::size_t maxLength_ = MaxLength;
    std::string shown_; // lines turned into UTF-8, when they need it
    std::intptr_t caret_ = 0; // where the caret was when last looked at
    std::intptr_t markStart_ = 0; // the marked text, empty for none
    std::intptr_t markEnd_ = 0;
    bool typed_ = false; // since the mark was last set: it may have moved
    // What assistive tools were last told.
    std::intptr_t toldCaret_ = 0;
    std::intptr_t toldSelectionStart_ = 0;
    std::intptr_t toldSelectionEnd_ = 0;
    // The characters they knew of when the program began to change the text
    // without telling them; none while they know what the box holds.
    std::optional<int> untold_;
    bool asciiOnly_ = true;
    bool characterIndex_ = false;
};
