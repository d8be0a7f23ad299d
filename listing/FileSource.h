#pragma once

#include "ByteSource.h"

#include <cstdint>
#include <filesystem>
#include <memory>

// A regular file opened for reading only: never created, truncated or
// written. Anything else (missing, a directory, a FIFO, a socket, a device, a
// name the system rejects) does not open, because a FIFO would block the
// caller until a writer came and a device may never end. For the same reason
// no more is read than the file held when it was opened: a file that another
// program keeps appending to still comes to an end.
class TFileSource final : public TByteSource {
public:
    // Returns null when the file cannot be opened; the reason is not kept.
    static std::unique_ptr<TFileSource> Open(const std::filesystem::path& fileName);

    ~TFileSource() override;
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;

    std::ptrdiff_t Read(char* buffer, std::size_t size) override;
    std::uint64_t Size() const override { return size_; }

private:
#ifdef _WIN32
    using THandle = void*;
#else
    using THandle = int;
#endif
    TFileSource(THandle handle, std::uint64_t size) : handle_(handle), size_(size), remaining_(size)
    {
    }

    THandle handle_;
    std::uint64_t size_;
    std::uint64_t remaining_;
};
