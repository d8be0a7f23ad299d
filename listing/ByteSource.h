#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Where a TLineReader gets its bytes. The reader depends only on this, so a
// test can hand it a buffer or a source that fails on a chosen read.
class TByteSource {
public:
    virtual ~TByteSource() = default;

    // Fills at most `size` bytes of `buffer`. Returns how many were written,
    // 0 at the end of the data, or a negative number when the read failed.
    // A short read does not mean the end: the reader asks again until 0.
    virtual std::ptrdiff_t Read(char* buffer, std::size_t size) = 0;
    // How many bytes there are to read, as known when the source was
    // opened; 0 when that is not known.
    virtual std::uint64_t Size() const { return 0; }
    // Why the last read failed, in the system's words where it has some.
    virtual std::string Failure() const { return "cannot be read"; }
    // Whether it failed by ending before the size it had when it was
    // opened: it was changed while it was read.
    virtual bool Shrank() const { return false; }
};
