// Loading a 1,000,000-line configuration file into the window through
// Button1Click, offscreen, until the boxes hold it all, beside baselines in the
// same run: the core's ListFile into counting sinks and into byte buffers,
// and the same three texts given to three QPlainTextEdit boxes with
// setPlainText, and the window printing what it loaded to a PDF file. Then a
// huge file (100 MB), the window beside the core alone.
//
// Each measurement runs in a child process of its own, so that its peak
// memory is its own. CFGVIEW_BENCH_LINES sets the line count,
// CFGVIEW_BENCH_RUNS the runs of each, CFGVIEW_BENCH_SCALE_MB the huge
// file's size and CFGVIEW_BENCH_SCALE_RUNS its runs (defaults 1000000, 3,
// 100 and 3). CFGVIEW_BENCH_HUGE_PAGES=0 runs it all without the program's
// restart with huge pages, to weigh what the restart saves.
#include "BufferList.h"
#include "ConfigListing.h"
#include "CountingList.h"
#include "Environment.h"
#include "GeneratedFile.h"
#include "boxes/Memo.h"
#include "dialogs/CompareWindow.h"
#include "dialogs/FindDialog.h"
#include "form/Unit1.h"
#include "platform/Application.h"
#include "platform/HugePages.h"

#include "support/WindowDriver.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

double CpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The time at which the program stopped working in the background: the
// start of the first 200 ms in which it used under 10 ms of processor.
TClock::time_point WaitUntilIdle()
{
    for (;;) {
        const auto wall = TClock::now();
        const double cpu = CpuSeconds();
        QEventLoop loop;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
        if (CpuSeconds() - cpu < 0.010)
            return wall;
    }
}

// When Memo1 holds `rows` rows, looked at every millisecond: a load goes on
// from the event loop after the click has returned. The three boxes get
// each batch of lines together, so the others are full by then too. None
// if that has not come after ten minutes.
std::optional<TClock::time_point> WhenFilled(const TForm1& form, std::size_t rows)
{
    const auto filled = [&] { return static_cast<std::size_t>(form.Memo1->lines()) == rows; };
    if (filled())
        return TClock::now();
    std::optional<TClock::time_point> at;
    const auto giveUp = TClock::now() + std::chrono::minutes(10);
    QEventLoop loop;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (filled())
            at = TClock::now();
        if (at || TClock::now() > giveUp)
            loop.quit();
    });
    look.start();
    loop.exec();
    return at;
}

// What one measurement fills in: its time, and for the byte-buffer pass the
// bytes of the three lists. Whether it went right is the measure's result.
struct TMeasure {
    double Seconds = 0;
    double ListBytes = 0;
    // After a load into the window: the slowest caret move, with the link
    // that follows it, and a search through the whole of Memo1.
    double CaretSeconds = 0;
    double SearchSeconds = 0;
    double SearchAnyCaseSeconds = 0;
    // Going to an address, through all of them.
    double GoToSeconds = 0;
};

// What a measurement in a child process hands back: what it measured, the
// child's peak memory and whether it went right.
struct TResult {
    TMeasure Measured;
    double PeakMegabytes = 0;
    bool Ok = false;
};

TResult InChild(const std::function<bool(TMeasure&)>& measure)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        TResult result;
        result.Ok = measure(result.Measured);
        rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        result.PeakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
        const auto written = ::write(channel[1], &result, sizeof result);
        ::_exit(written == sizeof result ? 0 : 1);
    }
    ::close(channel[1]);
    TResult result;
    if (::read(channel[0], &result, sizeof result) != sizeof result)
        result = {};
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

// One timed ListFile pass into the raw, address and data lists.
template<typename TList> void TimedListFile(const TGeneratedFile& file, TList (&lists)[3], TMeasure& measured)
{
    const auto start = TClock::now();
    TConfigListing {lists[0], lists[1], lists[2]}.ListFile(file.Path());
    measured.Seconds = std::chrono::duration<double>(TClock::now() - start).count();
}

bool CoreIntoCounters(const TGeneratedFile& file, TMeasure& measured)
{
    TCountingList lists[3];
    TimedListFile(file, lists, measured);
    return lists[0].Count + 1 == file.Lines() && lists[0].Touch + lists[1].Touch + lists[2].Touch > 0;
}

bool CoreIntoBuffers(const TGeneratedFile& file, TMeasure& measured)
{
    TBufferList lists[3];
    TimedListFile(file, lists, measured);
    const std::string& raw = lists[0].Text;
    measured.ListBytes = static_cast<double>(raw.size() + lists[1].Text.size() + lists[2].Text.size());
    return static_cast<std::size_t>(std::count(raw.begin(), raw.end(), '\n')) + 1 == file.Lines();
}

