#include "form/Unit1.h"

#include "boxes/LinkedBoxes.h"
#include "boxes/Memo.h"
#include "dialogs/CompareWindow.h"
#include "dialogs/WindowKeys.h"
#include "door/Commands.h"
#include "form/ComparisonSession.h"
#include "form/FileDrops.h"
#include "form/Finder.h"
#include "form/Printing.h"
#include "platform/AccessibleAs.h"
#include "platform/Application.h"
#include "platform/FileFollower.h"
#include "tasks/LoadTask.h"
#include "ui_Unit1.h"

#include "ConfigListing.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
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

// What a screen reader says each time a box takes the focus: short, with
// the one key that lists the rest, and, after a stopped load, that the box
// holds only a part of the file.
QString BoxDescription()
{
    return QStringLiteral("F1 : liste des touches");
}

QString PartBoxDescription()
{
    return QStringLiteral("Lu en partie. ") + BoxDescription();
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
      OpenCompared([](const std::filesystem::path& fileName, std::string& reason) {
          return OpenConfigFile(fileName, reason);
      }),
      ReplacePrinted([](TSavedFile& written) { return written.Commit(); }),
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
    CompareDialog.Title = QStringLiteral("Comparer avec…");
    CompareDialog.Several = true;
    searched_ = Memo1;
    for (TMemo* memo : {Memo1, Memo2, Memo3})
        connect(memo, &TMemo::FocusEntered, this, [this, memo] { searched_ = memo; });
    TFeatureHost& host = *this;
    printing_ = std::make_unique<TPrinting>(host, ReplacePrinted);
    finder_ = new TFinder(host);
    comparison_ = new TComparisonSession(host, *printing_, CompareDialog, OpenCompared);

    const QFont font = WindowFont();
    setFont(font);
    for (TMemo* memo : {Memo1, Memo2, Memo3})
        memo->setFont(font);
    move(StoredPosition);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    SetUpKeys();

    Memo1->setAccessibleName(QStringLiteral("Lignes du fichier"));
    Memo2->setAccessibleName(QStringLiteral("Adresses"));
    Memo3->setAccessibleName(QStringLiteral("Données"));
    Button1->setAccessibleName(Button1->text());
    // The keys, where a screen reader or the pointer finds them.
    const QString openKey = QStringLiteral("Ouvrir un fichier (Ctrl+O)");
    Button1->setToolTip(openKey);
    Button1->setAccessibleDescription(openKey);
    for (TMemo* memo : {Memo1, Memo2, Memo3})
        memo->setAccessibleDescription(BoxDescription());

    // A file dropped on a box loads like one dropped on the window, and a
    // box takes no other drop: the editor would insert the dragged text.
    drops_ = new TFileDrops(*this, [this](const QString& file) {
        Ask({TRequest::LoadFile, TNamedFile {ToPath(file), file}});
    });
    for (TMemo* memo : {Memo1, Memo2, Memo3}) {
        drops_->Watch(memo->viewport());
        drops_->Watch(memo);
    }
    drops_->Watch(Button1);
}

void TForm1::SetUpKeys()
{
    // The window's keys work from any of its widgets.
    keys_ = new TWindowKeys(this);
    for (const TWindowCommand& command : WindowCommands()) {
        for (const TCommandKey& key : command.Keys) {
            switch (command.Action) {
            case TCommandAction::Ask:
                keys_->Add(key.Key, [this, kind = *command.Kind] { Ask({kind}); });
                break;
            case TCommandAction::Zoom:
                keys_->Add(key.Key, [this, steps = key.Steps] { steps == 0 ? ZoomReset() : ZoomBy(steps); });
                break;
            case TCommandAction::Quit:
                // As Alt+F4 does: a close, which the door may hold off.
                keys_->Add(key.Key, [this] { close(); });
                break;
            }
        }
    }
    for (QWidget* widget : std::initializer_list<QWidget*> {this, Memo1, Memo2, Memo3, Button1})
        keys_->Watch(widget);
    for (TMemo* memo : {Memo1, Memo2, Memo3})
        connect(memo, &TMemo::ZoomAsked, this, &TForm1::ZoomBy);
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
    comparison_->LookAtReferences();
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
            StartLoad({ToPath(OpenDialog1.FileName), OpenDialog1.FileName});
        break;
    case TRequest::LoadFile:
        StartLoad(request.File());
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
        finder_->ShowFind();
        break;
    case TRequest::FindNext:
    case TRequest::FindPrevious:
        finder_->FindAgain(request.Kind == TRequest::FindNext);
        break;
    case TRequest::Find:
        finder_->Find(request.Search());
        break;
    case TRequest::ShowGoTo:
        finder_->ShowGoTo();
        break;
    case TRequest::GoTo:
        finder_->GoTo(request.Place());
        break;
    case TRequest::Print:
        printing_->PrintListing();
        break;
    case TRequest::Compare:
        comparison_->AskReference();
        break;
    case TRequest::CompareWith:
        comparison_->Start(request.Files());
        break;
    case TRequest::ReferenceChanged:
        comparison_->ReferenceChanged();
        break;
    case TRequest::NextDifference:
    case TRequest::PreviousDifference:
        comparison_->Move(request.Kind == TRequest::NextDifference);
        break;
    case TRequest::ChooseDifference:
        comparison_->Choose(request.Row());
        break;
    case TRequest::PrintComparison:
        comparison_->Print();
        break;
    case TRequest::ShowKeys:
        QMessageBox::information(this, QStringLiteral("Touches"), KeyListText());
        break;
    case TRequest::Close:
    case TRequest::Stop:
        // The door has done what they ask.
        break;
    }
}

