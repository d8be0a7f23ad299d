#include "form/ComparisonSession.h"

#include "boxes/DifferenceMarks.h"
#include "boxes/LinkedBoxes.h"
#include "boxes/Memo.h"
#include "dialogs/CompareWindow.h"
#include "dialogs/OpenDialog.h"
#include "form/FeatureHost.h"
#include "form/Printing.h"
#include "platform/Application.h"
#include "platform/FileFollower.h"

#include <QFileInfo>

#include <algorithm>

TComparisonSession::TComparisonSession(
    TFeatureHost& host, TPrinting& printing, TOpenDialog& dialog, const TOpenCompared& open)
    : QObject(&host.Window()), host_(host), printing_(printing), dialog_(dialog), open_(open)
{
    const std::array<TMemo*, 3> boxes = host.Boxes();
    for (std::size_t box = 0; box < boxes.size(); ++box) {
        marks_[box] = new TDifferenceMarks(*boxes[box]);
        // Out of the link, out of the comparison's marks (heard after the link).
        connect(boxes[box], &TMemo::TextTyped, marks_[box], &TDifferenceMarks::Update);
        connect(boxes[box], &TMemo::CaretMoved, this, [this] {
            atDifference_ = false;
            absentRow_.reset();
        });
    }
    Follow({});
}

TFileFollower& TComparisonSession::Follower(std::size_t reference)
{
    return *followers_.at(reference);
}

void TComparisonSession::LookAtReferences()
{
    for (TFileFollower* follower : followers_)
        follower->CheckNow();
}

// Followers are matched to references by position and reused; the list grows but never shrinks.
// Going from three references to one keeps the first follower and stops the other two.
void TComparisonSession::Follow(const std::vector<TNamedFile>& references)
{
    for (std::size_t i = 0; i < std::max<std::size_t>(references.size(), 1); ++i) {
        if (i == followers_.size()) {
            followers_.push_back(new TFileFollower(this));
            connect(followers_.back(), &TFileFollower::Changed, this,
                [this] { host_.Ask({TRequest::ReferenceChanged}); });
        }
        // The new list is checked against references_, which must therefore still hold the old
        // one. From {A, B} to {A, C}, the first follower is left as it is and the second turns to
        // C.
        const bool same =
            i < references_.size() && i < references.size() && references_[i].Path == references[i].Path;
        if (i < references.size() && !same)
            followers_[i]->Follow(references[i].Path, references[i].Name);
        else if (i >= references.size())
            followers_[i]->Stop();
    }
    for (std::size_t i = references.size(); i < followers_.size(); ++i)
        followers_[i]->Stop();
}

QStringList TComparisonSession::Names() const
{
    QStringList names;
    for (const TNamedFile& reference : references_)
        names.push_back(reference.Name);
    return names;
}

void TComparisonSession::AskReference()
{
    if (host_.Shown().Name.isEmpty())
        return;
    if (!references_.empty())
        dialog_.FileName = references_.front().Name;
    // Cancelling leaves a comparison already shown, and its references, as they were.
    if (!dialog_.Execute())
        return;
    std::vector<TNamedFile> references;
    for (const QString& name : dialog_.FileNames)
        references.push_back({ToPath(name), name});
    Start(references);
}

void TComparisonSession::ReferenceChanged()
{
    if (!references_.empty())
        Start(references_);
}

// Only the comparison goes: its line numbers no longer fit the boxes, but LoadEnded needs the
// references to start again. The marks' closures find it null and mark nothing.
void TComparisonSession::LoadBegins()
{
    comparison_.reset();
}

void TComparisonSession::LoadEnded()
{
    if (!references_.empty())
        Start(references_);
}

void TComparisonSession::Start(const std::vector<TNamedFile>& references)
{
    if (host_.Shown().Name.isEmpty() || references.empty())
        return;
    auto task = std::make_unique<TCompareTask>(
        host_.Window(), host_.Timing(), references, host_.Shown(), open_, ignored_);
    TCompareTask* comparing = task.get();
    comparing_ = comparing;
    host_.Begin(std::move(task), [this, comparing, references] {
        // Its window was closed meanwhile.
        if (comparing_.data() != comparing)
            return;
        comparing_.clear();
        std::shared_ptr<const TConfigComparison> comparison = comparing->TakeComparison();
        if (!comparison && comparing->Changed()) {
            // A file rewritten while it was read: nothing to show of it, and
            // nothing to say; compared again once it has settled (the shown
            // file's own follower sees to it).
            Follow(references);
            references_ = references;
            if (*comparing->Changed() < references.size())
                followers_[*comparing->Changed()]->Recheck();
            return;
        }
        if (!comparison) {
            // Stopped: a first comparison is not made; one of a file that
            // has changed since shows nothing until asked again.
            if (window_ != nullptr && !references_.empty()) {
                comparison_.reset();
                Mark(false);
                window_->Show(nullptr, Names(), host_.ShownWhole(), QString::fromStdString(ignored_.Text()));
                window_->Say(QStringLiteral("Comparaison arrêtée : F5 la refait."));
            }
            return;
        }
        Follow(references);
        references_ = references;
        Show(std::move(comparison));
    });
}

