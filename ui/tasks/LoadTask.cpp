#include "tasks/LoadTask.h"

#include "boxes/Memo.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

#include <utility>

namespace {
// The reading thread hands its lines over after each such part of the file,
// or sooner when it has had them for a while, so that little waits outside
// the boxes and they can make room for the rest early.
constexpr std::uint64_t HandOverBytes = 256 * 1024;
constexpr std::chrono::milliseconds HandOverTime {40};
// Batches that may wait for the boxes before the reading waits in turn:
// reading runs ahead of the boxes, and this bounds the memory it takes.
constexpr std::size_t WaitingPortions = 1;

QString Megabytes(std::uint64_t bytes)
{
    return QLocale().toString(static_cast<double>(bytes) / 1e6, 'f', 1);
}
} // namespace

void TLoadTask::TGathered::Add(std::string_view line)
{
    Text.append(line);
    Text.push_back('\n');
}

bool TLoadTask::TReading::Continue(std::uint64_t done, std::uint64_t size)
{
    task_.done_ = done;
    task_.size_ = size;
    if (done >= task_.handedOverBytes_ + HandOverBytes ||
        TClock::now() - task_.handedOverAt_ >= HandOverTime) {
        task_.handedOverBytes_ = done;
        task_.HandOver(false);
    }
    if (task_.Stopped()) {
        task_.cut_ = true;
        return false;
    }
    return true;
}

TLoadTask::TLoadTask(QWidget& window, TLongTaskTiming timing, const QString& fileName,
    const std::array<TMemo*, 3>& boxes, TLister list)
    : TLongTask(window, std::move(timing)),
      boxes_(boxes),
      name_(QFileInfo(fileName).fileName()),
      handedOverAt_(TClock::now()),
      thread_([this, list = std::move(list)] { Read(list); })
{
}

TLoadTask::~TLoadTask()
{
    Join();
}

void TLoadTask::StopReading()
{
    {
        // Under the lock, so that the reading thread, about to wait for the
        // boxes, cannot miss it.
        const std::lock_guard lock(mutex_);
        if (!readingEnded_)
            MarkStopped();
    }
    taken_.notify_all();
}

void TLoadTask::Join()
{
    StopReading();
    if (thread_.joinable())
        thread_.join();
}

TListingLinks TLoadTask::TakeLinks()
{
    Join();
    return std::move(links_);
}

void TLoadTask::Read(const TLister& list)
{
    std::exception_ptr failure;
    try {
        TConfigListing listing {gathered_[0], gathered_[1], gathered_[2], &links_};
        TReading reading(*this);
        list(listing, reading);
        HandOver(true);
    } catch (...) {
        failure = std::current_exception();
        // What was listed before the failure still goes to the boxes.
        try {
            HandOver(true);
        } catch (...) {
        }
    }
    {
        const std::lock_guard lock(mutex_);
        readingEnded_ = true;
        readingFailure_ = failure;
    }
    handed_.notify_one();
    QMetaObject::invokeMethod(this, &TLoadTask::Wake, Qt::QueuedConnection);
}

void TLoadTask::HandOver(bool last)
{
    if (gathered_[0].Text.empty() && gathered_[1].Text.empty()) {
        handedOverAt_ = TClock::now();
        return;
    }
    TListed listed;
    listed.DoneShare = std::max(DoneShare(), 0.0);
    for (std::size_t list = 0; list < gathered_.size(); ++list)
        listed.Lists[list] = std::exchange(gathered_[list].Text, {});
    {
        std::unique_lock lock(mutex_);
        if (!last)
            taken_.wait(lock, [this] { return listed_.size() < WaitingPortions || Stopped(); });
        listed_.push_back(std::move(listed));
    }
    handed_.notify_one();
    // From when the boxes took it: after a wait for them, the next portion
    // is a whole one again, not the few lines read since.
    handedOverAt_ = TClock::now();
    QMetaObject::invokeMethod(this, &TLoadTask::Wake, Qt::QueuedConnection);
}

TLongTask::TStep TLoadTask::Step(TClock::time_point until)
{
    if (Stopped())
        StopReading();
    for (;;) {
        TListed listed;
        bool taken = false;
        bool ended = false;
        {
            const std::lock_guard lock(mutex_);
            if (!listed_.empty()) {
                listed = std::move(listed_.front());
                listed_.pop_front();
                taken = true;
            }
            ended = readingEnded_;
        }
        if (!taken) {
            if (!ended) {
                // The next portion is usually a moment away: waiting for it
                // here, within the step's time, spares the window a turn of
                // its event loop (and a paint of the boxes) for each portion.
                const auto left = until - Now();
                std::unique_lock lock(mutex_);
                if (left <= TClock::duration::zero() ||
                    !handed_.wait_for(lock, left, [this] { return !listed_.empty() || readingEnded_; }))
                    return TStep::Wait;
                continue;
            }
            Join();
            if (readingFailure_)
                std::rethrow_exception(readingFailure_);
            return TStep::Done;
        }
        taken_.notify_all();
        // A box that is full takes what fits and fails; the others still
        // get their lines, and the load ends with the first failure.
        std::exception_ptr failure;
        for (std::size_t list = 0; list < boxes_.size(); ++list) {
            try {
                boxes_[list]->Lines.AddLines(listed.Lists[list], listed.DoneShare);
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
        if (Now() >= until)
            return TStep::More;
    }
}

double TLoadTask::DoneShare() const
{
    const std::uint64_t size = size_;
    return size > 0 ? static_cast<double>(done_) / static_cast<double>(size) : -1.0;
}

QString TLoadTask::Label() const
{
    const std::uint64_t done = done_;
    const std::uint64_t size = size_;
    return size > 0 ? QStringLiteral("Lecture de « %1 »\n%2 Mo lus sur %3 Mo")
                          .arg(name_, Megabytes(done), Megabytes(size))
                    : QStringLiteral("Lecture de « %1 »\n%2 Mo lus").arg(name_, Megabytes(done));
}
