// The keys in the real window: each of the window's keys from each box and
// the button, the editor's own command keys taken away from the boxes, and
// the keys of a plain text box still editing as one does.
#include "ConfigListing.h"
#include "ReadProgress.h"
#include "boxes/Memo.h"
#include "dialogs/CompareWindow.h"
#include "dialogs/FindDialog.h"
#include "dialogs/GoToDialog.h"
#include "door/CommandLine.h"
#include "door/Commands.h"
#include "form/Unit1.h"

#include "support/WindowDriver.h"
#include "support/WindowTest.h"
#include "support/WindowTestMain.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {
// Addresses that are also data, so that one text is found in every box; the
// reference differs at line 2.
const std::string Shown = "AB01 AB01\r\nAB02 AB22\r\nAB03 AB03\r\n";
const std::string Reference = "AB01 AB01\r\nAB02 AB02\r\nAB03 AB03\r\n";

// What a key of the window does, as a test sees it.
enum class TEffect {
    FileDialog, // Ctrl+O: the file dialog
    FindDialog, // Ctrl+F
    FindNext, // F3: the next match selected
    FindPrevious, // Shift+F3
    Reload, // F5: the file listed again
    GoToDialog, // Ctrl+G
    Print, // Ctrl+P
    CompareDialog, // Ctrl+D: the file dialog, then the comparison's window
    NextDifference, // F8: the caret on the line that differs
    PreviousDifference, // Shift+F8
    ZoomIn,
    ZoomOut,
    ZoomReset,
    Stop, // Escape: an endless load stopped
    KeyList, // F1: the keys listed
    Quit, // Ctrl+Q: the window closed
};

struct TWindowKey {
    const char* Name;
    QKeyCombination Key;
    TEffect Effect;
};

constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;

const TWindowKey WindowKeys[] = {
    {"Ctrl+O", Ctrl | Qt::Key_O, TEffect::FileDialog},
    {"Ctrl+F", Ctrl | Qt::Key_F, TEffect::FindDialog},
    {"F3", QKeyCombination(Qt::Key_F3), TEffect::FindNext},
    {"Shift+F3", Shift | Qt::Key_F3, TEffect::FindPrevious},
    {"F5", QKeyCombination(Qt::Key_F5), TEffect::Reload},
    {"Ctrl+G", Ctrl | Qt::Key_G, TEffect::GoToDialog},
    {"Ctrl+P", Ctrl | Qt::Key_P, TEffect::Print},
    {"Ctrl+D", Ctrl | Qt::Key_D, TEffect::CompareDialog},
    {"F8", QKeyCombination(Qt::Key_F8), TEffect::NextDifference},
    {"Shift+F8", Shift | Qt::Key_F8, TEffect::PreviousDifference},
    // + needs Shift on most keyboards, and comes with it.
    {"Ctrl++", Ctrl | Shift | Qt::Key_Plus, TEffect::ZoomIn},
    {"Ctrl+=", Ctrl | Qt::Key_Equal, TEffect::ZoomIn},
    {"Ctrl++ on the keypad", Ctrl | Qt::KeypadModifier | Qt::Key_Plus, TEffect::ZoomIn},
    {"Ctrl+-", Ctrl | Qt::Key_Minus, TEffect::ZoomOut},
    {"Ctrl+- on the keypad", Ctrl | Qt::KeypadModifier | Qt::Key_Minus, TEffect::ZoomOut},
    {"Ctrl+0", Ctrl | Qt::Key_0, TEffect::ZoomReset},
    {"Ctrl+0 on the keypad", Ctrl | Qt::KeypadModifier | Qt::Key_0, TEffect::ZoomReset},
    {"Escape", QKeyCombination(Qt::Key_Escape), TEffect::Stop},
    {"F1", QKeyCombination(Qt::Key_F1), TEffect::KeyList},
    {"Ctrl+Q", Ctrl | Qt::Key_Q, TEffect::Quit},
};

// What a command of the window's table does, as this test sees it.
// None for a request that no key should ask.
std::optional<TEffect> EffectOf(const TWindowCommand& command, const TCommandKey& key)
{
    switch (command.Action) {
    case TCommandAction::Zoom:
        return key.Steps > 0 ? TEffect::ZoomIn : key.Steps < 0 ? TEffect::ZoomOut : TEffect::ZoomReset;
    case TCommandAction::Quit:
        return TEffect::Quit;
    case TCommandAction::Ask:
        break;
    }
    switch (*command.Kind) {
    case TRequest::Open:
        return TEffect::FileDialog;
    case TRequest::ShowFind:
        return TEffect::FindDialog;
    case TRequest::FindNext:
        return TEffect::FindNext;
    case TRequest::FindPrevious:
        return TEffect::FindPrevious;
    case TRequest::Reload:
        return TEffect::Reload;
    case TRequest::ShowGoTo:
        return TEffect::GoToDialog;
    case TRequest::Print:
        return TEffect::Print;
    case TRequest::Compare:
        return TEffect::CompareDialog;
    case TRequest::NextDifference:
        return TEffect::NextDifference;
    case TRequest::PreviousDifference:
        return TEffect::PreviousDifference;
    case TRequest::Stop:
        return TEffect::Stop;
    case TRequest::ShowKeys:
        return TEffect::KeyList;
    default:
        return std::nullopt;
    }
}