void TComparisonSession::Show(std::shared_ptr<const TConfigComparison> comparison)
{
    comparison_ = comparison;
    // Its rows are not the last comparison's.
    absentRow_.reset();
    if (window_ == nullptr) {
        window_ = new TCompareWindow(&host_.Window());
        connect(window_, &TCompareWindow::Chosen, this, [this](std::size_t row) {
            host_.Ask({TRequest::ChooseDifference, row});
        });
        connect(
            window_, &TCompareWindow::PrintAsked, this, [this] { host_.Ask({TRequest::PrintComparison}); });
        connect(window_, &TCompareWindow::Closed, this, [this] { Guarded([this] { End(); }); });
        connect(window_, &TCompareWindow::IgnoreAsked, this,
            [this](const QString& list) { Guarded([this, list] { Ignore(list); }); });
        // The difference keys work from the comparison's window too.
        connect(window_, &TCompareWindow::MoveAsked, this, [this](bool down) {
            host_.Ask({down ? TRequest::NextDifference : TRequest::PreviousDifference});
        });
    }
    window_->Show(comparison, Names(), host_.ShownWhole(), QString::fromStdString(ignored_.Text()));
    Mark(true);
}

void TComparisonSession::Ignore(const QString& list)
{
    TIgnoreList ignored;
    std::string wrong;
    if (!list.trimmed().isEmpty() && !ignored.Add(list.trimmed().toStdString(), wrong)) {
        if (window_ != nullptr)
            window_->Say(QStringLiteral("Liste d'adresses non valide : %1. Par exemple : 0100-01FF,FFFF")
                             .arg(QString::fromStdString(wrong)));
        return;
    }
    ignored_ = std::move(ignored);
    // Compared again as when a reference changes, by way of the door.
    if (!references_.empty())
        host_.Ask({TRequest::ReferenceChanged});
}

void TComparisonSession::Mark(bool marked)
{
    const std::array<TMemo*, 3> boxes = host_.Boxes();
    for (std::size_t box = 0; box < boxes.size(); ++box) {
        if (!marked) {
            marks_[box]->Show({});
            continue;
        }
        // The closure goes from a box's row to a line of the file, then to the comparison's row
        // for that line; a gap at either step gives no mark. The last cell is the shown file's, so
        // the search leaves it out: one reference with the entry is enough for Changed.
        marks_[box]->Show([this, memo = boxes[box]](std::size_t row) {
            using TDifference = TDifferenceMarks::TDifference;
            const auto line = comparison_ ? host_.Linked().FileLineAt(memo, row) : std::nullopt;
            const std::optional<TConfigRow> difference = line ? comparison_->At(*line) : std::nullopt;
            if (!difference)
                return TDifference::None;
            // Added: in no reference.
            const bool elsewhere = std::any_of(difference->Cells.begin(), difference->Cells.end() - 1,
                [](const TConfigCell& cell) { return cell.Present(); });
            return elsewhere ? TDifference::Changed : TDifference::Added;
        });
    }
}

void TComparisonSession::End()
{
    // A comparison under way would show nothing: it stops, and its end,
    // which the door still hears, finds it no longer the session's.
    if (comparing_)
        comparing_->Stop();
    // Cleared after Stop, which needs the pointer; the closure in Start then sees another value
    // and drops the result.
    comparing_.clear();
    Follow({});
    references_.clear();
    comparison_.reset();
    Mark(false);
    if (window_ != nullptr) {
        // This runs from the window's own Closed signal, so the window is deleted later, not under
        // its caller. Clearing the pointer at once makes the next Show build a new one.
        window_->deleteLater();
        window_ = nullptr;
    }
}

void TComparisonSession::Move(bool down)
{
    if (!comparison_ || window_ == nullptr)
        return;
    // A box out of the link has no entries: Memo1's caret says where. The
    // row after a box's last line (Ctrl+End) has none either.
    TLinkedBoxes& linked = host_.Linked();
    TMemo* box = host_.Searched();
    const auto atItsEnd = [&linked](const TMemo* memo) {
        return linked.Linked(memo) && memo->CaretRow() > 0 && memo->CaretRow() + 1 >= memo->RowCount();
    };
    std::optional<std::size_t> line = linked.FileLineAt(box, box->CaretRow());
    if (!line && !atItsEnd(box)) {
        box = host_.Boxes()[0];
        line = linked.FileLineAt(box, box->CaretRow());
    }
    // The rows without a line here come after the file's last line, in the
    // table's order: F8 reaches them past the last line's difference.
    const std::size_t rows = comparison_->Rows().size();
    const std::size_t placed = comparison_->Placed();
    if (atDifference_ && absentRow_) {
        const std::size_t at = *absentRow_;
        if (down && at + 1 < rows)
            GoToAbsent(box, at + 1);
        else if (!down && at > placed)
            GoToAbsent(box, at - 1);
        else if (!down && placed > 0)
            GoTo(box, placed - 1);
        else
            window_->Say(down ? QStringLiteral("Aucune différence après celle-ci.")
                              : QStringLiteral("Aucune différence avant celle-ci."));
        return;
    }
    // From the start of the box, the first difference is the next one; from
    // the row after its last line (Ctrl+End), the last one is the previous.
    const std::size_t lines = linked.Links().FileLines();
    std::size_t from = line.value_or(0);
    if (down && box->CaretPosition() == 0 && from > 0 && !atDifference_)
        --from;
    const bool atEnd = !line && atItsEnd(box);
    if (atEnd)
        from = lines + 1;
    if (!down && atEnd && rows > placed) {
        GoToAbsent(box, rows - 1);
        return;
    }
    const std::optional<std::size_t> index = comparison_->Next(from, down);
    if (!index && down && rows > placed) {
        GoToAbsent(box, placed);
        return;
    }
    if (!index) {
        const std::size_t said = line ? *line : std::min(from, lines);
        window_->Say(down ? QStringLiteral("Aucune différence après la ligne %1.").arg(said)
                          : QStringLiteral("Aucune différence avant la ligne %1.").arg(said));
        return;
    }
    GoTo(box, *index);
}

