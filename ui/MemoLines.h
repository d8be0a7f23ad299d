#pragma once

#include "LineList.h"

#include <string>
#include <string_view>

class TMemo;

// A box's line list. Between BeginUpdate and EndUpdate the lines are
// gathered and reach the box in a few large appends, since one call into the
// editor per line is slow; outside an update each Add reaches it at once.
class TMemoLines final : public TLineList {
public:
    explicit TMemoLines(TMemo& memo) : memo_(memo) { }

    void Clear();
    // Appends the line and a line break. The bytes are shown one character
    // each in the ANSI code page; an LF inside a line shows as a line break.
    void Add(std::string_view line) override;
    void BeginUpdate();
    void EndUpdate();
    // Within an update, hands what has been gathered to the box now, so that
    // it shows while a long load goes on. `share` is the part of the whole
    // load listed so far, 0 when not known; from it the box makes room for
    // the rest at once instead of growing step by step.
    void Flush(double share = 0);

private:
    TMemo& memo_;
    std::string pending_; // the lines' own bytes, each followed by LF
    int updates_ = 0;
};
