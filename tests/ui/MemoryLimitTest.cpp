// A line larger than the memory the program may use. Run as a process of
// its own, because it limits its own address space first.
#include "Application.h"
#include "Memo.h"
#include "Unit1.h"

#include "support/TempDir.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sys/resource.h>

namespace {

// Enough for the window and a few loads, far less than the line.
constexpr rlim_t AddressSpaceLimit = rlim_t {3} * 1024 * 1024 * 1024;
constexpr std::uintmax_t LineBytes = std::uintmax_t {8} * 1024 * 1024 * 1024;

// Answers the next file dialog with `name`, and counts and closes error boxes.
class TAnswers : public QObject {
public:
    explicit TAnswers(QString name) : name_(std::move(name))
    {
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(10);
    }

    int ErrorBoxes = 0;
    QString LastMessage;

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog != nullptr && !name_.isEmpty()) {
            dialog->selectFile(name_);
            name_.clear();
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                ->button(QDialogButtonBox::Open)
                ->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ++ErrorBoxes;
            LastMessage = box->text();
            box->close();
        }
    }

    QString name_;
    QTimer timer_;
};

std::string Text(TMemo* memo)
{
    return memo->Utf8Text();
}

} // namespace

class TMemoryLimitTest : public QObject {
    Q_OBJECT

private slots:
    void LineLargerThanMemoryEndsTheLoadWithOneErrorBox()
    {
        TTempDir dir;
        const auto huge = dir.Write("huge.cfg", "12 3F\r\n");
        // Sparse: no disk is used for the run of NUL bytes with no CR.
        std::filesystem::resize_file(huge, LineBytes);
        const auto normal = dir.Write("normal.cfg", "20 01\r\n");

        TForm1 form;
        form.OpenDialog1.UseNativeDialog = false;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        {
            TAnswers answers(QString::fromStdString(huge.string()));
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            QTRY_COMPARE(answers.ErrorBoxes, 1);
            QCOMPARE(answers.LastMessage, QStringLiteral("Mémoire insuffisante."));
            QCOMPARE(Text(form.Memo1), std::string("12 3F\n"));
            QCOMPARE(Text(form.Memo2), std::string("adresse = 12\n"));
            QCOMPARE(Text(form.Memo3), std::string("data = 3F\n"));
            QTest::qWait(200);
            QCOMPARE(answers.ErrorBoxes, 1);
        }
        {
            TAnswers answers(QString::fromStdString(normal.string()));
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            QCOMPARE(Text(form.Memo1), std::string("20 01\n"));
            QCOMPARE(answers.ErrorBoxes, 0);
        }
    }
};

int main(int argc, char** argv)
{
    const rlimit limit {AddressSpaceLimit, AddressSpaceLimit};
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        return 1;
    TApplication application(argc, argv);
    TMemoryLimitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MemoryLimitTest.moc"