double SecondsOf(const std::function<void()>& action)
{
    const auto start = TClock::now();
    action();
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// A search through the whole of Memo1 for a text it does not hold, which
// takes as long as one that ends on its last line, as the user asks for it:
// "Suivant" in the find dialog, until the box that says it found nothing.
double SearchSeconds(TForm1& form, bool matchCase)
{
    form.ShowFind();
    TFindDialog* find = form.FindDialog();
    find->TextEdit->setText(QStringLiteral("pas là"));
    find->MatchCaseBox->setChecked(matchCase);
    find->DownButton->setChecked(true);
    TClock::time_point start;
    std::optional<TClock::time_point> end;
    QEventLoop loop;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            end = TClock::now();
            box->close();
            loop.quit();
        }
    });
    look.start();
    start = TClock::now();
    find->NextButton->click();
    if (!end)
        loop.exec();
    find->hide();
    return std::chrono::duration<double>(*end - start).count();
}

// Caret moves in each box that cross the whole list, each with the link that
// follows it (marks in three boxes, two of them scrolled), as a key press
// delivers them; then the searches.
void MeasureReading(TForm1& form, TMeasure& measured)
{
    const auto press = [](TMemo* memo, int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(memo, &event);
    };
    for (TMemo* memo : {form.Memo1, form.Memo2, form.Memo3}) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            for (const auto& [key, modifiers] : {std::pair {Qt::Key_End, Qt::ControlModifier},
                     std::pair {Qt::Key_Up, Qt::NoModifier}, std::pair {Qt::Key_Home, Qt::ControlModifier},
                     std::pair {Qt::Key_Down, Qt::NoModifier}}) {
                measured.CaretSeconds = std::max(measured.CaretSeconds,
                    SecondsOf([&, key = key, modifiers = Qt::KeyboardModifiers(modifiers)] {
                        press(memo, key, modifiers);
                    }));
            }
        }
    }
    press(form.Memo1, Qt::Key_Home, Qt::ControlModifier);
    measured.SearchSeconds = SearchSeconds(form, true);
    press(form.Memo1, Qt::Key_Home, Qt::ControlModifier);
    measured.SearchAnyCaseSeconds = SearchSeconds(form, false);

    // An address that no line has, looked for from the first line: the
    // whole pass over the addresses that going to the last one can take
    // (the generated addresses repeat, so the last one is found early).
    press(form.Memo1, Qt::Key_Home, Qt::ControlModifier);
    const TMessageBoxes boxes;
    measured.GoToSeconds = SecondsOf([&] { form.Ask({TRequest::GoTo, TGoTo {TGoTo::Address, "GGGG"}}); });
    if (boxes.Shown() != 1)
        std::fprintf(stderr, "the missing address was not told\n");
}

int argc = 1;
char name[] = "cfgview-bench";
char* argv[] = {name, nullptr};

bool Window(const TGeneratedFile& file, TMeasure& measured)
{
    TApplication application(argc, argv);
    TForm1 form;
    if (!ShowAndWait(form))
        return false;
    WaitUntilIdle();

    const auto answer = WhenFileDialog(QString::fromStdString(file.Path().string()), 5);
    const auto start = TClock::now();
    form.Button1->click();
    // The listed lines, and the empty row after the last line break.
    const auto filled = WhenFilled(form, file.Lines());
    if (!filled)
        return false;
    WaitUntilIdle();
    measured.Seconds = std::chrono::duration<double>(*filled - start).count();
    MeasureReading(form, measured);
    return true;
}

// Shows the window and loads the file through its button, as a user does,
// then waits until the window is idle: what a measure after a load starts
// from.
bool ShownAndLoaded(TForm1& form, const TGeneratedFile& file)
{
    if (!ShowAndWait(form))
        return false;
    WaitUntilIdle();
    const auto answer = WhenFileDialog(QString::fromStdString(file.Path().string()), 5);
    form.Button1->click();
    if (!WhenFilled(form, file.Lines()))
        return false;
    WaitUntilIdle();
    return true;
}

