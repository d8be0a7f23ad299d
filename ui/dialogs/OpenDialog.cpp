/*
 * Runs a file chooser modally and writes FileName and FileNames only once a name is accepted; a
 * cancel or an empty selection returns false and leaves both as they were.
 */
#include "dialogs/OpenDialog.h"

#include <QFile>
#include <QFileDialog>

bool TOpenDialog::Execute()
{
    QFileDialog dialog(owner_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(Several ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    if (!Title.isEmpty())
        dialog.setWindowTitle(Title);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    FileName = files.front();
    FileNames = files;
    return true;
}
