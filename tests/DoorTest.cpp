// The window's door on its own, with no window: what becomes of each kind
// of request in each state, and of requests, changes, closes and failures
// arriving one after another.
#include "door/Door.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::map<TRequest::TKind, std::string> KindNames {
    {TRequest::Open, "Open"},
    {TRequest::LoadFile, "LoadFile"},
    {TRequest::Reload, "Reload"},
    {TRequest::FileChanged, "FileChanged"},
    {TRequest::ShowFind, "ShowFind"},
    {TRequest::FindNext, "FindNext"},
    {TRequest::FindPrevious, "FindPrevious"},
    {TRequest::Find, "Find"},
    {TRequest::ShowGoTo, "ShowGoTo"},
    {TRequest::GoTo, "GoTo"},
    {TRequest::Print, "Print"},
    {TRequest::Compare, "Compare"},
    {TRequest::CompareWith, "CompareWith"},
    {TRequest::ReferenceChanged, "ReferenceChanged"},
    {TRequest::NextDifference, "NextDifference"},
    {TRequest::PreviousDifference, "PreviousDifference"},
    {TRequest::ChooseDifference, "ChooseDifference"},
    {TRequest::PrintComparison, "PrintComparison"},
    {TRequest::ShowKeys, "ShowKeys"},
    {TRequest::Close, "Close"},
    {TRequest::Stop, "Stop"},
};

// A window as the door sees it, which writes down all it is told to do. A
// request begins a task named after it, unless the test gave it something
// else to do (a modal dialog's, during which other requests arrive), or it
// is a close or a stop. A close of the window asks the door for the close.
class TFakeWindow : public TDoorHost {
public:
    TDoor Door {*this};
    std::vector<std::string> Log;
    // What a request does in place of beginning a task, once.
    std::map<TRequest::TKind, std::function<void()>> Dialogs;
    // What happens while the failure box is up.
    std::function<void()> DuringFailureBox;
    // A request that throws when it runs.
    std::optional<TRequest::TKind> Throws;

    void Run(const TRequest& request) override
    {
        const std::string& name = KindNames.at(request.Kind);
        Log.push_back("run " + name);
        if (Throws == request.Kind) {
            Throws.reset();
            throw std::runtime_error("broken " + name);
        }
        if (const auto dialog = Dialogs.find(request.Kind); dialog != Dialogs.end()) {
            const auto answer = std::move(dialog->second);
            Dialogs.erase(dialog);
            answer();
            return;
        }
        if (request.Kind == TRequest::Close || request.Kind == TRequest::Stop)
            return;
        Door.Begin(
            std::make_unique<TFakeTask>(Log, name), [this, name] { Log.push_back("end " + name); },
            [this, name] { Log.push_back("drop " + name); });
    }

    void ShowFailure(std::exception_ptr failure) override
    {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            Log.push_back(std::string("failure: ") + error.what());
        }
        if (const auto during = std::exchange(DuringFailureBox, {}))
            during();
    }

    void LookAtFile() override { Log.push_back("look"); }

    void CloseWindow() override
    {
        Log.push_back("close");
        Door.Ask({TRequest::Close});
    }

    void Post(std::function<void()> action) override { posted_.push_back(std::move(action)); }

    // Until nothing is left: the event loop's turn for what was posted,
    // then the running task's end.
    void Settle()
    {
        for (int turn = 0; turn < 100; ++turn) {
            if (!posted_.empty()) {
                const auto action = std::move(posted_.front());
                posted_.pop_front();
                action();
            } else if (TDoorTask* task = Door.Task()) {
                Door.Ended(task);
            } else {
                return;
            }
        }
        ADD_FAILURE() << "the door never settles";
    }

    bool Posted() const { return !posted_.empty(); }

    // The event loop's turns for what was posted, and nothing else: a task
    // ends only when the test says so.
    void RunPosted()
    {
        for (int turn = 0; turn < 100 && !posted_.empty(); ++turn) {
            const auto action = std::move(posted_.front());
            posted_.pop_front();
            action();
        }
    }

    // Begins a task as a request does, whose end runs `ended` after
    // logging it; gives the task, for its end.
    TDoorTask* BeginTask(const std::string& name, std::function<void()> ended = {})
    {
        auto task = std::make_unique<TFakeTask>(Log, name);
        TDoorTask* begun = task.get();
        Door.Begin(
            std::move(task),
            [this, name, ended = std::move(ended)] {
                Log.push_back("end " + name);
                if (ended)
                    ended();
            },
            [this, name] { Log.push_back("drop " + name); });
        return begun;
    }

    std::string TakeLog()
    {
        std::string text;
        for (const std::string& entry : Log)
            text += (text.empty() ? "" : ", ") + entry;
        Log.clear();
        return text;
    }

