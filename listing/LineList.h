#pragma once

#include <string_view>

// A list that a listing appends to: a box's line list, or a test's vector.
// The listing only ever appends, in file order.
class TLineList {
public:
    virtual ~TLineList() = default;
    // `line` is only valid during the call.
    virtual void Add(std::string_view line) = 0;
};
