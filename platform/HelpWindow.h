#pragma once

#include <QWidget>

class QTextBrowser;

// The help window: an HTML help file shown from its top, with its links.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows the file's first page; false when it cannot be read.
    bool openFile(const QString &path);
    QString fileName() const;
    QTextBrowser *browser() const;

private:
    QTextBrowser *textBrowser;
    QString path;
};
