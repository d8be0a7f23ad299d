#pragma once

#include "platform/NamedFile.h"

#include <vector>

// A comparison made without a window, as --diff and --table ask for it.
struct TBatchJob {
    enum TKind { Diff, Table, TableAll } Kind;
    std::vector<TNamedFile> Files;
};

// Opens the job's files, compares them and writes their rows to standard
// output in the job's format; returns the exit status: 0 for no
// difference, 1 for some, 2 when a file cannot be read or the output cannot
// be written, the reason said on standard error.
int RunBatch(const TBatchJob& job);