void TForm1::LoadFile(const std::filesystem::path& fileName, const QString& shownName)
{
    Ask({TRequest::LoadFile, TNamedFile {fileName, shownName}});
}

void TForm1::CompareWith(const std::filesystem::path& fileName, const QString& shownName)
{
    CompareWith({TNamedFile {fileName, shownName}});
}

void TForm1::IgnoreInComparisons(TIgnoreList ignored)
{
    comparison_->SetIgnored(std::move(ignored));
}

void TForm1::CompareWith(const std::vector<TNamedFile>& references)
{
    Ask({TRequest::CompareWith, references});
}

TCompareWindow* TForm1::CompareWindow() const
{
    return comparison_->Window();
}

TFileFollower& TForm1::ReferenceFollower(std::size_t reference)
{
    return comparison_->Follower(reference);
}

TFindDialog* TForm1::FindDialog() const
{
    return finder_->FindDialog();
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

bool TForm1::ChoosePrinter(QPrinter& printer)
{
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimer"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
        QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    const TDecision decision = Ask({TRequest::Close});
    event->setAccepted(decision == TDecision::Run || decision == TDecision::Replace);
}

void TForm1::StartLoad(const TNamedFile& file, std::function<void()> then)
{
    // Before the reading starts, so that a change made during it is told.
    follower_->Follow(file.Path, file.Name);
    // The reading thread holds the lister and the name, not the window.
    auto task = std::make_unique<TLoadTask>(*this, LongTaskTiming, file.Name,
        std::array<TMemo*, 3> {Memo1, Memo2, Memo3},
        [list = Lister, fileName = file.Path](
            TConfigListing& listing, TReadProgress& progress) { list(listing, fileName, progress); });
    OpenDialog1.FileName = file.Name;
    shown_ = file;
    // Assistive tools hear of it once the boxes hold the file.
    for (TMemo* memo : {Memo1, Memo2, Memo3})
        memo->Lines.Clear();
    linked_->BeginLoad();
    comparison_->LoadBegins();
    TLoadTask* loading = task.get();
    const auto ended = [this, loading] {
        linked_->Links() = loading->TakeLinks();
        linked_->EndLoad();
        shownWhole_ = loading->Whole();
        // Said as each box takes the focus: what it holds is not the file.
        for (TMemo* memo : {Memo1, Memo2, Memo3}) {
            memo->setAccessibleDescription(shownWhole_ ? BoxDescription() : PartBoxDescription());
            memo->AnnounceText();
        }
    };
    StartTask(
        std::move(task), ended, [this] { linked_->EndLoad(); },
        [this, then = std::move(then)] {
            if (then)
                then();
            comparison_->LoadEnded();
        });
}

void TForm1::StartReload()
{
    if (shown_.Name.isEmpty())
        return;
    const std::array<TMemo*, 3> boxes {Memo1, Memo2, Memo3};
    std::array<std::optional<TLinkedBoxes::TPlace>, 3> places;
    for (std::size_t box = 0; box < boxes.size(); ++box)
        places[box] = linked_->PlaceOf(boxes[box]);
    StartLoad(shown_, [this, boxes, places] {
        for (std::size_t box = 0; box < boxes.size(); ++box) {
            if (places[box])
                linked_->Restore(boxes[box], *places[box]);
        }
        // Marked again, but each box stays where it was put back.
        if (searched_->hasFocus())
            linked_->Follow(searched_, false);
    });
}

void TForm1::Begin(std::unique_ptr<TLongTask> task, std::function<void()> then)
{
    StartTask(std::move(task), {}, {}, std::move(then));
}

void TForm1::StartTask(std::unique_ptr<TLongTask> task, std::function<void()> ended,
    std::function<void()> dropped, std::function<void()> then)
{
    TLongTask* started = task.get();
    // Queued, since the end is heard from inside the task's last step; by
    // then a request may have replaced the task, which then says nothing.
    connect(
        started, &TLongTask::Ended, this,
        [this, heard = QPointer<TLongTask>(started)] {
            if (heard)
                door_.Ended(heard.data());
        },
        Qt::QueuedConnection);
    const auto end = [this, started, ended = std::move(ended), then = std::move(then)] {
        if (ended)
            ended();
        Working(false);
        if (started->Failure())
            std::rethrow_exception(started->Failure());
        if (then)
            then();
    };
    const auto drop = [this, dropped = std::move(dropped)] {
        if (dropped)
            dropped();
        Working(false);
    };
    door_.Begin(std::move(task), end, drop);
    Working(true);
    started->Start();
}

void TForm1::Working(bool working)
{
    for (TMemo* memo : {Memo2, Memo3})
        memo->setReadOnly(working);
}
