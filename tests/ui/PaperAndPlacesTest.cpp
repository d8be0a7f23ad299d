// Printing the listing, going to a line or an address, and zooming the
// three boxes together, in the real window.
#include "ConfigListing.h"
#include "boxes/Memo.h"
#include "dialogs/GoToDialog.h"
#include "form/Unit1.h"
#include "platform/TerminationSignals.h"

#include "support/PdfText.h"
#include "support/SmallDisk.h"
#include "support/WindowDriver.h"
#include "support/WindowTest.h"
#include "support/WindowTestMain.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>

#include <filesystem>
#include <string>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

using namespace std::string_literals;

namespace {

// Lines 1 to 8 of the file: one with an address, an empty one, one that
// starts with a space, one whose data holds an LF, the end marker, one
// after it, its address again, and an address that holds an LF.
const std::string Lines = "0001 AA\r\n\r\n indented\r\n0002 B\nC\r\n"s + std::string(EndMarker) +
    "\r\n0003 after\r\n0002 again\r\n00\n05 D\r\n";

// Pages in a PDF that Qt wrote: one page object each.
int PdfPages(const QString& file)
{
    // Gives -1 when the file can't be opened, so a missing PDF fails a page count check instead of
    // passing as zero pages.
    QFile pdf(file);
    if (!pdf.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 maps every byte to one character, so the binary streams of the PDF come through the
    // conversion without breaking the search.
    const QString text = QString::fromLatin1(pdf.readAll());
    // The lookahead leaves out "/Type /Pages", the page tree node, which would otherwise add to
    // the count.
    return static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

} // namespace

class TPaperAndPlacesTest : public QObject {
    Q_OBJECT

private:
    // Owns the window under test: Use() takes over another form, and the plain pointers the
    // helpers return point into it, so they are for use within the same test.
    TWindowFixture kit_;

    // Loads the file into a window that prints to `pdf`, and prints.
    TPdfForm* PrintToPdf(const std::string& bytes, const QString& pdf)
    {
        // Returns null if the window, the load or the wait fails, but not if the print itself
        // fails: that shows in a message box, which the caller has to watch for.
        auto form = std::make_unique<TPdfForm>();
        form->PdfFile = pdf;
        // Taken before the move, which leaves `form` empty; the object itself lives on in the
        // fixture.
        TPdfForm* shown = form.get();
        if (!kit_.Use(std::move(form)) || !Load(*shown, kit_.Write("listing.cfg", bytes)))
            return nullptr;
        QTest::keyClick(shown, Qt::Key_P, Qt::ControlModifier);
        // The key only asks for the print. Without this wait the caller would look at the PDF
        // before it was written.
        return WaitUntilIdle(*shown) ? shown : nullptr;
    }

    // The window shown, printing to kept.pdf, which holds an older file.
    TPdfForm* OverAnOldPdf(std::unique_ptr<TPdfForm> form)
    {
        // Written before any print can start, with text that is no PDF, so that a single changed
        // byte shows in ExpectTheOldPdfAlone(). The form comes in from the caller, who can set its
        // hooks first; loading and printing are left to the caller too.
        kit_.Dir->Write("kept.pdf", "what was there");
        form->PdfFile = QDir(Name(kit_.Dir->Path())).filePath(QStringLiteral("kept.pdf"));
        TPdfForm* shown = form.get();
        return kit_.Use(std::move(form)) ? shown : nullptr;
    }

    // kept.pdf is whole, and nothing but it and the listing is left.
    void ExpectTheOldPdfAlone()
    {
        // Counts on the caller having loaded its text from "listing.cfg" in the same folder. A
        // check that fails here returns from this helper only, so callers have it as their last
        // step.
        QFile kept(QDir(Name(kit_.Dir->Path())).filePath(QStringLiteral("kept.pdf")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("what was there"));
        // Hidden files are asked for as well, so a partly written file with a leading dot would
        // also be found. The names come sorted, which gives the order of the list below.
        const QStringList left = QDir(Name(kit_.Dir->Path())).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, QStringList({QStringLiteral("kept.pdf"), QStringLiteral("listing.cfg")}));
    }

private slots:
    // When this check fails, Qt Test does not run the test itself, so the tests can use the window
    // and the folder without checking them again.
    void init() { QVERIFY(kit_.Init()); }
    void cleanup() { QVERIFY(kit_.Cleanup()); }

    void PrintsEveryLineAsTheBoxesShowIt()
    {
        const QString pdf = QDir(Name(kit_.Dir->Path())).filePath(QStringLiteral("listing.pdf"));
        TPdfForm* form = PrintToPdf(Lines + "0004 \xE9t\xE9\r\n0005 \x00z\r\n"s, pdf);
        QVERIFY(form != nullptr);
        QCOMPARE(form->Prints, 1);
        QCOMPARE(PdfPages(pdf), 1);
        const QString text = PdfText(pdf);
        REQUIRE_PDF_TEXT(text);
        // Each row: the line's number in the file, the line, its address and
        // its data; an LF inside a line goes on in the same cells.
        const QString missing = MissingLine(text,
            {
                QStringLiteral("^ +1 +0001 AA +0001 +AA$"),
                QStringLiteral("^ +2$"),
                QStringLiteral("^ +3 +indented$"),
                QStringLiteral("^ +4 +0002 B +0002 +B$"),
                QStringLiteral("^ +C +C$"),
                QStringLiteral("^ +6 +0003 after +0003 +after$"),
                QStringLiteral("^ +7 +0002 again +0002 +again$"),
                QStringLiteral("^ +8 +00 +00 +D$"),
                QStringLiteral("^ +05 D +05$"),
                QStringLiteral("^ +9 +0004 été +0004 +été$"),
                QStringLiteral("^ +10 +0005 NUL z +0005 +NUL z$"),
            });
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QVERIFY(!text.contains(QStringLiteral("Fin du fichier")));
        QVERIFY(text.contains(QStringLiteral("listing.cfg")));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"))));
        QVERIFY(text.contains(QStringLiteral("page 1 / 1")));
    }

    void LongListingTakesThePagesItsLayoutGives()
    {
        std::string bytes;
        for (int line = 0; line < 10000; ++line)
            bytes += std::to_string(1000000 + line) + " " + std::to_string(line % 97) + "\r\n";
        const QString pdf = QDir(Name(kit_.Dir->Path())).filePath(QStringLiteral("long.pdf"));
        QVERIFY(PrintToPdf(bytes, pdf) != nullptr);
        const int pages = PdfPages(pdf);
        QVERIFY(pages > 1);
        const QString text = PdfText(pdf);
        REQUIRE_PDF_TEXT(text);
        // Every line once, in order, and the pages numbered to the last.
        const QRegularExpression row(
            QStringLiteral("^ *(\\d+) +(\\d+) (\\d+) +(\\d+) +(\\d+)$"), QRegularExpression::MultilineOption);
        int expected = 1;
        for (auto match = row.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            QCOMPARE(found.captured(1).toInt(), expected);
            QCOMPARE(found.captured(2).toInt(), 1000000 + expected - 1);
            ++expected;
        }
        QCOMPARE(expected - 1, 10000);
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("page \\d+ / %1").arg(pages))), pages);
        // The layout: full pages but the last, each as many rows as the first.
        const int perPage = static_cast<int>(text.indexOf(QStringLiteral("page 1 / ")) > 0
                ? text.left(text.indexOf(QStringLiteral("page 1 / "))).count(row)
                : 0);
        QVERIFY(perPage > 10);
        QCOMPARE(pages, (10000 + perPage - 1) / perPage);
    }

    // One entry of many lines goes on over several pages: each of its lines
    // printed once, in order, in its line's cell and its data's (its number
    // again at the top of each page), and the entry after it begins where
    // it ends.
    void EntryOverManyPagesPrintsEachLineOnce()
    {
        std::string bytes = "0001 ";
        for (int line = 1; line <= 400; ++line)
            bytes += 'L' + std::to_string(10000 + line) + '\n';
        bytes += "\r\n0002 after\r\n";
        const QString pdf = QDir(Name(kit_.Dir->Path())).filePath(QStringLiteral("long-entry.pdf"));
        QVERIFY(PrintToPdf(bytes, pdf) != nullptr);
        const int pages = PdfPages(pdf);
        QVERIFY(pages > 3);
        const QString text = PdfText(pdf);
        REQUIRE_PDF_TEXT(text);
        const QRegularExpression line(QStringLiteral("^ +(?:1 +)?(?:0001 )?L(\\d+) +(?:0001 +)?L(\\d+)$"),
            QRegularExpression::MultilineOption);
        int expected = 10001;
        for (auto match = line.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            QCOMPARE(found.captured(1).toInt(), expected);
            QCOMPARE(found.captured(2).toInt(), expected);
            ++expected;
        }
        QCOMPARE(expected, 10401);
        QVERIFY(text.contains(QRegularExpression(
            QStringLiteral("^ +2 +0002 after +0002 +after$"), QRegularExpression::MultilineOption)));
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("page \\d+ / %1").arg(pages))), pages);
    }

    void StoppedPrintLeavesTheOldFile()
    {
        TPdfForm* shown = OverAnOldPdf(std::make_unique<TPdfForm>());
        QVERIFY(shown != nullptr);
        QVERIFY(Load(*shown, kit_.Write("listing.cfg", std::string(20000, 'x') + "\r\n" + Lines)));
        // The print starts at the next turn of the event loop; Escape comes first.
        QTest::keyClick(shown, Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(shown->Memo1, Qt::Key_Escape);
        // Lets the turn come in which the print would start; without it the folder would be
        // checked before anything could have gone wrong.
        QVERIFY(WaitUntilIdle(*shown));
        ExpectTheOldPdfAlone();
    }

    // The whole new PDF takes the old one's place in one step: when that
    // step fails, the old file is still whole and no part is left.
    void PrintThatCannotReplaceTheOldFileKeepsIt()
    {
        auto form = std::make_unique<TPdfForm>();
        form->ReplacePrinted = [](TSavedFile& written) {
            written.cancelWriting();
            return written.Commit();
        };
        TPdfForm* shown = OverAnOldPdf(std::move(form));
        QVERIFY(shown != nullptr);
        QVERIFY(Load(*shown, kit_.Write("listing.cfg", Lines)));
        const TMessageBoxes boxes;
        QTest::keyClick(shown, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(WaitUntilIdle(*shown));
        QCOMPARE(boxes.Shown(), 1);
        QVERIFY2(
            boxes.LastText.startsWith(QStringLiteral("Impossible d'écrire « %1 » : ").arg(shown->PdfFile)),
            qPrintable(boxes.LastText));
        ExpectTheOldPdfAlone();
    }

    // A disk that fills while the PDF is written: the old file stays as it
    // was, nothing else is left, and the message says why.
    void PrintToAFullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("free");
        QTest::newRow("no room") << 0;
        QTest::newRow("room for a page") << 4096;
    }
    void PrintToAFullDiskKeepsTheOldFile()
    {
        QFETCH(int, free);
        const std::filesystem::path folder = kit_.Dir->Path() / "disk";
        TSmallDisk disk(folder);
        const QString pdf = QDir(Name(folder)).filePath(QStringLiteral("out.pdf"));
        {
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("what was there");
        }
        std::string bytes;
        for (int line = 0; line < 120; ++line)
            bytes += std::to_string(1000 + line) + " data of line " + std::to_string(line) + "\r\n";
        auto form = std::make_unique<TPdfForm>();
        form->PdfFile = pdf;
        TPdfForm* shown = form.get();
        QVERIFY(kit_.Use(std::move(form)));
        QVERIFY(Load(*shown, kit_.Write("listing.cfg", bytes)));
        if (!disk.Fill(static_cast<std::size_t>(free)))
            QSKIP("no way here to fill a disk");
        const TMessageBoxes boxes;
        QTest::keyClick(shown, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(WaitUntilIdle(*shown));
        QCOMPARE(boxes.Shown(), 1);
        QVERIFY2(boxes.LastText.startsWith(QStringLiteral("Impossible d'écrire « %1 » : ").arg(pdf)),
            qPrintable(boxes.LastText));
        // The system's reason follows the name.
        QVERIFY(boxes.LastText.size() > QStringLiteral("Impossible d'écrire « %1 » : .").arg(pdf).size());
        QFile kept(pdf);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("what was there"));
        QStringList expected {QStringLiteral("out.pdf")};
        if (disk.Mounted())
            expected.prepend(QStringLiteral("filler"));
        QCOMPARE(QDir(Name(folder)).entryList(QDir::Files | QDir::Hidden), expected);
    }

    // The new file is made for the print alone: a link standing where a
    // guessable part file would go is never written through, the file asked
    // for stays a file, and it keeps the old one's permissions.
    void PrintWritesThroughNoLinkAndKeepsTheMode()
    {
#ifndef Q_OS_UNIX
        QSKIP("links and modes are the Unix ones");
#else
        const QString folder = Name(kit_.Dir->Path());
        const QString pdf = QDir(folder).filePath(QStringLiteral("out.pdf"));
        kit_.Dir->Write("out.pdf", "what was there");
        kit_.Dir->Write("victim", "not to be written");
        QFile::setPermissions(pdf, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        for (const char* part : {".out.pdf.part", "out.pdf.part", "out.pdf.tmp", "out.pdf~"})
            std::filesystem::create_symlink(kit_.Dir->Path() / "victim", kit_.Dir->Path() / part);
        QVERIFY(PrintToPdf(Lines, pdf) != nullptr);
        QFile victim(QDir(folder).filePath(QStringLiteral("victim")));
        QVERIFY(victim.open(QIODevice::ReadOnly));
        QCOMPARE(victim.readAll(), QByteArray("not to be written"));
        const QFileInfo printed(pdf);
        QVERIFY(!printed.isSymLink());
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF"));
        QCOMPARE(printed.permissions() &
                (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                    QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                    QFile::ExeOther),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
#endif
    }

    // Asked to end during a print, the program ends as a close does, and
    // leaves no part of the new PDF.
    void EndAskedDuringAPrintLeavesNoPart()
    {
#ifndef Q_OS_UNIX
        QSKIP("Windows has no such signal");
#else
        TPdfForm* shown = OverAnOldPdf(std::make_unique<TPdfForm>());
        QVERIFY(shown != nullptr);
        const TTerminationSignals ending(nullptr, [shown](int) { shown->close(); });
        std::string bytes;
        for (int line = 0; line < 200000; ++line)
            bytes += std::to_string(line) + " 0123456789\r\n";
        QVERIFY(Load(*shown, kit_.Write("listing.cfg", bytes)));
        // Once its progress shows, the print is under way (the new file
        // may have no name until it is whole).
        const TWhenShown<QProgressDialog> asked(
            [](QProgressDialog*) { kill(getpid(), SIGTERM); }, TWhenShown<QProgressDialog>::Once);
        QTest::keyClick(shown, Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY(!shown->isVisible());
        QVERIFY(WaitUntilIdle(*shown));
        ExpectTheOldPdfAlone();
#endif
    }

    void PrintReplacesTheOldFile()
    {
        const QString pdf = QDir(Name(kit_.Dir->Path())).filePath(QStringLiteral("listing.pdf"));
        // The old file has the same name as the new one, so the print must replace it and not just
        // create a file.
        kit_.Dir->Write("listing.pdf", "what was there");
        QVERIFY(PrintToPdf(Lines, pdf) != nullptr);
        QFile printed(pdf);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        // Every PDF starts with these bytes, and the old text does not, so this tells the new file
        // from the old.
        QVERIFY(printed.readAll().startsWith("%PDF"));
        // Exactly two files: a temporary file left beside the printed one would make a third.
        const QStringList left = QDir(Name(kit_.Dir->Path())).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, QStringList({QStringLiteral("listing.cfg"), QStringLiteral("listing.pdf")}));
    }

    void PrintThatCannotBeWrittenSaysSo()
    {
        const QString pdf = QDir(Name(kit_.Dir->Path())).filePath(QStringLiteral("missing/listing.pdf"));
        const TMessageBoxes boxes;
        QVERIFY(PrintToPdf(Lines, pdf) != nullptr);
        QCOMPARE(boxes.Shown(), 1);
        QVERIFY2(boxes.LastText.startsWith(QStringLiteral("Impossible d'écrire « %1 » : ").arg(pdf)),
            qPrintable(boxes.LastText));
        QVERIFY(!QFile::exists(pdf));
    }

    void NothingLoadedNothingPrinted()
    {
        auto form = std::make_unique<TPdfForm>();
        form->PdfFile = QDir(Name(kit_.Dir->Path())).filePath(QStringLiteral("no.pdf"));
        TPdfForm* shown = form.get();
        QVERIFY(kit_.Use(std::move(form)));
        QTest::keyClick(shown, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(WaitUntilIdle(*shown));
        // The request must end before a print is begun, not only leave no file behind.
        QCOMPARE(shown->Prints, 0);
        QVERIFY(!QFile::exists(QDir(Name(kit_.Dir->Path())).filePath(QStringLiteral("no.pdf"))));
    }

    void GoTo_data()
    {
        QTest::addColumn<QString>("box"); // the box that has the focus
        QTest::addColumn<int>("row"); // where its caret is
        QTest::addColumn<bool>("address");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toBox"); // empty: a message instead
        QTest::addColumn<int>("toRow");
        QTest::addColumn<QString>("message");
        const QString none;
        QTest::newRow("line") << "Memo1" << 0 << false << "7"
                              << "Memo1" << 6 << none;
        QTest::newRow("line, in the addresses' box") << "Memo2" << 0 << false << "4"
                                                     << "Memo2" << 1 << none;
        QTest::newRow("line without an address") << "Memo3" << 0 << false << "2"
                                                 << "Memo1" << 1 << none;
        QTest::newRow("line after the marker") << "Memo3" << 0 << false << " 6 "
                                               << "Memo3" << 3 << none;
        QTest::newRow("the marker's line")
            << "Memo1" << 0 << false << "5" << none << 0
            << "La ligne 5 est la marque de fin du fichier, qui n'est pas dans "
               "la liste.";
        QTest::newRow("past the last line") << "Memo1" << 0 << false << "9" << none << 0
                                            << "Il n'y a pas de ligne « 9 » : le fichier a 8 lignes.";
        QTest::newRow("not a number") << "Memo1" << 0 << false << "0002"
                                      << "Memo1" << 1 << none;
        QTest::newRow("not a number at all") << "Memo1" << 0 << false << "abc" << none << 0
                                             << "Il n'y a pas de ligne « abc » : le fichier a 8 lignes.";
        QTest::newRow("address") << "Memo2" << 0 << true << "0003"
                                 << "Memo2" << 2 << none;
        QTest::newRow("address, from the raw box") << "Memo1" << 0 << true << "0003"
                                                   << "Memo1" << 5 << none;
        QTest::newRow("repeated address, next after the caret") << "Memo2" << 1 << true << "0002"
                                                                << "Memo2" << 3 << none;
        QTest::newRow("repeated address wraps") << "Memo2" << 3 << true << "0002"
                                                << "Memo2" << 1 << none;
        QTest::newRow("address holding an LF") << "Memo3" << 0 << true << "00\n05"
                                               << "Memo3" << 5 << none;
        QTest::newRow("part of an address")
            << "Memo2" << 0 << true << "00" << none << 0 << "Impossible de trouver l'adresse « 00 ».";
        QTest::newRow("missing address")
            << "Memo2" << 0 << true << "0009" << none << 0 << "Impossible de trouver l'adresse « 0009 ».";
    }

    void GoTo()
    {
        QFETCH(QString, box);
        QFETCH(int, row);
        QFETCH(bool, address);
        QFETCH(QString, text);
        QFETCH(QString, toBox);
        QFETCH(int, toRow);
        QFETCH(QString, message);
        QVERIFY(Load(*kit_.Form, kit_.Write("places.cfg", Lines)));
        // The caret goes into the box the row names: that box decides where a line is shown, and
        // its caret decides where a search for an address starts.
        CaretToRow(kit_.Form->findChild<TMemo*>(box), row);

        TMessageBoxes boxes;
        // Set up before Ctrl+G, because the dialog is answered from inside this callback while the
        // key's work is still going on.
        TWhenShown<TGoToDialog> answer([&](TGoToDialog* dialog) {
            (address ? dialog->AddressButton : dialog->LineButton)->setChecked(true);
            dialog->TextEdit->setText(text);
            QTest::mouseClick(dialog->GoButton, Qt::LeftButton);
        });
        QTest::keyClick(kit_.Form.get(), Qt::Key_G, Qt::ControlModifier);
        QVERIFY(WaitUntilIdle(*kit_.Form));
        QCOMPARE(answer.Shown(), 1);
        // A go to that finds nothing shows one message, and there is no target box to check after
        // it.
        if (toBox.isEmpty()) {
            QCOMPARE(boxes.Shown(), 1);
            QCOMPARE(boxes.LastText, message);
            return;
        }
        QCOMPARE(boxes.Shown(), 0);
        TMemo* to = kit_.Form->findChild<TMemo*>(toBox);
        // The focus widget is null while no window of the program is active, which can be so for a
        // moment after the dialog closes.
        QVERIFY(Activate(*kit_.Form));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(to));
        QCOMPARE(to->CaretRow(), static_cast<std::size_t>(toRow));
        // The caret must be at the very start of the row, not just somewhere in it.
        QCOMPARE(to->CaretPosition(), to->RowStart(static_cast<std::size_t>(toRow)));
        // The link marks that line in every box that has it.
        QVERIFY(!to->MarkedText().empty());
    }

    // The addresses' box typed into no longer matches the file.
    void GoToAnAddressAfterTypingAsksForAReload()
    {
        QVERIFY(Load(*kit_.Form, kit_.Write("places.cfg", Lines)));
        CaretToRow(kit_.Form->Memo2, 0);
        // One character typed is enough: from then on the rows of this box can't be relied on to
        // match the file's lines, though 0003 is still there to be read.
        QTest::keyClicks(kit_.Form->Memo2, "x");
        TMessageBoxes boxes;
        TWhenShown<TGoToDialog> answer([&](TGoToDialog* dialog) {
            dialog->AddressButton->setChecked(true);
            dialog->TextEdit->setText(QStringLiteral("0003"));
            QTest::mouseClick(dialog->GoButton, Qt::LeftButton);
        });
        QTest::keyClick(kit_.Form.get(), Qt::Key_G, Qt::ControlModifier);
        QVERIFY(WaitUntilIdle(*kit_.Form));
        QCOMPARE(boxes.Shown(), 1);
        QCOMPARE(boxes.LastText,
            QStringLiteral("Les adresses ont été modifiées : rechargez le fichier (F5) pour y chercher."));
        // Expected, as a search that finds nothing is, not a failure.
        QCOMPARE(boxes.LastIcon, QMessageBox::Information);
    }

    // Ctrl+G offers the last text selected, and choosing its kind with a
    // key keeps it so: what is typed next replaces it.
    void GoToKindKeysKeepTheOfferedTextSelected_data()
    {
        QTest::addColumn<bool>("address"); // the kind chosen with its key
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("toBox");
        QTest::addColumn<int>("toRow");
        QTest::newRow("Alt+L") << false << "7"
                               << "Memo1" << 6;
        QTest::newRow("Alt+D") << true << "0003"
                               << "Memo2" << 2;
    }

    void GoToKindKeysKeepTheOfferedTextSelected()
    {
        QFETCH(bool, address);
        QFETCH(QString, typed);
        QFETCH(QString, toBox);
        QFETCH(int, toRow);
        QVERIFY(Load(*kit_.Form, kit_.Write("places.cfg", Lines)));
        // Puts the focus in the box where the row expects to end, since the go to stays in the box
        // it came from when that box has the line.
        CaretToRow(kit_.Form->findChild<TMemo*>(toBox), 0);
        TMessageBoxes boxes;
        // A first go to, to a line the file does not have, leaves "0200" to
        // be offered again.
        {
            // Lives only in this block, so that it is gone before the second dialog comes and does
            // not answer that one too.
            TWhenShown<TGoToDialog> first([](TGoToDialog* dialog) {
                dialog->TextEdit->setText(QStringLiteral("0200"));
                dialog->GoButton->click();
            });
            QTest::keyClick(kit_.Form.get(), Qt::Key_G, Qt::ControlModifier);
            QVERIFY(WaitUntilIdle(*kit_.Form));
        }
        QCOMPARE(boxes.Shown(), 1);
        QVERIFY(Activate(*kit_.Form));
        QString offered;
        bool typedInTheField = false;
        QString field;
        // Returning false leaves the dialog unanswered for now, to be tried again; true means it
        // has been dealt with.
        TWhenShown<TGoToDialog> answer([&](TGoToDialog* dialog) {
            // Once the field has the keyboard, which follows the dialog's
            // activation a moment later under some window systems (Wine).
            if (!dialog->isActiveWindow() || QApplication::focusWidget() != dialog->TextEdit)
                return false;
            // Read before any key is sent, as typing would clear the selection.
            offered = dialog->TextEdit->selectedText();
            QTest::keyClick(dialog->TextEdit, address ? Qt::Key_D : Qt::Key_L, Qt::AltModifier);
            // The button's click comes a moment after its key.
            (void)QTest::qWaitFor([&] { return dialog->AddressButton->isChecked() == address; });
            // Noted before typing: the chosen button could have taken the keyboard from the field.
            typedInTheField = QApplication::focusWidget() == dialog->TextEdit;
            // Sent to whatever has the keyboard, as a user's keys are, so that text going to a
            // button instead would be missing from the field.
            QTest::keyClicks(QApplication::focusWidget(), typed);
            field = dialog->TextEdit->text();
            QTest::keyClick(dialog->TextEdit, Qt::Key_Return);
            return true;
        });
        QTest::keyClick(kit_.Form.get(), Qt::Key_G, Qt::ControlModifier);
        QVERIFY(WaitUntilIdle(*kit_.Form));
        QCOMPARE(offered, QStringLiteral("0200"));
        QVERIFY(typedInTheField);
        // If the selection had been lost, "7" typed at the end would give "02007".
        QCOMPARE(field, typed);
        // Still the one message of the first go to; the second one found its place.
        QCOMPARE(boxes.Shown(), 1);
        QCOMPARE(kit_.Form->findChild<TMemo*>(toBox)->CaretRow(), static_cast<std::size_t>(toRow));
    }

    void BoxesZoomTogether()
    {
        QVERIFY(Load(*kit_.Form, kit_.Write("zoom.cfg", Lines)));
        TForm1& form = *kit_.Form;
        // Kept to check at the end that zooming changes the text only, never the window's size or
        // place.
        const QRect geometry = form.geometry();
        // Asks each editor for its own zoom, so a box left behind by the others shows at once.
        const auto zooms = [&] {
            return QList<long> {form.Memo1->SendScintilla(QsciScintillaBase::SCI_GETZOOM),
                form.Memo2->SendScintilla(QsciScintillaBase::SCI_GETZOOM),
                form.Memo3->SendScintilla(QsciScintillaBase::SCI_GETZOOM)};
        };
        const auto all = [](long zoom) { return QList<long> {zoom, zoom, zoom}; };
        form.Memo2->setFocus(Qt::OtherFocusReason);
        // Each key in the box with the focus, and the wheel over another.
        const auto wheel = [&](TMemo* memo, int delta) {
            // A wheel turn with Ctrl held, sent straight to the box, so it does not depend on
            // where the pointer really is. A delta of 120 is one notch of an ordinary wheel.
            QWheelEvent event(QPointF(10, 10), memo->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                QPoint(0, delta), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(memo->viewport(), &event);
        };
        QTest::keyClick(form.Memo2, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(zooms(), all(1));
        // Equal stands for plus without Shift, since on many keyboards the two share a key.
        QTest::keyClick(form.Memo2, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(zooms(), all(2));
        QTest::keyClick(form.Memo2, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(zooms(), all(3));
        QTest::keyClick(form.Memo2, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(zooms(), all(2));
        QTest::keyClick(form.Memo2, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(zooms(), all(1));
        wheel(form.Memo3, 120);
        QCOMPARE(zooms(), all(2));
        // Two notches in one event count as two steps: from 2 down to 0.
        wheel(form.Memo1, -240);
        QCOMPARE(zooms(), all(0));
        // Half notches add up.
        wheel(form.Memo1, 60);
        // Half a notch changes nothing yet but must be kept. If each 60 were rounded by itself,
        // the second one would also give no step and the zoom would stay at 0.
        QCOMPARE(zooms(), all(0));
        wheel(form.Memo1, 60);
        QCOMPARE(zooms(), all(1));
        // Within limits.
        for (int key = 0; key < 40; ++key)
            QTest::keyClick(form.Memo1, Qt::Key_Plus, Qt::ControlModifier);
        // The zoom starts from 1 here, so the 40 presses run well into the limit, and the ones
        // past it must leave the boxes equal.
        QCOMPARE(zooms(), all(TForm1::MaxZoom));
        for (int key = 0; key < 80; ++key)
            QTest::keyClick(form.Memo1, Qt::Key_Minus, Qt::ControlModifier);
        // The lower limit is asked of the form itself. Twice as many presses are sent because the
        // way down starts from the upper limit.
        QCOMPARE(zooms(), all(form.MinZoom()));
        QTest::keyClick(form.Memo3, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(zooms(), all(0));
        // A wheel without Ctrl scrolls, as before.
        wheel(form.Memo1, 0);
        QCOMPARE(zooms(), all(0));
        QCOMPARE(form.geometry(), geometry);
    }
};

int main(int argc, char* argv[])
{
    return RunWindowTests<TPaperAndPlacesTest>(argc, argv);
}

#include "PaperAndPlacesTest.moc"
