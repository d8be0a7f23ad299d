#pragma once

#include <cstdint>

// Hears how far a reader has got, and may stop it. A long load uses it to
// show its progress and to let the user give up.
class TReadProgress {
public:
    virtual ~TReadProgress() = default;

    // Asked before each block is read: `done` bytes have been read so far,
    // of `size` (0 when the size was not known at open). Returning false
    // stops the reader, which then ends its data there as after a failed
    // read: the lines before it stand, and a line cut short is the last.
    virtual bool Continue(std::uint64_t done, std::uint64_t size) = 0;
};
