// Drives the real window: clicks Button1 and answers Qt's own file dialog.
#include "form/Unit1.h"
#include "ConfigListing.h"
#include "ReadProgress.h"
#include "boxes/Memo.h"
#include "door/CommandLine.h"
#include "platform/AnsiCodec.h"
#include "platform/Application.h"

#include "support/ReferenceModel.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "support/WayIn.h"
#include "support/WindowDriver.h"
#include "support/WindowTest.h"
#include "support/WindowTestMain.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmapCache>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace std::string_literals;
namespace fs = std::filesystem;

// Makes a name in the given folder for a row of a table.
using TNameMaker = std::function<fs::path(const fs::path&)>;
// Table columns carry their values as Qt meta types, and this macro makes the std::function one
// for addColumn and QFETCH. It specialises a Qt template, so it has to stay at file scope, outside
// the unnamed namespace below.
Q_DECLARE_METATYPE(TNameMaker)
// Fills what a row of a table drops, given two files it may name.
using TDropFill = std::function<void(QMimeData&, const QUrl& first, const QUrl& second)>;
Q_DECLARE_METATYPE(TDropFill)
// The widget of the form that a row of a table acts on.
using TFormPart = std::function<QWidget*(TForm1&)>;
Q_DECLARE_METATYPE(TFormPart)

namespace {

// Finds the button box by its object name inside Qt's own dialog widget. QVERIFY returns from this
// helper alone: a failure is recorded, but the caller carries on.
void ClickDialogButton(QFileDialog* dialog, QDialogButtonBox::StandardButton which)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons != nullptr && buttons->button(which) != nullptr);
    QTest::mouseClick(buttons->button(which), Qt::LeftButton);
}

// A literal's bytes, NUL bytes included.
template<std::size_t Size> QByteArray Bytes(const char (&literal)[Size])
{
    // Size counts the literal's closing NUL, hence the minus one. Bytes("1\0002 3\r\n") has Size 8
    // and gives 7 bytes, the second of them NUL; a QByteArray built from the bare pointer would
    // stop after "1".
    return QByteArray(literal, Size - 1);
}

// Set by the build, which knows whether it runs under the sanitizers.
constexpr bool UnderAddressSanitizer = CFGVIEW_SANITIZED;

// Bytes of the heap in use now: what was allocated and not yet freed,
// whatever the allocator keeps back from the system.
std::size_t LiveHeapBytes()
{
#ifdef __GLIBC__
    // The counters of mallinfo2 are size_t, where those of the older mallinfo are int and wrap on
    // a large heap.
    return ::mallinfo2().uordblks;
#else
    // There is no reading to give here. The heap test skips itself before it asks, so this 0 is
    // not compared with anything.
    return 0;
#endif
}

// The buttons' texts of the next dialog of type T that `open` shows, which
// is then cancelled; none when none comes.
template<typename T> std::optional<QStringList> ButtonsOfTheDialog(const std::function<void()>& open)
{
    QStringList texts;
    const TWhenShown<T> answer(
        [&texts](T* dialog) {
            for (const QPushButton* button : dialog->template findChildren<QPushButton*>())
                texts << button->text();
            dialog->reject();
        },
        TWhenShown<T>::Once);
    open();
    if (!QTest::qWaitFor([&answer] { return answer.Shown() == 1; }, 10000))
        return std::nullopt;
    return texts;
}
} // namespace

class TForm1Test : public QObject {
    Q_OBJECT

private:
    // Shared by all the tests: Form is the window under test and Dir the folder that receives its
    // files. Both are to be used only between init() and cleanup().
    TWindowFixture kit_;

    QString Write(const char* name, const std::string& bytes) { return kit_.Write(name, bytes); }

    // Opens the dialog from Button1 and presses its Cancel button. The answer has to be set up
    // before the click, because the dialog is shown and dealt with while mouseClick is still
    // running; code placed after the click would come too late to answer it.
    void Cancel(TForm1& form)
    {
        const TWhenShown<QFileDialog> answer(
            [](QFileDialog* dialog) { ClickDialogButton(dialog, QDialogButtonBox::Cancel); },
            TWhenShown<QFileDialog>::Once);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    }

private slots:
    // When this fails, QtTest does not run the test itself, so the tests use kit_.Form and
    // kit_.Dir without checking them.
    void init() { QVERIFY(kit_.Init()); }
    // Runs after a failed test too, so a test may leave early through QVERIFY without tidying up
    // the fixture.
    void cleanup() { QVERIFY(kit_.Cleanup()); }

