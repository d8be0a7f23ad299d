/*
 * Prints the listing or a table handed in: the user chooses the printer first, and only then does
 * a task go to the host.
 */
#include "form/Printing.h"

#include "boxes/LinkedBoxes.h"
#include "form/FeatureHost.h"

#include <QFileInfo>
#include <QPrinter>

void TPrinting::PrintListing()
{
    const QString shown = host_.Shown().Name;
    if (shown.isEmpty())
        return;
    // The bare name serves the job and the progress, the full one the page title.
    const QString name = QFileInfo(shown).fileName();
    const TListingLinks& links = host_.Linked().Links();
    // A part never passes on paper for the whole file.
    const QString title = host_.ShownWhole()
        ? shown
        : QStringLiteral("%1 (lu en partie : %2 premières lignes)").arg(shown).arg(links.FileLines());
    Print(ListingRows(*host_.Boxes()[0], links), name, title, name);
}

void TPrinting::Print(TPrintedRows rows, const QString& document, const QString& title, const QString& what)
{
    // On the heap because the task takes it over and still prints after this call returns.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(document);
    if (!host_.ChoosePrinter(*printer))
        return;
    host_.Begin(std::make_unique<TPrintTask>(host_.Window(), host_.Timing(), std::move(rows),
                    std::move(printer), title, what, replace_),
        {});
}
