#pragma once

#include <string_view>

class TMemo;

// A box's line list, as a load fills it: emptied, then given the listed
// lines in a few large batches, since one call into the editor per line is
// slow.
class TMemoLines final {
public:
    explicit TMemoLines(TMemo& memo) : memo_(memo) { }
    TMemoLines(const TMemoLines&) = delete;
    TMemoLines& operator=(const TMemoLines&) = delete;

    void Clear();
    // Appends lines, each followed by LF. The bytes are shown one character
    // each in the ANSI code page; an LF inside a line shows as a line break.
    // `share` is the part of the whole load listed so far, 0 when not known:
    // from it the box makes room for the rest at once instead of growing
    // step by step.
    void AddLines(std::string_view lines, double share = 0);

private:
    TMemo& memo_;
};
