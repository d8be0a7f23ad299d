/*
 * Prints a table on a printer or into a PDF file, a step at a time on the window's thread. The
 * first step prepares the device, the font and the column widths; counting then wraps each row to
 * find where the pages start, and printing draws the chosen pages from those places. Both wrap
 * with the same code and widths, which is what makes the drawn lines agree with the counted ones.
 * A PDF is written to a saved file that takes the old one's place only at the very end, and the
 * destructor undoes whatever did not get that far.
 */
#include "tasks/PrintTask.h"

#include "ConfigEntryReader.h"
#include "ListingLinks.h"
#include "boxes/Memo.h"
#include "platform/Application.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {
constexpr int TabWidth = 8;
constexpr int ColumnGap = 2; // letters between two columns
constexpr double FontPoints = 8.5;

// The names the boxes show control characters by, as the editor has them.
constexpr std::array<const char*, 32> C0Names {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",
    "HT", "LF", "VT", "FF", "CR", "SO", "SI", "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN",
    "EM", "SUB", "ESC", "FS", "GS", "RS", "US"};
constexpr std::array<const char*, 32> C1Names {"PAD", "HOP", "BPH", "NBH", "IND", "NEL", "SSA", "ESA", "HTS",
    "HTJ", "VTS", "PLD", "PLU", "RI", "SS2", "SS3", "DCS", "PU1", "PU2", "STS", "CCH", "MW", "SPA", "EPA",
    "SOS", "SGCI", "SCI", "CSI", "ST", "OSC", "PM", "APC"};

// Whether a cell's text prints on one line as it is: the usual case, which
// needs no wrapping to be counted.
bool FitsOnOneLine(QStringView text, int width)
{
    // Each UTF-16 unit counts as one letter, as it does in TWrapping, so a text of exactly the
    // width still fits.
    if (text.size() > width)
        return false;
    // A tab or a control name may take more than one letter and a line feed ends the line, so a
    // single one of them calls for the full wrapping.
    return std::none_of(text.begin(), text.end(),
        [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0); });
}
} // namespace

// Gives a null string for a character that prints as itself, which is how Next tells the two
// apart. The range tests keep the indexes within the tables: 0x85 reads C1Names[5], "NEL".
QString TPrintedTable::ControlName(char32_t character)
{
    if (character < 0x20)
        return QString::fromLatin1(C0Names[character]);
    if (character == 0x7F)
        return QStringLiteral("DEL");
    if (character >= 0x80 && character < 0xA0)
        return QString::fromLatin1(C1Names[character - 0x80]);
    return {};
}

void TPrintedTable::Split(QStringView line, QStringView& address, QStringView& data)
{
    // As the listing splits a line: at its first space, or the whole line
    // for both; a line that starts with a space, or is empty, has neither.
    const auto parts = SplitEntry(std::u16string_view(line.utf16(), static_cast<std::size_t>(line.size())));
    address = QStringView(parts.Address.data(), static_cast<qsizetype>(parts.Address.size()));
    data = QStringView(parts.Data.data(), static_cast<qsizetype>(parts.Data.size()));
    // Without an address the line has no entry to show, so both columns stay blank.
    if (address.isEmpty())
        data = {};
}

// The longest control name, "SGCI", has 4 letters, so with this minimum any run fits on a line of
// its own.
TPrintedTable::TWrapping::TWrapping(QStringView text, int width) : text_(text), width_(std::max(width, 4))
{
}

