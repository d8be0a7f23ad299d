#pragma once

#include "door/Request.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QRadioButton;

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
