/*
 * Turns the command line into the public members of TCommandLine and runs the comparison that
 * needs no window. The constructor parses once and ends in one of three ways: with ExitCode and
 * the text for Report set, with Diff set for RunDiff, or with the files to show, if any were
 * named. Names are kept twice, as a path for opening the file and as text for messages or the
 * dialog. Report writes nothing but the text the constructor stored, while RunDiff opens both
 * files, compares them, and only then writes the differences.
 */
#include "platform/CommandLine.h"

#include "ConfigDiff.h"
#include "platform/SystemPath.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
// The name exactly as the system gave it. The decoded argument is matched
// back to its bytes, since the parser sees only decoded text.
std::filesystem::path RawPath(const QString& decoded, int argc, const char* const* argv)
{
#ifndef _WIN32
    // Goes from the last argument back and stops before argv[0], the program's own name. Only a
    // whole argument can match.
    for (int i = argc - 1; i > 0; --i) {
        if (QString::fromLocal8Bit(argv[i]) == decoded)
            return std::filesystem::path(std::string(argv[i]));
    }
#else
    (void)argc;
    (void)argv;
#endif
    // Reached on Unix too when no argument equals the name: with "--compare=ref.cfg" the parser
    // yields "ref.cfg", which is only part of its argument, so the path comes from the decoded
    // text.
    return ToPath(decoded);
}
} // namespace

TCommandLine::TCommandLine(const QStringList& arguments, int argc, const char* const* argv)
{
    QCommandLineParser parser;
    // "-dash.cfg" is one mistyped word, not seven options d, a, s, ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Shows the lines of a configuration file of addresses and data, its addresses and its data.\n"
        "The caret on a line marks it in all three boxes. Keys: Ctrl+O open, Ctrl+F find,\n"
        "F3 and Shift+F3 next and previous match, Ctrl+G go to a line or an address,\n"
        "F5 reload, Ctrl+P print (or make a PDF), Ctrl++ Ctrl+- Ctrl+0 zoom the boxes,\n"
        "Ctrl+D compare with a reference file by address, F8 and Shift+F8 next and previous\n"
        "difference. The shown file is followed: it is loaded again when it changes on disk,\n"
        "unless text has been typed into a box.\n"
        "\n"
        "cfgview --compare REFERENCE FILE shows FILE compared with REFERENCE: a window lists\n"
        "their differences by address and the boxes mark them.\n"
        "\n"
        "cfgview --diff OLD NEW compares two files by address, without a window: the k-th\n"
        "occurrence of an address in one is paired with its k-th in the other. One line per\n"
        "difference on standard output, sorted by address, fields separated by a TAB:\n"
        "  ~ ADDRESS OLD-DATA NEW-DATA   changed\n"
        "  - ADDRESS OLD-DATA            only in OLD\n"
        "  + ADDRESS NEW-DATA            only in NEW\n"
        "Backslash, TAB and LF show as \\\\, \\t and \\n, other control bytes as \\xHH, bytes\n"
        "from 0x80 as Windows-1252 characters in UTF-8. Exit status: 0 no difference,\n"
        "1 differences, 2 trouble (a file that cannot be read is never taken for an empty one)."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Shows the version and exits."));
    const QCommandLineOption diff(QStringLiteral("diff"),
        QStringLiteral("Compares OLD with NEW by address and writes their differences (see below)."));
    const QCommandLineOption compare(QStringLiteral("compare"),
        QStringLiteral("Shows FILE compared with REFERENCE by address."), QStringLiteral("REFERENCE"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(diff);
    parser.addOption(compare);
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("A configuration file to load at start."), QStringLiteral("[FILE]"));

    const QString program = QStringLiteral("cfgview");
    // parse() only reports failure, where process() would print and end the program itself; this
    // way every outcome goes through ExitCode and Report.
    const bool parsed = parser.parse(arguments);
    // --help and --version switch the comparison off, so that "cfgview --diff --help" prints the
    // help instead of being refused for its missing files.
    const bool comparing = parsed && parser.isSet(diff) && !parser.isSet(help) && !parser.isSet(version);
    const qsizetype files = parsed ? parser.positionalArguments().size() : 0;
    // --diff wins where both options are given; the reference is then ignored.
    const bool referenced = parsed && parser.isSet(compare) && !comparing;
    // REFERENCE is the value of --compare and not a positional argument, so "--compare a.cfg
    // b.cfg" counts one file. Without either option, no file at all is fine.
    if (!parsed || (comparing ? files != 2 : referenced ? files != 1 : files > 1)) {
        // Empty when the parse succeeded and only the number of files is wrong; the message is
        // then chosen by mode.
        QString error = parser.errorText();
        if (error.isEmpty())
            error = comparing ? QStringLiteral("--diff compares two files: cfgview --diff OLD NEW.")
                : referenced  ? QStringLiteral("--compare shows one file: cfgview --compare REFERENCE FILE.")
                              : QStringLiteral("Only one file can be given.");
        output_ = program + QStringLiteral(": ") + error + QLatin1Char('\n') + parser.helpText();
        ExitCode = 2;
        return;
    }
    if (parser.isSet(help)) {
        output_ = parser.helpText();
        ExitCode = 0;
        return;
    }
    if (parser.isSet(version)) {
        output_ = program + QLatin1Char(' ') + QStringLiteral(CFGVIEW_VERSION) + QLatin1Char('\n');
        ExitCode = 0;
        return;
    }
    // ExitCode stays unset on this path, since the exit status is known only once RunDiff has
    // compared the files.
    if (comparing) {
        const QString oldName = parser.positionalArguments().at(0);
        const QString newName = parser.positionalArguments().at(1);
        // The names stay as typed, for RunDiff's messages; they are not made absolute as those for
        // the dialog are below.
        Diff = TDiff {argv != nullptr ? RawPath(oldName, argc, argv) : ToPath(oldName), oldName,
            argv != nullptr ? RawPath(newName, argc, argv) : ToPath(newName), newName};
        return;
    }
    if (!parser.positionalArguments().isEmpty()) {
        const QString given = parser.positionalArguments().front();
        FileName = argv != nullptr ? RawPath(given, argc, argv) : ToPath(given);
        // The dialog offers full paths; a relative one would be taken as
        // relative to the folder the dialog shows.
        ShownName = QFileInfo(given).absoluteFilePath();
    }
    if (referenced) {
        const QString given = parser.value(compare);
        Reference = argv != nullptr ? RawPath(given, argc, argv) : ToPath(given);
        ReferenceName = QFileInfo(given).absoluteFilePath();
    }
}

void TCommandLine::Report() const
{
    const QByteArray text = output_.toLocal8Bit();
    // A refusal goes to standard error, what was asked for to standard output.
    std::FILE* stream = ExitCode.value_or(0) != 0 ? stderr : stdout;
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream);
    std::fflush(stream);
}

