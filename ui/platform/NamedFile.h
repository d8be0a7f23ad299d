#pragma once

#include <QString>

#include <filesystem>

// A file named as the system names it and as the user sees it.
struct TNamedFile {
    std::filesystem::path Path;
    QString Name;
};
