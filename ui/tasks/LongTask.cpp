#include "tasks/LongTask.h"

#include <QProgressDialog>

#include <utility>

namespace {
// The dialog's bar in steps of a thousandth, since it counts in int.
constexpr int BarSteps = 1000;
} // namespace

TLongTask::TLongTask(QWidget& window, TLongTaskTiming timing)
    : QObject(&window), window_(window), timing_(std::move(timing)), start_(timing_.Now())
{
    step_.setSingleShot(true);
    step_.setInterval(0);
    connect(&step_, &QTimer::timeout, this, &TLongTask::RunStep);
    look_.setInterval(timing_.EventInterval);
    connect(&look_, &QTimer::timeout, this, &TLongTask::Look);
}

TLongTask::~TLongTask() = default;

void TLongTask::Start()
{
    start_ = timing_.Now();
    step_.start();
    look_.start();
}

void TLongTask::Stop()
{
    if (stop_.exchange(true))
        return;
    Wake();
}

void TLongTask::Wake()
{
    if (phase_ == TPhase::Ended)
        return;
    phase_ = TPhase::Running;
    if (!step_.isActive())
        step_.start();
}

void TLongTask::RunStep()
{
    if (phase_ != TPhase::Running)
        return;
    TStep next = TStep::Done;
    try {
        next = Step(timing_.Now() + timing_.EventInterval);
    } catch (...) {
        failure_ = std::current_exception();
    }
    switch (next) {
    case TStep::More:
        step_.start();
        break;
    case TStep::Wait:
        phase_ = TPhase::Waiting;
        break;
    case TStep::Done:
        End();
        return;
    }
    Look();
}

void TLongTask::End()
{
    phase_ = TPhase::Ended;
    step_.stop();
    look_.stop();
    // The dialog goes before anything the end shows, an error box say.
    dialog_.reset();
    emit Ended();
}

void TLongTask::Look()
{
    if (phase_ == TPhase::Ended)
        return;
    try {
        if (!dialog_) {
            if (timing_.Now() - start_ < timing_.DialogDelay)
                return;
            ShowDialog();
        }
        dialog_->setLabelText(Label());
        const double share = DoneShare();
        if (share >= 0)
            dialog_->setValue(static_cast<int>(share * BarSteps));
    } catch (...) {
        failure_ = std::current_exception();
        End();
    }
}

void TLongTask::ShowDialog()
{
    const double share = DoneShare();
    dialog_ = std::make_unique<QProgressDialog>(&window_);
    // Not modal: a window blocked by a modal one never hears that the user
    // closed it, and the window itself keeps out of the task's way.
    dialog_->setWindowModality(Qt::NonModal);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setMinimumDuration(0);
    dialog_->setCancelButtonText(QStringLiteral("Arrêter"));
    // Without a size, the bar only shows that the task goes on.
    dialog_->setRange(0, share >= 0 ? BarSteps : 0);
    dialog_->setMinimumWidth(dialog_->fontMetrics().averageCharWidth() * 48);
    connect(dialog_.get(), &QProgressDialog::canceled, this, &TLongTask::Stop);
    dialog_->show();
    // In front with the keyboard, so that Escape reaches it.
    dialog_->activateWindow();
}
