/*
 * Turns the command line into one of three outcomes for the caller: an answer to print and an exit
 * status, a job to run without a window, or the file and references the window starts with. The
 * constructor does all the deciding: Qt's parser reads the decoded arguments, the combinations are
 * checked, then exactly one outcome is filled in. Names are read a second time from the raw argv
 * and paired with the decoded ones by position, so both readings must split the arguments alike.
 * Report prints the answer afterwards. WithoutWindowOptions stands apart and prepares an argv free
 * of the window system's own options.
 */
#include "door/CommandLine.h"

#include "door/Commands.h"
#include "platform/Console.h"
#include "platform/SystemPath.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {
// Where the names that the parser hands back stand in argv, found by the
// parser's own rules, in their order, not by their text: names whose bytes
// are not text in the locale's encoding decode alike.
struct TRawNames {
    // Views into argv, not copies: they hold only as long as argv does.
    std::vector<std::string_view> Positional;
    std::vector<std::string_view> Compared; // --compare's values
};

// Walks argv as the parser walks the decoded list, so that the k-th name here is the k-th there.
// For "cfgview --format tsv --compare A B C", tsv is passed over, Compared gets A, and Positional
// gets B and C. Wrong options need no care here, as the constructor calls this only once the
// parser has accepted them.
TRawNames RawNames(int argc, const char* const* argv)
{
    TRawNames names;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // The first "--" is dropped and ends the options; a second one after it is a name like any
        // other.
        if (options && argument == "--") {
            options = false;
        } else if (!options || argument.size() < 2 || argument[0] != '-') {
            // A lone "-" and an empty argument land here as well; testing the size first keeps the
            // dash tests from reading past a short argument.
            names.Positional.push_back(argument);
        } else {
            // -compare as --compare: single dashes start long options too.
            const std::string_view option = argument.substr(argument[1] == '-' ? 2 : 1);
            // Cut at the first "=" only: "--compare=a=b" names the option compare with the value
            // "a=b".
            const std::size_t equals = option.find('=');
            const std::string_view name = option.substr(0, equals);
            // Must name each option the constructor declares with a value. One left out would have
            // its separate value counted as a positional name, the counts would no longer agree,
            // and PathOf would fall back to the decoded names.
            const bool valued = name == "compare" || name == "format" || name == "ignore" || name == "color";
            // Flags carry nothing to record. An option that lacks its value at the very end is
            // passed over too, so that argv is not read past its last argument.
            if (!valued || (equals == std::string_view::npos && i + 1 >= argc))
                continue;
            // The following argument is the value whatever it looks like, even with a leading
            // dash, and the increment keeps the loop from seeing it again as a name.
            const std::string_view value =
                equals != std::string_view::npos ? option.substr(equals + 1) : argv[++i];
            // The other options' values had to be consumed, but they are not file names.
            if (name == "compare")
                names.Compared.push_back(value);
        }
    }
    return names;
}

// The k-th name of a list as the system gave it, where its bytes are known.
std::filesystem::path PathOf(
    const QString& decoded, std::size_t k, const std::vector<std::string_view>& raw, std::size_t expected)
{
#ifndef _WIN32
    // Equal counts are the sign that both readings split the line alike, and they also keep k
    // within raw. With no argv, raw is empty and the decoded name below serves.
    if (raw.size() == expected)
        return std::filesystem::path(std::string(raw[k]));
#else
    // The wide command line, which the arguments come from, is the
    // system's own.
    (void)k;
    (void)raw;
    (void)expected;
#endif
    return ToPath(decoded);
}
// The first line of the help, and of the answer to a mistake.
constexpr const char* Usage = "Usage: cfgview [OPTION]... [FILE]...\n";

