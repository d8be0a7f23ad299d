#pragma once

// The ways a user, the system or the followed file asks something of the
// window, each made as it is made for real, for the window tests (they need
// Qt's test library, which the benchmark does not link).
#include "dialogs/CompareWindow.h"
#include "dialogs/FindDialog.h"
#include "dialogs/OpenDialog.h"
#include "door/Request.h"
#include "form/Unit1.h"
#include "platform/FileFollower.h"
#include "support/WindowDriver.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

enum class TWayIn {
    Button,
    OpenKey,
    Drop,
    CommandLine,
    F5,
    Change,
    CtrlF,
    F3,
    ShiftF3,
    Next,
    CtrlG,
    CtrlP,
    CtrlD,
    CompareLine,
    ReferenceChange,
    F8,
    ShiftF8,
    ChosenRow,
    CtrlPComparison,
    F1,
    Close,
};
Q_DECLARE_METATYPE(TWayIn)

// Each way in: its name for a test row, and the request it makes.
struct TWay {
    TWayIn Way;
    const char* Name;
    TRequest::TKind Request;
};

constexpr TWay Ways[] = {
    {TWayIn::Button, "the button", TRequest::Open},
    {TWayIn::OpenKey, "the Open key", TRequest::Open},
    {TWayIn::Drop, "a drop", TRequest::LoadFile},
    {TWayIn::CommandLine, "the command line", TRequest::LoadFile},
    {TWayIn::F5, "F5", TRequest::Reload},
    {TWayIn::Change, "a change of the file", TRequest::FileChanged},
    {TWayIn::CtrlF, "Ctrl+F", TRequest::ShowFind},
    {TWayIn::F3, "F3", TRequest::FindNext},
    {TWayIn::ShiftF3, "Shift+F3", TRequest::FindPrevious},
    {TWayIn::Next, "Suivant", TRequest::Find},
    {TWayIn::CtrlG, "Ctrl+G", TRequest::ShowGoTo},
    {TWayIn::CtrlP, "Ctrl+P", TRequest::Print},
    {TWayIn::CtrlD, "Ctrl+D", TRequest::Compare},
    {TWayIn::CompareLine, "--compare", TRequest::CompareWith},
    {TWayIn::ReferenceChange, "a change of the reference", TRequest::ReferenceChanged},
    {TWayIn::F8, "F8", TRequest::NextDifference},
    {TWayIn::ShiftF8, "Shift+F8", TRequest::PreviousDifference},
    {TWayIn::ChosenRow, "a chosen row", TRequest::ChooseDifference},
    {TWayIn::CtrlPComparison, "Ctrl+P in the comparison", TRequest::PrintComparison},
    {TWayIn::F1, "F1", TRequest::ShowKeys},
    {TWayIn::Close, "a close", TRequest::Close},
};

constexpr const TWay& WayOf(TWayIn way)
{
    for (const TWay& row : Ways) {
        if (row.Way == way)
            return row;
    }
    return Ways[0];
}

// For a row's name.
constexpr const char* WayInName(TWayIn way)
{
    return WayOf(way).Name;
}

// Whether a way asks about a comparison, which must then be made first.
constexpr bool Compares(TWayIn way)
{
    return way >= TWayIn::CtrlD && way <= TWayIn::CtrlPComparison;
}

// The ways that load a file the user names.
constexpr TWayIn LoadingWays[] = {TWayIn::Button, TWayIn::OpenKey, TWayIn::Drop, TWayIn::CommandLine};

// Whether the target took a drag as it entered, and then its drop.
struct TDragTaken {
    bool Entered;
    bool Dropped;
};

// Drags `data` onto the middle of `target` and drops it there, offered for
// copying or moving as a file manager offers it.
inline TDragTaken DragAndDrop(QWidget* target, const QMimeData& data)
{
    const QPoint middle = target->rect().center();
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(middle, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(middle, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
}

// Drops one local file on `target`.
inline void DropFile(QWidget* target, const QString& name)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(name)});
    DragAndDrop(target, data);
}

// What a way in needs: the file a load asks for (chosen in the file
// dialog, dropped, named on the command line), and for a change, what
// rewrites the followed file.
struct TWayInput {
    QString File;
    std::function<void()> Change;
    QString Reference = {}; // the reference to compare with
    std::function<void()> ChangeReference = {};
};

