#pragma once

// A huge file fills the boxes with hundreds of megabytes, which the system
// hands over a 4 KB page at a time as they are first touched; on virtual
// machines each of those faults can cost microseconds, more than the load's
// own work. The C library can ask for 2 MB pages for its large blocks, but
// reads that setting only as a program starts. So this starts the program
// again with it set, unless it is set already; it returns when the setting
// is in force or cannot be had (not the GNU C library, no /proc).
void StartWithHugePages(char** argv);