private:
    class TFakeTask : public TDoorTask {
    public:
        TFakeTask(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) { }
        void Stop() override { log_.push_back("stop " + name_); }

    private:
        std::vector<std::string>& log_;
        std::string name_;
    };

    std::deque<std::function<void()>> posted_;
};

enum class TState { Idle, Task, Dialog, TaskAndWaiting, TaskAndChange, Closing };

// What each kind does of the five the rule tells apart: X stands for the
// kind's name. Logs start with what the state's making wrote after the
// test began to look: a dialog's request.
struct TOutcome {
    TDecision Decision;
    const char* Log;
};
struct TKindRow {
    std::vector<TRequest::TKind> Kinds;
    std::map<TState, TOutcome> Outcomes;
};

const std::vector<TKindRow>& KindTable()
{
    using D = TDecision;
    using S = TState;
    static const std::vector<TKindRow> table {
        // Everything else waits for what is under way; the last to wait is kept.
        {{TRequest::Open, TRequest::ShowFind, TRequest::FindNext, TRequest::FindPrevious, TRequest::Find,
             TRequest::ShowGoTo, TRequest::GoTo, TRequest::Print, TRequest::Compare, TRequest::CompareWith,
             TRequest::NextDifference, TRequest::PreviousDifference, TRequest::ChooseDifference,
             TRequest::PrintComparison, TRequest::ShowKeys},
            {
                {S::Idle, {D::Run, "run X, end X"}},
                {S::Task, {D::Wait, "end Open, run X, end X"}},
                {S::Dialog, {D::Wait, "run ShowGoTo, run X, end X"}},
                {S::TaskAndWaiting, {D::Wait, "end Open, run X, end X"}},
                {S::TaskAndChange, {D::Wait, "end Open, run X, end X, look"}},
                {S::Closing, {D::Wait, "run ShowGoTo, close, run Close"}},
            }},
        // A load of a named file takes a task's place; what waited stays.
        {{TRequest::LoadFile, TRequest::Reload},
            {
                {S::Idle, {D::Run, "run X, end X"}},
                {S::Task, {D::Replace, "drop Open, run X, end X"}},
                {S::Dialog, {D::Wait, "run ShowGoTo, run X, end X"}},
                {S::TaskAndWaiting, {D::Replace, "drop Open, run X, end X, run ShowFind, end ShowFind"}},
                {S::TaskAndChange, {D::Replace, "drop Open, run X, end X, look"}},
                {S::Closing, {D::Wait, "run ShowGoTo, close, run Close"}},
            }},
        // A close takes a task's place, and nothing of before runs after it.
        {{TRequest::Close},
            {
                {S::Idle, {D::Run, "run Close"}},
                {S::Task, {D::Replace, "drop Open, run Close"}},
                {S::Dialog, {D::Wait, "run ShowGoTo, close, run Close"}},
                {S::TaskAndWaiting, {D::Replace, "drop Open, run Close"}},
                {S::TaskAndChange, {D::Replace, "drop Open, run Close"}},
                {S::Closing, {D::Wait, "run ShowGoTo, close, run Close"}},
            }},
        // A change, of the file or of the reference, is looked at once,
        // after everything else.
        {{TRequest::FileChanged, TRequest::ReferenceChanged},
            {
                {S::Idle, {D::Run, "run X, end X"}},
                {S::Task, {D::Note, "end Open, look"}},
                {S::Dialog, {D::Note, "run ShowGoTo, look"}},
                {S::TaskAndWaiting, {D::Note, "end Open, run ShowFind, end ShowFind, look"}},
                {S::TaskAndChange, {D::Note, "end Open, look"}},
                {S::Closing, {D::Note, "run ShowGoTo, close, run Close"}},
            }},
        // Escape stops a task, which ends as usual, and nothing else.
        {{TRequest::Stop},
            {
                {S::Idle, {D::Drop, ""}},
                {S::Task, {D::Stop, "stop Open, end Open"}},
                {S::Dialog, {D::Drop, "run ShowGoTo"}},
                {S::TaskAndWaiting, {D::Stop, "stop Open, end Open, run ShowFind, end ShowFind"}},
                {S::TaskAndChange, {D::Stop, "stop Open, end Open, look"}},
                {S::Closing, {D::Drop, "run ShowGoTo, close, run Close"}},
            }},
    };
    return table;
}

