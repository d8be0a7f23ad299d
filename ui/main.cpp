#include "door/CommandLine.h"
#include "form/Unit1.h"
#include "platform/Application.h"
#include "platform/Console.h"
#include "platform/HugePages.h"
#include "platform/OpenFilesLimit.h"
#include "platform/TerminationSignals.h"

#include <vector>

int main(int argc, char** argv)
{
    HoldClosedStandardStreams();
    RaiseOpenFilesLimit();
    {
        // What needs no window (the help, the version, a mistake on the
        // command line, --diff and --table) needs no display either, which
        // the window's application object does, nor the restart; it is read
        // without the options that object would take.
        std::vector<char*> kept = WithoutWindowOptions(argc, argv);
        int keptCount = static_cast<int>(kept.size());
        const QCoreApplication plain(keptCount, kept.data());
        const TCommandLine early(QCoreApplication::arguments(), keptCount, kept.data());
        if (early.ExitCode) {
            UseParentConsole();
            return early.Report();
        }
        if (early.Batch) {
            UseParentConsole();
            // Two huge files take as many pages as the window's boxes would.
            StartWithHugePages(argv);
            return RunBatch(*early.Batch);
        }
    }
    StartWithHugePages(argv);
    // The window's application object takes its own options (-platform,
    // -style ...) out of the arguments before the program reads them.
    TApplication application(argc, argv);
    const TCommandLine commandLine(TApplication::arguments(), argc, argv);
    if (commandLine.ExitCode)
        return commandLine.Report();
    TForm1 form1;
    // Asked to end, the program closes its window as the user would, and
    // ends even if a message or a dialog is up, which would keep the window:
    // every event loop ends, and the window's tasks are stopped as it goes.
    const TTerminationSignals ending(nullptr, [&form1](int signal) {
        form1.close();
        QCoreApplication::exit(128 + signal);
    });
    form1.IgnoreInComparisons(commandLine.Ignored);
    form1.show();
    if (commandLine.FileName)
        form1.LoadFile(*commandLine.FileName, commandLine.ShownName);
    if (!commandLine.References.empty())
        form1.CompareWith(commandLine.References);
    return application.exec();
}
