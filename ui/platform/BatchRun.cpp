#include "platform/BatchRun.h"

#include "ConfigComparison.h"
#include "FileSource.h"
#include "RowWriters.h"
#include "platform/Console.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// Whether --diff's lines are coloured: on a terminal, unless NO_COLOR is set
// and not empty, or as the job says.
bool Coloured(const TBatchJob& job)
{
    if (job.Colour != TBatchJob::TColour::Auto)
        return job.Colour == TBatchJob::TColour::Always;
    const char* noColour = std::getenv("NO_COLOR");
    if (noColour != nullptr && *noColour != '\0')
        return false;
    return StandardOutputIsATerminal();
}

// The writer of the job's format; `colour` for --diff's lines.
std::unique_ptr<TRowWriter> WriterOf(const TBatchJob& job, bool colour)
{
    std::vector<std::string> names;
    for (const TNamedFile& file : job.Files)
        names.push_back(NameBytes(file));
    const bool diff = job.Kind == TBatchJob::Diff || job.Kind == TBatchJob::GitDiff;
    if (job.Format == TBatchJob::TFormat::Jsonl) {
        using TOutput = TJsonLinesWriter::TOutput;
        return std::make_unique<TJsonLinesWriter>(diff ? TOutput::Diff
                : job.Kind == TBatchJob::Text          ? TOutput::Text
                                                       : TOutput::Table,
            std::move(names));
    }
    if (diff)
        return std::make_unique<TDifferenceWriter>(colour);
    if (job.Kind == TBatchJob::Text)
        return std::make_unique<TTextWriter>();
    return std::make_unique<TTableWriter>(std::move(names));
}

// A file of none of git's: the side of one added or removed.
class TNoFile final : public TByteSource {
public:
    std::ptrdiff_t Read(char*, std::size_t) override { return 0; }
};

std::unique_ptr<TByteSource> OpenInput(const TBatchJob& job, const TNamedFile& file, std::string& reason)
{
    if (file.Path == StandardInputName)
        return TFileSource::OpenStandardInput(reason);
    if (job.Kind == TBatchJob::GitDiff && file.Path == NoFileName)
        return std::make_unique<TNoFile>();
    return TFileSource::OpenFileOrPipe(file.Path, reason);
}

// --git-diff's lines before the differences, as git's own: the paths with
// a/ and b/, /dev/null for a side that has no file.
void AppendGitHeader(std::string& out, const TBatchJob& job, bool colour)
{
    const auto side = [&](const char* sign, const char* prefix, const TNamedFile& file,
                          const std::string& path) {
        if (colour)
            out += "\x1b[1m";
        out += sign;
        if (file.Path == NoFileName) {
            out += NoFileName;
        } else {
            out += prefix;
            out += path;
        }
        if (colour)
            out += "\x1b[m";
        out += '\n';
    };
    side("--- ", "a/", job.Files[0], job.OldPath);
    side("+++ ", "b/", job.Files[1], job.NewPath);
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
        sources.push_back(OpenInput(job, file, reason));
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
                .Rows = job.Kind == TBatchJob::TableAll || job.Kind == TBatchJob::Text
                    ? TComparisonOptions::TRows::All
                    : TComparisonOptions::TRows::Differing,
                // Written without their lines: only the rows' order needs them.
                .Lines = false,
                .Ignored = job.Ignored.empty() ? nullptr : &job.Ignored});
    } catch (const TConfigReadError& error) {
        const auto failed = std::find(files.begin(), files.end(), &error.Source());
        return Refuse(job.Files[static_cast<std::size_t>(failed - files.begin())].Name, error.what());
    }
    const TConfigRows& rows = comparison->Rows();
    // What git asks is a difference's text, whatever the difference.
    const bool counted = job.Kind != TBatchJob::Text && job.Kind != TBatchJob::GitDiff;
    if (job.Quiet) {
        TConfigRow row;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows.Read(i, row);
            if (!row.Agrees())
                return counted ? 1 : 0;
        }
        return 0;
    }
    const bool colour = Coloured(job);
    const std::unique_ptr<TRowWriter> writer = WriterOf(job, colour);
    std::string out;
    if (job.Kind == TBatchJob::GitDiff)
        AppendGitHeader(out, job, colour);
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
    return differ && counted ? 1 : 0;
}
} // namespace

int RunBatch(const TBatchJob& job)
{
    if (job.Kind == TBatchJob::GitDiff && job.Files.empty()) {
        // A path not merged, which git names alone, as its own diff does.
        const std::string said = "* Unmerged path " + job.OldPath + "\n";
        errno = 0;
        if (std::fputs(said.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
            CannotWrite("the differences");
            return 2;
        }
        return 0;
    }
    // A file whose line or rows take more memory than the program may have
    // is trouble, said as such, not an abort.
    try {
        return Compare(job);
    } catch (const std::bad_alloc&) {
        std::fputs("cfgview: out of memory\n", stderr);
        return 2;
    }
}
