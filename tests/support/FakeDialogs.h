#pragma once

#include "platform/FileDialogs.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

// Open, save and font dialogs answered from a script while it lives (it
// installs itself as fileDialogs()). Each request is recorded with the
// options it was given. A dialog with no scripted answer fails the test and
// is cancelled.
class FakeDialogs : public FileDialogService
{
public:
    FakeDialogs();
    ~FakeDialogs() override;

    // The next open dialog chooses path (filter entry filterIndex, 0: keep).
    void chooseOpen(const QString &path, int filterIndex = 0);
    void cancelOpen();
    void chooseSave(const QString &path, int filterIndex = 0);
    void cancelSave();
    void answerFont(const FontChoice &font);
    void cancelFont();

    QList<FileDialogOptions> openRequests;
    QList<FileDialogOptions> saveRequests;
    QList<FontChoice> fontRequests;
    QList<QPointer<QWidget>> owners; // of every request, in order

    bool openFile(QWidget *owner, FileDialogOptions &options) override;
    bool saveFile(QWidget *owner, FileDialogOptions &options) override;
    bool chooseFont(QWidget *owner, FontChoice &font) override;

private:
    struct FileAnswer
    {
        std::optional<QString> path;
        int filterIndex = 0;
    };
    bool answerFile(const char *kind, QList<FileAnswer> &answers, FileDialogOptions &options);
    QList<FileAnswer> openAnswers;
    QList<FileAnswer> saveAnswers;
    QList<std::optional<FontChoice>> fontAnswers;
    FileDialogService *previous;
};