    void WindowHasItsStoredLayout()
    {
        QCOMPARE(kit_.Form->windowTitle(), QStringLiteral("Form1"));
        QCOMPARE(kit_.Form->Button1->text(), QStringLiteral("Ouvre Fichier config"));
        // The numbers are x, y, width and height inside the window. Memo2 covers x 48 to 160 and
        // Memo3 starts at 192 on the same row; both end at y 168, above Memo1, which starts at
        // 176.
        QCOMPARE(kit_.Form->Memo1->geometry(), QRect(48, 176, 193, 89));
        QCOMPARE(kit_.Form->Button1->geometry(), QRect(128, 24, 153, 25));
        QCOMPARE(kit_.Form->Memo2->geometry(), QRect(48, 72, 113, 97));
        QCOMPARE(kit_.Form->Memo3->geometry(), QRect(192, 72, 113, 97));
        QVERIFY(kit_.Form->Memo1->isReadOnly());
        QVERIFY(!kit_.Form->Memo2->isReadOnly() && !kit_.Form->Memo3->isReadOnly());
        QCOMPARE(kit_.Form->Memo2->font().pointSize(), 8);

        // The places are fixed, not managed by a layout that follows the window: a larger window
        // must neither move nor stretch the boxes.
        kit_.Form->resize(800, 600);
        QCOMPARE(kit_.Form->Memo1->geometry(), QRect(48, 176, 193, 89));
        QCOMPARE(kit_.Form->Memo3->geometry(), QRect(192, 72, 113, 97));
    }

    void TabMovesFocusInTabOrder()
    {
        kit_.Form->Memo1->setFocus();
        // Focus may arrive only after some events have been handled, so each step waits for it
        // instead of testing at once.
        QTRY_VERIFY(kit_.Form->Memo1->hasFocus());
        // The key goes to whichever widget has the focus, not to a named one, so a wrong step in
        // the order shows up in the next check.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(kit_.Form->Button1->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(kit_.Form->Memo2->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(kit_.Form->Memo3->hasFocus());
        // Memo2 accepts typing, so Tab could have been inserted as text. The empty box shows that
        // it only moved the focus.
        QCOMPARE(BoxText(kit_.Form->Memo2), QByteArray::fromStdString(""s));
    }

    void FirstClickCancelledLeavesBoxesEmpty()
    {
        Cancel(*kit_.Form);
        ExpectBoxes(*kit_.Form, "", "", "");
    }

    void LoadShowsTheThreeLists()
    {
        // The empty line and the one that begins with a space stay in Memo1 but give no address
        // and no data. "13 40 41" is split at its first space only, into address 13 and data "40
        // 41". The EndMarker line appears in none of the boxes.
        QVERIFY(Load(
            *kit_.Form, Write("a.cfg", "12 3F\r\n\r\n 9\r\n13 40 41\r\n" + std::string(EndMarker) + "\r\n")));
        ExpectBoxes(*kit_.Form, "12 3F\n\n 9\n13 40 41\n", "adresse = 12\nadresse = 13\n",
            "data = 3F\ndata = 40 41\n");
        // A load is not an edit: undo must not bring back what Memo2 held before it.
        QVERIFY(!kit_.Form->Memo2->isUndoAvailable());

        // Never into the folder the test runs from, which may be the sources.
        const auto dir = qEnvironmentVariable("CFGVIEW_SCREENSHOT_DIR", QDir::tempPath());
        // The save is checked, so a CFGVIEW_SCREENSHOT_DIR that does not exist or cannot be
        // written to fails the test. Each run replaces the previous picture.
        QVERIFY(kit_.Form->grab().save(dir + QStringLiteral("/loaded-window.png")));
    }

    void SecondFileReplacesFirst()
    {
        QVERIFY(Load(*kit_.Form, Write("a.cfg", "12 3F\r\n")));
        QVERIFY(Load(*kit_.Form, Write("b.cfg", "20 01\r\n")));
        ExpectBoxes(*kit_.Form, "20 01\n", "adresse = 20\n", "data = 01\n");
    }

    // Cancelling differs from choosing a name that does not open: here the old listing stays,
    // while NamesThatDoNotOpenLeaveBoxesEmpty expects it to be cleared.
    void CancelKeepsPreviousListing()
    {
        QVERIFY(Load(*kit_.Form, Write("a.cfg", "12 3F\r\n")));
        Cancel(*kit_.Form);
        ExpectBoxes(*kit_.Form, "12 3F\n", "adresse = 12\n", "data = 3F\n");
    }

