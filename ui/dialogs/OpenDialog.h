#pragma once

#include "platform/SystemPath.h"

#include <QString>
#include <QStringList>

class QWidget;

// The file-open dialog: one file, the typed name need not exist (or, when
// Several, one existing file or more), no filter,
// title, default extension or starting folder of its own. The platform's own
// dialog where there is one, unless the application asks for Qt's
// (Qt::AA_DontUseNativeDialogs), as the tests do to drive it. The last chosen
// full path is offered again at the next opening, for this run only.
class TOpenDialog {
public:
    explicit TOpenDialog(QWidget* owner) : owner_(owner) { }

    // Modal. True when the user accepted a name, which is then in FileName.
    bool Execute();

    QString FileName;
    // Whether several files may be chosen, all of them then in FileNames,
    // the first also in FileName.
    bool Several = false;
    QStringList FileNames;
    // The dialog's title, the platform's own when empty.
    QString Title;

private:
    QWidget* owner_;
};
