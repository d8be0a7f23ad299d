#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// When a long task shows its progress and lets the window paint, and the
// clock it goes by, which a test may replace to decide what time has passed.
struct TLongTaskTiming {
    using TClock = std::chrono::steady_clock;
    // How long a task runs before it shows its progress.
    std::chrono::milliseconds DialogDelay {500};
    // How often the window gets to paint, and the dialog to answer.
    std::chrono::milliseconds EventInterval {40};
    std::function<TClock::time_point()> Now = TClock::now;
};

// A task that runs inside the window's thread, such as a load or a search
// through large boxes. It lets the window paint now and then, and once it
// has run for a moment it shows over the window how far it has got, with a
// button that stops it.
class TLongTask {
public:
    explicit TLongTask(QWidget& window, TLongTaskTiming timing = {});
    ~TLongTask();
    TLongTask(const TLongTask&) = delete;
    TLongTask& operator=(const TLongTask&) = delete;

    // Asked often while the task runs: `share` is the part done, below 0
    // when not known; `label` says what is being done, asked only when
    // shown. False once the user has stopped the task.
    bool Continue(double share, const std::function<QString()>& label);

private:
    using TClock = TLongTaskTiming::TClock;

    void ShowDialog(double share);
    void ShowDone(double share, const std::function<QString()>& label);

    QWidget& window_;
    TLongTaskTiming timing_;
    TClock::time_point start_;
    TClock::time_point lastEvents_;
    std::unique_ptr<QProgressDialog> dialog_;
};
