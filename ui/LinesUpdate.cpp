#include "LinesUpdate.h"

TLinesUpdate::~TLinesUpdate()
{
    try {
        lines_.EndUpdate();
    } catch (...) {
        // Out of memory while handing over the last chunk: the box keeps
        // what it had, and the exception already on its way is reported.
    }
}
