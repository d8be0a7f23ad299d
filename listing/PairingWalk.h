#pragma once

#include "ComparisonOptions.h"
#include "ConfigEntryReader.h"
#include "ConfigRows.h"
#include "KeptBytes.h"

#include <cstddef>
#include <functional>
#include <span>

class TEntryBatches;

// The rows of the files' entries, paired by address and occurrence, in the
// order they were made: `Rows` says whether those on which the files agree
// are kept, `lines` whether their lines are; rows of the addresses that
// `ignored` names, when given, are not. The entries' views last only
// until their reader moves on: those that wait and the rows kept are copied
// into `kept`. With two files their entries are read from `files`; with
// more, from `batches`, of this part of the addresses. `more`, when given,
// is asked now and then and may stop the walk: the rows are then a part.
TConfigRows PairRows(std::span<TConfigEntryReader* const> files, std::span<TEntryBatches* const> batches,
    std::size_t part, const std::function<bool()>& more, TComparisonOptions::TRows which, bool lines,
    const TIgnoreList* ignored, TKeptBytes& kept);
