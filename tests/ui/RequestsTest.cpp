// What becomes of a request that comes while the window is busy with a load
// or a search, and of an exception wherever a request runs.
#include "ConfigComparison.h"
#include "ConfigListing.h"
#include "ReadProgress.h"
#include "boxes/Memo.h"
#include "dialogs/CompareWindow.h"
#include "dialogs/FindDialog.h"
#include "dialogs/GoToDialog.h"
#include "form/Unit1.h"
#include "platform/FileFollower.h"

#include "support/WayIn.h"
#include "support/WindowDriver.h"
#include "support/WindowTest.h"
#include "support/WindowTestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// `count` lines "0000 00<tail>", "0001 01<tail>" ...
std::string Lines(int count, const std::string& tail = {})
{
    std::string bytes;
    for (int number = 0; number < count; ++number) {
        char line[16];
        std::snprintf(line, sizeof line, "%04d %02d", number, number % 100);
        bytes += line + tail + "\r\n";
    }
    return bytes;
}

// The first line of Lines() as Memo1 shows it.
QByteArray FirstLine(const std::string& tail = {})
{
    return QByteArray::fromStdString("0000 00" + tail + "\n");
}

// A window that counts its loads, and whose next request of a kind, or next
// load, or next look at the clock of a long task, fails when told to.
class TTestForm : public TPdfForm {
public:
    TTestForm()
    {
        LongTaskTiming.Now = [this] {
            if (ClockFails.exchange(false))
                Fail();
            return TLongTaskTiming::TClock::now();
        };
        Lister = [this](TConfigListing& listing, const std::filesystem::path& fileName,
                     TReadProgress& progress) { ListFile(listing, fileName, progress); };
        OpenCompared = [this](const std::filesystem::path& fileName, std::string& reason) {
            if (LoadFails.exchange(false))
                Fail();
            return OpenConfigFile(fileName, reason);
        };
    }

    std::atomic<int> Loads = 0;
    std::function<void()> Fail;
    std::optional<TRequest::TKind> RunFails;
    std::atomic<bool> LoadFails = false; // the next load's or comparison's reading
    std::atomic<bool> ClockFails = false;

protected:
    void Run(const TRequest& request) override
    {
        if (RunFails == request.Kind) {
            RunFails.reset();
            Fail();
        }
        TForm1::Run(request);
    }

    void ListFile(TConfigListing& listing, const std::filesystem::path& fileName, TReadProgress& progress)
    {
        ++Loads;
        if (LoadFails.exchange(false)) {
            listing.AddLine("12 3F");
            Fail();
        }
        listing.ListFile(fileName, &progress);
    }
};

// The task under way, made as a user starts it.
struct TTask {
    const char* Name;
    TWayIn Way;
};
constexpr TTask Tasks[] = {
    {"load by the button", TWayIn::Button},
    {"load by the Open key", TWayIn::OpenKey},
    {"load by a drop", TWayIn::Drop},
    {"load from the command line", TWayIn::CommandLine},
    {"F5", TWayIn::F5},
    {"reload of the followed file", TWayIn::Change},
    {"search down", TWayIn::F3},
    {"search up", TWayIn::ShiftF3},
    {"print", TWayIn::CtrlP},
    {"comparison", TWayIn::CtrlD},
};

bool Loads(TWayIn task)
{
    return task <= TWayIn::CommandLine;
}

// Whether the task is a load, of a file named or followed.
bool TaskLoads(TWayIn task)
{
    return task <= TWayIn::Change;
}

bool Searches(TWayIn task)
{
    return task == TWayIn::F3 || task == TWayIn::ShiftF3;
}

// What Memo1 ends with: the file as the task had it, the other file, the
// shown file as rewritten once or twice, or nothing to check (closed).
enum class TEnd { TaskFile, Other, Changed, ChangedAgain, Closed };

struct TOutcome {
    TEnd End;
    int LoadsAfter; // loads that the request starts, after the task's own
    int NotFound; // "not found" boxes, the task's own included
    bool FindShown; // the find dialog is up at the end
    bool Printed = false; // a whole PDF is there at the end
};

