// Comparing the shown file with a reference by address, in the real window:
// the comparison's window and its table, the marks in the boxes, F8 and
// Shift+F8, a chosen row, both files followed, a typed box, printing the
// table, a reference that cannot be read or whose reading is stopped, and
// several references at once: their table, F8, Ctrl+C, printing, following.
#include "ConfigListing.h"
#include "boxes/DifferenceMarks.h"
#include "boxes/Memo.h"
#include "dialogs/CompareWindow.h"
#include "dialogs/FindDialog.h"
#include "door/CommandLine.h"
#include "form/Unit1.h"
#include "platform/FileFollower.h"

#include "support/MemorySource.h"
#include "support/PdfText.h"
#include "support/WindowDriver.h"
#include "support/WindowTest.h"
#include "support/WindowTestMain.h"

#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

using namespace std::string_literals;
using TMarks = std::vector<std::pair<std::size_t, TDifferenceMarks::TDifference>>;
Q_DECLARE_METATYPE(TMarks)

namespace {
// Entries without end, a few at a time: only a stop ends a comparison with it.
class TEndless final : public TByteSource {
public:
    std::ptrdiff_t Read(char* buffer, std::size_t size) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::string_view entry = "12 3F\r\n";
        const std::size_t count = std::min<std::size_t>(size / entry.size(), 64) * entry.size();
        for (std::size_t at = 0; at < count; at += entry.size())
            entry.copy(buffer + at, entry.size());
        return static_cast<std::ptrdiff_t>(count);
    }
};

// Opens files as the window does, but the reference as endless.
TOpenCompared EndlessAt(const QString& reference)
{
    return [reference = ToPath(reference)](
               const std::filesystem::path& fileName, std::string& reason) -> std::unique_ptr<TByteSource> {
        if (fileName == reference)
            return std::make_unique<TEndless>();
        return OpenConfigFile(fileName, reason);
    };
}

constexpr auto Changed = TDifferenceMarks::TDifference::Changed;
constexpr auto Added = TDifferenceMarks::TDifference::Added;

// The comparison's marks in a box, which every box has.
TMarks MarkedIn(const TMemo* box)
{
    return TDifferenceMarks::Of(*box)->Marked();
}

// The reference, and the shown file against it: line 2 changed, line 4 added
// (line 3, blank, is no entry), 0004 removed, 0003 moved but the same.
const std::string Reference = "0001 A\r\n0002 B\r\n0003 C\r\n0004 D\r\n";
const std::string Shown = "0001 A\r\n0002 X\r\n\r\n0005 E\r\n0003 C\r\n";

// Two variants of the reference for the shown file: one as the reference,
// one that agrees with the shown file on 0002, has another 0003 (with a TAB
// and quotes to copy) and lacks 0004.
const std::string TenMHz = Reference;
const std::string TwelveMHz = "0001 A\r\n0002 X\r\n0003 Q\t\"r\"\r\n";

// The table as rows of its cells, as it shows them.
QList<QStringList> TableRows(const TCompareWindow& window)
{
    QList<QStringList> rows;
    const TDifferenceModel& model = window.Model();
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.data(model.index(row, column), Qt::DisplayRole).toString();
        rows << cells;
    }
    return rows;
}

} // namespace

class TCompareTest : public QObject {
    Q_OBJECT

private:
    TWindowFixture kit_;
    QString reference_;
    QString shown_;
    QStringList variants_;

    // Loads the shown file and compares it with the reference through
    // Ctrl+D and the file dialog, as a user does.
    [[nodiscard]] bool LoadAndCompare(
        const std::string& shown = Shown, const std::string& reference = Reference)
    {
        shown_ = kit_.Write("shown.cfg", shown);
        reference_ = kit_.Write("reference.cfg", reference);
        return Load(*kit_.Form, shown_) && CompareThroughKey(reference_);
    }

    [[nodiscard]] bool CompareThroughKey(const QString& reference)
    {
        const auto answer = WhenFileDialog(reference);
        QTest::keyClick(kit_.Form.get(), Qt::Key_D, Qt::ControlModifier);
        if (!WaitUntilIdle(*kit_.Form) || answer->Shown() != 1)
            return false;
        // The main window keeps the keyboard where the window manager lets
        // it; a platform that activates the new window anyway does so once
        // it is on the screen, and the user would click back.
        if (Window() != nullptr) {
            if (!QTest::qWaitForWindowExposed(Window()))
                return false;
            (void)QTest::qWaitFor([this] { return Window()->isActiveWindow(); }, 1000);
        }
        return Active(*kit_.Form);
    }

    // Makes a window the active one, as the application, which routes the
    // keys, sees it too.
    [[nodiscard]] static bool Active(QWidget& window)
    {
        return Activate(window) &&
            QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; });
    }

    TCompareWindow* Window() const { return kit_.Form->CompareWindow(); }

    // The load is over and the comparison under way once its progress shows.
    bool Comparing() const
    {
        for (const QProgressDialog* progress : kit_.Form->findChildren<QProgressDialog*>()) {
            if (progress->isVisible() && progress->labelText().startsWith(QStringLiteral("Comparaison")))
                return true;
        }
        return false;
    }

    // Presses a key in the box that has the focus, and waits for what it asked.
    [[nodiscard]] bool Press(TMemo* box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(box, key, modifiers);
        return WaitUntilIdle(*kit_.Form);
    }

