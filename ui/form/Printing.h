#pragma once

#include "tasks/PrintTask.h"

#include <QString>

class TFeatureHost;

// Printing, of the listing (Ctrl+P) or of another table such as the
// comparison's: the print dialog, then a print task through the door.
class TPrinting {
public:
    // `replace` puts a printed PDF in the place of the file asked for; the
    // window's, which tests make fail.
    TPrinting(TFeatureHost& host, const TReplaceFile& replace) : host_(host), replace_(replace) { }

    // The shown file's lines, with their numbers, addresses and data;
    // nothing when no file is shown.
    void PrintListing();
    // A table, after the print dialog: `document` names the job, `title`
    // heads each page, `what` is what the progress says is printed.
    void Print(TPrintedRows rows, const QString& document, const QString& title, const QString& what);

private:
    TFeatureHost& host_;
    const TReplaceFile& replace_;
};
