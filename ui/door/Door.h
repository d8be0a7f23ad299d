#pragma once

#include "door/Request.h"

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

// Long work of the window's, such as a load, as the door keeps it.
class TDoorTask {
public:
    virtual ~TDoorTask() = default;
    // Asks the work to stop where it stands; its end comes as usual.
    virtual void Stop() = 0;
};

// What the door has the window do.
class TDoorHost {
public:
    // Does what a request asks. It may open a modal dialog, and it may hand
    // the door a task that carries the request on (TDoor::Begin).
    virtual void Run(const TRequest& request) = 0;
    // Shows a failure in a modal box.
    virtual void ShowFailure(std::exception_ptr failure) = 0;
    // Looks once at the followed files, which ask for FileChanged or
    // ReferenceChanged if they changed.
    virtual void LookAtFile() = 0;
    // Closes the window, which asks for the close again.
    virtual void CloseWindow() = 0;
    // Calls `action` from the event loop, once what runs now has returned.
    virtual void Post(std::function<void()> action) = 0;

protected:
    ~TDoorHost() = default;
};

// The window's one door: every request passes it, and it decides from one
// value, what the window is doing and what comes after, whether the request
// runs now, waits, takes the place of a task or is dropped (the rule in
// Request.h). Once the window is free, what waited runs from the event
// loop, failures to show first. It knows no widget: the window runs what it
// is told to run.
class TDoor {
public:
    explicit TDoor(TDoorHost& host) : host_(host) { }
    TDoor(const TDoor&) = delete;
    TDoor& operator=(const TDoor&) = delete;

    // Hands a request in; throws nothing, a failure shows in a box that
    // counts as a dialog of the request's. Returns what became of it.
    TDecision Ask(const TRequest& request);
    // From inside a request that runs (or a task's end): the task that
    // carries it on. `ended` is what the request does once the task has
    // ended by itself, which may throw or open a dialog; `dropped` puts the
    // window back when a request takes the task's place.
    void Begin(std::unique_ptr<TDoorTask> task, std::function<void()> ended, std::function<void()> dropped);
    // The task has ended, heard from the event loop, not from inside its
    // step. A task that a request has replaced is no longer heard.
    void Ended(const TDoorTask* task);
    // A failure in a handler that Qt called: shown in a box from the event
    // loop once the window is free, never inside the handler.
    void Fail(std::exception_ptr failure);

    // What the window is doing.
    TBusy Now() const;
    // Whether anything is under way or is to come.
    bool Busy() const;
    // The task that runs, null when none does.
    TDoorTask* Task() const;

private:
    struct TIdle { };
    struct TTask {
        std::unique_ptr<TDoorTask> Task;
        std::function<void()> Ended;
        std::function<void()> Dropped;
    };
    // A request is being run, in a modal dialog maybe; a task that it has
    // begun runs once it has returned.
    struct TDialog {
        std::optional<TTask> Begun;
        // Its end came before the request returned, as a modal dialog's own
        // event loop may let it: heard once the request has returned.
        bool BegunEnded = false;
    };
    using TActivity = std::variant<TIdle, TTask, TDialog>;

    // What comes once the window is free.
    struct TNothing { };
    struct TChange { }; // a look at the followed file
    struct TWaiting {
        TRequest Request;
        bool Changed; // and a look at the file after it
    };
    struct TClosing { }; // nothing of before runs after a close
    using TNext = std::variant<TNothing, TChange, TWaiting, TClosing>;

    // Runs `request` (or the task's end) as the dialog state, then goes on.
    template<typename TAction> void RunAsDialog(TAction&& action);
    // Leaves the dialog state for the task it began, or for idle.
    void EndDialog();
    void DropTask();
    void Wait(const TRequest& request);
    void Note();
    // Once the window is free, resumes from the event loop.
    void ResumeLater();
    void Resume();

    TDoorHost& host_;
    TActivity now_ = TIdle {};
    TNext next_ = TNothing {};
    std::deque<std::exception_ptr> failures_;
    bool posted_ = false; // Resume is on its way
};
