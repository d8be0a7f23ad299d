#pragma once

#include "platform/SavedFile.h"
#include "tasks/LongTask.h"

#include <QDateTime>
#include <QFont>
#include <QPainter>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;
class TListingLinks;
class TMemo;

// The listing as a table on paper, one row per line of the file: its number,
// the line, its address and its data, the bytes shown as the boxes show
// them. Each printed line of a cell is a run of text and named control
// characters, in a font whose letters are all as wide, so that the table's
// layout is counted in letters.
class TPrintedTable {
public:
    // One letter's place: a character, or a control character's name in a box.
    struct TRun {
        QString Text;
        bool Control = false;
    };
    using TLine = std::vector<TRun>;
    enum TColumn { Number, Line, Address, Data };
    static constexpr int Columns = 4;

    // The cell's text split into printed lines of at most `width` letters:
    // an LF starts a line, a tab goes to the next multiple of 8, a control
    // character takes its name's width.
    static std::vector<TLine> Wrap(QStringView text, int width);
    // The same lines a line at a time, so that a cell of millions of lines
    // is counted without holding them, and printed a page at a time
    // without wrapping it again from its start for each page.
    class TWrapping {
    public:
        // `text` must outlive it.
        TWrapping(QStringView text, int width);
        // Puts the next printed line in `line`, when given; false once
        // every line has been given.
        bool Next(TLine* line);

    private:
        QStringView text_;
        int width_;
        qsizetype at_ = 0;
        bool done_ = false;
        // A place that did not fit at the end of the line before, which
        // begins this one.
        TRun carried_;
        int carriedLetters_ = 0;
    };
    // The name a control character is shown by, empty for any other.
    static QString ControlName(char32_t character);
    // The line's address and data, as the listing splits it.
    static void Split(QStringView line, QStringView& address, QStringView& data);
};

// What a print puts on paper: a table whose first column is a number
// right-aligned (a line of the file), the others text that wraps, each
// given a share of the width left. Cells are read a row at a time, as the
// pages are counted and again as they are printed.
struct TPrintedRows {
    using TCells = std::vector<QString>; // one a column
    TCells Titles;
    std::vector<int> Shares; // of the text columns, one each, in hundredths
    std::size_t Count = 0;
    std::size_t LargestNumber = 0; // that the first column may show
    std::function<TCells(std::size_t row)> Cells;
};

// The listing that Memo1 and the links hold, one row per line of the file:
// its number, the line, its address and its data, as the listing splits it.
// Both must outlive the rows.
TPrintedRows ListingRows(const TMemo& lines, const TListingLinks& links);

// Puts a written PDF in the place of the file asked for, in one step, once
// it is on the disk (TSavedFile::Commit); false, with the file's Reason(),
// when it could not, the old file then left as it was.
using TReplaceFile = std::function<bool(TSavedFile& written)>;

// Prints a table of rows, a few at each step, under a title and the date:
// first it counts the pages, so that each can say "page N / M", then it
// prints those the printer asks for. A PDF file is written into a new file
// of a name nobody can guess, made for it alone, which takes the name asked
// for only once it is whole and on the disk; a stopped or failed print
// leaves no file behind and the old one as it was, and a printer's job is
// cancelled.
class TPrintTask final : public TLongTask {
    Q_OBJECT

public:
    // `title` heads each page; `name` says in the progress dialog what prints.
    TPrintTask(QWidget& window, TLongTaskTiming timing, TPrintedRows rows, std::unique_ptr<QPrinter> printer,
        const QString& title, const QString& name, TReplaceFile replace);
    ~TPrintTask() override;

    // Once Ended: the pages the table took, and whether it printed whole.
    std::size_t Pages() const { return pageStarts_.size(); }
    bool Printed() const { return stage_ == TStage::Printed; }

protected:
    TStep Step(TClock::time_point until) override;
    double DoneShare() const override;
    QString Label() const override;

private:
    // The row being printed: its cells, and where their printed lines are
    // up to, so that a row over many pages goes on from where the page
    // before left it.
    struct TRow {
        std::size_t Entry = SIZE_MAX;
        TPrintedRows::TCells Cells;
        std::vector<TPrintedTable::TWrapping> Lines; // a text column's
        std::size_t Line = 0; // the next of Lines
    };
    struct TPlace {
        std::size_t Entry = 0;
        std::size_t Line = 0; // printed lines of the entry on earlier pages
    };
    void Begin();
    // How many printed lines the cells take.
    std::size_t HeightOf(const TPrintedRows::TCells& cells) const;
    // Makes row_ the entry's, its next line `line`.
    void GoTo(std::size_t entry, std::size_t line);
    // Counts the pages, from the current place on, until `until`.
    bool Paginate(TClock::time_point until);
    void PrintPage(std::size_t page);
    void DrawLine(const TPrintedTable::TLine& line, double x, double top);
    void Finish();
    void Discard();
    // Says that the PDF file could not be written, and why.
    [[noreturn]] void CannotWrite(const QString& reason) const;

    TPrintedRows rows_;
    std::unique_ptr<QPrinter> printer_;
    QString title_;
    QString name_;
    TReplaceFile replace_;
    QDateTime when_;
    QString pdfName_; // the PDF file asked for, as the dialog named it
    // A PDF file is written through pdf_ into saved_; anything else through
    // the printer. Both before the painter, which ends before they go.
    std::unique_ptr<TSavedFile> saved_;
    std::unique_ptr<QPdfWriter> pdf_;
    QPagedPaintDevice* device_ = nullptr;
    int resolution_ = 0; // the device's, in dots per inch
    QPainter painter_;
    QFont font_;
    double letter_ = 0; // a letter's width, in the printer's pixels
    double lineHeight_ = 0;
    double ascent_ = 0;
    QRectF body_; // where the table's rows go on each page
    std::vector<int> widths_; // in letters, a column's
    std::size_t bodyLines_ = 1;
    std::size_t entries_ = 0;
    std::vector<TPlace> pageStarts_;
    TRow row_;
    TPlace next_; // where counting the pages goes on
    // The pages to print, in order, copies included, and how many are done.
    std::vector<std::size_t> sequence_;
    std::size_t printedPages_ = 0;
    enum class TStage {
        Made, // nothing printed: the painter not begun
        Counting, // the pages
        Printing,
        Printed, // the file in its place
    };
    TStage stage_ = TStage::Made;
};
