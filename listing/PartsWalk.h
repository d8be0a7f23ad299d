#pragma once

#include "ConfigRows.h"
#include "KeptBytes.h"

#include <cstddef>
#include <functional>
#include <span>

class TEntryBatches;

// Walks one part of the addresses: its rows, their bytes kept in the
// `TKeptBytes` given, asking the function given whether to go on.
using TPartWalk =
    std::function<TConfigRows(std::size_t part, const std::function<bool()>& more, TKeptBytes& kept)>;

// The rows of each part of the addresses, each part walked on a thread of
// its own but the first, which is walked here; in the order of the parts,
// their bytes then kept in `kept`. An address's rows are all of one part,
// in the order of its occurrences. `more` is asked by one walk at a time,
// and once it has said to stop, every walk stops, as they do once one has
// failed; its failure is then thrown here.
TConfigRows WalkInParts(std::size_t parts, const std::function<bool()>& more,
    std::span<TEntryBatches* const> batches, TKeptBytes& kept, const TPartWalk& walkPart);
