#pragma once

#include "MemoLines.h"

// Ends an update however the scope is left, so that what was listed before
// an exception still reaches the box.
class TLinesUpdate {
public:
    explicit TLinesUpdate(TMemoLines& lines) : lines_(lines) { lines_.BeginUpdate(); }
    ~TLinesUpdate();
    TLinesUpdate(const TLinesUpdate&) = delete;
    TLinesUpdate& operator=(const TLinesUpdate&) = delete;

    // Ends the update now, on the way that did not fail, so that a failure
    // to hand over the last lines is reported like any other.
    void End();

private:
    TMemoLines& lines_;
    bool ended_ = false;
};
