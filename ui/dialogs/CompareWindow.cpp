#include "dialogs/CompareWindow.h"

#include "dialogs/FindDialog.h"
#include "dialogs/WindowKeys.h"
#include "dialogs/WindowPlace.h"
#include "platform/AnsiCodec.h"
#include "tasks/PrintTask.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
TConfigDifference DifferenceAt(const TConfigComparison& comparison, int row)
{
    return comparison.Differences()[static_cast<std::size_t>(row)];
}
} // namespace

QString ShownBytes(std::string_view bytes)
{
    std::string buffer;
    const std::string_view text = TAnsiCodec::Instance().Utf8(bytes, buffer);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Describe(const TConfigDifference& difference)
{
    const QString address = TDifferenceModel::Readable(ShownBytes(difference.Address));
    const QString here = TDifferenceModel::Readable(ShownBytes(difference.NewData));
    const QString there = TDifferenceModel::Readable(ShownBytes(difference.OldData));
    switch (difference.Kind) {
    case TConfigDifference::Changed:
        return QStringLiteral("Différence : adresse %1, ici %2, dans la référence %3")
            .arg(address, here, there);
    case TConfigDifference::Added:
        return QStringLiteral("Différence : adresse %1, ajoutée, ici %2").arg(address, here);
    case TConfigDifference::Removed:
        break;
    }
    return QStringLiteral("Différence : adresse %1, retirée, dans la référence %2").arg(address, there);
}

void TDifferenceModel::SetComparison(std::shared_ptr<const TConfigComparison> comparison)
{
    beginResetModel();
    comparison_ = std::move(comparison);
    endResetModel();
}

int TDifferenceModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !comparison_)
        return 0;
    // A view counts its rows in int.
    return static_cast<int>(std::min<std::size_t>(comparison_->Differences().size(), INT_MAX));
}

int TDifferenceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QString TDifferenceModel::Title(int column)
{
    switch (column) {
    case Line:
        return QStringLiteral("Ligne");
    case Address:
        return QStringLiteral("Adresse");
    case Here:
        return QStringLiteral("Ici");
    default:
        return QStringLiteral("Dans la référence");
    }
}

QString TDifferenceModel::Cell(int row, int column) const
{
    const TConfigDifference difference = DifferenceAt(*comparison_, row);
    switch (column) {
    case Line:
        return difference.Kind == TConfigDifference::Removed ? QString()
                                                             : QString::number(difference.NewLine);
    case Address:
        return ShownBytes(difference.Address);
    case Here:
        return ShownBytes(difference.NewData);
    default:
        return ShownBytes(difference.OldData);
    }
}

QString TDifferenceModel::Spoken(int row, int column) const
{
    const TConfigDifference difference = DifferenceAt(*comparison_, row);
    const bool absent = (column == Line || column == Here) ? difference.Kind == TConfigDifference::Removed
        : column == Reference                              ? difference.Kind == TConfigDifference::Added
                                                           : false;
    const QString value = Readable(Cell(row, column));
    const QString said = absent ? QStringLiteral("absente")
        : value.isEmpty()       ? QStringLiteral("vide")
                                : value;
    return QStringLiteral("%1 : %2").arg(Title(column), said);
}

QString TDifferenceModel::Readable(const QString& text)
{
    QString readable;
    readable.reserve(text.size());
    for (const QChar c : text) {
        if (const QString name = TPrintedTable::ControlName(c.unicode()); !name.isEmpty())
            readable += QStringLiteral("‹%1›").arg(name);
        else
            readable += c;
    }
    return readable;
}

QVariant TDifferenceModel::data(const QModelIndex& index, int role) const
{
    if (!comparison_ || !index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return Readable(Cell(index.row(), index.column()));
    if (role == Qt::AccessibleTextRole)
        return Spoken(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && index.column() == Line)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole) {
        const TConfigDifference difference = DifferenceAt(*comparison_, index.row());
        return difference.Kind == TConfigDifference::Removed
            ? QStringLiteral("Retirée : ligne %1 de la référence").arg(difference.OldLine)
            : difference.Kind == TConfigDifference::Added ? QStringLiteral("Ajoutée")
                                                          : QStringLiteral("Modifiée");
    }
    return {};
}

