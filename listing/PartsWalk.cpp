#include "PartsWalk.h"

#include "EntryBatches.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

TConfigRows WalkInParts(std::size_t parts, const std::function<bool()>& more,
    std::span<TEntryBatches* const> batches, TKeptBytes& kept, const TPartWalk& walkPart)
{
    struct TWalk {
        TKeptBytes Kept;
        TConfigRows Rows;
        std::exception_ptr Error;
    };
    std::vector<TWalk> walks(parts);
    std::atomic<bool> stopped {false};
    std::mutex asking;
    const std::function<bool()> goOn = [&] {
        if (stopped)
            return false;
        if (!more)
            return true;
        const std::lock_guard lock(asking);
        if (stopped || !more())
            stopped = true;
        return !stopped;
    };
    // A walk that has stopped, or failed, stops the others, which may be
    // waiting for entries.
    const auto walk = [&](std::size_t part) {
        try {
            walks[part].Rows = walkPart(part, goOn, walks[part].Kept);
        } catch (...) {
            walks[part].Error = std::current_exception();
            stopped = true;
        }
        if (stopped) {
            for (TEntryBatches* batch : batches)
                batch->Stop();
        }
    };
    std::vector<std::thread> threads;
    std::size_t started = 1;
    try {
        for (; started < parts; ++started)
            threads.emplace_back(walk, started);
    } catch (...) {
        // The parts without a thread are walked here, after the first:
        // their entries are read on meanwhile, whenever this walk waits.
    }
    walk(0);
    for (std::size_t part = started; part < parts; ++part)
        walk(part);
    for (std::thread& thread : threads)
        thread.join();
    for (TWalk& each : walks) {
        if (each.Error)
            std::rethrow_exception(each.Error);
    }
    // Each part's rows go in front of the next part's, a row at a time from
    // the back, so that the rows are never held twice: the first part's
    // memory, which this thread took, is what the rows put in front take.
    TConfigRows rows = std::move(walks.back().Rows);
    for (std::size_t part = parts - 1; part-- > 0;) {
        for (std::deque<TConfigRows::TStored>& from = walks[part].Rows.Stored(); !from.empty();
             from.pop_back())
            rows.Stored().push_front(from.back());
    }
    for (TWalk& each : walks)
        kept.Adopt(std::move(each.Kept));
    return rows;
}