// Printed between Usage and the key lines that HelpKeyLines gives. Keep it, like the text after
// the keys, in plain ASCII: it is read as Latin-1, so a UTF-8 character would come out as several
// wrong ones.
constexpr const char* Help =
    "Shows the lines of a configuration file of addresses and data, its addresses\n"
    "and its data, in three linked boxes: the caret on a line marks it in all three.\n"
    "\n"
    "  cfgview [FILE]                        shows FILE, or the window alone\n"
    "  cfgview --compare REFERENCE... FILE   shows FILE compared with each REFERENCE\n"
    "  cfgview --diff OLD NEW                writes the differences of two files\n"
    "  cfgview --table [--all] FILE FILE...  writes a table of several files' rows\n"
    "  cfgview --text FILE                   writes a file's entries by address\n"
    "  cfgview --git-diff PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE\n"
    "                                        is git's external diff\n"
    "\n"
    "Options:\n"
    "  -h, --help             show this help and exit\n"
    "  -v, --version          show the version and exit\n"
    "      --compare=REFERENCE\n"
    "                         compare the shown FILE with REFERENCE, in a window\n"
    "                         that lists their differences by address; repeatable,\n"
    "                         and the files named before FILE are references too\n"
    "      --diff             compare OLD with NEW by address, without a window\n"
    "      --table            compare the FILEs by address, without a window\n"
    "      --all              with --table: every row, not only those that differ\n"
    "      --text             FILE's entries, ADDRESS TAB DATA, in --diff's order,\n"
    "                         for git's textconv\n"
    "      --git-diff         --diff's lines under --- a/PATH and +++ b/PATH, for\n"
    "                         git's diff.<driver>.command; exit status 0 or 2\n"
    "  -q, --quiet            with --diff and --table: write nothing, the status alone\n"
    "      --format=FORMAT    tsv (the default) or jsonl, JSON Lines for scripts\n"
    "      --ignore=LIST      leave out addresses and ranges FROM-TO, hexadecimal,\n"
    "                         comma-separated (0100-01FF,FFFF); repeatable\n"
    "      --color=WHEN       colour --diff's lines: auto (on a terminal, unless\n"
    "                         NO_COLOR is set), always or never\n"
    "A FILE of --diff, --table and --text may be -, standard input, or a pipe.\n"
    "\n";

// After the window's keys.
constexpr const char* HelpAfterKeys =
    "\n"
    "The shown file is followed: it is loaded again when it changes on disk,\n"
    "unless text has been typed into a box.\n"
    "\n"
    "--diff pairs the k-th occurrence of an address in one file with its k-th in the\n"
    "other, and writes one line per difference, sorted by address, fields separated\n"
    "by a TAB:\n"
    "  ~ ADDRESS OLD-DATA NEW-DATA   changed\n"
    "  - ADDRESS OLD-DATA            only in OLD\n"
    "  + ADDRESS NEW-DATA            only in NEW\n"
    "Backslash, TAB and LF show as \\\\, \\t and \\n, other control bytes as \\xHH, bytes\n"
    "from 0x80 as Windows-1252 characters in UTF-8.\n"
    "\n"
    "--table compares several files as --diff does two, and writes a header line,\n"
    "adresse then the files' names, then one line per address and occurrence on\n"
    "which the files do not all agree (with --all, every one, and one file is\n"
    "enough), sorted by address: the address, then each file's data, \\N where a\n"
    "file has no such entry. Fields are separated by a TAB and escaped as --diff's;\n"
    "a spreadsheet opens it as tab-separated text in UTF-8.\n"
    "\n"
    "--format=jsonl writes a first line naming the format, its version and the\n"
    "files, then an object a row: {\"change\",\"address\",\"old\",\"new\"} for --diff,\n"
    "{\"address\",\"data\":[...]} for --table, {\"address\",\"data\"} for --text; null\n"
    "where a file has no such entry (see the manual page).\n"
    "\n"
    "In git: git config diff.cfgview.textconv \"cfgview --text\" and a line\n"
    "'*.cfg diff=cfgview' in .gitattributes.\n"
    "\n"
    "Exit status of --diff and --table: 0 no difference, 1 differences, 2 trouble (a\n"
    "file that cannot be read is never taken for an empty one); of --text and\n"
    "--git-diff 0, or 2. Otherwise 0, or 2 for a mistake on the command line or no\n"
    "display to show the window on.\n";
} // namespace

