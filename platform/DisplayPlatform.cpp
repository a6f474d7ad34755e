/*
 * Selects Qt's xcb plugin when DISPLAY is set and neither the environment nor the command line
 * names a platform. Qt reads QT_QPA_PLATFORM while the application object is constructed, so this
 * must run earlier.
 */
#include "platform/DisplayPlatform.h"

#include <QtGlobal>

namespace {

// Qt takes "-platform NAME" and "--platform NAME"; a last "-platform" without
// a name chooses nothing.
bool platformGivenOnCommandLine(const QByteArrayList &arguments)
{
    // Starts past the program name and stops one short, so a name always follows a match.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-platform" || arguments[i] == "--platform")
            return true;
    }
    return false;
}

} // namespace

QByteArray platformToRequest(const QByteArray &chosenPlatform, const QByteArray &display,
                             const QByteArrayList &arguments)
{
    if (!chosenPlatform.isEmpty() || platformGivenOnCommandLine(arguments) || display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

bool requestX11UnlessChosen(int argc, char **argv)
{
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    // An unset variable and an empty one both arrive as empty.
    const QByteArray platform =
        platformToRequest(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), arguments);
    if (platform.isEmpty())
        return false;
    qputenv("QT_QPA_PLATFORM", platform);
    return true;
}
