#include "PairingWalk.h"

#include "EntryBatches.h"
#include "IgnoreList.h"
#include "ShortBytes.h"
#include "WaitingTable.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace {
// One of each file's: an array when they are known to be few.
template<std::size_t Fixed, typename T> struct PerFile : std::vector<T> {
    explicit PerFile(std::size_t count) : std::vector<T>(count) { }
};
template<std::size_t Fixed, typename T>
requires(Fixed != 0) struct PerFile<Fixed, T> : std::array<T, Fixed> {
    explicit PerFile(std::size_t) : std::array<T, Fixed> {} { }
};

// PairRows's walk; `Fixed`, unless 0, is how many files there are.
template<std::size_t Fixed>
TConfigRows FindRows(std::span<TConfigEntryReader* const> files, std::span<TEntryBatches* const> batches,
    std::size_t part, const std::function<bool()>& more, TComparisonOptions::TRows which, bool lines,
    const TIgnoreList* ignored, TKeptBytes& kept)
{
    const std::size_t count = Fixed != 0 ? Fixed : files.size();
    // Asked once in so many steps of the side-by-side walk.
    constexpr std::size_t AskEvery = 1 << 16;
    std::size_t untilAsked = AskEvery;
    const auto goOn = [&] {
        if (!more || --untilAsked > 0)
            return true;
        untilAsked = AskEvery;
        return more();
    };
    const bool all = which == TComparisonOptions::TRows::All;
    TConfigRows rows(count, lines);
    const auto made = [&](std::string_view address, std::span<const TConfigCell> cells) {
        if ((all || !AllAgree(cells)) && (ignored == nullptr || !ignored->Ignores(address)))
            rows.Add(kept, address, cells);
    };
    TWaiting<Fixed> waiting(kept, count);
    // On the stack for a few files.
    PerFile<Fixed, const TConfigEntry*> current(count);
    PerFile<Fixed, TConfigCell> cells(count);
    PerFile<Fixed, char> live(count);
    PerFile<Fixed, char> moved(count); // in the step under way
    // With more than two files, each file's next entries are read a batch
    // at a time, so that the places of those of the last file in the
    // waiting table are asked for some steps before they are needed: side
    // by side, the other files' entries are mostly of the same addresses.
    // Two files' table stays in the cache the most, where asking ahead only
    // costs (measured on the 100 MB file and edited copies of it).
    constexpr bool Ahead = Fixed != 2;
    struct TAhead {
        std::span<const TConfigEntry> Entries;
        std::size_t At = 0;
    };
    constexpr std::size_t Lead = 48;
    PerFile<Fixed, TAhead> ahead(Ahead ? count : 0);
    PerFile<Fixed, TConfigEntry> one(Ahead ? 0 : count);
    std::size_t going = count;
    // Inlined: called for each file at each step, where the calls cost a
    // tenth of the instructions of a walk of four files. A GNU attribute:
    // the standard's place for one on a lambda came with C++23.
    const auto next = [&](std::size_t file) __attribute__((always_inline))
    {
        if constexpr (!Ahead) {
            if (files[file]->NextEntry(one[file])) {
                current[file] = &one[file];
                return;
            }
            live[file] = 0;
            --going;
            return;
        }
        TAhead& batch = ahead[file];
        const bool led = file + 1 == count;
        if (batch.At == batch.Entries.size()) {
            batch.At = 0;
            batch.Entries = batches[file]->Next(part);
            if (batch.Entries.empty()) {
                live[file] = 0;
                --going;
                return;
            }
            for (std::size_t i = 0; led && i < std::min(Lead, batch.Entries.size()); ++i)
                waiting.Prefetch(batch.Entries[i]);
        }
        if (led && batch.At + Lead < batch.Entries.size())
            waiting.Prefetch(batch.Entries[batch.At + Lead]);
        if (led && batch.At + Lead / 2 < batch.Entries.size())
            waiting.PrefetchWaiting(batch.Entries[batch.At + Lead / 2]);
        current[file] = &batch.Entries[batch.At++];
    };
    for (std::size_t file = 0; file < count; ++file) {
        live[file] = 1;
        next(file);
    }
    while (going > 0) {
        if (!goOn())
            return rows;
        // Side by side, as versions of a file mostly are: the entries are
        // the same address's next occurrences, compared at once, or, where
        // earlier ones of that address wait (in the files that one lacks),
        // each file's moves up its list by one.
        if (going == count) {
            const std::string_view address = current[0]->Address;
            bool same = true;
            for (std::size_t file = 1; file < count && same; ++file)
                same = TWaiting<Fixed>::SameAddress(*current[file], *current[0]);
            if (same) {
                if (!waiting.Shift(current, made)) {
                    bool agree = true;
                    for (std::size_t file = 1; file < count; ++file)
                        agree = agree && ShortBytes::Same(current[file]->Data, current[0]->Data);
                    if ((all || !agree) && (ignored == nullptr || !ignored->Ignores(address))) {
                        for (std::size_t file = 0; file < count; ++file)
                            cells[file] = {current[file]->Data, current[file]->Line};
                        rows.Add(kept, address, cells);
                    }
                }
                for (std::size_t file = 0; file < count; ++file)
                    next(file);
                continue;
            }
        }
        // A file that is behind the others catches up one entry at a time.
        // Those at the same address are past the row it caught up on (the
        // others have one more of that address, as after an occurrence
        // removed from it): they go on with it, each entry waiting for the
        // next row, so that all are side by side again.
        bool caught = false;
        for (std::size_t file = 0; file < count; ++file)
            moved[file] = 0;
        for (std::size_t file = count; file-- > 0;) {
            if (!live[file] || moved[file] || !waiting.CatchUp(file, *current[file], made))
                continue;
            caught = true;
            moved[file] = 1;
            for (std::size_t other = 0; other < count; ++other) {
                if (live[other] && !moved[other] &&
                    TWaiting<Fixed>::SameAddress(*current[other], *current[file])) {
                    waiting.Add(other, *current[other], made);
                    moved[other] = 1;
                }
            }
        }
        if (caught) {
            for (std::size_t file = 0; file < count; ++file) {
                if (moved[file])
                    next(file);
            }
            continue;
        }
        // An entry of each that the others have not had: all wait.
        for (std::size_t file = 0; file < count; ++file) {
            if (live[file]) {
                waiting.Add(file, *current[file], made);
                next(file);
            }
        }
    }
    waiting.ForEachLeft(made);
    return rows;
}
} // namespace

TConfigRows PairRows(std::span<TConfigEntryReader* const> files, std::span<TEntryBatches* const> batches,
    std::size_t part, const std::function<bool()>& more, TComparisonOptions::TRows which, bool lines,
    const TIgnoreList* ignored, TKeptBytes& kept)
{
    // A few files, the usual cases, with loops the compiler unrolls.
    switch (files.size()) {
    case 2:
        return FindRows<2>(files, batches, part, more, which, lines, ignored, kept);
    case 3:
        return FindRows<3>(files, batches, part, more, which, lines, ignored, kept);
    case 4:
        return FindRows<4>(files, batches, part, more, which, lines, ignored, kept);
    default:
        return FindRows<0>(files, batches, part, more, which, lines, ignored, kept);
    }
}
