#pragma once

#include "door/Request.h"

#include <QDialog>
#include <QLabel>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Where the dialog found the last match. Each new text shows it anew, as a
// notification: screen readers speak one when it shows, though the focus
// stays on the text to find. Qt 6.4 has no other way to have a text said;
// QAccessibleAnnouncementEvent, from Qt 6.8, can take its place.
class TFoundLabel : public QLabel {
    Q_OBJECT

public:
    explicit TFoundLabel(QWidget* parent);
    // Shows the text, or nothing when it is empty.
    void Say(const QString& text);
};

// The find dialog, modeless, in the manner of the Windows one: a text, case
// or not, up or down, and "Suivant" to find the next match. Closing it only
// hides it, so it keeps its text and settings while the program runs.
class TFindDialog : public QDialog {
    Q_OBJECT

public:
    explicit TFindDialog(QWidget* parent);

    TSearch Search() const;
    // Shows the dialog in front with its text selected, ready to be typed over.
    void Open();
    // Says where the last match was found, in the dialog, so that a user who
    // keeps the focus here, a screen reader's among them, learns it.
    void Tell(const QString& found);

    QLineEdit* TextEdit;
    QCheckBox* MatchCaseBox;
    QRadioButton* UpButton;
    QRadioButton* DownButton;
    QPushButton* NextButton;
    QPushButton* CancelButton;
    TFoundLabel* FoundLabel;

signals:
    void FindNext();
};
