#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

// What the program was asked on its command line: `cfgview [FILE]`, with
// -h/--help and -v/--version, `cfgview --compare REFERENCE FILE`, or
// `cfgview --diff OLD NEW`. Help and version
// are answered on standard output; an unknown option or a second file, on
// standard error.
class TCommandLine {
public:
    // `arguments` as the application decoded them; `argv`, where given, the
    // bytes the system passed, so that a name that is not valid in the
    // locale's encoding still names its file.
    TCommandLine(const QStringList& arguments, int argc = 0, const char* const* argv = nullptr);

    // Set when the program should end at once with this exit status, after
    // Report has printed what was asked.
    std::optional<int> ExitCode;
    void Report() const;

    // --diff: the two files to compare, with how their names were given.
    struct TDiff {
        std::filesystem::path Old;
        QString OldName;
        std::filesystem::path New;
        QString NewName;
    };
    std::optional<TDiff> Diff;
    // Compares the two files of --diff without a window and writes their
    // differences to standard output; returns the exit status: 0 for none,
    // 1 for some, 2 when a file cannot be read.
    int RunDiff() const;

    // The file to load at start, if one was named.
    std::optional<std::filesystem::path> FileName;
    // How that name shows in the dialog.
    QString ShownName;
    // --compare: the file it is compared with, and how its name shows.
    std::optional<std::filesystem::path> Reference;
    QString ReferenceName;

private:
    QString output_;
};
