#pragma once

#include "dialogs/OpenDialog.h"
#include "door/Door.h"
#include "door/Request.h"
#include "tasks/CompareTask.h"
#include "tasks/LongTask.h"
#include "tasks/PrintTask.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QPushButton;
class TCompareWindow;
class TConfigComparison;
class TFileFollower;
class TFindDialog;
class TGoToDialog;
class QPrinter;
class TLinkedBoxes;
class TMemo;
class TReadProgress;
class TWindowKeys;
struct TConfigListing;

namespace Ui {
class Form1;
}

// The main window: one button that loads a configuration file into three
// boxes, every line in Memo1, the addresses in Memo2 and the data in Memo3.
class TForm1 : public QWidget, private TDoorHost {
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
    // the window's door (Door.h), which runs it now when the window is idle
    // and otherwise as the rule in Request.h says. Throws nothing: a failure
    // shows in the error box and the window goes on. Returns what became of
    // the request.
    TDecision Ask(const TRequest& request) { return door_.Ask(request); }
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
    // The comparison's window while there is one, else null.
    TCompareWindow* CompareWindow() const { return compare_; }
    // What the reference follows; tests shorten its wait or make it look.
    TFileFollower& ReferenceFollower() { return *referenceFollower_; }

    // The find dialog, once it has been opened.
    TFindDialog* FindDialog() const { return find_; }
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
    void Button1Click();
    // Opens the find dialog (Ctrl+F).
    void ShowFind();
    // Finds the next or the previous match with the last search's settings
    // (F3, Shift+F3), in the box that last had the focus.
    void FindNext();
    void FindPrevious();
    // Loads the shown file again, each box keeping its caret and its first
    // shown entry where those still exist (F5).
    void Reload();
    // Moves to a line or an address asked in the "Aller à" dialog (Ctrl+G).
    void ShowGoTo();
    // Prints the listing, after the print dialog (Ctrl+P).
    void Print();
    // Asks for a reference and compares the shown file with it (Ctrl+D).
    void Compare();
    // Moves the caret of the box that has the focus to the next or the
    // previous entry that differs from the reference (F8, Shift+F8).
    void NextDifference();
    void PreviousDifference();
    // Lists the window's keys (F1).
    void ShowKeys();
    // Makes the three boxes' text larger or smaller together, or gives it
    // back its stored size (Ctrl++, Ctrl+-, Ctrl+0, Ctrl and the wheel).
    void ZoomBy(int steps);
    void ZoomReset();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Does what a request asks, once the door has let it in. A load or a
    // search starts here and goes on from the event loop.
    void Run(const TRequest& request) override;
    // Lets the user choose the printer and the pages; false when they
    // cancel. Apart so that a test can print to a file.
    virtual bool ChoosePrinter(QPrinter& printer);

private:
    void ShowFailure(std::exception_ptr failure) override;
    void LookAtFile() override;
    void CloseWindow() override;
    void Post(std::function<void()> action) override;

    // Starts a load of the file into the emptied boxes; `then` runs once it
    // has ended, unless it failed or was replaced.
    void StartLoad(
        const std::filesystem::path& fileName, const QString& shownName, std::function<void()> then = {});
    // Looks in the box that last had the focus, Memo1 when none had, and
    // selects the match or says that there is none.
    void StartFind(const TSearch& search);
    void FindAgain(bool down);
    void StartReload();
    void GoTo(const TGoTo& place);
    void StartPrint();
    // Reads the reference and the shown file and compares them, then
    // shows the differences; a comparison already shown stays until then.
    void StartCompare(const TNamedFile& reference);
    void ShowComparison(std::shared_ptr<const TConfigComparison> comparison);
    // Ends the comparison and its marks, as its window closes.
    void EndComparison();
    void MoveToDifference(bool down);
    void ChooseDifference(std::size_t row);
    // Puts the caret of a box (Memo1's when it is out of the link) on a
    // difference's entry, and says what differs.
    void GoToDifference(TMemo* box, std::size_t index);
    void StartPrintComparison();
    // Hands the door a task that carries on the running request, and
    // starts it; `then` is what the request does once it has ended, unless
    // it failed or was replaced.
    void Begin(std::unique_ptr<TLongTask> task, std::function<void()> then);
    // The boxes take no typing while a load or a search works on them.
    void Working(bool working);

    // Accepts or refuses a drag on the window or a box, and loads on a drop.
    bool TakeDrop(QDropEvent* event);

    std::unique_ptr<Ui::Form1> ui_;
    TLinkedBoxes* linked_;
    TWindowKeys* keys_;
    TFileFollower* follower_;
    TFindDialog* find_ = nullptr;
    TGoTo lastGoTo_;
    int zoom_ = 0;
    std::unique_ptr<TSearch> lastSearch_; // none until the first search
    TMemo* searched_; // the box that last had the focus
    // The file shown, as the last load was asked for it.
    std::filesystem::path shownFile_;
    QString shownName_;
    // The reference while the shown file is compared with one, and the
    // comparison of the boxes' text, none while a load refills them.
    std::optional<TNamedFile> reference_;
    std::shared_ptr<const TConfigComparison> comparison_;
    TFileFollower* referenceFollower_;
    TCompareWindow* compare_ = nullptr;
    // Counts the comparisons ended, so that one that was under way as its
    // window closed shows nothing.
    unsigned comparisonsEnded_ = 0;
    TDoor door_ {*this};
};
