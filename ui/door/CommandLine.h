#pragma once

#include "platform/BatchRun.h"
#include "platform/NamedFile.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <vector>

// What the program was asked on its command line: `cfgview [FILE]`, with
// -h/--help and -v/--version, `cfgview --compare REFERENCE... FILE`,
// `cfgview --diff OLD NEW` or `cfgview --table [--all] FILE...`. Help and
// version are answered on standard output; an unknown option or a second
// file, on standard error.
class TCommandLine {
public:
    // `arguments` as the application decoded them; `argv`, where given, the
    // bytes the system passed, so that a name that is not valid in the
    // locale's encoding still names its file.
    TCommandLine(const QStringList& arguments, int argc = 0, const char* const* argv = nullptr);

    // Set when the program should end at once, after Report has printed
    // what was asked, with the exit status Report returns: this one, or 2
    // when what it printed could not be written.
    std::optional<int> ExitCode;
    [[nodiscard]] int Report() const;
    // What Report writes.
    const QString& Output() const { return output_; }

    // --diff or --table: the files to compare without a window, and how.
    std::optional<TBatchJob> Batch;

    // The file to load at start, if one was named.
    std::optional<std::filesystem::path> FileName;
    // How that name shows in the dialog.
    QString ShownName;
    // --compare: the files it is compared with, their names as they show.
    std::vector<TNamedFile> References;
    // --ignore's addresses, for the window's comparison.
    TIgnoreList Ignored;

private:
    QString output_;
};

// argv without the options that the window's application object takes for
// itself (-platform NAME, -style NAME, -reverse ...) and their values, as
// that object would leave it; the first entry, and what follows "--", stay.
// What the program is asked without a window is read from this, since only
// the window's application object, which needs a display, removes them.
std::vector<char*> WithoutWindowOptions(int argc, char** argv);