// Works in a fixed order: parse, choose the form, look for mistakes, then fill in the outcome. The
// early returns keep the outcomes apart: with ExitCode set, neither Batch nor the window's fields
// are filled, and with Batch set, the window's fields stay empty. When none of them is set, the
// window opens without a file.
TCommandLine::TCommandLine(const QStringList& arguments, int argc, const char* const* argv)
{
    QCommandLineParser parser;
    // "-dash.cfg" is one mistyped word, not seven options d, a, s, ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Described once, in the help below, not by the parser.
    const QCommandLineOption help(QStringList {QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList {QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption diff(QStringLiteral("diff"));
    const QCommandLineOption compare(QStringLiteral("compare"), QString(), QStringLiteral("REFERENCE"));
    const QCommandLineOption table(QStringLiteral("table"));
    const QCommandLineOption all(QStringLiteral("all"));
    const QCommandLineOption text(QStringLiteral("text"));
    const QCommandLineOption gitDiff(QStringLiteral("git-diff"));
    const QCommandLineOption quiet(QStringList {QStringLiteral("q"), QStringLiteral("quiet")});
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("FORMAT"));
    const QCommandLineOption ignore(QStringLiteral("ignore"), QString(), QStringLiteral("LIST"));
    const QCommandLineOption color(QStringLiteral("color"), QString(), QStringLiteral("WHEN"));
    for (const QCommandLineOption* option :
        {&help, &version, &diff, &compare, &table, &all, &text, &gitDiff, &quiet, &format, &ignore, &color})
        parser.addOption(*option);

    const QString program = QStringLiteral("cfgview");
    // parse only reports a mistake, through its result and errorText, where process would print
    // and end the program by itself.
    const bool parsed = parser.parse(arguments);
    // Help or version wins over the checks below, so "--help --diff" without files still shows the
    // help. An unknown option beside them fails the parse, though, and is refused.
    const bool answered = parsed && (parser.isSet(help) || parser.isSet(version));
    // The form asked, the first of these that is set.
    const bool gitting = parsed && !answered && parser.isSet(gitDiff);
    // Each form excludes those before it, so at most one of the four is true even when several
    // options are set; forms, further down, is what notices that.
    const bool texting = parsed && !answered && !gitting && parser.isSet(text);
    const bool tabled = parsed && !answered && !gitting && !texting && parser.isSet(table);
    const bool differing = parsed && !answered && !gitting && !texting && !tabled && parser.isSet(diff);
    const bool batch = gitting || texting || tabled || differing;
    const bool referenced = parsed && !answered && !batch && parser.isSet(compare);
    const QStringList given = parsed ? parser.positionalArguments() : QStringList();
    // With --all every row is written, so a single file already makes a table.
    const qsizetype least = parser.isSet(all) ? 1 : 2;
    // Counted from the options themselves, not from the flags above: "--diff --table" gives 2
    // here, although only tabled is true.
    const int forms = static_cast<int>(parser.isSet(gitDiff)) + static_cast<int>(parser.isSet(text)) +
        static_cast<int>(parser.isSet(table)) + static_cast<int>(parser.isSet(diff));
    // Empty when the option is absent, and the last value when it is repeated: "--format=tsv
    // --format=jsonl" means jsonl.
    const QString formatName = parser.value(format);
    const QString colorName = parser.value(color);
    TIgnoreList ignored;
    // Empty after a successful parse. The checks below write to it only while it is empty, so the
    // first mistake found is the one told.
    QString error = parser.errorText();
    if (error.isEmpty() && !answered) {
        std::string wrong;
        // Repeated lists add up in the one ignored list, until the first that Add refuses; its
        // reason goes into the message.
        for (const QString& list : parser.values(ignore)) {
            if (error.isEmpty() && !ignored.Add(list.toStdString(), wrong))
                error = QStringLiteral("--ignore=%1: %2.").arg(list, QString::fromStdString(wrong));
        }
    }
    // The order decides which message is given. Several forms together come first, since "--diff
    // --table A" would otherwise be told that --table needs two files. An unknown value of
    // --format is likewise named before the lack of a form to go with it.
    if (error.isEmpty() && !answered) {
        if (forms > 1)
            error = QStringLiteral("--diff, --table, --text and --git-diff cannot go together.");
        else if (gitting && given.size() != 1 && given.size() != 7 && given.size() != 9)
            error =
                QStringLiteral("--git-diff takes the arguments git gives an external diff: "
                               "PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE [NEW-PATH INFO], "
                               "or PATH alone for a path not merged.");
        else if (texting && given.size() != 1)
            error = QStringLiteral("--text writes one file: cfgview --text FILE.");
        else if (tabled && given.size() < least)
            error =
                QStringLiteral("--table compares two files or more: cfgview --table [--all] FILE FILE...");
        else if (!tabled && parser.isSet(all))
            error = QStringLiteral("--all goes with --table: cfgview --table --all FILE...");
        else if (differing && given.size() != 2)
            error = QStringLiteral("--diff compares two files: cfgview --diff OLD NEW.");
        else if (parser.isSet(quiet) && !tabled && !differing)
            error = QStringLiteral("--quiet goes with --diff and --table.");
        else if (parser.isSet(format) && formatName != QLatin1String("tsv") &&
            formatName != QLatin1String("jsonl"))
            error = QStringLiteral("--format=%1: the formats are tsv and jsonl.").arg(formatName);
        else if (parser.isSet(format) && !texting && !tabled && !differing)
            error = QStringLiteral("--format goes with --diff, --table and --text.");
        else if (parser.isSet(color) && colorName != QLatin1String("auto") &&
            colorName != QLatin1String("always") && colorName != QLatin1String("never"))
            error = QStringLiteral("--color=%1: WHEN is auto, always or never.").arg(colorName);
        else if (referenced && given.isEmpty())
            error = QStringLiteral("--compare shows one file: cfgview --compare REFERENCE... FILE.");
        else if (!batch && !referenced && given.size() > 1)
            error = QStringLiteral("Only one file can be given.");
    }
    if (!parsed || !error.isEmpty()) {
        // As command-line programs answer a mistake: what is wrong, the
        // forms, and where the rest is; the help itself would bury the
        // line that matters.
        output_ = program + QStringLiteral(": ") + error + QLatin1Char('\n') + QString::fromLatin1(Usage) +
            QStringLiteral("Try 'cfgview --help' for more information.\n");
        // Not zero, which also makes Report write to standard error.
        ExitCode = 2;
        return;
    }
    // Before the version, so "--help --version" prints the help alone.
    if (parser.isSet(help)) {
        output_ = QString::fromLatin1(Usage) + QString::fromLatin1(Help) +
            QStringLiteral("Keys in the window:\n") + QString::fromStdString(HelpKeyLines()) +
            QString::fromLatin1(HelpAfterKeys);
        ExitCode = 0;
        return;
    }
    if (parser.isSet(version)) {
        output_ = program + QLatin1Char(' ') + QStringLiteral(CFGVIEW_VERSION) + QLatin1Char('\n');
        ExitCode = 0;
        return;
    }
    // The paths made from these names copy the bytes, so nothing kept in the object points into
    // argv.
    const TRawNames raw = argv != nullptr ? RawNames(argc, argv) : TRawNames {};
    const auto positional = [&](qsizetype k) {
        return PathOf(
            given[k], static_cast<std::size_t>(k), raw.Positional, static_cast<std::size_t>(given.size()));
    };
    if (batch) {
        TBatchJob job;
        // --all needs no test against the other forms: the checks above refused it without
        // --table.
        job.Kind = gitting      ? TBatchJob::GitDiff
            : texting           ? TBatchJob::Text
            : differing         ? TBatchJob::Diff
            : parser.isSet(all) ? TBatchJob::TableAll
                                : TBatchJob::Table;
        // A path in the repository, its bytes as git gave them.
        const auto repositoryPath = [&](qsizetype k) { return NameBytes({positional(k), given[k]}); };
        // A path not merged comes alone: the job then has OldPath but no Files, and NewPath keeps
        // its default.
        if (gitting && given.size() == 1) {
            job.OldPath = repositoryPath(0);
        } else if (gitting) {
            // PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE, and
            // for a rename NEW-PATH and what git says of it.
            job.Files = {{positional(1), given[1]}, {positional(4), given[4]}};
            // Places 2, 3, 5 and 6, the hashes and modes, are counted in the check above but not
            // used.
            job.OldPath = repositoryPath(0);
            // Nine arguments mean a rename, with the new path at place 7; with seven, both sides
            // carry the same PATH.
            job.NewPath = repositoryPath(given.size() == 9 ? 7 : 0);
        } else {
            // The order given is kept, so for --diff the first file is OLD and the second NEW.
            for (qsizetype k = 0; k < given.size(); ++k)
                job.Files.push_back({positional(k), given[k]});
        }
        // An absent --format leaves the name empty and so means tsv; an absent --color means Auto
        // in the same way. Misspelt values never get here.
        job.Format =
            formatName == QLatin1String("jsonl") ? TBatchJob::TFormat::Jsonl : TBatchJob::TFormat::Tsv;
        job.Quiet = parser.isSet(quiet);
        job.Colour = colorName == QLatin1String("always") ? TBatchJob::TColour::Always
            : colorName == QLatin1String("never")         ? TBatchJob::TColour::Never
                                                          : TBatchJob::TColour::Auto;
        // Moved here or below for the window, never both, since this branch returns.
        job.Ignored = std::move(ignored);
        Batch = std::move(job);
        return;
    }
    Ignored = std::move(ignored);
    // The last name is the file shown. Without --compare it is the only one, as more were refused
    // above. FileName keeps the path as given, from the raw bytes where they are known, while
    // ShownName is the decoded name made absolute.
    if (!given.isEmpty()) {
        // The dialog offers full paths; a relative one would be taken as
        // relative to the folder the dialog shows.
        FileName = positional(given.size() - 1);
        ShownName = QFileInfo(given.back()).absoluteFilePath();
    }
    if (referenced) {
        // --compare A B FILE and --compare A --compare B FILE alike.
        const QStringList compared = parser.values(compare);
        // The option's own values come first, then the names before FILE. "--compare A B FILE"
        // takes A here and B in the next loop; "--compare A B --compare C FILE" thus lists A, C,
        // B.
        for (qsizetype k = 0; k < compared.size(); ++k) {
            References.push_back({PathOf(compared[k], static_cast<std::size_t>(k), raw.Compared,
                                      static_cast<std::size_t>(compared.size())),
                QFileInfo(compared[k]).absoluteFilePath()});
        }
        // Stops one short of the end, because the last name is FILE itself.
        for (qsizetype k = 0; k + 1 < given.size(); ++k)
            References.push_back({positional(k), QFileInfo(given[k]).absoluteFilePath()});
    }
}

// Meant for when ExitCode is set; without it the text is empty, nothing is printed and the result
// is 0.
int TCommandLine::Report() const
{
    const QByteArray text = output_.toLocal8Bit();
    // A refusal goes to standard error, what was asked for to standard output.
    std::FILE* stream = ExitCode.value_or(0) != 0 ? stderr : stdout;
    // Cleared so that, after a failed write, it cannot still hold the error of some earlier call.
    errno = 0;
    // The flush is part of the test: a short text fits in the stream's buffer, so fwrite succeeds
    // even on a full disk and the error shows only when the buffer is written out.
    const bool written = std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream) ==
            static_cast<std::size_t>(text.size()) &&
        std::fflush(stream) == 0;
    if (!written) {
        // A help or a version that did not reach a full disk or a closed
        // output is not an answer.
        if (stream == stdout)
            CannotWrite("the answer");
        // When standard error itself failed, nothing more is said, as the message would have
        // nowhere to go; the status alone tells it.
        return 2;
    }
    return ExitCode.value_or(0);
}

// The result holds argv's own pointers, so argv must outlive it, and it has no null pointer at its
// end as argv has: use its size as the count.
std::vector<char*> WithoutWindowOptions(int argc, char** argv)
{
    // Those of QGuiApplication and QApplication, with one dash or two, and
    // "-name=value" for those that take a value.
    static constexpr std::string_view valued[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
        "qwindowgeometry", "geometry", "qwindowicon", "icon", "qwindowtitle", "title", "session", "display",
        "name", "style", "stylesheet", "qmljsdebugger"};
    // An option of the program itself must not take a name from either list, or it would be
    // dropped here before the command line is read.
    static constexpr std::string_view plain[] = {
        "reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};
    std::vector<char*> kept;
    for (int i = 0; i < argc; ++i) {
        std::string_view argument(argv[i]);
        if (i == 0 || argument.size() < 2 || argument[0] != '-') {
            kept.push_back(argv[i]);
            continue;
        }
        // Copies "--" along with all that follows, so a file named "-style" after it is kept.
        if (argument == "--") {
            kept.insert(kept.end(), argv + i, argv + argc);
            break;
        }
        argument.remove_prefix(argument[1] == '-' ? 2 : 1);
        const std::string_view name = argument.substr(0, argument.find('='));
        const bool takesValue = std::find(std::begin(valued), std::end(valued), name) != std::end(valued);
        // "-style NAME" drops two arguments, "-style=NAME" only itself, as neither branch keeps
        // it. When the value is missing at the end, the increment just ends the loop.
        if (takesValue && name.size() == argument.size()) {
            ++i; // its value follows
        } else if (!takesValue &&
            (name.size() != argument.size() ||
                std::find(std::begin(plain), std::end(plain), name) == std::end(plain))) {
            // Unknown options stay, for the constructor to accept or refuse. So does a plain one
            // written with a value, such as "-sync=1", which is not the form dropped here.
            kept.push_back(argv[i]);
        }
    }
    return kept;
}
