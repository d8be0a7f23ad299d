/*
 * Runs a modal file chooser seeded from Title and FileName, stores the choice in FileName, and
 * converts a Qt file name to a filesystem path.
 */
#include "OpenDialog.h"

#include <QFile>
#include <QFileDialog>

bool TOpenDialog::Execute()
{
    QFileDialog dialog(owner_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!Title.isEmpty())
        dialog.setWindowTitle(Title);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    // Cancelling leaves FileName as it was, so the next call starts from the same file.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    FileName = files.front();
    return true;
}

std::filesystem::path ToPath(const QString& fileName)
{
#ifdef _WIN32
    return std::filesystem::path(fileName.toStdWString());
#else
    const QByteArray name = QFile::encodeName(fileName);
    return std::filesystem::path(std::string(name.constData(), static_cast<std::size_t>(name.size())));
#endif
}
