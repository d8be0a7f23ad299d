#pragma once

#include "platform/NamedFile.h"

#include "IgnoreList.h"

#include <string>
#include <vector>

// A comparison made without a window, as --diff, --table, --text and
// --git-diff ask for it.
struct TBatchJob {
    enum TKind { Diff, Table, TableAll, Text, GitDiff } Kind = Diff;
    // A file named "-" is standard input. None for --git-diff of a path
    // not merged.
    std::vector<TNamedFile> Files;
    enum class TFormat { Tsv, Jsonl } Format = TFormat::Tsv;
    // Nothing written: the exit status alone.
    bool Quiet = false;
    // Colour on a terminal (Auto: unless NO_COLOR is set and not empty).
    enum class TColour { Auto, Always, Never } Colour = TColour::Auto;
    TIgnoreList Ignored;
    // --git-diff's paths in the repository, old and new (they differ for a
    // rename), their bytes as git gave them (NameBytes).
    std::string OldPath;
    std::string NewPath;
};

// The name that stands for standard input.
inline constexpr const char* StandardInputName = "-";
// The name that git gives for the side of a file that is added or removed.
inline constexpr const char* NoFileName = "/dev/null";

// Opens the job's files, compares them and writes their rows to standard
// output in the job's format; returns the exit status: 0 for no
// difference, 1 for some (--diff and --table; --text and --git-diff 0
// either way), 2 when a file cannot be read or the output cannot be
// written, the reason said on standard error.
int RunBatch(const TBatchJob& job);
