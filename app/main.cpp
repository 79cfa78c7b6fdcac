#include "app/CommandLine.h"
#include "app/wizard/KavoForm.h"

#include "framework/Application.h"
#include "shell/ShellItemData.h"
#include "support/Email.h"
#include "support/GetAppInst.h"

#include <cstdio>

int main(int argc, char **argv)
{
    // The command line before anything else: --help and --version need no
    // window and no display.
    const CommandLineRequest request = ParseCommandLine(ArgumentsOf(argc, argv));
    if (request.action == CommandLineRequest::Action::Exit)
        return FinishCommandLine(request);
    // The support units first, in this order: the folder trees' records,
    // then whether another copy was running at our start, then the mail
    // library (a library without its functions ends the program).
    InitializeSystemTreeViewUnit();
    DetectPreviousInstance(argv[0]);
    try {
        InitializeEmailUnit();
    } catch (const EMAPIdllerror &error) {
        std::fprintf(stderr, "kavo32: %s\n", error.what());
        return 1;
    }
    // Qt sees the program's name alone, so that no file is ever taken for
    // one of Qt's own options; its settings come from QT_* variables.
    int qtArgc = 1;
    KavoApplication app(qtArgc, argv);
    Application().Title = QStringLiteral("Kavo Wizard");
    // No application display name: Qt would append it to every window and
    // box title, and the titles are the program's own texts as they stand.
    QApplication::setDesktopFileName(QStringLiteral("kavo32"));
    int exitCode = 0;
    {
        TfrmKavo frmKavo;
        frmKavo.CommandLine = request.files;
        // Without its unzip engine the program cannot work: it ends after the notice.
        if (!frmKavo.UnzipEngineReady()) {
            exitCode = 1;
        } else {
            frmKavo.show();
            exitCode = app.exec();
        }
    }
    FinalizeEmailUnit();
    // Every folder tree is gone now; a record still alive is a leak.
    try {
        FinalizeSystemTreeViewUnit();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "kavo32: %s\n", error.what());
    }
    return exitCode;
}
