#include "app/HEdit.h"

#include "app/Startup.h"
#include "platform/Application.h"
#include "platform/DisplayPlatform.h"
#include "platform/Fonts.h"
#include "platform/MenuItemAccessible.h"
#include "settings/Settings.h"
#include "textview/TextEditAccessible.h"

#include <QIcon>

int runHEdit(int argc, char **argv)
{
    // The program's one settings object: made before the application and
    // every window, gone after the last of them.
    Settings settings;
    const bool x11Requested = requestX11UnlessChosen(argc, argv);
    Application app(argc, argv);
    if (x11Requested)
        qunsetenv("QT_QPA_PLATFORM");
    QApplication::setApplicationName(QStringLiteral("hedit"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/hedit.png")));
    installFontSubstitutions();
    // Screen readers read and edit the text controls and read the menus.
    installTextEditAccessibility();
    installMenuAccessibility();

    StartedProgram program = startProgram(settings, MainWindowSetup::fromProcess(argc, argv));
    app.run();
    finishProgram(program, settings);
    return 0;
}
