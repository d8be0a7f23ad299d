#pragma once

#include "door/Request.h"

#include <QKeyCombination>
#include <QString>

#include <optional>
#include <span>
#include <string>
#include <vector>

// What a window command does: asks the door for its request, or acts on the
// window at once: the zoom, a view that changes nothing a request works on,
// and quitting, a close that the door may hold off.
enum class TCommandAction { Ask, Zoom, Quit };

// A key of a command, with the zoom's steps for a zoom key: 1 larger, -1
// smaller, 0 back to the stored size.
struct TCommandKey {
    QKeyCombination Key;
    int Steps = 0;
};

// One of the main window's commands, declared once: what it does, its keys
// (which work wherever the window's focus is), its line in F1's list and its
// line in --help.
struct TWindowCommand {
    TCommandAction Action;
    std::optional<TRequest::TKind> Kind; // what an Ask asks
    std::vector<TCommandKey> Keys;
    const char* Listed; // F1's line, UTF-8
    const char* HelpKeys; // --help's name of the keys
    const char* HelpWords; // --help's words for what it does
};

// The main window's commands, in the order F1 and --help list them.
std::span<const TWindowCommand> WindowCommands();

// F1's list: each command's line.
QString KeyListText();

// --help's lines of the window's keys, aligned as its options are.
std::string HelpKeyLines();
