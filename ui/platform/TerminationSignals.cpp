#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr std::array<int, 3> Signals {SIGTERM, SIGINT, SIGHUP};
std::array<int, 2> pipe_ {-1, -1}; // the handler writes, the event loop reads
std::array<struct sigaction, Signals.size()> former_ {};

// A signal handler may only do what is safe at any point of the program:
// it writes the signal's number for the event loop to hear; a full pipe
// already has one waiting.
void Heard(int signal)
{
    const int saved = errno;
    const auto byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(pipe_[1], &byte, 1);
    errno = saved;
}
} // namespace

TTerminationSignals::TTerminationSignals(QObject* parent, std::function<void(int)> end)
    : QObject(parent), end_(std::move(end))
{
    if (pipe2(pipe_.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        std::array<char, 64> bytes {};
        int signal = SIGTERM;
        for (ssize_t got; (got = read(pipe_[0], bytes.data(), bytes.size())) > 0;)
            signal = bytes[static_cast<std::size_t>(got - 1)];
        end_(signal);
    });
    struct sigaction action { };
    action.sa_handler = Heard;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < Signals.size(); ++i)
        sigaction(Signals[i], &action, &former_[i]);
}

TTerminationSignals::~TTerminationSignals()
{
    if (notifier_ == nullptr)
        return;
    for (std::size_t i = 0; i < Signals.size(); ++i)
        sigaction(Signals[i], &former_[i], nullptr);
    delete notifier_;
    close(pipe_[0]);
    close(pipe_[1]);
    pipe_ = {-1, -1};
}
#else
TTerminationSignals::TTerminationSignals(QObject* parent, std::function<void(int)> end)
    : QObject(parent), end_(std::move(end))
{
}

TTerminationSignals::~TTerminationSignals() = default;
#endif
