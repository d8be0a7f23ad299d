// What becomes of a request that comes while the window is busy with a load
// or a search, and of an exception wherever a request runs.
#include "ConfigListing.h"
#include "FileFollower.h"
#include "FindDialog.h"
#include "GoToDialog.h"
#include "Memo.h"
#include "ReadProgress.h"
#include "Unit1.h"

#include "support/WayIn.h"
#include "support/WindowDriver.h"
#include "support/WindowTest.h"
#include "support/WindowTestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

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
    }

    std::atomic<int> Loads = 0;
    std::function<void()> Fail;
    std::optional<TRequest::TKind> RunFails;
    std::atomic<bool> LoadFails = false;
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

    void ListFile(
        TConfigListing& listing, const std::filesystem::path& fileName, TReadProgress& progress) override
    {
        ++Loads;
        if (LoadFails.exchange(false)) {
            listing.AddLine("12 3F");
            Fail();
        }
        TForm1::ListFile(listing, fileName, progress);
    }
};

enum class TTask {
    LoadButton,
    LoadOpenKey,
    LoadDrop,
    LoadCommandLine,
    Reload,
    Followed,
    SearchDown,
    SearchUp,
    Print
};
enum class TArrival {
    Button,
    OpenKey,
    Drop,
    CommandLine,
    F5,
    Change,
    SecondChange,
    CtrlF,
    F3,
    ShiftF3,
    Next,
    CtrlG,
    CtrlP,
    Close
};
// What Memo1 ends with: the file as the task had it, the other file, the
// shown file as rewritten once or twice, or nothing to check (closed).
enum class TEnd { TaskFile, Other, Changed, ChangedAgain, Closed };

struct TNamed {
    const char* Name;
    int Value;
};

constexpr TNamed Tasks[] = {
    {"load by the button", static_cast<int>(TTask::LoadButton)},
    {"load by the Open key", static_cast<int>(TTask::LoadOpenKey)},
    {"load by a drop", static_cast<int>(TTask::LoadDrop)},
    {"load from the command line", static_cast<int>(TTask::LoadCommandLine)},
    {"F5", static_cast<int>(TTask::Reload)},
    {"reload of the followed file", static_cast<int>(TTask::Followed)},
    {"search down", static_cast<int>(TTask::SearchDown)},
    {"search up", static_cast<int>(TTask::SearchUp)},
    {"print", static_cast<int>(TTask::Print)},
};

constexpr TNamed Arrivals[] = {
    {"the button", static_cast<int>(TArrival::Button)},
    {"the Open key", static_cast<int>(TArrival::OpenKey)},
    {"a drop", static_cast<int>(TArrival::Drop)},
    {"the command line", static_cast<int>(TArrival::CommandLine)},
    {"F5", static_cast<int>(TArrival::F5)},
    {"a change of the file", static_cast<int>(TArrival::Change)},
    {"a second change", static_cast<int>(TArrival::SecondChange)},
    {"Ctrl+F", static_cast<int>(TArrival::CtrlF)},
    {"F3", static_cast<int>(TArrival::F3)},
    {"Shift+F3", static_cast<int>(TArrival::ShiftF3)},
    {"Suivant", static_cast<int>(TArrival::Next)},
    {"Ctrl+G", static_cast<int>(TArrival::CtrlG)},
    {"Ctrl+P", static_cast<int>(TArrival::CtrlP)},
    {"a close", static_cast<int>(TArrival::Close)},
};

struct TOutcome {
    TEnd End;
    int LoadsAfter; // loads that the request starts, after the task's own
    int NotFound; // "not found" boxes, the task's own included
    bool FindShown; // the find dialog is up at the end
    bool Printed = false; // a whole PDF is there at the end
};

