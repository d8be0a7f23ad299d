#include "EntryBatches.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

TEntryBatches::TEntryBatches(TConfigEntryReader& reader, bool apart) : reader_(reader)
{
    if (!apart)
        return;
    ring_.resize(Ring);
    try {
        thread_ = std::thread([this] { Read(); });
    } catch (const std::system_error&) {
        // No thread to be had: the entries are read in place, as a pair's.
        ring_.clear();
    }
}

TEntryBatches::~TEntryBatches()
{
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    room_.notify_one();
    thread_.join();
}

bool TEntryBatches::Apart(std::size_t files)
{
    // Each file's thread keeps its batches: a bound on the memory and the
    // threads that any number of files may take.
    constexpr std::size_t Most = 16;
    return files > 2 && files <= Most && std::thread::hardware_concurrency() > 1;
}

std::span<const TConfigEntry> TEntryBatches::Next()
{
    if (!thread_.joinable()) {
        const std::size_t count = reader_.NextEntries(entries_);
        return {entries_.data(), count};
    }
    if (ended_)
        return {};
    std::unique_lock lock(mutex_);
    if (holding_) {
        holding_ = false;
        ++taken_;
        // The reading goes on once half the ring is free, so that each
        // wake-up is worth several batches.
        if (reading_ == TWait::Room && made_ - taken_ <= Ring / 2) {
            reading_ = TWait::None;
            room_.notify_one();
        }
    }
    if (made_ == taken_) {
        walking_ = TWait::Ready;
        ready_.wait(lock, [this] { return walking_ == TWait::None; });
    }
    const TBatch& batch = ring_[taken_ % Ring];
    if (batch.Count == 0) {
        ended_ = true;
        if (error_)
            std::rethrow_exception(std::exchange(error_, nullptr));
        return {};
    }
    holding_ = true;
    return {batch.Entries.data(), batch.Count};
}

void TEntryBatches::Read()
{
    for (;;) {
        std::unique_lock lock(mutex_);
        if (!stop_ && made_ - taken_ == Ring) {
            reading_ = TWait::Room;
            room_.wait(lock, [this] { return stop_ || made_ - taken_ <= Ring / 2; });
            reading_ = TWait::None;
        }
        if (stop_)
            return;
        TBatch& batch = ring_[made_ % Ring];
        lock.unlock();
        std::exception_ptr error;
        try {
            Fill(batch);
        } catch (...) {
            error = std::current_exception();
            batch.Count = 0;
        }
        lock.lock();
        error_ = error;
        ++made_;
        // The walk too goes on with several batches ready, or the end.
        const bool wake = walking_ == TWait::Ready && (made_ - taken_ >= Ring / 2 || batch.Count == 0);
        if (wake)
            walking_ = TWait::None;
        lock.unlock();
        if (wake)
            ready_.notify_one();
        if (batch.Count == 0)
            return;
    }
}

void TEntryBatches::Fill(TBatch& batch)
{
    batch.Count = reader_.NextEntries(batch.Entries);
    if (batch.Count == 0)
        return;
    // One call's entries lie in one stretch of bytes, one block's lines or
    // the one line that went on into the next, in the order they came.
    const std::span<TConfigEntry> entries(batch.Entries.data(), batch.Count);
    const char* from = entries.front().Address.data();
    const TConfigEntry& last = entries.back();
    const char* to = std::max(last.Address.data() + last.Address.size(), last.Data.data() + last.Data.size());
    batch.Bytes.assign(from, to);
    const auto moved = [&](std::string_view bytes) {
        return std::string_view(batch.Bytes.data() + (bytes.data() - from), bytes.size());
    };
    for (TConfigEntry& entry : entries) {
        entry.Address = moved(entry.Address);
        entry.Data = moved(entry.Data);
    }
}