// Appends the next printed line to `line`, which the caller hands over empty, or only moves past
// it when `line` is null. The last line is also returned with true, and the call after it gives
// false: an empty text makes one line, and a text that ends in a line feed has an empty line after
// it.
bool TPrintedTable::TWrapping::Next(TLine* line)
{
    if (done_)
        return false;
    int used = 0;
    const auto put = [&](TRun&& run, int letters) {
        // Counted even when nothing is stored, since the line breaks depend on it.
        used += letters;
        if (line == nullptr)
            return;
        // Plain letters that follow each other share a run and are drawn in one call; a control
        // name keeps its own, since it gets a box.
        if (!run.Control && !line->empty() && !line->back().Control)
            line->back().Text += run.Text;
        else
            line->push_back(std::move(run));
    };
    // What the previous line had no room for comes first; its count goes back to zero so that it
    // is put only once.
    if (carriedLetters_ > 0) {
        put(std::move(carried_), std::exchange(carriedLetters_, 0));
        carried_ = {};
    }
    while (at_ < text_.size()) {
        const QChar c = text_[at_++];
        if (c == u'\n')
            return true;
        TRun run;
        int letters = 1;
        if (c == u'\t') {
            // Tab stops are counted from the start of the printed line: with 5 letters used, a tab
            // takes 8 - 5 = 3. In a column narrower than 8, it takes no more than the whole line.
            letters = std::min(TabWidth - used % TabWidth, width_);
            run.Text = QString(letters, u' ');
        } else if (QString name = ControlName(c.unicode()); !name.isEmpty()) {
            letters = static_cast<int>(name.size());
            run = {std::move(name), true};
        } else {
            run.Text = QString(c);
        }
        // What does not fit begins the next line, as wide as it was here.
        if (used > 0 && used + letters > width_) {
            // at_ is already past this character, so it would be lost if it were not kept. With a
            // width of 10 and 8 letters used, "ESC" would make 11 and waits for the next line.
            carried_ = std::move(run);
            carriedLetters_ = letters;
            return true;
        }
        put(std::move(run), letters);
    }
    done_ = true;
    return true;
}

std::vector<TPrintedTable::TLine> TPrintedTable::Wrap(QStringView text, int width)
{
    std::vector<TLine> lines;
    TWrapping wrapping(text, width);
    // Next appends to the line it gets, so the moved-from one is cleared before it is used again.
    for (TLine line; wrapping.Next(&line); line.clear())
        lines.push_back(std::move(line));
    return lines;
}

// Cells are made only when an entry is asked for, instead of for the whole listing at once. The
// function holds references to `lines` and `links`, so both must outlive the returned rows and the
// task that prints them.
TPrintedRows ListingRows(const TMemo& lines, const TListingLinks& links)
{
    TPrintedRows rows;
    rows.Titles = {QStringLiteral("Ligne"), QStringLiteral("Texte de la ligne"), QStringLiteral("Adresse"),
        QStringLiteral("Données")};
    // Percentages of the width left beside the number column; Begin gives the last column what the
    // others leave.
    rows.Shares = {45, 15, 40};
    rows.Count = links.Entries(TListingLinks::Raw);
    rows.LargestNumber = links.FileLines();
    rows.Cells = [&lines, &links](std::size_t entry) {
        const auto shown = links.RowsOf(TListingLinks::Raw, entry);
        const std::string_view bytes = lines.RowsText(shown.First, shown.Count);
        TPrintedRows::TCells cells(TPrintedTable::Columns);
        cells[TPrintedTable::Number] = QString::number(links.FileLineOf(entry));
        cells[TPrintedTable::Line] = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        QStringView address;
        QStringView data;
        // Split works on the text kept in its cell, and toString then copies the two parts into
        // cells of their own.
        TPrintedTable::Split(cells[TPrintedTable::Line], address, data);
        cells[TPrintedTable::Address] = address.toString();
        cells[TPrintedTable::Data] = data.toString();
        return cells;
    };
    return rows;
}

// The time is taken once here, so all pages carry the same date however long the printing lasts.
TPrintTask::TPrintTask(QWidget& window, TLongTaskTiming timing, TPrintedRows rows,
    std::unique_ptr<QPrinter> printer, const QString& title, const QString& name, TReplaceFile replace)
    : TLongTask(window, std::move(timing)),
      rows_(std::move(rows)),
      printer_(std::move(printer)),
      title_(title),
      name_(name),
      replace_(std::move(replace)),
      when_(QDateTime::currentDateTime()),
      entries_(rows_.Count)
{
}

