#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// Copies of bytes whose text goes, in pieces that never move.
class TKeptBytes {
public:
    std::string_view Keep(std::string_view bytes);
    // Room for `size` bytes, which the caller fills.
    char* Take(std::size_t size);
    // Keeps what another kept, as long as this is kept.
    void Adopt(TKeptBytes&& other);

private:
    std::vector<std::unique_ptr<char[]>> pieces_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
};
