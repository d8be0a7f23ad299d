// Reading a listing in the real window: the linked boxes, find, reload and
// following the file on disk.
#include "ConfigListing.h"
#include "ReadProgress.h"
#include "boxes/Memo.h"
#include "dialogs/FindDialog.h"
#include "dialogs/GoToDialog.h"
#include "form/Unit1.h"
#include "platform/FileFollower.h"

#include "support/TempDir.h"
#include "support/WindowDriver.h"
#include "support/WindowTest.h"
#include "support/WindowTestMain.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// Lines of every kind: an empty one, one that starts with a space, one whose
// data holds an LF, the end marker and a line after it.
const std::string EveryKind =
    "0001 AA\r\n\r\n indented\r\n0002 B\nC\r\n"s + std::string(EndMarker) + "\r\n0003 after\r\n";

// What the editor answers of its index of characters by row.
constexpr long NoCharacterIndex = QsciScintillaBase::SC_LINECHARACTERINDEX_NONE;
constexpr long CharacterIndex = QsciScintillaBase::SC_LINECHARACTERINDEX_UTF32;

// A long list: `count` lines "0000 00", "0001 01" ...
std::string Numbered(int count, const char* data = "")
{
    std::string bytes;
    char line[32];
    for (int number = 0; number < count; ++number) {
        std::snprintf(line, sizeof line, "%04d %02d%s\r\n", number, number % 100, data);
        bytes += line;
    }
    return bytes;
}

QByteArray Marked(TMemo* memo)
{
    const std::string text = memo->MarkedText();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The same with a click on the row.
void ClickRow(TMemo* memo, int row)
{
    const auto position = static_cast<long>(memo->RowStart(static_cast<std::size_t>(row)));
    const QPoint point(
        static_cast<int>(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position)) + 2,
        static_cast<int>(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position)) + 2);
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, point);
}

// Ctrl+End, which leaves the caret on the empty row after the last entry.
void CaretToEnd(TMemo* memo, int)
{
    memo->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
}

// Whether a box's caret is at the start of what its link marks.
bool CaretOnMark(TMemo* memo)
{
    const std::string text = memo->Utf8Text();
    const std::size_t caret = memo->CaretPosition();
    const std::string marked = memo->MarkedText();
    return caret == memo->RowStart(memo->CaretRow()) && text.compare(caret, marked.size(), marked) == 0;
}

// Whether a row of a box is among those it shows.
bool Shows(TMemo* memo, std::size_t row)
{
    return row >= memo->FirstShownRow() && row < memo->FirstShownRow() + memo->RowsOnScreen();
}

// Whether every shown line of a row is on the screen, once the box has been
// painted: the editor wraps what it paints.
bool ShowsWhole(TMemo* memo, std::size_t row)
{
    memo->viewport()->repaint();
    const auto call = [memo](unsigned int message, unsigned long argument = 0) {
        return memo->SendScintilla(message, argument);
    };
    const long top = call(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long first = call(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, row);
    const long last = first + call(QsciScintillaBase::SCI_WRAPCOUNT, row) - 1;
    const bool whole = first >= top && last < top + call(QsciScintillaBase::SCI_LINESONSCREEN);
    if (!whole)
        qWarning("row %zu takes shown lines %ld to %ld; %ld to %ld are on the screen", row, first, last, top,
            top + call(QsciScintillaBase::SCI_LINESONSCREEN) - 1);
    return whole;
}

using TPlaceCaret = std::function<void(TMemo*, int)>;
// What happens to the shown file on disk.
using TChange = std::function<void(const TTempDir&)>;

// A form whose first load rewrites its file twice, once the lines are
// listed, and goes on until the window has been told of the change.
class TRewrittenWhileLoadingForm : public TForm1 {
public:
    TRewrittenWhileLoadingForm(const TTempDir& dir, fs::path file) : dir_(dir), file_(std::move(file))
    {
        connect(&Follower(), &TFileFollower::Changed, this, [this] { ++Told; });
        Lister = [this](TConfigListing& listing, const std::filesystem::path& fileName,
                     TReadProgress& progress) { ListFile(listing, fileName, progress); };
    }

    // Counted on the reading thread, and by the window.
    std::atomic<int> Loads = 0;
    std::atomic<int> Told = 0;

protected:
    void ListFile(TConfigListing& listing, const fs::path& fileName, TReadProgress& progress)
    {
        listing.ListFile(fileName, &progress);
        if (++Loads > 1)
            return;
        dir_.Write(file_.filename(), "0010 10\r\n");
        dir_.Write(file_.filename(), "0020 20\r\n");
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Told == 0 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            progress.Continue(0, 0);
        }
    }

private:
    const TTempDir& dir_;
    fs::path file_;
};

} // namespace

Q_DECLARE_METATYPE(TPlaceCaret)
Q_DECLARE_METATYPE(TChange)

class TReadingTest : public QObject {
    Q_OBJECT

private:
    TWindowFixture kit_;

    void ExpectMarks(TForm1& form, const QByteArray& raw, const QByteArray& address, const QByteArray& data)
    {
        QCOMPARE(Marked(form.Memo1), raw);
        QCOMPARE(Marked(form.Memo2), address);
        QCOMPARE(Marked(form.Memo3), data);
    }

