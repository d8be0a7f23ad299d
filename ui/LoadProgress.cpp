#include "LoadProgress.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>

namespace {
// How long a load runs before it shows its progress.
constexpr std::chrono::milliseconds DialogDelay {500};
// The boxes get what has been listed after each such part of the file, so
// that little waits outside them and they can make room for the rest early.
constexpr std::uint64_t HandOverBytes = 1024 * 1024;
// How often the window gets to paint, and the dialog to answer.
constexpr std::chrono::milliseconds EventInterval {40};
// The dialog's bar in steps of a thousandth, since it counts in int.
constexpr int BarSteps = 1000;

QString Megabytes(std::uint64_t bytes)
{
    return QLocale().toString(static_cast<double>(bytes) / 1e6, 'f', 1);
}
} // namespace

TLoadProgress::TLoadProgress(
    QWidget& window, const QString& fileName, std::function<void(double share)> handOver)
    : window_(window), name_(QFileInfo(fileName).fileName()), handOver_(std::move(handOver))
{
}

TLoadProgress::~TLoadProgress() = default;

bool TLoadProgress::Continue(std::uint64_t done, std::uint64_t size)
{
    if (done >= handedOver_ + HandOverBytes) {
        handedOver_ = done;
        handOver_(size > 0 ? static_cast<double>(done) / static_cast<double>(size) : 0.0);
    }
    const auto now = TClock::now();
    if (now - lastEvents_ < EventInterval)
        return true;
    lastEvents_ = now;
    if (!dialog_ && now - start_ >= DialogDelay)
        ShowDialog(size);
    if (dialog_)
        ShowDone(done, size);
    // Until the dialog stands over the window, input waits: typing into a
    // box or starting another load must not run in the middle of this one.
    QApplication::processEvents(dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !(dialog_ && dialog_->wasCanceled());
}

void TLoadProgress::ShowDialog(std::uint64_t size)
{
    dialog_ = std::make_unique<QProgressDialog>(&window_);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setMinimumDuration(0);
    dialog_->setCancelButtonText(QStringLiteral("Arrêter"));
    // Without a size, the bar only shows that the load goes on.
    dialog_->setRange(0, size > 0 ? BarSteps : 0);
    dialog_->setMinimumWidth(dialog_->fontMetrics().averageCharWidth() * 48);
    ShowDone(0, size);
    dialog_->show();
}

void TLoadProgress::ShowDone(std::uint64_t done, std::uint64_t size)
{
    dialog_->setLabelText(size > 0
            ? QStringLiteral("Lecture de « %1 »\n%2 Mo lus sur %3 Mo")
                  .arg(name_, Megabytes(done), Megabytes(size))
            : QStringLiteral("Lecture de « %1 »\n%2 Mo lus").arg(name_, Megabytes(done)));
    if (size > 0)
        dialog_->setValue(static_cast<int>(done * BarSteps / size));
}
