/*
 * Passes a load's emptying and its non-empty batches to the box.
 */
#include "boxes/MemoLines.h"

#include "boxes/Memo.h"

void TMemoLines::Clear()
{
    memo_.ClearAll();
}

void TMemoLines::AddLines(std::string_view lines, double share)
{
    if (!lines.empty())
        memo_.AppendLines(lines, share);
}
