// Speed of the listing core over a generated configuration file, beside two
// baselines measured in the same run: what a user might run instead (two
// `cut` passes over the same content with LF ends) and the floor (a plain
// memchr line count over the same bytes).
//
// CFGVIEW_BENCH_MB sets the size of the large file (default 100).
#include "BufferList.h"
#include "ConfigListing.h"
#include "CountingList.h"
#include "Environment.h"
#include "GeneratedFile.h"
#include "HeapCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. RunQuietly passes it on, so that a child gets this
// process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

std::size_t LargeMegabytes()
{
    return FromEnvironment("CFGVIEW_BENCH_MB", 100);
}

// Files are made on first use and removed when the program ends.
const TGeneratedFile& File(std::size_t megabytes, const char* lineEnd)
{
    // Keyed by size and line end, so benchmarks that ask for the same file share it. The map owns
    // the files, and the references handed out stay good until static destruction.
    static std::map<std::pair<std::size_t, std::string>, std::unique_ptr<TGeneratedFile>> files;
    auto& file = files[{megabytes, lineEnd}];
    if (!file) {
        // The process id keeps concurrent runs apart, the extension the LF and CRLF files of one
        // size.
        const auto name = "cfgview-bench-" + std::to_string(::getpid()) + "-" + std::to_string(megabytes) +
            (std::string_view(lineEnd) == "\n" ? ".txt" : ".cfg");
        // The limit is in bytes, not lines. At 100, CRLF lines of 9 bytes make 11,111,112 lines
        // and LF lines of 8 bytes make 12,500,000, each plus the end marker.
        file = std::make_unique<TGeneratedFile>(
            fs::temp_directory_path() / name, megabytes * 1000 * 1000, TGeneratedFile::NoLineLimit, lineEnd);
    }
    return *file;
}

const TGeneratedFile& CrLfFile(std::size_t megabytes = LargeMegabytes())
{
    return File(megabytes, "\r\n");
}

// The same content with LF ends, for the tools that expect them.
const TGeneratedFile& LfFile()
{
    return File(LargeMegabytes(), "\n");
}

void SetCounters(benchmark::State& state, const TGeneratedFile& file)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Size()));
    // This counter is multiplied by the iterations and divided by the time in the library, so it
    // takes the lines of one pass, while the bytes above are multiplied here.
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(file.Lines()), benchmark::Counter::kIsIterationInvariantRate);
}

