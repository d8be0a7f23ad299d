#pragma once

#include <cstddef>

class TIgnoreList;

// How a comparison is made; each field's default is the window's.
struct TComparisonOptions {
    enum class TOrder {
        // As a window shows them: those with a place in the last (shown)
        // file first, by line, then the others (OrderByLastFile).
        ByLastFile,
        ByAddress, // OrderByAddress's, as --diff and --table write them
    };
    enum class TRows {
        Differing, // those on which the files do not all agree
        All,
    };
    // Sized to stay in a core's cache between its reading and its parsing.
    static constexpr std::size_t DefaultBlock = std::size_t {1} << 20;

    TOrder Order = TOrder::ByLastFile;
    TRows Rows = TRows::Differing;
    // Whether every cell's line is kept (see TConfigRows), which the
    // window's order needs and has whatever is asked.
    bool Lines = true;
    // More than two files are read each on a thread of its own and walked
    // in this many parts of their addresses, each on a thread of its own: 0
    // for as many as the machine's cores make worth it (TEntryBatches::Apart
    // and Parts); tests ask for some.
    std::size_t Parts = 0;
    // The bytes a file is read by at a time.
    std::size_t Block = DefaultBlock;
    // Addresses whose rows are left out, when given; kept by the caller.
    const TIgnoreList* Ignored = nullptr;
};
