/*
 * Serves the program's requests to the desktop through a replaceable service object. A help
 * request runs from findHelpFile() to a single help window, and both a file that is not found and
 * one that fails to open end in the same warning box. Recent files pass the filter of RecentFiles
 * before the list is touched.
 */
#include "platform/Shell.h"

#include "platform/Application.h"
#include "platform/HelpWindow.h"
#include "platform/MessageBox.h"
#include "platform/RecentFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

namespace {

class QtShellService final : public ShellService
{
public:
    bool startNewInstance() override
    {
        return QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    }

    void showHelp(QWidget *owner, const QString &helpFile) override
    {
        const QString path = findHelpFile(helpFile);
        if (path.isEmpty()) {
            reportMissing(owner, helpFile);
            return;
        }
        // One help window for the process, reused for each request; closing frees it.
        if (!window) {
            window = new HelpWindow;
            window->setAttribute(Qt::WA_DeleteOnClose);
        }
        // On failure the window object is kept, and the next request reuses it.
        if (!window->openFile(path)) {
            reportMissing(owner, helpFile);
            return;
        }
        window->show();
        window->raise();
        window->activateWindow();
    }

    void addRecentFile(const QByteArray &path) override
    {
        if (belongsInRecentFiles(path))
            addToRecentFilesList(recentFilesList(), path);
    }

private:
    static void reportMissing(QWidget *owner, const QString &helpFile)
    {
        QString caption;
        // The caption falls back to Qt's application name when there is no Application object or
        // its title is empty.
        if (Application *app = Application::instance())
            caption = app->title();
        if (caption.isEmpty())
            caption = QCoreApplication::applicationName();
        showMessage(owner,
                    QStringLiteral("ヘルプファイル \"%1\" が見つかりません。")
                        .arg(helpFile.isEmpty() ? QStringLiteral("(なし)") : helpFile),
                    caption, MessageIcon::Warning, MessageButtons::Ok);
    }

    // Turns null when the closed window is deleted, which makes the next showHelp() build a new
    // one.
    QPointer<HelpWindow> window;
};

ShellService *installed = nullptr;

} // namespace

ShellService &shell()
{
    static QtShellService qtShell;
    return installed ? *installed : qtShell;
}

void setShell(ShellService *service)
{
    installed = service;
}

QString findHelpFile(const QString &helpFile)
{
    if (helpFile.isEmpty())
        return {};
    const QFileInfo given(helpFile);
    // An absolute path is never searched for elsewhere; if it is not a file, the result is empty.
    if (given.isAbsolute())
        return given.isFile() ? given.absoluteFilePath() : QString();
    const QString programDir = QCoreApplication::applicationDirPath();
    // The order matters, as the first directory that holds the file wins.
    const QStringList places = {
        programDir,
        programDir + QStringLiteral("/../share/hedit"),
        QStringLiteral(HEDIT_DATADIR),
    };
    for (const QString &dir : places) {
        const QFileInfo candidate(QDir(dir).filePath(helpFile));
        // cleanPath() resolves the ".." in the text: with the program in /usr/bin,
        // "/usr/bin/../share/hedit/x" becomes "/usr/share/hedit/x".
        if (candidate.isFile())
            return QDir::cleanPath(candidate.absoluteFilePath());
    }
    return {};
}
