// Drives the real window: clicks Button1 and answers Qt's own file dialog.
#include "Unit1.h"
#include "Application.h"
#include "ConfigListing.h"
#include "Memo.h"

#include "support/TempDir.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <new>

using namespace std::string_literals;

namespace {

// Watches for a modal window of type T to come up, then hands it to
// `answer`. The click that opens the window blocks until it closes, so the
// answer is set up before the click. Watching stops when the returned timer
// goes, so no answer outlives the test that set it.
template<typename T> [[nodiscard]] std::unique_ptr<QTimer> WhenModal(std::function<void(T*)> answer)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QObject::connect(timer.get(), &QTimer::timeout, [timer = timer.get(), answer] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            answer(window);
        }
    });
    timer->start();
    return timer;
}

void ClickDialogButton(QFileDialog* dialog, QDialogButtonBox::StandardButton which)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons != nullptr && buttons->button(which) != nullptr);
    QTest::mouseClick(buttons->button(which), Qt::LeftButton);
}

// Puts the name in the dialog's name field as a paste would (typing it key
// by key sends the dialog wandering through folders as it completes), then
// clicks Open.
void TypeIntoDialog(QFileDialog* dialog, const QString& name)
{
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit != nullptr);
    // As for a user, the name field has the focus: only then does the
    // dialog drop the previous file from its selection as the name changes.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();
    edit->insert(name);
    ClickDialogButton(dialog, QDialogButtonBox::Open);
}

// A form whose load puts a few lines in the boxes and then runs out of memory.
class TFailingForm : public TForm1 {
protected:
    void ListFile(TConfigListing& listing, const std::filesystem::path&) override
    {
        listing.AddLine("12 3F");
        throw std::bad_alloc();
    }
};

} // namespace

