/*
 * Builds the modeless find window and the label in it that reports a match. No searching happens
 * here: the Suivant button emits FindNext, whoever handles it reads the request through Search,
 * and the outcome comes back through Tell. Open wipes the previous outcome before showing the
 * window, so a reopened dialog starts with its text kept but no stale result.
 */
#include "dialogs/FindDialog.h"

#include "platform/AccessibleAs.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFoundLabel::TFoundLabel(QWidget* parent) : QLabel(parent)
{
    AccessibleAs<TFoundLabel, QAccessibleWidget, QAccessible::Notification>();
    // Hidden between two texts, without the dialog changing its size.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    hide();
}

void TFoundLabel::Say(const QString& text)
{
    setText(text);
    setAccessibleName(text);
    // show() does nothing on a label already visible, so hiding first makes each non-empty text,
    // even the same one twice, a fresh show; an empty text stays hidden.
    hide();
    if (!text.isEmpty())
        show();
}

TFindDialog::TFindDialog(QWidget* parent)
    : QDialog(parent),
      TextEdit(new QLineEdit(this)),
      MatchCaseBox(new QCheckBox(QStringLiteral("Respecter la casse"), this)),
      UpButton(new QRadioButton(QStringLiteral("Haut"))),
      DownButton(new QRadioButton(QStringLiteral("Bas"))),
      NextButton(new QPushButton(QStringLiteral("Suivant"), this)),
      CancelButton(new QPushButton(QStringLiteral("Annuler"), this)),
      FoundLabel(new TFoundLabel(this))
{
    setWindowTitle(QStringLiteral("Rechercher"));
    setModal(false);

    auto* label = new QLabel(QStringLiteral("Rechercher :"), this);
    label->setBuddy(TextEdit);
    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    auto* directions = new QHBoxLayout(direction);
    // The two radio buttons are created without a parent; this layout gives them the group box,
    // where being siblings makes them exclude each other.
    directions->addWidget(UpButton);
    directions->addWidget(DownButton);
    DownButton->setChecked(true);

    // The text and the buttons on the first row, the options under them,
    // as in the find dialog of Windows' own programs.
    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(TextEdit, 0, 1, 1, 2);
    layout->addWidget(MatchCaseBox, 1, 0, 1, 2, Qt::AlignBottom);
    layout->addWidget(direction, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(NextButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    layout->addLayout(buttons, 0, 3, 2, 1);
    layout->addWidget(FoundLabel, 2, 0, 1, 4);
    TextEdit->setMinimumWidth(fontMetrics().averageCharWidth() * 28);

    NextButton->setDefault(true);
    NextButton->setAutoDefault(true);
    // Return on a focused Annuler thus goes to the default button, Suivant, instead of cancelling.
    CancelButton->setAutoDefault(false);
    // The field starts empty and textChanged comes only on a change, so the first state is set by
    // hand.
    NextButton->setEnabled(false);
    connect(TextEdit, &QLineEdit::textChanged, this,
        [this](const QString& text) { NextButton->setEnabled(!text.isEmpty()); });
    connect(NextButton, &QPushButton::clicked, this, &TFindDialog::FindNext);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TSearch TFindDialog::Search() const
{
    return {TextEdit->text(), MatchCaseBox->isChecked(), DownButton->isChecked()};
}

void TFindDialog::Tell(const QString& found)
{
    FoundLabel->Say(found);
    setAccessibleDescription(found);
}

void TFindDialog::Open()
{
    Tell(QString());
    show();
    raise();
    activateWindow();
    TextEdit->setFocus(Qt::ShortcutFocusReason);
    TextEdit->selectAll();
}