struct TCase {
    TRequest::TKind Kind;
    TState State;
    TOutcome Outcome;
};

std::string StateName(TState state)
{
    switch (state) {
    case TState::Idle:
        return "Idle";
    case TState::Task:
        return "Task";
    case TState::Dialog:
        return "Dialog";
    case TState::TaskAndWaiting:
        return "TaskWithAWaitingRequest";
    case TState::TaskAndChange:
        return "TaskWithANotedChange";
    case TState::Closing:
        return "Closing";
    }
    return "";
}

std::vector<TCase> Cases()
{
    std::vector<TCase> cases;
    for (const TKindRow& row : KindTable()) {
        for (const TRequest::TKind kind : row.Kinds) {
            for (const auto& [state, outcome] : row.Outcomes)
                cases.push_back({kind, state, outcome});
        }
    }
    return cases;
}

std::string Replaced(std::string text, const std::string& name)
{
    for (std::size_t at = text.find('X'); at != std::string::npos; at = text.find('X', at + name.size()))
        text.replace(at, 1, name);
    return text;
}

class TDoorTable : public testing::TestWithParam<TCase> { };

TEST_P(TDoorTable, EachKindInEachState)
{
    const TCase& c = GetParam();
    TFakeWindow window;
    TDecision decision {};
    const auto arrive = [&] { decision = window.Door.Ask({c.Kind}); };
    switch (c.State) {
    case TState::Idle:
        arrive();
        break;
    case TState::Task:
        window.Door.Ask({TRequest::Open});
        window.TakeLog();
        arrive();
        break;
    case TState::Dialog:
        window.Dialogs[TRequest::ShowGoTo] = arrive;
        window.Door.Ask({TRequest::ShowGoTo});
        break;
    case TState::TaskAndWaiting:
        window.Door.Ask({TRequest::Open});
        window.Door.Ask({TRequest::ShowFind});
        window.TakeLog();
        arrive();
        break;
    case TState::TaskAndChange:
        window.Door.Ask({TRequest::Open});
        window.Door.Ask({TRequest::FileChanged});
        window.TakeLog();
        arrive();
        break;
    case TState::Closing:
        window.Dialogs[TRequest::ShowGoTo] = [&] {
            EXPECT_EQ(window.Door.Ask({TRequest::Close}), TDecision::Wait);
            arrive();
        };
        window.Door.Ask({TRequest::ShowGoTo});
        break;
    }
    EXPECT_EQ(decision, c.Outcome.Decision);
    window.Settle();
    EXPECT_EQ(window.TakeLog(), Replaced(c.Outcome.Log, KindNames.at(c.Kind)));
    EXPECT_FALSE(window.Door.Busy());
    EXPECT_EQ(window.Door.Now(), TBusy::Idle);
}

INSTANTIATE_TEST_SUITE_P(
    Door, TDoorTable, testing::ValuesIn(Cases()), [](const testing::TestParamInfo<TCase>& info) {
        return KindNames.at(info.param.Kind) + "During" + StateName(info.param.State);
    });

