#include "platform/HugePages.h"

// Defines __GLIBC__ where it is the C library.
#include <cstdlib>

#include <cstdio>

#ifdef __GLIBC__
#include <gnu/libc-version.h>
#include <string>
#include <string_view>
#include <unistd.h>
#endif

#ifdef __GLIBC__
namespace {

constexpr const char* Tunables = "GLIBC_TUNABLES";
// The user's own GLIBC_TUNABLES, carried across the restart; its presence
// also tells the restarted program that it is the one.
constexpr const char* UsersTunables = "CFGVIEW_USERS_GLIBC_TUNABLES";

void RestoreUsersTunables(const char* users)
{
    // An empty GLIBC_TUNABLES sets nothing, just as none at all.
    if (*users == '\0')
        ::unsetenv(Tunables);
    else
        ::setenv(Tunables, users, 1);
    ::unsetenv(UsersTunables);
}

} // namespace
#endif

bool ReadsHugePagesTunable(const char* libraryVersion)
{
    int major = 0;
    int minor = 0;
    if (std::sscanf(libraryVersion, "%d.%d", &major, &minor) != 2)
        return false;
    return major > 2 || (major == 2 && minor >= 35);
}

void StartWithHugePages([[maybe_unused]] char** argv)
{
#ifdef __GLIBC__
    if (const char* users = std::getenv(UsersTunables); users != nullptr) {
        RestoreUsersTunables(users);
        return;
    }
    if (!ReadsHugePagesTunable(::gnu_get_libc_version()))
        return;
    constexpr std::string_view Setting = "glibc.malloc.hugetlb=1";
    const char* settings = std::getenv(Tunables);
    const std::string users = settings != nullptr ? settings : "";
    if (users.find(Setting) != std::string::npos)
        return;
    // Whatever else the user has set stays.
    const std::string wanted = users + (users.empty() ? "" : ":") + std::string(Setting);
    if (::setenv(UsersTunables, users.c_str(), 1) != 0 || ::setenv(Tunables, wanted.c_str(), 1) != 0) {
        RestoreUsersTunables(users.c_str());
        return;
    }
    ::execv("/proc/self/exe", argv);
    // Still here: the program goes on as it is, without the setting.
    RestoreUsersTunables(users.c_str());
#endif
}
