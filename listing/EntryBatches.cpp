#include "EntryBatches.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

TEntryBatches::TEntryBatches(TConfigEntryReader& reader, bool apart, std::size_t parts) : reader_(reader)
{
    if (!apart)
        return;
    parts_.resize(std::max<std::size_t>(parts, 1));
    try {
        thread_ = std::thread([this] { Read(); });
    } catch (const std::system_error&) {
        // No thread to be had: the entries are read in place, as a pair's,
        // and in one part.
        parts_.clear();
    }
}

TEntryBatches::~TEntryBatches()
{
    if (!thread_.joinable())
        return;
    Stop();
    thread_.join();
}

void TEntryBatches::Stop()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    room_.notify_all();
    ready_.notify_all();
}

bool TEntryBatches::Apart(std::size_t files)
{
    // Each file's thread keeps its batches: a bound on the memory and the
    // threads that any number of files may take.
    constexpr std::size_t Most = 16;
    return files > 2 && files <= Most && std::thread::hardware_concurrency() > 1;
}

std::size_t TEntryBatches::Parts(std::size_t files)
{
    // A second walk takes a core, and the files' readers share the others.
    return Apart(files) && std::thread::hardware_concurrency() >= 4 ? 2 : 1;
}

std::span<const TConfigEntry> TEntryBatches::Next(std::size_t part)
{
    if (!thread_.joinable()) {
        const std::size_t count = reader_.NextEntries(entries_);
        return {entries_.data(), count};
    }
    std::unique_lock lock(mutex_);
    TPart& taker = parts_[part];
    const std::size_t most = Room();
    if (taker.Held) {
        free_.push_back(std::move(taker.Held));
        // The reading goes on once half the part's room is free, so that
        // each wake-up is worth several batches.
        if (readingWaits_ && waitedFor_ == part && taker.Ready.size() <= most / 2) {
            readingWaits_ = false;
            room_.notify_one();
        }
    }
    if (taker.Ready.empty() && !ended_ && !stop_) {
        taker.Waits = true;
        // The reading may wait for room in another part: it goes on now.
        if (readingWaits_) {
            readingWaits_ = false;
            room_.notify_one();
        }
        ready_.wait(lock, [&] { return !taker.Ready.empty() || ended_ || stop_; });
        taker.Waits = false;
    }
    if (stop_)
        return {};
    if (!taker.Ready.empty()) {
        taker.Held = std::move(taker.Ready.front());
        taker.Ready.pop_front();
        return {taker.Held->Entries.data(), taker.Held->Count};
    }
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
    return {};
}

bool TEntryBatches::AnyWaits() const
{
    return std::any_of(parts_.begin(), parts_.end(), [](const TPart& part) { return part.Waits; });
}

std::unique_ptr<TEntryBatches::TBatch> TEntryBatches::FreeBatch()
{
    {
        const std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            std::unique_ptr<TBatch> batch = std::move(free_.back());
            free_.pop_back();
            return batch;
        }
    }
    return std::make_unique<TBatch>();
}

bool TEntryBatches::Deliver(std::size_t part, std::unique_ptr<TBatch>& batch)
{
    for (std::size_t i = 0; i < batch->Count; ++i) {
        TConfigEntry& entry = batch->Entries[i];
        entry.Address = {batch->Bytes.data() + batch->AddressAt[i], entry.Address.size()};
        entry.Data = {batch->Bytes.data() + batch->DataAt[i], entry.Data.size()};
    }
    std::unique_lock lock(mutex_);
    TPart& taker = parts_[part];
    const std::size_t most = Room();
    // A part's walk that waits for this file, while this part's walk is
    // slow to take its batches, could otherwise wait for ever: the reading
    // then goes on past the room of this part.
    if (!stop_ && taker.Ready.size() >= most && !AnyWaits()) {
        readingWaits_ = true;
        waitedFor_ = part;
        room_.wait(lock, [&] { return stop_ || taker.Ready.size() <= most / 2 || AnyWaits(); });
        readingWaits_ = false;
    }
    if (stop_)
        return false;
    taker.Ready.push_back(std::move(batch));
    // Woken once: the walk has a batch now, and waits no more for this file.
    const bool wake = std::exchange(taker.Waits, false);
    lock.unlock();
    if (wake)
        ready_.notify_all();
    return true;
}

void TEntryBatches::Read()
{
    const std::size_t parts = parts_.size();
    // Each part's batch being filled, and where in its bytes the stretch
    // of the entries read last was copied, if it was.
    std::vector<std::unique_ptr<TBatch>> open(parts);
    constexpr std::size_t NotCopied = SIZE_MAX;
    std::vector<std::size_t> copiedAt(parts, NotCopied);
    std::array<TConfigEntry, TConfigEntryReader::Batch> read;
    std::exception_ptr error;
    try {
        for (;;) {
            const std::size_t count = reader_.NextEntries(read);
            if (count == 0)
                break;
            // One call's entries lie in one stretch of bytes, one block's
            // lines or the one line that went on into the next, in the order
            // they came: copied whole into each part's batch that takes some.
            const char* from = read[0].Address.data();
            const TConfigEntry& last = read[count - 1];
            const char* to =
                std::max(last.Address.data() + last.Address.size(), last.Data.data() + last.Data.size());
            std::fill(copiedAt.begin(), copiedAt.end(), NotCopied);
            for (std::size_t i = 0; i < count; ++i) {
                const TConfigEntry& entry = read[i];
                const std::size_t part = parts == 1 ? 0 : PartOf(entry.Key, parts);
                if (!open[part]) {
                    open[part] = FreeBatch();
                    open[part]->Count = 0;
                    open[part]->Bytes.clear();
                }
                TBatch& batch = *open[part];
                if (copiedAt[part] == NotCopied) {
                    copiedAt[part] = batch.Bytes.size();
                    batch.Bytes.insert(batch.Bytes.end(), from, to);
                }
                batch.AddressAt[batch.Count] =
                    copiedAt[part] + static_cast<std::size_t>(entry.Address.data() - from);
                batch.DataAt[batch.Count] =
                    copiedAt[part] + static_cast<std::size_t>(entry.Data.data() - from);
                batch.Entries[batch.Count++] = entry;
                if (batch.Count == batch.Entries.size()) {
                    if (!Deliver(part, open[part]))
                        return;
                    copiedAt[part] = NotCopied;
                }
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    for (std::size_t part = 0; part < parts; ++part) {
        if (open[part] && open[part]->Count > 0 && !Deliver(part, open[part]))
            return;
    }
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
        error_ = error;
    }
    ready_.notify_all();
}
