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
    }
    follower_ = new TFileFollower(this);
    connect(follower_, &TFileFollower::Changed, this, [this] { host_.Ask({TRequest::ReferenceChanged}); });
}

void TComparisonSession::AskReference()
{
    if (host_.Shown().Name.isEmpty())
        return;
    if (reference_)
        dialog_.FileName = reference_->Name;
    if (dialog_.Execute())
        Start({ToPath(dialog_.FileName), dialog_.FileName});
}

void TComparisonSession::ReferenceChanged()
{
    if (reference_)
        Start(*reference_);
}

void TComparisonSession::LoadBegins()
{
    comparison_.reset();
}

void TComparisonSession::LoadEnded()
{
    if (reference_)
        Start(*reference_);
}

void TComparisonSession::Start(const TNamedFile& reference)
{
    if (host_.Shown().Name.isEmpty())
        return;
    auto task =
        std::make_unique<TCompareTask>(host_.Window(), host_.Timing(), reference, host_.Shown(), open_);
    TCompareTask* comparing = task.get();
    comparing_ = comparing;
    host_.Begin(std::move(task), [this, comparing, reference] {
        // Its window was closed meanwhile.
        if (comparing_.data() != comparing)
            return;
        comparing_.clear();
        std::shared_ptr<const TConfigComparison> comparison = comparing->TakeComparison();
        if (!comparison) {
            // Stopped: a first comparison is not made; one of a file that
            // has changed since shows nothing until asked again.
            if (window_ != nullptr && reference_) {
                comparison_.reset();
                Mark(false);
                window_->Show(nullptr, reference_->Name);
                window_->Say(QStringLiteral("Comparaison arrêtée : F5 la refait."));
            }
            return;
        }
        if (!reference_ || reference_->Path != reference.Path)
            follower_->Follow(reference.Path, reference.Name);
        reference_ = reference;
        Show(std::move(comparison));
    });
}

void TComparisonSession::Show(std::shared_ptr<const TConfigComparison> comparison)
{
    comparison_ = comparison;
    if (window_ == nullptr) {
        window_ = new TCompareWindow(&host_.Window());
        connect(window_, &TCompareWindow::Chosen, this, [this](std::size_t row) {
            host_.Ask({TRequest::ChooseDifference, row});
        });
        connect(
            window_, &TCompareWindow::PrintAsked, this, [this] { host_.Ask({TRequest::PrintComparison}); });
        connect(window_, &TCompareWindow::Closed, this, [this] { Guarded([this] { End(); }); });
        // The difference keys work from the comparison's window too.
        connect(window_, &TCompareWindow::MoveAsked, this, [this](bool down) {
            host_.Ask({down ? TRequest::NextDifference : TRequest::PreviousDifference});
        });
    }
    window_->Show(comparison, reference_->Name);
    Mark(true);
}

void TComparisonSession::Mark(bool marked)
{
    const std::array<TMemo*, 3> boxes = host_.Boxes();
    for (std::size_t box = 0; box < boxes.size(); ++box) {
        if (!marked) {
            marks_[box]->Show({});
            continue;
        }
        marks_[box]->Show([this, memo = boxes[box]](std::size_t row) {
            using TDifference = TDifferenceMarks::TDifference;
            const auto line = comparison_ ? host_.Linked().FileLineAt(memo, row) : std::nullopt;
            const std::optional<TConfigDifference> difference = line ? comparison_->At(*line) : std::nullopt;
            if (!difference)
                return TDifference::None;
            return difference->Kind == TConfigDifference::Added ? TDifference::Added : TDifference::Changed;
        });
    }
}

void TComparisonSession::End()
{
    // A comparison under way would show nothing: it stops, and its end,
    // which the door still hears, finds it no longer the session's.
    if (comparing_)
        comparing_->Stop();
    comparing_.clear();
    reference_.reset();
    comparison_.reset();
    follower_->Stop();
    Mark(false);
    if (window_ != nullptr) {
        window_->deleteLater();
        window_ = nullptr;
    }
}

void TComparisonSession::Move(bool down)
{
    if (!comparison_ || window_ == nullptr)
        return;
    // A box out of the link has no entries: Memo1's caret says where.
    TLinkedBoxes& linked = host_.Linked();
    TMemo* box = host_.Searched();
    std::optional<std::size_t> line = linked.FileLineAt(box, box->CaretRow());
    if (!line) {
        box = host_.Boxes()[0];
        line = linked.FileLineAt(box, box->CaretRow());
    }
    // From the start of the box, the first difference is the next one; from
    // the row after its last line (Ctrl+End), the last one is the previous.
    const std::size_t lines = linked.Links().FileLines();
    std::size_t from = line.value_or(0);
    if (down && box->CaretPosition() == 0 && from > 0)
        --from;
    if (!line && box->CaretRow() > 0 && box->CaretRow() + 1 >= box->RowCount())
        from = lines + 1;
    const std::optional<std::size_t> index = comparison_->Next(from, down);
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
    if (!comparison_ || window_ == nullptr || row >= comparison_->Differences().size())
        return;
    const TConfigDifference difference = comparison_->Differences()[row];
    if (difference.Kind == TConfigDifference::Removed) {
        window_->Say(QStringLiteral("%1 ; elle n'est pas dans ce fichier (ligne %2 de la référence).")
                         .arg(Describe(difference))
                         .arg(difference.OldLine));
        return;
    }
    GoTo(host_.Searched(), row);
}

void TComparisonSession::GoTo(TMemo* box, std::size_t index)
{
    const TConfigDifference difference = comparison_->Differences()[index];
    TLinkedBoxes& linked = host_.Linked();
    if (const auto entry = linked.Links().RawEntryOf(difference.NewLine))
        linked.GoTo(box, *entry);
    window_->SelectRow(index);
    // The line first: a screen reader, which says nothing of a caret that a
    // command moved, hears where the box now is.
    window_->Say(
        QStringLiteral("Ligne %1. %2").arg(QString::number(difference.NewLine), Describe(difference)));
}

void TComparisonSession::Print()
{
    if (!comparison_ || !reference_)
        return;
    TPrintedRows rows;
    for (int column = 0; column < TDifferenceModel::Columns; ++column)
        rows.Titles[static_cast<std::size_t>(column)] = TDifferenceModel::Title(column);
    rows.Shares = {20, 40, 40};
    rows.Count = comparison_->Differences().size();
    rows.LargestNumber =
        comparison_->Placed() > 0 ? comparison_->Differences()[comparison_->Placed() - 1].NewLine : 0;
    // The table's own model reads the cells; the comparison stays as long as the print.
    auto model = std::make_shared<TDifferenceModel>();
    model->SetComparison(comparison_);
    rows.Cells = [model](std::size_t row) {
        TPrintedRows::TCells cells;
        for (int column = 0; column < TDifferenceModel::Columns; ++column)
            cells[static_cast<std::size_t>(column)] = model->Cell(static_cast<int>(row), column);
        return cells;
    };
    const QString shown = host_.Shown().Name;
    printing_.Print(std::move(rows),
        QStringLiteral("%1 - %2").arg(QFileInfo(shown).fileName(), QFileInfo(reference_->Name).fileName()),
        QStringLiteral("%1 comparé avec %2").arg(shown, reference_->Name), QStringLiteral("la comparaison"));
}