TPrintTask::~TPrintTask()
{
    // Only a Finish that went through sets Printed, so a stop or a failure at any stage is undone
    // here. A task that never began has nothing open, and Discard then does nothing.
    if (stage_ != TStage::Printed)
        Discard();
}

// Run from the first step and not from the constructor, so that an exception ends the task as
// failed. The order matters: the font is measured on the chosen device, the page is turned before
// the painter begins, and the widths come from the page as it then stands.
void TPrintTask::Begin()
{
    stage_ = TStage::Counting;
    device_ = printer_.get();
    resolution_ = printer_->resolution();
    if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty()) {
        // A failed write, a full disk or a stop leaves the old file whole
        // (TSavedFile). The printer can only write to a name, so the PDF is
        // made by a writer of its own with the printer's settings.
        pdfName_ = printer_->outputFileName();
        saved_ = std::make_unique<TSavedFile>(pdfName_);
        if (!saved_->Open())
            CannotWrite(saved_->Reason());
        // The writer writes through saved_, so it has to be destroyed before it, as Finish and
        // Discard do.
        pdf_ = std::make_unique<QPdfWriter>(saved_.get());
        pdf_->setPdfVersion(printer_->pdfVersion());
        pdf_->setResolution(resolution_);
        pdf_->setPageLayout(printer_->pageLayout());
        pdf_->setTitle(printer_->docName());
        pdf_->setCreator(printer_->creator());
        device_ = pdf_.get();
    }

    font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The layout counts in letters as wide as an "M", which holds only for a fixed-width font.
    font_.setStyleHint(QFont::TypeWriter);
    font_.setPointSizeF(FontPoints);
    const QFontMetricsF metrics(font_, device_);
    letter_ = metrics.horizontalAdvance(QLatin1Char('M'));
    lineHeight_ = metrics.lineSpacing();
    ascent_ = metrics.ascent();

    const int columns = static_cast<int>(rows_.Titles.size());
    // The column holds its title and the largest number: "Ligne" has 5 letters, so numbers widen
    // it only from 100000 on.
    const int number = std::max<int>(static_cast<int>(rows_.Titles[0].size()),
        static_cast<int>(QString::number(rows_.LargestNumber).size()));
    const auto lettersAcross = [this] {
        return static_cast<int>(device_->pageLayout().paintRectPixels(resolution_).width() / letter_);
    };
    // A table of many columns is printed across a turned page when each of
    // them would be too narrow to read down the page; turned before the
    // first page begins, which a PDF writer takes its layout from.
    constexpr int Narrowest = 12;
    // With 80 letters across and 5 for the number, 4 columns leave (80 - 5 - 6) / 3 = 23 each and
    // the page stays upright; 8 columns leave (80 - 5 - 14) / 7 = 8, and it is turned. The divisor
    // is at least 1 for a table with no column but the number.
    if ((lettersAcross() - number - (columns - 1) * ColumnGap) / std::max(columns - 1, 1) < Narrowest &&
        device_->pageLayout().orientation() == QPageLayout::Portrait)
        device_->setPageOrientation(QPageLayout::Landscape);
    if (!painter_.begin(device_)) {
        if (saved_ != nullptr)
            CannotWrite(saved_->Reason());
        throw TShownError(QStringLiteral("Impossible d'imprimer."));
    }
    painter_.setFont(font_);
    const QRectF page(QPointF(0, 0), device_->pageLayout().paintRectPixels(resolution_).size());
    // The file and the date, then the columns' titles and a rule above the
    // rows; "page N / M" under them.
    body_ = page.adjusted(0, lineHeight_ * 2.5, 0, -lineHeight_ * 1.5);
    // With no line on a page, Paginate would add pages for the same row without end.
    bodyLines_ = std::max<std::size_t>(1, static_cast<std::size_t>(body_.height() / lineHeight_));
    const int letters = static_cast<int>(page.width() / letter_);
    // 4 is also the least width TWrapping works with; a narrower column would be overrun by its
    // own text.
    widths_.assign(static_cast<std::size_t>(columns), 4);
    widths_[TPrintedTable::Number] = number;
    // With 100 letters across, 4 columns and 5 for the number, 89 are left; shares of 45 and 15
    // give 40 and 13, and the last column gets the remaining 36, with what the divisions rounded
    // off.
    const int rest = std::max(letters - number - (columns - 1) * ColumnGap, 4 * (columns - 1));
    // The last text column takes what the others leave.
    int left = rest;
    for (int column = 1; column + 1 < columns; ++column) {
        widths_[static_cast<std::size_t>(column)] =
            std::max(rest * rows_.Shares[static_cast<std::size_t>(column - 1)] / 100, 4);
        left -= widths_[static_cast<std::size_t>(column)];
    }
    widths_.back() = std::max(left, 4);
    // The first page exists before any row is counted, so an empty table still has a page with its
    // titles.
    pageStarts_.push_back({});
}

