#pragma once

#include <QString>

#include <string>

// Has standard output and error reach the console the program was started
// from, in bytes as written. On Windows the program is a windowed one,
// which has no console of its own: unless its output goes to a file or a
// pipe, it writes to its parent's console, as UTF-8, with no CR added before
// each LF. Elsewhere nothing needs doing.
void UseParentConsole();

// A standard stream the program was started without (closed, as `>&-`
// leaves it) gets its number taken by /dev/null opened for reading only:
// otherwise the next file the program opens would get it, and the output
// meant for the stream would go into that file. Writes to it fail as they
// would have. Called first, before anything opens a file. Only Unix has
// such numbers to lose.
void HoldClosedStandardStreams();

// Whether standard output is a terminal, which shows colour (on Windows, a
// console, which is then told to).
bool StandardOutputIsATerminal();

// How trouble is said on the console, everywhere: "cfgview: WHAT: REASON"
// on standard error, WHAT a file's name as the user gave it and REASON the
// system's or the reader's words. Returns 2, the status of trouble.
int Refuse(const QString& what, const std::string& reason);

// Says that `what` could not be written, with the system's reason (errno)
// where it gave one.
void CannotWrite(const char* what);
