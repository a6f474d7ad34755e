#include "platform/HelpWindow.h"

#include <QFileInfo>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , textBrowser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    // Help is beside the program: an open help window never keeps it running
    // once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    textBrowser->setObjectName(QStringLiteral("HelpBrowser"));
    textBrowser->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textBrowser);
    resize(640, 560);
    // The page's own title names the window once a page is shown.
    connect(textBrowser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = textBrowser->documentTitle();
        if (!title.isEmpty())
            setWindowTitle(title);
    });
}

bool HelpWindow::openFile(const QString &filePath)
{
    const QFileInfo info(filePath);
    if (!info.isFile() || !info.isReadable())
        return false;
    path = info.absoluteFilePath();
    setWindowTitle(info.fileName());
    // The help file is HTML whatever its suffix.
    textBrowser->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    textBrowser->moveCursor(QTextCursor::Start);
    textBrowser->verticalScrollBar()->setValue(0);
    return true;
}

QString HelpWindow::fileName() const
{
    return path;
}

QTextBrowser *HelpWindow::browser() const
{
    return textBrowser;
}
