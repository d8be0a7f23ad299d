#include "Unit1.h"

#include "Application.h"
#include "ConfigListing.h"
#include "FileFollower.h"
#include "FindDialog.h"
#include "LinesUpdate.h"
#include "LinkedBoxes.h"
#include "LoadProgress.h"
#include "LongTask.h"
#include "Memo.h"
#include "ui_Unit1.h"

#include <QDropEvent>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>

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
} // namespace

// Marks the window busy for one load, however the load ends. What asked for
// a load meanwhile runs after this one has gone back to the event loop, not
// inside it.
class TLoadScope {
public:
    explicit TLoadScope(TForm1& form) : form_(form)
    {
        form_.loading_ = true;
        form_.linked_->BeginLoad();
    }
    ~TLoadScope()
    {
        form_.linked_->EndLoad();
        form_.loading_ = false;
        if (form_.waiting_)
            QMetaObject::invokeMethod(&form_, std::exchange(form_.waiting_, {}), Qt::QueuedConnection);
        // One look at the file for all the changes made while it loaded.
        if (std::exchange(form_.changedDuringLoad_, false))
            QMetaObject::invokeMethod(form_.follower_, &TFileFollower::CheckNow, Qt::QueuedConnection);
    }
    TLoadScope(const TLoadScope&) = delete;
    TLoadScope& operator=(const TLoadScope&) = delete;

private:
    TForm1& form_;
};

TForm1::TForm1(QWidget* parent)
    : QWidget(parent),
      Memo1(nullptr),
      OpenDialog1(this),
      Button1(nullptr),
      Memo2(nullptr),
      Memo3(nullptr),
      ui_(std::make_unique<Ui::Form1>())
{
    ui_->setupUi(this);
    Memo1 = ui_->Memo1;
    Button1 = ui_->Button1;
    Memo2 = ui_->Memo2;
    Memo3 = ui_->Memo3;
    linked_ = new TLinkedBoxes(this, {Memo1, Memo2, Memo3});
    follower_ = new TFileFollower(this);
    connect(follower_, &TFileFollower::Changed, this, &TForm1::FileChanged);
    searched_ = Memo1;
    for (TMemo* memo : {Memo1, Memo2, Memo3})
        connect(memo, &TMemo::FocusEntered, this, [this, memo] { searched_ = memo; });

    const QFont font = WindowFont();
    setFont(font);
    for (TMemo* memo : {Memo1, Memo2, Memo3})
        memo->setFont(font);
    move(StoredPosition);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    // The platform's Open key works from anywhere in the window.
    const auto addKey = [this](const QKeySequence& key, void (TForm1::*slot)()) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    addKey(QKeySequence::Open, &TForm1::Button1Click);
    addKey(QKeySequence(Qt::CTRL | Qt::Key_F), &TForm1::ShowFind);
    addKey(QKeySequence(Qt::Key_F3), &TForm1::FindNext);
    addKey(QKeySequence(Qt::SHIFT | Qt::Key_F3), &TForm1::FindPrevious);
    addKey(QKeySequence(Qt::Key_F5), &TForm1::Reload);

    Memo1->setAccessibleName(QStringLiteral("Lignes du fichier"));
    Memo2->setAccessibleName(QStringLiteral("Adresses"));
    Memo3->setAccessibleName(QStringLiteral("Données"));
    Button1->setAccessibleName(Button1->text());

    // A file dropped on a box loads like one dropped on the window, and a
    // box takes no other drop: the editor would insert the dragged text.
    setAcceptDrops(true);
    for (TMemo* memo : {Memo1, Memo2, Memo3})
        memo->viewport()->installEventFilter(this);
}

TForm1::~TForm1() = default;

void TForm1::Button1Click()
{
    if (loading_) {
        waiting_ = [this] { Button1Click(); };
        return;
    }
    if (!OpenDialog1.Execute())
        return;
    LoadFile(ToPath(OpenDialog1.FileName), OpenDialog1.FileName);
}

void TForm1::LoadFile(const std::filesystem::path& fileName, const QString& shownName)
{
    if (loading_) {
        waiting_ = [this, fileName, shownName] { LoadFile(fileName, shownName); };
        return;
    }
    const TLoadScope loading(*this);
    // Every load comes through here from a signal, a queued call or main(),
    // and an exception that unwound through Qt would leave its state
    // half-done (a button still pressed, an event not accepted). The box
    // comes up while the window is still busy, so a request made meanwhile
    // waits until it is closed.
    try {
        ListIntoBoxes(fileName, shownName);
    } catch (...) {
        TApplication::HandleException();
    }
}

