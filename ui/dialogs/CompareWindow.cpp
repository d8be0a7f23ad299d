#include "dialogs/CompareWindow.h"

#include "RowWriters.h"
#include "dialogs/FindDialog.h"
#include "dialogs/WindowKeys.h"
#include "dialogs/WindowPlace.h"
#include "platform/AnsiCodec.h"
#include "platform/ShownText.h"
#include "tasks/PrintTask.h"

#include <QAccessible>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
TConfigRow RowAt(const TConfigComparison& comparison, std::size_t row)
{
    return comparison.Rows()[row];
}

QString Absent()
{
    return QString::fromLatin1(
        TCopyWriter::Absent.data(), static_cast<qsizetype>(TCopyWriter::Absent.size()));
}

// The most characters of a value that the table, its foot and assistive
// tools are given: the table lays a cell's whole text out at each paint, and
// one of tens of millions of characters overflows Qt's layout (6.4). The
// copy (Ctrl+C) and the print hold the value whole.
constexpr std::size_t MostShown = 1000;

// A value as the table shows it, cut past MostShown with a mark that says
// so and how long it is.
QString ShownCut(std::string_view bytes)
{
    if (bytes.size() <= MostShown)
        return TDifferenceModel::Readable(ShownText(bytes));
    return TDifferenceModel::Readable(ShownText(bytes.substr(0, MostShown))) +
        QStringLiteral("… [coupé : %1 caractères en tout]").arg(bytes.size());
}
} // namespace

QString TDifferenceModel::Describe(int index) const
{
    const TConfigRow row = RowAt(*comparison_, static_cast<std::size_t>(index));
    // Said as a cell is spoken: empty data is said, not left out.
    const auto shown = [](const TConfigCell& cell) {
        return !cell.Present() ? Absent() : cell.Data.empty() ? QStringLiteral("vide") : ShownCut(cell.Data);
    };
    const QString address = ShownCut(row.Address);
    if (Several()) {
        // Only the references that differ from here, by their files' names.
        QString said = QStringLiteral("Différence : adresse %1, ici %2").arg(address, shown(ShownCell(row)));
        for (std::size_t file = 0; file + 1 < row.Cells.size(); ++file) {
            const TConfigCell& cell = row.Cells[file];
            if (cell.Present() != ShownCell(row).Present() || cell.Data != ShownCell(row).Data)
                said += QStringLiteral(", %1 %2").arg(Title(Reference + static_cast<int>(file)), shown(cell));
        }
        return said;
    }
    const TConfigCell& there = row.Cells.front();
    if (!there.Present())
        return QStringLiteral("Différence : adresse %1, ajoutée, ici %2").arg(address, shown(ShownCell(row)));
    if (!ShownCell(row).Present())
        return QStringLiteral("Différence : adresse %1, retirée, dans la référence %2")
            .arg(address, shown(there));
    return QStringLiteral("Différence : adresse %1, ici %2, dans la référence %3")
        .arg(address, shown(ShownCell(row)), shown(there));
}

// The reset makes the table drop its rows, selection and current cell, which belong to the old
// comparison. Both members must change inside it, and the references must be in the order of the
// cells, since a column finds its file name and its data by the same number.
void TDifferenceModel::SetComparison(
    std::shared_ptr<const TConfigComparison> comparison, const QStringList& references)
{
    beginResetModel();
    comparison_ = std::move(comparison);
    references_ = references;
    endResetModel();
}

int TDifferenceModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children in a table, and before the first comparison there are no rows.
    if (parent.isValid() || !comparison_)
        return 0;
    // A view counts its rows in int.
    return static_cast<int>(std::min<std::size_t>(comparison_->Rows().size(), INT_MAX));
}

int TDifferenceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns();
}

QString TDifferenceModel::Title(int column) const
{
    switch (column) {
    case Line:
        return QStringLiteral("Ligne");
    case Address:
        return QStringLiteral("Adresse");
    case Here:
        return QStringLiteral("Ici");
    default:
        if (!Several())
            return QStringLiteral("Dans la référence");
        // The files' paths are cut to their names. value gives an empty string, not a failure, for
        // a column past the list.
        return QFileInfo(references_.value(column - Reference)).fileName();
    }
}

QString TDifferenceModel::Cell(std::size_t index, int column) const
{
    return Text(index, column, ShownText);
}

QString TDifferenceModel::Shown(std::size_t index, int column) const
{
    return Text(index, column, ShownCut);
}

const TConfigCell* TDifferenceModel::FileCell(const TConfigRow& row, int column)
{
    switch (column) {
    case Line:
    case Address:
        return nullptr;
    case Here:
        return &ShownCell(row);
    default:
        return &row.Cells.at(static_cast<std::size_t>(column - Reference));
    }
}