private slots:
    void init() { QVERIFY(kit_.Init()); }
    void cleanup() { QVERIFY(kit_.Cleanup()); }

    void CompareKeyListsTheDifferencesAndMarksThem()
    {
        QVERIFY(LoadAndCompare());
        TCompareWindow* window = Window();
        QVERIFY(window != nullptr && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Comparaison avec « reference.cfg » : 3 différences"));
        // The shown file's in its order, then the removed one, which has no line here.
        const QList<QStringList> rows {
            {QStringLiteral("2"), QStringLiteral("0002"), QStringLiteral("X"), QStringLiteral("B")},
            {QStringLiteral("4"), QStringLiteral("0005"), QStringLiteral("E"), QStringLiteral("absente")},
            {QString(), QStringLiteral("0004"), QStringLiteral("absente"), QStringLiteral("D")},
        };
        QCOMPARE(TableRows(*window), rows);
        // Beside the main window, not over it, where the screen has room.
        const QRect screen = kit_.Form->screen()->availableGeometry();
        if (screen.width() >= kit_.Form->frameGeometry().width() + window->frameGeometry().width() + 16)
            QVERIFY(!window->frameGeometry().intersects(kit_.Form->frameGeometry()));
        // Rows of Memo1 are lines; of Memo2 and Memo3, entries (the blank
        // line is none). Changed and added are marked apart.
        QCOMPARE(MarkedIn(kit_.Form->Memo1), (TMarks {{1, Changed}, {3, Added}}));
        QCOMPARE(MarkedIn(kit_.Form->Memo2), (TMarks {{1, Changed}, {2, Added}}));
        QCOMPARE(MarkedIn(kit_.Form->Memo3), (TMarks {{1, Changed}, {2, Added}}));
    }

    void TitleCountsTheDifferences_data()
    {
        QTest::addColumn<std::string>("shown");
        QTest::addColumn<QString>("counted");
        QTest::newRow("none") << Reference << QStringLiteral("aucune différence");
        QTest::newRow("the same with CR alone and the marker") << "0001 A\r0002 B\r0003 C\r0004 D\r"s +
                std::string(EndMarker) + "\r\n" << QStringLiteral("aucune différence");
        QTest::newRow("one") << "0001 A\r\n0002 B\r\n0003 C\r\n0004 Z\r\n"s << QStringLiteral("1 différence");
        QTest::newRow("repeated address, paired in order")
            << "0001 A\r\n0002 B\r\n0003 C\r\n0004 D\r\n0001 A\r\n0001 F\r\n"s
            << QStringLiteral("2 différences");
    }

    void TitleCountsTheDifferences()
    {
        QFETCH(std::string, shown);
        QFETCH(QString, counted);
        QVERIFY(LoadAndCompare(shown));
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Comparaison avec « reference.cfg » : ") + counted);
    }

    void F8WalksTheDifferencesAndSaysWhenThereIsNoMore()
    {
        QVERIFY(LoadAndCompare());
        TForm1& form = *kit_.Form;
        TMemo* box = form.Memo2;
        CaretToRow(box, 0);
        const struct {
            Qt::KeyboardModifiers Modifiers;
            std::size_t Row; // in Memo2, after the key
            QString Said;
        } steps[] {
            {Qt::NoModifier, 1,
                QStringLiteral("Ligne 2. Différence : adresse 0002, ici X, dans la référence B")},
            {Qt::NoModifier, 2, QStringLiteral("Ligne 4. Différence : adresse 0005, ajoutée, ici E")},
            // The table's last row has no line here: the caret goes past
            // the last line, where the table has it.
            {Qt::NoModifier, 4,
                QStringLiteral("Après la dernière ligne. Différence : adresse 0004, retirée, dans la "
                               "référence D ; elle n'est pas dans ce fichier (ligne 4 de la référence).")},
            {Qt::NoModifier, 4, QStringLiteral("Aucune différence après celle-ci.")},
            {Qt::ShiftModifier, 2, QStringLiteral("Ligne 4. Différence : adresse 0005, ajoutée, ici E")},
            {Qt::ShiftModifier, 1,
                QStringLiteral("Ligne 2. Différence : adresse 0002, ici X, dans la référence B")},
            {Qt::ShiftModifier, 1, QStringLiteral("Aucune différence avant la ligne 2.")},
        };
        for (const auto& step : steps) {
            QVERIFY(Press(box, Qt::Key_F8, step.Modifiers));
            QCOMPARE(Window()->Foot->text(), step.Said);
            QCOMPARE(box->CaretRow(), step.Row);
            QCOMPARE(Window()->Foot->accessibleName(), step.Said);
            QVERIFY(box->hasFocus());
        }
        // The link followed: the line's entry in Memo3, the line in Memo1.
        QCOMPARE(form.Memo3->CaretRow(), std::size_t {1});
        QCOMPARE(form.Memo1->CaretRow(), std::size_t {1});
        QCOMPARE(Window()->Table->currentIndex().row(), 0);
        // From the box's end, the previous difference is the table's last
        // row, and no line is marked as if it were that entry.
        QVERIFY(Press(box, Qt::Key_End, Qt::ControlModifier));
        QVERIFY(Press(box, Qt::Key_F8, Qt::ShiftModifier));
        QVERIFY2(Window()->Foot->text().startsWith(
                     QStringLiteral("Après la dernière ligne. Différence : adresse 0004")),
            qPrintable(Window()->Foot->text()));
        QCOMPARE(Window()->Table->currentIndex().row(), 2);
        for (TMemo* memo : {form.Memo1, form.Memo2, form.Memo3})
            QCOMPARE(memo->MarkedText(), std::string());
    }

    void F8FromTheStartFindsADifferenceOnTheFirstLine()
    {
        QVERIFY(LoadAndCompare("0001 Z\r\n0002 B\r\n0003 C\r\n0004 D\r\n"));
        TMemo* box = kit_.Form->Memo1;
        CaretToRow(box, 0);
        QVERIFY(Press(box, Qt::Key_F8));
        const QString first =
            QStringLiteral("Ligne 1. Différence : adresse 0001, ici Z, dans la référence A");
        QCOMPARE(Window()->Foot->text(), first);
        // The caret now stands at the start of the box on that difference:
        // the next F8 goes past it, as from any other.
        QVERIFY(Press(box, Qt::Key_F8));
        QCOMPARE(Window()->Foot->text(), QStringLiteral("Aucune différence après la ligne 1."));
        // Put at the start by the user, the caret finds it again.
        QVERIFY(Press(box, Qt::Key_Home, Qt::ControlModifier));
        QVERIFY(Press(box, Qt::Key_F8));
        QCOMPARE(Window()->Foot->text(), first);
    }

    void ChosenRowMovesTheBoxThatLastHadTheFocus()
    {
        QVERIFY(LoadAndCompare());
        TForm1& form = *kit_.Form;
        CaretToRow(form.Memo3, 0);
        QVERIFY(Active(*Window()));
        QTableView* table = Window()->Table;
        // A click on the added row's address.
        const QRect cell = table->visualRect(Window()->Model().index(1, TDifferenceModel::Address));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(WaitUntilIdle(form));
        QCOMPARE(form.Memo3->CaretRow(), std::size_t {2});
        QCOMPARE(form.Memo1->CaretRow(), std::size_t {3});
        QCOMPARE(
            Window()->Foot->text(), QStringLiteral("Ligne 4. Différence : adresse 0005, ajoutée, ici E"));
        // Return on the first row.
        table->setFocus();
        table->setCurrentIndex(Window()->Model().index(0, 0));
        QTest::keyClick(table, Qt::Key_Return);
        QVERIFY(WaitUntilIdle(form));
        QCOMPARE(form.Memo3->CaretRow(), std::size_t {1});
        // The removed entry has no place: nothing moves, the foot says why.
        table->setCurrentIndex(Window()->Model().index(2, 0));
        QTest::keyClick(table, Qt::Key_Return);
        QVERIFY(WaitUntilIdle(form));
        QCOMPARE(form.Memo3->CaretRow(), std::size_t {1});
        QCOMPARE(Window()->Foot->text(),
            QStringLiteral("Différence : adresse 0004, retirée, dans la référence D ; elle n'est pas dans ce "
                           "fichier (ligne 4 de la référence)."));
    }

    void BothFilesAreFollowed()
    {
        QVERIFY(LoadAndCompare());
        TForm1& form = *kit_.Form;
        form.Follower().SetSettleTime(std::chrono::milliseconds(20));
        form.ReferenceFollower().SetSettleTime(std::chrono::milliseconds(20));
        // The reference takes the shown file's changes but one.
        kit_.Write("reference.cfg", "0001 A\r\n0002 X\r\n0005 E\r\n0003 Q\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(Window()->windowTitle(),
            QStringLiteral("Comparaison avec « reference.cfg » : 1 différence"), 20000);
        QVERIFY(WaitUntilIdle(form));
        QCOMPARE(MarkedIn(form.Memo2), (TMarks {{3, Changed}}));
        // The shown file changes: loaded and compared again.
        kit_.Write("shown.cfg", "0001 A\r\n0002 X\r\n0005 E\r\n0003 Q\r\n0006 F\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(Window()->windowTitle(),
            QStringLiteral("Comparaison avec « reference.cfg » : 1 différence"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(MarkedIn(form.Memo2), (TMarks {{4, Added}}), 20000);
        QVERIFY(WaitUntilIdle(form));
        QCOMPARE(TableRows(*Window()),
            (QList<QStringList> {{QStringLiteral("5"), QStringLiteral("0006"), QStringLiteral("F"),
                QStringLiteral("absente")}}));
    }

    void TypedBoxLeavesTheComparisonUntilF5()
    {
        QVERIFY(LoadAndCompare());
        TForm1& form = *kit_.Form;
        CaretToRow(form.Memo3, 0);
        QTest::keyClicks(form.Memo3, "typed");
        QVERIFY(WaitUntilIdle(form));
        QCOMPARE(MarkedIn(form.Memo3), TMarks {});
        QCOMPARE(MarkedIn(form.Memo2), (TMarks {{1, Changed}, {2, Added}}));
        // F8 in the typed box moves Memo1's caret, which still knows its lines.
        QVERIFY(Press(form.Memo3, Qt::Key_F8));
        QCOMPARE(form.Memo1->CaretRow(), std::size_t {1});
        QVERIFY(Press(form.Memo3, Qt::Key_F5));
        QCOMPARE(MarkedIn(form.Memo3), (TMarks {{1, Changed}, {2, Added}}));
    }

    void AnotherFileIsComparedWithTheSameReferenceUntilTheWindowCloses()
    {
        QVERIFY(LoadAndCompare());
        TForm1& form = *kit_.Form;
        QVERIFY(Load(form, kit_.Write("other.cfg", "0001 A\r\n0002 B\r\n0003 C\r\n")));
        QCOMPARE(
            Window()->windowTitle(), QStringLiteral("Comparaison avec « reference.cfg » : 1 différence"));
        QCOMPARE(TableRows(*Window()),
            (QList<QStringList> {
                {QString(), QStringLiteral("0004"), QStringLiteral("absente"), QStringLiteral("D")}}));
        QVERIFY(MarkedIn(form.Memo2).empty());
        QVERIFY(Load(form, shown_));
        QCOMPARE(MarkedIn(form.Memo2), (TMarks {{1, Changed}, {2, Added}}));
        // Closing it ends the comparison and its marks.
        Window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(Window() == nullptr);
        QCOMPARE(MarkedIn(form.Memo2), TMarks {});
        QVERIFY(Press(form.Memo2, Qt::Key_F8));
        QCOMPARE(form.Memo2->CaretRow(), std::size_t {0});
        QVERIFY(Load(form, kit_.Write("other.cfg", "0009 Z\r\n")));
        QVERIFY(Window() == nullptr);
    }

    void CommandLineComparesAtStart()
    {
        // As main() asks: the file, then the comparison, which waits for it.
        TForm1& form = *kit_.Form;
        shown_ = kit_.Write("shown.cfg", Shown);
        reference_ = kit_.Write("reference.cfg", Reference);
        form.LoadFile(ToPath(shown_), shown_);
        form.CompareWith(ToPath(reference_), reference_);
        QVERIFY(WaitUntilIdle(form));
        QVERIFY(Window() != nullptr);
        QCOMPARE(
            Window()->windowTitle(), QStringLiteral("Comparaison avec « reference.cfg » : 3 différences"));
        QCOMPARE(MarkedIn(form.Memo2), (TMarks {{1, Changed}, {2, Added}}));
    }

    void UnreadableReferenceIsSaidAndNothingIsCompared_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("reason");
        // Named on the command line: the dialog opens a folder, and takes
        // only files that are there, since several may be chosen. The
        // reason is the one --diff gives.
        QTest::newRow("missing") << QStringLiteral("missing.cfg") << QStringLiteral("no such file");
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("a folder, not a file");
    }

    void UnreadableReferenceIsSaidAndNothingIsCompared()
    {
        QFETCH(QString, reference);
        QFETCH(QString, reason);
        QVERIFY(QDir(Name(kit_.Dir->Path())).mkpath(QStringLiteral("folder")));
        const QString name = QDir(Name(kit_.Dir->Path())).filePath(reference);
        QVERIFY(Load(*kit_.Form, kit_.Write("shown.cfg", Shown)));
        const TMessageBoxes boxes;
        kit_.Form->CompareWith(ToPath(name), name);
        QVERIFY(WaitUntilIdle(*kit_.Form));
        QCOMPARE(boxes.Shown(), 1);
        QCOMPARE(boxes.LastText, QStringLiteral("Impossible de lire « %1 » : %2.").arg(name, reason));
        QVERIFY(Window() == nullptr);
        QCOMPARE(MarkedIn(kit_.Form->Memo2), TMarks {});
    }

    // A reference whose reading fails part of the way through: what was
    // read of it is never compared as if it were the whole.
    void AReferenceThatFailsWhileReadIsSaid()
    {
        TForm1& form = *kit_.Form;
        const QString reference = kit_.Write("reference.cfg", Reference);
        form.OpenCompared = [reference = ToPath(reference)](const std::filesystem::path& fileName,
                                std::string& reason) -> std::unique_ptr<TByteSource> {
            if (fileName != reference)
                return OpenConfigFile(fileName, reason);
            // Entries, then a read that fails.
            return std::make_unique<TMemorySource>(std::string(Reference), 8, 3);
        };
        QVERIFY(Load(form, kit_.Write("shown.cfg", Shown)));
        const TMessageBoxes boxes;
        form.CompareWith(ToPath(reference), reference);
        QVERIFY(WaitUntilIdle(form));
        QCOMPARE(boxes.Shown(), 1);
        QCOMPARE(
            boxes.LastText, QStringLiteral("Impossible de lire « %1 » : cannot be read.").arg(reference));
        QVERIFY(Window() == nullptr);
        QCOMPARE(MarkedIn(form.Memo2), TMarks {});
    }

    // A reference that never ends: only a stop that works ends its reading.
    // A reference rewritten shorter while it is read ends before its size:
    // nothing is compared of the part read and no error is said, since the
    // reference is followed and compared again once it has settled.
    void AReferenceThatShrinksWhileReadIsComparedAgain()
    {
        TForm1& form = *kit_.Form;
        std::string longer = Reference;
        for (int line = 0; line < 2000; ++line) {
            longer += 'L';
            longer += std::to_string(line);
            longer += " 0\r\n";
        }
        const QString reference = kit_.Write("reference.cfg", longer);
        // Rewritten once, on the comparison's thread, right after it opened.
        auto rewritten = std::make_shared<std::atomic<bool>>(false);
        form.OpenCompared = [rewritten, path = ToPath(reference)](const std::filesystem::path& fileName,
                                std::string& reason) -> std::unique_ptr<TByteSource> {
            auto source = OpenConfigFile(fileName, reason);
            if (fileName == path && !rewritten->exchange(true)) {
                std::ofstream shorter(path, std::ios::binary | std::ios::trunc);
                shorter << "0001 A\r\n0002 X\r\n0003 C\r\n";
            }
            return source;
        };
        QVERIFY(Load(form, kit_.Write("shown.cfg", Shown)));
        const TMessageBoxes boxes;
        form.CompareWith(ToPath(reference), reference);
        QTRY_VERIFY_WITH_TIMEOUT(
            Window() != nullptr && Window()->windowTitle().endsWith(QStringLiteral(": 1 différence")), 30000);
        QVERIFY(WaitUntilIdle(form));
        QCOMPARE(boxes.Shown(), 0);
        QCOMPARE(MarkedIn(form.Memo2), (TMarks {{2, Added}}));
    }

    void EscapeStopsTheReadingOfTheReference()
    {
        TForm1& form = *kit_.Form;
        form.LongTaskTiming.DialogDelay = std::chrono::milliseconds(0);
        const QString reference = kit_.Write("reference.cfg", Reference);
        form.OpenCompared = EndlessAt(reference);
        QVERIFY(Load(form, kit_.Write("shown.cfg", Shown)));
        const TMessageBoxes boxes;
        const auto answer = WhenFileDialog(reference);
        QTest::keyClick(&form, Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY(form.Busy() && answer->Shown() == 1);
        QVERIFY(Activate(form));
        QTest::keyClick(form.Memo1, Qt::Key_Escape);
        QVERIFY(WaitUntilIdle(form, 60000));
        QCOMPARE(boxes.Shown(), 0);
        QVERIFY(Window() == nullptr);
    }

    // The comparison's window closed while the comparison is made again
    // (after F5) stops it: the window goes idle, and nothing of it shows.
    void ClosingTheWindowStopsTheComparisonUnderWay()
    {
        QVERIFY(LoadAndCompare());
        TForm1& form = *kit_.Form;
        form.OpenCompared = EndlessAt(reference_);
        form.LongTaskTiming.DialogDelay = std::chrono::milliseconds(0);
        const TMessageBoxes boxes;
        QTest::keyClick(form.Memo1, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(Comparing(), 20000);
        QVERIFY(Window() != nullptr);
        Window()->close();
        QVERIFY(WaitUntilIdle(form, 60000));
        QVERIFY(Window() == nullptr);
        QCOMPARE(boxes.Shown(), 0);
        QCOMPARE(MarkedIn(form.Memo2), TMarks {});
    }

    // The comparison's window closes on Escape as a dialog does, and Ctrl+Q
    // quits from it as from the main window.
    void EscapeClosesTheComparisonAndCtrlQQuits()
    {
        QVERIFY(LoadAndCompare());
        TForm1& form = *kit_.Form;
        QVERIFY(Window() != nullptr && Activate(*Window()));
        QTest::keyClick(Window()->Table, Qt::Key_Escape);
        QTRY_VERIFY(Window() == nullptr);
        QCOMPARE(MarkedIn(form.Memo2), TMarks {});
        QVERIFY(form.isVisible());

        QVERIFY(Activate(form));
        QVERIFY(LoadAndCompare());
        QVERIFY(Window() != nullptr && Activate(*Window()));
        QTest::keyClick(Window()->Table, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!form.isVisible());
    }

    // Addresses typed in the comparison's window leave it: Return or F5
    // from the field makes it again without them, the title says which,
    // the marks go with their rows, and the list is kept for the next
    // comparison; a malformed list is said and changes nothing.
    void IgnoredAddressesLeaveTheComparison()
    {
        QVERIFY(LoadAndCompare());
        TForm1& form = *kit_.Form;
        QVERIFY(Window() != nullptr && Activate(*Window()));
        QLineEdit* field = Window()->IgnoreField;
        // Tab reaches it from the table.
        Window()->Table->setFocus();
        QTest::keyClick(Window()->Table, Qt::Key_Tab);
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("2-4"));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(WaitUntilIdle(form));
        QCOMPARE(TableRows(*Window()),
            (QList<QStringList> {{QStringLiteral("4"), QStringLiteral("0005"), QStringLiteral("E"),
                QStringLiteral("absente")}}));
        QCOMPARE(Window()->windowTitle(),
            QStringLiteral("Comparaison avec « reference.cfg » : 1 différence — adresses ignorées : 2-4"));
        QCOMPARE(MarkedIn(form.Memo2), (TMarks {{2, Added}}));

        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("12-"));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(WaitUntilIdle(form));
        QVERIFY2(Window()->Foot->text().startsWith(QStringLiteral("Liste d'adresses non valide : ")),
            qPrintable(Window()->Foot->text()));
        QCOMPARE(TableRows(*Window()).size(), 1);

        // Ctrl+A in the field is its text's, not the table's rows.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(field->selectedText(), QStringLiteral("12-"));
        QVERIFY(Window()->Table->selectionModel()->selectedRows().isEmpty());
        QTest::keyClicks(field, QStringLiteral("0005"));
        QTest::keyClick(field, Qt::Key_F5);
        QVERIFY(WaitUntilIdle(form));
        QCOMPARE(TableRows(*Window()).size(), 2);
        QVERIFY(Window()->windowTitle().endsWith(QStringLiteral(" — adresses ignorées : 0005")));

        // Kept for the next comparison, after the window closed (Escape
        // from the field as from the table).
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(Window() == nullptr);
        QVERIFY(Activate(form));
        QVERIFY(CompareThroughKey(reference_));
        QCOMPARE(TableRows(*Window()).size(), 2);
        QCOMPARE(Window()->IgnoreField->text(), QStringLiteral("0005"));

        // Emptied, every row again.
        Window()->IgnoreField->clear();
        QTest::keyClick(Window()->IgnoreField, Qt::Key_Return);
        QVERIFY(WaitUntilIdle(form));
        QCOMPARE(TableRows(*Window()).size(), 3);
        QCOMPARE(
            Window()->windowTitle(), QStringLiteral("Comparaison avec « reference.cfg » : 3 différences"));
    }

    // A comparison stopped while it is made again says so, and no longer
    // counts differences that were not looked for.
    void StoppedComparisonSaysSo_data()
    {
        QTest::addColumn<bool>("several");
        QTest::addColumn<QString>("title");
        QTest::newRow("one reference")
            << false << QStringLiteral("Comparaison avec « reference.cfg » : arrêtée");
        QTest::newRow("two references") << true << QStringLiteral("Comparaison avec 2 fichiers : arrêtée");
    }

    void StoppedComparisonSaysSo()
    {
        QFETCH(bool, several);
        QFETCH(QString, title);
        QVERIFY(several ? LoadAndCompareWithVariants() : LoadAndCompare());
        TForm1& form = *kit_.Form;
        QVERIFY(!TableRows(*Window()).isEmpty());
        const TOpenCompared open = form.OpenCompared;
        form.OpenCompared = EndlessAt(several ? variants_.last() : reference_);
        form.LongTaskTiming.DialogDelay = std::chrono::milliseconds(0);
        const TMessageBoxes boxes;
        QTest::keyClick(form.Memo3, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(Comparing(), 20000);
        QVERIFY(Activate(form));
        QTest::keyClick(form.Memo3, Qt::Key_Escape);
        QVERIFY(WaitUntilIdle(form, 60000));
        QCOMPARE(boxes.Shown(), 0);
        QVERIFY(Window() != nullptr);
        QCOMPARE(Window()->windowTitle(), title);
        QCOMPARE(Window()->Foot->text(), QStringLiteral("Comparaison arrêtée : F5 la refait."));
        QVERIFY(TableRows(*Window()).isEmpty());
        QCOMPARE(MarkedIn(form.Memo2), TMarks {});
        // Made again from where it stopped, it counts again.
        form.OpenCompared = open;
        QVERIFY(Press(form.Memo3, Qt::Key_F5));
        QVERIFY(Window()->windowTitle().endsWith(QStringLiteral(" différences")));
        QVERIFY(!TableRows(*Window()).isEmpty());
    }

    // A window whose printer is a PDF file of this name, in the folder.
    [[nodiscard]] TPdfForm* UsePdfForm(const QString& name)
    {
        auto pdfForm = std::make_unique<TPdfForm>();
        TPdfForm* form = pdfForm.get();
        if (!kit_.Use(std::move(pdfForm)))
            return nullptr;
        form->PdfFile = QDir(Name(kit_.Dir->Path())).filePath(name);
        return form;
    }

    // Ctrl+P in the comparison's window, printed once.
    [[nodiscard]] bool PrintTable(TPdfForm& form)
    {
        if (!Active(*Window()))
            return false;
        QTest::keyClick(Window()->Table, Qt::Key_P, Qt::ControlModifier);
        return WaitUntilIdle(form) && form.Prints == 1;
    }

    // Ctrl+D with two files chosen: one table, a column a reference.
    [[nodiscard]] bool LoadAndCompareWithVariants()
    {
        shown_ = kit_.Write("shown.cfg", Shown);
        variants_ = {kit_.Write("10MHz.cfg", TenMHz), kit_.Write("12MHz.cfg", TwelveMHz)};
        if (!Load(*kit_.Form, shown_))
            return false;
        const auto answer = WhenFileDialogChooses(variants_);
        QTest::keyClick(kit_.Form.get(), Qt::Key_D, Qt::ControlModifier);
        return WaitUntilIdle(*kit_.Form) && answer->Shown() == 1 && Window() != nullptr &&
            QTest::qWaitForWindowExposed(Window()) && Active(*kit_.Form);
    }

    void SeveralReferencesMakeOneTable()
    {
        QVERIFY(LoadAndCompareWithVariants());
        TCompareWindow* window = Window();
        QCOMPARE(window->windowTitle(), QStringLiteral("Comparaison avec 2 fichiers : 4 différences"));
        const TDifferenceModel& model = window->Model();
        QStringList titles;
        for (int column = 0; column < model.columnCount(); ++column)
            titles << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(titles,
            (QStringList {QStringLiteral("Ligne"), QStringLiteral("Adresse"), QStringLiteral("Ici"),
                QStringLiteral("10MHz.cfg"), QStringLiteral("12MHz.cfg")}));
        // A reference that agrees with here reads "=", one without the entry
        // "absente"; what only references have, at the foot.
        const QString absent = QStringLiteral("absente");
        const QString same = QStringLiteral("=");
        QCOMPARE(TableRows(*window),
            (QList<QStringList> {
                {QStringLiteral("2"), QStringLiteral("0002"), QStringLiteral("X"), QStringLiteral("B"), same},
                {QStringLiteral("4"), QStringLiteral("0005"), QStringLiteral("E"), absent, absent},
                {QStringLiteral("5"), QStringLiteral("0003"), QStringLiteral("C"), same,
                    model.data(model.index(2, 4), Qt::DisplayRole).toString()},
                {QString(), QStringLiteral("0004"), absent, QStringLiteral("D"), absent},
            }));
        QVERIFY(model.data(model.index(2, 4), Qt::DisplayRole).toString().startsWith(QStringLiteral("Q")));
        // In words for assistive tools too, not by colour alone.
        QCOMPARE(model.data(model.index(0, 4), Qt::AccessibleTextRole).toString(),
            QStringLiteral("12MHz.cfg : comme ici"));
        QCOMPARE(model.data(model.index(1, 3), Qt::AccessibleTextRole).toString(),
            QStringLiteral("10MHz.cfg : absente"));
        QCOMPARE(model.data(model.index(3, 2), Qt::AccessibleTextRole).toString(),
            QStringLiteral("Ici : absente"));
        // Added: in no reference; changed: some reference differs.
        QCOMPARE(MarkedIn(kit_.Form->Memo2), (TMarks {{1, Changed}, {2, Added}, {3, Changed}}));
        QCOMPARE(MarkedIn(kit_.Form->Memo1), (TMarks {{1, Changed}, {3, Added}, {4, Changed}}));
    }

    void F8SaysWhichReferencesDifferAndHow()
    {
        QVERIFY(LoadAndCompareWithVariants());
        TMemo* box = kit_.Form->Memo3;
        CaretToRow(box, 0);
        const QString said[] {
            QStringLiteral("Ligne 2. Différence : adresse 0002, ici X, 10MHz.cfg B"),
            QStringLiteral("Ligne 4. Différence : adresse 0005, ici E, 10MHz.cfg absente, 12MHz.cfg absente"),
            QStringLiteral("Ligne 5. Différence : adresse 0003, ici C, 12MHz.cfg Q‹HT›\"r\""),
            QStringLiteral("Après la dernière ligne. Différence : adresse 0004, ici absente, 10MHz.cfg D ; "
                           "elle n'est pas dans ce fichier (ligne 4 de « 10MHz.cfg »)."),
            QStringLiteral("Aucune différence après celle-ci."),
        };
        for (const QString& expected : said) {
            QVERIFY(Press(box, Qt::Key_F8));
            QCOMPARE(Window()->Foot->text(), expected);
            QCOMPARE(Window()->Foot->accessibleName(), expected);
        }
        QCOMPARE(box->CaretRow(), std::size_t {4});
        QCOMPARE(Window()->Table->currentIndex().row(), 3);
        // The foot's row, which has no line here, says where it is.
        Window()->Table->setCurrentIndex(Window()->Model().index(3, 0));
        QTest::keyClick(Window()->Table, Qt::Key_Return);
        QVERIFY(WaitUntilIdle(*kit_.Form));
        QCOMPARE(Window()->Foot->text(),
            QStringLiteral("Différence : adresse 0004, ici absente, 10MHz.cfg D ; elle n'est "
                           "pas dans ce fichier (ligne 4 de « 10MHz.cfg »)."));
    }

    // Ctrl+A, Ctrl+C: tab-separated text that a spreadsheet, or Python's
    // csv module, reads back as the cells.
    void CtrlCCopiesTheChosenRowsForASpreadsheet()
    {
        QVERIFY(LoadAndCompareWithVariants());
        QVERIFY(Active(*Window()));
        Window()->Table->setFocus();
        QTest::keyClick(Window()->Table, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Window()->Table, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied,
            QStringLiteral("Ligne\tAdresse\tIci\t10MHz.cfg\t12MHz.cfg\n"
                           "2\t0002\tX\tB\tX\n"
                           "4\t0005\tE\tabsente\tabsente\n"
                           "5\t0003\tC\tC\t\"Q\t\"\"r\"\"\"\n"
                           "\t0004\tabsente\tD\tabsente\n"));
        QCOMPARE(Window()->Foot->text(), QStringLiteral("4 lignes copiées."));
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not there to read the paste");
        QProcess reader;
        reader.start(python,
            {QStringLiteral("-c"),
                QStringLiteral("import csv, json, sys\n"
                               "rows = list(csv.reader(sys.stdin, delimiter='\\t'))\n"
                               "print(json.dumps(rows))\n")});
        reader.write(copied.toUtf8());
        reader.closeWriteChannel();
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(),
            QStringLiteral(
                "[[\"Ligne\", \"Adresse\", \"Ici\", \"10MHz.cfg\", \"12MHz.cfg\"], "
                "[\"2\", \"0002\", \"X\", \"B\", \"X\"], [\"4\", \"0005\", \"E\", \"absente\", \"absente\"], "
                "[\"5\", \"0003\", \"C\", \"C\", \"Q\\t\\\"r\\\"\"], [\"\", \"0004\", \"absente\", \"D\", "
                "\"absente\"]]"));
        // One row chosen: that row alone, under the header.
        Window()->SelectRow(1);
        QTest::keyClick(Window()->Table, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
            QStringLiteral("Ligne\tAdresse\tIci\t10MHz.cfg\t12MHz.cfg\n4\t0005\tE\tabsente\tabsente\n"));
    }

    // A value of millions of characters shows cut, with a mark that says so
    // and how long it is, in the table, its foot and what assistive tools
    // read; the copy holds it whole. Laid out whole, it overflowed Qt's text
    // layout at each paint.
    void LongValueShowsCutAndCopiesWhole()
    {
        const std::string data(2'000'000, 'x');
        QVERIFY(LoadAndCompare("0001 " + data + "\r\n", "0001 A\r\n"));
        const TDifferenceModel& model = Window()->Model();
        const QString mark = QStringLiteral("… [coupé : 2000000 caractères en tout]");
        const QString shown = model.data(model.index(0, TDifferenceModel::Here), Qt::DisplayRole).toString();
        QCOMPARE(shown, QString(1000, u'x') + mark);
        QVERIFY(model.data(model.index(0, TDifferenceModel::Here), Qt::AccessibleTextRole)
                    .toString()
                    .endsWith(mark));
        QVERIFY(Window()->Table->grab().width() > 0);
        QVERIFY(Press(kit_.Form->Memo1, Qt::Key_F8));
        QVERIFY(Window()->Foot->text().size() < 1200);
        QVERIFY(Window()->Foot->text().contains(mark));
        QVERIFY(Active(*Window()));
        Window()->Table->setFocus();
        QTest::keyClick(Window()->Table, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Window()->Table, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
            QStringLiteral("Ligne\tAdresse\tIci\tDans la référence\n1\t0001\t%1\tA\n")
                .arg(QString::fromStdString(data)));
    }

    void EveryReferenceIsFollowed()
    {
        QVERIFY(LoadAndCompareWithVariants());
        TForm1& form = *kit_.Form;
        form.ReferenceFollower(1).SetSettleTime(std::chrono::milliseconds(20));
        // The second variant now lacks 0003 too, and agrees on 0002 still.
        kit_.Write("12MHz.cfg", "0001 A\r\n0002 X\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(
            Window()->windowTitle(), QStringLiteral("Comparaison avec 2 fichiers : 4 différences"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(TableRows(*Window()).value(2).value(4), QStringLiteral("absente"), 20000);
        form.ReferenceFollower(0).SetSettleTime(std::chrono::milliseconds(20));
        kit_.Write("10MHz.cfg", "0001 A\r\n0002 X\r\n0003 C\r\n0005 E\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(
            Window()->windowTitle(), QStringLiteral("Comparaison avec 2 fichiers : 2 différences"), 20000);
        QVERIFY(WaitUntilIdle(form));
    }

    void CommandLineComparesWithSeveralReferences()
    {
        const QString ten = kit_.Write("10MHz.cfg", TenMHz);
        const QString twelve = kit_.Write("12MHz.cfg", TwelveMHz);
        shown_ = kit_.Write("shown.cfg", Shown);
        const TCommandLine line(
            {QStringLiteral("cfgview"), QStringLiteral("--compare"), ten, twelve, shown_});
        QVERIFY(!line.ExitCode);
        QCOMPARE(line.References.size(), std::size_t {2});
        QCOMPARE(line.ShownName, shown_);
        TForm1& form = *kit_.Form;
        form.LoadFile(*line.FileName, line.ShownName);
        std::vector<TNamedFile> references;
        for (const TNamedFile& reference : line.References)
            references.push_back({reference.Path, reference.Name});
        form.CompareWith(references);
        QVERIFY(WaitUntilIdle(form));
        QVERIFY(Window() != nullptr);
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Comparaison avec 2 fichiers : 4 différences"));
    }

    // --ignore with --compare: the window's comparison leaves them out from
    // the start, and says so.
    void CommandLineIgnoresAddressesInTheWindow()
    {
        reference_ = kit_.Write("reference.cfg", Reference);
        shown_ = kit_.Write("shown.cfg", Shown);
        const TCommandLine line(
            {QStringLiteral("cfgview"), QStringLiteral("--ignore=0002"), QStringLiteral("--ignore"),
                QStringLiteral("4-5"), QStringLiteral("--compare"), reference_, shown_});
        QVERIFY(!line.ExitCode);
        QCOMPARE(line.Ignored.Text(), std::string("0002,4-5"));
        TForm1& form = *kit_.Form;
        form.IgnoreInComparisons(line.Ignored);
        form.LoadFile(*line.FileName, line.ShownName);
        form.CompareWith(line.References);
        QVERIFY(WaitUntilIdle(form));
        QVERIFY(Window() != nullptr);
        QCOMPARE(Window()->windowTitle(),
            QStringLiteral(
                "Comparaison avec « reference.cfg » : aucune différence — adresses ignorées : 0002,4-5"));
        QCOMPARE(Window()->IgnoreField->text(), QStringLiteral("0002,4-5"));
    }

    // A line number of seven digits shows whole, not cut to "12345…".
    void LineColumnFitsItsLargestNumber()
    {
        std::string shown(2 * 1'234'566, '\n');
        for (std::size_t i = 0; i < shown.size(); i += 2)
            shown[i] = '\r';
        shown += "0001 A\r\n";
        QVERIFY(LoadAndCompare(shown, "0001 B\r\n"));
        const QTableView& table = *Window()->Table;
        const QModelIndex cell = Window()->Model().index(0, TDifferenceModel::Line);
        QCOMPARE(cell.data().toString(), QStringLiteral("1234567"));
        QVERIFY2(table.sizeHintForIndex(cell).width() <= table.columnWidth(TDifferenceModel::Line),
            qPrintable(QStringLiteral("%1 > %2")
                           .arg(table.sizeHintForIndex(cell).width())
                           .arg(table.columnWidth(TDifferenceModel::Line))));
    }

    // With one reference as with several, an entry that is not there reads
    // "absente" and one whose data is empty reads empty: in the table, the
    // copy and the print. In the copy, data that reads absente is quoted.
    void AbsentNeverReadsAsEmpty()
    {
        TPdfForm* form = UsePdfForm(QStringLiteral("absent.pdf"));
        QVERIFY(form != nullptr);
        QVERIFY(LoadAndCompare("0001 \r\n0002 B\r\n", "0002 C\r\n0003 \r\n0004 absente\r\n"));
        const QList<QStringList> rows {
            {QStringLiteral("1"), QStringLiteral("0001"), QString(), QStringLiteral("absente")},
            {QStringLiteral("2"), QStringLiteral("0002"), QStringLiteral("B"), QStringLiteral("C")},
            {QString(), QStringLiteral("0003"), QStringLiteral("absente"), QString()},
            {QString(), QStringLiteral("0004"), QStringLiteral("absente"), QStringLiteral("absente")},
        };
        QCOMPARE(TableRows(*Window()), rows);
        // Told apart without reading: an absent entry's cell is greyed.
        const TDifferenceModel& model = Window()->Model();
        const auto greyed = [&model](int row, int column) {
            return model.data(model.index(row, column), Qt::ForegroundRole).isValid();
        };
        QVERIFY(greyed(0, TDifferenceModel::Reference) && !greyed(0, TDifferenceModel::Here));
        QVERIFY(greyed(3, TDifferenceModel::Here) && !greyed(3, TDifferenceModel::Reference));

        QVERIFY(Active(*Window()));
        Window()->Table->setFocus();
        QTest::keyClick(Window()->Table, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Window()->Table, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
            QStringLiteral("Ligne\tAdresse\tIci\tDans la référence\n"
                           "1\t0001\t\tabsente\n"
                           "2\t0002\tB\tC\n"
                           "\t0003\tabsente\t\n"
                           "\t0004\tabsente\t\"absente\"\n"));

        // Said so as well: empty data is "vide".
        Window()->SelectRow(2);
        form->Ask({TRequest::ChooseDifference, std::size_t {2}});
        QVERIFY(WaitUntilIdle(*form));
        QVERIFY2(Window()->Foot->text().startsWith(
                     QStringLiteral("Différence : adresse 0003, retirée, dans la référence vide ;")),
            qPrintable(Window()->Foot->text()));

        QVERIFY(PrintTable(*form));
        const QString text = PdfText(form->PdfFile);
        REQUIRE_PDF_TEXT(text);
        const QString missing = MissingLine(text,
            {
                QStringLiteral("^ +1 +0001 +absente$"),
                QStringLiteral("^ +0003 +absente$"),
                QStringLiteral("^ +0004 +absente +absente$"),
            });
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    void CtrlPInTheComparisonPrintsItsTable()
    {
        TPdfForm* form = UsePdfForm(QStringLiteral("comparison.pdf"));
        QVERIFY(form != nullptr);
        QVERIFY(LoadAndCompare(Shown + "0007 \xE9t\xE9\x01\r\n"));
        QVERIFY(PrintTable(*form));
        const QString text = PdfText(form->PdfFile);
        REQUIRE_PDF_TEXT(text);
        const QString missing = MissingLine(text,
            {
                QStringLiteral("^ *Ligne +Adresse +Ici +Dans la référence$"),
                QStringLiteral("^ +2 +0002 +X +B$"),
                QStringLiteral("^ +4 +0005 +E +absente$"),
                QStringLiteral("^ +6 +0007 +été ?SOH +absente$"),
                QStringLiteral("^ +0004 +absente +D$"),
            });
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QVERIFY(text.contains(QStringLiteral("shown.cfg")));
        QVERIFY(text.contains(QStringLiteral("reference.cfg")));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"))));
        QVERIFY(text.contains(QStringLiteral("page 1 / 1")));
    }

    void SeveralReferencesPrintAColumnEach()
    {
        TPdfForm* form = UsePdfForm(QStringLiteral("variants.pdf"));
        QVERIFY(form != nullptr);
        QVERIFY(LoadAndCompareWithVariants());
        QVERIFY(PrintTable(*form));
        const QString text = PdfText(form->PdfFile);
        REQUIRE_PDF_TEXT(text);
        // The values themselves on paper, an absent entry's cell "absente".
        const QString missing = MissingLine(text,
            {
                QStringLiteral("^ *Ligne +Adresse +Ici +10MHz.cfg +12MHz.cfg$"),
                QStringLiteral("^ +2 +0002 +X +B +X$"),
                QStringLiteral("^ +4 +0005 +E +absente +absente$"),
                QStringLiteral("^ +0004 +absente +D +absente$"),
            });
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }
};

int main(int argc, char** argv)
{
    return RunWindowTests<TCompareTest>(argc, argv);
}

#include "CompareTest.moc"
