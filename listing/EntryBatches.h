#pragma once

#include "ConfigEntryReader.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

// A file's entries a batch at a time, for a comparison that looks ahead
// among them. Read in place, or on a thread of their own a few batches
// ahead of the caller: with several files, splitting their lines is as much
// work as walking them side by side, and a second core can do it meanwhile.
// What the reading throws (TConfigReadError) is thrown by Next, where the
// caller reaches it, as reading in place would throw it.
class TEntryBatches {
public:
    TEntryBatches(TConfigEntryReader& reader, bool apart);
    // Stops the reading and waits for it: the reader and its source are
    // the caller's, and are not touched after this.
    ~TEntryBatches();
    TEntryBatches(const TEntryBatches&) = delete;
    TEntryBatches& operator=(const TEntryBatches&) = delete;

    // The next entries, valid until the next call; empty at the end.
    std::span<const TConfigEntry> Next();

    // Whether reading on a thread of its own is worth it here: for more
    // than two files, each with a thread, when a second core can run them.
    static bool Apart(std::size_t files);

private:
    // Entries with a copy of their bytes, which the reader may read over.
    struct TBatch {
        std::array<TConfigEntry, TConfigEntryReader::Batch> Entries;
        std::size_t Count = 0;
        std::vector<char> Bytes;
    };
    // How many batches the reading may be ahead of the walk.
    static constexpr std::size_t Ring = 32;

    void Read();
    void Fill(TBatch& batch);

    TConfigEntryReader& reader_;
    // Read in place.
    std::array<TConfigEntry, TConfigEntryReader::Batch> entries_;
    // Read apart: batches made_ - taken_ are ready, from ring_[taken_ % Ring].
    std::vector<TBatch> ring_;
    std::mutex mutex_;
    std::condition_variable ready_; // a batch made, or the end
    std::condition_variable room_; // a batch taken, or a stop
    std::size_t made_ = 0;
    std::size_t taken_ = 0;
    bool stop_ = false;
    // Who waits for the other: each is only woken when it waits.
    enum class TWait { None, Ready, Room };
    TWait walking_ = TWait::None;
    TWait reading_ = TWait::None;
    std::exception_ptr error_; // what ended the reading, with the batch that ends it
    bool holding_ = false; // the caller has ring_[taken_ % Ring]
    bool ended_ = false;
    std::thread thread_; // started once the rest is made
};
