/*
 * On Windows, gives standard output and error the parent's console where they have no handle, and
 * makes both write line feeds unchanged; elsewhere it does nothing.
 */
#include "Console.h"

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {
bool HasHandle(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}
} // namespace

void UseParentConsole()
{
    const bool output = HasHandle(STD_OUTPUT_HANDLE);
    const bool error = HasHandle(STD_ERROR_HANDLE);
    // A stream that has a handle, such as one redirected to a file, keeps it.
    if ((!output || !error) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!output)
            (void)std::freopen("CONOUT$", "w", stdout);
        if (!error)
            (void)std::freopen("CONOUT$", "w", stderr);
        SetConsoleOutputCP(CP_UTF8);
    }
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
}
#else
void UseParentConsole()
{
}
#endif
