// A line larger than the memory the program may use. Run as a process of
// its own, because it limits its own address space first.
#include "boxes/Memo.h"
#include "form/Unit1.h"

#include "support/TempDir.h"
#include "support/WayIn.h"
#include "support/WindowDriver.h"
#include "support/WindowTest.h"
#include "support/WindowTestMain.h"

#include <QRegularExpression>
#include <QTest>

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

private:
    TWindowFixture kit_;

private slots:
    void init() { QVERIFY(kit_.Init()); }
    void cleanup() { QVERIFY(kit_.Cleanup()); }

    // The load ends with one error box, the boxes keep the line before, and
    // the window takes the very next request at once, the same way.
    void LineLargerThanMemoryEndsTheLoadWithOneErrorBox_data()
    {
        QTest::addColumn<TWayIn>("way");
        for (const TWayIn way : LoadingWays)
            QTest::newRow(WayInName(way)) << way;
    }

    void LineLargerThanMemoryEndsTheLoadWithOneErrorBox()
    {
        QFETCH(TWayIn, way);
        const TTempDir& dir = *kit_.Dir;
        const auto huge = dir.Write("huge.cfg", "12 3F\r\n");
        // Sparse: no disk is used for the run of NUL bytes with no CR.
        std::filesystem::resize_file(huge, LineBytes);
        const auto normal = dir.Write("normal.cfg", "20 01\r\n");

        TForm1& form = *kit_.Form;
        const TMessageBoxes boxes;

        QVERIFY(LoadThrough(form, way, Name(huge)));
        QCOMPARE(boxes.Shown(), 1);
        QCOMPARE(boxes.LastText, QStringLiteral("Mémoire insuffisante."));
        QCOMPARE(BoxText(form.Memo1), QByteArray("12 3F\n"));
        QCOMPARE(BoxText(form.Memo2), QByteArray("adresse = 12\n"));
        QCOMPARE(BoxText(form.Memo3), QByteArray("data = 3F\n"));

        QVERIFY(LoadThrough(form, way, Name(normal)));
        QCOMPARE(BoxText(form.Memo1), QByteArray("20 01\n"));
        QCOMPARE(BoxText(form.Memo2), QByteArray("adresse = 20\n"));
        QCOMPARE(BoxText(form.Memo3), QByteArray("data = 01\n"));
        QCOMPARE(boxes.Shown(), 1);
    }
};

int main(int argc, char** argv)
{
    const rlimit limit {AddressSpaceLimit, AddressSpaceLimit};
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        return 1;
    return RunWindowTests<TMemoryLimitTest>(argc, argv);
}

#include "MemoryLimitTest.moc"
