#include "form/Unit1.h"

#include "ConfigDiff.h"
#include "ConfigListing.h"
#include "boxes/LinkedBoxes.h"
#include "boxes/Memo.h"
#include "dialogs/CompareWindow.h"
#include "dialogs/FindDialog.h"
#include "dialogs/GoToDialog.h"
#include "dialogs/WindowKeys.h"
#include "platform/AccessibleAs.h"
#include "platform/Application.h"
#include "platform/FileFollower.h"
#include "tasks/CompareTask.h"
#include "tasks/LoadTask.h"
#include "tasks/LongTask.h"
#include "tasks/PrintTask.h"
#include "tasks/SearchTask.h"
#include "ui_Unit1.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {
// Where the window opens, its frame included.
constexpr QPoint StoredPosition {202, 108};

QFont WindowFont()
{
    // MS Sans Serif where it exists, the nearest sans-serif elsewhere.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// The one local file that a drag carries, or an empty name when it carries
// anything else: several files, a link, text.
QString DraggedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    return urls.front().toLocalFile();
}

// Every key of the window, for F1.
QString KeyList()
{
    return QStringLiteral("Ctrl+O : ouvrir un fichier\n"
                          "Ctrl+F : rechercher\n"
                          "F3 : suivant\n"
                          "Maj+F3 : précédent\n"
                          "Ctrl+G : aller à une ligne ou une adresse\n"
                          "F5 : recharger\n"
                          "Ctrl+P : imprimer\n"
                          "Ctrl++ et Ctrl+- : zoom\n"
                          "Ctrl+0 : taille normale\n"
                          "Ctrl+D : comparer avec…\n"
                          "F8 : différence suivante\n"
                          "Maj+F8 : différence précédente\n"
                          "Échap : arrêter\n"
                          "F1 : cette liste");
}
} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent),
      Memo1(nullptr),
      OpenDialog1(this),
      Button1(nullptr),
      Memo2(nullptr),
      Memo3(nullptr),
      CompareDialog(this),
      Lister([](TConfigListing& listing, const std::filesystem::path& fileName, TReadProgress& progress) {
          listing.ListFile(fileName, &progress);
      }),
      OpenCompared([](const std::filesystem::path& fileName) {
          std::string reason;
          return OpenConfigFile(fileName, reason);
      }),
      ReplacePrinted([](const std::filesystem::path& from, const std::filesystem::path& to) {
          std::filesystem::rename(from, to);
      }),
      ui_(std::make_unique<Ui::Form1>())
{
    // Failures in handlers that Qt calls come to the door, shown once the
    // handler has returned.
    TApplication::ShowFailuresThrough(
        this, [this](std::exception_ptr failure) { door_.Fail(std::move(failure)); });
    // A plain QWidget, which Qt (6.4) shows assistive tools as a filler, a
    // part of something else; screen readers look for a frame.
    AccessibleAs<TForm1, QAccessibleWidget, QAccessible::Window>();
    ui_->setupUi(this);
    Memo1 = ui_->Memo1;
    Button1 = ui_->Button1;
    Memo2 = ui_->Memo2;
    Memo3 = ui_->Memo3;
    linked_ = new TLinkedBoxes(this, {Memo1, Memo2, Memo3});
    follower_ = new TFileFollower(this);
    connect(follower_, &TFileFollower::Changed, this, [this] { Ask({TRequest::FileChanged}); });
    referenceFollower_ = new TFileFollower(this);
    connect(referenceFollower_, &TFileFollower::Changed, this, [this] { Ask({TRequest::ReferenceChanged}); });
    CompareDialog.Title = QStringLiteral("Comparer avec…");
    searched_ = Memo1;
    for (TMemo* memo : {Memo1, Memo2, Memo3}) {
        connect(memo, &TMemo::FocusEntered, this, [this, memo] { searched_ = memo; });
        // Out of the link, out of the comparison's marks (heard after the link).
        connect(memo, &TMemo::TextTyped, this, [memo] { memo->UpdateDifferences(); });
    }

    const QFont font = WindowFont();
    setFont(font);
    for (TMemo* memo : {Memo1, Memo2, Memo3})
        memo->setFont(font);
    move(StoredPosition);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    // The window's keys work from any of its widgets.
    keys_ = new TWindowKeys(this);
    const auto addKey = [this](QKeyCombination key, void (TForm1::*slot)()) {
        keys_->Add(key, [this, slot] { (this->*slot)(); });
    };
    constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
    constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
    addKey(Ctrl | Qt::Key_O, &TForm1::Button1Click);
    addKey(Ctrl | Qt::Key_F, &TForm1::ShowFind);
    addKey(QKeyCombination(Qt::Key_F3), &TForm1::FindNext);
    addKey(Shift | Qt::Key_F3, &TForm1::FindPrevious);
    addKey(QKeyCombination(Qt::Key_F5), &TForm1::Reload);
    addKey(Ctrl | Qt::Key_G, &TForm1::ShowGoTo);
    addKey(Ctrl | Qt::Key_P, &TForm1::Print);
    addKey(Ctrl | Qt::Key_D, &TForm1::Compare);
    addKey(QKeyCombination(Qt::Key_F8), &TForm1::NextDifference);
    addKey(Shift | Qt::Key_F8, &TForm1::PreviousDifference);
    addKey(QKeyCombination(Qt::Key_F1), &TForm1::ShowKeys);
    // Escape stops a load or a search from the window as from its progress
    // dialog, which does not keep the keyboard to itself.
    keys_->Add(QKeyCombination(Qt::Key_Escape), [this] { Ask({TRequest::Stop}); });
    // The boxes zoom together: Ctrl with + or = (where + needs Shift), -
    // and 0, on the main keys or the keypad.
    constexpr Qt::KeyboardModifiers CtrlKeypad = Qt::ControlModifier | Qt::KeypadModifier;
    const struct {
        QKeyCombination Key;
        int Steps; // 0: back to the stored size
    } zoomKeys[] {{Ctrl | Qt::Key_Plus, 1}, {Ctrl | Qt::Key_Equal, 1}, {CtrlKeypad | Qt::Key_Plus, 1},
        {Ctrl | Qt::Key_Minus, -1}, {CtrlKeypad | Qt::Key_Minus, -1}, {Ctrl | Qt::Key_0, 0},
        {CtrlKeypad | Qt::Key_0, 0}};
    for (const auto& zoom : zoomKeys)
        keys_->Add(zoom.Key, [this, steps = zoom.Steps] { steps == 0 ? ZoomReset() : ZoomBy(steps); });
    for (QWidget* widget : std::initializer_list<QWidget*> {this, Memo1, Memo2, Memo3, Button1})
        keys_->Watch(widget);
    for (TMemo* memo : {Memo1, Memo2, Memo3})
        connect(memo, &TMemo::ZoomAsked, this, &TForm1::ZoomBy);

    Memo1->setAccessibleName(QStringLiteral("Lignes du fichier"));
    Memo2->setAccessibleName(QStringLiteral("Adresses"));
    Memo3->setAccessibleName(QStringLiteral("Données"));
    Button1->setAccessibleName(Button1->text());
    // The keys, where a screen reader or the pointer finds them.
    const QString openKey = QStringLiteral("Ouvrir un fichier (Ctrl+O)");
    Button1->setToolTip(openKey);
    Button1->setAccessibleDescription(openKey);
    // What a screen reader says each time a box takes the focus: short,
    // with the one key that lists the rest.
    for (TMemo* memo : {Memo1, Memo2, Memo3})
        memo->setAccessibleDescription(QStringLiteral("F1 : liste des touches"));

    // A file dropped on a box loads like one dropped on the window, and a
    // box takes no other drop: the editor would insert the dragged text.
    setAcceptDrops(true);
    for (TMemo* memo : {Memo1, Memo2, Memo3}) {
        memo->viewport()->installEventFilter(this);
        memo->installEventFilter(this);
    }
    Button1->installEventFilter(this);
}

