#include "platform/BatchRun.h"

#include "ConfigComparison.h"
#include "RowWriters.h"
#include "platform/Console.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// The writer of the job's format.
std::unique_ptr<TRowWriter> WriterOf(const TBatchJob& job)
{
    if (job.Kind == TBatchJob::Diff)
        return std::make_unique<TDifferenceWriter>();
    std::vector<std::string> names;
    for (const TNamedFile& file : job.Files) {
#ifdef _WIN32
        names.push_back(file.Name.toStdString());
#else
        // The name's own bytes, which need not be UTF-8 (shown then as
        // \xHH), not their decoded text, in which such bytes are lost.
        names.push_back(file.Path.native());
#endif
    }
    return std::make_unique<TTableWriter>(std::move(names));
}

int Compare(const TBatchJob& job)
{
#ifdef __GLIBC__
    // Several files are walked in parts, each on a thread of its own, and
    // the GNU C library keeps what a thread frees for that thread's own
    // arena: the rows that a part's walk leaves would not be reused by the
    // thread that orders them all, and would be held twice. One arena for
    // every thread: the comparison's allocate little, and seldom.
    mallopt(M_ARENA_MAX, 1);
#endif
    std::vector<std::unique_ptr<TByteSource>> sources;
    std::vector<TByteSource*> files;
    std::string reason;
    for (const TNamedFile& file : job.Files) {
        sources.push_back(OpenConfigFile(file.Path, reason));
        if (!sources.back())
            return Refuse(file.Name, reason);
        files.push_back(sources.back().get());
    }
    // Read as they are compared, as the window's comparison does: only the
    // rows kept are held, never a whole file.
    std::optional<TConfigComparison> comparison;
    try {
        comparison.emplace(files,
            TComparisonOptions {.Order = TComparisonOptions::TOrder::ByAddress,
                .Rows = job.Kind == TBatchJob::TableAll ? TComparisonOptions::TRows::All
                                                        : TComparisonOptions::TRows::Differing,
                // Written without their lines: only the rows' order needs them.
                .Lines = false});
    } catch (const TConfigReadError& error) {
        const auto failed = std::find(files.begin(), files.end(), &error.Source());
        return Refuse(job.Files[static_cast<std::size_t>(failed - files.begin())].Name, error.what());
    }
    const std::unique_ptr<TRowWriter> writer = WriterOf(job);
    const TConfigRows& rows = comparison->Rows();
    std::string out;
    writer->AppendHeader(out);
    // Written a mebibyte at a time, so that the text of many rows is never
    // held whole.
    bool written = true;
    const auto write = [&] {
        written = written && std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
        out.clear();
    };
    TConfigRow row;
    bool differ = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows.Read(i, row);
        differ = differ || !row.Agrees();
        writer->AppendRow(out, row);
        if (out.size() >= (1U << 20))
            write();
    }
    write();
    errno = 0;
    if (std::fflush(stdout) != 0 || !written) {
        CannotWrite("the differences");
        return 2;
    }
    return differ ? 1 : 0;
}
} // namespace

int RunBatch(const TBatchJob& job)
{
    // A file whose line or rows take more memory than the program may have
    // is trouble, said as such, not an abort.
    try {
        return Compare(job);
    } catch (const std::bad_alloc&) {
        std::fputs("cfgview: out of memory\n", stderr);
        return 2;
    }
}
