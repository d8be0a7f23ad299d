#pragma once

#include "door/Request.h"

#include <QObject>

#include <optional>

class QWidget;
class TFeatureHost;
class TFindDialog;

// Find (Ctrl+F, F3, Shift+F3) and go to (Ctrl+G) in the box that last had
// the focus: the dialogs, the last search and place asked for, and the
// search task.
class TFinder : public QObject {
    Q_OBJECT

public:
    explicit TFinder(TFeatureHost& host);

    // Opens the find dialog, made the first time; its "Suivant" asks the
    // door for a Find.
    void ShowFind();
    // Looks for the next or the previous match with the last search's
    // settings; without one, opens the dialog.
    void FindAgain(bool down);
    // Selects the match or says that there is none.
    void Find(const TSearch& search);
    // Asks for a line or an address, then goes there.
    void ShowGoTo();
    void GoTo(const TGoTo& place);

    // The find dialog, once it has been opened.
    TFindDialog* FindDialog() const { return find_; }

private:
    // Moves a dialog that would cover the line of the caret, where a match
    // or a line gone to shows, out of its way.
    void ClearOfCaret(QWidget& dialog) const;

    TFeatureHost& host_;
    TFindDialog* find_ = nullptr;
    std::optional<TSearch> lastSearch_; // none until the first search
    TGoTo lastGoTo_;
};
