#pragma once

#include <QString>

#include <filesystem>
#include <string>

// A file named as the system names it and as the user sees it.
struct TNamedFile {
    std::filesystem::path Path;
    QString Name;
};

// The name's bytes as the system gave them, for output that must say them
// exactly: on Windows its UTF-8, elsewhere the path's own bytes, which need
// not be UTF-8 and whose decoded text would have lost those that are not.
inline std::string NameBytes(const TNamedFile& file)
{
#ifdef _WIN32
    return file.Name.toStdString();
#else
    return file.Path.native();
#endif
}
