#pragma once

#ifndef _WIN32
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Names that are not regular files, for the tests of what does not open.
// Each throws when the system refuses to make it.

// A FIFO: opening it for reading would wait for a writer.
inline std::filesystem::path MakeFifo(const std::filesystem::path& path)
{
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo " + path.string());
    return path;
}

// A Unix socket, left bound to the name after its descriptor is closed.
inline std::filesystem::path MakeSocket(const std::filesystem::path& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!bound)
        throw std::runtime_error("bind " + path.string());
    return path;
}
#endif
