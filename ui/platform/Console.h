#pragma once

// Has standard output and error reach the console the program was started
// from, in bytes as written. On Windows the program is a windowed one,
// which has no console of its own: unless its output goes to a file or a
// pipe, it writes to its parent's console, as UTF-8, with no CR added before
// each LF. Elsewhere nothing needs doing.
void UseParentConsole();
