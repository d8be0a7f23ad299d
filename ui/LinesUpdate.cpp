#include "LinesUpdate.h"

#include <utility>

void TLinesUpdate::End()
{
    if (std::exchange(ended_, true))
        return;
    lines_.EndUpdate();
}

TLinesUpdate::~TLinesUpdate()
{
    if (ended_)
        return;
    try {
        lines_.EndUpdate();
    } catch (...) {
        // Out of memory while handing over the last chunk: the box keeps
        // what it had, and the exception already on its way is reported.
    }
}
