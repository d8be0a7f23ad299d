#pragma once

#include "LineList.h"

#include <cstddef>

// Counts and touches every entry and keeps none, so that a pass into it
// costs what the listing core itself costs.
class TCountingList final : public TLineList {
public:
    void Add(std::string_view line) override
    {
        ++Count;
        Bytes += line.size();
        if (!line.empty())
            Touch += static_cast<unsigned char>(line.front()) ^ static_cast<unsigned char>(line.back());
    }
    std::size_t Count = 0;
    std::size_t Bytes = 0;
    std::size_t Touch = 0;
};
