#pragma once

// Drives the window from outside, as a user would, for the window tests and
// the window benchmark. Their mains set Qt::AA_DontUseNativeDialogs, so the
// file dialog is Qt's own and can be answered here.
#include "Memo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QByteArray>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTimer>
#include <QtWidgets/qtestsupport_widgets.h>

#include <functional>
#include <memory>

// Shows a window and waits until it is on the screen, as a test needs it.
[[nodiscard]] inline bool ShowAndWait(QWidget& window)
{
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Makes a window the active one and waits until it is: a box takes the
// focus, and tells of it, and the window's keys work, only in the active
// window. A test calls it again where the window manager would give the
// activation back, as after a message box closes.
[[nodiscard]] inline bool Activate(QWidget& window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Watches for a modal window of type T to come up, then hands it to
// `answer`. The click that opens the window blocks until it closes, so the
// answer is set up before the click. Watching stops when the returned timer
// goes, so no answer outlives the scope that set it.
template<typename T>
[[nodiscard]] std::unique_ptr<QTimer> WhenModal(std::function<void(T*)> answer, int intervalMs = 10)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(intervalMs);
    QObject::connect(timer.get(), &QTimer::timeout, [timer = timer.get(), answer] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            answer(window);
        }
    });
    timer->start();
    return timer;
}

// Answers the next file dialog with `name`, as if it had been pasted into
// the name field and Open pressed (accept() is a slot, but protected).
// The dialog selects the name it offers from the last time, and a selected
// row wins over the field; it only lets go of that row as the name changes
// while the field has the focus, which comes whenever the window manager
// gets to it. So the selection is cleared first, and the answer waits until
// the dialog would give back this name. Should it never do so, the dialog
// is accepted anyway after a few seconds, for the test to fail on what was
// loaded rather than hang. `seen`, if given, first sees the dialog as it is
// found.
[[nodiscard]] inline std::unique_ptr<QTimer> WhenFileDialog(
    const QString& name, int intervalMs = 10, std::function<void(QFileDialog*)> seen = {})
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(intervalMs);
    QObject::connect(timer.get(), &QTimer::timeout, [timer = timer.get(), name, seen, tries = 0]() mutable {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        if (tries == 0 && seen)
            seen(dialog);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* files = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        if (field != nullptr && files != nullptr) {
            files->selectionModel()->clear();
            field->setText(name);
        }
        const QStringList chosen = dialog->selectedFiles();
        const bool agrees = chosen.size() == 1 && QFileInfo(chosen.front()) == QFileInfo(name);
        if (!agrees && ++tries < 300)
            return;
        timer->stop();
        QMetaObject::invokeMethod(dialog, "accept");
    });
    timer->start();
    return timer;
}

// A box's whole text as UTF-8, NUL bytes included; as a byte array, so that
// a failed comparison shows it.
inline QByteArray BoxText(TMemo* memo)
{
    const std::string text = memo->Utf8Text();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}
