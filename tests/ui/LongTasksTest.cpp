// The long tasks of the window as a user meets them: the progress dialog
// that comes after its delay and stops a load, a failure during a load or
// with the dialog shown, a box that fills up.
#include "ConfigListing.h"
#include "ReadProgress.h"
#include "boxes/Memo.h"
#include "form/Unit1.h"
#include "platform/AnsiCodec.h"
#include "platform/Application.h"

#include "dialogs/CompareWindow.h"
#include "support/PdfText.h"
#include "support/ReferenceModel.h"
#include "support/TempDir.h"
#include "support/WindowDriver.h"
#include "support/WindowTest.h"
#include "support/WindowTestMain.h"

#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

// How a row of a table has the clock of a long task move.
using TClockStep = std::chrono::milliseconds;
Q_DECLARE_METATYPE(TClockStep)

namespace {

// A form whose load of one file puts a line in the boxes and then throws;
// any other file loads as usual.
class TFailingForm : public TForm1 {
public:
    TFailingForm(std::filesystem::path failing, TThrow fail)
        : failing_(std::move(failing)), fail_(std::move(fail))
    {
        Lister = [this](TConfigListing& listing, const std::filesystem::path& fileName,
                     TReadProgress& progress) { ListFile(listing, fileName, progress); };
    }

protected:
    void ListFile(TConfigListing& listing, const std::filesystem::path& fileName, TReadProgress& progress)
    {
        if (fileName != failing_) {
            listing.ListFile(fileName, &progress);
            return;
        }
        listing.AddLine("12 3F");
        fail_();
    }

private:
    std::filesystem::path failing_;
    TThrow fail_;
};

// Passes the window's progress on, a block every few milliseconds, so that
// a load runs long enough to show its dialog; notes where it was stopped.
class TPacedProgress final : public TReadProgress {
public:
    TPacedProgress(TReadProgress& window, std::optional<std::uint64_t>& stoppedAt)
        : window_(window), stoppedAt_(stoppedAt)
    {
    }

    bool Continue(std::uint64_t done, std::uint64_t size) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(6));
        if (window_.Continue(done, size))
            return true;
        stoppedAt_ = done;
        return false;
    }

private:
    TReadProgress& window_;
    std::optional<std::uint64_t>& stoppedAt_;
};

class TPacedForm : public TPdfForm {
public:
    TPacedForm()
    {
        Lister = [this](TConfigListing& listing, const std::filesystem::path& fileName,
                     TReadProgress& progress) { ListFile(listing, fileName, progress); };
    }

    // The bytes read when the load was stopped, if it was.
    std::optional<std::uint64_t> StoppedAt;

protected:
    void ListFile(TConfigListing& listing, const std::filesystem::path& fileName, TReadProgress& progress)
    {
        StoppedAt.reset();
        TPacedProgress paced(progress, StoppedAt);
        listing.ListFile(fileName, &paced);
    }
};

// A form whose load puts a line in the boxes, goes on until the test has
// seen its progress dialog, and then fails.
class TFailingWithProgressForm : public TForm1 {
public:
    TFailingWithProgressForm()
    {
        Lister = [this](TConfigListing& listing, const std::filesystem::path& fileName,
                     TReadProgress& progress) { ListFile(listing, fileName, progress); };
    }

    std::atomic<bool> DialogSeen {false};

protected:
    void ListFile(TConfigListing& listing, const std::filesystem::path&, TReadProgress& progress)
    {
        listing.AddLine("12 3F");
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!DialogSeen && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            progress.Continue(0, 1000);
        }
        throw std::runtime_error("Lecture interrompue");
    }
};

// About ten megabytes of short lines: 160 blocks of the reader.
std::string PacedFileBytes()
{
    std::string bytes;
    for (int line = 0; bytes.size() < 160 * 65536; ++line)
        bytes += std::to_string(line) + ' ' + std::to_string(line % 251) + "\r\n";
    return bytes;
}

// Counts the progress dialogs that show, for as long as it lives.
class TProgressDialogWatch : public QObject {
public:
    TProgressDialogWatch() { QApplication::instance()->installEventFilter(this); }
    ~TProgressDialogWatch() override { QApplication::instance()->removeEventFilter(this); }
    TProgressDialogWatch(const TProgressDialogWatch&) = delete;
    TProgressDialogWatch& operator=(const TProgressDialogWatch&) = delete;