    // Opens the find dialog with Ctrl+F, fills it in and presses "Suivant".
    void FindWithDialog(const QString& text, bool matchCase, bool down)
    {
        QTest::keyClick(kit_.Form.get(), Qt::Key_F, Qt::ControlModifier);
        TFindDialog* find = kit_.Form->FindDialog();
        QVERIFY(find != nullptr && find->isVisible());
        // Typed keys cannot give letters above ASCII.
        find->TextEdit->setText(text);
        find->MatchCaseBox->setChecked(matchCase);
        (down ? find->DownButton : find->UpButton)->setChecked(true);
        QTest::mouseClick(find->NextButton, Qt::LeftButton);
        QVERIFY(WaitUntilIdle(*kit_.Form));
    }

private slots:
    void init() { QVERIFY(kit_.Init()); }
    void cleanup() { QVERIFY(kit_.Cleanup()); }

    void CaretLinksTheSameLineInEachBox_data()
    {
        QTest::addColumn<TPlaceCaret>("place");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("data");
        const TPlaceCaret keys = CaretToRow;
        const TPlaceCaret click = ClickRow;
        const TPlaceCaret end = CaretToEnd;
        // What each line of the file marks in the three boxes.
        struct TMarks {
            QByteArray Raw, Address, Data;
        };
        const TMarks first {"0001 AA\n", "adresse = 0001\n", "data = AA\n"};
        const TMarks withLf {"0002 B\nC\n", "adresse = 0002\n", "data = B\nC\n"};
        const TMarks after {"0003 after\n", "adresse = 0003\n", "data = after\n"};
        const auto row = [](const char* name, const TPlaceCaret& place, const char* box, int at,
                             const TMarks& marks) {
            QTest::newRow(name) << place << QString::fromLatin1(box) << at << marks.Raw << marks.Address
                                << marks.Data;
        };
        row("raw line", keys, "Memo1", 0, first);
        row("raw line, clicked", click, "Memo1", 0, first);
        row("empty line", keys, "Memo1", 1, {"\n", {}, {}});
        row("line starting with a space", keys, "Memo1", 2, {" indented\n", {}, {}});
        row("first row of a line holding an LF", keys, "Memo1", 3, withLf);
        row("second row of a line holding an LF, clicked", click, "Memo1", 4, withLf);
        row("line after the end marker", keys, "Memo1", 5, after);
        // The empty row after the last entry stands for it.
        row("row after the last line", keys, "Memo1", 6, after);
        row("below the last line, clicked", click, "Memo1", 6, after);
        row("Ctrl+End in the addresses", end, "Memo2", 0, after);
        row("Ctrl+End in the data", end, "Memo3", 0, after);
        row("address of a line holding an LF", keys, "Memo2", 1, withLf);
        row("address after the end marker, clicked", click, "Memo2", 2, after);
        row("second row of data holding an LF", keys, "Memo3", 2, withLf);
        row("data after it", click, "Memo3", 3, after);
    }

