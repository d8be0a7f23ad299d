#pragma once

#include "ByteSource.h"

#include <filesystem>
#include <memory>

// A regular file opened for reading only: never created, truncated or
// written. Anything else (missing, a directory, a FIFO, a device, a name the
// system rejects) does not open, because a FIFO would block the caller until
// a writer came and a device may never end.
class TFileSource final : public TByteSource {
public:
    // Returns null when the file cannot be opened; the reason is not kept.
    static std::unique_ptr<TFileSource> Open(const std::filesystem::path& fileName);

    ~TFileSource() override;
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;

    std::ptrdiff_t Read(char* buffer, std::size_t size) override;

private:
#ifdef _WIN32
    using THandle = void*;
#else
    using THandle = int;
#endif
    explicit TFileSource(THandle handle) : handle_(handle)
    {
    }

    THandle handle_;
};