// What the rule makes of each request during a load, a search or a print,
// written out as a user sees it; `times` is how often it came.
TOutcome Expected(TWayIn task, TWayIn arrival, int times)
{
    const bool search = Searches(task);
    TOutcome outcome = [&]() -> TOutcome {
        const int searchSaysNothing = search ? 1 : 0;
        switch (arrival) {
        case TWayIn::Button:
        case TWayIn::OpenKey:
            // Waits: the dialog comes after the task.
            return {TEnd::Other, 1, searchSaysNothing, false};
        case TWayIn::Drop:
        case TWayIn::CommandLine:
            // Takes the task's place.
            return {TEnd::Other, 1, 0, false};
        case TWayIn::F5:
            return {TEnd::TaskFile, 1, 0, false};
        case TWayIn::Change:
            // Looked at once the task has ended, however often it came.
            return {times > 1 ? TEnd::ChangedAgain : TEnd::Changed, 1, searchSaysNothing, false};
        case TWayIn::CtrlF:
            return {TEnd::TaskFile, 0, searchSaysNothing, true};
        case TWayIn::F3:
        case TWayIn::ShiftF3:
            // After a load nothing has been searched yet, and F3 opens the dialog.
            return search ? TOutcome {TEnd::TaskFile, 0, 2, false} : TOutcome {TEnd::TaskFile, 0, 0, true};
        case TWayIn::Next:
            return {TEnd::TaskFile, 0, searchSaysNothing + 1, false};
        case TWayIn::CtrlG:
            // Waits; the dialog, answered "Annuler", moves nothing.
            return {TEnd::TaskFile, 0, searchSaysNothing, false};
        case TWayIn::CtrlP:
            // Waits, and prints what the boxes then hold.
            return {TEnd::TaskFile, 0, searchSaysNothing, false, true};
        case TWayIn::CtrlD:
        case TWayIn::CompareLine:
        case TWayIn::F8:
        case TWayIn::ShiftF8:
        case TWayIn::ChosenRow:
            // Waits; a comparison, or a move, after the task.
            return {TEnd::TaskFile, 0, searchSaysNothing, false};
        case TWayIn::ReferenceChange:
            // Looked at once the task has ended: compared again.
            return {TEnd::TaskFile, 0, searchSaysNothing, false};
        case TWayIn::CtrlPComparison:
            // Waits, and prints the comparison's table.
            return {TEnd::TaskFile, 0, searchSaysNothing, false, true};
        case TWayIn::F1:
            // Waits; then the list of the keys, one more message box.
            return {TEnd::TaskFile, 0, searchSaysNothing + 1, false};
        case TWayIn::Close:
            return {TEnd::Closed, 0, 0, false};
        }
        return TOutcome {};
    }();
    // A print runs on unless a close or a load of a named file takes its place.
    if (task == TWayIn::CtrlP) {
        outcome.Printed = arrival != TWayIn::Drop && arrival != TWayIn::CommandLine &&
            arrival != TWayIn::F5 && arrival != TWayIn::Close;
    }
    return outcome;
}

const std::string Absent = "zz";

// Handlers that Qt calls and the window guards.
enum class THandler { ProgramCaret, Modification, FollowerTimer, Drop };

// Drag data that fails the first time it is asked what it holds.
class TFailingMimeData : public QMimeData {
public:
    bool hasFormat(const QString& mimeType) const override
    {
        if (std::exchange(armed_, false))
            throw std::runtime_error("Erreur de test");
        return QMimeData::hasFormat(mimeType);
    }

private:
    mutable bool armed_ = true;
};

// Where a failure is made: in the request as it runs, on the load's
// reading thread, or in a step of the task it started.
enum class TPlace { Request, Reading, Step };

} // namespace

Q_DECLARE_METATYPE(TEnd)
Q_DECLARE_METATYPE(TPlace)
Q_DECLARE_METATYPE(THandler)

class TRequestsTest : public QObject {
    Q_OBJECT

private:
    TWindowFixture kit_;

    TTestForm& Form() { return static_cast<TTestForm&>(*kit_.Form); }
    std::unique_ptr<TWhenShown<TGoToDialog>> goTo_;