// The window loads the file, then compares it with a copy whose first
// entry it lacks; the time is the comparison's, from the request until its
// window shows and the main window is idle again.
bool WindowCompare(const TGeneratedFile& file, TMeasure& measured)
{
    TApplication application(argc, argv);
    TForm1 form;
    const fs::path reference = file.Path().string() + ".reference";
    {
        std::ofstream out(reference, std::ios::binary);
        std::ifstream in(file.Path(), std::ios::binary);
        out << "ZZZZ 00\r\n" << in.rdbuf();
    }
    if (!ShownAndLoaded(form, file))
        return false;
    const auto start = TClock::now();
    form.CompareWith(reference, QString::fromStdString(reference.string()));
    while (form.Busy() || form.CompareWindow() == nullptr || !form.CompareWindow()->isVisible())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    measured.Seconds = std::chrono::duration<double>(TClock::now() - start).count();
    std::error_code error;
    fs::remove(reference, error);
    return form.CompareWindow()->Comparison() != nullptr &&
        form.CompareWindow()->Comparison()->Rows().size() == 1;
}

// The window loads the file, then prints it to a PDF file; the time is the
// print's, from Ctrl+P until the window is idle again.
bool WindowPrint(const TGeneratedFile& file, TMeasure& measured)
{
    TApplication application(argc, argv);
    TPdfForm form;
    const fs::path pdf = file.Path().string() + ".pdf";
    form.PdfFile = QString::fromStdString(pdf.string());
    if (!ShownAndLoaded(form, file))
        return false;
    const auto start = TClock::now();
    form.Ask({TRequest::Print});
    while (form.Busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    measured.Seconds = std::chrono::duration<double>(TClock::now() - start).count();
    std::error_code error;
    const bool printed = fs::file_size(pdf, error) > 0;
    fs::remove(pdf, error);
    return printed;
}

bool PlainTextEdits(const TGeneratedFile& file, TMeasure& measured)
{
    TApplication application(argc, argv);
    QWidget window;
    window.resize(427, 273);
    auto* raw = new QPlainTextEdit(&window);
    auto* addresses = new QPlainTextEdit(&window);
    auto* data = new QPlainTextEdit(&window);
    raw->setGeometry(48, 176, 193, 89);
    addresses->setGeometry(48, 72, 113, 97);
    data->setGeometry(192, 72, 113, 97);
    window.show();
    WaitUntilIdle();

    const auto start = TClock::now();
    {
        TBufferList rawList;
        TBufferList addressList;
        TBufferList dataList;
        TConfigListing {rawList, addressList, dataList}.ListFile(file.Path());
        raw->setPlainText(
            QString::fromLatin1(rawList.Text.data(), static_cast<qsizetype>(rawList.Text.size())));
        addresses->setPlainText(
            QString::fromLatin1(addressList.Text.data(), static_cast<qsizetype>(addressList.Text.size())));
        data->setPlainText(
            QString::fromLatin1(dataList.Text.data(), static_cast<qsizetype>(dataList.Text.size())));
    }
    measured.Seconds = std::chrono::duration<double>(WaitUntilIdle() - start).count();
    return raw->blockCount() > 1;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct TCase {
    TCase(const char* name, bool (*measure)(const TGeneratedFile&, TMeasure&)) : Name(name), Measure(measure)
    {
    }

    const char* Name;
    bool (*Measure)(const TGeneratedFile&, TMeasure&);
    std::vector<double> Seconds;
    std::vector<double> Peaks;
    std::vector<double> ListBytes;
    std::vector<double> Caret;
    std::vector<double> Search;
    std::vector<double> SearchAnyCase;
    std::vector<double> GoTo;
};

// Runs every case `runs` times, interleaved, each in a child of its own.
bool RunCases(std::vector<TCase>& cases, const TGeneratedFile& file, std::size_t runs)
{
    for (std::size_t run = 0; run < runs; ++run) {
        for (auto& each : cases) {
            const TResult result = InChild([&](TMeasure& measured) { return each.Measure(file, measured); });
            if (!result.Ok) {
                std::fprintf(stderr, "%s: the run failed\n", each.Name);
                return false;
            }
            each.Seconds.push_back(result.Measured.Seconds);
            each.Peaks.push_back(result.PeakMegabytes);
            each.ListBytes.push_back(result.Measured.ListBytes);
            each.Caret.push_back(result.Measured.CaretSeconds);
            each.Search.push_back(result.Measured.SearchSeconds);
            each.SearchAnyCase.push_back(result.Measured.SearchAnyCaseSeconds);
            each.GoTo.push_back(result.Measured.GoToSeconds);
        }
    }
    for (const auto& each : cases)
        std::printf("  %-36s %8.3f s  peak %7.1f MB\n", each.Name, Median(each.Seconds), Median(each.Peaks));
    return true;
}

} // namespace

int main(int, char** argv)
{
    // The window's loads measured as the program runs them.
    if (const char* huge = std::getenv("CFGVIEW_BENCH_HUGE_PAGES");
        huge == nullptr || std::string_view(huge) != "0")
        StartWithHugePages(argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt's own dialog, which the benchmark answers.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    const std::size_t lines = FromEnvironment("CFGVIEW_BENCH_LINES", 1000000);
    const std::size_t runs = FromEnvironment("CFGVIEW_BENCH_RUNS", 3);
    const auto temp = fs::temp_directory_path();
    const auto tag = std::to_string(::getpid());
    {
        const TGeneratedFile file(
            temp / ("cfgview-window-bench-" + tag), TGeneratedFile::NoLineLimit, lines, "\r\n");
        std::printf("%zu lines, %.1f MB, %zu runs of each, medians:\n", file.Lines(),
            static_cast<double>(file.Size()) / 1e6, runs);
        std::vector<TCase> cases {{"core ListFile into counting sinks", CoreIntoCounters},
            {"core ListFile into byte buffers", CoreIntoBuffers},
            {"window, Button1Click until filled", Window},
            {"three QPlainTextEdit, setPlainText", PlainTextEdits},
            {"window, loaded, print to PDF (print time)", WindowPrint},
            {"window, loaded, compare (compare time)", WindowCompare}};
        if (!RunCases(cases, file, runs))
            return 1;
        const double counting = Median(cases[0].Seconds);
        const double core = Median(cases[1].Seconds);
        const double window = Median(cases[2].Seconds);
        const double plain = Median(cases[3].Seconds);
        std::printf("window / core into counting sinks:   %6.3f\n", window / counting);
        std::printf("window / core into buffers time:     %6.3f (target: at most 4)\n", window / core);
        std::printf("window / QPlainTextEdit time:        %6.3f (target: at most 0.10)\n", window / plain);
        std::printf("window / QPlainTextEdit peak memory: %6.3f (target: at most 0.25)\n",
            Median(cases[2].Peaks) / Median(cases[3].Peaks));
        std::printf("print to PDF: %.2f s; peak of load and print / peak of the load alone: %6.3f\n",
            Median(cases[4].Seconds), Median(cases[4].Peaks) / Median(cases[2].Peaks));
        std::printf("compare after the load / the load: time %6.3f, peak memory %6.3f\n",
            Median(cases[5].Seconds) / window, Median(cases[5].Peaks) / Median(cases[2].Peaks));
    }

    // A huge file: the window beside the core alone, and its memory beside
    // the bytes its three lists hold.
    const std::size_t scaleMegabytes = FromEnvironment("CFGVIEW_BENCH_SCALE_MB", 100);
    const std::size_t scaleRuns = FromEnvironment("CFGVIEW_BENCH_SCALE_RUNS", 3);
    const TGeneratedFile large(temp / ("cfgview-window-bench-large-" + tag), scaleMegabytes * 1000 * 1000,
        TGeneratedFile::NoLineLimit, "\r\n");
    std::printf("\n%zu lines, %.1f MB, %zu runs of each, medians:\n", large.Lines(),
        static_cast<double>(large.Size()) / 1e6, scaleRuns);
    std::vector<TCase> cases {{"core ListFile into counting sinks", CoreIntoCounters},
        {"core ListFile into byte buffers", CoreIntoBuffers}, {"window, Button1Click until filled", Window}};
    if (!RunCases(cases, large, scaleRuns))
        return 1;
    const double listMegabytes = Median(cases[1].ListBytes) / (1024.0 * 1024.0);
    std::printf("window / core into counting sinks time: %6.2f (target: at most 12)\n",
        Median(cases[2].Seconds) / Median(cases[0].Seconds));
    std::printf("bytes of the three lists: %.1f MB; window peak / list bytes: %.2f (target: at most 1.5)\n",
        listMegabytes, Median(cases[2].Peaks) / listMegabytes);
    std::printf("slowest caret move with its link: %.2f ms (target: well under a 16.7 ms frame)\n",
        Median(cases[2].Caret) * 1e3);
    std::printf("search through Memo1: %.3f s with case, %.3f s in any case (over 0.5 s shows progress)\n",
        Median(cases[2].Search), Median(cases[2].SearchAnyCase));
    std::printf(
        "go to an address, through all of them (one that is not there): %.3f s\n", Median(cases[2].GoTo));
    return 0;
}
