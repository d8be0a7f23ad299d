#pragma once

#include "ConfigDiff.h"

#include <QAbstractTableModel>
#include <QString>
#include <QWidget>

#include <memory>
#include <string_view>

class QTableView;
class TFoundLabel;
class TWindowKeys;

// The differences of a comparison as a table, one row each: the line in the
// shown file (none for a removed entry), the address, the data here and the
// data in the reference, the bytes as the boxes show them.
class TDifferenceModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum TColumn { Line, Address, Here, Reference };
    static constexpr int Columns = 4;

    using QAbstractTableModel::QAbstractTableModel;
    void SetComparison(std::shared_ptr<const TConfigComparison> comparison);
    const TConfigComparison* Comparison() const { return comparison_.get(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A cell's text with its control characters as themselves, as the
    // printed table draws them.
    QString Cell(int row, int column) const;
    // A cell's text as the table shows it: control characters by their
    // names between ‹ and ›.
    static QString Readable(const QString& text);
    // A cell as assistive tools read it: the column's meaning with its
    // value, so that a row read aloud says which value is where, and what
    // an empty cell means.
    QString Spoken(int row, int column) const;
    static QString Title(int column);

private:
    std::shared_ptr<const TConfigComparison> comparison_;
};

// The bytes of a file as the boxes show them.
QString ShownBytes(std::string_view bytes);

// What a difference says to the user and to assistive tools.
QString Describe(const TConfigDifference& difference);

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

    // Shows a comparison with the reference named `referenceName`.
    void Show(std::shared_ptr<const TConfigComparison> comparison, const QString& referenceName);
    const TConfigComparison* Comparison() const { return model_.Comparison(); }
    const TDifferenceModel& Model() const { return model_; }
    // Says something at the window's foot, or nothing when it is empty.
    void Say(const QString& text);
    // Selects a row as the current one, without asking to go to it.
    void SelectRow(std::size_t row);

signals:
    void Chosen(std::size_t row);
    // F8 (down) or Shift+F8 in this window.
    void MoveAsked(bool down);
    void PrintAsked();
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDifferenceModel model_;
    TWindowKeys* keys_;
};
