#pragma once

#include "ConfigListing.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <stdexcept>

// A configuration file for measuring: lines such as "1A2B 3F", up to a
// size or a count of lines, then the end marker, with the chosen line end.
// Removed again when it goes.
class TGeneratedFile {
public:
    static constexpr std::size_t NoLineLimit = std::numeric_limits<std::size_t>::max();

    TGeneratedFile(
        const std::filesystem::path& path, std::size_t targetBytes, std::size_t maxLines, const char* lineEnd)
        : path_(path)
    {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr)
            throw std::runtime_error("cannot write " + path.string());
        std::uint32_t state = 12345;
        char line[32];
        while (size_ < targetBytes && lines_ < maxLines) {
            state = state * 1664525u + 1013904223u;
            const int length =
                std::snprintf(line, sizeof line, "%04X %02X%s", state >> 16, (state >> 8) & 0xff, lineEnd);
            std::fwrite(line, 1, static_cast<std::size_t>(length), out);
            size_ += static_cast<std::size_t>(length);
            ++lines_;
        }
        const int length =
            std::fprintf(out, "%.*s%s", static_cast<int>(EndMarker.size()), EndMarker.data(), lineEnd);
        size_ += static_cast<std::size_t>(length);
        ++lines_;
        if (std::fclose(out) != 0)
            throw std::runtime_error("cannot write " + path.string());
    }
    ~TGeneratedFile() { std::remove(path_.c_str()); }
    TGeneratedFile(const TGeneratedFile&) = delete;
    TGeneratedFile& operator=(const TGeneratedFile&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::size_t Size() const { return size_; }
    // Lines in the file, the end marker included.
    std::size_t Lines() const { return lines_; }

private:
    std::filesystem::path path_;
    std::size_t size_ = 0;
    std::size_t lines_ = 0;
};
