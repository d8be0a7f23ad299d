#pragma once

#include "ConfigDiff.h"
#include "LongTask.h"
#include "ReadProgress.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// How a comparison reads a whole file: false, with the reason, when it
// cannot. Tests make it slow or fail.
using TReadWhole = std::function<bool(
    const std::filesystem::path& fileName, TFileText& text, std::string& reason, TReadProgress* progress)>;

// A file named as the system names it and as the user sees it.
struct TNamedFile {
    std::filesystem::path Path;
    QString Name;
};

// Compares the shown file with a reference, both read whole from their
// files on a thread of its own, so that the window goes on meanwhile and
// can stop it. A file that cannot be read fails the task with a message
// that names it: it is never taken for a file without entries.
class TCompareTask final : public TLongTask {
    Q_OBJECT

public:
    TCompareTask(
        QWidget& window, TLongTaskTiming timing, TNamedFile reference, TNamedFile shown, TReadWhole read);
    // Stops the work and waits for its thread.
    ~TCompareTask() override;

    // Once Ended, unless it failed or was stopped.
    std::unique_ptr<TConfigComparison> TakeComparison();

protected:
    TStep Step(TClock::time_point until) override;
    double Share() const override;
    QString Label() const override;

private:
    class TReading final : public TReadProgress {
    public:
        TReading(TCompareTask& task, int file) : task_(task), file_(file) { }
        bool Continue(std::uint64_t done, std::uint64_t size) override;

    private:
        TCompareTask& task_;
        int file_;
    };
    void Work(const TReadWhole& read);
    void Join();

    TNamedFile reference_;
    TNamedFile shown_;
    // Written by the thread, read once it has ended.
    std::unique_ptr<TConfigComparison> comparison_;
    QString failure_; // a file that cannot be read
    std::exception_ptr error_; // anything else that went wrong

    // What the thread is doing: reading file 0 (the reference) or 1 (the
    // shown one), or comparing (2); and how far the reading has got.
    std::atomic<int> stage_ {0};
    std::atomic<std::uint64_t> done_ {0};
    std::atomic<std::uint64_t> size_ {0};
    std::atomic<bool> stop_ {false};
    std::atomic<bool> ended_ {false};
    std::thread thread_; // last, so that it starts once the rest is made
};
