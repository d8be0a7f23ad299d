#pragma once

#include <QAccessibleWidget>

#include <cstdint>

class TMemo;

// What assistive tools see of a box: its text, caret and selection, counted
// in characters. A read-only box offers no editing; an editable one edits as
// typing does. It takes the place of QScintilla's own (2.13), which offers
// editing even in a read-only box and answers that the edit was made.
class TMemoAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit TMemoAccessible(TMemo* memo);
    TMemoAccessible(const TMemoAccessible&) = delete;
    TMemoAccessible& operator=(const TMemoAccessible&) = delete;

    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    using QAccessibleWidget::text; // the name and description
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
        int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
        int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
        int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    struct TRange {
        std::intptr_t Start;
        std::intptr_t End;
    };
    TMemo& Memo() const;
    // The character offset of a position in the editor's UTF-8, and back;
    // -1 for an offset outside the text.
    int OffsetOf(std::intptr_t position) const;
    std::intptr_t PositionOf(int offset) const;
    // The piece of text of a kind around a position.
    TRange Around(std::intptr_t position, QAccessible::TextBoundaryType boundaryType) const;
    QString Answer(TRange range, int* startOffset, int* endOffset) const;
};