// The tallest text column decides. The number is left out, as it is drawn on one line, and a row
// takes at least one line.
std::size_t TPrintTask::HeightOf(const TPrintedRows::TCells& cells) const
{
    std::size_t height = 1;
    for (std::size_t column = 1; column < cells.size(); ++column) {
        if (FitsOnOneLine(cells[column], widths_[column]))
            continue;
        TPrintedTable::TWrapping wrapping(cells[column], widths_[column]);
        std::size_t lines = 0;
        while (wrapping.Next(nullptr))
            ++lines;
        height = std::max(height, lines);
    }
    return height;
}

// Leaves row_ so that the next lines taken from it are those at `line`. Wrapping only goes
// forward, so a place already passed, as when a page is printed again for another copy, means
// starting the row over; a row that goes on from the page before is simply continued.
void TPrintTask::GoTo(std::size_t entry, std::size_t line)
{
    if (row_.Entry != entry || row_.Line > line) {
        row_.Entry = entry;
        row_.Cells = rows_.Cells(entry);
        row_.Lines.clear();
        // The number is not wrapped, so Lines[0] belongs to column 1.
        for (std::size_t column = 1; column < row_.Cells.size(); ++column)
            row_.Lines.emplace_back(row_.Cells[column], widths_[column]);
        row_.Line = 0;
    }
    for (; row_.Line < line; ++row_.Line) {
        for (TPrintedTable::TWrapping& lines : row_.Lines)
            lines.Next(nullptr);
    }
}

// Works out where each page starts, and keeps its place in next_, so that after false the next
// call goes on from the same row.
bool TPrintTask::Paginate(TClock::time_point until)
{
    for (std::size_t done = 0; next_.Entry < entries_; ++next_.Entry, ++done) {
        // The clock is read once in 256 rows, and first after 255 of them, so each call gets ahead
        // even when its time is already up.
        if (done % 256 == 255 && Now() >= until)
            return false;
        const std::size_t height = HeightOf(rows_.Cells(next_.Entry));
        // `next_.Line` counts the lines on the page begun last.
        if (next_.Line > 0 && next_.Line + height > bodyLines_ && height <= bodyLines_) {
            // A row that fits on a page is not cut: with 50 lines a page and 48 used, a row of 5
            // starts the next one.
            pageStarts_.push_back({next_.Entry, 0});
            next_.Line = 0;
        }
        // A row longer than a page goes on over the next ones.
        std::size_t printed = 0;
        while (height - printed > bodyLines_ - next_.Line) {
            printed += bodyLines_ - next_.Line;
            pageStarts_.push_back({next_.Entry, printed});
            next_.Line = 0;
        }
        next_.Line += height - printed;
    }
    return true;
}

void TPrintTask::DrawLine(const TPrintedTable::TLine& line, double x, double top)
{
    for (const TPrintedTable::TRun& run : line) {
        // The position moves on by letters counted, not by measured text, to agree with the widths
        // the wrapping used.
        const double width = static_cast<double>(run.Text.size()) * letter_;
        if (!run.Control) {
            painter_.drawText(QPointF(x, top + ascent_), run.Text);
        } else {
            // A small box with the name, as the boxes show a control character.
            const QRectF box(
                x + letter_ * 0.1, top + lineHeight_ * 0.1, width - letter_ * 0.2, lineHeight_ * 0.8);
            painter_.drawRect(box);
            // The name keeps the room of its full-size letters, so the smaller ones leave space
            // for the box around them.
            QFont small = font_;
            small.setPointSizeF(FontPoints * 0.75);
            painter_.setFont(small);
            painter_.drawText(box, Qt::AlignCenter, run.Text);
            painter_.setFont(font_);
        }
        x += width;
    }
}

