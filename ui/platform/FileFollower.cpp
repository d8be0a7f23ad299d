#include "platform/FileFollower.h"

#include "platform/Application.h"

#include <QFileInfo>

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {
constexpr std::chrono::milliseconds SettleTime {500};
} // namespace

TFileFollower::TFileFollower(QObject* parent) : QObject(parent), settleTime_(SettleTime)
{
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, [this] { Guarded([this] { CheckNow(); }); });
    const auto noticed = [this] { Guarded([this] { Noticed(); }); };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, noticed);
    // A file renamed over ours, or ours coming back, shows as a change of
    // its folder.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, noticed);
}

void TFileFollower::Follow(const std::filesystem::path& fileName, const QString& watchedName)
{
    Stop();
    file_ = fileName;
    stamp_ = StampOf(fileName);
    seen_ = stamp_;
    const QFileInfo info(watchedName);
    watchedName_ = info.absoluteFilePath();
    watcher_.addPath(info.absolutePath());
    Rewatch();
}

void TFileFollower::Stop()
{
    settle_.stop();
    file_.clear();
    watchedName_.clear();
    stamp_ = seen_ = std::nullopt;
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
}

void TFileFollower::Rewatch()
{
    if (!watchedName_.isEmpty() && !watcher_.files().contains(watchedName_) &&
        QFileInfo::exists(watchedName_))
        watcher_.addPath(watchedName_);
}

void TFileFollower::Noticed()
{
    // Only a notice that finds the file changed counts: in a folder where
    // other files come and go all the time, the wait would never end.
    const auto stamp = StampOf(file_);
    if (stamp == seen_)
        return;
    // The system watches a file, not a name: another file under the name
    // (renamed over ours, or ours back) is watched afresh.
    if ((!stamp || !seen_ || stamp->Identity != seen_->Identity) && watcher_.files().contains(watchedName_))
        watcher_.removePath(watchedName_);
    seen_ = stamp;
    Rewatch();
    // Each change starts the wait again, so that a file being written is
    // told once the writing has stopped; but never past a few waits from
    // the first change, or a file written more often than the wait would
    // never be told.
    const auto now = std::chrono::steady_clock::now();
    if (!settle_.isActive())
        firstChange_ = now;
    const auto latest = firstChange_ + 4 * settleTime_;
    settle_.start(std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(latest - now),
        std::chrono::milliseconds(0), settleTime_));
}

void TFileFollower::Recheck()
{
    if (file_.empty())
        return;
    stamp_.reset();
    seen_ = StampOf(file_);
    firstChange_ = std::chrono::steady_clock::now();
    settle_.start(settleTime_);
}

void TFileFollower::CheckNow()
{
    settle_.stop();
    Rewatch();
    const auto stamp = StampOf(file_);
    // A file that is gone leaves things as they are, and one that comes
    // back unchanged has nothing new to show.
    if (file_.empty() || !stamp || stamp == stamp_)
        return;
    emit Changed();
}

std::optional<TFileFollower::TStamp> TFileFollower::StampOf(const std::filesystem::path& fileName)
{
    TStamp stamp;
#ifdef _WIN32
    // The C library's stat, under std::filesystem too, counts whole seconds.
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!::GetFileAttributesExW(fileName.c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    stamp.Size = (std::uint64_t {data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    stamp.Written =
        (std::uint64_t {data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
#else
    struct stat status { };
    if (::stat(fileName.c_str(), &status) != 0)
        return std::nullopt;
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<std::uint64_t>(time.tv_sec) * 1000000000U +
            static_cast<std::uint64_t>(time.tv_nsec);
    };
    stamp.Size = static_cast<std::uint64_t>(status.st_size);
    stamp.Written = nanoseconds(status.st_mtim);
    stamp.Changed = nanoseconds(status.st_ctim);
    stamp.Identity = static_cast<std::uint64_t>(status.st_ino);
#endif
    return stamp;
}