    // The find dialog made, holding a text the file does not, and hidden.
    void PrepareFind()
    {
        Form().ShowFind();
        TFindDialog* find = Form().FindDialog();
        QVERIFY(find != nullptr);
        find->TextEdit->setText(QString::fromStdString(Absent));
        find->hide();
        QVERIFY(Activate(Form()));
    }

    // One search for it as the user would start it, so that F3 repeats it.
    void SearchOnce()
    {
        const TMessageBoxes boxes;
        Form().FindDialog()->NextButton->click();
        QVERIFY(WaitUntilIdle(Form()));
        QCOMPARE(boxes.Shown(), 1);
        Form().FindDialog()->hide();
        QVERIFY(Activate(Form()));
    }

    // The way's input: the file to load, or the followed file rewritten;
    // the reference, or the reference rewritten.
    TWayInput Input(const QString& file, const std::string& rewritten)
    {
        return {file, [this, rewritten] { kit_.Dir->Write("a.cfg", rewritten); }, Reference(),
            [this] { kit_.Dir->Write("reference.cfg", Lines(40)); }};
    }

    QString Reference() const
    {
        return QDir(Name(kit_.Dir->Path())).filePath(QStringLiteral("reference.cfg"));
    }

    // The shown file compared with a reference that differs from it.
    void CompareWithReference()
    {
        kit_.Write("reference.cfg", Lines(30) + "9999 99\r\n");
        Form().CompareWith(ToPath(Reference()), Reference());
        QVERIFY(WaitUntilIdle(Form()));
        QVERIFY(Form().CompareWindow() != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(Form().CompareWindow()));
        (void)QTest::qWaitFor([this] { return Form().CompareWindow()->isActiveWindow(); }, 1000);
        QVERIFY(Activate(Form()));
        QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == &Form(); }));
    }

