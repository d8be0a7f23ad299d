#pragma once

#include "ConfigListing.h"

#include <string>

// A list kept as one contiguous byte buffer, entries ended by LF.
class TBufferList final : public TLineList {
public:
    void Add(std::string_view line) override
    {
        Text.append(line);
        Text.push_back('\n');
    }
    std::string Text;
};
