#pragma once

#include "ConfigRows.h"

#include <string>

// A row of two files as --diff writes it, fields separated by TAB, ended by
// LF:  ~ ADDRESS OLD NEW,  - ADDRESS OLD,  + ADDRESS NEW.
void AppendDifferenceLine(std::string& out, const TConfigRow& row);

// A row as --table writes it: the address, then each file's data, fields
// separated by TAB, ended by LF; \N for a file that has no such entry, which
// no escaped bytes can be.
void AppendTableLine(std::string& out, const TConfigRow& row);
