#include "FileSource.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <limits>
#include <system_error>

namespace {
// A name holding NUL would be cut short by the system and name another file.
bool IsUsableName(const std::filesystem::path::string_type& name)
{
    using TChar = std::filesystem::path::value_type;
    return !name.empty() && name.find(TChar {}) == std::filesystem::path::string_type::npos;
}

// The system's words for an error, begun in lower case as the program's
// own reasons are.
std::string SystemReason(const std::error_code& error)
{
    std::string reason = error.message();
    if (!reason.empty())
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return reason;
}

// Why a name names no regular file, said before the file is opened; empty
// when it does. Only a missing file, a folder and another kind of file have
// words of the program's own.
std::string WhyNotARegularFile(const std::filesystem::path& fileName)
{
    if (!IsUsableName(fileName.native()))
        return "not a name the system takes";
    std::error_code error;
    const auto status = std::filesystem::status(fileName, error);
    if (status.type() == std::filesystem::file_type::not_found &&
        error == std::errc::no_such_file_or_directory)
        return "no such file";
    if (error)
        return SystemReason(error);
    if (std::filesystem::is_directory(status))
        return "a folder, not a file";
    if (!std::filesystem::is_regular_file(status))
        return "not a regular file";
    return {};
}
} // namespace

std::unique_ptr<TFileSource> TFileSource::Open(const std::filesystem::path& fileName)
{
    std::string ignored;
    return Open(fileName, ignored);
}

std::ptrdiff_t TFileSource::EndedShort()
{
    shrank_ = true;
    failure_ = "ended at byte " + std::to_string(size_ - remaining_) + " of the " + std::to_string(size_) +
        " it held when opened: it shrank while it was read";
    return -1;
}

#ifdef _WIN32

std::unique_ptr<TFileSource> TFileSource::Open(const std::filesystem::path& fileName, std::string& reason)
{
    reason = WhyNotARegularFile(fileName);
    if (!reason.empty())
        return nullptr;
    // Others may go on writing the file while we read it, as an editor does.
    HANDLE handle = ::CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Said by Windows as "The system cannot open the file."
        reason = error == ERROR_TOO_MANY_OPEN_FILES
            ? "too many open files"
            : SystemReason(std::error_code(static_cast<int>(error), std::system_category()));
        return nullptr;
    }
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open at all;
    // this keeps out pipes, consoles and devices.
    LARGE_INTEGER size {};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileSizeEx(handle, &size)) {
        ::CloseHandle(handle);
        reason = "not a regular file";
        return nullptr;
    }
    return std::unique_ptr<TFileSource>(new TFileSource(handle, static_cast<std::uint64_t>(size.QuadPart)));
}

std::unique_ptr<TFileSource> TFileSource::OpenFileOrPipe(
    const std::filesystem::path& fileName, std::string& reason)
{
    // A named pipe (\\.\pipe\NAME) is no file of the disk; its handle reads
    // as a pipe does.
    if (fileName.native().rfind(L"\\\\.\\pipe\\", 0) == 0) {
        HANDLE handle = ::CreateFileW(
            fileName.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            reason =
                SystemReason(std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
            return nullptr;
        }
        return std::unique_ptr<TFileSource>(new TFileSource(handle, 0));
    }
    return Open(fileName, reason);
}

std::unique_ptr<TFileSource> TFileSource::OpenStandardInput(std::string& reason)
{
    HANDLE handle = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetStdHandle(STD_INPUT_HANDLE), ::GetCurrentProcess(),
            &handle, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        reason = "no standard input";
        return nullptr;
    }
    LARGE_INTEGER size {};
    const bool disk = ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileSizeEx(handle, &size);
    return std::unique_ptr<TFileSource>(
        new TFileSource(handle, disk ? static_cast<std::uint64_t>(size.QuadPart) : 0));
}

TFileSource::~TFileSource()
{
    ::CloseHandle(handle_);
}