TEST(Door, WhatItIsDoing)
{
    TFakeWindow window;
    EXPECT_EQ(window.Door.Now(), TBusy::Idle);
    EXPECT_FALSE(window.Door.Busy());
    window.Dialogs[TRequest::ShowGoTo] = [&] {
        EXPECT_EQ(window.Door.Now(), TBusy::Dialog);
        EXPECT_TRUE(window.Door.Busy());
    };
    window.Door.Ask({TRequest::ShowGoTo});
    window.Door.Ask({TRequest::Open});
    EXPECT_EQ(window.Door.Now(), TBusy::Task);
    EXPECT_NE(window.Door.Task(), nullptr);
    window.Settle();
    EXPECT_EQ(window.Door.Task(), nullptr);
    EXPECT_FALSE(window.Door.Busy());
}

TEST(Door, ThreeRequestsDuringOneTaskLeaveTheLast)
{
    TFakeWindow window;
    window.Door.Ask({TRequest::Open});
    for (const auto kind : {TRequest::ShowFind, TRequest::Print, TRequest::GoTo})
        EXPECT_EQ(window.Door.Ask({kind}), TDecision::Wait);
    window.Settle();
    EXPECT_EQ(window.TakeLog(), "run Open, end Open, run GoTo, end GoTo");
}

TEST(Door, ChangesDuringADialogAreLookedAtOnceAfterIt)
{
    TFakeWindow window;
    window.Dialogs[TRequest::ShowGoTo] = [&] {
        window.Door.Ask({TRequest::FileChanged});
        window.Door.Ask({TRequest::FileChanged});
        EXPECT_EQ(window.Log.size(), 1U);
    };
    window.Door.Ask({TRequest::ShowGoTo});
    window.Settle();
    EXPECT_EQ(window.TakeLog(), "run ShowGoTo, look");
}

TEST(Door, CloseDuringADialogOfARequestThatWaited)
{
    TFakeWindow window;
    window.Door.Ask({TRequest::Open});
    window.Door.Ask({TRequest::ShowGoTo});
    window.Dialogs[TRequest::ShowGoTo] = [&] {
        EXPECT_EQ(window.Door.Ask({TRequest::Close}), TDecision::Wait);
        EXPECT_EQ(window.Door.Ask({TRequest::Reload}), TDecision::Wait);
    };
    window.Settle();
    EXPECT_EQ(window.TakeLog(), "run Open, end Open, run ShowGoTo, close, run Close");
}

TEST(Door, WhatWaitedRunsFromTheEventLoopNotFromInsideTheEnd)
{
    TFakeWindow window;
    window.Door.Ask({TRequest::Open});
    window.Door.Ask({TRequest::ShowFind});
    window.Door.Ended(window.Door.Task());
    EXPECT_EQ(window.TakeLog(), "run Open, end Open");
    EXPECT_TRUE(window.Door.Busy());
    EXPECT_TRUE(window.Posted());
    window.Settle();
    EXPECT_EQ(window.TakeLog(), "run ShowFind, end ShowFind");
}

TEST(Door, AReplacedTaskIsNoLongerHeard)
{
    TFakeWindow window;
    window.Door.Ask({TRequest::Open});
    window.Door.Ask({TRequest::LoadFile});
    // An end that is not the running task's changes nothing; the window
    // hears each task's end through a pointer that the task's going clears.
    window.Door.Ended(nullptr);
    EXPECT_EQ(window.Door.Now(), TBusy::Task);
    window.Settle();
    EXPECT_EQ(window.TakeLog(), "run Open, drop Open, run LoadFile, end LoadFile");
}

TEST(Door, AFailureInAHandlerShowsAfterItHasReturned)
{
    TFakeWindow window;
    window.Door.Fail(std::make_exception_ptr(std::runtime_error("in a handler")));
    EXPECT_EQ(window.TakeLog(), "");
    EXPECT_TRUE(window.Door.Busy());
    // The box counts as a dialog: a request made while it is up waits.
    window.DuringFailureBox = [&] {
        EXPECT_EQ(window.Door.Now(), TBusy::Dialog);
        EXPECT_EQ(window.Door.Ask({TRequest::Open}), TDecision::Wait);
    };
    window.Settle();
    EXPECT_EQ(window.TakeLog(), "failure: in a handler, run Open, end Open");
}

