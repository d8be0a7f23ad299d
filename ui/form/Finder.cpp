/*
 * Finds text and goes to a line or an address in the box that last had the focus. The find dialog
 * does not search by itself: it asks the door, whose request comes back to Find, and Find keeps
 * the settings that FindAgain repeats in either direction. A search is a long task, so its outcome
 * is handled in a callback, while going to a place is done at once through the links between the
 * boxes.
 */
#include "form/Finder.h"

#include "boxes/LinkedBoxes.h"
#include "boxes/Memo.h"
#include "dialogs/FindDialog.h"
#include "dialogs/GoToDialog.h"
#include "dialogs/WindowPlace.h"
#include "form/FeatureHost.h"
#include "tasks/SearchTask.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QScreen>

TFinder::TFinder(TFeatureHost& host) : QObject(&host.Window()), host_(host)
{
}

void TFinder::ShowFind()
{
    if (find_ == nullptr) {
        // Made once and connected once, so that one press asks for one search however often the
        // dialog is opened.
        find_ = new TFindDialog(&host_.Window());
        connect(find_, &TFindDialog::FindNext, this, [this] {
            host_.Ask({TRequest::Find, find_->Search()});
        });
    }
    find_->Open();
    ClearOfCaret(*find_);
}

void TFinder::ClearOfCaret(QWidget& dialog) const
{
    const QScreen* screen = host_.Window().screen();
    if (screen == nullptr)
        return;
    // A window not yet shown has no frame: the main window's stands for it.
    QRect frame = dialog.frameGeometry();
    if (!dialog.isVisible()) {
        const QWidget& owner = host_.Window();
        // The owner's centre less half the dialog's size gives the top left corner: a 200 by 100
        // dialog around (600, 400) starts at (500, 350), before the borders widen it.
        frame =
            QRect(owner.geometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2), dialog.size())
                .marginsAdded(FrameBorders(owner));
    }
    const QRect placed =
        PlaceClearOf(host_.Searched()->CaretRowOnScreen(), frame, screen->availableGeometry());
    // A visible dialog already clear of the caret's row stays put; a hidden one is moved in any
    // case, as its frame was only worked out here.
    if (placed != frame || !dialog.isVisible())
        dialog.move(placed.topLeft());
}

void TFinder::FindAgain(bool down)
{
    if (!lastSearch_) {
        ShowFind();
        return;
    }
    TSearch search = *lastSearch_;
    search.Down = down;
    Find(search);
}

void TFinder::Find(const TSearch& search)
{
    // Nothing is kept of an empty search, so F3 still repeats the one before.
    if (search.Text.isEmpty())
        return;
    lastSearch_ = search;
    // Held for the callback: the focus may have moved to another box by the time the search ends.
    TMemo* box = host_.Searched();
    auto task = std::make_unique<TSearchTask>(host_.Window(), host_.Timing(), *box, search);
    TSearchTask* searching = task.get();
    host_.Begin(std::move(task), [this, box, searching, text = search.Text] {
        TLinkedBoxes& linked = host_.Linked();
        if (const auto found = searching->Found()) {
            box->Select(*found);
            linked.Follow(box);
            if (find_ != nullptr && find_->isVisible())
                ClearOfCaret(*find_);
            if (find_ != nullptr) {
                // The line of the file; in a box typed into, the box's own.
                const std::size_t row = box->CaretRow();
                const std::size_t line = linked.FileLineAt(box, row).value_or(row + 1);
                find_->Tell(QStringLiteral("Trouvé : ligne %1").arg(line));
            }
            return;
        }
        if (find_ != nullptr)
            find_->Tell(QString());
        // The user who stopped it knows.
        if (searching->Stopped())
            return;
        QWidget* over =
            find_ != nullptr && find_->isVisible() ? static_cast<QWidget*>(find_) : &host_.Window();
        QMessageBox::information(over, QCoreApplication::applicationName(),
            QStringLiteral("Impossible de trouver « %1 ».").arg(text));
    });
}

void TFinder::ShowGoTo()
{
    if (host_.Shown().Name.isEmpty())
        return;
    TGoToDialog dialog(&host_.Window());
    dialog.Offer(lastGoTo_);
    // Sized first, since ClearOfCaret places the dialog by its width and height.
    dialog.adjustSize();
    ClearOfCaret(dialog);
    if (dialog.exec() == QDialog::Accepted)
        GoTo(dialog.Place());
}

void TFinder::GoTo(const TGoTo& place)
{
    // Kept before the lookup, so that a place not found is offered again to be corrected.
    lastGoTo_ = place;
    if (host_.Shown().Name.isEmpty())
        return;
    TLinkedBoxes& linked = host_.Linked();
    const TListingLinks& links = linked.Links();
    std::optional<std::size_t> entry;
    QString missing;
    if (place.Kind == TGoTo::Line) {
        bool number = false;
        // Text such as "12a" or "-1" leaves number false and entry empty, and so ends in a
        // message.
        const qulonglong line = place.Text.trimmed().toULongLong(&number);
        if (number)
            entry = links.RawEntryOf(line);
        if (!entry && !host_.ShownWhole()) {
            missing = QStringLiteral("Il n'y a pas de ligne « %1 » dans ce qui a été lu : la lecture a été "
                                     "arrêtée après %2 lignes du fichier (F5 le relit en entier).")
                          .arg(place.Text)
                          .arg(links.FileLines());
        } else if (!entry) {
            // In a file of 10 lines, a 10 without an entry is the end mark, while 0, 11 or "abc"
            // is no line at all.
            missing = number && line >= 1 && line <= links.FileLines()
                ? QStringLiteral("La ligne %1 est la marque de fin du fichier, qui n'est pas dans la liste.")
                      .arg(line)
                : QStringLiteral("Il n'y a pas de ligne « %1 » : le fichier a %2 lignes.")
                      .arg(place.Text)
                      .arg(links.FileLines());
        }
    } else {
        entry = linked.FindAddress(place.Text, host_.Searched());
        if (!entry)
            missing = QStringLiteral("Impossible de trouver l'adresse « %1 ».").arg(place.Text);
    }
    if (!entry) {
        QMessageBox::information(&host_.Window(), QCoreApplication::applicationName(), missing);
        return;
    }
    TMemo* box = linked.GoTo(host_.Searched(), *entry);
    box->setFocus(Qt::OtherFocusReason);
}
