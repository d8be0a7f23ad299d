#pragma once

#include "ByteSource.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

// Bytes from memory, handed out in chunks of at most `chunk` bytes, with an
// optional read (counted from 1) that fails.
class TMemorySource final : public TByteSource {
public:
    static constexpr int NeverFails = 0;

    explicit TMemorySource(std::string bytes, std::size_t chunk = std::numeric_limits<std::size_t>::max(),
        int failingRead = NeverFails)
        : bytes_(std::move(bytes)), chunk_(chunk), failingRead_(failingRead)
    {
    }

    std::ptrdiff_t Read(char* buffer, std::size_t size) override
    {
        if (++reads_ == failingRead_)
            return -1;
        const std::size_t count = std::min({size, chunk_, bytes_.size() - delivered_});
        std::memcpy(buffer, bytes_.data() + delivered_, count);
        delivered_ += count;
        return static_cast<std::ptrdiff_t>(count);
    }
    std::uint64_t Size() const override { return bytes_.size(); }

    // How many bytes the reader was given before the end or the failure.
    std::size_t Delivered() const { return delivered_; }

private:
    std::string bytes_;
    std::size_t chunk_;
    int failingRead_;
    int reads_ = 0;
    std::size_t delivered_ = 0;
};
