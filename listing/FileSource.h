#pragma once

#include "ByteSource.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

// A regular file opened for reading only: never created, truncated or
// written. Anything else (missing, a directory, a FIFO, a socket, a device, a
// name the system rejects) does not open, because a FIFO would block the
// caller until a writer came and a device may never end. For the same reason
// no more is read than the file held when it was opened: a file that another
// program keeps appending to still comes to an end. A file that ends before
// that, having shrunk, fails its last read: a listing ends there, a
// comparison is not made of part of a file. A file the system says is empty
// may still hold data made as it is read (/proc's): it is read to its end.
class TFileSource final : public TByteSource {
public:
    // Returns null when the file cannot be opened; the reason is not kept.
    static std::unique_ptr<TFileSource> Open(const std::filesystem::path& fileName);
    // Like Open, with the system's reason when the file does not open.
    static std::unique_ptr<TFileSource> Open(const std::filesystem::path& fileName, std::string& reason);

    // For a comparison without a window, whose files may come from another
    // program: a pipe or a FIFO as well as a regular file, read to its end
    // as it comes (a FIFO's opening waits for its writer, as the user who
    // named it expects); anything else as Open says.
    static std::unique_ptr<TFileSource> OpenFileOrPipe(
        const std::filesystem::path& fileName, std::string& reason);
    // The program's standard input, "-" on a command line: a regular file
    // as Open reads one, else read to its end.
    static std::unique_ptr<TFileSource> OpenStandardInput(std::string& reason);

    ~TFileSource() override;
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;

    std::ptrdiff_t Read(char* buffer, std::size_t size) override;
    std::uint64_t Size() const override { return size_; }
    std::string Failure() const override { return failure_; }
    bool Shrank() const override { return shrank_; }

private:
#ifdef _WIN32
    using THandle = void*;
#else
    using THandle = int;
#endif
    TFileSource(THandle handle, std::uint64_t size)
        : handle_(handle), size_(size), remaining_(size == 0 ? Unknown : size)
    {
    }
    // What a read that found the end before the size known at the opening
    // returns, saying so.
    std::ptrdiff_t EndedShort();

    static constexpr std::uint64_t Unknown = UINT64_MAX;
    THandle handle_;
    std::uint64_t size_;
    std::uint64_t remaining_; // Unknown: read to the end
    std::string failure_ = "cannot be read";
    bool shrank_ = false;
};