bool TDifferenceModel::IsAbsent(std::size_t index, int column) const
{
    const TConfigRow row = RowAt(*comparison_, index);
    const TConfigCell* cell = FileCell(row, column);
    return cell != nullptr && !cell->Present();
}

QString TDifferenceModel::Text(std::size_t index, int column, QString (*shown)(std::string_view bytes)) const
{
    const TConfigRow row = RowAt(*comparison_, index);
    if (column == Line)
        return ShownCell(row).Present() ? QString::number(ShownCell(row).Line) : QString();
    if (column == Address)
        return shown(row.Address);
    // An entry that is not there never reads as one whose data is empty.
    const TConfigCell& cell = *FileCell(row, column);
    return cell.Present() ? shown(cell.Data) : Absent();
}

QString TDifferenceModel::Spoken(int index, int column) const
{
    const TConfigRow row = RowAt(*comparison_, static_cast<std::size_t>(index));
    const TConfigCell* cell = column == Line ? &ShownCell(row) : FileCell(row, column);
    const QString value = Shown(static_cast<std::size_t>(index), column);
    const bool agrees = Several() && column >= Reference && cell->Present() && ShownCell(row).Present() &&
        cell->Data == ShownCell(row).Data;
    const QString said = cell != nullptr && !cell->Present() ? Absent()
        : agrees                                             ? QStringLiteral("comme ici")
        : value.isEmpty()                                    ? QStringLiteral("vide")
                                                             : value;
    return QStringLiteral("%1 : %2").arg(Title(column), said);
}

QString TDifferenceModel::Copied(const std::vector<int>& rows) const
{
    std::vector<std::string> titles;
    for (int column = 0; column < Columns(); ++column)
        titles.push_back(Title(column).toStdString());
    const TCopyWriter writer(std::move(titles),
        [](std::string& out, std::string_view bytes) { TAnsiCodec::Instance().AppendUtf8(out, bytes); });
    std::string text;
    writer.AppendHeader(text);
    TConfigRow row;
    for (const int index : rows) {
        comparison_->Rows().Read(static_cast<std::size_t>(index), row);
        writer.AppendRow(text, row);
    }
    return QString::fromStdString(text);
}

// A character that has a control name is shown as that name between ‹ and ›, so that it can be
// seen and does not break the cell's single line; the others pass through.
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
    if (role == Qt::AccessibleTextRole)
        return Spoken(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && index.column() == Line)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (!Several()) {
        if (role == Qt::DisplayRole)
            return Shown(static_cast<std::size_t>(index.row()), index.column());
        if (role == Qt::ForegroundRole)
            return IsAbsent(static_cast<std::size_t>(index.row()), index.column())
                ? QVariant(QPalette().color(QPalette::Disabled, QPalette::Text))
                : QVariant();
        if (role == Qt::ToolTipRole) {
            const TConfigRow row = RowAt(*comparison_, static_cast<std::size_t>(index.row()));
            return !ShownCell(row).Present()
                ? QStringLiteral("Retirée : ligne %1 de la référence").arg(row.Cells.front().Line)
                : !row.Cells.front().Present() ? QStringLiteral("Ajoutée")
                                               : QStringLiteral("Modifiée");
        }
        return {};
    }
    // Several references: which agree with here, and which lack the entry,
    // said in words, and quiet.
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole && role != Qt::ToolTipRole)
        return {};
    if (index.column() < Here)
        return role == Qt::DisplayRole
            ? QVariant(Shown(static_cast<std::size_t>(index.row()), index.column()))
            : QVariant();
    const TConfigRow row = RowAt(*comparison_, static_cast<std::size_t>(index.row()));
    const TConfigCell& cell = index.column() == Here
        ? ShownCell(row)
        : row.Cells.at(static_cast<std::size_t>(index.column() - Reference));
    const bool agrees = index.column() != Here && cell.Present() && ShownCell(row).Present() &&
        cell.Data == ShownCell(row).Data;
    if (role == Qt::ForegroundRole)
        return !cell.Present() || agrees ? QVariant(QPalette().color(QPalette::Disabled, QPalette::Text))
                                         : QVariant();
    if (role == Qt::ToolTipRole)
        return agrees ? QStringLiteral("Comme ici") : QVariant();
    return !cell.Present() ? Absent()
        : agrees           ? QStringLiteral("=")
                           : Shown(static_cast<std::size_t>(index.row()), index.column());
}