// What the rule makes of each request during a load, a search or a print,
// written out as a user sees it.
TOutcome Expected(TTask task, TArrival arrival)
{
    const bool search = task == TTask::SearchDown || task == TTask::SearchUp;
    TOutcome outcome = [&]() -> TOutcome {
        const int searchSaysNothing = search ? 1 : 0;
        switch (arrival) {
        case TArrival::Button:
        case TArrival::OpenKey:
            // Waits: the dialog comes after the task.
            return {TEnd::Other, 1, searchSaysNothing, false};
        case TArrival::Drop:
        case TArrival::CommandLine:
            // Takes the task's place.
            return {TEnd::Other, 1, 0, false};
        case TArrival::F5:
            return {TEnd::TaskFile, 1, 0, false};
        case TArrival::Change:
            // Looked at once the task has ended.
            return {TEnd::Changed, 1, searchSaysNothing, false};
        case TArrival::SecondChange:
            return {TEnd::ChangedAgain, 1, searchSaysNothing, false};
        case TArrival::CtrlF:
            return {TEnd::TaskFile, 0, searchSaysNothing, true};
        case TArrival::F3:
        case TArrival::ShiftF3:
            // After a load nothing has been searched yet, and F3 opens the dialog.
            return search ? TOutcome {TEnd::TaskFile, 0, 2, false} : TOutcome {TEnd::TaskFile, 0, 0, true};
        case TArrival::Next:
            return {TEnd::TaskFile, 0, searchSaysNothing + 1, false};
        case TArrival::CtrlG:
            // Waits; the dialog, answered "Annuler", moves nothing.
            return {TEnd::TaskFile, 0, searchSaysNothing, false};
        case TArrival::CtrlP:
            // Waits, and prints what the boxes then hold.
            return {TEnd::TaskFile, 0, searchSaysNothing, false, true};
        case TArrival::Close:
            return {TEnd::Closed, 0, 0, false};
        }
        return TOutcome {};
    }();
    // A print runs on unless a close or a load of a named file takes its place.
    if (task == TTask::Print) {
        outcome.Printed = arrival != TArrival::Drop && arrival != TArrival::CommandLine &&
            arrival != TArrival::F5 && arrival != TArrival::Close;
    }
    return outcome;
}

const std::string Absent = "zz";

} // namespace