    int Shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched) != nullptr)
            ++Shown;
        return false;
    }
};

// Counts the paint events of a widget that come while a progress dialog is
// up, and notes how many lines a box held at the last of them.
class TPaintWatch : public QObject {
public:
    TPaintWatch(QWidget* widget, TMemo* memo) : widget_(widget), memo_(memo)
    {
        widget_->installEventFilter(this);
    }
    ~TPaintWatch() override { widget_->removeEventFilter(this); }
    TPaintWatch(const TPaintWatch&) = delete;
    TPaintWatch& operator=(const TPaintWatch&) = delete;

    int Paints = 0;
    int LinesShown = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && ProgressShown()) {
            ++Paints;
            LinesShown = memo_->lines();
        }
        return false;
    }

private:
    bool ProgressShown() const
    {
        const auto dialogs = widget_->window()->findChildren<QProgressDialog*>();
        return std::any_of(dialogs.begin(), dialogs.end(),
            [](const QProgressDialog* dialog) { return dialog->isVisible(); });
    }

    QWidget* widget_;
    TMemo* memo_;
};

} // namespace

class TLongTasksTest : public QObject {
    Q_OBJECT

private:
    TWindowFixture kit_;

    QString Write(const char* name, const std::string& bytes) { return kit_.Write(name, bytes); }

private slots:
    void init() { QVERIFY(kit_.Init()); }
    void cleanup() { QVERIFY(kit_.Cleanup()); }