// Where the focus is when the key is pressed.
enum class TPlace { Memo1, Memo2, Memo3, Button1 };

constexpr std::pair<TPlace, const char*> Places[] = {
    {TPlace::Memo1, "Memo1"},
    {TPlace::Memo2, "Memo2"},
    {TPlace::Memo3, "Memo3"},
    {TPlace::Button1, "the button"},
};

// A window whose print goes to a file, whose loads are counted, and whose
// next load may be one that never ends unless it is stopped.
class TKeysForm : public TPdfForm {
public:
    TKeysForm()
    {
        Lister = [this](TConfigListing& listing, const std::filesystem::path& fileName,
                     TReadProgress& progress) {
            ++Loads;
            if (Endless.exchange(false)) {
                while (progress.Continue(0, 1))
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return;
            }
            listing.ListFile(fileName, &progress);
        };
    }

    std::atomic<int> Loads = 0;
    std::atomic<bool> Endless = false;
};
} // namespace
Q_DECLARE_METATYPE(TEffect)
Q_DECLARE_METATYPE(TPlace)

class TKeysTest : public QObject {
    Q_OBJECT

private:
    TWindowFixture kit_;
    QString shown_;
    QString reference_;

    TKeysForm& Form() { return static_cast<TKeysForm&>(*kit_.Form); }

    QWidget* FocusOf(TPlace place)
    {
        switch (place) {
        case TPlace::Memo1:
            return Form().Memo1;
        case TPlace::Memo2:
            return Form().Memo2;
        case TPlace::Memo3:
            return Form().Memo3;
        case TPlace::Button1:
            break;
        }
        return Form().Button1;
    }

    // The box the place stands for: the button's keys act on the box that
    // last had the focus, Memo1 at first.
    TMemo* BoxOf(TPlace place)
    {
        QWidget* focus = FocusOf(place);
        return focus == Form().Button1 ? Form().Memo1 : static_cast<TMemo*>(focus);
    }

    [[nodiscard]] bool Focus(QWidget* widget)
    {
        if (!Activate(Form()))
            return false;
        widget->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([widget] { return widget->hasFocus(); });
    }

