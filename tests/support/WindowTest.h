#pragma once

// What every window test shares: its folder of files and its shown window,
// made before each test function and gone after it, the one way a test
// turns a path into a name, and the one way it loads a file.
#include "boxes/Memo.h"
#include "form/Unit1.h"
#include "platform/Application.h"
#include "support/TempDir.h"
#include "support/WayIn.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

// The name the file dialog gives for a path.
inline QString Name(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QDir::fromNativeSeparators(QString::fromStdWString(path.wstring()));
#else
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

// Puts the caret on a row of a box as the user would: the box takes the
// focus, Ctrl+Home, then Down.
inline void CaretToRow(TMemo* memo, int row)
{
    memo->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    for (int each = 0; each < row; ++each)
        QTest::keyClick(memo, Qt::Key_Down);
}

// Throws what a row of a table makes fail with.
using TThrow = std::function<void()>;
Q_DECLARE_METATYPE(TThrow)

// The kinds of exception a request may meet, and what the error box says of
// each: out of memory, a box that would hold more than it can, any other
// exception, and something thrown that is not an exception class.
struct TFailure {
    const char* Name;
    TThrow Throw;
    QString Message;
};

inline std::vector<TFailure> Failures()
{
    return {
        {"out of memory", [] { throw std::bad_alloc(); }, QStringLiteral("Mémoire insuffisante.")},
        {"box full", [] { throw TBoxFull("box"); },
            QStringLiteral("Fichier trop grand pour être montré en entier.")},
        // Only a box that would hold too much means a file too large.
        {"length error elsewhere", [] { throw std::length_error("vector::reserve"); },
            QStringLiteral("vector::reserve")},
        {"other exception", [] { throw std::runtime_error("Lecture interrompue"); },
            QStringLiteral("Lecture interrompue")},
        {"not an exception class", [] { throw 7; }, QStringLiteral("Erreur inconnue.")},
    };
}

// Loads a file as a user does: a click on the button and the file picked in
// the dialog; returns once the load, and all it made wait, has run, and the
// window manager would have given the window back its activation.
[[nodiscard]] inline bool Load(TForm1& form, const QString& name)
{
    return LoadThrough(form, TWayIn::Button, name) && Activate(form);
}

// A test's folder and window. A test class calls Init from its init() and
// Cleanup from its cleanup().
class TWindowFixture {
public:
    std::unique_ptr<TTempDir> Dir;
    std::unique_ptr<TForm1> Form;

    // Makes the folder and a shown, active window.
    [[nodiscard]] bool Init()
    {
        // Qt's word for an event that an exception left half-handled.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("not accepted by receiving widget")));
        Dir = std::make_unique<TTempDir>();
        Form = std::make_unique<TForm1>();
        return Show(*Form);
    }

    // Shows a window of the test's own in place of the usual one.
    [[nodiscard]] bool Use(std::unique_ptr<TForm1> form)
    {
        Form = std::move(form);
        return Show(*Form);
    }

    // Every dialog, box and window that a test made has gone with it.
    [[nodiscard]] bool Cleanup()
    {
        Form.reset();
        Dir.reset();
        // What the window handed to the event loop to delete.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return QApplication::topLevelWidgets().isEmpty();
    }

    // Writes a file into the folder and gives its name.
    QString Write(const std::string& name, const std::string& bytes) const
    {
        return Name(Dir->Write(name, bytes));
    }

private:
    static bool Show(TForm1& form) { return ShowAndWait(form) && Activate(form); }
};

// What the three boxes hold, as UTF-8; a failure names the first box that
// differs.
inline void ExpectBoxes(
    TForm1& form, const std::string& raw, const std::string& addresses, const std::string& data)
{
    QCOMPARE(BoxText(form.Memo1), QByteArray::fromStdString(raw));
    QCOMPARE(BoxText(form.Memo2), QByteArray::fromStdString(addresses));
    QCOMPARE(BoxText(form.Memo3), QByteArray::fromStdString(data));
}