int TCommandLine::RunDiff() const
{
    if (!Diff)
        return 2;
    std::string reason;
    const auto refuse = [&reason](const QString& name) {
        const QByteArray said =
            QStringLiteral("cfgview: %1: %2\n").arg(name, QString::fromStdString(reason)).toLocal8Bit();
        std::fwrite(said.constData(), 1, static_cast<std::size_t>(said.size()), stderr);
        std::fflush(stderr);
        return 2;
    };
    // Both sources are declared before the comparison, which is given references to them, and so
    // are destroyed after it.
    const std::unique_ptr<TByteSource> oldSource = OpenConfigFile(Diff->Old, reason);
    if (!oldSource)
        return refuse(Diff->OldName);
    const std::unique_ptr<TByteSource> newSource = OpenConfigFile(Diff->New, reason);
    if (!newSource)
        return refuse(Diff->NewName);
    // Both read as they are compared, as the window's comparison does: only
    // the differences are held, never a whole file.
    std::optional<TConfigComparison> comparison;
    // The optional lets the comparison be built inside the try and used after it. A read error
    // ends here, before any difference has been written, so standard output stays empty.
    try {
        comparison.emplace(*oldSource, *newSource, std::function<bool()> {}, TConfigComparison::DefaultBlock,
            TConfigComparison::TOrder::ByAddress);
    } catch (const TConfigReadError& error) {
        // The error refers to the source that failed; comparing addresses tells which of the two
        // names to report.
        reason = error.what();
        return refuse(&error.Source() == oldSource.get() ? Diff->OldName : Diff->NewName);
    }
    const TConfigDifferences& differences = comparison->Differences();
    // Written a mebibyte at a time, so that the text of many differences is
    // never held whole.
    std::string out;
    bool written = true;
    for (std::size_t i = 0; i < differences.size(); ++i) {
        AppendDifferenceLine(out, differences[i]);
        // The second condition writes out the remainder after the last difference. With no
        // differences the loop never runs and nothing is written.
        if (out.size() >= (1U << 20) || i + 1 == differences.size()) {
            // After one failed write the && skips all later ones, so no text follows a gap.
            written = written && std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
            out.clear();
        }
    }
    // The flush comes first in the condition, so it runs even after a failed write; text still in
    // the stream's buffer may fail only here. Status 2 then replaces the 0 or 1 of the comparison.
    if (std::fflush(stdout) != 0 || !written) {
        std::fputs("cfgview: cannot write the differences\n", stderr);
        return 2;
    }
    return differences.empty() ? 0 : 1;
}
