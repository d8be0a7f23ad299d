#pragma once

#include <QSaveFile>
#include <QString>

// A new file written beside the one it replaces, made for it alone under a
// name nobody can guess (never through a link left there), with the old
// file's permissions, and renamed over it only once it is whole and on the
// disk: QSaveFile, with what Qt 6.4's lacks. Its commit() takes a write
// that a full disk cut short, a failed last flush and a failed sync for
// success and renames a short or empty file over the old one; here every
// write goes straight to the system (no buffer left to flush), a write cut
// short fails the file, and the file is synced before the rename.
class TSavedFile : public QSaveFile {
public:
    using QSaveFile::QSaveFile;

    // Opens it for writing, unbuffered.
    bool Open();
    // Puts it in the old file's place, or leaves the old file as it was
    // and says why in Reason().
    bool Commit();
    QString Reason() const { return reason_.isEmpty() ? errorString() : reason_; }

protected:
    qint64 writeData(const char* data, qint64 length) override;

private:
    QString reason_; // the system's, for the first write that failed
};
