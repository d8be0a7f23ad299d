#pragma once

#include "door/Request.h"
#include "tasks/CompareTask.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

class TCompareWindow;
class TConfigComparison;
class TDifferenceMarks;
class TFeatureHost;
class TFileFollower;
class TMemo;
class TOpenDialog;
class TPrinting;

// The comparison of the shown file with a reference (Ctrl+D, --compare):
// the reference and what follows it, the comparison task, the window of
// differences, the marks in the boxes, F8 and Shift+F8, a chosen row and
// the comparison's printing. It keeps the comparison until its window
// closes, and makes it again after each load.
class TComparisonSession : public QObject {
    Q_OBJECT

public:
    // `dialog` asks for the reference; `open` is how the task opens the
    // two files (the window's, which tests make slow or fail).
    TComparisonSession(
        TFeatureHost& host, TPrinting& printing, TOpenDialog& dialog, const TOpenCompared& open);

    // Asks for a reference, offering the last one, then compares with it.
    void AskReference();
    // Reads the reference and the shown file and compares them, then shows
    // the differences; a comparison already shown stays until then.
    void Start(const TNamedFile& reference);
    // The reference has changed on disk.
    void ReferenceChanged();
    // A load refills the boxes: the comparison was of the text before.
    void LoadBegins();
    // The load has ended: compared again while there is a reference.
    void LoadEnded();
    // Moves the caret of the box that had the focus to the next or the
    // previous difference (F8, Shift+F8), and says what differs.
    void Move(bool down);
    // A row chosen in the window's table.
    void Choose(std::size_t row);
    void Print();

    // The comparison's window while there is one, else null.
    TCompareWindow* Window() const { return window_; }
    // What follows the reference.
    TFileFollower& Follower() { return *follower_; }

private:
    void Show(std::shared_ptr<const TConfigComparison> comparison);
    // Ends the comparison and its marks, as its window closes.
    void End();
    // Puts the caret of a box (Memo1's when it is out of the link) on a
    // difference's entry, and says what differs.
    void GoTo(TMemo* box, std::size_t index);
    void Mark(bool marked);

    TFeatureHost& host_;
    TPrinting& printing_;
    TOpenDialog& dialog_;
    const TOpenCompared& open_;
    std::array<TDifferenceMarks*, 3> marks_;
    TFileFollower* follower_;
    // The reference while the shown file is compared with one, and the
    // comparison of the boxes' text, none while a load refills them.
    std::optional<TNamedFile> reference_;
    std::shared_ptr<const TConfigComparison> comparison_;
    TCompareWindow* window_ = nullptr;
    // The comparison under way, whose end shows; none once the window that
    // would show it has closed.
    QPointer<TCompareTask> comparing_;
};
