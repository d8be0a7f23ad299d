#pragma once

#include <QString>

#include <filesystem>

// The path that a name shown to the user (from a dialog, the command line,
// a drop) stands for, in the system's encoding.
std::filesystem::path ToPath(const QString& fileName);
