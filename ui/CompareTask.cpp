/*
 * Reads two files and compares them on a worker thread, while Step, Share and Label tell the
 * caller how it stands. The worker publishes its stage and byte counts through atomics. Its
 * results are plain members, so others read them only after Join, and stop_ reaches both the
 * reading and the comparison through their callbacks.
 */
#include "CompareTask.h"

#include "Application.h"

#include <QFileInfo>

#include <utility>

bool TCompareTask::TReading::Continue(std::uint64_t done, std::uint64_t size)
{
    task_.stage_ = file_;
    task_.done_ = done;
    task_.size_ = size;
    return !task_.stop_;
}

// The callable moves into the thread's own closure, so the reference that Work takes lasts as long
// as the thread.
TCompareTask::TCompareTask(
    QWidget& window, TLongTaskTiming timing, TNamedFile reference, TNamedFile shown, TReadWhole read)
    : TLongTask(window, std::move(timing)),
      reference_(std::move(reference)),
      shown_(std::move(shown)),
      thread_([this, read = std::move(read)] { Work(read); })
{
}

TCompareTask::~TCompareTask()
{
    Join();
}

void TCompareTask::Join()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void TCompareTask::Work(const TReadWhole& read)
{
    try {
        TFileText texts[2];
        const TNamedFile* files[2] {&reference_, &shown_};
        for (int file = 0; file < 2; ++file) {
            TReading reading(*this, file);
            std::string reason;
            if (!read(files[file]->Path, texts[file], reason, &reading)) {
                // A read also returns false when Continue told it to stop, which is no failure to
                // report.
                if (!stop_)
                    failure_ = QStringLiteral("Impossible de lire « %1 ».").arg(files[file]->Name);
                break;
            }
        }
        if (failure_.isEmpty() && !stop_) {
            stage_ = 2;
            auto comparison = std::make_unique<TConfigComparison>(
                std::move(texts[0]), std::move(texts[1]), [this] { return !stop_; });
            if (!stop_)
                comparison_ = std::move(comparison);
        }
    } catch (...) {
        // An exception leaving the thread's function would end the program, so Step rethrows it on
        // the caller's side.
        error_ = std::current_exception();
    }
    ended_ = true;
    QMetaObject::invokeMethod(this, &TCompareTask::Wake, Qt::QueuedConnection);
}

std::unique_ptr<TConfigComparison> TCompareTask::TakeComparison()
{
    // Taken before the work has ended, this cuts it short and may give null.
    Join();
    return std::move(comparison_);
}

TLongTask::TStep TCompareTask::Step(TClock::time_point)
{
    if (Stopped())
        stop_ = true;
    if (!ended_)
        return TStep::Wait;
    Join();
    // This is rethrown even after a stop, whereas an unreadable file is then passed over.
    if (error_)
        std::rethrow_exception(error_);
    if (!failure_.isEmpty() && !Stopped())
        throw TShownError(failure_);
    return TStep::Done;
}

double TCompareTask::Share() const
{
    // Each file's reading a third, the comparison the last.
    const int stage = stage_;
    if (stage == 2)
        return 2.0 / 3;
    // An unknown size counts as nothing read. Halfway through the second file, stage 1 gives (1 +
    // 0.5) / 3 = 0.5.
    const std::uint64_t size = size_;
    const double read = size > 0 ? static_cast<double>(done_) / static_cast<double>(size) : 0.0;
    return (stage + read) / 3;
}

QString TCompareTask::Label() const
{
    switch (stage_) {
    case 0:
        return QStringLiteral("Lecture de « %1 »").arg(QFileInfo(reference_.Name).fileName());
    case 1:
        return QStringLiteral("Lecture de « %1 »").arg(QFileInfo(shown_.Name).fileName());
    default:
        return QStringLiteral("Comparaison avec « %1 »").arg(QFileInfo(reference_.Name).fileName());
    }
}
