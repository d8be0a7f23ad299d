#include "platform/Console.h"

#include <QByteArray>

#include <cerrno>
#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <initializer_list>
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
    if ((!output || !error) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!output)
            (void)std::freopen("CONOUT$", "w", stdout);
        if (!error)
            (void)std::freopen("CONOUT$", "w", stderr);
        SetConsoleOutputCP(CP_UTF8);
    }
    // A stream with nowhere to go (started from no console, output not
    // redirected) has no descriptor, which _setmode would take as a fault.
    for (std::FILE* stream : {stdout, stderr}) {
        if (const int descriptor = _fileno(stream); descriptor >= 0)
            (void)_setmode(descriptor, _O_BINARY);
    }
}

void HoldClosedStandardStreams()
{
}

bool StandardOutputIsATerminal()
{
    // A console, told to take the terminal's colour sequences as Windows
    // 10 consoles do; a file or a pipe has no console mode.
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return false;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
        SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}
#else
#include <fcntl.h>
#include <unistd.h>

bool StandardOutputIsATerminal()
{
    return isatty(STDOUT_FILENO) == 1;
}

void UseParentConsole()
{
}

void HoldClosedStandardStreams()
{
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        // The lowest free number is the one taken.
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF)
            (void)open("/dev/null", O_RDONLY);
    }
}
#endif

int Refuse(const QString& what, const std::string& reason)
{
    const QByteArray said =
        QStringLiteral("cfgview: %1: %2\n").arg(what, QString::fromStdString(reason)).toLocal8Bit();
    std::fwrite(said.constData(), 1, static_cast<std::size_t>(said.size()), stderr);
    std::fflush(stderr);
    return 2;
}

void CannotWrite(const char* what)
{
    const int error = errno;
    std::string said = std::string("cfgview: cannot write ") + what;
    if (error != 0)
        said += ": " + std::generic_category().message(error);
    said += '\n';
    std::fputs(said.c_str(), stderr);
}
