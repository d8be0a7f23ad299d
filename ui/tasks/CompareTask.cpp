#include "tasks/CompareTask.h"

#include "platform/Application.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {
QString CannotRead(const TNamedFile& file)
{
    return QStringLiteral("Impossible de lire « %1 ».").arg(file.Name);
}
} // namespace

std::ptrdiff_t TCompareTask::TCounted::Read(char* buffer, std::size_t size)
{
    if (task_.Stopped())
        return -1;
    const std::ptrdiff_t got = source_.Read(buffer, size);
    if (got > 0)
        task_.done_ += static_cast<std::uint64_t>(got);
    return got;
}

TCompareTask::TCompareTask(
    QWidget& window, TLongTaskTiming timing, TNamedFile reference, TNamedFile shown, TOpenCompared open)
    : TLongTask(window, std::move(timing)),
      reference_(std::move(reference)),
      shown_(std::move(shown)),
      thread_([this, open = std::move(open)] { Work(open); })
{
}

TCompareTask::~TCompareTask()
{
    Join();
}

void TCompareTask::Join()
{
    if (!finished_)
        MarkStopped();
    if (thread_.joinable())
        thread_.join();
}

void TCompareTask::Work(const TOpenCompared& open)
{
    try {
        const std::unique_ptr<TByteSource> reference = open(reference_.Path);
        const std::unique_ptr<TByteSource> shown = reference ? open(shown_.Path) : nullptr;
        if (!reference || !shown)
            failure_ = CannotRead(reference ? shown_ : reference_);
        else
            Compare(*reference, *shown);
    } catch (...) {
        error_ = std::current_exception();
    }
    finished_ = true;
    QMetaObject::invokeMethod(this, &TCompareTask::Wake, Qt::QueuedConnection);
}

void TCompareTask::Compare(TByteSource& reference, TByteSource& shown)
{
    TCounted countedReference(*this, reference);
    TCounted countedShown(*this, shown);
    size_ = reference.Size() + shown.Size();
    try {
        auto comparison = std::make_unique<TConfigComparison>(
            countedReference, countedShown, [this] { return !Stopped(); });
        if (!Stopped())
            comparison_ = std::move(comparison);
    } catch (const TConfigReadError& error) {
        // A stop cuts the reading short: nothing to say then.
        if (!Stopped())
            failure_ = CannotRead(&error.Source() == &countedReference ? reference_ : shown_);
    }
}

std::unique_ptr<TConfigComparison> TCompareTask::TakeComparison()
{
    Join();
    return std::move(comparison_);
}

TLongTask::TStep TCompareTask::Step(TClock::time_point)
{
    if (!finished_)
        return TStep::Wait;
    Join();
    if (error_)
        std::rethrow_exception(error_);
    if (!failure_.isEmpty() && !Stopped())
        throw TShownError(failure_);
    return TStep::Done;
}

double TCompareTask::Share() const
{
    const std::uint64_t size = size_;
    return size > 0 ? std::min(1.0, static_cast<double>(done_) / static_cast<double>(size)) : 0.0;
}

QString TCompareTask::Label() const
{
    return QStringLiteral("Comparaison avec « %1 »").arg(QFileInfo(reference_.Name).fileName());
}