    // The dialog's button, or Escape, stops a long load: the boxes keep the
    // listing of the bytes read up to there, the window painted them
    // meanwhile, and the next load works.
    void ProgressDialogStopsALongLoad_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << QStringLiteral("button");
        QTest::newRow("Escape") << QStringLiteral("Escape");
        // The dialog does not keep the keyboard: the user may have gone back
        // to the window.
        QTest::newRow("Escape in a box") << QStringLiteral("Escape in a box");
    }

    void ProgressDialogStopsALongLoad()
    {
        QFETCH(QString, how);
        TPacedForm form;
        QVERIFY(ShowAndWait(form));
        const std::string bytes = PacedFileBytes();
        const QString name = Write("long.cfg", bytes);
        const TPaintWatch paints(form.Memo1->viewport(), form.Memo1);
        QString label;
        bool overTheWindow = false;
        const TWhenShown<QProgressDialog> stop(
            [&](QProgressDialog* dialog) {
                label = dialog->labelText();
                // Over the window, which it does not block: closing the window stops the load.
                overTheWindow = dialog->windowModality() == Qt::NonModal && dialog->parentWidget() == &form;
                // Covered and uncovered, as another window would.
                form.Memo1->viewport()->repaint();
                auto* button = dialog->findChild<QPushButton*>();
                QVERIFY(button != nullptr);
                QCOMPARE(button->text(), QStringLiteral("Arrêter"));
                if (how == QStringLiteral("Escape in a box"))
                    QTest::keyClick(form.Memo3, Qt::Key_Escape);
                else if (how == QStringLiteral("Escape")) {
                    // Escape is the dialog's shortcut, which is looked for from the
                    // widget that has the keyboard: under Wine that is set a moment
                    // after the dialog shows. Sent before, the key goes to the dialog
                    // itself, which hides without stopping anything.
                    QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                        QApplication::focusWidget()->window() == dialog);
                    QTest::keyClick(dialog, Qt::Key_Escape);
                } else
                    QTest::mouseClick(button, Qt::LeftButton);
            },
            TWhenShown<QProgressDialog>::Once);
        QVERIFY(Load(form, name));

        QVERIFY(overTheWindow);
        QVERIFY2(
            label.contains(QStringLiteral("« long.cfg »")) && label.contains(QStringLiteral(" Mo lus sur ")),
            qPrintable(label));
        QVERIFY(form.StoppedAt.has_value());
        QVERIFY(*form.StoppedAt > 0 && *form.StoppedAt < bytes.size());
        const auto lists = ReferenceModel::Listing(
            ReferenceModel::Lines(std::string_view(bytes).substr(0, *form.StoppedAt)));
        ExpectBoxes(form, ShownList(lists.Raw), ShownList(lists.Address), ShownList(lists.Data));
        QVERIFY(paints.Paints > 0);
        QVERIFY2(paints.LinesShown > 1, "the box was painted empty");
        QVERIFY(form.findChildren<QProgressDialog*>().isEmpty());

        QVERIFY(Load(form, Write("a.cfg", "12 3F\r\n")));
        ExpectBoxes(form, "12 3F\n", "adresse = 12\n", "data = 3F\n");
        QVERIFY(!form.StoppedAt.has_value());
    }

    // A listing that a stop left in part is never taken for the whole file:
    // go to, the print, the comparison and a screen reader say so, until a
    // whole load.
    void StoppedLoadIsToldFromAWholeOne()
    {
        TPacedForm form;
        QVERIFY(ShowAndWait(form));
        form.PdfFile = QDir(Name(kit_.Dir->Path())).filePath(QStringLiteral("part.pdf"));
        // Stopped early: the part is printed.
        form.LongTaskTiming.DialogDelay = std::chrono::milliseconds(0);
        const QString name = Write("long.cfg", PacedFileBytes());
        const TWhenShown<QProgressDialog> stop(
            [&](QProgressDialog*) { QTest::keyClick(form.Memo1, Qt::Key_Escape); },
            TWhenShown<QProgressDialog>::Once);
        QVERIFY(Load(form, name));
        QVERIFY(form.StoppedAt.has_value());
        const std::size_t rows = form.Memo1->RowCount() - 1;

        TMessageBoxes boxes;
        form.Ask({TRequest::GoTo, TGoTo {TGoTo::Line, QStringLiteral("99999999")}});
        QVERIFY(WaitUntilIdle(form));
        QCOMPARE(boxes.Shown(), 1);
        QVERIFY2(boxes.LastText.contains(QStringLiteral("arrêtée après %1 lignes").arg(rows)),
            qPrintable(boxes.LastText));
        for (TMemo* memo : {form.Memo1, form.Memo2, form.Memo3})
            QVERIFY(memo->accessibleDescription().startsWith(QStringLiteral("Lu en partie.")));

        QTest::keyClick(form.Memo1, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(WaitUntilIdle(form));
        const QString text = PdfText(form.PdfFile);
        if (!text.isNull())
            QVERIFY(text.contains(QStringLiteral("(lu en partie : %1 premières lignes)").arg(rows)));

        const QString reference = Write("reference.cfg", "0001 A\r\n");
        form.CompareWith(ToPath(reference), reference);
        QVERIFY(WaitUntilIdle(form));
        QVERIFY(form.CompareWindow() != nullptr);
        QVERIFY2(form.CompareWindow()->windowTitle().endsWith(QStringLiteral(" — fichier lu en partie")),
            qPrintable(form.CompareWindow()->windowTitle()));

        // Loaded whole, it is the file again.
        QVERIFY(Load(form, Write("a.cfg", "12 3F\r\n")));
        form.Ask({TRequest::GoTo, TGoTo {TGoTo::Line, QStringLiteral("5")}});
        QVERIFY(WaitUntilIdle(form));
        QCOMPARE(boxes.LastText, QStringLiteral("Il n'y a pas de ligne « 5 » : le fichier a 1 lignes."));
        QCOMPARE(form.Memo1->accessibleDescription(), QStringLiteral("F1 : liste des touches"));
        QVERIFY(!form.CompareWindow()->windowTitle().contains(QStringLiteral("en partie")));
    }

    // The dialog comes from the time a load takes, not from the file: on a
    // clock that stands still an ordinary file shows none, however slow the
    // machine; on one where each look is a second later, it shows.
    void ProgressDialogComesAfterItsDelay_data()
    {
        QTest::addColumn<TClockStep>("step");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("time stands still") << TClockStep(0) << 0;
        QTest::newRow("a second a look") << TClockStep(1000) << 1;
    }

    void ProgressDialogComesAfterItsDelay()
    {
        QFETCH(TClockStep, step);
        QFETCH(int, dialogs);
        std::string bytes;
        for (int line = 0; line < 5000; ++line)
            bytes += std::to_string(line) + " 3F\r\n";
        auto now = TLongTaskTiming::TClock::now();
        kit_.Form->LongTaskTiming.Now = [&now, step] { return now += step; };
        const TProgressDialogWatch watch;
        QVERIFY(Load(*kit_.Form, Write("ordinary.cfg", bytes)));
        QCOMPARE(kit_.Form->Memo1->lines(), 5001);
        QCOMPARE(watch.Shown, dialogs);
        QVERIFY(kit_.Form->findChildren<QProgressDialog*>().isEmpty());
    }

    void ExceptionWithProgressShownGivesOneErrorBoxAndLeavesNoDialog()
    {
        TFailingWithProgressForm failing;
        QVERIFY(ShowAndWait(failing));
        const TWhenShown<QProgressDialog> seen([&](QProgressDialog*) { failing.DialogSeen = true; });
        bool dialogUnderBox = false;
        const TMessageBoxes boxes(
            [&] { dialogUnderBox = dialogUnderBox || !failing.findChildren<QProgressDialog*>().isEmpty(); });
        const TProgressDialogWatch dialogs;
        QVERIFY(Load(failing, Write("a.cfg", "99 99\r\n")));
        QCOMPARE(boxes.Shown(), 1);
        // Nothing left to come from the load.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(boxes.Shown(), 1);
        QVERIFY(!dialogUnderBox);
        QCOMPARE(dialogs.Shown, 1);
        QCOMPARE(boxes.LastText, QStringLiteral("Lecture interrompue"));
        QVERIFY(failing.findChildren<QProgressDialog*>().isEmpty());
        ExpectBoxes(failing, "12 3F\n", "adresse = 12\n", "data = 3F\n");
    }

    // A box that would pass what it can hold takes the lines that fit, and
    // the load ends with one message; the other boxes get their lines.
    void BoxThatFillsUpEndsTheLoadWithOneMessage()
    {
        kit_.Form->Memo2->SetMaxLength(40);
        const TMessageBoxes boxes;
        QVERIFY(Load(*kit_.Form, Write("five.cfg", "12 3F\r\n12 3F\r\n12 3F\r\n12 3F\r\n12 3F\r\n")));
        QCOMPARE(boxes.Shown(), 1);
        QCOMPARE(boxes.LastText, QStringLiteral("Fichier trop grand pour être montré en entier."));
        const std::string five = "12 3F\n12 3F\n12 3F\n12 3F\n12 3F\n";
        ExpectBoxes(*kit_.Form, five, "adresse = 12\nadresse = 12\nadresse = 12\n",
            "data = 3F\ndata = 3F\ndata = 3F\ndata = 3F\ndata = 3F\n");

        QVERIFY(Load(*kit_.Form, Write("one.cfg", "20 01\r\n")));
        ExpectBoxes(*kit_.Form, "20 01\n", "adresse = 20\n", "data = 01\n");
        QCoreApplication::sendPostedEvents();
        QCOMPARE(boxes.Shown(), 1);
    }

    // Whichever way a load is asked for, its exception shows in one error
    // box, the boxes keep what was listed, and the window takes the very
    // next request at once, the same way.
    void ExceptionDuringLoadShowsOneErrorBoxAndWindowKeepsWorking_data()
    {
        QTest::addColumn<TWayIn>("way");
        QTest::addColumn<TThrow>("fail");
        QTest::addColumn<QString>("message");
        for (const TWayIn way : LoadingWays) {
            for (const TFailure& failure : Failures())
                QTest::addRow("%s, %s", WayInName(way), failure.Name)
                    << way << failure.Throw << failure.Message;
        }
    }

    void ExceptionDuringLoadShowsOneErrorBoxAndWindowKeepsWorking()
    {
        QFETCH(TWayIn, way);
        QFETCH(TThrow, fail);
        QFETCH(QString, message);
        const QString failing = Write("failing.cfg", "99 99\r\n");
        const QString normal = Write("normal.cfg", "20 01\r\n");
        QVERIFY(kit_.Use(std::make_unique<TFailingForm>(ToPath(failing), fail)));
        const TMessageBoxes boxes;

        QVERIFY(LoadThrough(*kit_.Form, way, failing));
        QCOMPARE(boxes.Shown(), 1);
        QCOMPARE(boxes.LastText, message);
        ExpectBoxes(*kit_.Form, "12 3F\n", "adresse = 12\n", "data = 3F\n");
        QVERIFY(!kit_.Form->Button1->isDown());

        QVERIFY(LoadThrough(*kit_.Form, way, normal));
        ExpectBoxes(*kit_.Form, "20 01\n", "adresse = 20\n", "data = 01\n");
        QCOMPARE(boxes.Shown(), 1);
    }
};

int main(int argc, char** argv)
{
    return RunWindowTests<TLongTasksTest>(argc, argv);
}

#include "LongTasksTest.moc"