void MemchrLineCount(benchmark::State& state)
{
    const auto& file = LfFile();
    std::vector<char> block(64 * 1024);
    for (auto _ : state) {
        const int fd = ::open(file.Path().c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t lines = 0;
        ssize_t got = 0;
        while ((got = ::read(fd, block.data(), block.size())) > 0) {
            const char* at = block.data();
            const char* end = at + got;
            // When a block ends in LF, at reaches end, and memchr over zero bytes returns null,
            // which ends the scan.
            while ((at = static_cast<const char*>(
                        std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr) {
                ++lines;
                ++at;
            }
        }
        ::close(fd);
        // The end marker has its own LF, so the count equals Lines() as it is. A failed open shows
        // up here too, as read then returns -1 and lines stays 0.
        if (lines != file.Lines())
            state.SkipWithError("line count is off");
        benchmark::DoNotOptimize(lines);
    }
    SetCounters(state, file);
}

// Finds the program on PATH, discards its standard output and waits for it. Throws unless it
// started and exited with 0.
void RunQuietly(const std::vector<std::string>& arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The pointers borrow the strings of arguments, which outlive the call, and the list must end
    // in null.
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    // The order matters: child is set only once the spawn has succeeded, and status only once
    // waitpid has returned that child.
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
        ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("cannot run " + arguments[0]);
    posix_spawn_file_actions_destroy(&actions);
}

// GNU time reports cut's own peak; measured from here, the peak of a
// spawned child starts from this program's.
double PeakKilobytesOf(const std::vector<std::string>& command)
{
    const auto report = fs::temp_directory_path() / ("cfgview-bench-time-" + std::to_string(::getpid()));
    // %M is the peak resident size in kilobytes, and -o puts it in a file of its own, from which
    // it is read back below.
    std::vector<std::string> timed {"/usr/bin/time", "-f", "%M", "-o", report.string()};
    timed.insert(timed.end(), command.begin(), command.end());
    RunQuietly(timed);
    double kilobytes = 0;
    if (std::FILE* in = std::fopen(report.c_str(), "r")) {
        // Zero stands for a figure that could not be read.
        if (std::fscanf(in, "%lf", &kilobytes) != 1)
            kilobytes = 0;
        std::fclose(in);
    }
    std::remove(report.c_str());
    return kilobytes;
}

void CutBothFields(benchmark::State& state)
{
    const auto& file = LfFile();
    const std::vector<std::string> addresses {"cut", "-d", " ", "-f1", file.Path().string()};
    const std::vector<std::string> data {"cut", "-d", " ", "-f2-", file.Path().string()};
    for (auto _ : state) {
        RunQuietly(addresses);
        RunQuietly(data);
    }
    SetCounters(state, file);
    // Taken in two further runs after the loop, so they add nothing to the time. The cuts run one
    // after the other, so the larger peak counts, not the sum.
    state.counters["peak_MB"] = std::max(PeakKilobytesOf(addresses), PeakKilobytesOf(data)) / 1024.0;
}

// One ListFile pass into counting sinks; returns the seconds it took.
double CountingPass(benchmark::State& state, const TGeneratedFile& file)
{
    TCountingList raw;
    TCountingList address;
    TCountingList data;
    const auto start = std::chrono::steady_clock::now();
    TConfigListing {raw, address, data}.ListFile(file.Path());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Lines() includes the end marker, which is not listed, hence the one. Each entry must also
    // reach all three lists.
    if (raw.Count + 1 != file.Lines() || address.Count != raw.Count || data.Count != raw.Count)
        state.SkipWithError("entry count is off");
    // Using the sums keeps the compiler from dropping the work of the sinks.
    benchmark::DoNotOptimize(raw.Touch + address.Touch + data.Touch);
    return took.count();
}

void ListFileCounting(benchmark::State& state)
{
    const auto& file = CrLfFile(static_cast<std::size_t>(state.range(0)));
    std::size_t peak = 0;
    for (auto _ : state) {
        // The peak restarts from the live total, which before then reads, so the difference is
        // what the pass itself added. With 2,000,000 bytes live and a peak of 2,065,536, that is
        // 65,536, shown as 64 KB.
        HeapCounter::ResetPeak();
        const std::size_t before = HeapCounter::Live();
        // CountingPass times ListFile alone, so neither its checks nor the heap bookkeeping count.
        state.SetIterationTime(CountingPass(state, file));
        peak = std::max(peak, HeapCounter::Peak() - before);
    }
    SetCounters(state, file);
    state.counters["file_MB"] = static_cast<double>(file.Size()) / 1e6;
    state.counters["heap_peak_KB"] = static_cast<double>(peak) / 1024.0;
}

// The two cut runs and one ListFile pass back to back, so that a slow spell
// of the shared machine hits both sides of the ratio alike.
void ListFileAgainstCut(benchmark::State& state)
{
    const auto& file = CrLfFile();
    const auto& lfFile = LfFile();
    double ratio = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RunQuietly({"cut", "-d", " ", "-f1", lfFile.Path().string()});
        RunQuietly({"cut", "-d", " ", "-f2-", lfFile.Path().string()});
        const std::chrono::duration<double> cut = std::chrono::steady_clock::now() - start;
        const double listing = CountingPass(state, file);
        // Only the listing is reported as this benchmark's time; the cut runs enter through the
        // ratio alone.
        state.SetIterationTime(listing);
        // A listing of 0.2 s against cuts of 0.5 s gives 0.40. TimedOnce allows one iteration, so
        // each repetition yields one ratio, and ReportRuns picks up their median.
        ratio = listing / cut.count();
    }
    state.counters["ratio_to_cut"] = ratio;
}

void ListFileBuffers(benchmark::State& state)
{
    const auto& file = CrLfFile();
    std::size_t peak = 0;
    std::size_t listBytes = 0;
    for (auto _ : state) {
        HeapCounter::ResetPeak();
        const std::size_t before = HeapCounter::Live();
        {
            TBufferList raw;
            TBufferList address;
            TBufferList data;
            TConfigListing {raw, address, data}.ListFile(file.Path());
            listBytes = raw.Text.size() + address.Text.size() + data.Text.size();
        }
        // The lists are already freed here, but the peak stays until the next ResetPeak. It can
        // exceed lists_MB, because a growing string holds its old and new buffers together while
        // it copies.
        peak = std::max(peak, HeapCounter::Peak() - before);
    }
    SetCounters(state, file);
    state.counters["lists_MB"] = static_cast<double>(listBytes) / 1e6;
    state.counters["heap_peak_MB"] = static_cast<double>(peak) / 1e6;
}

constexpr int Repetitions = 7;

// Every benchmark reads its whole file once a run, in milliseconds, seven
// runs for a median.
void TimedOnce(benchmark::internal::Benchmark* run)
{
    run->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(Repetitions);
}

BENCHMARK(MemchrLineCount)->Apply(TimedOnce)->UseRealTime();
// Wall time, since the work is done in child processes, whose processor time is not this
// program's.
BENCHMARK(CutBothFields)->Apply(TimedOnce)->UseRealTime();
// Registration happens before main, so the environment is read then. The argument name gives keys
// such as "ListFileCounting/MB:100", which PrintRatios looks up and which must change together
// with it.
BENCHMARK(ListFileCounting)
    ->ArgName("MB")
    ->Arg(static_cast<std::int64_t>(LargeMegabytes()))
    ->Arg(10)
    ->Apply(TimedOnce)
    ->UseManualTime();
BENCHMARK(ListFileAgainstCut)->Apply(TimedOnce)->UseManualTime();
BENCHMARK(ListFileBuffers)->Apply(TimedOnce)->UseRealTime();

// Prints the usual table, then the medians as ratios to the baselines.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            const auto& name = run.run_name;
            // The key leaves out the suffixes that the full run name carries for iterations,
            // repetitions and kind of time. The value is in the run's own unit, milliseconds
            // through TimedOnce.
            medians_[name.function_name + (name.args.empty() ? "" : "/" + name.args)] =
                run.GetAdjustedRealTime();
            // Only ListFileAgainstCut sets this counter, so other runs leave the ratio alone.
            if (const auto ratio = run.counters.find("ratio_to_cut"); ratio != run.counters.end())
                pairedRatio_ = ratio->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        const double floor = Median("MemchrLineCount");
        const double cut = Median("CutBothFields");
        // Median gives 0 for a benchmark that did not run, for instance when a filter left it out.
        // Without both baselines there is nothing to divide by.
        if (floor <= 0 || cut <= 0)
            return;
        std::printf("\nMedians as ratios (lower is faster):\n");
        // A median of 30 ms beside a floor of 10 ms and cuts of 100 ms prints 3.00 and 0.30.
        for (const auto& [name, time] : medians_)
            std::printf("  %-28s %9.1f ms  %6.2f x memchr floor  %5.2f x cut\n", name.c_str(), time,
                time / floor, time / cut);
        const double counting = Median("ListFileCounting/MB:" + std::to_string(LargeMegabytes()));
        std::printf("ListFile (counting sinks) / two cut runs: %.2f from the medians, %.2f as the median of "
                    "back-to-back pairs (target: at most 0.50)\n",
            counting / cut, pairedRatio_);
        rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        // Linux gives ru_maxrss in kilobytes, and RUSAGE_SELF leaves out the spawned children.
        std::printf(
            "peak resident memory of this program: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024);
    }

private:
    double Median(const std::string& name) const
    {
        const auto found = medians_.find(name);
        return found == medians_.end() ? 0 : found->second;
    }
    std::map<std::string, double> medians_;
    double pairedRatio_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // Interleaving the repetitions of all benchmarks spreads the noise of a
    // shared machine over them evenly, which keeps the ratios fair.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Placed before the user's own options, so the same flag given on the command line is parsed
    // later and wins.
    arguments.insert(arguments.begin() + 1, interleave);
    argc = static_cast<int>(arguments.size());
    // From here argv points into arguments, which must not be resized or go away while argv is in
    // use.
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Both large files are written before the first benchmark starts; the 10 MB one is still made
    // on first use.
    CrLfFile();
    LfFile();
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must follow the run, as the medians are gathered while ReportRuns is called.
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
