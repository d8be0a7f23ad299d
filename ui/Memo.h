#pragma once

#include "ConfigListing.h"

#include <Qsci/qsciscintilla.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class TMemo;

// A box's line list. Between BeginUpdate and EndUpdate the lines are
// gathered and reach the box in a few large appends, since one call into the
// editor per line is slow; outside an update each Add reaches it at once.
class TMemoLines final : public TLineList {
public:
    explicit TMemoLines(TMemo& memo) : memo_(memo) { }

    void Clear();
    // Appends the line and a line break. The bytes are shown one character
    // each in the ANSI code page; an LF inside a line shows as a line break.
    void Add(std::string_view line) override;
    void BeginUpdate();
    void EndUpdate();

private:
    void Flush();

    TMemo& memo_;
    std::string pending_; // UTF-8, not yet in the box
    int pendingWidest_ = 0; // pixels
    int updates_ = 0;
};

// Ends an update however the scope is left, so that what was listed before
// an exception still reaches the box.
class TLinesUpdate {
public:
    explicit TLinesUpdate(TMemoLines& lines) : lines_(lines) { lines_.BeginUpdate(); }
    ~TLinesUpdate();
    TLinesUpdate(const TLinesUpdate&) = delete;
    TLinesUpdate& operator=(const TLinesUpdate&) = delete;

private:
    TMemoLines& lines_;
};

// A QScintilla editor made to look and behave like a plain multi-line edit
// box: no margins or scroll bars, words wrap at the box's width, Tab moves
// the focus. Wrapping is only switched on once a line could be wider than
// the box, because QScintilla lays out every line of a wrapped document.
class TMemo : public QsciScintilla {
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent = nullptr);

    TMemoLines Lines {*this};

    // The box's text as UTF-8, for checks.
    std::string Utf8Text();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TMemoLines;

    // Sends a message to the editor with full-width arguments and result.
    // QScintilla's own SendScintilla returns a long, which cannot hold a
    // pointer or a large length where long is 32 bits (64-bit Windows).
    std::intptr_t Call(unsigned int message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) const;
    void AppendUtf8(std::string_view text, int widest);
    void ClearAll();
    void OnModified(int position, int modificationType, const char* text, int length);
    // How wide the line shows, in pixels, without wrapping.
    int LineWidth(std::string_view line) const;
    void MeasureBytes();
    void UseDocumentWithoutStyles();
    void NoteWidth(int width);
    void UpdateWrap();

    using TDirectFunction = std::intptr_t (*)(void*, unsigned int, std::uintptr_t, std::intptr_t);
    TDirectFunction direct_ = nullptr;
    void* directPointer_ = nullptr;
    std::array<int, 256> byteWidths_ {};
    int widest_ = 0; // pixels, of the widest line in the box
};
