#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

// Watches the file that the window shows, and tells once the file has
// changed and then stayed as it is for a moment: written, truncated,
// replaced by another renamed over it, or back after it was deleted. A file
// that keeps changing (a log written steadily) is told at least every few
// moments, however often it changes. A file that is gone tells nothing
// until it comes back.
class TFileFollower : public QObject {
    Q_OBJECT

public:
    explicit TFileFollower(QObject* parent);

    // Follows a file from now on, as it is now: call it before reading the
    // file, so that a change made during the read is told afterwards.
    // `watchedName` is the file's name for the system's change notices.
    void Follow(const std::filesystem::path& fileName, const QString& watchedName);
    // Follows no file from now on.
    void Stop();
    // Looks again now, and tells if the file differs from when it was
    // last followed.
    void CheckNow();
    // Tells once the file has stayed as it is for a moment, as after a
    // change: for a file that changed while it was read.
    void Recheck();
    // How long the file must stay as it is; a file that keeps changing is
    // told after four times that at most.
    void SetSettleTime(std::chrono::milliseconds time) { settleTime_ = time; }

signals:
    void Changed();

private:
    // What tells one version of a file from the next without reading it.
    // Times in the system's own finest unit: a file rewritten at once with
    // as many bytes differs from the last only there.
    struct TStamp {
        std::uint64_t Size = 0;
        std::uint64_t Written = 0;
        std::uint64_t Changed = 0; // its status, where the system keeps that apart
        std::uint64_t Identity = 0; // its number in the file system, where there is one
        bool operator==(const TStamp&) const = default;
    };
    static std::optional<TStamp> StampOf(const std::filesystem::path& fileName);
    void Noticed();
    void Rewatch();

    QFileSystemWatcher watcher_;
    QTimer settle_;
    std::chrono::milliseconds settleTime_;
    // When the first change not yet told came.
    std::chrono::steady_clock::time_point firstChange_;
    std::filesystem::path file_;
    QString watchedName_;
    std::optional<TStamp> stamp_; // as the last load found it
    std::optional<TStamp> seen_; // as the last notice found it
};
