#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns the signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) into
// a call from the event loop with the signal's number, so that the program
// ends as a close does: its tasks stopped and their files cleaned up (a
// print's unfinished PDF), not cut short where it stood. Only one lives at
// a time; the signals have their former handling again once it goes.
// Windows has no such signals.
class TTerminationSignals : public QObject {
    Q_OBJECT

public:
    TTerminationSignals(QObject* parent, std::function<void(int signal)> end);
    ~TTerminationSignals() override;

    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

private:
    std::function<void(int)> end_;
    QSocketNotifier* notifier_ = nullptr;
};