QVariant TDifferenceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Title(section);
    // The base answers for the rows' headers and for the other roles.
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
    // Without the focus, QTableView's step is skipped and its base class called directly: the
    // cells are still drawn anew, but assistive tools are told nothing.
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
        // This runs from the event queue, so the focus may have gone elsewhere since it was asked
        // for.
        if (!hasFocus() || !QAccessible::isActive() || !current.isValid())
            return;
        // The cell's child number, as the table's own interface counts them.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
        if (table == nullptr || table->tableInterface() == nullptr)
            return;
        QAccessibleInterface* cell = table->tableInterface()->cellAt(current.row(), current.column());
        if (cell == nullptr)
            return;
        // The event names the table as its object and the cell as a child of it, since a cell is
        // no widget of its own.
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(table->indexOfChild(cell));
        QAccessible::updateAccessibility(&focus);
    }
};
} // namespace

TCompareWindow::TCompareWindow(QWidget* owner)
    : QWidget(owner, Qt::Window),
      Table(new TDifferenceTable(this)),
      Foot(new TFoundLabel(this)),
      IgnoreField(new QLineEdit(this)),
      model_(this)
{
    // The main window keeps the keyboard: F8 goes on from the box.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(owner->font());
    Table->setModel(&model_);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Ctrl+A and Ctrl+C take several rows.
    Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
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
    Table->setAccessibleDescription(
        QStringLiteral("Entrée ou un clic : aller à la différence, F8 : suivante, Maj+F8 : précédente, "
                       "Ctrl+A : tout choisir, Ctrl+C : copier les lignes choisies, Ctrl+P : imprimer, "
                       "Tab : adresses ignorées, F5 : comparer à nouveau, Échap : fermer"));
    Table->installEventFilter(this);
    connect(Table, &QTableView::clicked, this,
        [this](const QModelIndex& index) { emit Chosen(static_cast<std::size_t>(index.row())); });

    auto* ignoreLabel = new QLabel(QStringLiteral("Adresses ignorées :"), this);
    ignoreLabel->setBuddy(IgnoreField);
    IgnoreField->setAccessibleName(QStringLiteral("Adresses ignorées"));
    IgnoreField->setAccessibleDescription(
        QStringLiteral("Adresses et plages séparées par des virgules, en hexadécimal, par exemple "
                       "0100-01FF,FFFF ; Entrée ou F5 : comparer sans elles"));
    IgnoreField->setPlaceholderText(QStringLiteral("par exemple 0100-01FF,FFFF"));
    connect(IgnoreField, &QLineEdit::returnPressed, this, [this] { emit IgnoreAsked(IgnoreField->text()); });
    auto* ignoreRow = new QHBoxLayout;
    ignoreRow->addWidget(ignoreLabel);
    ignoreRow->addWidget(IgnoreField, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Table);
    layout->addLayout(ignoreRow);
    layout->addWidget(Foot);

    // The window's keys, from the table and from the field; in the field
    // Ctrl+A and Ctrl+C are its text's.
    const auto addWindowKeys = [this](TWindowKeys& keys) {
        keys.Add(QKeyCombination(Qt::Key_F8), [this] { emit MoveAsked(true); });
        keys.Add(Qt::ShiftModifier | Qt::Key_F8, [this] { emit MoveAsked(false); });
        keys.Add(Qt::ControlModifier | Qt::Key_P, [this] { emit PrintAsked(); });
        // As a dialog closes; closed, the comparison ends and its marks go.
        keys.Add(QKeyCombination(Qt::Key_Escape), [this] { close(); });
        // Quits from here as from the main window, which takes this one along.
        keys.Add(Qt::ControlModifier | Qt::Key_Q, [this] {
            if (parentWidget() != nullptr)
                parentWidget()->window()->close();
        });
        keys.Add(QKeyCombination(Qt::Key_F5), [this] { emit IgnoreAsked(IgnoreField->text()); });
    };
    keys_ = new TWindowKeys(this);
    addWindowKeys(*keys_);
    keys_->Add(Qt::ControlModifier | Qt::Key_A, [this] { Table->selectAll(); });
    keys_->Add(Qt::ControlModifier | Qt::Key_C, [this] { Copy(); });
    keys_->Watch(this);
    keys_->Watch(Table);
    fieldKeys_ = new TWindowKeys(this);
    addWindowKeys(*fieldKeys_);
    fieldKeys_->Watch(IgnoreField);

    resize(letter * 90, 360);
}

