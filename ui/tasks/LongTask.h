#pragma once

#include "door/Door.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// When a long task shows its progress and how long each of its steps may
// hold the window, and the clock it goes by, which a test may replace to
// decide what time has passed.
struct TLongTaskTiming {
    using TClock = std::chrono::steady_clock;
    // How long a task runs before it shows its progress.
    std::chrono::milliseconds DialogDelay {500};
    // How long one step may keep the window from painting and answering.
    std::chrono::milliseconds EventInterval {40};
    std::function<TClock::time_point()> Now = TClock::now;
};

// A task of the window, such as a load or a search through large boxes,
// that the window's own event loop drives a step at a time: between two
// steps the window paints and takes requests. Once it has run for a moment
// it shows, over the window, how far it has got, with a button (and Escape)
// that stops it. It never runs an event loop of its own.
class TLongTask : public QObject, public TDoorTask {
    Q_OBJECT

public:
    // A child of the window, which it shows its dialog over.
    TLongTask(QWidget& window, TLongTaskTiming timing);
    // Stops the work where it stands; nothing is told.
    ~TLongTask() override;
    TLongTask(const TLongTask&) = delete;
    TLongTask& operator=(const TLongTask&) = delete;

    // Starts the steps; Ended comes once, when the work is done, has been
    // stopped or has failed. It comes from inside a step: whoever deletes
    // the task on it hears it through a queued connection.
    void Start();
    // Asks the work to stop where it stands, as the dialog's button does.
    void Stop() override;
    // Whether a stop was asked; a task's own thread may ask it too.
    bool Stopped() const { return stop_; }
    // What the work failed with, once it has ended; null when it did not.
    std::exception_ptr Failure() const { return failure_; }

signals:
    void Ended();

protected:
    using TClock = TLongTaskTiming::TClock;
    enum class TStep {
        More, // call again soon
        Wait, // call again once Wake() has been called
        Done,
    };
    // Does a share of the work, until `until` at the latest; once Stopped()
    // it ends as soon as what it has done is in place. An exception ends
    // the task as failed.
    virtual TStep Step(TClock::time_point until) = 0;
    // The part done, below 0 when not known.
    virtual double DoneShare() const = 0;
    // What is being done, for the dialog.
    virtual QString Label() const = 0;
    // The task's clock.
    TClock::time_point Now() const { return timing_.Now(); }
    // Asks for a step after one that returned Wait. Call it on the window's
    // thread; another thread posts it (QMetaObject::invokeMethod).
    void Wake();
    // Marks the task stopped without a step, for a task whose destructor
    // must have its thread let go before it joins it.
    void MarkStopped() { stop_ = true; }

private:
    void RunStep();
    void Look();
    void End();
    void ShowDialog();

    QWidget& window_;
    TLongTaskTiming timing_;
    TClock::time_point start_;
    QTimer step_; // once, at the next turn of the event loop
    QTimer look_; // now and then, for the dialog
    std::unique_ptr<QProgressDialog> dialog_;
    std::exception_ptr failure_;
    enum class TPhase {
        Running, // a step is due, or runs
        Waiting, // for Wake()
        Ended, // Ended has been told
    };
    TPhase phase_ = TPhase::Running;
    std::atomic<bool> stop_ {false};
};
