/*
 * Creates a uniquely named directory under the system's temporary path, writes files into it byte
 * for byte, and deletes the tree when the object is destroyed. The constructor either leaves path_
 * naming a directory it made itself or throws, so the other methods use path_ unchecked. Declare
 * it before anything that holds one of its files open.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <random>
#endif

// A fresh directory for one test's files, removed with everything in it.
class TTempDir {
public:
    TTempDir()
    {
        const auto base = std::filesystem::temp_directory_path();
#ifdef _WIN32
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            auto candidate = base / ("cfgview-test-" + std::to_string(random()));
            // False means the name already exists, so another number is tried rather than sharing
            // that directory.
            if (std::filesystem::create_directory(candidate))
                path_ = candidate;
        }
#else
        std::string pattern = (base / "cfgview-test-XXXXXX").string();
        // mkdtemp replaces the X's in pattern itself, which then holds the real name.
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
#endif
        if (path_.empty())
            throw std::runtime_error("cannot create a temporary directory");
    }
    ~TTempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const
    {
        return path_;
    }

    std::filesystem::path Write(const std::filesystem::path& name, std::string_view bytes) const
    {
        const auto file = path_ / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            throw std::runtime_error("cannot write " + file.string());
        return file;
    }

private:
    std::filesystem::path path_;
};