void TComparisonSession::Choose(std::size_t row)
{
    if (!comparison_ || window_ == nullptr || row >= comparison_->Rows().size())
        return;
    if (!comparison_->Rows()[row].Cells.back().Present()) {
        window_->Say(SayAbsent(row));
        // F8 goes on from here.
        atDifference_ = true;
        absentRow_ = row;
        return;
    }
    GoTo(host_.Searched(), row);
}

QString TComparisonSession::SayAbsent(std::size_t index) const
{
    // Where it is: in the first reference that has it.
    const TConfigRow difference = comparison_->Rows()[index];
    const auto there = std::find_if(difference.Cells.begin(), difference.Cells.end(),
        [](const TConfigCell& cell) { return cell.Present(); });
    const auto file = static_cast<std::size_t>(there - difference.Cells.begin());
    const QString said = references_.size() > 1 ? QStringLiteral("ligne %1 de « %2 »")
                                                      .arg(there->Line)
                                                      .arg(QFileInfo(references_.at(file).Name).fileName())
                                                : QStringLiteral("ligne %1 de la référence").arg(there->Line);
    return QStringLiteral("%1 ; elle n'est pas dans ce fichier (%2).")
        .arg(window_->Model().Describe(static_cast<int>(index)), said);
}

void TComparisonSession::GoToAbsent(TMemo* box, std::size_t index)
{
    // Past the last line, where the table lists it: no entry of the file is
    // marked as if it were this one.
    const std::size_t end = box->RowCount() - 1;
    box->PutCaret(end, 1, 0);
    box->ShowRows(end, 1);
    for (TMemo* memo : host_.Boxes())
        memo->ClearMark();
    atDifference_ = true;
    absentRow_ = index;
    window_->SelectRow(index);
    window_->Say(QStringLiteral("Après la dernière ligne. %1").arg(SayAbsent(index)));
}

void TComparisonSession::GoTo(TMemo* box, std::size_t index)
{
    const std::size_t line = comparison_->Rows().LastLine(index);
    TLinkedBoxes& linked = host_.Linked();
    if (const auto entry = linked.Links().RawEntryOf(line))
        linked.GoTo(box, *entry);
    atDifference_ = true;
    absentRow_.reset();
    window_->SelectRow(index);
    // The line first: a screen reader, which says nothing of a caret that a
    // command moved, hears where the box now is.
    window_->Say(QStringLiteral("Ligne %1. %2")
                     .arg(QString::number(line), window_->Model().Describe(static_cast<int>(index))));
}

void TComparisonSession::Print()
{
    if (!comparison_ || references_.empty() || window_ == nullptr)
        return;
    // The table's own model reads the cells; the comparison stays as long as the print.
    auto model = std::make_shared<TDifferenceModel>();
    model->SetComparison(comparison_, Names());
    TPrintedRows rows;
    for (int column = 0; column < model->Columns(); ++column)
        rows.Titles.push_back(model->Title(column));
    // The address a fifth, the data the rest, shared alike.
    const int data = model->Columns() - TDifferenceModel::Here;
    rows.Shares.push_back(20);
    rows.Shares.insert(rows.Shares.end(), static_cast<std::size_t>(data), 80 / data);
    rows.Count = comparison_->Rows().size();
    rows.LargestNumber =
        comparison_->Placed() > 0 ? comparison_->Rows().LastLine(comparison_->Placed() - 1) : 0;
    rows.Cells = [model](std::size_t row) {
        TPrintedRows::TCells cells;
        for (int column = 0; column < model->Columns(); ++column)
            cells.push_back(model->Cell(row, column));
        return cells;
    };
    const QString shown = host_.Shown().Name;
    QStringList names;
    for (const TNamedFile& reference : references_)
        names.push_back(QFileInfo(reference.Name).fileName());
    printing_.Print(std::move(rows),
        QStringLiteral("%1 - %2").arg(QFileInfo(shown).fileName(), names.join(QStringLiteral(", "))),
        QStringLiteral("%1 comparé avec %2").arg(shown, Names().join(QStringLiteral(", "))),
        QStringLiteral("la comparaison"));
}
