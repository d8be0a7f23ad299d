#include "FileFollower.h"

#include <QFileInfo>

#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {
constexpr std::chrono::milliseconds SettleTime {500};
} // namespace

TFileFollower::TFileFollower(QObject* parent) : QObject(parent)
{
    settle_.setSingleShot(true);
    settle_.setInterval(SettleTime);
    connect(&settle_, &QTimer::timeout, this, &TFileFollower::CheckNow);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &TFileFollower::Noticed);
    // A file renamed over ours, or ours coming back, shows as a change of
    // its folder. The system watches a file, not a name, so the name is
    // watched again: it may be another file now.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!watchedName_.isEmpty() && watcher_.files().contains(watchedName_))
            watcher_.removePath(watchedName_);
        Noticed();
    });
}

void TFileFollower::Follow(const std::filesystem::path& fileName, const QString& watchedName)
{
    settle_.stop();
    file_ = fileName;
    stamp_ = StampOf(fileName);
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    const QFileInfo info(watchedName);
    watchedName_ = info.absoluteFilePath();
    watcher_.addPath(info.absolutePath());
    Rewatch();
}

void TFileFollower::Rewatch()
{
    if (!watchedName_.isEmpty() && !watcher_.files().contains(watchedName_) &&
        QFileInfo::exists(watchedName_))
        watcher_.addPath(watchedName_);
}

void TFileFollower::Noticed()
{
    Rewatch();
    // Each notice starts the wait again: a file being written is told once
    // the writing has stopped.
    settle_.start();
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
    std::error_code error;
    TStamp stamp;
    stamp.Size = std::filesystem::file_size(fileName, error);
    if (error)
        return std::nullopt;
    stamp.Written = std::filesystem::last_write_time(fileName, error);
    if (error)
        return std::nullopt;
#ifndef _WIN32
    struct stat status { };
    if (::stat(fileName.c_str(), &status) == 0)
        stamp.Identity = static_cast<std::uint64_t>(status.st_ino);
#endif
    return stamp;
}
