#include "app/HEdit.h"

#include "app/ProgramOptions.h"
#include "app/Startup.h"
#include "platform/Application.h"
#include "platform/DisplayPlatform.h"
#include "platform/Fonts.h"
#include "platform/MenuItemAccessible.h"
#include "platform/TerminationSignals.h"
#include "document/RecoveryJournal.h"
#include "settings/Settings.h"
#include "textview/TextEditAccessible.h"

#include <QIcon>
#include <QSessionManager>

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
    // Screen readers read and edit the text controls and read the menus.
    installTextEditAccessibility();
    installMenuAccessibility();

    std::vector<char *> editorArguments = arguments.editorArguments();
    StartedProgram program = startProgram(
        settings, MainWindowSetup::fromProcess(static_cast<int>(editorArguments.size()), editorArguments.data()));
    // Asked to end by a signal: the journal is brought up to date and kept
    // for the next start, and the program ends without asking anything.
    int endingSignal = 0;
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [&](int signal) {
        if (endingSignal != 0)
            return;
        endingSignal = signal;
        program.mainWindow->recoveryJournal()->keepForNextStart();
        QCoreApplication::exit(0);
    });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [&](QSessionManager &manager) {
        const bool mayAsk = manager.allowsInteraction();
        const bool mayEnd = answerLogout(*program.mainWindow, mayAsk);
        if (mayAsk)
            manager.release();
        if (!mayEnd)
            manager.cancel();
    }, Qt::DirectConnection);
    app.run();
    finishProgram(program, settings);
    if (endingSignal != 0)
        TerminationSignals::endBy(endingSignal);
    return 0;
}
