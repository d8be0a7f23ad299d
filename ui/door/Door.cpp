#include "door/Door.h"

#include <stdexcept>
#include <utility>

TDecision TDoor::Ask(const TRequest& request)
{
    const TDecision decision = Decide(request.Kind, Now());
    switch (decision) {
    case TDecision::Replace:
    case TDecision::Run: {
        std::optional<TTask> replaced;
        if (auto* task = std::get_if<TTask>(&now_)) {
            replaced = std::move(*task);
            now_ = TIdle {};
        }
        if (request.Kind == TRequest::Close) {
            // Nothing of before runs after a close.
            next_ = TNothing {};
            failures_.clear();
        }
        RunAsDialog([&] {
            if (replaced) {
                // Stops the work where it stands; its request says nothing more.
                replaced->Task.reset();
                if (replaced->Dropped)
                    replaced->Dropped();
            }
            host_.Run(request);
        });
        break;
    }
    case TDecision::Wait:
        Wait(request);
        break;
    case TDecision::Note:
        Note();
        break;
    case TDecision::Stop:
        std::get<TTask>(now_).Task->Stop();
        break;
    case TDecision::Drop:
        break;
    }
    return decision;
}

template<typename TAction> void TDoor::RunAsDialog(TAction&& action)
{
    now_ = TDialog {};
    try {
        action();
    } catch (...) {
        // The box belongs to the request: what comes meanwhile waits.
        host_.ShowFailure(std::current_exception());
    }
    EndDialog();
}

void TDoor::EndDialog()
{
    auto& dialog = std::get<TDialog>(now_);
    if (dialog.Begun) {
        const bool ended = dialog.BegunEnded;
        TTask begun = std::move(*dialog.Begun);
        const TDoorTask* task = begun.Task.get();
        now_ = std::move(begun);
        if (ended)
            host_.Post([this, task] { Ended(task); });
    } else {
        now_ = TIdle {};
    }
    ResumeLater();
}

void TDoor::Begin(std::unique_ptr<TDoorTask> task, std::function<void()> ended, std::function<void()> dropped)
{
    auto* dialog = std::get_if<TDialog>(&now_);
    if (dialog == nullptr)
        throw std::logic_error("a task begins only from inside a request");
    dialog->Begun = TTask {std::move(task), std::move(ended), std::move(dropped)};
}

void TDoor::Ended(const TDoorTask* task)
{
    if (auto* dialog = std::get_if<TDialog>(&now_);
        dialog != nullptr && dialog->Begun && task != nullptr && dialog->Begun->Task.get() == task) {
        dialog->BegunEnded = true;
        return;
    }
    auto* running = std::get_if<TTask>(&now_);
    if (running == nullptr || running->Task.get() != task)
        return;
    // Kept until its request has done what comes after it.
    const TTask ended = std::move(*running);
    now_ = TIdle {};
    RunAsDialog([&] {
        if (ended.Ended)
            ended.Ended();
    });
}

void TDoor::Fail(std::exception_ptr failure)
{
    failures_.push_back(std::move(failure));
    ResumeLater();
}

TBusy TDoor::Now() const
{
    if (std::holds_alternative<TTask>(now_))
        return TBusy::Task;
    if (std::holds_alternative<TDialog>(now_))
        return TBusy::Dialog;
    return TBusy::Idle;
}

bool TDoor::Busy() const
{
    return !std::holds_alternative<TIdle>(now_) || !std::holds_alternative<TNothing>(next_) ||
        !failures_.empty() || posted_;
}

TDoorTask* TDoor::Task() const
{
    const auto* running = std::get_if<TTask>(&now_);
    return running != nullptr ? running->Task.get() : nullptr;
}

void TDoor::Wait(const TRequest& request)
{
    if (request.Kind == TRequest::Close) {
        next_ = TClosing {};
        return;
    }
    // The last request to wait is the one kept, before a look at the file
    // if one was noted; after a close nothing runs.
    if (std::holds_alternative<TNothing>(next_))
        next_ = TWaiting {request, false};
    else if (std::holds_alternative<TChange>(next_))
        next_ = TWaiting {request, true};
    else if (auto* waiting = std::get_if<TWaiting>(&next_))
        waiting->Request = request;
}

void TDoor::Note()
{
    if (std::holds_alternative<TNothing>(next_))
        next_ = TChange {};
    else if (auto* waiting = std::get_if<TWaiting>(&next_))
        waiting->Changed = true;
}

void TDoor::ResumeLater()
{
    if (!std::holds_alternative<TIdle>(now_) || posted_)
        return;
    if (failures_.empty() && std::holds_alternative<TNothing>(next_))
        return;
    // From the event loop, not from inside the end of what came before.
    posted_ = true;
    host_.Post([this] {
        posted_ = false;
        Resume();
    });
}

void TDoor::Resume()
{
    // What runs now resumes once it ends.
    if (!std::holds_alternative<TIdle>(now_))
        return;
    if (!failures_.empty()) {
        const std::exception_ptr failure = failures_.front();
        failures_.pop_front();
        RunAsDialog([&] { std::rethrow_exception(failure); });
        return;
    }
    const TNext next = std::exchange(next_, TNothing {});
    bool look = std::holds_alternative<TChange>(next);
    try {
        if (std::holds_alternative<TClosing>(next)) {
            host_.CloseWindow();
            return;
        }
        if (const auto* waiting = std::get_if<TWaiting>(&next)) {
            Ask(waiting->Request);
            look = waiting->Changed;
        }
        // One look at the file for all the changes made meanwhile, or
        // once what runs now has ended.
        if (look) {
            if (std::holds_alternative<TIdle>(now_))
                host_.LookAtFile();
            else
                Note();
        }
    } catch (...) {
        failures_.push_back(std::current_exception());
    }
    ResumeLater();
}