class TForm1Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TTempDir> dir_;
    std::unique_ptr<TForm1> form_;
    int messageBoxes_ = 0;

    QString Write(const char* name, const std::string& bytes)
    {
        return QString::fromStdString(dir_->Write(name, bytes).string());
    }

    // Clicks the button and picks `name` in the dialog.
    void Load(TForm1& form, const QString& name)
    {
        const auto answer =
            WhenModal<QFileDialog>([name](QFileDialog* dialog) { TypeIntoDialog(dialog, name); });
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    }

    void Cancel(TForm1& form)
    {
        const auto answer = WhenModal<QFileDialog>(
            [](QFileDialog* dialog) { ClickDialogButton(dialog, QDialogButtonBox::Cancel); });
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    }

    // As a byte array so that a failed comparison shows the text.
    static QByteArray Text(TMemo* memo)
    {
        const std::string text = memo->Utf8Text();
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    }

    void ExpectBoxes(
        TForm1& form, const std::string& raw, const std::string& addresses, const std::string& data)
    {
        QCOMPARE(Text(form.Memo1), QByteArray::fromStdString(raw));
        QCOMPARE(Text(form.Memo2), QByteArray::fromStdString(addresses));
        QCOMPARE(Text(form.Memo3), QByteArray::fromStdString(data));
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<TTempDir>();
        form_ = std::make_unique<TForm1>();
        form_->OpenDialog1.UseNativeDialog = false;
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    void cleanup()
    {
        form_.reset();
        dir_.reset();
    }

    void WindowHasItsStoredLayout()
    {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Form1"));
        QCOMPARE(form_->Button1->text(), QStringLiteral("Ouvre Fichier config"));
        QCOMPARE(form_->Memo1->geometry(), QRect(48, 176, 193, 89));
        QCOMPARE(form_->Button1->geometry(), QRect(128, 24, 153, 25));
        QCOMPARE(form_->Memo2->geometry(), QRect(48, 72, 113, 97));
        QCOMPARE(form_->Memo3->geometry(), QRect(192, 72, 113, 97));
        QVERIFY(form_->Memo1->isReadOnly());
        QVERIFY(!form_->Memo2->isReadOnly() && !form_->Memo3->isReadOnly());
        QCOMPARE(form_->Memo2->font().pointSize(), 8);

        form_->resize(800, 600);
        QCOMPARE(form_->Memo1->geometry(), QRect(48, 176, 193, 89));
        QCOMPARE(form_->Memo3->geometry(), QRect(192, 72, 113, 97));
    }

    void TabMovesFocusInTabOrder()
    {
        form_->Memo1->setFocus();
        QTRY_VERIFY(form_->Memo1->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(form_->Button1->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(form_->Memo2->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(form_->Memo3->hasFocus());
        QCOMPARE(Text(form_->Memo2), QByteArray::fromStdString(""s));
    }

    void FirstClickCancelledLeavesBoxesEmpty()
    {
        Cancel(*form_);
        ExpectBoxes(*form_, "", "", "");
    }

    void LoadShowsTheThreeLists()
    {
        Load(*form_, Write("a.cfg", "12 3F\r\n\r\n 9\r\n13 40 41\r\n" + std::string(EndMarker) + "\r\n"));
        ExpectBoxes(
            *form_, "12 3F\n\n 9\n13 40 41\n", "adresse = 12\nadresse = 13\n", "data = 3F\ndata = 40 41\n");
        QVERIFY(!form_->Memo2->isUndoAvailable());

        const auto dir = qEnvironmentVariable("CFGVIEW_SCREENSHOT_DIR", QStringLiteral("."));
        QVERIFY(form_->grab().save(dir + QStringLiteral("/loaded-window.png")));
    }

    void SecondFileReplacesFirst()
    {
        Load(*form_, Write("a.cfg", "12 3F\r\n"));
        Load(*form_, Write("b.cfg", "20 01\r\n"));
        ExpectBoxes(*form_, "20 01\n", "adresse = 20\n", "data = 01\n");
    }

    void CancelKeepsPreviousListing()
    {
        Load(*form_, Write("a.cfg", "12 3F\r\n"));
        Cancel(*form_);
        ExpectBoxes(*form_, "12 3F\n", "adresse = 12\n", "data = 3F\n");
    }

    void TypedMissingNameClearsBoxesWithoutMessage()
    {
        Load(*form_, Write("a.cfg", "12 3F\r\n"));
        bool messageShown = false;
        const auto watch = WhenModal<QMessageBox>([&messageShown](QMessageBox* box) {
            messageShown = true;
            box->close();
        });
        Load(*form_, QString::fromStdString((dir_->Path() / "missing.cfg").string()));
        ExpectBoxes(*form_, "", "", "");
        QTest::qWait(100);
        QVERIFY(!messageShown);
    }

    void TypingIsKeptInMemo2UntilTheNextLoad()
    {
        form_->Memo2->setFocus();
        QTest::keyClicks(form_->Memo2, QStringLiteral("typed"));
        QCOMPARE(Text(form_->Memo2), QByteArray::fromStdString("typed"s));
        Load(*form_, Write("a.cfg", "12 3F\r\n"));
        QCOMPARE(Text(form_->Memo2), QByteArray::fromStdString("adresse = 12\n"s));
    }

    void Memo1RejectsTyping()
    {
        QTest::keyClicks(form_->Memo1, QStringLiteral("typed"));
        QCOMPARE(Text(form_->Memo1), QByteArray::fromStdString(""s));
        Load(*form_, Write("a.cfg", "12 3F\r\n"));
        QTest::keyClicks(form_->Memo1, QStringLiteral("typed"));
        QTest::keyClick(form_->Memo1, Qt::Key_Return);
        QCOMPARE(Text(form_->Memo1), QByteArray::fromStdString("12 3F\n"s));
    }

    void SecondOpeningOffersPreviousPath()
    {
        const QString file = Write("a.cfg", "12 3F\r\n");
        Load(*form_, file);
        QString offered;
        const auto answer = WhenModal<QFileDialog>([&offered](QFileDialog* dialog) {
            offered = dialog->selectedFiles().value(0);
            dialog->reject();
        });
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QCOMPARE(offered, file);
    }

    void LineHoldingLfReachesBoxUnchanged()
    {
        Load(*form_, Write("unix.cfg", "12 3F\n13 40\n"));
        ExpectBoxes(*form_, "12 3F\n13 40\n\n", "adresse = 12\n", "data = 3F\n13 40\n\n");
    }

    void HighBytesShowAsWindows1252()
    {
        Load(*form_, Write("bytes.cfg", "\x80\xe9 \x81\xff\r\n"));
        ExpectBoxes(
            *form_, "\u20ac\u00e9 \u0081\u00ff\n", "adresse = \u20ac\u00e9\n", "data = \u0081\u00ff\n");
    }

    void NulShowsAndRestOfLineStays()
    {
        Load(*form_, Write("nul.cfg", "1\0002 3\r\n"s));
        QCOMPARE(Text(form_->Memo1), QByteArray::fromStdString("1\0002 3\n"s));
    }

    void WrapOnlyWhenALineCouldWrap()
    {
        Load(*form_, Write("short.cfg", "12 3F\r\n"));
        QCOMPARE(form_->Memo1->wrapMode(), QsciScintilla::WrapNone);
        Load(*form_, Write("long.cfg", "12 " + std::string(200, 'A') + "\r\n"));
        QCOMPARE(form_->Memo1->wrapMode(), QsciScintilla::WrapWord);
        QCOMPARE(form_->Memo3->wrapMode(), QsciScintilla::WrapWord);
        QCOMPARE(form_->Memo2->wrapMode(), QsciScintilla::WrapNone);

        form_->Memo2->setFocus();
        QTest::keyClicks(form_->Memo2, QString(100, QLatin1Char('x')));
        QCOMPARE(form_->Memo2->wrapMode(), QsciScintilla::WrapWord);

        Load(*form_, Write("short.cfg", "12 3F\r\n"));
        QCOMPARE(form_->Memo1->wrapMode(), QsciScintilla::WrapNone);
    }

    void ExceptionDuringLoadShowsOneErrorBoxAndWindowKeepsWorking()
    {
        TFailingForm failing;
        failing.OpenDialog1.UseNativeDialog = false;
        failing.show();
        QVERIFY(QTest::qWaitForWindowExposed(&failing));
        int boxes = 0;
        QString message;
        const auto watch = WhenModal<QMessageBox>([&](QMessageBox* box) {
            ++boxes;
            message = box->text();
            box->close();
        });
        Load(failing, Write("a.cfg", "99 99\r\n"));
        QTRY_COMPARE(boxes, 1);
        QCOMPARE(message, QStringLiteral("Mémoire insuffisante."));
        ExpectBoxes(failing, "12 3F\n", "adresse = 12\n", "data = 3F\n");

        // The window goes on: a normal load in the other window still works.
        Load(*form_, Write("b.cfg", "20 01\r\n"));
        ExpectBoxes(*form_, "20 01\n", "adresse = 20\n", "data = 01\n");
        QCOMPARE(boxes, 1);
    }
};

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    TForm1Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "Unit1Test.moc"
