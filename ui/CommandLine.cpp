#include "CommandLine.h"

#include "OpenDialog.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {
// The name exactly as the system gave it. The decoded argument is matched
// back to its bytes, since the parser sees only decoded text.
std::filesystem::path RawPath(const QString& decoded, int argc, const char* const* argv)
{
#ifndef _WIN32
    for (int i = argc - 1; i > 0; --i) {
        if (QString::fromLocal8Bit(argv[i]) == decoded)
            return std::filesystem::path(std::string(argv[i]));
    }
#else
    (void)argc;
    (void)argv;
#endif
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
        "F5 reload, Ctrl+P print (or make a PDF), Ctrl++ Ctrl+- Ctrl+0 zoom the boxes.\n"
        "The shown file is followed: it is loaded again when it changes on disk, unless\n"
        "text has been typed into a box."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Shows the version and exits."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("A configuration file to load at start."), QStringLiteral("[FILE]"));

    const QString program = QStringLiteral("cfgview");
    if (!parser.parse(arguments) || parser.positionalArguments().size() > 1) {
        const QString error =
            parser.errorText().isEmpty() ? QStringLiteral("Only one file can be given.") : parser.errorText();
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
    if (!parser.positionalArguments().isEmpty()) {
        const QString given = parser.positionalArguments().front();
        FileName = argv != nullptr ? RawPath(given, argc, argv) : ToPath(given);
        // The dialog offers full paths; a relative one would be taken as
        // relative to the folder the dialog shows.
        ShownName = QFileInfo(given).absoluteFilePath();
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
