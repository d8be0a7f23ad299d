#pragma once

#include "ConfigRows.h"

#include <cstddef>

// Puts rows in --diff's and --table's order: by address (byte order), then
// by occurrence. Without lines, an address's rows must come in the order of
// its occurrences, as a comparison makes them. They are split by their
// addresses' bytes, a byte at a time, until a part has at most `whole` rows,
// which are then sorted together; tests make it small.
void OrderByAddress(TConfigRows& rows, std::size_t whole = std::size_t {1} << 18);

// Puts rows in the order a reader of the last file meets them: those with a
// place in it by their line there, then the others by their line in the
// first file that has them. Returns how many have a place. Rows with lines
// only; split and sorted as OrderByAddress does.
std::size_t OrderByLastFile(TConfigRows& rows, std::size_t whole = std::size_t {1} << 18);