void TForm1::ListIntoBoxes(const std::filesystem::path& fileName, const QString& shownName)
{
    OpenDialog1.FileName = shownName;
    shownFile_ = fileName;
    shownName_ = shownName;
    follower_->Follow(fileName, shownName);
    Memo1->Lines.Clear();
    Memo2->Lines.Clear();
    Memo3->Lines.Clear();
    TLinesUpdate raw(Memo1->Lines);
    TLinesUpdate addresses(Memo2->Lines);
    TLinesUpdate data(Memo3->Lines);
    // The progress, and its dialog, go before the boxes get their last lines.
    {
        TLoadProgress progress(
            *this, shownName,
            [this](double share) {
                for (TMemo* memo : {Memo1, Memo2, Memo3})
                    memo->Lines.Flush(share);
            },
            LongTaskTiming);
        TConfigListing listing {Memo1->Lines, Memo2->Lines, Memo3->Lines, &linked_->Links()};
        ListFile(listing, fileName, progress);
    }
    raw.End();
    addresses.End();
    data.End();
}

void TForm1::ListFile(TConfigListing& listing, const std::filesystem::path& fileName, TReadProgress& progress)
{
    listing.ListFile(fileName, &progress);
}

void TForm1::Reload()
{
    if (loading_) {
        waiting_ = [this] { Reload(); };
        return;
    }
    if (shownName_.isEmpty())
        return;
    const std::array<TMemo*, 3> boxes {Memo1, Memo2, Memo3};
    std::array<std::optional<TLinkedBoxes::TPlace>, 3> places;
    for (std::size_t box = 0; box < boxes.size(); ++box)
        places[box] = linked_->PlaceOf(boxes[box]);
    LoadFile(shownFile_, shownName_);
    for (std::size_t box = 0; box < boxes.size(); ++box) {
        if (places[box])
            linked_->Restore(boxes[box], *places[box]);
    }
    // Marked again, but each box stays where it was put back.
    if (searched_->hasFocus())
        linked_->Follow(searched_, false);
}

void TForm1::FileChanged()
{
    if (loading_) {
        changedDuringLoad_ = true;
        return;
    }
    // What the user typed stays until they ask for the file themselves.
    if (linked_->Typed())
        return;
    Reload();
}

void TForm1::ShowFind()
{
    if (find_ == nullptr) {
        find_ = new TFindDialog(this);
        connect(find_, &TFindDialog::FindNext, this, [this] { Find(find_->Search()); });
    }
    find_->Open();
}

void TForm1::FindNext()
{
    FindAgain(true);
}

void TForm1::FindPrevious()
{
    FindAgain(false);
}

void TForm1::FindAgain(bool down)
{
    if (!lastSearch_) {
        ShowFind();
        return;
    }
    TSearch search = *lastSearch_;
    search.Down = down;
    Find(search);
}

void TForm1::Find(const TSearch& search)
{
    if (search.Text.isEmpty() || loading_)
        return;
    lastSearch_ = std::make_unique<TSearch>(search);
    std::optional<TMemo::TFound> found;
    {
        TLongTask task(*this, LongTaskTiming);
        found = searched_->Find(search.Text, search.MatchCase, search.Down, [&](double share) {
            return task.Continue(
                share, [&] { return QStringLiteral("Recherche de « %1 »").arg(search.Text); });
        });
    }
    if (found) {
        searched_->Select(*found);
        linked_->Follow(searched_);
        return;
    }
    QWidget* over = find_ != nullptr && find_->isVisible() ? static_cast<QWidget*>(find_) : this;
    QMessageBox::information(over, QCoreApplication::applicationName(),
        QStringLiteral("Impossible de trouver « %1 ».").arg(search.Text));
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
            this, [this, file] { LoadFile(ToPath(file), file); }, Qt::QueuedConnection);
    }
    return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    TakeDrop(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event)
{
    TakeDrop(event);
}

void TForm1::dropEvent(QDropEvent* event)
{
    TakeDrop(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        TakeDrop(static_cast<QDropEvent*>(event));
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}