QVariant TDifferenceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Title(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

namespace {
// The table follows F8 in the main window without taking assistive tools
// there: Qt's table (6.4) tells them the current cell has the focus whenever
// it changes, focused or not, and a screen reader then leaves the box where
// the user is. It tells them once it really has the focus instead.
class TDifferenceTable final : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        if (hasFocus())
            QTableView::currentChanged(current, previous);
        else
            QAbstractItemView::currentChanged(current, previous);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QTableView::focusInEvent(event);
        // After Qt has told of the table's own focus, which follows this
        // handler: the last focus told is where a screen reader reads.
        QMetaObject::invokeMethod(
            this, [this] { TellCurrentCell(); }, Qt::QueuedConnection);
    }

private:
    void TellCurrentCell()
    {
        const QModelIndex current = currentIndex();
        if (!hasFocus() || !QAccessible::isActive() || !current.isValid())
            return;
        // The cell's child number, as the table's own interface counts them.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
        if (table == nullptr || table->tableInterface() == nullptr)
            return;
        QAccessibleInterface* cell = table->tableInterface()->cellAt(current.row(), current.column());
        if (cell == nullptr)
            return;
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(table->indexOfChild(cell));
        QAccessible::updateAccessibility(&focus);
    }
};
} // namespace

TCompareWindow::TCompareWindow(QWidget* owner)
    : QWidget(owner, Qt::Window), Table(new TDifferenceTable(this)), Foot(new TFoundLabel(this)), model_(this)
{
    // The main window keeps the keyboard: F8 goes on from the box.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(owner->font());
    Table->setModel(&model_);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setWordWrap(false);
    Table->setTabKeyNavigation(false);
    // Rows of one height, which a view of millions lays out without
    // measuring each.
    Table->verticalHeader()->hide();
    Table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 4);
    Table->horizontalHeader()->setStretchLastSection(true);
    const int letter = Table->fontMetrics().averageCharWidth();
    Table->setColumnWidth(TDifferenceModel::Line, letter * 9);
    Table->setColumnWidth(TDifferenceModel::Address, letter * 14);
    Table->setColumnWidth(TDifferenceModel::Here, letter * 28);
    Table->setAccessibleName(QStringLiteral("Différences"));
    Table->setAccessibleDescription(QStringLiteral(
        "Entrée ou un clic : aller à la différence, F8 : suivante, Maj+F8 : précédente, Ctrl+P : imprimer"));
    Table->installEventFilter(this);
    connect(Table, &QTableView::clicked, this,
        [this](const QModelIndex& index) { emit Chosen(static_cast<std::size_t>(index.row())); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Table);
    layout->addWidget(Foot);

    keys_ = new TWindowKeys(this);
    keys_->Add(QKeyCombination(Qt::Key_F8), [this] { emit MoveAsked(true); });
    keys_->Add(Qt::ShiftModifier | Qt::Key_F8, [this] { emit MoveAsked(false); });
    keys_->Add(Qt::ControlModifier | Qt::Key_P, [this] { emit PrintAsked(); });
    keys_->Watch(this);
    keys_->Watch(Table);

    resize(letter * 90, 360);
}

void TCompareWindow::Show(std::shared_ptr<const TConfigComparison> comparison, const QString& referenceName)
{
    const std::size_t count = comparison ? comparison->Differences().size() : 0;
    const QString name = QFileInfo(referenceName).fileName();
    const QString counted = count == 0 ? QStringLiteral("aucune différence")
        : count == 1                   ? QStringLiteral("1 différence")
                                       : QStringLiteral("%1 différences").arg(count);
    setWindowTitle(QStringLiteral("Comparaison avec « %1 » : %2").arg(name, counted));
    model_.SetComparison(std::move(comparison));
    Say(QString());
    if (!isVisible()) {
        // Where it and the main window can both be read, on the main one's screen.
        const QWidget* owner = parentWidget();
        QRect frame = owner->frameGeometry();
        const QRect inside = owner->geometry();
        QMargins borders(inside.left() - frame.left(), inside.top() - frame.top(),
            frame.right() - inside.right(), frame.bottom() - inside.bottom());
        // On X11 the window manager tells the frame's size some time after
        // the window shows, and a comparison named on the command line
        // comes sooner: until then, a title bar of a line of text and
        // borders as wide as most window managers draw them stand for it,
        // around the window's size from where its frame was put.
        if (borders.isNull()) {
            constexpr int Border = 4;
            borders = QMargins(Border, fontMetrics().height() + 2 * Border, Border, Border);
            frame = QRect(owner->pos(), owner->size().grownBy(borders));
        }
        if (const QScreen* screen = owner->screen())
            setGeometry(PlaceBeside(frame, size(), borders, screen->availableGeometry()));
        show();
    }
}

void TCompareWindow::Say(const QString& text)
{
    Foot->Say(text);
}

void TCompareWindow::SelectRow(std::size_t row)
{
    if (row >= static_cast<std::size_t>(model_.rowCount()))
        return;
    const QModelIndex index = model_.index(static_cast<int>(row), 0);
    Table->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Table->scrollTo(index);
}

void TCompareWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit Closed();
}

bool TCompareWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            Table->currentIndex().isValid()) {
            emit Chosen(static_cast<std::size_t>(Table->currentIndex().row()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
