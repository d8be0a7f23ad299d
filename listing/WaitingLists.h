#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The lists of entries that wait at an address, as the waiting table keeps
// them (WaitingTable.h).
namespace WaitingLists {
struct THead {
    std::uint32_t First = UINT32_MAX;
    std::uint32_t Last = UINT32_MAX;
    std::uint32_t Count = 0;
};
// For many files, an address's lists are only those of the files that
// have entries waiting there, in no order: a head for every file of
// every address that waits took files x addresses (hundreds of files
// whose addresses all differ, gigabytes).
struct TFileHead {
    std::uint32_t File;
    THead Head;
};
// The lists of an address's files that wait: most often one, held in
// place, so that an address of a file of its own takes no allocation.
class TSparse {
public:
    TSparse() = default;
    TSparse(const TSparse&) = delete;
    TSparse& operator=(const TSparse&) = delete;
    ~TSparse()
    {
        if (capacity_ > 1)
            delete[] many_;
    }

    TFileHead* begin() { return capacity_ > 1 ? many_ : &one_; }
    TFileHead* end() { return begin() + size_; }
    const TFileHead* begin() const { return capacity_ > 1 ? many_ : &one_; }
    const TFileHead* end() const { return begin() + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    TFileHead& operator[](std::size_t i) { return begin()[i]; }
    TFileHead& back() { return begin()[size_ - 1]; }
    void pop_back() { --size_; }
    void push_back(const TFileHead& head)
    {
        if (size_ == capacity_) {
            const std::uint32_t capacity = std::max<std::uint32_t>(capacity_ * 2, 4);
            auto* grown = new TFileHead[capacity];
            std::copy(begin(), end(), grown);
            if (capacity_ > 1)
                delete[] many_;
            many_ = grown;
            capacity_ = capacity;
        }
        begin()[size_++] = head;
    }

private:
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 1;
    union {
        TFileHead one_ {};
        TFileHead* many_;
    };
};
} // namespace WaitingLists
