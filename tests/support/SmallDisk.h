#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#ifdef __linux__
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#endif

// A folder whose writes run out of room once it is filled: a small file
// system of its own where the test may mount one (as root); otherwise this
// process's limit on a file's size, under which a write past it fails as a
// full disk's does. Files written before the filling are whole.
class TSmallDisk {
public:
    explicit TSmallDisk(const std::filesystem::path& folder) : folder_(folder)
    {
        std::filesystem::create_directories(folder);
#ifdef __linux__
        mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
#endif
    }
    ~TSmallDisk()
    {
#ifdef __linux__
        if (limited_) {
            setrlimit(RLIMIT_FSIZE, &former_);
            signal(SIGXFSZ, SIG_DFL);
        }
        if (mounted_) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
            umount2(folder_.c_str(), MNT_DETACH);
        }
#endif
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    // Leaves room for `free` more bytes, a multiple of 4096 (the file
    // system counts whole pages); false where there is no way to.
    bool Fill(std::size_t free)
    {
#ifdef __linux__
        if (mounted_) {
            // Blocks of a page: the file system counts whole pages.
            std::ofstream filler(folder_ / "filler", std::ios::binary);
            const std::string page(4096, 'f');
            while (filler.write(page.data(), static_cast<std::streamsize>(page.size())) && filler.flush()) { }
            filler.close();
            std::filesystem::resize_file(
                folder_ / "filler", std::filesystem::file_size(folder_ / "filler") - free);
            return true;
        }
        if (getrlimit(RLIMIT_FSIZE, &former_) != 0)
            return false;
        signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        rlimit limit = former_;
        limit.rlim_cur = free;
        limited_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        return limited_;
#else
        (void)free;
        return false;
#endif
    }
    // Whether it is a file system of its own, which holds a file "filler".
    bool Mounted() const
    {
        return mounted_;
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    bool limited_ = false;
#ifdef __linux__
    rlimit former_ {};
#endif
};
