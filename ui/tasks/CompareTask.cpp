/*
 * A worker thread opens the files and compares them, while Step, on the window's thread, only
 * waits for the end. The thread leaves what it made in comparison_, changed_ or error_, then sets
 * finished_ and posts a wake. The window's side joins the thread before it reads error_ or takes
 * the comparison, so these members need no lock. A stop goes the other way through an atomic flag,
 * looked at before each read and whenever the comparison asks whether to go on.
 */
#include "tasks/CompareTask.h"

#include "platform/Application.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {
// A file that cannot be compared, said with its reason, as the console
// says it (Refuse).
TShownError CannotRead(const TNamedFile& file, const std::string& reason)
{
    if (reason.empty())
        return TShownError(QStringLiteral("Impossible de lire « %1 ».").arg(file.Name));
    return TShownError(
        QStringLiteral("Impossible de lire « %1 » : %2.").arg(file.Name, QString::fromStdString(reason)));
}

std::vector<TNamedFile> WithShown(std::vector<TNamedFile> references, TNamedFile shown)
{
    references.push_back(std::move(shown));
    return references;
}
} // namespace

std::ptrdiff_t TCompareTask::TCounted::Read(char* buffer, std::size_t size)
{
    // A stop is passed off as a failed read, so that a long file is given up at the next call.
    if (task_.Stopped())
        return -1;
    const std::ptrdiff_t got = source_.Read(buffer, size);
    // A negative result cast to an unsigned type would add a huge number.
    if (got > 0)
        task_.done_ += static_cast<std::uint64_t>(got);
    return got;
}

TCompareTask::TCompareTask(QWidget& window, TLongTaskTiming timing, std::vector<TNamedFile> references,
    TNamedFile shown, TOpenCompared open, TIgnoreList ignored)
    : TLongTask(window, std::move(timing)),
      files_(WithShown(std::move(references), std::move(shown))),
      ignored_(std::move(ignored)),
      thread_([this, open = std::move(open)] { Work(open); })
{
}

TCompareTask::~TCompareTask()
{
    // The thread uses the members, so it must end before they go; a std::thread destroyed while
    // joinable would also end the program.
    Join();
}

void TCompareTask::Join()
{
    // Finished work is not marked stopped: Step joins before it asks Stopped(), and would
    // otherwise keep every message about a file to itself.
    if (!finished_)
        MarkStopped();
    if (thread_.joinable())
        thread_.join();
}

// An exception leaving a thread's function would end the program, so it is kept for Step to throw
// again on the window's thread.
void TCompareTask::Work(const TOpenCompared& open)
{
    try {
        std::vector<std::unique_ptr<TByteSource>> sources;
        std::string reason;
        for (const TNamedFile& file : files_) {
            sources.push_back(open(file.Path, reason));
            if (!sources.back())
                throw CannotRead(file, reason);
        }
        Compare(sources);
    } catch (...) {
        error_ = std::current_exception();
    }
    // Set before the wake is posted: a step that still found it false would answer Wait, with no
    // other wake to come.
    finished_ = true;
    QMetaObject::invokeMethod(this, &TCompareTask::Wake, Qt::QueuedConnection);
}

void TCompareTask::Compare(const std::vector<std::unique_ptr<TByteSource>>& sources)
{
    std::vector<std::unique_ptr<TCounted>> counted;
    std::vector<TByteSource*> files;
    std::uint64_t size = 0;
    for (const auto& source : sources) {
        counted.push_back(std::make_unique<TCounted>(*this, *source));
        files.push_back(counted.back().get());
        size += source->Size();
    }
    // Published once it is whole, since the window's thread reads it for the progress meanwhile.
    size_ = size;
    if (files.size() > TConfigComparison::MostWithLines) {
        throw TShownError(QStringLiteral("Impossible de comparer plus de %1 références à la fois.")
                              .arg(TConfigComparison::MostWithLines - 1));
    }
    try {
        auto comparison = std::make_unique<TConfigComparison>(files,
            TComparisonOptions {.Ignored = ignored_.empty() ? nullptr : &ignored_},
            [this] { return !Stopped(); });
        if (!Stopped())
            comparison_ = std::move(comparison);
    } catch (const TConfigReadError& error) {
        // A stop cuts the reading short: nothing to say then. A file that
        // shrank was changed while it was read: it is followed, and the
        // comparison is made again once it has settled, with nothing
        // compared meanwhile and nothing to say.
        const auto failed = std::find(files.begin(), files.end(), &error.Source());
        if (!Stopped() && failed != files.end()) {
            // The sources follow the order of files_, so with three references position 3 is the
            // shown file.
            const auto file = static_cast<std::size_t>(failed - files.begin());
            if (error.Source().Shrank())
                changed_ = file;
            else
                throw CannotRead(files_[file], error.what());
        }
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
    if (error_) {
        // What the user is told of a file goes unsaid once they stopped the
        // task; anything else that went wrong is said whatever.
        try {
            std::rethrow_exception(error_);
        } catch (const TShownError&) {
            if (!Stopped())
                throw;
        }
    }
    return TStep::Done;
}

double TCompareTask::DoneShare() const
{
    // A file may give more bytes than its size told, hence the limit of 1; 300 bytes of 400 give
    // 0.75.
    const std::uint64_t size = size_;
    return size > 0 ? std::min(1.0, static_cast<double>(done_) / static_cast<double>(size)) : 0.0;
}

QString TCompareTask::Label() const
{
    // The shown file counts in files_ too: 4 files are announced as 3, and with 2 the front one is
    // the only reference.
    if (files_.size() > 2)
        return QStringLiteral("Comparaison avec %1 fichiers").arg(files_.size() - 1);
    return QStringLiteral("Comparaison avec « %1 »").arg(QFileInfo(files_.front().Name).fileName());
}