void TPrintTask::PrintPage(std::size_t page)
{
    // Beginning the painter has already opened the first page. printedPages_ counts the pages put
    // out, copies included, while `page` is a place in pageStarts_.
    if (printedPages_ > 0 && !device_->newPage())
        throw TShownError(QStringLiteral("L'imprimante n'a pas pris la page suivante."));
    const double width = body_.width();
    // The file and the date.
    const QString date = when_.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    const QFontMetricsF metrics(font_, device_);
    // The date takes 16 letters and the gap 2, so a title longer than the width less 18 letters
    // loses its middle.
    const QString title = metrics.elidedText(
        title_, Qt::ElideMiddle, width - static_cast<double>(date.size() + ColumnGap) * letter_);
    painter_.drawText(QPointF(0, ascent_), title);
    painter_.drawText(QPointF(width - static_cast<double>(date.size()) * letter_, ascent_), date);
    // The columns' titles and a rule.
    double x = 0;
    std::vector<double> columnX(widths_.size());
    for (std::size_t column = 0; column < widths_.size(); ++column) {
        columnX[column] = x;
        painter_.drawText(QPointF(x, lineHeight_ + ascent_), rows_.Titles[column]);
        x += (widths_[column] + ColumnGap) * letter_;
    }
    painter_.drawLine(QPointF(0, lineHeight_ * 2.2), QPointF(width, lineHeight_ * 2.2));

    const TPlace start = pageStarts_[page];
    const TPlace end = page + 1 < pageStarts_.size() ? pageStarts_[page + 1] : TPlace {entries_, 0};
    double top = body_.top();
    for (std::size_t entry = start.Entry; entry < end.Entry || (entry == end.Entry && end.Line > 0);
         ++entry) {
        const std::size_t first = entry == start.Entry ? start.Line : 0;
        GoTo(entry, first);
        // Without a limit from the page, the row ends when none of its columns has a line left.
        const std::size_t last = entry == end.Entry ? end.Line : SIZE_MAX;
        for (std::size_t line = first; line < last; ++line) {
            // The row's number, right-aligned, on its first line on this page.
            bool more = false;
            std::vector<TPrintedTable::TLine> cells(row_.Lines.size());
            // Next stands before the `||` so that it is called for every column: one that was
            // skipped would fall a line behind the others.
            for (std::size_t column = 0; column < row_.Lines.size(); ++column)
                more = row_.Lines[column].Next(&cells[column]) || more;
            if (!more)
                break;
            // Kept level with the wrappings, so that GoTo knows where the next page can go on.
            ++row_.Line;
            if (line == first) {
                const TPrintedTable::TLine number {{row_.Cells[TPrintedTable::Number]}};
                const double numberWidth = static_cast<double>(number[0].Text.size()) * letter_;
                DrawLine(number,
                    columnX[TPrintedTable::Number] + widths_[TPrintedTable::Number] * letter_ - numberWidth,
                    top);
            }
            for (std::size_t column = 0; column < cells.size(); ++column)
                DrawLine(cells[column], columnX[column + 1], top);
            top += lineHeight_;
        }
    }

    // Numbers refer to the whole table even when a range is printed: a range that starts at page 5
    // of 12 begins with "page 5 / 12".
    const QString footer = QStringLiteral("page %1 / %2").arg(page + 1).arg(pageStarts_.size());
    painter_.drawText(QPointF((width - static_cast<double>(footer.size()) * letter_) / 2,
                          body_.bottom() + lineHeight_ * 0.5 + ascent_),
        footer);
}

