#include "HugePages.h"

// Defines __GLIBC__ where it is the C library.
#include <cstdlib>

#ifdef __GLIBC__
#include <string>
#include <string_view>
#include <unistd.h>
#endif

void StartWithHugePages([[maybe_unused]] char** argv)
{
#ifdef __GLIBC__
    constexpr std::string_view Setting = "glibc.malloc.hugetlb=1";
    const char* settings = std::getenv("GLIBC_TUNABLES");
    std::string wanted = settings != nullptr ? settings : "";
    if (wanted.find(Setting) != std::string::npos)
        return;
    // Whatever else the user has set stays.
    wanted += wanted.empty() ? "" : ":";
    wanted += Setting;
    if (::setenv("GLIBC_TUNABLES", wanted.c_str(), 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    // Still here: the program goes on as it is. The setting stays in the
    // environment, so that nothing tries again.
#endif
}