std::ptrdiff_t TFileSource::Read(char* buffer, std::size_t size)
{
    // ReadFile takes a DWORD count, so one read asks for at most 2 GiB,
    // clear of its limit; the reader asks again for the rest.
    const auto want = static_cast<DWORD>(
        std::min<std::uint64_t>({size, remaining_, std::numeric_limits<DWORD>::max() / 2}));
    if (want == 0)
        return 0;
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer, want, &got, nullptr)) {
        failure_ = SystemReason(std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
        return -1;
    }
    if (got == 0 && remaining_ != Unknown)
        return EndedShort();
    if (remaining_ != Unknown)
        remaining_ -= got;
    return static_cast<std::ptrdiff_t>(got);
}

#else

namespace {
bool IsRegular(const struct stat& status)
{
    return S_ISREG(status.st_mode);
}

// Calls `call` again while a signal interrupts it.
template<typename TCall> auto RetryOnSignal(TCall call)
{
    auto result = call();
    while (result < 0 && errno == EINTR)
        result = call();
    return result;
}
} // namespace

std::unique_ptr<TFileSource> TFileSource::Open(const std::filesystem::path& fileName, std::string& reason)
{
    const auto& name = fileName.native();
    // Checking before opening keeps devices from seeing an open at all; some
    // act on it. The check after opening closes the race with a rename.
    reason = WhyNotARegularFile(fileName);
    if (!reason.empty())
        return nullptr;
    struct stat status { };
    // O_NONBLOCK: should a FIFO be swapped in after the check, opening it
    // must not wait for a writer. It does nothing on a regular file.
    const int fd =
        RetryOnSignal([&] { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    if (fd < 0) {
        reason = SystemReason(std::error_code(errno, std::generic_category()));
        return nullptr;
    }
    if (::fstat(fd, &status) != 0 || !IsRegular(status)) {
        ::close(fd);
        reason = "not a regular file";
        return nullptr;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::unique_ptr<TFileSource>(new TFileSource(fd, static_cast<std::uint64_t>(status.st_size)));
}

std::unique_ptr<TFileSource> TFileSource::OpenFileOrPipe(
    const std::filesystem::path& fileName, std::string& reason)
{
    std::error_code error;
    if (IsUsableName(fileName.native()) && std::filesystem::is_fifo(fileName, error)) {
        const int fd =
            RetryOnSignal([&] { return ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); });
        struct stat status { };
        if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) {
            reason = fd < 0 ? SystemReason(std::error_code(errno, std::generic_category())) : "not a pipe";
            if (fd >= 0)
                ::close(fd);
            return nullptr;
        }
        return std::unique_ptr<TFileSource>(new TFileSource(fd, 0));
    }
    return Open(fileName, reason);
}

std::unique_ptr<TFileSource> TFileSource::OpenStandardInput(std::string& reason)
{
    const int fd = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    struct stat status { };
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        reason = SystemReason(std::error_code(errno, std::generic_category()));
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    if (S_ISDIR(status.st_mode)) {
        ::close(fd);
        reason = "a folder, not a file";
        return nullptr;
    }
    return std::unique_ptr<TFileSource>(
        new TFileSource(fd, IsRegular(status) ? static_cast<std::uint64_t>(status.st_size) : 0));
}

TFileSource::~TFileSource()
{
    ::close(handle_);
}

std::ptrdiff_t TFileSource::Read(char* buffer, std::size_t size)
{
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(
        {size, remaining_, static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max())}));
    if (want == 0)
        return 0;
    const ssize_t got = RetryOnSignal([&] { return ::read(handle_, buffer, want); });
    if (got < 0)
        failure_ = SystemReason(std::error_code(errno, std::generic_category()));
    else if (got == 0 && remaining_ != Unknown)
        return EndedShort();
    else if (remaining_ != Unknown)
        remaining_ -= static_cast<std::uint64_t>(got);
    return got;
}

#endif