private slots:
    void init()
    {
        QVERIFY(kit_.Init());
        QVERIFY(kit_.Use(std::make_unique<TTestForm>()));
        Form().PdfFile = QDir(Name(kit_.Dir->Path())).filePath(QStringLiteral("printed.pdf"));
    }
    void cleanup()
    {
        goTo_.reset();
        QVERIFY(kit_.Cleanup());
    }

    // Each kind of task crossed with each request arriving while it runs:
    // what the boxes end with, how many loads and "not found" boxes there
    // were (none run twice, none lost), and the next request works.
    void RequestDuringATask_data()
    {
        QTest::addColumn<TWayIn>("task");
        QTest::addColumn<TWayIn>("arrival");
        QTest::addColumn<int>("times");
        QTest::addColumn<TEnd>("end");
        QTest::addColumn<int>("loadsAfter");
        QTest::addColumn<int>("notFound");
        QTest::addColumn<bool>("findShown");
        QTest::addColumn<bool>("printed");
        for (const TTask& task : Tasks) {
            for (const TWay& way : Ways) {
                for (int times = 1; times <= (way.Way == TWayIn::Change ? 2 : 1); ++times) {
                    const TOutcome outcome = Expected(task.Way, way.Way, times);
                    QTest::addRow("%s%s during %s", times > 1 ? "twice " : "", way.Name, task.Name)
                        << task.Way << way.Way << times << outcome.End << outcome.LoadsAfter
                        << outcome.NotFound << outcome.FindShown << outcome.Printed;
                }
            }
        }
    }

    void RequestDuringATask()
    {
        QFETCH(TWayIn, task);
        QFETCH(TWayIn, arrival);
        QFETCH(int, times);
        QFETCH(TEnd, end);
        QFETCH(int, loadsAfter);
        QFETCH(int, notFound);
        QFETCH(bool, findShown);
        QFETCH(bool, printed);
        const QString file = kit_.Write("a.cfg", Lines(50));
        const QString other = kit_.Write("other.cfg", "20 01\r\n");
        const bool comparing = Compares(task) || Compares(arrival);
        if (!Loads(task) || comparing)
            QVERIFY(Load(Form(), file));
        if (comparing)
            CompareWithReference();
        PrepareFind();
        if (Searches(task)) {
            SearchOnce();
            TMemo* memo = Form().Memo1;
            memo->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(memo, task == TWayIn::F3 ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
        }
        const int loadsBefore = Form().Loads;
        const TMessageBoxes boxes;

        // The task's dialog is answered at once; nothing goes back to the
        // event loop between the task's start and the arrival.
        {
            const auto taskAnswer = AskThrough(Form(), task, Input(file, Lines(50, "x")));
        }
        QVERIFY(Form().Busy());
        if (arrival == TWayIn::CtrlG)
            goTo_ = std::make_unique<TWhenShown<TGoToDialog>>(
                [](TGoToDialog* dialog) { dialog->CancelButton->click(); });
        std::unique_ptr<TWhenShown<QFileDialog>> answer;
        for (int time = 1; time <= times; ++time)
            answer = AskThrough(Form(), arrival, Input(other, time == 1 ? "0030 30\r\n" : "0031 31\r\n"));
        QVERIFY(WaitUntilIdle(Form()));

        QCOMPARE(Form().Loads - loadsBefore, (TaskLoads(task) ? 1 : 0) + loadsAfter);
        QCOMPARE(boxes.Shown(), notFound);
        // The list of the keys comes last, after what the task said.
        if (arrival == TWayIn::F1)
            QVERIFY(boxes.LastText.contains(QStringLiteral("F1 : cette liste")));
        else if (boxes.Shown() > 0)
            QCOMPARE(boxes.LastText, QStringLiteral("Impossible de trouver « zz »."));
        QCOMPARE(Form().FindDialog()->isVisible(), findShown);
        // A print stopped on the way leaves nothing, not even a part.
        QCOMPARE(QFile::exists(Form().PdfFile), printed);
        QCOMPARE(
            QDir(Name(kit_.Dir->Path())).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden),
            QStringList());
        switch (end) {
        case TEnd::TaskFile: {
            const QByteArray first = FirstLine(task == TWayIn::Change ? "x" : "");
            QCOMPARE(BoxText(Form().Memo1).left(first.size()), first);
            QCOMPARE(Form().Memo1->lines(), 51);
            break;
        }
        case TEnd::Other:
            QCOMPARE(BoxText(Form().Memo1), QByteArray("20 01\n"));
            break;
        case TEnd::Changed:
            QCOMPARE(BoxText(Form().Memo1), QByteArray("0030 30\n"));
            break;
        case TEnd::ChangedAgain:
            QCOMPARE(BoxText(Form().Memo1), QByteArray("0031 31\n"));
            break;
        case TEnd::Closed:
            QVERIFY(!Form().isVisible());
            QVERIFY(ShowAndWait(Form()) && Activate(Form()));
            break;
        }

        // A comparison made stays made, of what both files now hold.
        if (comparing && end != TEnd::Closed) {
            QVERIFY(Form().CompareWindow() != nullptr);
            QVERIFY(Form().CompareWindow()->Comparison() != nullptr);
            std::string reason;
            const auto shown = OpenConfigFile(ToPath(end == TEnd::Other ? other : file), reason);
            const auto reference = OpenConfigFile(ToPath(Reference()), reason);
            QVERIFY(shown && reference);
            const TConfigComparison expected(*reference, *shown);
            QCOMPARE(Form().CompareWindow()->Comparison()->Rows().size(), expected.Rows().size());
        }

        QVERIFY(Load(Form(), kit_.Write("next.cfg", "40 04\r\n")));
        QCOMPARE(BoxText(Form().Memo3), QByteArray("data = 04\n"));
        QCOMPARE(boxes.Shown(), notFound);
    }

    // A change of the followed file noticed while a search runs through
    // Memo1 is looked at after it: the search reads the text it started on,
    // and then the file is reloaded. Once, a reload inside the search emptied
    // the box it was reading.
    void ChangeDuringASearchIsLookedAtAfterIt()
    {
        // The wait of the followed file, and each step of the search, as
        // short as they go: the notice comes in the middle of the search.
        Form().Follower().SetSettleTime(std::chrono::milliseconds(1));
        Form().LongTaskTiming.EventInterval = std::chrono::milliseconds(0);
        // Memo1 in several pieces of the search.
        QVERIFY(Load(Form(), kit_.Write("big.cfg", Lines(1300000))));
        PrepareFind();
        SearchOnce();
        Form().Memo1->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(Form().Memo1, Qt::Key_Home, Qt::ControlModifier);
        const TMessageBoxes boxes;
        kit_.Dir->Write("big.cfg", "0001 AA\r\n");
        Form().FindNext();
        QVERIFY(WaitUntilIdle(Form()));
        QCOMPARE(boxes.Shown(), 1);
        QCOMPARE(BoxText(Form().Memo1), QByteArray("0001 AA\n"));
    }

    // A failure in a handler that Qt calls shows its box once the handler
    // has returned, never from inside it (a modal box there would run an
    // event loop in the middle of the editor's update); the box counts as
    // busy, so that a request made while it is up waits; the window goes on.
    void FailureInAHandlerShowsAfterIt_data()
    {
        QTest::addColumn<THandler>("handler");
        QTest::newRow("caret moved by the program") << THandler::ProgramCaret;
        QTest::newRow("a modification") << THandler::Modification;
        QTest::newRow("the follower's timer") << THandler::FollowerTimer;
        QTest::newRow("a drop") << THandler::Drop;
    }

    void FailureInAHandlerShowsAfterIt()
    {
        QFETCH(THandler, handler);
        QVERIFY(Load(Form(), kit_.Write("a.cfg", Lines(50))));
        Form().Follower().SetSettleTime(std::chrono::milliseconds(1));
        const int loadsBefore = Form().Loads;
        bool armed = true;
        const auto fail = [&armed] {
            if (std::exchange(armed, false))
                throw std::runtime_error("Erreur de test");
        };
        bool busy = false;
        std::optional<TDecision> reload;
        const TMessageBoxes boxes([&] {
            busy = Form().Busy();
            reload = Form().Ask({TRequest::Reload});
        });
        TFailingMimeData dragged;
        switch (handler) {
        case THandler::ProgramCaret:
            // Seen when the editor next updates.
            connect(Form().Memo2, &TMemo::CaretMoved, &Form(), fail);
            Form().Memo2->SendScintilla(
                QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(Form().Memo2->RowStart(3)));
            break;
        case THandler::Modification:
            connect(Form().Memo2, &TMemo::TextTyped, &Form(), fail);
            Form().Memo2->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(Form().Memo2, "x");
            QCOMPARE(boxes.Shown(), 0);
            break;
        case THandler::FollowerTimer:
            connect(&Form().Follower(), &TFileFollower::Changed, &Form(), fail);
            kit_.Dir->Write("a.cfg", "0030 30\r\n");
            break;
        case THandler::Drop:
            dragged.setUrls({QUrl::fromLocalFile(kit_.Write("other.cfg", "20 01\r\n"))});
            DragAndDrop(Form().Memo1->viewport(), dragged);
            QCOMPARE(boxes.Shown(), 0);
            break;
        }
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Shown(), 1, 20000);
        QVERIFY(WaitUntilIdle(Form()));
        QCOMPARE(boxes.Shown(), 1);
        QCOMPARE(boxes.LastText, QStringLiteral("Erreur de test"));
        QVERIFY(busy);
        QCOMPARE(reload, std::optional<TDecision>(TDecision::Wait));
        // The reload asked meanwhile ran once the box had gone.
        QVERIFY(Form().Loads > loadsBefore);

        QVERIFY(Activate(Form()));
        QVERIFY(Load(Form(), kit_.Write("next.cfg", "40 04\r\n")));
        QCOMPARE(BoxText(Form().Memo3), QByteArray("data = 04\n"));
        QCOMPARE(boxes.Shown(), 1);
    }

    // An exception in each way in, and inside each kind of task: one error
    // box that names it, the boxes keep what they held (what was listed
    // before a failed load), and the next request works.
    void ExceptionWhereARequestRuns_data()
    {
        QTest::addColumn<TWayIn>("way");
        QTest::addColumn<TPlace>("place");
        QTest::addColumn<TThrow>("fail");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("kept"); // Memo1 after the failure
        const QByteArray kept = "0000 00\n";
        const struct {
            TWayIn way;
            TPlace place;
            QByteArray kept;
        } places[] = {
            {TWayIn::Button, TPlace::Request, kept},
            {TWayIn::OpenKey, TPlace::Request, kept},
            {TWayIn::Drop, TPlace::Request, kept},
            {TWayIn::CommandLine, TPlace::Request, kept},
            {TWayIn::F5, TPlace::Request, kept},
            {TWayIn::Change, TPlace::Request, kept},
            {TWayIn::CtrlF, TPlace::Request, kept},
            {TWayIn::F3, TPlace::Request, kept},
            {TWayIn::ShiftF3, TPlace::Request, kept},
            {TWayIn::Next, TPlace::Request, kept},
            {TWayIn::CtrlG, TPlace::Request, kept},
            {TWayIn::CtrlP, TPlace::Request, kept},
            {TWayIn::CtrlD, TPlace::Request, kept},
            {TWayIn::CompareLine, TPlace::Request, kept},
            {TWayIn::ReferenceChange, TPlace::Request, kept},
            {TWayIn::F8, TPlace::Request, kept},
            {TWayIn::ShiftF8, TPlace::Request, kept},
            {TWayIn::ChosenRow, TPlace::Request, kept},
            {TWayIn::CtrlPComparison, TPlace::Request, kept},
            {TWayIn::F1, TPlace::Request, kept},
            {TWayIn::Button, TPlace::Reading, "12 3F\n"},
            {TWayIn::F5, TPlace::Reading, "12 3F\n"},
            {TWayIn::Change, TPlace::Reading, "12 3F\n"},
            {TWayIn::CtrlD, TPlace::Reading, kept},
            {TWayIn::ReferenceChange, TPlace::Reading, kept},
            {TWayIn::CommandLine, TPlace::Step, ""},
            {TWayIn::F3, TPlace::Step, kept},
            {TWayIn::ShiftF3, TPlace::Step, kept},
            {TWayIn::CtrlP, TPlace::Step, kept},
            {TWayIn::CtrlD, TPlace::Step, kept},
            {TWayIn::CtrlPComparison, TPlace::Step, kept},
        };
        const char* placeNames[] = {"", "reading for ", "a step of "};
        for (const auto& place : places) {
            for (const TFailure& failure : Failures())
                QTest::addRow(
                    "%s%s, %s", placeNames[static_cast<int>(place.place)], WayInName(place.way), failure.Name)
                    << place.way << place.place << failure.Throw << failure.Message << place.kept;
        }
    }

    void ExceptionWhereARequestRuns()
    {
        QFETCH(TWayIn, way);
        QFETCH(TPlace, place);
        QFETCH(TThrow, fail);
        QFETCH(QString, message);
        QFETCH(QByteArray, kept);
        const QString file = kit_.Write("a.cfg", Lines(50));
        const QString other = kit_.Write("other.cfg", "20 01\r\n");
        QVERIFY(Load(Form(), file));
        if (Compares(way))
            CompareWithReference();
        PrepareFind();
        SearchOnce();
        Form().Fail = fail;
        switch (place) {
        case TPlace::Request:
            Form().RunFails = WayOf(way).Request;
            break;
        case TPlace::Reading:
            Form().LoadFails = true;
            break;
        case TPlace::Step:
            break;
        }
        const TMessageBoxes boxes;

        auto answer = AskThrough(Form(), way, Input(other, "0030 30\r\n"));
        if (place == TPlace::Step)
            Form().ClockFails = true;
        QVERIFY(WaitUntilIdle(Form()));
        answer.reset();

        QCOMPARE(boxes.Shown(), 1);
        QCOMPARE(boxes.LastText, message);
        QVERIFY(!QFile::exists(Form().PdfFile));
        QCOMPARE(BoxText(Form().Memo1).left(kept.size()), kept);
        if (kept.isEmpty())
            QCOMPARE(BoxText(Form().Memo1), QByteArray());
        QVERIFY(!Form().Button1->isDown());

        QVERIFY(Activate(Form()));
        QVERIFY(Load(Form(), kit_.Write("next.cfg", "40 04\r\n")));
        QCOMPARE(BoxText(Form().Memo3), QByteArray("data = 04\n"));
        QCOMPARE(boxes.Shown(), 1);
    }
};

int main(int argc, char** argv)
{
    return RunWindowTests<TRequestsTest>(argc, argv);
}

#include "RequestsTest.moc"
