#pragma once

// Drives the window from outside, as a user would, for the window tests and
// the window benchmark: one way to answer a window that comes up, and one to
// wait until the window has done what it was asked. Their mains set
// Qt::AA_DontUseNativeDialogs, so the file dialog is Qt's own and can be
// answered here.
#include "boxes/Memo.h"
#include "form/Unit1.h"
#include "platform/AnsiCodec.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QByteArray>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QtCore/qtestsupport_core.h>
#include <QtWidgets/qtestsupport_widgets.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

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

// A window whose print goes to a PDF file, `PdfFile`, in place of the print
// dialog, and counts the prints it was asked for.
class TPdfForm : public TForm1 {
public:
    QString PdfFile;
    int Prints = 0;

protected:
    bool ChoosePrinter(QPrinter& printer) override
    {
        ++Prints;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PdfFile);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return true;
    }
};

// Answers each window of type T that comes up while it lives, or only the
// first one, and counts them: a file dialog, a message box, the progress
// dialog. A modal window blocks the call that shows it, so the answer is set
// up before that call. An answer that returns false is asked again a moment
// later with the same window, until it returns true or the window goes.
template<typename T> class TWhenShown {
public:
    enum TTimes { Each, Once };

    template<typename TAnswer>
    explicit TWhenShown(TAnswer answer, TTimes times = Each, int intervalMs = 10) : times_(times)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<TAnswer, T*>>)
            answer_ = [answer](T* window) {
                answer(window);
                return true;
            };
        else
            answer_ = answer;
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    TWhenShown(const TWhenShown&) = delete;
    TWhenShown& operator=(const TWhenShown&) = delete;

    // The windows answered so far.
    int Shown() const { return static_cast<int>(answered_.size()); }

private:
    void Look()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<T*>(widget);
            if (window == nullptr || !window->isVisible() || Answered(window))
                continue;
            if (!answer_(window))
                return;
            answered_.emplace_back(window);
            if (times_ == Once)
                timer_.stop();
            return;
        }
    }

    bool Answered(const T* window) const
    {
        return std::any_of(answered_.begin(), answered_.end(),
            [window](const QPointer<T>& answered) { return answered.data() == window; });
    }

    std::function<bool(T*)> answer_;
    TTimes times_;
    QTimer timer_;
    std::vector<QPointer<T>> answered_;
};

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
[[nodiscard]] inline std::unique_ptr<TWhenShown<QFileDialog>> WhenFileDialog(
    const QString& name, int intervalMs = 10, std::function<void(QFileDialog*)> seen = {})
{
    return std::make_unique<TWhenShown<QFileDialog>>(
        [name, seen, tries = 0](QFileDialog* dialog) mutable {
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
                return false;
            QMetaObject::invokeMethod(dialog, "accept");
            return true;
        },
        TWhenShown<QFileDialog>::Once, intervalMs);
}

// Answers the next file dialog with several files of one folder, typed as
// the dialog takes them: each name between quotes.
[[nodiscard]] inline std::unique_ptr<TWhenShown<QFileDialog>> WhenFileDialogChooses(const QStringList& names)
{
    return std::make_unique<TWhenShown<QFileDialog>>(
        [names, tries = 0](QFileDialog* dialog) mutable {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* files = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            if (field != nullptr && files != nullptr && !names.isEmpty()) {
                dialog->setDirectory(QFileInfo(names.front()).absolutePath());
                files->selectionModel()->clear();
                QStringList quoted;
                for (const QString& name : names)
                    quoted << QLatin1Char('"') + QFileInfo(name).fileName() + QLatin1Char('"');
                field->setText(quoted.join(QLatin1Char(' ')));
            }
            if (dialog->selectedFiles().size() != names.size() && ++tries < 300)
                return false;
            QMetaObject::invokeMethod(dialog, "accept");
            return true;
        },
        TWhenShown<QFileDialog>::Once, 10);
}

// Closes every message box that comes up while it lives, and notes its
// text; `atEach` runs first, while the box is up.
class TMessageBoxes {
public:
    explicit TMessageBoxes(std::function<void()> atEach = {})
        : watch_([this, atEach](QMessageBox* box) {
              LastText = box->text();
              LastIcon = box->icon();
              if (atEach)
                  atEach();
              box->close();
          })
    {
    }

    int Shown() const { return watch_.Shown(); }
    QString LastText;
    QMessageBox::Icon LastIcon = QMessageBox::NoIcon;

private:
    TWhenShown<QMessageBox> watch_;
};

// Waits until the window has nothing under way and nothing waiting: what a
// request started from the event loop (a load, a search, what waited for
// them) has run. False if it has not after `timeoutMs`.
[[nodiscard]] inline bool WaitUntilIdle(const TForm1& form, int timeoutMs = 120000)
{
    return QTest::qWaitFor([&form] { return !form.Busy(); }, timeoutMs);
}

// A box's whole text as UTF-8, NUL bytes included; as a byte array, so that
// a failed comparison shows it.
inline QByteArray BoxText(TMemo* memo)
{
    const std::string text = memo->Utf8Text();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A list as its box shows it: each entry through the code page, then a
// line break.
inline std::string ShownList(const std::vector<std::string>& list)
{
    std::string text;
    for (const auto& entry : list) {
        TAnsiCodec::Instance().AppendUtf8(text, entry);
        text.push_back('\n');
    }
    return text;
}
