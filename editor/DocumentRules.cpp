#include "editor/DocumentRules.h"

#include "document/FileSystem.h"

#include <QDir>

namespace {

// An untitled document has no name to show, also when the full path is asked
// for: the directory alone would read like a file name in the caption.
QString shownName(const TitleOptions &o)
{
    if (o.fileName.isEmpty())
        return QString();
    return displayFileName(o.showFullPath ? o.directory + o.fileName : o.fileName);
}

} // namespace

QString updateTitleText(const TitleOptions &o)
{
    const QString t = o.hideFileTitle ? QString() : shownName(o);
    if (o.hideAppTitle)
        return t;
    if (!t.isEmpty())
        return t + QStringLiteral(" - ") + AppTitle;
    return AppTitle;
}

QString modifiedTitleText(const TitleOptions &o)
{
    QString t;
    if (!o.hideFileTitle) {
        t = shownName(o);
        if (t.isEmpty())
            t = QStringLiteral("新規作成");
    }
    if (o.hideAppTitle)
        return t;
    if (!t.isEmpty())
        return t + QStringLiteral(" - ") + AppTitle + ModifiedMarker;
    return AppTitle + ModifiedMarker;
}

QString resolveDiskName(const QString &path, const QString &currentDir)
{
    if (path.isEmpty())
        return path;
    // Against an unknown working folder a relative name stays as it is, and
    // the open refuses it: it must never become a name in the root.
    // A name too long to look up is kept whole, so that the open names it
    // and its reason.
    const QString full = absolutePath(path, currentDir);
    if (full.isEmpty())
        return path;
    const FileStatus s = linkStatus(full);
    if (!s.exists() && s.error != ENAMETOOLONG)
        return path;
    return full;
}

CommandLine parseCommandLine(const QStringList &params, const QString &currentDir)
{
    CommandLine result;
    QString candidate;
    for (const QString &p : params) {
        candidate += p;
        // Any entry but a folder counts, as a file exists: a FIFO or a
        // device is then refused by the open with a message of its own.
        const QString full = absolutePath(candidate, currentDir);
        const FileStatus info = fileStatus(full.isEmpty() ? candidate : full);
        if ((info.exists() && !info.isDirectory()) || info.error == ENAMETOOLONG)
            break;
        candidate += QLatin1Char(' ');
    }
    result.path = resolveDiskName(candidate, currentDir);
    for (const QString &p : params) {
        if (p.toUpper().startsWith(QLatin1String("-J:"))) {
            bool ok = false;
            const qint64 line = p.mid(3).toLongLong(&ok, 10);
            result.jumpLine = ok ? line : 0;
            break;
        }
    }
    return result;
}

SplitPath splitFilePath(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    SplitPath s;
    s.directory = path.left(cut + 1);
    s.fileName = path.mid(cut + 1);
    if (!s.directory.contains(QLatin1Char('/')))
        s.directory += QLatin1Char('/');
    return s;
}

FileMenuState fileMenuState(qint64 textLength, bool modified, const QString &fileName)
{
    FileMenuState s;
    s.save = textLength > 0 && modified;
    s.saveAs = textLength > 0;
    s.reload = !fileName.isEmpty() && modified;
    return s;
}
