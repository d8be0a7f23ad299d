#include "platform/SavedFile.h"

#include <cerrno>
#include <system_error>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {
QString SystemReason(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}
} // namespace

bool TSavedFile::Open()
{
    return open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 TSavedFile::writeData(const char* data, qint64 length)
{
    errno = 0;
    const qint64 written = QSaveFile::writeData(data, length);
    if (written != length && reason_.isEmpty())
        reason_ = errno != 0 ? SystemReason(errno) : errorString();
    return written;
}

bool TSavedFile::Commit()
{
    if (!reason_.isEmpty()) {
        cancelWriting();
        return false;
    }
#ifdef Q_OS_WIN
    // The file has a system handle, not a C library one, which commit()
    // flushes; Windows takes a disk's room at the write, which would have
    // failed already.
    const bool synced = true;
#else
    // A file system that takes its room only as it writes the data out (ext4,
    // XFS, NFS) fails here, not at the write.
    const bool synced = fsync(handle()) == 0;
#endif
    if (!synced) {
        reason_ = SystemReason(errno);
        cancelWriting();
        return false;
    }
    return commit();
}