void TCompareWindow::Show(std::shared_ptr<const TConfigComparison> comparison, const QStringList& references,
    bool shownWhole, const QString& ignored)
{
    // No comparison is a stopped one, which must not read as files that agree.
    const std::size_t count = comparison ? comparison->Rows().size() : 0;
    const QString counted = !comparison ? QStringLiteral("arrêtée")
        : count == 0                    ? QStringLiteral("aucune différence")
        : count == 1                    ? QStringLiteral("1 différence")
                                        : QStringLiteral("%1 différences").arg(count);
    // The files are compared whole; the boxes, after a stopped load, do
    // not hold the lines of every row.
    setWindowTitle(
        (references.size() > 1
                ? QStringLiteral("Comparaison avec %1 fichiers : %2").arg(references.size()).arg(counted)
                : QStringLiteral("Comparaison avec « %1 » : %2")
                      .arg(QFileInfo(references.value(0)).fileName(), counted)) +
        (ignored.isEmpty() ? QString() : QStringLiteral(" — adresses ignorées : %1").arg(ignored)) +
        (shownWhole ? QString() : QStringLiteral(" — fichier lu en partie")));
    if (!IgnoreField->hasFocus())
        IgnoreField->setText(ignored);
    const int before = model_.Columns();
    const std::size_t placed = comparison ? comparison->Placed() : 0;
    model_.SetComparison(std::move(comparison), references);
    // The line's column as wide as its largest number, in the last row
    // placed in the shown file, needs (seven or eight digits are common),
    // and never narrower than at first; measured as the table lays it out.
    if (placed > 0 && placed <= static_cast<std::size_t>(INT_MAX)) {
        const int widest =
            Table->sizeHintForIndex(model_.index(static_cast<int>(placed - 1), TDifferenceModel::Line))
                .width() +
            Table->showGrid();
        if (widest > Table->columnWidth(TDifferenceModel::Line))
            Table->setColumnWidth(TDifferenceModel::Line, widest);
    }
    // A reference's column as wide as its data, the last one stretched.
    if (model_.Columns() != before) {
        const int letter = Table->fontMetrics().averageCharWidth();
        for (int column = TDifferenceModel::Here; column + 1 < model_.Columns(); ++column)
            Table->setColumnWidth(column, letter * (references.size() > 1 ? 16 : 28));
        // Wide enough for every column, the last as wide as the others,
        // before it is first placed; the screen's width at most.
        if (!isVisible() && references.size() > 1) {
            int wanted = letter * 16 + 2 * Table->frameWidth() + 40;
            for (int column = 0; column + 1 < model_.Columns(); ++column)
                wanted += Table->columnWidth(column);
            if (const QScreen* screen = parentWidget()->screen())
                wanted = std::min(wanted, screen->availableGeometry().width() * 9 / 10);
            resize(std::max(width(), wanted), height());
        }
    }
    Say(QString());
    if (!isVisible()) {
        // Where it and the main window can both be read, on the main one's screen.
        const QWidget* owner = parentWidget();
        QRect frame = owner->frameGeometry();
        QMargins borders = FrameBorders(*owner);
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

// Takes the selected rows or, when there are none, the current one. With neither, the clipboard
// keeps what it had.
void TCompareWindow::Copy()
{
    std::vector<int> rows;
    for (const QModelIndex& index : Table->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (rows.empty() && Table->currentIndex().isValid())
        rows.push_back(Table->currentIndex().row());
    if (rows.empty())
        return;
    // The selection may list rows in the order they were picked: 5 and then 2 are copied as 2 and
    // 5, as the table shows them.
    std::sort(rows.begin(), rows.end());
    QGuiApplication::clipboard()->setText(model_.Copied(rows));
    Say(rows.size() == 1 ? QStringLiteral("1 ligne copiée.")
                         : QStringLiteral("%1 lignes copiées.").arg(rows.size()));
}

void TCompareWindow::Say(const QString& text)
{
    Foot->Say(text);
}

// Makes a row current and selected, and brings it into view. Chosen is tied to a click and to
// Enter, so a row set from here is not sent back to the caller as a choice.
void TCompareWindow::SelectRow(std::size_t row)
{
    // With no comparison rowCount is 0, so every row is turned away here.
    if (row >= static_cast<std::size_t>(model_.rowCount()))
        return;
    const QModelIndex index = model_.index(static_cast<int>(row), 0);
    Table->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Table->scrollTo(index);
}

void TCompareWindow::closeEvent(QCloseEvent* event)
{
    // Qt hides the window after this handler, so it is still visible while Closed is being
    // handled.
    event->accept();
    emit Closed();
}

bool TCompareWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Qt has two codes for the key: Return on the main keyboard and Enter on the number pad.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            Table->currentIndex().isValid()) {
            emit Chosen(static_cast<std::size_t>(Table->currentIndex().row()));
            // The key ends here and does not reach the table. Without a current row it goes on as
            // usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
