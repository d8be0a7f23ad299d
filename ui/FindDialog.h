#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What to look for, and how.
struct TSearch {
    QString Text;
    bool MatchCase = false;
    bool Down = true;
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
    QLabel* FoundLabel;

signals:
    void FindNext();
};
