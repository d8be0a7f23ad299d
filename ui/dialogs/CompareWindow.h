#pragma once

#include "ConfigComparison.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

class QLineEdit;
class QTableView;
class TFoundLabel;
class TWindowKeys;

// The differences of a comparison as a table, one row each: the line in the
// shown file (none for an entry it lacks), the address, the data here and
// the data in each reference, the bytes as the boxes show them; a file's
// cell without the entry reads "absente", in the table, the copy and the
// print. With several references, a reference's cell that agrees with the
// shown file reads "=".
class TDifferenceModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum TColumn { Line, Address, Here, Reference };

    using QAbstractTableModel::QAbstractTableModel;
    // The comparison's files are the references, named by `references`
    // (their full names), then the shown file.
    void SetComparison(std::shared_ptr<const TConfigComparison> comparison, const QStringList& references);
    const TConfigComparison* Comparison() const { return comparison_.get(); }
    int Columns() const { return Reference + static_cast<int>(std::max<qsizetype>(references_.size(), 1)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A cell's text with its control characters as themselves, as the
    // printed table draws them; of any row, past those a view counts too.
    QString Cell(std::size_t row, int column) const;
    // A cell's text as the table shows it: control characters by their
    // names between ‹ and ›.
    static QString Readable(const QString& text);
    // A cell as the table shows it: Readable, and a value too long to lay
    // out cut, with a mark that says so; the copy and the print take Cell.
    QString Shown(std::size_t row, int column) const;
    // A cell as assistive tools read it: the column's meaning with its
    // value, so that a row read aloud says which value is where, and what
    // an empty cell means.
    QString Spoken(int row, int column) const;
    QString Title(int column) const;
    // Rows as tab-separated text, a header line first: each cell's value as
    // the boxes show it, an absent entry's the word absente; a value that
    // holds a TAB, a line end or a quote, or that reads absente, between
    // quotes, its quotes doubled, as spreadsheets read a paste and as CSV
    // readers tell a quoted value from a NULL.
    QString Copied(const std::vector<int>& rows) const;
    // What a row's difference says to the user and to assistive tools.
    QString Describe(int row) const;

private:
    // The shown file's or a reference's cell of a column; null for the
    // line's and the address's.
    static const TConfigCell* FileCell(const TConfigRow& row, int column);
    // Whether a file's cell is one without the entry: "absente".
    bool IsAbsent(std::size_t row, int column) const;
    // A cell's text, its bytes made text by `shown`.
    QString Text(std::size_t row, int column, QString (*shown)(std::string_view bytes)) const;
    // The row's cell of the shown file or of a reference.
    static const TConfigCell& ShownCell(const TConfigRow& row) { return row.Cells.back(); }
    bool Several() const { return references_.size() > 1; }

    std::shared_ptr<const TConfigComparison> comparison_;
    QStringList references_;
};

// A window of its own beside the main one, that lists the differences of
// the shown file from a reference. Choosing a row (a click, Return) asks to
// go to it; closing the window ends the comparison. Its foot says what the
// last move found, and assistive tools hear it as they hear a find's match.
class TCompareWindow final : public QWidget {
    Q_OBJECT

public:
    explicit TCompareWindow(QWidget* owner);

    QTableView* Table;
    TFoundLabel* Foot;
    // The addresses left out of the comparison, typed as --ignore takes
    // them; Return or F5 makes the comparison again with them.
    QLineEdit* IgnoreField;

    // Shows a comparison with the references of these names; the title
    // says when the boxes hold only a part of the shown file, and the
    // addresses left out (`ignored`, as --ignore gives them) when some are.
    void Show(std::shared_ptr<const TConfigComparison> comparison, const QStringList& references,
        bool shownWhole = true, const QString& ignored = {});
    const TConfigComparison* Comparison() const { return model_.Comparison(); }
    const TDifferenceModel& Model() const { return model_; }
    // Says something at the window's foot, or nothing when it is empty.
    void Say(const QString& text);
    // Selects a row as the current one, without asking to go to it.
    void SelectRow(std::size_t row);
    // Puts the chosen rows on the clipboard (Ctrl+C), as Copied writes them.
    void Copy();

signals:
    void Chosen(std::size_t row);
    // F8 (down) or Shift+F8 in this window.
    void MoveAsked(bool down);
    void PrintAsked();
    void Closed();
    // Return in the field of addresses to leave out, or F5 in the window:
    // the comparison again, with the field's list.
    void IgnoreAsked(const QString& list);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDifferenceModel model_;
    TWindowKeys* keys_;
    // The field's: the window's keys but those that edit its text.
    TWindowKeys* fieldKeys_;
};
