#pragma once

#include "LongTask.h"
#include "OpenDialog.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QPushButton;
class TFileFollower;
class TFindDialog;
class TLinkedBoxes;
class TMemo;
struct TSearch;
class TReadProgress;
struct TConfigListing;

namespace Ui {
class Form1;
}

// The main window: one button that loads a configuration file into three
// boxes, every line in Memo1, the addresses in Memo2 and the data in Memo3.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TMemo* Memo1;
    TOpenDialog OpenDialog1;
    QPushButton* Button1;
    TMemo* Memo2;
    TMemo* Memo3;

    // Loads a file as the dialog does after a choice, and offers it in the
    // dialog next time. On Linux `fileName` holds the bytes the system gave,
    // which need not be UTF-8; `shownName` is how the dialog shows it.
    // Asked during a load, it waits until that load has ended, as the
    // button and the Open key do. A load that fails shows its error in a box
    // and keeps what it had listed; nothing is thrown to the caller.
    void LoadFile(const std::filesystem::path& fileName, const QString& shownName);

    // The find dialog, once it has been opened.
    TFindDialog* FindDialog() const { return find_; }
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

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The pass over the chosen file, apart so that a test can make it fail
    // or slow it down.
    virtual void ListFile(
        TConfigListing& listing, const std::filesystem::path& fileName, TReadProgress& progress);

private:
    friend class TLoadScope;

    // The load itself: clears the boxes and lists the file into them.
    void ListIntoBoxes(const std::filesystem::path& fileName, const QString& shownName);

    // Looks in the box that last had the focus, Memo1 when none had, and
    // selects the match or says that there is none.
    void Find(const TSearch& search);
    // Without the dialog: the last search's text and case, up or down.
    void FindAgain(bool down);
    // A change of the shown file, told once it has settled: reloaded unless
    // a load runs (then after it) or the user has typed into a box.
    void FileChanged();

    // Accepts or refuses a drag on the window or a box, and loads on a drop.
    bool TakeDrop(QDropEvent* event);

    std::unique_ptr<Ui::Form1> ui_;
    TLinkedBoxes* linked_;
    TFileFollower* follower_;
    TFindDialog* find_ = nullptr;
    std::unique_ptr<TSearch> lastSearch_; // none until the first search
    TMemo* searched_; // the box that last had the focus
    // The file shown, as the last load was asked for it.
    std::filesystem::path shownFile_;
    QString shownName_;
    bool loading_ = false;
    bool changedDuringLoad_ = false;
    // What was asked for during a load, to run once it has ended; the
    // latest request wins.
    std::function<void()> waiting_;
};
