#pragma once

#include "ConfigComparison.h"
#include "IgnoreList.h"
#include "tasks/LongTask.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// How a comparison opens a file: null, with the reason in `reason`, when it
// cannot (as OpenConfigFile). Tests make it slow or fail.
using TOpenCompared =
    std::function<std::unique_ptr<TByteSource>(const std::filesystem::path& fileName, std::string& reason)>;

// Compares the shown file with references, all read from their files as
// they are compared, on a thread of its own, so that the window goes on
// meanwhile and can stop it. A file that cannot be read fails the task with
// a message that names it: it is never taken for a file without entries.
// The comparison's files are the references, in their order, then the
// shown file.
class TCompareTask final : public TLongTask {
    Q_OBJECT

public:
    // Rows of the addresses `ignored` names are left out.
    TCompareTask(QWidget& window, TLongTaskTiming timing, std::vector<TNamedFile> references,
        TNamedFile shown, TOpenCompared open, TIgnoreList ignored = {});
    // Stops the work and waits for its thread.
    ~TCompareTask() override;

    // Once Ended, unless it failed or was stopped.
    std::unique_ptr<TConfigComparison> TakeComparison();
    // Once Ended without a comparison: the file, of the references then the
    // shown one, that shrank while it was read, which is to be compared
    // again once it has settled.
    std::optional<std::size_t> Changed() const { return changed_; }

protected:
    TStep Step(TClock::time_point until) override;
    double DoneShare() const override;
    QString Label() const override;

private:
    // A file's bytes, counted as they come, and cut short by a stop.
    class TCounted final : public TByteSource {
    public:
        TCounted(TCompareTask& task, TByteSource& source) : task_(task), source_(source) { }
        std::ptrdiff_t Read(char* buffer, std::size_t size) override;
        std::uint64_t Size() const override { return source_.Size(); }
        std::string Failure() const override { return source_.Failure(); }
        bool Shrank() const override { return source_.Shrank(); }

    private:
        TCompareTask& task_;
        TByteSource& source_;
    };
    void Work(const TOpenCompared& open);
    void Compare(const std::vector<std::unique_ptr<TByteSource>>& sources);
    void Join();

    std::vector<TNamedFile> files_; // the references, then the shown file
    const TIgnoreList ignored_;
    // Written by the thread, read once it has ended.
    std::unique_ptr<TConfigComparison> comparison_;
    std::optional<std::size_t> changed_;
    // What went wrong: a TShownError for a file that cannot be compared,
    // which says it with its reason.
    std::exception_ptr error_;

    // How far the reading of the files has got.
    std::atomic<std::uint64_t> done_ {0};
    std::atomic<std::uint64_t> size_ {0};
    std::atomic<bool> finished_ {false}; // the thread's work is over
    std::thread thread_; // last, so that it starts once the rest is made
};