    void TypingIsKeptInMemo2UntilTheNextLoad()
    {
        kit_.Form->Memo2->setFocus();
        QTest::keyClicks(kit_.Form->Memo2, QStringLiteral("typed"));
        QCOMPARE(BoxText(kit_.Form->Memo2), QByteArray::fromStdString("typed"s));
        // The load replaces the typed text as a whole; nothing of it is merged with the new
        // addresses.
        QVERIFY(Load(*kit_.Form, Write("a.cfg", "12 3F\r\n")));
        QCOMPARE(BoxText(kit_.Form->Memo2), QByteArray::fromStdString("adresse = 12\n"s));
    }

    // Typing is tried before and after a load, because the load itself writes into Memo1 from code
    // and must leave the box closed to the keyboard. Return is sent as well, since a line break is
    // a different key from the letters.
    void Memo1RejectsTyping()
    {
        QTest::keyClicks(kit_.Form->Memo1, QStringLiteral("typed"));
        QCOMPARE(BoxText(kit_.Form->Memo1), QByteArray::fromStdString(""s));
        QVERIFY(Load(*kit_.Form, Write("a.cfg", "12 3F\r\n")));
        QTest::keyClicks(kit_.Form->Memo1, QStringLiteral("typed"));
        QTest::keyClick(kit_.Form->Memo1, Qt::Key_Return);
        QCOMPARE(BoxText(kit_.Form->Memo1), QByteArray::fromStdString("12 3F\n"s));
    }

    void SecondOpeningOffersPreviousPath()
    {
        const QString file = Write("a.cfg", "12 3F\r\n");
        QVERIFY(Load(*kit_.Form, file));
        QString offered;
        const TWhenShown<QFileDialog> answer(
            [&offered](QFileDialog* dialog) {
                // Read while the dialog is open and kept in a local, because the dialog is not
                // available after the click. value(0) gives an empty string when nothing is
                // selected, so the comparison fails cleanly instead of indexing an empty list.
                offered = dialog->selectedFiles().value(0);
                dialog->reject();
            },
            TWhenShown<QFileDialog>::Once);
        QTest::mouseClick(kit_.Form->Button1, Qt::LeftButton);
        QCOMPARE(offered, file);
    }

    // The file's bytes against what the three boxes show.
    void BytesShowInTheBoxes_data()
    {
        // The other three columns hold the expected text in UTF-8, each shown line closed by \n.
        // In the first row LF does not end a line, so the file is a single one: split at its first
        // space it gives address 12 and data "3F\n13 40\n", and the closing \n of the shown line
        // makes the double one at the end.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("addresses");
        QTest::addColumn<QByteArray>("data");
        // A lone LF is part of the line and shows as a line break.
        QTest::newRow("LF ends only") << QByteArray("12 3F\n13 40\n") << QByteArray("12 3F\n13 40\n\n")
                                      << QByteArray("adresse = 12\n") << QByteArray("data = 3F\n13 40\n\n");
        // Byte 80 is the euro sign and E9 is é. Byte 81 has no meaning in Windows-1252 and falls
        // back to the code point of the same number, U+0081, so that no byte is lost from the
        // display.
        QTest::newRow("Windows-1252")
            << QByteArray("\x80\xe9 \x81\xff\r\n") << QByteArray("\u20ac\u00e9 \u0081\u00ff\n")
            << QByteArray("adresse = \u20ac\u00e9\n") << QByteArray("data = \u0081\u00ff\n");
        // NUL shows as a named box, and the rest of the line stays.
        QTest::newRow("NUL") << Bytes("1\0002 3\r\n") << Bytes("1\0002 3\n") << Bytes("adresse = 1\0002\n")
                             << Bytes("data = 3\n");
    }