TForm1::~TForm1()
{
    TApplication::StopShowingFailuresThrough(this);
}

void TForm1::ShowFailure(std::exception_ptr failure)
{
    TApplication::ShowFailure(failure, this);
}

void TForm1::LookAtFile()
{
    follower_->CheckNow();
    referenceFollower_->CheckNow();
}

void TForm1::CloseWindow()
{
    close();
}

void TForm1::Post(std::function<void()> action)
{
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

void TForm1::Run(const TRequest& request)
{
    switch (request.Kind) {
    case TRequest::Open:
        if (OpenDialog1.Execute())
            StartLoad(ToPath(OpenDialog1.FileName), OpenDialog1.FileName);
        break;
    case TRequest::LoadFile:
        StartLoad(request.File, request.ShownName);
        break;
    case TRequest::Reload:
        StartReload();
        break;
    case TRequest::FileChanged:
        // What the user typed stays until they ask for the file themselves.
        if (!linked_->Typed())
            StartReload();
        break;
    case TRequest::ShowFind:
        if (find_ == nullptr) {
            find_ = new TFindDialog(this);
            connect(find_, &TFindDialog::FindNext, this, [this] {
                Ask({TRequest::Find, {}, {}, find_->Search()});
            });
        }
        find_->Open();
        break;
    case TRequest::FindNext:
        FindAgain(true);
        break;
    case TRequest::FindPrevious:
        FindAgain(false);
        break;
    case TRequest::Find:
        StartFind(request.Search);
        break;
    case TRequest::ShowGoTo: {
        if (shownName_.isEmpty())
            break;
        TGoToDialog dialog(this);
        dialog.Offer(lastGoTo_);
        if (dialog.exec() == QDialog::Accepted)
            GoTo(dialog.Place());
        break;
    }
    case TRequest::GoTo:
        GoTo(request.Place);
        break;
    case TRequest::Print:
        StartPrint();
        break;
    case TRequest::Compare:
        if (shownName_.isEmpty())
            break;
        if (reference_)
            CompareDialog.FileName = reference_->Name;
        if (CompareDialog.Execute())
            StartCompare({ToPath(CompareDialog.FileName), CompareDialog.FileName});
        break;
    case TRequest::CompareWith:
        StartCompare({request.File, request.ShownName});
        break;
    case TRequest::ReferenceChanged:
        if (reference_)
            StartCompare(*reference_);
        break;
    case TRequest::NextDifference:
        MoveToDifference(true);
        break;
    case TRequest::PreviousDifference:
        MoveToDifference(false);
        break;
    case TRequest::ChooseDifference:
        ChooseDifference(request.Row);
        break;
    case TRequest::PrintComparison:
        StartPrintComparison();
        break;
    case TRequest::ShowKeys:
        QMessageBox::information(this, QStringLiteral("Touches"), KeyList());
        break;
    case TRequest::Close:
    case TRequest::Stop:
        // The door has done what they ask.
        break;
    }
}

void TForm1::Button1Click()
{
    Ask({TRequest::Open});
}

void TForm1::LoadFile(const std::filesystem::path& fileName, const QString& shownName)
{
    Ask({TRequest::LoadFile, fileName, shownName});
}

void TForm1::Reload()
{
    Ask({TRequest::Reload});
}

void TForm1::ShowFind()
{
    Ask({TRequest::ShowFind});
}

void TForm1::FindNext()
{
    Ask({TRequest::FindNext});
}

void TForm1::FindPrevious()
{
    Ask({TRequest::FindPrevious});
}

void TForm1::ShowGoTo()
{
    Ask({TRequest::ShowGoTo});
}

void TForm1::Print()
{
    Ask({TRequest::Print});
}

void TForm1::Compare()
{
    Ask({TRequest::Compare});
}

void TForm1::CompareWith(const std::filesystem::path& fileName, const QString& shownName)
{
    Ask({TRequest::CompareWith, fileName, shownName});
}

void TForm1::NextDifference()
{
    Ask({TRequest::NextDifference});
}

void TForm1::PreviousDifference()
{
    Ask({TRequest::PreviousDifference});
}

void TForm1::ShowKeys()
{
    Ask({TRequest::ShowKeys});
}

int TForm1::MinZoom() const
{
    return 4 - static_cast<int>(Memo1->font().pointSizeF());
}

void TForm1::ZoomBy(int steps)
{
    // A view of the text, like scrolling: it changes nothing that a request
    // works on, so it takes effect at once, during a task too.
    zoom_ = std::clamp(zoom_ + steps, MinZoom(), MaxZoom);
    for (TMemo* memo : {Memo1, Memo2, Memo3})
        memo->SetZoom(zoom_);
}

void TForm1::ZoomReset()
{
    ZoomBy(-zoom_);
}

void TForm1::GoTo(const TGoTo& place)
{
    lastGoTo_ = place;
    if (shownName_.isEmpty())
        return;
    const TListingLinks& links = linked_->Links();
    std::optional<std::size_t> entry;
    QString missing;
    if (place.Kind == TGoTo::Line) {
        bool number = false;
        const qulonglong line = place.Text.trimmed().toULongLong(&number);
        if (number)
            entry = links.RawEntryOf(line);
        if (!entry) {
            missing = number && line >= 1 && line <= links.FileLines()
                ? QStringLiteral("La ligne %1 est la marque de fin du fichier, qui n'est pas dans la liste.")
                      .arg(line)
                : QStringLiteral("Il n'y a pas de ligne « %1 » : le fichier a %2 lignes.")
                      .arg(place.Text)
                      .arg(links.FileLines());
        }
    } else {
        entry = linked_->FindAddress(place.Text, searched_);
        if (!entry)
            missing = QStringLiteral("Impossible de trouver l'adresse « %1 ».").arg(place.Text);
    }
    if (!entry) {
        QMessageBox::information(this, QCoreApplication::applicationName(), missing);
        return;
    }
    TMemo* box = linked_->GoTo(searched_, *entry);
    box->setFocus(Qt::OtherFocusReason);
}

bool TForm1::ChoosePrinter(QPrinter& printer)
{
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimer"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
        QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

void TForm1::StartPrint()
{
    // Nothing is loaded: nothing to print.
    if (shownName_.isEmpty())
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QFileInfo(shownName_).fileName());
    if (!ChoosePrinter(*printer))
        return;
    Begin(std::make_unique<TPrintTask>(*this, LongTaskTiming, ListingRows(*Memo1, linked_->Links()),
              std::move(printer), shownName_, QFileInfo(shownName_).fileName(), ReplacePrinted),
        {});
}

void TForm1::StartCompare(const TNamedFile& reference)
{
    if (shownName_.isEmpty())
        return;
    auto task = std::make_unique<TCompareTask>(
        *this, LongTaskTiming, reference, TNamedFile {shownFile_, shownName_}, OpenCompared);
    TCompareTask* comparing = task.get();
    Begin(std::move(task), [this, comparing, reference, round = comparisonsEnded_] {
        // Its window was closed meanwhile.
        if (round != comparisonsEnded_)
            return;
        std::shared_ptr<const TConfigComparison> comparison = comparing->TakeComparison();
        if (!comparison) {
            // Stopped: a first comparison is not made; one of a file that
            // has changed since shows nothing until asked again.
            if (compare_ != nullptr && reference_) {
                comparison_.reset();
                for (TMemo* memo : {Memo1, Memo2, Memo3})
                    memo->ShowDifferences({});
                compare_->Show(nullptr, reference_->Name);
                compare_->Say(QStringLiteral("Comparaison arrêtée : F5 la refait."));
            }
            return;
        }
        if (!reference_ || reference_->Path != reference.Path)
            referenceFollower_->Follow(reference.Path, reference.Name);
        reference_ = reference;
        ShowComparison(std::move(comparison));
    });
}

void TForm1::ShowComparison(std::shared_ptr<const TConfigComparison> comparison)
{
    comparison_ = comparison;
    if (compare_ == nullptr) {
        compare_ = new TCompareWindow(this);
        connect(compare_, &TCompareWindow::Chosen, this, [this](std::size_t row) {
            Ask({TRequest::ChooseDifference, {}, {}, {}, {}, row});
        });
        connect(compare_, &TCompareWindow::PrintAsked, this, [this] { Ask({TRequest::PrintComparison}); });
        connect(compare_, &TCompareWindow::Closed, this, [this] { Guarded([this] { EndComparison(); }); });
        // The difference keys work from the comparison's window too.
        connect(compare_, &TCompareWindow::MoveAsked, this,
            [this](bool down) { Ask({down ? TRequest::NextDifference : TRequest::PreviousDifference}); });
    }
    compare_->Show(comparison, reference_->Name);
    for (TMemo* memo : {Memo1, Memo2, Memo3}) {
        memo->ShowDifferences([this, memo](std::size_t row) {
            const auto line = comparison_ ? linked_->FileLineAt(memo, row) : std::nullopt;
            const TConfigDifference* difference = line ? comparison_->At(*line) : nullptr;
            if (difference == nullptr)
                return TMemo::TDifference::None;
            return difference->Kind == TConfigDifference::Added ? TMemo::TDifference::Added
                                                                : TMemo::TDifference::Changed;
        });
    }
}

void TForm1::EndComparison()
{
    ++comparisonsEnded_;
    reference_.reset();
    comparison_.reset();
    referenceFollower_->Stop();
    for (TMemo* memo : {Memo1, Memo2, Memo3})
        memo->ShowDifferences({});
    if (compare_ != nullptr) {
        compare_->deleteLater();
        compare_ = nullptr;
    }
}

void TForm1::MoveToDifference(bool down)
{
    if (!comparison_ || compare_ == nullptr)
        return;
    // A box out of the link has no entries: Memo1's caret says where.
    TMemo* box = searched_;
    std::optional<std::size_t> line = linked_->FileLineAt(box, box->CaretRow());
    if (!line) {
        box = Memo1;
        line = linked_->FileLineAt(box, box->CaretRow());
    }
    // From the start of the box, the first difference is the next one; from
    // the row after its last line (Ctrl+End), the last one is the previous.
    const std::size_t lines = linked_->Links().FileLines();
    std::size_t from = line.value_or(0);
    if (down && box->CaretPosition() == 0 && from > 0)
        --from;
    if (!line && box->CaretRow() > 0 && box->CaretRow() + 1 >= box->RowCount())
        from = lines + 1;
    const std::optional<std::size_t> index = comparison_->Next(from, down);
    if (!index) {
        const std::size_t said = line ? *line : std::min(from, lines);
        compare_->Say(down ? QStringLiteral("Aucune différence après la ligne %1.").arg(said)
                           : QStringLiteral("Aucune différence avant la ligne %1.").arg(said));
        return;
    }
    GoToDifference(box, *index);
}

void TForm1::ChooseDifference(std::size_t row)
{
    if (!comparison_ || compare_ == nullptr || row >= comparison_->Differences().size())
        return;
    const TConfigDifference& difference = comparison_->Differences()[row];
    if (difference.Kind == TConfigDifference::Removed) {
        compare_->Say(QStringLiteral("%1 ; elle n'est pas dans ce fichier (ligne %2 de la référence).")
                          .arg(Describe(difference))
                          .arg(difference.OldLine));
        return;
    }
    GoToDifference(searched_, row);
}

void TForm1::GoToDifference(TMemo* box, std::size_t index)
{
    const TConfigDifference& difference = comparison_->Differences()[index];
    if (const auto entry = linked_->Links().RawEntryOf(difference.NewLine))
        linked_->GoTo(box, *entry);
    compare_->SelectRow(index);
    // The line first: a screen reader, which says nothing of a caret that a
    // command moved, hears where the box now is.
    compare_->Say(
        QStringLiteral("Ligne %1. %2").arg(QString::number(difference.NewLine), Describe(difference)));
}

void TForm1::StartPrintComparison()
{
    if (!comparison_ || !reference_)
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QString name = QFileInfo(shownName_).fileName();
    const QString referenceName = QFileInfo(reference_->Name).fileName();
    printer->setDocName(QStringLiteral("%1 - %2").arg(name, referenceName));
    if (!ChoosePrinter(*printer))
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
    const QString title = QStringLiteral("%1 comparé avec %2").arg(shownName_, reference_->Name);
    Begin(std::make_unique<TPrintTask>(*this, LongTaskTiming, std::move(rows), std::move(printer), title,
              QStringLiteral("la comparaison"), ReplacePrinted),
        {});
}

void TForm1::closeEvent(QCloseEvent* event)
{
    const TDecision decision = Ask({TRequest::Close});
    event->setAccepted(decision == TDecision::Run || decision == TDecision::Replace);
}

void TForm1::StartLoad(
    const std::filesystem::path& fileName, const QString& shownName, std::function<void()> then)
{
    // Before the reading starts, so that a change made during it is told.
    follower_->Follow(fileName, shownName);
    // The reading thread holds the lister and the name, not the window.
    auto task = std::make_unique<TLoadTask>(*this, LongTaskTiming, shownName,
        std::array<TMemo*, 3> {Memo1, Memo2, Memo3},
        [list = Lister, fileName](
            TConfigListing& listing, TReadProgress& progress) { list(listing, fileName, progress); });
    OpenDialog1.FileName = shownName;
    shownFile_ = fileName;
    shownName_ = shownName;
    // Assistive tools hear of it once the boxes hold the file.
    for (TMemo* memo : {Memo1, Memo2, Memo3})
        memo->Lines.Clear();
    linked_->BeginLoad();
    // The comparison was of the text before; the new one is compared with
    // the same reference once it is in.
    comparison_.reset();
    Begin(std::move(task), [this, then = std::move(then)] {
        if (then)
            then();
        if (reference_)
            StartCompare(*reference_);
    });
}

void TForm1::StartReload()
{
    if (shownName_.isEmpty())
        return;
    const std::array<TMemo*, 3> boxes {Memo1, Memo2, Memo3};
    std::array<std::optional<TLinkedBoxes::TPlace>, 3> places;
    for (std::size_t box = 0; box < boxes.size(); ++box)
        places[box] = linked_->PlaceOf(boxes[box]);
    StartLoad(shownFile_, shownName_, [this, boxes, places] {
        for (std::size_t box = 0; box < boxes.size(); ++box) {
            if (places[box])
                linked_->Restore(boxes[box], *places[box]);
        }
        // Marked again, but each box stays where it was put back.
        if (searched_->hasFocus())
            linked_->Follow(searched_, false);
    });
}

void TForm1::FindAgain(bool down)
{
    if (!lastSearch_) {
        Run({TRequest::ShowFind});
        return;
    }
    TSearch search = *lastSearch_;
    search.Down = down;
    StartFind(search);
}

void TForm1::StartFind(const TSearch& search)
{
    if (search.Text.isEmpty())
        return;
    lastSearch_ = std::make_unique<TSearch>(search);
    TMemo* box = searched_;
    auto task = std::make_unique<TSearchTask>(
        *this, LongTaskTiming, *box, search.Text, search.MatchCase, search.Down);
    TSearchTask* searching = task.get();
    Begin(std::move(task), [this, box, searching, text = search.Text] {
        if (const auto found = searching->Found()) {
            box->Select(*found);
            linked_->Follow(box);
            if (find_ != nullptr) {
                // The line of the file; in a box typed into, the box's own.
                const std::size_t row = box->CaretRow();
                const std::size_t line = linked_->FileLineAt(box, row).value_or(row + 1);
                find_->Tell(QStringLiteral("Trouvé : ligne %1").arg(line));
            }
            return;
        }
        if (find_ != nullptr)
            find_->Tell(QString());
        // The user who stopped it knows.
        if (searching->Stopped())
            return;
        QWidget* over = find_ != nullptr && find_->isVisible() ? static_cast<QWidget*>(find_) : this;
        QMessageBox::information(over, QCoreApplication::applicationName(),
            QStringLiteral("Impossible de trouver « %1 ».").arg(text));
    });
}

void TForm1::Begin(std::unique_ptr<TLongTask> task, std::function<void()> then)
{
    TLongTask* started = task.get();
    const bool load = qobject_cast<TLoadTask*>(started) != nullptr;
    // Queued, since the end is heard from inside the task's last step; by
    // then a request may have replaced the task, which then says nothing.
    connect(
        started, &TLongTask::Ended, this,
        [this, ended = QPointer<TLongTask>(started)] {
            if (ended)
                door_.Ended(ended.data());
        },
        Qt::QueuedConnection);
    const auto ended = [this, started, load, then = std::move(then)] {
        if (load) {
            linked_->Links() = static_cast<TLoadTask*>(started)->TakeLinks();
            linked_->EndLoad();
            for (TMemo* memo : {Memo1, Memo2, Memo3})
                memo->AnnounceText();
        }
        Working(false);
        if (started->Failure())
            std::rethrow_exception(started->Failure());
        if (then)
            then();
    };
    const auto dropped = [this, load] {
        if (load)
            linked_->EndLoad();
        Working(false);
    };
    door_.Begin(std::move(task), ended, dropped);
    Working(true);
    started->Start();
}

void TForm1::Working(bool working)
{
    for (TMemo* memo : {Memo2, Memo3})
        memo->setReadOnly(working);
}

bool TForm1::TakeDrop(QDropEvent* event)
{
    const QString file = DraggedFile(event->mimeData());
    if (file.isEmpty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (event->type() == QEvent::Drop) {
        // After the drop has returned, so that the program the file came
        // from is not kept waiting while the file loads.
        QMetaObject::invokeMethod(
            this,
            [this, file] {
                Ask({TRequest::LoadFile, ToPath(file), file});
            },
            Qt::QueuedConnection);
    }
    return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    Guarded([&] { TakeDrop(event); });
}

void TForm1::dragMoveEvent(QDragMoveEvent* event)
{
    Guarded([&] { TakeDrop(event); });
}

void TForm1::dropEvent(QDropEvent* event)
{
    Guarded([&] { TakeDrop(event); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        Guarded([&] { TakeDrop(static_cast<QDropEvent*>(event)); });
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}
