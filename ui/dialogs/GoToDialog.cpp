/*
 * Asks for a line number or an address and hands back the raw answer. Offer fills the widgets from
 * an earlier place, accept or reject ends the dialog, and Place reads the choice and the text from
 * the same widgets. Nothing here checks the text beyond its being non-empty, so making sense of it
 * is left to whoever receives the TGoTo.
 */
#include "dialogs/GoToDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TGoToDialog::TGoToDialog(QWidget* parent)
    : QDialog(parent),
      LineButton(new QRadioButton(QStringLiteral("&Ligne"), this)),
      AddressButton(new QRadioButton(QStringLiteral("A&dresse"), this)),
      TextEdit(new QLineEdit(this)),
      GoButton(new QPushButton(QStringLiteral("Aller à"), this)),
      CancelButton(new QPushButton(QStringLiteral("Annuler"), this))
{
    setWindowTitle(QStringLiteral("Aller à"));
    setModal(true);
    auto* label = new QLabel(QStringLiteral("&Numéro de ligne ou adresse :"), this);
    label->setBuddy(TextEdit);
    TextEdit->setAccessibleName(QStringLiteral("Numéro de ligne ou adresse"));
    TextEdit->setMinimumWidth(fontMetrics().averageCharWidth() * 28);
    LineButton->setChecked(true);

    auto* kinds = new QHBoxLayout;
    kinds->addWidget(LineButton);
    kinds->addWidget(AddressButton);
    kinds->addStretch();
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(GoButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(TextEdit, 1, 0);
    layout->addLayout(kinds, 2, 0);
    layout->addLayout(buttons, 0, 1, 3, 1);

    GoButton->setDefault(true);
    CancelButton->setAutoDefault(false);
    GoButton->setEnabled(false);
    connect(TextEdit, &QLineEdit::textChanged, this,
        [this](const QString& text) { GoButton->setEnabled(!text.isEmpty()); });
    // Alt+L or Alt+D chooses, and the typing goes on in the field: the
    // choices take the focus from Tab only, since a field that loses it
    // drops its selection, and what is typed next would add to the text
    // offered again instead of replacing it.
    for (QRadioButton* kind : {LineButton, AddressButton}) {
        kind->setFocusPolicy(Qt::TabFocus);
        // setChecked does not emit clicked, so Offer can switch the kind without this moving the
        // focus; only a real choice does.
        connect(kind, &QRadioButton::clicked, this, [this] { TextEdit->setFocus(Qt::OtherFocusReason); });
    }
    connect(GoButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TGoToDialog::Offer(const TGoTo& last)
{
    (last.Kind == TGoTo::Address ? AddressButton : LineButton)->setChecked(true);
    // A changed text goes through textChanged, which enables GoButton; an empty one ends with it
    // disabled. Selecting comes after because setText drops the selection.
    TextEdit->setText(last.Text);
    TextEdit->selectAll();
    TextEdit->setFocus(Qt::ShortcutFocusReason);
}

TGoTo TGoToDialog::Place() const
{
    // Both buttons have the dialog as parent and so exclude each other: AddressButton unchecked
    // means a line.
    return {AddressButton->isChecked() ? TGoTo::Address : TGoTo::Line, TextEdit->text()};
}