Q_DECLARE_METATYPE(TTask)
Q_DECLARE_METATYPE(TArrival)
Q_DECLARE_METATYPE(TEnd)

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

    // Starts the task and returns with it under way: nothing has gone back
    // to the event loop since.
    void StartTask(TTask task, const QString& file, std::unique_ptr<TWhenShown<QFileDialog>>& answer)
    {
        switch (task) {
        case TTask::LoadButton:
            answer = WhenFileDialog(file);
            Form().Button1Click();
            answer.reset();
            break;
        case TTask::LoadOpenKey:
            RequestLoad(Form(), TWayIn::OpenKey, file);
            break;
        case TTask::LoadDrop:
            RequestLoad(Form(), TWayIn::Drop, file);
            break;
        case TTask::LoadCommandLine:
            RequestLoad(Form(), TWayIn::CommandLine, file);
            break;
        case TTask::Reload:
            Form().Reload();
            break;
        case TTask::Followed:
            kit_.Dir->Write("a.cfg", Lines(50, "x"));
            Form().Follower().CheckNow();
            break;
        case TTask::SearchDown:
            Form().FindNext();
            break;
        case TTask::SearchUp:
            Form().FindPrevious();
            break;
        case TTask::Print:
            Form().Print();
            break;
        }
    }

    void Arrive(TArrival arrival, const QString& other, std::unique_ptr<TWhenShown<QFileDialog>>& answer)
    {
        switch (arrival) {
        case TArrival::Button:
            answer = WhenFileDialog(other);
            Form().Button1->click();
            break;
        case TArrival::OpenKey:
            answer = WhenFileDialog(other);
            Form().Button1Click();
            break;
        case TArrival::Drop:
            DropFile(Form().Memo2->viewport(), other);
            QCoreApplication::sendPostedEvents(&Form(), QEvent::MetaCall);
            break;
        case TArrival::CommandLine:
            Form().LoadFile(ToPath(other), other);
            break;
        case TArrival::F5:
            Form().Reload();
            break;
        case TArrival::Change:
            kit_.Dir->Write("a.cfg", "0030 30\r\n");
            Form().Follower().CheckNow();
            break;
        case TArrival::SecondChange:
            kit_.Dir->Write("a.cfg", "0030 30\r\n");
            Form().Follower().CheckNow();
            kit_.Dir->Write("a.cfg", "0031 31\r\n");
            Form().Follower().CheckNow();
            break;
        case TArrival::CtrlF:
            Form().ShowFind();
            break;
        case TArrival::F3:
            Form().FindNext();
            break;
        case TArrival::ShiftF3:
            Form().FindPrevious();
            break;
        case TArrival::Next:
            Form().FindDialog()->NextButton->click();
            break;
        case TArrival::CtrlG:
            goTo_ = std::make_unique<TWhenShown<TGoToDialog>>(
                [](TGoToDialog* dialog) { dialog->CancelButton->click(); });
            Form().ShowGoTo();
            break;
        case TArrival::CtrlP:
            Form().Print();
            break;
        case TArrival::Close:
            Form().close();
            break;
        }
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
        QTest::addColumn<TTask>("task");
        QTest::addColumn<TArrival>("arrival");
        QTest::addColumn<TEnd>("end");
        QTest::addColumn<int>("loadsAfter");
        QTest::addColumn<int>("notFound");
        QTest::addColumn<bool>("findShown");
        QTest::addColumn<bool>("printed");
        for (const TNamed& task : Tasks) {
            const auto kind = static_cast<TTask>(task.Value);
            for (const TNamed& arrival : Arrivals) {
                const TOutcome outcome = Expected(kind, static_cast<TArrival>(arrival.Value));
                QTest::addRow("%s during %s", arrival.Name, task.Name)
                    << kind << static_cast<TArrival>(arrival.Value) << outcome.End << outcome.LoadsAfter
                    << outcome.NotFound << outcome.FindShown << outcome.Printed;
            }
        }
    }

    void RequestDuringATask()
    {
        QFETCH(TTask, task);
        QFETCH(TArrival, arrival);
        QFETCH(TEnd, end);
        QFETCH(int, loadsAfter);
        QFETCH(int, notFound);
        QFETCH(bool, findShown);
        QFETCH(bool, printed);
        const QString file = kit_.Write("a.cfg", Lines(50));
        const QString other = kit_.Write("other.cfg", "20 01\r\n");
        const bool loadTask = task <= TTask::LoadCommandLine;
        const bool searchTask = task == TTask::SearchDown || task == TTask::SearchUp;
        if (!loadTask)
            QVERIFY(Load(Form(), file));
        PrepareFind();
        if (searchTask) {
            SearchOnce();
            TMemo* memo = Form().Memo1;
            memo->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(
                memo, task == TTask::SearchDown ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
        }
        const int loadsBefore = Form().Loads;
        const TMessageBoxes boxes;

        std::unique_ptr<TWhenShown<QFileDialog>> taskAnswer;
        StartTask(task, file, taskAnswer);
        QVERIFY(Form().Busy());
        std::unique_ptr<TWhenShown<QFileDialog>> answer;
        Arrive(arrival, other, answer);
        QVERIFY(WaitUntilIdle(Form()));

        const bool taskLoads = !searchTask && task != TTask::Print;
        QCOMPARE(Form().Loads - loadsBefore, (taskLoads ? 1 : 0) + loadsAfter);
        QCOMPARE(boxes.Shown(), notFound);
        if (boxes.Shown() > 0)
            QCOMPARE(boxes.LastText, QStringLiteral("Impossible de trouver « zz »."));
        QCOMPARE(Form().FindDialog()->isVisible(), findShown);
        // A print stopped on the way leaves nothing, not even a part.
        QCOMPARE(QFile::exists(Form().PdfFile), printed);
        QCOMPARE(
            QDir(Name(kit_.Dir->Path())).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden),
            QStringList());
        switch (end) {
        case TEnd::TaskFile: {
            const QByteArray first = FirstLine(task == TTask::Followed ? "x" : "");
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

    // An exception in each way in, and inside each kind of task: one error
    // box that names it, the boxes keep what they held (what was listed
    // before a failed load), and the next request works.
    void ExceptionWhereARequestRuns_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<TThrow>("fail");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("kept"); // Memo1 after the failure
        const QByteArray kept = "0000 00\n";
        const struct {
            const char* name;
            QByteArray kept;
        } places[] = {
            {"the button", kept},
            {"the Open key", kept},
            {"a drop", kept},
            {"the command line", kept},
            {"F5", kept},
            {"a change of the file", kept},
            {"Ctrl+F", kept},
            {"F3", kept},
            {"Shift+F3", kept},
            {"Suivant", kept},
            {"Ctrl+G", kept},
            {"Ctrl+P", kept},
            {"reading a load", "12 3F\n"},
            {"reading for F5", "12 3F\n"},
            {"reading the followed file", "12 3F\n"},
            {"a load's step", ""},
            {"a search down's step", kept},
            {"a search up's step", kept},
            {"a print's step", kept},
        };
        for (const auto& place : places) {
            for (const TFailure& failure : Failures())
                QTest::addRow("%s, %s", place.name, failure.Name)
                    << QString::fromLatin1(place.name) << failure.Throw << failure.Message << place.kept;
        }
    }

    void ExceptionWhereARequestRuns()
    {
        QFETCH(QString, where);
        QFETCH(TThrow, fail);
        QFETCH(QString, message);
        QFETCH(QByteArray, kept);
        const QString file = kit_.Write("a.cfg", Lines(50));
        const QString other = kit_.Write("other.cfg", "20 01\r\n");
        QVERIFY(Load(Form(), file));
        PrepareFind();
        SearchOnce();
        Form().Fail = fail;
        const std::map<QString, TRequest::TKind> doors {
            {"the button", TRequest::Open},
            {"the Open key", TRequest::Open},
            {"a drop", TRequest::LoadFile},
            {"the command line", TRequest::LoadFile},
            {"F5", TRequest::Reload},
            {"a change of the file", TRequest::FileChanged},
            {"Ctrl+F", TRequest::ShowFind},
            {"F3", TRequest::FindNext},
            {"Shift+F3", TRequest::FindPrevious},
            {"Suivant", TRequest::Find},
            {"Ctrl+G", TRequest::ShowGoTo},
            {"Ctrl+P", TRequest::Print},
        };
        if (const auto door = doors.find(where); door != doors.end())
            Form().RunFails = door->second;
        else if (where.startsWith(QStringLiteral("reading")))
            Form().LoadFails = true;
        const TMessageBoxes boxes;

        std::unique_ptr<TWhenShown<QFileDialog>> answer;
        if (where == QStringLiteral("the button") || where == QStringLiteral("reading a load")) {
            answer = WhenFileDialog(other);
            QTest::mouseClick(Form().Button1, Qt::LeftButton);
        } else if (where == QStringLiteral("the Open key"))
            QTest::keySequence(&Form(), QKeySequence::Open);
        else if (where == QStringLiteral("a drop")) {
            DropFile(&Form(), other);
            QCoreApplication::sendPostedEvents(&Form(), QEvent::MetaCall);
        } else if (where == QStringLiteral("the command line"))
            Form().LoadFile(ToPath(other), other);
        else if (where == QStringLiteral("F5") || where == QStringLiteral("reading for F5"))
            QTest::keyClick(&Form(), Qt::Key_F5);
        else if (where == QStringLiteral("a change of the file") ||
            where == QStringLiteral("reading the followed file")) {
            kit_.Dir->Write("a.cfg", "0030 30\r\n");
            Form().Follower().CheckNow();
        } else if (where == QStringLiteral("Ctrl+F"))
            QTest::keyClick(&Form(), Qt::Key_F, Qt::ControlModifier);
        else if (where == QStringLiteral("F3"))
            QTest::keyClick(&Form(), Qt::Key_F3);
        else if (where == QStringLiteral("Shift+F3"))
            QTest::keyClick(&Form(), Qt::Key_F3, Qt::ShiftModifier);
        else if (where == QStringLiteral("Suivant"))
            Form().FindDialog()->NextButton->click();
        else if (where == QStringLiteral("Ctrl+G"))
            QTest::keyClick(&Form(), Qt::Key_G, Qt::ControlModifier);
        else if (where == QStringLiteral("Ctrl+P"))
            QTest::keyClick(&Form(), Qt::Key_P, Qt::ControlModifier);
        else if (where == QStringLiteral("a print's step")) {
            Form().Print();
            Form().ClockFails = true;
        } else if (where == QStringLiteral("a load's step")) {
            Form().LoadFile(ToPath(other), other);
            Form().ClockFails = true;
        } else {
            (where == QStringLiteral("a search down's step") ? Form().FindNext() : Form().FindPrevious());
            Form().ClockFails = true;
        }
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
