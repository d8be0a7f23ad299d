#pragma once

#include "ConfigEntryReader.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

// A file's entries a batch at a time, for a comparison that looks ahead
// among them. Read in place, or on a thread of their own ahead of the
// caller: with several files, splitting their lines is as much work as
// walking them side by side, and other cores can do it meanwhile. Read
// apart, the entries may also be dealt into parts by their addresses
// (PartOf), each part taken by a walk of its own: an address's rows depend
// on that address's entries alone. What the reading throws
// (TConfigReadError) is thrown by Next, where a walk reaches it, as reading
// in place would throw it.
class TEntryBatches {
public:
    // `parts` above 1 only with `apart`.
    TEntryBatches(TConfigEntryReader& reader, bool apart, std::size_t parts = 1);
    // Stops the reading and waits for it: the reader and its source are
    // the caller's, and are not touched after this.
    ~TEntryBatches();
    TEntryBatches(const TEntryBatches&) = delete;
    TEntryBatches& operator=(const TEntryBatches&) = delete;

    // The part's next entries, valid until its next call; empty at the end,
    // or once stopped. Each part is taken by one thread; parts may be taken
    // by different ones.
    std::span<const TConfigEntry> Next(std::size_t part = 0);
    // Ends the reading; the parts' next calls give no more.
    void Stop();

    // Whether the entries are read apart, and into how many parts: for
    // more than two files, each with a thread, when other cores can run
    // them; in two parts when there are cores enough for a second walk.
    static bool Apart(std::size_t files);
    static std::size_t Parts(std::size_t files);
    // The part of an entry of this address key, of `parts`.
    static std::size_t PartOf(std::uint64_t key, std::size_t parts)
    {
        return static_cast<std::size_t>(((key * KeyMultiplier) >> 32) % parts);
    }

private:
    // Entries with copies of the bytes they came from, which the reader
    // reads over.
    struct TBatch {
        std::array<TConfigEntry, TConfigEntryReader::Batch> Entries;
        std::size_t Count = 0;
        std::vector<char> Bytes;
        // Where each entry's address and data are in Bytes, until it is
        // handed over, for Bytes may grow meanwhile.
        std::array<std::size_t, TConfigEntryReader::Batch> AddressAt;
        std::array<std::size_t, TConfigEntryReader::Batch> DataAt;
    };
    // A part's batches made and not yet taken, and the one its walk holds.
    struct TPart {
        std::deque<std::unique_ptr<TBatch>> Ready;
        std::unique_ptr<TBatch> Held;
        bool Waits = false; // its walk waits for a batch
    };
    // How many batches a file's parts may have ready, between them, before
    // the reading waits for their walks; more only while another part's walk
    // waits for this file.
    static constexpr std::size_t Ring = 32;
    // A part's share of them.
    std::size_t Room() const { return std::max<std::size_t>(Ring / parts_.size(), 2); }

    void Read();
    // Delivers a part's batch to its walk; false once stopped.
    bool Deliver(std::size_t part, std::unique_ptr<TBatch>& batch);
    std::unique_ptr<TBatch> FreeBatch();
    bool AnyWaits() const;

    TConfigEntryReader& reader_;
    // Read in place.
    std::array<TConfigEntry, TConfigEntryReader::Batch> entries_;
    // Read apart, under mutex_.
    std::vector<TPart> parts_;
    std::vector<std::unique_ptr<TBatch>> free_;
    std::mutex mutex_;
    std::condition_variable ready_; // a batch made, the end or a stop
    std::condition_variable room_; // a batch taken, a walk that waits, or a stop
    bool readingWaits_ = false;
    std::size_t waitedFor_ = 0; // the part whose room the reading waits for
    bool stop_ = false;
    bool ended_ = false;
    std::exception_ptr error_; // what ended the reading, thrown by one part
    std::thread thread_; // started once the rest is made
};
