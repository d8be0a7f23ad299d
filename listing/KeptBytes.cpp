/*
 * Hands out bytes from heap pieces of at least 1 MiB, which stay put while pieces_ grows.
 */
#include "KeptBytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

std::string_view TKeptBytes::Keep(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    char* kept = Take(bytes.size());
    std::memcpy(kept, bytes.data(), bytes.size());
    return {kept, bytes.size()};
}

void TKeptBytes::Adopt(TKeptBytes&& other)
{
    // free_ still points into this object's own piece, though adopted ones now come last.
    for (std::unique_ptr<char[]>& piece : other.pieces_)
        pieces_.push_back(std::move(piece));
    other.pieces_.clear();
    // Otherwise a later Take on other would write into pieces owned here.
    other.free_ = nullptr;
    other.left_ = 0;
}

char* TKeptBytes::Take(std::size_t size)
{
    constexpr std::size_t Piece = std::size_t {1} << 20;
    if (size > left_) {
        // What is left of the last piece stays unused.
        const std::size_t pieceSize = std::max(Piece, size);
        // A 3 MiB request gets exactly 3 MiB, ending with left_ at 0.
        pieces_.emplace_back(new char[pieceSize]);
        free_ = pieces_.back().get();
        left_ = pieceSize;
    }
    char* taken = free_;
    free_ += size;
    left_ -= size;
    return taken;
}
