#include "LongTask.h"

#include <QApplication>
#include <QProgressDialog>

#include <utility>

namespace {
// The dialog's bar in steps of a thousandth, since it counts in int.
constexpr int BarSteps = 1000;
} // namespace

TLongTask::TLongTask(QWidget& window, TLongTaskTiming timing)
    : window_(window), timing_(std::move(timing)), start_(timing_.Now()), lastEvents_(start_)
{
}

TLongTask::~TLongTask() = default;

bool TLongTask::Continue(double share, const std::function<QString()>& label)
{
    const auto now = timing_.Now();
    if (now - lastEvents_ < timing_.EventInterval)
        return true;
    lastEvents_ = now;
    if (!dialog_ && now - start_ >= timing_.DialogDelay)
        ShowDialog(share);
    if (dialog_)
        ShowDone(share, label);
    // Until the dialog stands over the window, input waits: typing into a
    // box or starting another task must not run in the middle of this one.
    QApplication::processEvents(dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !(dialog_ && dialog_->wasCanceled());
}

void TLongTask::ShowDialog(double share)
{
    dialog_ = std::make_unique<QProgressDialog>(&window_);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setMinimumDuration(0);
    dialog_->setCancelButtonText(QStringLiteral("Arrêter"));
    // Without a size, the bar only shows that the task goes on.
    dialog_->setRange(0, share >= 0 ? BarSteps : 0);
    dialog_->setMinimumWidth(dialog_->fontMetrics().averageCharWidth() * 48);
    dialog_->show();
}

void TLongTask::ShowDone(double share, const std::function<QString()>& label)
{
    dialog_->setLabelText(label());
    if (share >= 0)
        dialog_->setValue(static_cast<int>(share * BarSteps));
}