TLongTask::TStep TPrintTask::Step(TClock::time_point until)
{
    // A stop ends the task without an error; the stage is not Printed, so the destructor throws
    // away what was begun.
    if (Stopped())
        return TStep::Done;
    if (stage_ == TStage::Made)
        Begin();
    if (stage_ == TStage::Counting) {
        if (!Paginate(until))
            return TStep::More;
        stage_ = TStage::Printing;
        // The pages asked for, from 1; none asked means all of them.
        const std::size_t pages = pageStarts_.size();
        std::size_t from = static_cast<std::size_t>(std::max(printer_->fromPage(), 1));
        std::size_t to = printer_->toPage() > 0 ? static_cast<std::size_t>(printer_->toPage()) : pages;
        // Pages 3 to 20 asked of a table of 12 become 3 to 12.
        to = std::min(to, pages);
        // A printer that makes copies itself is asked for them; otherwise
        // each is printed here, the whole range at a time when collated.
        const int copies = printer_->supportsMultipleCopies() ? 1 : std::max(printer_->copyCount(), 1);
        const bool collate = printer_->collateCopies();
        // One of the two copy loops runs just once: two copies of pages 1 and 2 come out as 1 2 1
        // 2 when collated, and as 1 1 2 2 otherwise.
        for (int outer = 0; outer < (collate ? copies : 1); ++outer) {
            for (std::size_t page = from; page <= to; ++page) {
                for (int inner = 0; inner < (collate ? 1 : copies); ++inner)
                    sequence_.push_back(page - 1);
            }
        }
    }
    while (printedPages_ < sequence_.size()) {
        PrintPage(sequence_[printedPages_]);
        ++printedPages_;
        // Looked at after a page, so each step prints at least one; after the last page the step
        // goes straight on to Finish.
        if (printedPages_ < sequence_.size() && Now() >= until)
            return TStep::More;
    }
    Finish();
    return TStep::Done;
}

void TPrintTask::Finish()
{
    // The painter must end first, since that completes the document; only then may the writer go
    // and the file be put in place.
    if (!painter_.end()) {
        if (saved_ != nullptr)
            CannotWrite(saved_->Reason());
        throw TShownError(QStringLiteral("L'impression n'a pas pu s'achever."));
    }
    if (saved_ != nullptr) {
        // A write that failed on the way (a full disk) is remembered and
        // fails this too, before the rename.
        pdf_.reset();
        if (!replace_(*saved_))
            CannotWrite(saved_->Reason());
        saved_.reset();
    }
    // Set last, so that a failure above still leads the destructor to Discard.
    stage_ = TStage::Printed;
}

void TPrintTask::CannotWrite(const QString& reason) const
{
    throw TShownError(QStringLiteral("Impossible d'écrire « %1 » : %2.").arg(pdfName_, reason));
}

void TPrintTask::Discard()
{
    // The print job is aborted before the painter ends, as ending it would complete the job. The
    // painter in turn ends before the writer it paints on is destroyed.
    if (painter_.isActive()) {
        if (device_ == printer_.get())
            printer_->abort();
        painter_.end();
    }
    // The new file goes; the old one was never touched.
    pdf_.reset();
    if (saved_ != nullptr)
        saved_->cancelWriting();
    saved_.reset();
}

// Counting is taken as the first 0.3 of the work: 500 rows of 1000 give 0.15, and 5 pages of 10
// give 0.65. The comparison relies on the stages being declared in the order they are gone
// through. A table without rows and an empty sequence are answered apart, to avoid dividing by
// zero.
double TPrintTask::DoneShare() const
{
    if (stage_ < TStage::Printing)
        return entries_ == 0 ? 0.0 : 0.3 * static_cast<double>(next_.Entry) / static_cast<double>(entries_);
    return sequence_.empty()
        ? 1.0
        : 0.3 + 0.7 * static_cast<double>(printedPages_) / static_cast<double>(sequence_.size());
}

QString TPrintTask::Label() const
{
    return QStringLiteral("Impression de « %1 »").arg(name_);
}