    void CaretLinksTheSameLineInEachBox()
    {
        QFETCH(TPlaceCaret, place);
        QFETCH(QString, box);
        QFETCH(int, row);
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, data);
        QVERIFY(Load(*kit_.Form, kit_.Write("every.cfg", EveryKind)));
        ExpectMarks(*kit_.Form, "", "", "");
        TMemo* placed = kit_.Form->findChild<TMemo*>(box);
        place(placed, row);
        ExpectMarks(*kit_.Form, raw, address, data);
        // The others' carets are on the linked entry, for Tab or a screen
        // reader to find; with no entry to link, they stay where they were.
        for (TMemo* memo : {kit_.Form->Memo1, kit_.Form->Memo2, kit_.Form->Memo3}) {
            if (memo == placed)
                continue;
            if (memo->MarkedText().empty())
                QCOMPARE(memo->CaretPosition(), std::size_t(0));
            else
                QVERIFY2(CaretOnMark(memo), qPrintable(memo->accessibleName()));
        }
    }

    void LinkedBoxesScrollJustEnoughToShowTheEntry()
    {
        QVERIFY(Load(*kit_.Form, kit_.Write("long.cfg", Numbered(300))));
        TMemo* memo1 = kit_.Form->Memo1;
        CaretToRow(memo1, 0);
        QTest::keyClick(memo1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(memo1, Qt::Key_Up); // the last line, above the empty row after it
        ExpectMarks(*kit_.Form, "0299 99\n", "adresse = 0299\n", "data = 99\n");
        for (TMemo* memo : {kit_.Form->Memo2, kit_.Form->Memo3}) {
            QVERIFY(Shows(memo, 299));
            // At the bottom of the box, not further.
            QCOMPARE(memo->FirstShownRow() + memo->RowsOnScreen(), std::size_t(300));
        }
        QTest::keyClick(memo1, Qt::Key_Home, Qt::ControlModifier);
        ExpectMarks(*kit_.Form, "0000 00\n", "adresse = 0000\n", "data = 00\n");
        QCOMPARE(kit_.Form->Memo2->FirstShownRow(), std::size_t(0));
        QCOMPARE(kit_.Form->Memo3->FirstShownRow(), std::size_t(0));

        // An entry already in sight does not move its box.
        CaretToRow(kit_.Form->Memo3, 150);
        const std::size_t top = kit_.Form->Memo2->FirstShownRow();
        QVERIFY(Shows(kit_.Form->Memo2, 150));
        QTest::keyClick(kit_.Form->Memo3, Qt::Key_Up);
        QCOMPARE(kit_.Form->Memo2->FirstShownRow(), top);
    }

    // Data long enough to wrap in the narrow data box, on every third line
    // and on the one the caret goes to: the rows above it wrap too, which
    // the editor lays out only once it shows them.
    void MarkedEntryThatWrapsShowsWhole_data()
    {
        QTest::addColumn<int>("row"); // in Memo2, where the caret goes
        QTest::addColumn<bool>("reload");
        QTest::newRow("scrolled down to") << 120 << false;
        QTest::newRow("scrolled down to, then reloaded") << 120 << true;
        QTest::newRow("near the end") << 297 << false;
        QTest::newRow("near the end, then reloaded") << 297 << true;
    }

    void MarkedEntryThatWrapsShowsWhole()
    {
        QFETCH(int, row);
        QFETCH(bool, reload);
        std::string file;
        for (int number = 0; number < 300; ++number) {
            const bool wraps = number % 3 == 0 || number == row;
            file += std::to_string(1000 + number) +
                (wraps ? " wrapped-data-wrapped-data-wrapped\r\n" : " 00\r\n");
        }
        QVERIFY(Load(*kit_.Form, kit_.Write("wraps.cfg", file)));
        TMemo* memo3 = kit_.Form->Memo3;
        QVERIFY(memo3->wrapMode() != QsciScintilla::WrapNone);
        // The addresses, short, take a row each.
        CaretToRow(kit_.Form->Memo2, row);
        QCOMPARE(Marked(kit_.Form->Memo2), QByteArray("adresse = ") + QByteArray::number(1000 + row) + "\n");
        QCOMPARE(Marked(memo3), QByteArray("data = wrapped-data-wrapped-data-wrapped\n"));
        QVERIFY(ShowsWhole(memo3, static_cast<std::size_t>(row)));
        if (!reload)
            return;
        QTest::keyClick(kit_.Form->Memo2, Qt::Key_F5);
        QVERIFY(WaitUntilIdle(*kit_.Form));
        QCOMPARE(Marked(memo3), QByteArray("data = wrapped-data-wrapped-data-wrapped\n"));
        QVERIFY(ShowsWhole(memo3, static_cast<std::size_t>(row)));
    }

    void TypedBoxLeavesTheLinkUntilTheNextLoad()
    {
        const QString name = kit_.Write("every.cfg", EveryKind);
        QVERIFY(Load(*kit_.Form, name));
        CaretToRow(kit_.Form->Memo2, 1);
        ExpectMarks(*kit_.Form, "0002 B\nC\n", "adresse = 0002\n", "data = B\nC\n");
        // The caret is in a box without links now: nothing is marked.
        QTest::keyClicks(kit_.Form->Memo2, QStringLiteral("x"));
        ExpectMarks(*kit_.Form, "", "", "");
        // The other two still link with each other, and the typed box
        // neither marks nor links.
        CaretToRow(kit_.Form->Memo1, 5);
        ExpectMarks(*kit_.Form, "0003 after\n", "", "data = after\n");
        CaretToRow(kit_.Form->Memo3, 0);
        ExpectMarks(*kit_.Form, "0001 AA\n", "", "data = AA\n");
        CaretToRow(kit_.Form->Memo2, 0);
        ExpectMarks(*kit_.Form, "", "", "");

        QVERIFY(Load(*kit_.Form, name));
        CaretToRow(kit_.Form->Memo2, 2);
        ExpectMarks(*kit_.Form, "0003 after\n", "adresse = 0003\n", "data = after\n");
    }

    // Assistive tools count characters where the editor counts UTF-8 bytes:
    // after a byte above 127 is where a mix-up of the two shows. An ASCII
    // box answers without the editor's index of characters, which a byte
    // above 127, read or typed, then calls for.
    void AssistiveToolsReadEachBoxInCharacters_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("typed"); // at the start of the box, after the load
        const QByteArray ascii = QByteArray::fromStdString(EveryKind);
        const QByteArray past = "0001 \xE9t\xE9\r\n0\xE9 x\r\n" + ascii;
        for (const char* box : {"Memo1", "Memo2", "Memo3"}) {
            QTest::addRow("%s, bytes above 127", box) << QString::fromLatin1(box) << past << QString();
            QTest::addRow("%s, ASCII", box) << QString::fromLatin1(box) << ascii << QString();
        }
        for (const char* box : {"Memo2", "Memo3"})
            QTest::addRow("%s, ASCII, typed into past it", box)
                << QString::fromLatin1(box) << ascii << QStringLiteral("\u00e9\u20ac");
    }

    void AssistiveToolsReadEachBoxInCharacters()
    {
        QFETCH(QString, box);
        QFETCH(QByteArray, file);
        QFETCH(QString, typed);
        QVERIFY(Load(*kit_.Form, kit_.Write("every.cfg", file.toStdString())));
        TMemo* memo = kit_.Form->findChild<TMemo*>(box);
        if (!typed.isEmpty()) {
            memo->setFocus();
            QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
            // As a keyboard that has the letters types them: QTest's own
            // clicks know ASCII only.
            for (const QChar letter : typed) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
                QApplication::sendEvent(memo, &press);
            }
        }
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(memo)->textInterface();
        QVERIFY(text != nullptr);
        const std::string utf8 = memo->Utf8Text();
        const QString shown = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        const bool ascii = file == QByteArray::fromStdString(EveryKind) && typed.isEmpty();
        QCOMPARE(shown.contains(QChar(0xE9)), !ascii);
        QCOMPARE(text->characterCount(), shown.size());
        QCOMPARE(text->text(0, static_cast<int>(shown.size())), shown);
        for (int offset = 0; offset < shown.size(); ++offset) {
            const int lineStart =
                offset == 0 ? 0 : static_cast<int>(shown.lastIndexOf(u'\n', offset - 1)) + 1;
            const int lineEnd = static_cast<int>(shown.indexOf(u'\n', offset)) + 1;
            int start = -1;
            int end = -1;
            QCOMPARE(text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end),
                shown.mid(lineStart, lineEnd - lineStart));
            QCOMPARE(start, lineStart);
            QCOMPARE(end, lineEnd);
            QCOMPARE(
                text->textAtOffset(offset, QAccessible::CharBoundary, &start, &end), shown.mid(offset, 1));
            if (lineEnd < shown.size()) {
                const int nextEnd = static_cast<int>(shown.indexOf(u'\n', lineEnd)) + 1;
                QCOMPARE(text->textAfterOffset(offset, QAccessible::LineBoundary, &start, &end),
                    shown.mid(lineEnd, nextEnd - lineEnd));
            }
            if (lineStart > 0) {
                const int previousStart =
                    lineStart == 1 ? 0 : static_cast<int>(shown.lastIndexOf(u'\n', lineStart - 2)) + 1;
                QCOMPARE(text->textBeforeOffset(offset, QAccessible::LineBoundary, &start, &end),
                    shown.mid(previousStart, lineStart - previousStart));
            }
            text->setCursorPosition(offset);
            QCOMPARE(text->cursorPosition(), offset);
        }
        // Past the end, nothing, and no crash.
        int start = 0;
        int end = 0;
        QCOMPARE(
            text->textAtOffset(static_cast<int>(shown.size()) + 5, QAccessible::LineBoundary, &start, &end),
            QString());
        QCOMPARE(start, -1);
        QCOMPARE(memo->SendScintilla(QsciScintillaBase::SCI_GETLINECHARACTERINDEX),
            ascii ? NoCharacterIndex : CharacterIndex);
    }

    // The editor's index of characters costs 4 bytes a row and a count of
    // every line a load appends: it is made on a tool's first question
    // about a box past ASCII, and goes with the text the box held then.
    void CharacterIndexOnlyWhileAToolReadsTextPastAscii()
    {
        const std::string past = "0001 \xE9t\xE9\r\n";
        const QString name = kit_.Write("past.cfg", past + EveryKind);
        QVERIFY(Load(*kit_.Form, name));
        TMemo* memo = kit_.Form->Memo1;
        const auto index = [memo] {
            return memo->SendScintilla(QsciScintillaBase::SCI_GETLINECHARACTERINDEX);
        };
        QCOMPARE(index(), NoCharacterIndex);
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(memo)->textInterface();
        const int count = text->characterCount();
        QCOMPARE(index(), CharacterIndex);

        QVERIFY(Load(*kit_.Form, kit_.Write("ascii.cfg", EveryKind)));
        QCOMPARE(index(), NoCharacterIndex);
        QCOMPARE(text->characterCount(), count - 9); // "0001 été" and its line break
        QCOMPARE(index(), NoCharacterIndex);

        // Back past ASCII: counted anew from the new text, not the old index.
        QVERIFY(Load(*kit_.Form, name));
        QCOMPARE(text->characterCount(), count);
        int start = 0;
        int end = 0;
        QCOMPARE(text->textAtOffset(5, QAccessible::LineBoundary, &start, &end),
            QStringLiteral("0001 \u00e9t\u00e9\n"));
    }

    void OnlyTheEditableBoxesOfferEditing()
    {
        QVERIFY(Load(*kit_.Form, kit_.Write("every.cfg", EveryKind)));
        QVERIFY(QAccessible::queryAccessibleInterface(kit_.Form->Memo1)->editableTextInterface() == nullptr);
        QAccessibleEditableTextInterface* edit =
            QAccessible::queryAccessibleInterface(kit_.Form->Memo2)->editableTextInterface();
        QVERIFY(edit != nullptr);
        edit->insertText(0, QStringLiteral("\u00e9"));
        QVERIFY(BoxText(kit_.Form->Memo2)
                    .startsWith("\xC3\xA9"
                                "adresse = 0001\n"));
        // An edit from a tool leaves the link as typing does.
        CaretToRow(kit_.Form->Memo1, 0);
        QCOMPARE(Marked(kit_.Form->Memo2), QByteArray());
        QCOMPARE(Marked(kit_.Form->Memo3), QByteArray("data = AA\n"));
    }

    void Find_data()
    {
        QTest::addColumn<QString>("box"); // the box that last had the focus
        QTest::addColumn<int>("row"); // where its caret is
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("down");
        QTest::addColumn<int>("foundRow"); // -1: no match
        QTest::addColumn<QByteArray>("found");
        QTest::addColumn<QString>("told"); // by the dialog: the line of the file, the marker counted
        QTest::newRow("down") << "Memo1" << 0 << "0002" << false << true << 3 << QByteArray("0002")
                              << "ligne 4";
        QTest::newRow("down past the caret's line")
            << "Memo1" << 1 << "00" << false << true << 3 << QByteArray("00") << "ligne 4";
        QTest::newRow("up") << "Memo1" << 6 << "00" << false << false << 5 << QByteArray("00") << "ligne 6";
        QTest::newRow("up finds nothing before the caret")
            << "Memo1" << 0 << "0002" << false << false << -1 << QByteArray() << "";
        QTest::newRow("any case") << "Memo1" << 0 << "AFTER" << false << true << 5 << QByteArray("after")
                                  << "ligne 6";
        QTest::newRow("case respected")
            << "Memo1" << 0 << "AFTER" << true << true << -1 << QByteArray() << "";
        QTest::newRow("byte above 127")
            << "Memo1" << 0 << "é" << true << true << 6 << QByteArray("é") << "ligne 7";
        QTest::newRow("byte above 127, any case")
            << "Memo1" << 0 << "É" << false << true << 6 << QByteArray("é") << "ligne 7";
        // Its rows differ from the listing's lines.
        QTest::newRow("in the data box")
            << "Memo3" << 0 << "= after" << true << true << 3 << QByteArray("= after") << "ligne 6";
        QTest::newRow("no match") << "Memo2" << 0 << "zz" << false << true << -1 << QByteArray() << "";
    }

    void Find()
    {
        QFETCH(QString, box);
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(bool, down);
        QFETCH(int, foundRow);
        QFETCH(QByteArray, found);
        QFETCH(QString, told);
        QVERIFY(Load(*kit_.Form, kit_.Write("every.cfg", EveryKind + "0004 \xE9t\xE9\r\n")));
        TMemo* memo = kit_.Form->findChild<TMemo*>(box);
        CaretToRow(memo, row);
        const QString before = memo->selectedText();
        const long caret = memo->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);

        TMessageBoxes boxes;
        FindWithDialog(text, matchCase, down);
        // Where the focus stays, for a screen reader to read.
        const QString where = told.isEmpty() ? QString() : QStringLiteral("Trouvé : ") + told;
        QCOMPARE(kit_.Form->FindDialog()->FoundLabel->text(), where);
        QCOMPARE(kit_.Form->FindDialog()->accessibleDescription(), where);
        if (foundRow < 0) {
            QCOMPARE(boxes.Shown(), 1);
            QCOMPARE(boxes.LastText, QStringLiteral("Impossible de trouver « %1 ».").arg(text));
            QCOMPARE(memo->selectedText(), before);
            QCOMPARE(memo->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), caret);
            return;
        }
        QCOMPARE(boxes.Shown(), 0);
        QCOMPARE(memo->selectedText().toUtf8(), found);
        QCOMPARE(memo->CaretRow(), static_cast<std::size_t>(foundRow));
        // The link marks the match's line.
        QVERIFY(!memo->MarkedText().empty());
    }

    void F3AndShiftF3RepeatTheLastSearch()
    {
        QVERIFY(Load(*kit_.Form, kit_.Write("long.cfg", Numbered(200))));
        TMemo* memo = kit_.Form->Memo1;
        CaretToRow(memo, 0);
        // Without a search yet, F3 opens the dialog.
        QTest::keyClick(memo, Qt::Key_F3);
        QVERIFY(WaitUntilIdle(*kit_.Form));
        QVERIFY(kit_.Form->FindDialog() != nullptr && kit_.Form->FindDialog()->isVisible());
        FindWithDialog(QStringLiteral(" 50"), false, true);
        QCOMPARE(memo->CaretRow(), std::size_t(50));
        QTest::mouseClick(kit_.Form->FindDialog()->CancelButton, Qt::LeftButton);
        QVERIFY(!kit_.Form->FindDialog()->isVisible());

        // The window manager would give the window back its activation.
        QVERIFY(Activate(*kit_.Form));
        memo->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(memo, Qt::Key_F3);
        QVERIFY(WaitUntilIdle(*kit_.Form));
        QCOMPARE(memo->CaretRow(), std::size_t(150));
        QCOMPARE(Marked(kit_.Form->Memo3), QByteArray("data = 50\n"));
        QTest::keyClick(memo, Qt::Key_F3, Qt::ShiftModifier);
        QVERIFY(WaitUntilIdle(*kit_.Form));
        QCOMPARE(memo->CaretRow(), std::size_t(50));
        {
            TMessageBoxes boxes;
            QTest::keyClick(memo, Qt::Key_F3, Qt::ShiftModifier);
            QVERIFY(WaitUntilIdle(*kit_.Form));
            QCOMPARE(boxes.Shown(), 1);
        }
        QCOMPARE(memo->CaretRow(), std::size_t(50));
        // The window manager would give the window back its activation.
        QVERIFY(Activate(*kit_.Form));

        // The dialog keeps its text and settings.
        QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(kit_.Form->FindDialog()->TextEdit->text(), QStringLiteral(" 50"));
        QVERIFY(kit_.Form->FindDialog()->DownButton->isChecked());
        QCOMPARE(kit_.Form->FindDialog()->TextEdit->selectedText(), QStringLiteral(" 50"));
    }

    // The find dialog, which stays up, never covers the line a match is
    // on, wherever the match shows; the go-to dialog opens off the line.
    void DialogsLeaveTheirLineInView()
    {
        QVERIFY(Load(*kit_.Form, kit_.Write("long.cfg", Numbered(400))));
        // The box under the window's middle, where Qt puts a dialog.
        TMemo* memo = kit_.Form->Memo1;
        for (TMemo* box : {kit_.Form->Memo1, kit_.Form->Memo2, kit_.Form->Memo3}) {
            const QRect shown(box->viewport()->mapToGlobal(QPoint(0, 0)), box->viewport()->size());
            if (shown.left() <= kit_.Form->geometry().center().x() &&
                kit_.Form->geometry().center().x() <= shown.right())
                memo = box;
        }
        CaretToRow(memo, 0);
        FindWithDialog(QStringLiteral(" "), false, true);
        TFindDialog* find = kit_.Form->FindDialog();
        for (int match = 0; match < 120; ++match) {
            const QRect line = memo->CaretRowOnScreen();
            QVERIFY2(!find->frameGeometry().intersects(line),
                qPrintable(QStringLiteral("match %1, row %2").arg(match).arg(memo->CaretRow())));
            QTest::mouseClick(find->NextButton, Qt::LeftButton);
            QVERIFY(WaitUntilIdle(*kit_.Form));
        }
        find->close();

        for (const int row : {0, 30, 60}) {
            CaretToRow(memo, row);
            memo->setFocus();
            QRect covered;
            const TWhenShown<TGoToDialog> look(
                [&](TGoToDialog* dialog) {
                    covered = dialog->frameGeometry().intersected(memo->CaretRowOnScreen());
                    dialog->reject();
                },
                TWhenShown<TGoToDialog>::Once);
            QTest::keyClick(memo, Qt::Key_G, Qt::ControlModifier);
            QVERIFY(WaitUntilIdle(*kit_.Form));
            QTRY_COMPARE(look.Shown(), 1);
            QVERIFY2(covered.isEmpty(), qPrintable(QStringLiteral("row %1").arg(row)));
        }
    }

    void ReloadKeepsEachBoxsCaretAndFirstEntry_data()
    {
        QTest::addColumn<int>("lines"); // in the file as rewritten
        QTest::addColumn<bool>("kept");
        QTest::newRow("entries still there") << 300 << true;
        QTest::newRow("entries gone") << 20 << false;
    }

    void ReloadKeepsEachBoxsCaretAndFirstEntry()
    {
        QFETCH(int, lines);
        QFETCH(bool, kept);
        const QString name = kit_.Write("long.cfg", Numbered(200));
        QVERIFY(Load(*kit_.Form, name));
        // Memo1's caret follows the link to row 120; Memo2's is two
        // characters into it.
        CaretToRow(kit_.Form->Memo1, 100);
        CaretToRow(kit_.Form->Memo2, 120);
        QTest::keyClick(kit_.Form->Memo2, Qt::Key_Right);
        QTest::keyClick(kit_.Form->Memo2, Qt::Key_Right);
        QCOMPARE(kit_.Form->Memo1->CaretRow(), std::size_t(120));
        // Scrolled by hand away from its caret: the view is kept, not the caret's.
        kit_.Form->Memo1->ShowFromRow(150);
        const std::size_t top1 = kit_.Form->Memo1->FirstShownRow();
        const std::size_t top2 = kit_.Form->Memo2->FirstShownRow();
        QVERIFY(top1 > 0 && top2 > 0);

        kit_.Dir->Write("long.cfg", Numbered(lines, "x"));
        QTest::keyClick(kit_.Form->Memo1, Qt::Key_F5);
        QVERIFY(WaitUntilIdle(*kit_.Form));
        QCOMPARE(BoxText(kit_.Form->Memo1).left(9), QByteArray("0000 00x\n"));
        if (!kept) {
            QCOMPARE(kit_.Form->Memo1->CaretRow(), std::size_t(0));
            QCOMPARE(kit_.Form->Memo2->FirstShownRow(), std::size_t(0));
            return;
        }
        QCOMPARE(kit_.Form->Memo1->CaretRow(), std::size_t(120));
        QCOMPARE(kit_.Form->Memo1->FirstShownRow(), top1);
        QCOMPARE(kit_.Form->Memo2->CaretRow(), std::size_t(120));
        QCOMPARE(kit_.Form->Memo2->CaretPosition() - kit_.Form->Memo2->RowStart(120), std::size_t(2));
        QCOMPARE(kit_.Form->Memo2->FirstShownRow(), top2);
        // Memo2 has the focus: its line is linked again.
        QCOMPARE(Marked(kit_.Form->Memo3), QByteArray("data = 20x\n"));
        QVERIFY(name.endsWith(QStringLiteral("long.cfg")));
    }

    void CaretAtABoxsEndStaysAtItsEnd_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("followed"); // else F5
        QTest::addColumn<int>("lines"); // in the file as rewritten
        for (int box = 0; box < 3; ++box) {
            const QByteArray name = "Memo" + QByteArray::number(box + 1);
            QTest::addRow("%s, F5 after it grew", name.constData()) << box << false << 10'050;
            QTest::addRow("%s, followed as it grows", name.constData()) << box << true << 10'050;
            QTest::addRow("%s, followed when rewritten shorter", name.constData()) << box << true << 7'000;
        }
    }

    // With the caret at a box's end (Ctrl+End), a reload, by F5 or by
    // following the file, keeps it at the end, showing the file's tail, and
    // the other boxes mark the last entry.
    void CaretAtABoxsEndStaysAtItsEnd()
    {
        QFETCH(int, box);
        QFETCH(bool, followed);
        QFETCH(int, lines);
        kit_.Form->Follower().SetSettleTime(std::chrono::milliseconds(50));
        QVERIFY(Load(*kit_.Form, kit_.Write("tail.cfg", Numbered(10'000))));
        TMemo* const boxes[] {kit_.Form->Memo1, kit_.Form->Memo2, kit_.Form->Memo3};
        TMemo* memo = boxes[box];
        memo->setFocus();
        QTRY_VERIFY(memo->hasFocus());
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(memo->CaretRow() + 1, memo->RowCount());

        const std::string rewritten = Numbered(lines, "y");
        kit_.Dir->Write("tail.cfg", rewritten);
        if (!followed)
            QTest::keyClick(memo, Qt::Key_F5);
        const QByteArray last =
            QByteArray::number(lines - 1) + " " + QByteArray::number((lines - 1) % 100) + "y\n";
        QTRY_VERIFY_WITH_TIMEOUT(BoxText(kit_.Form->Memo1).endsWith(last), 20000);
        QVERIFY(WaitUntilIdle(*kit_.Form));
        QCOMPARE(memo->CaretRow() + 1, memo->RowCount());
        // The end is in view: the rows the file grew by, not line 1.
        QVERIFY2(memo->FirstShownRow() + memo->RowsOnScreen() >= memo->RowCount() - 1,
            qPrintable(QStringLiteral("first shown %1, %2 on screen, %3 rows")
                           .arg(memo->FirstShownRow())
                           .arg(memo->RowsOnScreen())
                           .arg(memo->RowCount())));
        QCOMPARE(Marked(kit_.Form->Memo1), last);
        QCOMPARE(Marked(kit_.Form->Memo3),
            "data = " + QByteArray::number((lines - 1) % 100).rightJustified(2, '0') + "y\n");
    }

    void ReloadFromATypedBoxLeavesTheOthersWhereTheyWere()
    {
        QVERIFY(Load(*kit_.Form, kit_.Write("long.cfg", Numbered(200))));
        CaretToRow(kit_.Form->Memo1, 100);
        // The typed box has no place to keep and starts again at the top;
        // the link it marks from there must not take the others along.
        CaretToRow(kit_.Form->Memo3, 100);
        QTest::keyClicks(kit_.Form->Memo3, QStringLiteral("typed "));
        const std::size_t top1 = kit_.Form->Memo1->FirstShownRow();
        QVERIFY(top1 > 0);
        QTest::keyClick(kit_.Form->Memo3, Qt::Key_F5);
        QVERIFY(WaitUntilIdle(*kit_.Form));
        QCOMPARE(BoxText(kit_.Form->Memo3).left(10), QByteArray("data = 00\n"));
        QCOMPARE(kit_.Form->Memo3->CaretRow(), std::size_t(0));
        QCOMPARE(kit_.Form->Memo1->CaretRow(), std::size_t(100));
        QCOMPARE(kit_.Form->Memo1->FirstShownRow(), top1);
        QCOMPARE(Marked(kit_.Form->Memo1), QByteArray("0000 00\n"));
    }

    void FollowsTheFile_data()
    {
        QTest::addColumn<TChange>("change");
        QTest::addColumn<QByteArray>("raw"); // Memo1 once the change has settled
        QTest::newRow("rewritten") << TChange([](const TTempDir& dir) { dir.Write("f.cfg", "0002 BB\r\n"); })
                                   << QByteArray("0002 BB\n");
        QTest::newRow("renamed over") << TChange([](const TTempDir& dir) {
            fs::rename(dir.Write("f.cfg.new", "0003 CC\r\n"), dir.Path() / "f.cfg");
        }) << QByteArray("0003 CC\n");
        QTest::newRow("truncated") << TChange([](const TTempDir& dir) { dir.Write("f.cfg", ""); })
                                   << QByteArray();
        QTest::newRow("deleted and back") << TChange([](const TTempDir& dir) {
            fs::remove(dir.Path() / "f.cfg");
            dir.Write("f.cfg", "0004 DD\r\n");
        }) << QByteArray("0004 DD\n");
    }

    void FollowsTheFile()
    {
        QFETCH(TChange, change);
        QFETCH(QByteArray, raw);
        kit_.Form->Follower().SetSettleTime(std::chrono::milliseconds(50));
        QVERIFY(Load(*kit_.Form, kit_.Write("f.cfg", "0001 AA\r\n")));
        change(*kit_.Dir);
        QTRY_COMPARE_WITH_TIMEOUT(BoxText(kit_.Form->Memo1), raw, 10000);
        // A second change is followed as well: the file is still watched.
        kit_.Dir->Write("f.cfg", "0005 EE\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(BoxText(kit_.Form->Memo1), QByteArray("0005 EE\n"), 10000);
    }

    void BusyFolderDoesNotHoldTheReloadBack()
    {
        kit_.Form->Follower().SetSettleTime(std::chrono::milliseconds(50));
        QVERIFY(Load(*kit_.Form, kit_.Write("f.cfg", "0001 AA\r\n")));
        kit_.Dir->Write("f.cfg", "0002 BB\r\n");
        // Other files come and go in the folder more often than the wait.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int each = 0;
             BoxText(kit_.Form->Memo1) != "0002 BB\n" && std::chrono::steady_clock::now() < giveUp; ++each) {
            fs::remove(kit_.Dir->Path() / ("other-" + std::to_string(each - 1)));
            kit_.Dir->Write("other-" + std::to_string(each), "x");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            QCoreApplication::processEvents();
        }
        QCOMPARE(BoxText(kit_.Form->Memo1), QByteArray("0002 BB\n"));
    }

    // A log written more often than the wait is shown while it grows: the
    // writing never stops here, and only a wait that the changes cannot
    // push back for ever shows more than the first line.
    void FileWrittenSteadilyIsShownWhileItGrows()
    {
        kit_.Form->Follower().SetSettleTime(std::chrono::milliseconds(50));
        QVERIFY(Load(*kit_.Form, kit_.Write("f.cfg", "0001 AA\r\n")));
        std::ofstream log(kit_.Dir->Path() / "f.cfg", std::ios::binary | std::ios::app);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const auto shown = [this] { return BoxText(kit_.Form->Memo1).startsWith("0001 AA\n2 BB\n"); };
        for (int each = 2; !shown() && std::chrono::steady_clock::now() < giveUp; ++each) {
            log << each << " BB\r\n" << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            QCoreApplication::processEvents();
        }
        QVERIFY(shown());
    }

    void DeletedFileLeavesTheBoxes()
    {
        QVERIFY(Load(*kit_.Form, kit_.Write("f.cfg", "0001 AA\r\n")));
        fs::remove(kit_.Dir->Path() / "f.cfg");
        kit_.Form->Follower().CheckNow();
        QVERIFY(WaitUntilIdle(*kit_.Form));
        QCOMPARE(BoxText(kit_.Form->Memo1), QByteArray("0001 AA\n"));
    }

    void TypedTextIsNeverReloadedAway()
    {
        QVERIFY(Load(*kit_.Form, kit_.Write("f.cfg", "0001 AA\r\n")));
        kit_.Form->Memo3->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(kit_.Form->Memo3, QStringLiteral("typed "));
        kit_.Dir->Write("f.cfg", "0002 BB\r\n");
        kit_.Form->Follower().CheckNow();
        QVERIFY(WaitUntilIdle(*kit_.Form));
        QCOMPARE(BoxText(kit_.Form->Memo3), QByteArray("typed data = AA\n"));
        QCOMPARE(BoxText(kit_.Form->Memo1), QByteArray("0001 AA\n"));
        // F5 is the user's own asking.
        QTest::keyClick(kit_.Form->Memo3, Qt::Key_F5);
        QVERIFY(WaitUntilIdle(*kit_.Form));
        QCOMPARE(BoxText(kit_.Form->Memo3), QByteArray("data = BB\n"));
    }

    void FileRewrittenDuringALoadIsReloadedOnceAfterIt()
    {
        const fs::path file = kit_.Dir->Write("f.cfg", "0001 AA\r\n");
        TRewrittenWhileLoadingForm form(*kit_.Dir, file);
        form.Follower().SetSettleTime(std::chrono::milliseconds(50));
        QVERIFY(ShowAndWait(form));
        QVERIFY(Activate(form));
        form.LoadFile(file, Name(file));
        QTRY_COMPARE_WITH_TIMEOUT(form.Loads.load(), 2, 10000);
        QVERIFY(WaitUntilIdle(form));
        QCOMPARE(BoxText(form.Memo1), QByteArray("0020 20\n"));
        form.Follower().CheckNow();
        QVERIFY(WaitUntilIdle(form));
        QCOMPARE(form.Loads.load(), 2);
    }
};

int main(int argc, char** argv)
{
    return RunWindowTests<TReadingTest>(argc, argv);
}

#include "ReadingTest.moc"
