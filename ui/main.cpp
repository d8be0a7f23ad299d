#include "form/Unit1.h"
#include "platform/Application.h"
#include "platform/CommandLine.h"
#include "platform/Console.h"
#include "platform/HugePages.h"

int main(int argc, char** argv)
{
    {
        // Help and the version need no display, which the window's
        // application object does, nor the restart.
        const QCoreApplication plain(argc, argv);
        const TCommandLine early(QCoreApplication::arguments(), argc, argv);
        if (early.ExitCode == 0) {
            UseParentConsole();
            early.Report();
            return 0;
        }
        // A comparison, and what is wrong with one asked for, need no window.
        if (early.Diff ||
            (early.ExitCode && QCoreApplication::arguments().contains(QStringLiteral("--diff")))) {
            UseParentConsole();
            if (early.ExitCode) {
                early.Report();
                return *early.ExitCode;
            }
            // Two huge files take as many pages as the window's boxes would.
            StartWithHugePages(argv);
            return early.RunDiff();
        }
    }
    StartWithHugePages(argv);
    // The window's application object takes its own options (-platform,
    // -style ...) out of the arguments before the program reads them.
    TApplication application(argc, argv);
    const TCommandLine commandLine(TApplication::arguments(), argc, argv);
    if (commandLine.ExitCode) {
        commandLine.Report();
        return *commandLine.ExitCode;
    }
    TForm1 form1;
    form1.show();
    if (commandLine.FileName)
        form1.LoadFile(*commandLine.FileName, commandLine.ShownName);
    if (commandLine.Reference)
        form1.CompareWith(*commandLine.Reference, commandLine.ReferenceName);
    return application.exec();
}