    // Puts the caret of the box at its start or its end, the focus then
    // where the key is pressed.
    [[nodiscard]] bool CaretTo(TPlace place, bool end)
    {
        TMemo* box = BoxOf(place);
        if (!Focus(box))
            return false;
        QTest::keyClick(box, end ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
        return Focus(FocusOf(place));
    }

    static void Press(QWidget* focus, QKeyCombination key)
    {
        QTest::keyClick(focus, key.key(), key.keyboardModifiers());
    }

private slots:
    void init()
    {
        QVERIFY(kit_.Init());
        QVERIFY(kit_.Use(std::make_unique<TKeysForm>()));
        Form().PdfFile = QDir(Name(kit_.Dir->Path())).filePath(QStringLiteral("keys.pdf"));
        shown_ = kit_.Write("shown.cfg", Shown);
        reference_ = kit_.Write("reference.cfg", Reference);
        QVERIFY(Load(Form(), shown_));
    }
    void cleanup() { QVERIFY(kit_.Cleanup()); }

    void WindowKeysWorkFromEveryBox_data()
    {
        QTest::addColumn<TPlace>("place");
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<TEffect>("effect");
        for (const auto& [place, placeName] : Places) {
            for (const TWindowKey& key : WindowKeys)
                QTest::addRow("%s in %s", key.Name, placeName) << place << key.Key << key.Effect;
        }
    }

    // Every command of the window's table: each of its keys is one that
    // WindowKeysWorkFromEveryBox presses, from every box, for the effect its
    // command has; its line stands in F1's list and in --help.
    void EveryCommandWorksFromItsKeysAndIsListed()
    {
        QVERIFY(Load(Form(), shown_));
        TMessageBoxes boxes;
        Press(Form().Memo1, QKeyCombination(Qt::Key_F1));
        QVERIFY(WaitUntilIdle(Form()));
        QCOMPARE(boxes.Shown(), 1);
        const TCommandLine help(QStringList {QStringLiteral("cfgview"), QStringLiteral("--help")});
        for (const TWindowCommand& command : WindowCommands()) {
            const QString listed = QString::fromUtf8(command.Listed);
            QVERIFY2(boxes.LastText.split(QLatin1Char('\n')).contains(listed), command.Listed);
            const QRegularExpression helpLine(
                QStringLiteral("\\n  %1 +%2\\n")
                    .arg(QRegularExpression::escape(QString::fromUtf8(command.HelpKeys)),
                        QRegularExpression::escape(QString::fromUtf8(command.HelpWords))));
            QVERIFY2(helpLine.match(help.Output()).hasMatch(), command.HelpKeys);
            for (const TCommandKey& key : command.Keys) {
                // + comes with Shift on most keyboards, and is pressed so.
                const QKeyCombination pressed =
                    key.Key.key() == Qt::Key_Plus && !(key.Key.keyboardModifiers() & Qt::KeypadModifier)
                    ? key.Key.keyboardModifiers() | Qt::ShiftModifier | key.Key.key()
                    : key.Key;
                const auto found = std::find_if(std::begin(WindowKeys), std::end(WindowKeys),
                    [&](const TWindowKey& tested) { return tested.Key == pressed; });
                QVERIFY2(found != std::end(WindowKeys), command.Listed);
                QVERIFY2(EffectOf(command, key) == found->Effect, command.Listed);
            }
        }
    }

    // Each key does what the window does for it, whichever box or the
    // button has the focus, and no box's text changes.
    void WindowKeysWorkFromEveryBox()
    {
        QFETCH(TPlace, place);
        QFETCH(QKeyCombination, key);
        QFETCH(TEffect, effect);
        TMemo* box = BoxOf(place);
        QWidget* focus = FocusOf(place);

        // What the key needs to show its effect.
        switch (effect) {
        case TEffect::FindNext:
        case TEffect::FindPrevious:
            QCOMPARE(
                Form().Ask({TRequest::Find, TSearch {QStringLiteral("AB0"), true, true}}), TDecision::Run);
            QVERIFY(WaitUntilIdle(Form()));
            break;
        case TEffect::NextDifference:
        case TEffect::PreviousDifference:
            Form().CompareWith(ToPath(reference_), reference_);
            QVERIFY(WaitUntilIdle(Form()));
            QVERIFY(Form().CompareWindow() != nullptr);
            break;
        case TEffect::ZoomOut:
        case TEffect::ZoomReset:
            Form().ZoomBy(2);
            break;
        default:
            break;
        }
        QVERIFY(CaretTo(place, effect == TEffect::FindPrevious || effect == TEffect::PreviousDifference));
        const QByteArray texts[] {BoxText(Form().Memo1), BoxText(Form().Memo2), BoxText(Form().Memo3)};
        const int loads = Form().Loads;
        const int zoom = Form().Zoom();

        switch (effect) {
        case TEffect::FileDialog: {
            TWhenShown<QFileDialog> dialogs([](QFileDialog* dialog) { dialog->reject(); });
            Press(focus, key);
            QVERIFY(WaitUntilIdle(Form()));
            QCOMPARE(dialogs.Shown(), 1);
            break;
        }
        case TEffect::CompareDialog: {
            const auto answer = WhenFileDialog(reference_);
            Press(focus, key);
            QVERIFY(WaitUntilIdle(Form()));
            QCOMPARE(answer->Shown(), 1);
            QVERIFY(Form().CompareWindow() != nullptr);
            break;
        }
        case TEffect::FindDialog:
            Press(focus, key);
            QVERIFY(WaitUntilIdle(Form()));
            QVERIFY(Form().FindDialog() != nullptr && Form().FindDialog()->isVisible());
            break;
        case TEffect::FindNext:
        case TEffect::FindPrevious:
            Press(focus, key);
            QVERIFY(WaitUntilIdle(Form()));
            QCOMPARE(box->selectedText(), QStringLiteral("AB0"));
            QCOMPARE(box->CaretRow(), effect == TEffect::FindNext ? 0U : 2U);
            break;
        case TEffect::Reload:
            Press(focus, key);
            QVERIFY(WaitUntilIdle(Form()));
            QCOMPARE(Form().Loads, loads + 1);
            break;
        case TEffect::GoToDialog: {
            TWhenShown<TGoToDialog> dialogs([](TGoToDialog* dialog) { dialog->reject(); });
            Press(focus, key);
            QVERIFY(WaitUntilIdle(Form()));
            QCOMPARE(dialogs.Shown(), 1);
            break;
        }
        case TEffect::Print:
            Press(focus, key);
            QVERIFY(WaitUntilIdle(Form()));
            QCOMPARE(Form().Prints, 1);
            QVERIFY(QFileInfo::exists(Form().PdfFile));
            break;
        case TEffect::NextDifference:
        case TEffect::PreviousDifference:
            Press(focus, key);
            QVERIFY(WaitUntilIdle(Form()));
            QCOMPARE(box->CaretRow(), 1U);
            break;
        case TEffect::ZoomIn:
            Press(focus, key);
            QCOMPARE(Form().Zoom(), zoom + 1);
            break;
        case TEffect::ZoomOut:
            Press(focus, key);
            QCOMPARE(Form().Zoom(), zoom - 1);
            break;
        case TEffect::ZoomReset:
            Press(focus, key);
            QCOMPARE(Form().Zoom(), 0);
            break;
        case TEffect::Stop: {
            // A load that only a stop ends; the boxes then hold what it listed: nothing.
            Form().Endless = true;
            Form().LoadFile(ToPath(shown_), shown_);
            QTRY_COMPARE(Form().Loads, loads + 1);
            QVERIFY(Form().Busy());
            Press(focus, key);
            QVERIFY(WaitUntilIdle(Form()));
            QCOMPARE(BoxText(Form().Memo1), QByteArray());
            return;
        }
        case TEffect::Quit:
            Press(focus, key);
            QTRY_VERIFY(!Form().isVisible());
            return;
        case TEffect::KeyList: {
            TMessageBoxes boxes;
            Press(focus, key);
            QVERIFY(WaitUntilIdle(Form()));
            QCOMPARE(boxes.Shown(), 1);
            for (const char* named :
                {"Ctrl+D", "F8", "Maj+F8", "Ctrl+O", "Ctrl+F", "Ctrl+G", "F5", "Échap", "Ctrl+Q"})
                QVERIFY2(boxes.LastText.contains(QString::fromUtf8(named)), named);
            break;
        }
        }
        QCOMPARE(BoxText(Form().Memo1), texts[0]);
        QCOMPARE(BoxText(Form().Memo2), texts[1]);
        QCOMPARE(BoxText(Form().Memo3), texts[2]);
    }

    void EditorCommandKeysChangeNothing_data()
    {
        QTest::addColumn<TPlace>("place");
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<bool>("caretAtEnd"); // of the selected line, else at its start
        const struct {
            const char* Name;
            QKeyCombination Key;
            bool CaretAtEnd = true;
        } keys[] {
            {"Ctrl+L, line cut", Ctrl | Qt::Key_L},
            {"Ctrl+Shift+L, line delete", Ctrl | Shift | Qt::Key_L},
            {"Ctrl+U, lower case", Ctrl | Qt::Key_U},
            {"Ctrl+Shift+U, upper case", Ctrl | Shift | Qt::Key_U},
            {"Ctrl+T, line transpose", Ctrl | Qt::Key_T},
            {"Ctrl+Shift+T, line copy", Ctrl | Shift | Qt::Key_T},
            {"Ctrl+Shift+Backspace, line start deleted", Ctrl | Shift | Qt::Key_Backspace},
            {"Ctrl+Shift+Delete, line end deleted", Ctrl | Shift | Qt::Key_Delete, false},
            {"Alt+Delete, word end deleted", Qt::AltModifier | Qt::Key_Delete, false},
            {"Alt+Backspace, the editor's undo", Qt::AltModifier | Qt::Key_Backspace},
            {"Tab", QKeyCombination(Qt::Key_Tab)},
            {"Ctrl+Tab", Ctrl | Qt::Key_Tab},
        };
        for (const TPlace place : {TPlace::Memo1, TPlace::Memo2, TPlace::Memo3}) {
            for (const auto& key : keys) {
                QTest::addRow("%s in %s", key.Name, Places[static_cast<int>(place)].second)
                    << place << key.Key << key.CaretAtEnd;
            }
        }
    }

    // The editor's command keys that a plain text box lacks leave a box's
    // text and the clipboard as they were, with a line selected for those
    // that act on a selection. Ctrl+D is the window's, above.
    void EditorCommandKeysChangeNothing()
    {
        QFETCH(TPlace, place);
        QFETCH(QKeyCombination, key);
        QFETCH(bool, caretAtEnd);
        TMemo* box = BoxOf(place);
        // Something typed first, which the editor's undo would take back.
        if (place != TPlace::Memo1) {
            QVERIFY(CaretTo(place, true));
            QTest::keyClicks(box, "zz");
        }
        QVERIFY(CaretTo(place, false));
        QTest::keyClick(box, Qt::Key_Down);
        if (caretAtEnd) {
            QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
        } else {
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
        }
        QVERIFY(!box->selectedText().isEmpty());
        QGuiApplication::clipboard()->setText(QStringLiteral("clipboard"));
        const QByteArray before = BoxText(box);

        QTest::keyClick(box, key.key(), key.keyboardModifiers());
        QVERIFY(WaitUntilIdle(Form()));
        QCOMPARE(BoxText(box), before);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("clipboard"));
    }