TEST(Door, FailuresDuringATaskShowOneByOneAfterIt)
{
    TFakeWindow window;
    window.Door.Ask({TRequest::Open});
    window.Door.Ask({TRequest::ShowFind});
    window.Door.Fail(std::make_exception_ptr(std::runtime_error("first")));
    window.Door.Fail(std::make_exception_ptr(std::runtime_error("second")));
    EXPECT_EQ(window.Door.Now(), TBusy::Task);
    window.Settle();
    EXPECT_EQ(
        window.TakeLog(), "run Open, end Open, failure: first, failure: second, run ShowFind, end ShowFind");
}

TEST(Door, AFailingRequestShowsItsBoxAsItsOwnDialog)
{
    TFakeWindow window;
    window.Throws = TRequest::Print;
    window.DuringFailureBox = [&] { EXPECT_EQ(window.Door.Ask({TRequest::LoadFile}), TDecision::Wait); };
    EXPECT_EQ(window.Door.Ask({TRequest::Print}), TDecision::Run);
    window.Settle();
    EXPECT_EQ(window.TakeLog(), "run Print, failure: broken Print, run LoadFile, end LoadFile");
}

TEST(Door, ACloseDropsTheFailuresNotYetShown)
{
    TFakeWindow window;
    window.Door.Ask({TRequest::Open});
    window.Door.Fail(std::make_exception_ptr(std::runtime_error("late")));
    window.Door.Ask({TRequest::Close});
    window.Settle();
    EXPECT_EQ(window.TakeLog(), "run Open, drop Open, run Close");
}

// A request that begins a task and then runs a modal dialog, whose own
// event loop lets the task end before the request returns: its end is heard
// once the request has returned, and the door does not stay in a task.
class DoorEarlyEnd : public testing::Test {
protected:
    TFakeWindow window_;

    void BeginAndEndInsideTheRequest(std::function<void()> ended)
    {
        window_.Dialogs[TRequest::Open] = [this, ended = std::move(ended)] {
            TDoorTask* task = window_.BeginTask("Open", ended);
            window_.Door.Ended(task);
            window_.Log.push_back("dialog answered");
        };
        window_.Door.Ask({TRequest::Open});
        window_.RunPosted();
    }
};

TEST_F(DoorEarlyEnd, IsHeardOnceTheRequestHasReturned)
{
    BeginAndEndInsideTheRequest({});
    EXPECT_EQ(window_.TakeLog(), "run Open, dialog answered, end Open");
    EXPECT_FALSE(window_.Door.Busy());
}

TEST_F(DoorEarlyEnd, AnEndThatThrowsShowsItsFailure)
{
    BeginAndEndInsideTheRequest([] { throw std::runtime_error("broken end"); });
    EXPECT_EQ(window_.TakeLog(), "run Open, dialog answered, end Open, failure: broken end");
    EXPECT_FALSE(window_.Door.Busy());
}

TEST_F(DoorEarlyEnd, AnEndThatBeginsTheNextTaskRunsIt)
{
    TDoorTask* next = nullptr;
    BeginAndEndInsideTheRequest([this, &next] { next = window_.BeginTask("Next"); });
    EXPECT_EQ(window_.Door.Now(), TBusy::Task);
    ASSERT_EQ(window_.Door.Task(), next);
    window_.Door.Ended(next);
    window_.RunPosted();
    EXPECT_EQ(window_.TakeLog(), "run Open, dialog answered, end Open, end Next");
    EXPECT_FALSE(window_.Door.Busy());
}

TEST(Door, ATaskBeginsOnlyFromARequest)
{
    TFakeWindow window;
    EXPECT_THROW(window.Door.Begin(nullptr, {}, {}), std::logic_error);
}

} // namespace
