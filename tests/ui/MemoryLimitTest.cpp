// A line larger than the memory the program may use. Run as a process of
// its own, because it limits its own address space first.
#include "Application.h"
#include "Memo.h"
#include "Unit1.h"

#include "support/TempDir.h"
#include "support/WindowDriver.h"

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
        QVERIFY(ShowAndWait(form));

        int errorBoxes = 0;
        QString message;
        const auto watch = [&] {
            return WhenModal<QMessageBox>([&](QMessageBox* box) {
                ++errorBoxes;
                message = box->text();
                box->close();
            });
        };
        {
            const auto errors = watch();
            const auto answer = WhenFileDialog(QString::fromStdString(huge.string()));
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            QTRY_COMPARE(errorBoxes, 1);
            QCOMPARE(message, QStringLiteral("Mémoire insuffisante."));
            QCOMPARE(BoxText(form.Memo1), QByteArray("12 3F\n"));
            QCOMPARE(BoxText(form.Memo2), QByteArray("adresse = 12\n"));
            QCOMPARE(BoxText(form.Memo3), QByteArray("data = 3F\n"));
        }
        {
            const auto errors = watch();
            const auto answer = WhenFileDialog(QString::fromStdString(normal.string()));
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            QCOMPARE(BoxText(form.Memo1), QByteArray("20 01\n"));
            QCOMPARE(errorBoxes, 1);
        }
    }
};

int main(int argc, char** argv)
{
    const rlimit limit {AddressSpaceLimit, AddressSpaceLimit};
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        return 1;
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    TApplication application(argc, argv);
    TMemoryLimitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MemoryLimitTest.moc"
