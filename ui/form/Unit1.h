#pragma once

#include "IgnoreList.h"
#include "dialogs/OpenDialog.h"
#include "door/Door.h"
#include "door/Request.h"
#include "form/FeatureHost.h"
#include "tasks/CompareTask.h"
#include "tasks/LongTask.h"
#include "tasks/PrintTask.h"

#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>

class QCloseEvent;
class QPushButton;
class TCompareWindow;
class TComparisonSession;
class TFileDrops;
class TFileFollower;
class TFinder;
class TFindDialog;
class QPrinter;
class TLinkedBoxes;
class TMemo;
class TPrinting;
class TReadProgress;
class TWindowKeys;
struct TConfigListing;

namespace Ui {
class Form1;
}

// The main window: one button that loads a configuration file into three
// boxes, every line in Memo1, the addresses in Memo2 and the data in Memo3.
// It owns the widgets and the door, loads and reloads the file, and hands
// the rest to the features it holds: find and go to, printing, the
// comparison with a reference.
class TForm1 : public QWidget, private TDoorHost, private TFeatureHost {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TMemo* Memo1;
    TOpenDialog OpenDialog1;
    QPushButton* Button1;
    TMemo* Memo2;
    TMemo* Memo3;
    // Asks for the reference that the shown file is compared with (Ctrl+D).
    TOpenDialog CompareDialog;

    // Every way in (the button, the keys, a drop, the command line, the
    // find dialog, the followed file, Escape, a close) hands its request to
    // the window's door (door/Door.h), which runs it now when the window is
    // idle and otherwise as the rule in door/Request.h says. Throws nothing:
    // a failure shows in the error box and the window goes on. Returns what
    // became of the request.
    TDecision Ask(const TRequest& request) override { return door_.Ask(request); }
    // Whether a request is under way, or one waits to run: a load or a
    // search, a dialog it opened, a failure to show, or what comes after.
    bool Busy() const { return door_.Busy(); }

    // How a load lists the chosen file, on its reading thread: it touches
    // nothing of the window. Tests make it fail or slow it down.
    using TLister = std::function<void(
        TConfigListing& listing, const std::filesystem::path& fileName, TReadProgress& progress)>;
    TLister Lister;
    // How a comparison opens its two files, on its thread; tests make it
    // fail or slow it down.
    TOpenCompared OpenCompared;
    // How a printed PDF takes the place of the file asked for; tests make
    // it fail.
    TReplaceFile ReplacePrinted;

    // Loads a file as the dialog does after a choice, and offers it in the
    // dialog next time. On Linux `fileName` holds the bytes the system gave,
    // which need not be UTF-8; `shownName` is how the dialog shows it. The
    // load runs from the event loop; see Ask.
    void LoadFile(const std::filesystem::path& fileName, const QString& shownName);

    // Compares the shown file with a named reference from now on, as the
    // dialog does after a choice (Ctrl+D). Runs from the event loop; see Ask.
    void CompareWith(const std::filesystem::path& fileName, const QString& shownName);
    // Compares the shown file with several references at once.
    void CompareWith(const std::vector<TNamedFile>& references);
    // The addresses that comparisons leave out from now on (--ignore).
    void IgnoreInComparisons(TIgnoreList ignored);
    // The comparison's window while there is one, else null.
    TCompareWindow* CompareWindow() const;
    // What follows a reference, the first by default; tests shorten its
    // wait or make it look.
    TFileFollower& ReferenceFollower(std::size_t reference = 0);

    // The find dialog, once it has been opened.
    TFindDialog* FindDialog() const;
    // The three boxes' zoom, in points added to the font's size.
    int Zoom() const { return zoom_; }
    static constexpr int MaxZoom = 20;
    // The least zoom, at which the text is still 4 points.
    int MinZoom() const;
    // What watches the shown file; tests shorten its wait or make it look.
    TFileFollower& Follower() { return *follower_; }
    // When a load or a search shows its progress; tests give it a clock.
    TLongTaskTiming LongTaskTiming;

public slots:
    // Each of these asks the door for its request.
    void Button1Click() { Ask({TRequest::Open}); }
    // Opens the find dialog (Ctrl+F).
    void ShowFind() { Ask({TRequest::ShowFind}); }
    // Finds the next match with the last search's settings (F3), in the box
    // that last had the focus.
    void FindNext() { Ask({TRequest::FindNext}); }
    // Makes the three boxes' text larger or smaller together, or gives it
    // back its stored size (Ctrl++, Ctrl+-, Ctrl+0, Ctrl and the wheel).
    void ZoomBy(int steps);
    void ZoomReset();

protected:
    void closeEvent(QCloseEvent* event) override;

    // Does what a request asks, once the door has let it in: the window's
    // own requests here, the others by the feature they belong to. A load
    // or a search starts here and goes on from the event loop.
    void Run(const TRequest& request) override;
    // Lets the user choose the printer and the pages; false when they
    // cancel. Apart so that a test can print to a file.
    bool ChoosePrinter(QPrinter& printer) override;

private:
    // What the door has the window do.
    void ShowFailure(std::exception_ptr failure) override;
    void LookAtFile() override;
    void CloseWindow() override;
    void Post(std::function<void()> action) override;

    // What the features borrow.
    void Begin(std::unique_ptr<TLongTask> task, std::function<void()> then) override;
    QWidget& Window() override { return *this; }
    const TLongTaskTiming& Timing() const override { return LongTaskTiming; }
    TLinkedBoxes& Linked() override { return *linked_; }
    std::array<TMemo*, 3> Boxes() const override { return {Memo1, Memo2, Memo3}; }
    TMemo* Searched() const override { return searched_; }
    const TNamedFile& Shown() const override { return shown_; }
    bool ShownWhole() const override { return shownWhole_; }

    void SetUpKeys();
    // Hands the door a task and starts it: `ended` puts the window back
    // once it has ended (before a failure shows), `dropped` once a request
    // has taken its place, and `then` is what the request does after it,
    // unless it failed or was replaced.
    void StartTask(std::unique_ptr<TLongTask> task, std::function<void()> ended,
        std::function<void()> dropped, std::function<void()> then);
    // Starts a load of the file into the emptied boxes; `then` runs once it
    // has ended, unless it failed or was replaced.
    void StartLoad(const TNamedFile& file, std::function<void()> then = {});
    void StartReload();
    // The boxes take no typing while a load or a search works on them.
    void Working(bool working);

    std::unique_ptr<Ui::Form1> ui_;
    TLinkedBoxes* linked_;
    TWindowKeys* keys_;
    TFileFollower* follower_;
    int zoom_ = 0;
    TMemo* searched_; // the box that last had the focus
    // The file shown, as the last load was asked for it.
    TNamedFile shown_;
    bool shownWhole_ = true;
    std::unique_ptr<TPrinting> printing_;
    TFileDrops* drops_;
    TFinder* finder_;
    TComparisonSession* comparison_;
    TDoor door_ {*this};
};
