#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QRadioButton;

// Where to go: a line of the file, by its number, or an entry by its
// address, as it stands after "adresse = ".
struct TGoTo {
    enum TKind { Line, Address };
    TKind Kind = Line;
    QString Text;
};

// "Aller à": a line number or an address, asked in a small modal dialog.
class TGoToDialog : public QDialog {
    Q_OBJECT

public:
    explicit TGoToDialog(QWidget* parent);

    // Offers the last place asked for, with its text selected.
    void Offer(const TGoTo& last);
    TGoTo Place() const;

    QRadioButton* LineButton;
    QRadioButton* AddressButton;
    QLineEdit* TextEdit;
    QPushButton* GoButton;
    QPushButton* CancelButton;
};
