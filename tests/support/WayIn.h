#pragma once

// The ways a user asks the window for a file, for the window tests (they
// need Qt's test library, which the benchmark does not link).
#include "OpenDialog.h"
#include "Unit1.h"
#include "support/WindowDriver.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

enum class TWayIn { Button, OpenKey, Drop, CommandLine };
Q_DECLARE_METATYPE(TWayIn)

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

// Asks the window to load `name` the given way: a click on the button or
// the Open key, with the file dialog answered, the file dropped on the
// window, or named on the command line as main() hands it over. Returns once
// the window has the request; the load itself runs from the event loop
// (WaitUntilIdle). A drop asks from the event loop once it has returned, and
// that one posted call is delivered here.
inline void RequestLoad(TForm1& form, TWayIn way, const QString& name)
{
    switch (way) {
    case TWayIn::Button: {
        const auto answer = WhenFileDialog(name);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        break;
    }
    case TWayIn::OpenKey: {
        // The key works from anywhere in the window, but only in the active one.
        if (!Activate(form))
            return;
        const auto answer = WhenFileDialog(name);
        QWidget* focus = QApplication::focusWidget();
        QTest::keySequence(focus != nullptr ? focus : &form, QKeySequence::Open);
        break;
    }
    case TWayIn::Drop:
        DropFile(&form, name);
        QCoreApplication::sendPostedEvents(&form, QEvent::MetaCall);
        break;
    case TWayIn::CommandLine:
        form.LoadFile(ToPath(name), name);
        break;
    }
}

// The same, then waits until the load, and whatever it made wait, has run.
[[nodiscard]] inline bool LoadThrough(TForm1& form, TWayIn way, const QString& name)
{
    RequestLoad(form, way, name);
    return WaitUntilIdle(form);
}

// For a row's name.
inline const char* WayInName(TWayIn way)
{
    switch (way) {
    case TWayIn::Button:
        return "button";
    case TWayIn::OpenKey:
        return "Open key";
    case TWayIn::Drop:
        return "drop";
    case TWayIn::CommandLine:
        return "command line";
    }
    return "";
}

constexpr TWayIn WaysIn[] = {TWayIn::Button, TWayIn::OpenKey, TWayIn::Drop, TWayIn::CommandLine};
