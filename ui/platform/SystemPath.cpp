/*
 * Turns a file name held by Qt into a path, through wide characters on Windows and encoded bytes
 * elsewhere.
 */
#include "platform/SystemPath.h"

#include <QFile>

std::filesystem::path ToPath(const QString& fileName)
{
#ifdef _WIN32
    return std::filesystem::path(fileName.toStdWString());
#else
    const QByteArray name = QFile::encodeName(fileName);
    return std::filesystem::path(std::string(name.constData(), static_cast<std::size_t>(name.size())));
#endif
}
