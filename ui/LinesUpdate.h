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

private:
    TMemoLines& lines_;
};
