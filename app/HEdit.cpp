#include "app/HEdit.h"

#include "app/ProgramOptions.h"
#include "app/Startup.h"
#include "platform/Application.h"
#include "platform/DisplayPlatform.h"
#include "platform/Fonts.h"
#include "settings/Settings.h"

#include <QIcon>

int runHEdit(int argc, char **argv)
{
    // --help and --version need no display, so they come before Qt does.
    ProgramArguments arguments(argc, argv);
    if (const EarlyAnswer answer = arguments.earlyAnswer(); answer != EarlyAnswer::None)
        return printEarlyAnswer(answer);

    // The program's one settings object: made before the application and
    // every window, gone after the last of them.
    Settings settings;
    const bool x11Requested = requestX11UnlessChosen(arguments.qtArgumentCount(), arguments.qtArguments());
    Application app(arguments.qtArgumentCount(), arguments.qtArguments());
    if (x11Requested)
        qunsetenv("QT_QPA_PLATFORM");
    QApplication::setApplicationName(QStringLiteral("hedit"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/hedit.png")));
    installFontSubstitutions();

    std::vector<char *> editorArguments = arguments.editorArguments();
    StartedProgram program = startProgram(
        settings, MainWindowSetup::fromProcess(static_cast<int>(editorArguments.size()), editorArguments.data()));
    app.run();
    finishProgram(program, settings);
    return 0;
}