    void PlainKeysEditAsATextBox_data()
    {
        // Memo2 holds "adresse = AB01\nadresse = AB02\nadresse = AB03\n", the
        // caret at its start; the keys are pressed in turn.
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<QByteArray>("text");
        const QByteArray rest = "adresse = AB02\nadresse = AB03\n";
        const auto keys = [](std::initializer_list<QKeyCombination> list) {
            return QList<QKeyCombination>(list);
        };
        QTest::newRow("a letter") << keys({Qt::Key_X}) << "xadresse = AB01\n" + rest;
        QTest::newRow("Insert does not overwrite")
            << keys({QKeyCombination(Qt::Key_Insert), Qt::Key_X}) << "xadresse = AB01\n" + rest;
        QTest::newRow("Enter") << keys({QKeyCombination(Qt::Key_Return)}) << "\nadresse = AB01\n" + rest;
        QTest::newRow("End, Backspace")
            << keys({QKeyCombination(Qt::Key_End), Qt::Key_Backspace}) << "adresse = AB0\n" + rest;
        QTest::newRow("Delete") << keys({QKeyCombination(Qt::Key_Delete)}) << "dresse = AB01\n" + rest;
        QTest::newRow("Ctrl+Delete") << keys({Ctrl | Qt::Key_Delete}) << "= AB01\n" + rest;
        QTest::newRow("End, Ctrl+Backspace")
            << keys({QKeyCombination(Qt::Key_End), Ctrl | Qt::Key_Backspace}) << "adresse = \n" + rest;
        QTest::newRow("Ctrl+Right, Shift+End, Ctrl+X, Ctrl+End, Ctrl+V")
            << keys({Ctrl | Qt::Key_Right, Shift | Qt::Key_End, Ctrl | Qt::Key_X, Ctrl | Qt::Key_End,
                   Ctrl | Qt::Key_V})
            << "adresse \n" + rest + "= AB01";
        QTest::newRow("Shift+Down, Ctrl+C, Ctrl+End, Shift+Insert")
            << keys({Shift | Qt::Key_Down, Ctrl | Qt::Key_C, Ctrl | Qt::Key_End, Shift | Qt::Key_Insert})
            << "adresse = AB01\n" + rest + "adresse = AB01\n";
        QTest::newRow("Down, Shift+End, Shift+Delete")
            << keys({QKeyCombination(Qt::Key_Down), Shift | Qt::Key_End, Shift | Qt::Key_Delete})
            << QByteArray("adresse = AB01\n\nadresse = AB03\n");
        QTest::newRow("Ctrl+A, Delete") << keys({Ctrl | Qt::Key_A, Qt::Key_Delete}) << QByteArray();
        QTest::newRow("a letter, Ctrl+Z") << keys({Qt::Key_X, Ctrl | Qt::Key_Z}) << "adresse = AB01\n" + rest;
        QTest::newRow("a letter, Ctrl+Z, Ctrl+Y")
            << keys({Qt::Key_X, Ctrl | Qt::Key_Z, Ctrl | Qt::Key_Y}) << "xadresse = AB01\n" + rest;
        QTest::newRow("Page Down, Shift+Page Up, Backspace")
            << keys({QKeyCombination(Qt::Key_PageDown), Shift | Qt::Key_PageUp, Qt::Key_Backspace})
            << QByteArray();
    }

    // What the boxes keep of the editor's keys still edits as a text box does.
    void PlainKeysEditAsATextBox()
    {
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(QByteArray, text);
        QVERIFY(CaretTo(TPlace::Memo2, false));
        for (const QKeyCombination key : keys) {
            if (key.keyboardModifiers() == Qt::NoModifier && key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z)
                QTest::keyClicks(Form().Memo2, QString(QChar(key.key())).toLower());
            else
                QTest::keyClick(Form().Memo2, key.key(), key.keyboardModifiers());
        }
        QCOMPARE(BoxText(Form().Memo2), text);
    }
};

int main(int argc, char** argv)
{
    return RunWindowTests<TKeysTest>(argc, argv);
}

#include "KeysTest.moc"