// Asks the window as a user does: a click on the button, a key of the
// window's, a file dropped, the command line as main() hands it over, the
// followed file rewritten and looked at, "Suivant" in the find dialog (which
// must be there), a close. Returns with the request made; what it starts
// runs from the event loop (WaitUntilIdle). A drop asks from the event loop
// once it has returned, and that one posted call is delivered here. The
// answer to the file dialog is returned: it must live until the dialog has
// come, later when the request waits. Ctrl+G's dialog is the caller's to
// answer.
[[nodiscard]] inline std::unique_ptr<TWhenShown<QFileDialog>> AskThrough(
    TForm1& form, TWayIn way, const TWayInput& input = {})
{
    // The window's keys work from anywhere in it, but only in the active window.
    const auto press = [&form](QKeyCombination key) {
        if (!form.isActiveWindow() && !Activate(form))
            return;
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(
            focus != nullptr && focus->window() == &form ? focus : &form, key.key(), key.keyboardModifiers());
    };
    std::unique_ptr<TWhenShown<QFileDialog>> answer;
    switch (way) {
    case TWayIn::Button:
        answer = WhenFileDialog(input.File);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        break;
    case TWayIn::OpenKey:
        answer = WhenFileDialog(input.File);
        press(QKeySequence(QKeySequence::Open)[0]);
        break;
    case TWayIn::Drop:
        DropFile(&form, input.File);
        QCoreApplication::sendPostedEvents(&form, QEvent::MetaCall);
        break;
    case TWayIn::CommandLine:
        form.LoadFile(ToPath(input.File), input.File);
        break;
    case TWayIn::F5:
        press(Qt::Key_F5);
        break;
    case TWayIn::Change:
        input.Change();
        form.Follower().CheckNow();
        break;
    case TWayIn::CtrlF:
        press(Qt::CTRL | Qt::Key_F);
        break;
    case TWayIn::F3:
        press(Qt::Key_F3);
        break;
    case TWayIn::ShiftF3:
        press(Qt::SHIFT | Qt::Key_F3);
        break;
    case TWayIn::Next:
        form.FindDialog()->NextButton->click();
        break;
    case TWayIn::CtrlG:
        press(Qt::CTRL | Qt::Key_G);
        break;
    case TWayIn::CtrlP:
        press(Qt::CTRL | Qt::Key_P);
        break;
    case TWayIn::CtrlD:
        answer = WhenFileDialog(input.Reference);
        press(Qt::CTRL | Qt::Key_D);
        break;
    case TWayIn::CompareLine:
        form.CompareWith(ToPath(input.Reference), input.Reference);
        break;
    case TWayIn::ReferenceChange:
        input.ChangeReference();
        form.ReferenceFollower().CheckNow();
        break;
    case TWayIn::F8:
        press(Qt::Key_F8);
        break;
    case TWayIn::ShiftF8:
        press(Qt::SHIFT | Qt::Key_F8);
        break;
    case TWayIn::ChosenRow:
        // The first row's address, clicked.
        if (TCompareWindow* window = form.CompareWindow()) {
            const QRect cell = window->Table->visualRect(window->Model().index(0, TDifferenceModel::Address));
            QTest::mouseClick(window->Table->viewport(), Qt::LeftButton, {}, cell.center());
        }
        break;
    case TWayIn::CtrlPComparison:
        // Its window's key, in that window made the active one.
        if (TCompareWindow* window = form.CompareWindow()) {
            if (QApplication::activeWindow() != window) {
                window->activateWindow();
                if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
                    break;
            }
            QTest::keyClick(window->Table, Qt::Key_P, Qt::ControlModifier);
        }
        break;
    case TWayIn::F1:
        press(Qt::Key_F1);
        break;
    case TWayIn::Close:
        form.close();
        break;
    }
    return answer;
}

// Asks the window to load `name` the given way and returns once the window
// has the request.
inline void RequestLoad(TForm1& form, TWayIn way, const QString& name)
{
    const auto answer = AskThrough(form, way, {name, {}});
}

// The same, then waits until the load, and whatever it made wait, has run.
[[nodiscard]] inline bool LoadThrough(TForm1& form, TWayIn way, const QString& name)
{
    RequestLoad(form, way, name);
    return WaitUntilIdle(form);
}
