#pragma once

#include "IgnoreList.h"
#include "door/Request.h"
#include "tasks/CompareTask.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class TCompareWindow;
class TConfigComparison;
class TDifferenceMarks;
class TFeatureHost;
class TFileFollower;
class TMemo;
class TOpenDialog;
class TPrinting;

// The comparison of the shown file with references (Ctrl+D, --compare):
// the references and what follows each, the comparison task, the window of
// differences, the marks in the boxes, F8 and Shift+F8, a chosen row and
// the comparison's printing. It keeps the comparison until its window
// closes, and makes it again after each load.
class TComparisonSession : public QObject {
    Q_OBJECT

public:
    // `dialog` asks for the references; `open` is how the task opens the
    // files (the window's, which tests make slow or fail).
    TComparisonSession(
        TFeatureHost& host, TPrinting& printing, TOpenDialog& dialog, const TOpenCompared& open);

    // Asks for references, offering the last one, then compares with them.
    void AskReference();
    // Reads the references and the shown file and compares them, then
    // shows the differences; a comparison already shown stays until then.
    void Start(const std::vector<TNamedFile>& references);
    // A reference has changed on disk.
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

    // The addresses to leave out of the comparisons from now on (--ignore,
    // or typed in the comparison's window), kept while the program runs.
    void SetIgnored(TIgnoreList ignored) { ignored_ = std::move(ignored); }
    const TIgnoreList& Ignored() const { return ignored_; }

    // The comparison's window while there is one, else null.
    TCompareWindow* Window() const { return window_; }
    // What follows a reference.
    TFileFollower& Follower(std::size_t reference);
    // Looks at once whether a reference has changed.
    void LookAtReferences();

private:
    void Show(std::shared_ptr<const TConfigComparison> comparison);
    // Ends the comparison and its marks, as its window closes.
    void End();
    // Puts the caret of a box (Memo1's when it is out of the link) on a
    // difference's entry, and says what differs.
    void GoTo(TMemo* box, std::size_t index);
    // The same for a row whose entry the shown file lacks: the caret goes
    // where the table has it, after the file's last line, and the row is
    // said absent here.
    void GoToAbsent(TMemo* box, std::size_t index);
    // What is said of a row whose entry the shown file lacks.
    QString SayAbsent(std::size_t index) const;
    void Mark(bool marked);
    // Follows each reference, and no other file.
    void Follow(const std::vector<TNamedFile>& references);
    QStringList Names() const;
    // A list typed in the comparison's window: the comparison again with
    // it, or what is wrong with it said at the window's foot.
    void Ignore(const QString& list);

    TFeatureHost& host_;
    TPrinting& printing_;
    TOpenDialog& dialog_;
    const TOpenCompared& open_;
    std::array<TDifferenceMarks*, 3> marks_;
    std::vector<TFileFollower*> followers_; // one a reference, at least one
    // The references while the shown file is compared with them, and the
    // comparison of the boxes' text, none while a load refills them.
    std::vector<TNamedFile> references_;
    std::shared_ptr<const TConfigComparison> comparison_;
    TIgnoreList ignored_;
    TCompareWindow* window_ = nullptr;
    // The caret is still where a difference's line put it, at its start:
    // from there the next difference is after it, not that one again.
    bool atDifference_ = false;
    // While it is: the row without a line here that F8 went to last, which
    // the next F8 goes on from.
    std::optional<std::size_t> absentRow_;
    // The comparison under way, whose end shows; none once the window that
    // would show it has closed.
    QPointer<TCompareTask> comparing_;
};
