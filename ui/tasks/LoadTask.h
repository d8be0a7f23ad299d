#pragma once

#include "ConfigListing.h"
#include "LineList.h"
#include "ListingLinks.h"
#include "ReadProgress.h"
#include "tasks/LongTask.h"

#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class TMemo;

// A load of one file into the three boxes. A thread of its own reads and
// lists the file; the window's thread puts what it has listed into the
// boxes a portion at a time, so that the window paints and answers while a
// long file loads. A load that is stopped, or fails, keeps in the boxes
// what was listed before.
class TLoadTask final : public TLongTask {
    Q_OBJECT

public:
    // How the file is listed, on the reading thread: the lists it fills
    // are gathered there and handed to the boxes, and `progress` must be
    // told before each block is read.
    using TLister = std::function<void(TConfigListing& listing, TReadProgress& progress)>;

    // The boxes of the raw, address and data lists, emptied by the caller.
    TLoadTask(QWidget& window, TLongTaskTiming timing, const QString& fileName,
        const std::array<TMemo*, 3>& boxes, TLister list);
    // Stops the reading and waits for its thread, which ends at the next
    // block it reads.
    ~TLoadTask() override;

    // Once Ended: waits for the reading thread and gives the links of what
    // it listed.
    TListingLinks TakeLinks();
    // Once Ended: whether the boxes hold the whole file, not a part that a
    // stop or a failure left.
    bool Whole() const { return !cut_ && !Failure(); }

protected:
    TStep Step(TClock::time_point until) override;
    double DoneShare() const override;
    QString Label() const override;

private:
    // What the reading thread has listed since it last handed over: each list's
    // entries, each followed by LF, as a box takes them.
    struct TListed {
        std::array<std::string, 3> Lists;
        double DoneShare = 0;
    };
    class TGathered final : public TLineList {
    public:
        void Add(std::string_view line) override;
        std::string Text;
    };
    class TReading final : public TReadProgress {
    public:
        explicit TReading(TLoadTask& task) : task_(task) { }
        bool Continue(std::uint64_t done, std::uint64_t size) override;

    private:
        TLoadTask& task_;
    };

    void Read(const TLister& list);
    // On the reading thread: hands what was gathered to the window's
    // thread, waiting while it has enough to do unless `last`.
    void HandOver(bool last);
    // Tells the reading thread to stop at its next block, and no longer to
    // wait for the boxes.
    void StopReading();
    void Join();

    std::array<TMemo*, 3> boxes_;
    QString name_; // the file's, without its folder

    // Only the reading thread touches these until it has been joined.
    std::array<TGathered, 3> gathered_;
    TListingLinks links_;
    TClock::time_point handedOverAt_;
    std::uint64_t handedOverBytes_ = 0;

    std::atomic<std::uint64_t> done_ {0};
    std::atomic<std::uint64_t> size_ {0};
    std::mutex mutex_;
    std::condition_variable taken_; // what was handed over was taken, or the reading is to stop
    std::condition_variable handed_; // lines were handed over, or the reading has ended
    std::deque<TListed> listed_;
    bool readingEnded_ = false;
    // The listing was told to stop before the file's end.
    std::atomic<bool> cut_ = false;
    std::exception_ptr readingFailure_;

    std::thread thread_; // last, so that it starts once the rest is made
};