    void BytesShowInTheBoxes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, addresses);
        QFETCH(QByteArray, data);
        // The conversions go by length, not up to a NUL, so the NUL row reaches the file and the
        // comparison whole.
        QVERIFY(Load(*kit_.Form, Write("bytes.cfg", bytes.toStdString())));
        ExpectBoxes(*kit_.Form, raw.toStdString(), addresses.toStdString(), data.toStdString());
    }

    void WrapOnlyWhenALineCouldWrap()
    {
        QVERIFY(Load(*kit_.Form, Write("short.cfg", "12 3F\r\n")));
        QCOMPARE(kit_.Form->Memo1->wrapMode(), QsciScintilla::WrapNone);
        // The line has 203 characters in Memo1 and 207 in Memo3, with "data = " in front. Memo2
        // shows only "adresse = 12", 12 characters, so the mode is decided for each box
        // separately.
        QVERIFY(Load(*kit_.Form, Write("long.cfg", "12 " + std::string(200, 'A') + "\r\n")));
        QCOMPARE(kit_.Form->Memo1->wrapMode(), QsciScintilla::WrapWord);
        QCOMPARE(kit_.Form->Memo3->wrapMode(), QsciScintilla::WrapWord);
        QCOMPARE(kit_.Form->Memo2->wrapMode(), QsciScintilla::WrapNone);

        kit_.Form->Memo2->setFocus();
        // Typing can lengthen a line as well as a load can, so the mode has to follow edits too.
        QTest::keyClicks(kit_.Form->Memo2, QString(100, QLatin1Char('x')));
        QCOMPARE(kit_.Form->Memo2->wrapMode(), QsciScintilla::WrapWord);

        // Wrapping must also be switched off again once the long line is gone.
        QVERIFY(Load(*kit_.Form, Write("short.cfg", "12 3F\r\n")));
        QCOMPARE(kit_.Form->Memo1->wrapMode(), QsciScintilla::WrapNone);
    }

    // A line that would wrap into more rows than the editor lays out in a
    // moment (two million NUL bytes, each a named box) stays one row, in
    // each box that shows it whole; wrapped, it held the window for seconds
    // (minutes at ten million) before the first paint.
    void ALineTooLongToWrapStaysOneRow()
    {
        // Not "nul.bin": Windows takes that for its NUL device.
        QVERIFY(Load(*kit_.Form, Write("zeros.bin", std::string(2'000'000, '\0'))));
        for (TMemo* memo : {kit_.Form->Memo1, kit_.Form->Memo2, kit_.Form->Memo3}) {
            QCOMPARE(memo->wrapMode(), QsciScintilla::WrapNone);
            QCOMPARE(memo->RowCount(), std::size_t(2));
        }
        QCOMPARE(kit_.Form->Memo1->Text().size(), std::size_t(2'000'001));
        QVERIFY(!kit_.Form->grab().isNull());
        // A line that wraps into fewer rows still wraps.
        QVERIFY(Load(*kit_.Form, Write("long.cfg", "12 " + std::string(20000, 'A') + "\r\n")));
        QCOMPARE(kit_.Form->Memo1->wrapMode(), QsciScintilla::WrapWord);
    }

    // What is not a regular file is treated like a missing one: a FIFO
    // would freeze the window waiting for a writer, a device never ends.
    // Each row makes its kind of name in the test's folder.
    void NamesThatDoNotOpenLeaveBoxesEmpty_data()
    {
        // The column holds a function and not a path because QtTest fills the table before init()
        // runs for its rows, when the folder for the row is not there yet. The test calls it with
        // that folder.
        QTest::addColumn<TNameMaker>("make");
        QTest::newRow("typed missing name")
            << TNameMaker([](const auto& dir) { return dir / "missing.cfg"; });
#ifndef _WIN32
        QTest::newRow("fifo") << TNameMaker([](const auto& dir) { return MakeFifo(dir / "fifo"); });
        QTest::newRow("socket") << TNameMaker([](const auto& dir) { return MakeSocket(dir / "socket"); });
        QTest::newRow("character device") << TNameMaker([](const auto&) { return fs::path("/dev/zero"); });
#endif
    }

    void NamesThatDoNotOpenLeaveBoxesEmpty()
    {
        QFETCH(TNameMaker, make);
        const QString name = Name(make(kit_.Dir->Path()));
        // Fills the boxes first, so that finding them empty later proves the failed load cleared
        // them.
        QVERIFY(Load(*kit_.Form, Write("a.cfg", "12 3F\r\n")));
        bool messageShown = false;
        // Closing the box lets the test go on if a message does appear; the flag then makes it
        // fail at the end.
        const TWhenShown<QMessageBox> watch([&messageShown](QMessageBox* box) {
            messageShown = true;
            box->close();
        });
        // Load must succeed here although nothing opens: its result does not tell whether the file
        // could be read.
        QVERIFY(Load(*kit_.Form, name));
        ExpectBoxes(*kit_.Form, "", "", "");
        QVERIFY(!messageShown);
    }

    void NamesThatOpen_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::newRow("spaces") << QString() << QStringLiteral("my config file.cfg");
        QTest::newRow("accents") << QString() << QStringLiteral("données é.cfg");
        // Four folders of 60 characters with three slashes make 243; one more slash and the 64 of
        // the file name make 308, before the path of the test's folder is added. Each single part
        // stays short, so it is the total length that is tried.
        QTest::newRow("over 300 characters")
            << QStringList {QString(60, QLatin1Char('d')), QString(60, QLatin1Char('e')),
                   QString(60, QLatin1Char('f')), QString(60, QLatin1Char('g'))}
                   .join(QLatin1Char('/'))
            << QString(60, QLatin1Char('n')) + QStringLiteral(".cfg");
    }

    void NamesThatOpen()
    {
        QFETCH(QString, folder);
        QFETCH(QString, file);
        const auto directory = kit_.Dir->Path() / ToPath(folder);
        // With an empty folder column this is the test's own folder; that it already exists is not
        // an error.
        std::filesystem::create_directories(directory);
        const auto path = directory / ToPath(file);
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before Load reads it.
        std::ofstream(path, std::ios::binary) << "12 3F\r\n";
        const QString name = Name(path);
        // Makes sure the row still tests what its tag promises if the folder names are changed.
        if (QTest::currentDataTag() == QByteArray("over 300 characters"))
            QVERIFY(name.size() > 300);
        QVERIFY(Load(*kit_.Form, name));
        ExpectBoxes(*kit_.Form, "12 3F\n", "adresse = 12\n", "data = 3F\n");
    }

    void TenMegabytesOfRandomBytesLoad()
    {
        // The fixed seed repeats the same bytes at every run with the same standard library, so a
        // failure can be reproduced.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> byte(0, 255);
        std::string bytes(10 * 1000 * 1000, '\0');
        for (auto& c : bytes) {
            c = static_cast<char>(byte(random));
            if (c == '\x1a')
                c = '\r';
        }
        QVERIFY(Load(*kit_.Form, Write("random.cfg", bytes)));
        // Random input has no expected text to write down, so ReferenceModel works the three lists
        // out from the same bytes.
        const auto lists = ReferenceModel::Listing(ReferenceModel::Lines(bytes));
        // Guards against an empty victory: with few or no addresses, the comparison below would
        // prove little.
        QVERIFY(lists.Address.size() > 1000);
        ExpectBoxes(*kit_.Form, ShownList(lists.Raw), ShownList(lists.Address), ShownList(lists.Data));
        // A small file after the big one shows that the form is still usable and keeps nothing of
        // the ten megabytes.
        QVERIFY(Load(*kit_.Form, Write("a.cfg", "12 3F\r\n")));
        ExpectBoxes(*kit_.Form, "12 3F\n", "adresse = 12\n", "data = 3F\n");
    }

    // A thousand cancelled dialogs or loads of a missing file must leave
    // nothing of ours behind on the heap. Qt's pixmap cache, which keeps the
    // dialog's icons up to its own limit, is emptied before each reading.
    // Qt's dialog keeps some bytes for itself at each opening: 0.15 to
    // 1.5 KB, depending on the machine; a dialog left behind would be tens of
    // kilobytes. (A name typed into the dialog costs about 2 KB more inside
    // Qt each time; that is Qt's, so the loads here are the program's own.)
    void RepeatedCancelsAndMissingNamesDoNotGrowTheHeap_data()
    {
        // The allowance covers all 1000 measured rounds. 4096 KB is about 4.1 KB a round, above
        // the 1.5 KB that Qt may keep but far below a dialog left behind; 256 KB is about 260
        // bytes a round.
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("allowedKilobytes");
        QTest::newRow("cancelled dialog") << true << 4096;
        QTest::newRow("missing name") << false << 256;
    }

    void RepeatedCancelsAndMissingNamesDoNotGrowTheHeap()
    {
        if (UnderAddressSanitizer)
            QSKIP("AddressSanitizer's allocator does not report to mallinfo2");
#ifndef __GLIBC__
        QSKIP("the live heap is read from glibc's mallinfo2");
#endif
        QFETCH(bool, cancel);
        QFETCH(int, allowedKilobytes);
        const QString missing = Name(kit_.Dir->Path() / "missing.cfg");
        // One round of either kind. QVERIFY returns from the lambda only, so a failed load is
        // recorded while the loop continues.
        auto once = [&] {
            if (cancel)
                Cancel(*kit_.Form);
            else
                QVERIFY(LoadThrough(*kit_.Form, TWayIn::CommandLine, missing));
        };
        // Rounds for warming up: what is allocated once and then reused is already in place at the
        // first reading and does not count as growth.
        for (int i = 0; i < 100; ++i)
            once();
        QPixmapCache::clear();
        const std::size_t before = LiveHeapBytes();
        for (int i = 0; i < 1000; ++i)
            once();
        QPixmapCache::clear();
        const std::size_t after = LiveHeapBytes();
        ExpectBoxes(*kit_.Form, "", "", "");
        // The allowance is added to the first reading, not compared with a difference: the values
        // are unsigned, and after - before would wrap to a huge number if the heap had shrunk.
        QVERIFY2(after < before + static_cast<std::size_t>(allowedKilobytes) * 1024,
            qPrintable(QStringLiteral("grew from %1 to %2 bytes").arg(before).arg(after)));
    }

    // As main() does: the command line names the file, the window loads it
    // as if it had been chosen in the dialog.
    void CommandLine_data()
    {
        // These go into the decoded list only; a row that names a file leaves them empty and uses
        // the raw column.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode"); // -1: the window starts
        // Written with "12 3F" first, unless "missing"; "relative" is named
        // from the folder it is in.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("raw"); // the bytes the system passes for the file
        QTest::newRow("help") << QStringList {QStringLiteral("--help")} << 0 << QString() << QByteArray();
        QTest::newRow("short help") << QStringList {QStringLiteral("-h")} << 0 << QString() << QByteArray();
        QTest::newRow("version") << QStringList {QStringLiteral("--version")} << 0 << QString()
                                 << QByteArray();
        QTest::newRow("unknown option")
            << QStringList {QStringLiteral("--bogus")} << 2 << QString() << QByteArray();
        QTest::newRow("two files") << QStringList {QStringLiteral("a"), QStringLiteral("b")} << 2 << QString()
                                   << QByteArray();
        QTest::newRow("nothing") << QStringList() << -1 << QString() << QByteArray();
        QTest::newRow("a file") << QStringList() << -1 << QStringLiteral("a.cfg") << QByteArray("a.cfg");
        QTest::newRow("missing file")
            << QStringList() << -1 << QStringLiteral("missing") << QByteArray("missing.cfg");
        QTest::newRow("relative name")
            << QStringList() << -1 << QStringLiteral("relative") << QByteArray("here.cfg");
#ifndef _WIN32
        QTest::newRow("name not UTF-8")
            << QStringList() << -1 << QStringLiteral("raw") << QByteArray("caf\xe9 \xff.cfg");
#endif
    }

    void CommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, file);
        QFETCH(QByteArray, raw);
        // The command line exists twice, as the system's bytes in argv and as decoded text. A name
        // that is not UTF-8 may not survive decoding, so TCommandLine is given both.
        std::vector<std::string> argv {"cfgview"};
        const auto path = kit_.Dir->Path() / std::filesystem::path(raw.toStdString());
        const bool relative = file == QStringLiteral("relative");
        // Noted before any change, so that the guard below can go back to it.
        const auto folder = std::filesystem::current_path();
        if (!raw.isEmpty()) {
            if (file != QStringLiteral("missing"))
                kit_.Dir->Write(path.filename(), "12 3F\r\n");
            // The relative row passes just "here.cfg", the others the full path in the test's
            // folder.
            argv.push_back(relative ? raw.toStdString() : path.string());
        }
        if (relative)
            std::filesystem::current_path(kit_.Dir->Path());
        // The current folder belongs to the whole process. The guard restores it on every way out,
        // including a QCOMPARE that fails and the early return for rows without a file; later
        // tests would otherwise run from this test's folder.
        const auto back = qScopeGuard([&] { std::filesystem::current_path(folder); });
        QStringList decoded {QStringLiteral("cfgview")};
        decoded += arguments;
        // Starts at 1 because the program's name is already in the list.
        for (std::size_t i = 1; i < argv.size(); ++i)
            decoded += QString::fromLocal8Bit(argv[i].c_str());
        // The pointers refer to the strings in argv, so argv must not change from here on.
        std::vector<const char*> pointers;
        for (const auto& argument : argv)
            pointers.push_back(argument.c_str());

        const TCommandLine commandLine(decoded, static_cast<int>(pointers.size()), pointers.data());
        // An absent ExitCode means that the window starts; -1 stands for it in the table.
        QCOMPARE(commandLine.ExitCode.value_or(-1), exitCode);
        QCOMPARE(commandLine.FileName.has_value(), !raw.isEmpty());
        if (!commandLine.FileName)
            return;
        // Compares bytes: the name to open must be exactly what the system passed, even where its
        // decoded form differs.
        QCOMPARE(
            QByteArray::fromStdString(commandLine.FileName->string()), QByteArray::fromStdString(argv[1]));

        // Gives the boxes another listing first, so the missing row must clear it and the other
        // rows must replace it.
        QVERIFY(Load(*kit_.Form, Write("before.cfg", "99 99\r\n")));
        kit_.Form->LoadFile(*commandLine.FileName, commandLine.ShownName);
        QVERIFY(WaitUntilIdle(*kit_.Form));
        if (file == QStringLiteral("missing"))
            ExpectBoxes(*kit_.Form, "", "", "");
        else
            ExpectBoxes(*kit_.Form, "12 3F\n", "adresse = 12\n", "data = 3F\n");
        // Holds for the missing row too: the name is remembered even when nothing opened.
        QCOMPARE(kit_.Form->OpenDialog1.FileName, commandLine.ShownName);
        QVERIFY(QFileInfo(commandLine.ShownName).isAbsolute());
        // QFileInfo compares the place and not the spelling, so two ways of writing the same path
        // are equal.
        QCOMPARE(QFileInfo(commandLine.ShownName), QFileInfo(Name(path)));
    }

    // A drop is offered to the window or to a box; `accepted` says whether
    // the drag was taken, and a taken one loads the first file.
    void Drops_data()
    {
        QTest::addColumn<TFormPart>("target");
        QTest::addColumn<TDropFill>("fill");
        QTest::addColumn<bool>("accepted");
        // Functions again, since the form does not exist yet when the table is filled. For a box
        // the target is its viewport, the child widget that receives drag events in a Qt scroll
        // area.
        const std::pair<const char*, TFormPart> targets[] = {
            {"window", [](TForm1& form) -> QWidget* { return &form; }},
            {"Memo1", [](TForm1& form) -> QWidget* { return form.Memo1->viewport(); }},
            {"Memo2", [](TForm1& form) -> QWidget* { return form.Memo2->viewport(); }},
        };
        // Three targets with four kinds of content each make twelve rows.
        for (const auto& [name, target] : targets) {
            QTest::addRow("one file on %s", name)
                << target
                << TDropFill([](QMimeData& data, const QUrl& first, const QUrl&) { data.setUrls({first}); })
                << true;
            // Two files are refused together; the first is not picked out and loaded.
            QTest::addRow("two files on %s", name)
                << target << TDropFill([](QMimeData& data, const QUrl& first, const QUrl& second) {
                       data.setUrls({first, second});
                   })
                << false;
            QTest::addRow("web link on %s", name)
                << target << TDropFill([](QMimeData& data, const QUrl&, const QUrl&) {
                       data.setUrls({QUrl(QStringLiteral("https://example.org/a.cfg"))});
                   })
                << false;
            // Matters most on Memo2, which is editable: dropped text must not be inserted there
            // either.
            QTest::addRow("text on %s", name)
                << target << TDropFill([](QMimeData& data, const QUrl&, const QUrl&) {
                       data.setText(QStringLiteral("dropped text"));
                   })
                << false;
        }
    }

    void Drops()
    {
        QFETCH(TFormPart, target);
        QFETCH(TDropFill, fill);
        QFETCH(bool, accepted);
        // Both files are written for every row, so each fill function can be called alike,
        // whatever it uses.
        const QUrl first = QUrl::fromLocalFile(Write("first.cfg", "12 3F\r\n"));
        const QUrl second = QUrl::fromLocalFile(Write("second.cfg", "20 01\r\n"));
        QMimeData data;
        fill(data, first, second);

        const TDragTaken taken = DragAndDrop(target(*kit_.Form), data);
        QCOMPARE(taken.Entered, accepted);
        QCOMPARE(taken.Dropped, accepted);
        if (accepted) {
            // The load may finish after the drop has been delivered, so the first comparison
            // waits.
            QTRY_COMPARE(BoxText(kit_.Form->Memo1), QByteArray("12 3F\n"));
            ExpectBoxes(*kit_.Form, "12 3F\n", "adresse = 12\n", "data = 3F\n");
            QCOMPARE(kit_.Form->OpenDialog1.FileName, first.toLocalFile());
        } else {
            // Lets pending events run first; a load started by mistake then has a chance to show
            // before the boxes are found empty.
            QCoreApplication::processEvents();
            ExpectBoxes(*kit_.Form, "", "", "");
        }
    }

    void OpenKeyOpensTheDialogFromAnywhere()
    {
        const QString file = Write("a.cfg", "12 3F\r\n");
        for (QWidget* from :
            std::initializer_list<QWidget*> {kit_.Form->Memo1, kit_.Form->Memo3, kit_.Form->Button1}) {
            // A widget can hold the keyboard focus only in the active window, so activation is
            // renewed in every round.
            kit_.Form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(kit_.Form.get()));
            from->setFocus();
            QTRY_VERIFY(from->hasFocus());
            // Lives for one round and is set up before the key is pressed, since the dialog needs
            // its answer while it is open.
            const auto answer = WhenFileDialog(file);
            // Without this, the listing of the previous round would satisfy the check even if the
            // key did nothing.
            kit_.Form->Memo1->Lines.Clear();
            QTest::keySequence(from, QKeySequence::Open);
            QVERIFY(WaitUntilIdle(*kit_.Form));
            ExpectBoxes(*kit_.Form, "12 3F\n", "adresse = 12\n", "data = 3F\n");
        }
    }

    // Qt's dialogs speak French beside the program's texts whatever the
    // system's language: the tests run under the C locale.
    void QtsDialogsSpeakFrench()
    {
        const auto file = ButtonsOfTheDialog<QFileDialog>(
            [this] { QTest::mouseClick(kit_.Form->Button1, Qt::LeftButton); });
        QVERIFY(file.has_value());
        QVERIFY2(file->contains(QStringLiteral("Annuler")), qPrintable(file->join(u'|')));
#ifndef _WIN32
        // The print dialog is the form's own, not the tests' PDF; Windows's
        // is always the system's, in its language.
        const QString shown = Write("a.cfg", "12 3F\r\n");
        kit_.Form->LoadFile(ToPath(shown), shown);
        QVERIFY(WaitUntilIdle(*kit_.Form));
        const auto print = ButtonsOfTheDialog<QPrintDialog>(
            [this] { QTest::keySequence(kit_.Form->Memo1, QKeySequence::Print); });
        QVERIFY(print.has_value());
        QVERIFY2(print->contains(QStringLiteral("Annuler")) && print->contains(QStringLiteral("Im&primer")),
            qPrintable(print->join(u'|')));
#endif
    }

    void BoxesAndButtonHaveAccessibleNames()
    {
        QCOMPARE(kit_.Form->Button1->accessibleName(), QStringLiteral("Ouvre Fichier config"));
        QCOMPARE(kit_.Form->Memo1->accessibleName(), QStringLiteral("Lignes du fichier"));
        QCOMPARE(kit_.Form->Memo2->accessibleName(), QStringLiteral("Adresses"));
        QCOMPARE(kit_.Form->Memo3->accessibleName(), QStringLiteral("Données"));
        // The keys, for the pointer and for a screen reader.
        QVERIFY(kit_.Form->Button1->toolTip().contains(QStringLiteral("Ctrl+O")));
        // The same text serves as tooltip and as description, so both name the key.
        QCOMPARE(kit_.Form->Button1->accessibleDescription(), kit_.Form->Button1->toolTip());
        // Said each time a box takes the focus: short, with the key that
        // lists the others (its list is checked with the keys).
        for (TMemo* memo : {kit_.Form->Memo1, kit_.Form->Memo2, kit_.Form->Memo3}) {
            QVERIFY2(memo->accessibleDescription().contains(QStringLiteral("F1")),
                qPrintable(memo->accessibleDescription()));
            QVERIFY(memo->accessibleDescription().size() <= 40);
        }
    }
};

// QtTest finds the tests through the meta-object of TForm1Test. The class is declared in a .cpp,
// so the code moc generates for it is included at the end, after the class is complete.
int main(int argc, char** argv)
{
    return RunWindowTests<TForm1Test>(argc, argv);
}

#include "Unit1Test.moc"
