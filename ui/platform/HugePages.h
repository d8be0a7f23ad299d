#pragma once

// A huge file fills the boxes with hundreds of megabytes, which the system
// hands over a 4 KB page at a time as they are first touched; on virtual
// machines each of those faults can cost microseconds, more than the load's
// own work. The C library can ask for 2 MB pages for its large blocks (the
// tunable glibc.malloc.hugetlb=1: madvise(MADV_HUGEPAGE) on each block it
// maps; see
// https://www.gnu.org/software/libc/manual/html_node/Memory-Allocation-Tunables.html),
// but reads that setting only as a program starts. So this starts the
// program again with it set, unless it is set already; it returns when the
// setting is in force or cannot be had (not the GNU C library, no /proc).
// Once the setting is in force, the environment is the user's own again, so
// that nothing the program starts inherits it.
void StartWithHugePages(char** argv);

// Whether the GNU C library of this version ("2.36") reads the tunable,
// which came in 2.35: an older one would only start the program twice.
bool ReadsHugePagesTunable(const char* libraryVersion);
