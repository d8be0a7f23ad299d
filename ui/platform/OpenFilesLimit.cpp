#include "platform/OpenFilesLimit.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

void RaiseOpenFilesLimit()
{
#ifndef _WIN32
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
        return;
    const rlim_t first = limit.rlim_cur;
    limit.rlim_cur = limit.rlim_max;
    // An unlimited hard limit is still bounded by the kernel's (a million by
    // default); refused, the limit stays as it was, and too many files say so.
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0 && first < (rlim_t {1} << 20)) {
        limit.rlim_cur = rlim_t {1} << 20;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
#endif
}
