#include "Memo.h"

#include "AnsiCodec.h"

#include <QFontMetrics>
#include <QKeyEvent>

namespace {
// Modifications that the program makes itself go past read-only and undo.
class TProgramEdit {
public:
    explicit TProgramEdit(QsciScintilla& editor) : editor_(editor), readOnly_(editor.isReadOnly())
    {
        editor_.SendScintilla(QsciScintillaBase::SCI_SETREADONLY, false);
        editor_.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, false);
    }
    ~TProgramEdit()
    {
        editor_.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        editor_.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, true);
        editor_.SendScintilla(QsciScintillaBase::SCI_SETREADONLY, readOnly_);
    }
    TProgramEdit(const TProgramEdit&) = delete;
    TProgramEdit& operator=(const TProgramEdit&) = delete;

private:
    QsciScintilla& editor_;
    bool readOnly_;
};
} // namespace

TMemo::TMemo(QWidget* parent)
    : QsciScintilla(parent),
      direct_(reinterpret_cast<TDirectFunction>(SendScintillaPtrResult(SCI_GETDIRECTFUNCTION))),
      directPointer_(SendScintillaPtrResult(SCI_GETDIRECTPOINTER))
{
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
    // Typing may make a line wide enough to wrap.
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
        [this](int position, int modificationType, const char* text, int length, int, int, int, int, int,
            int) { OnModified(position, modificationType, text, length); });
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

bool TMemo::event(QEvent* event)
{
    // A plain edit box lets Tab move the focus; the editor would insert it.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto modifiers = key->modifiers() & ~Qt::ShiftModifier;
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && modifiers == Qt::NoModifier) {
            // QScintilla's own override keeps the focus in an editable box.
            QWidget::focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QsciScintilla::event(event);
}

void TMemo::resizeEvent(QResizeEvent* event)
{
    QsciScintilla::resizeEvent(event);
    UpdateWrap();
}

void TMemo::AppendUtf8(std::string_view text, int widest)
{
    {
        TProgramEdit edit(*this);
        Call(SCI_APPENDTEXT, text.size(), reinterpret_cast<std::intptr_t>(text.data()));
    }
    NoteWidth(widest);
}

void TMemo::ClearAll()
{
    {
        TProgramEdit edit(*this);
        SendScintilla(SCI_CLEARALL);
    }
    widest_ = 0;
    UpdateWrap();
}

void TMemo::changeEvent(QEvent* event)
{
    QsciScintilla::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        MeasureBytes();
        UpdateWrap();
    }
}

void TMemo::MeasureBytes()
{
    const QFontMetrics metrics(font());
    // Scintilla shows a control character as its name in a small box
    // ("NUL", "ESC", "x81"); three wide letters are at least as wide.
    const int controlMark = metrics.horizontalAdvance(QStringLiteral("WWW"));
    for (int byte = 0; byte < 256; ++byte) {
        const auto utf8 = TAnsiCodec::Instance().Utf8(static_cast<unsigned char>(byte));
        const QString shown = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        byteWidths_[static_cast<std::size_t>(byte)] =
            shown.size() == 1 && shown[0].category() == QChar::Other_Control
            ? controlMark
            : metrics.horizontalAdvance(shown);
    }
}

int TMemo::LineWidth(std::string_view line) const
{
    // An LF inside a line shows as a line break.
    int widest = 0;
    int row = 0;
    for (const char c : line) {
        if (c == '\n') {
            widest = std::max(widest, row);
            row = 0;
        } else {
            row += byteWidths_[static_cast<unsigned char>(c)];
        }
    }
    return std::max(widest, row);
}

void TMemo::OnModified(int position, int modificationType, const char*, int length)
{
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

void TMemo::UpdateWrap()
{
    const auto textWidth =
        viewport()->width() - SendScintilla(SCI_GETMARGINLEFT) - SendScintilla(SCI_GETMARGINRIGHT);
    const WrapMode wanted = widest_ > textWidth ? WrapWord : WrapNone;
    if (wrapMode() != wanted)
        setWrapMode(wanted);
}
