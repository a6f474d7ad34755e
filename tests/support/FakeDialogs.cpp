/*
 * Queues scripted answers for file and font dialogs and hands them out first in, first out, with a
 * separate queue for each kind of dialog. A request is recorded before its answer is applied, and
 * the owners of all three kinds share one list. Answers left over when the object goes are
 * reported as a test failure.
 */
#include "FakeDialogs.h"

#include <gtest/gtest.h>

FakeDialogs::FakeDialogs()
    : previous(&fileDialogs())
{
    setFileDialogs(this);
}

FakeDialogs::~FakeDialogs()
{
    // Nested fakes must go in reverse order of their creation, since each puts back the service it
    // found.
    setFileDialogs(previous == this ? nullptr : previous);
    if (!openAnswers.isEmpty() || !saveAnswers.isEmpty() || !fontAnswers.isEmpty())
        ADD_FAILURE() << "scripted dialogs never came: " << openAnswers.size() << " open, "
                      << saveAnswers.size() << " save, " << fontAnswers.size() << " font";
}

void FakeDialogs::chooseOpen(const QString &path, int filterIndex)
{
    openAnswers.append({path, filterIndex});
}

void FakeDialogs::cancelOpen()
{
    openAnswers.append({std::nullopt, 0});
}

void FakeDialogs::chooseSave(const QString &path, int filterIndex)
{
    saveAnswers.append({path, filterIndex});
}

void FakeDialogs::cancelSave()
{
    saveAnswers.append({std::nullopt, 0});
}

void FakeDialogs::answerFont(const FontChoice &font)
{
    fontAnswers.append(font);
}

void FakeDialogs::cancelFont()
{
    fontAnswers.append(std::nullopt);
}

bool FakeDialogs::answerFile(const char *kind, QList<FileAnswer> &answers, FileDialogOptions &options)
{
    if (answers.isEmpty()) {
        ADD_FAILURE() << "unexpected " << kind << " dialog";
        return false;
    }
    const FileAnswer answer = answers.takeFirst();
    // An empty path stands for Cancel: options stays as the caller filled it.
    if (!answer.path)
        return false;
    options.fileName = *answer.path;
    if (answer.filterIndex > 0)
        options.filterIndex = answer.filterIndex;
    return true;
}

bool FakeDialogs::openFile(QWidget *owner, FileDialogOptions &options)
{
    // Copied first, because answerFile() overwrites the file name and perhaps the filter index in
    // options.
    openRequests.append(options);
    owners.append(owner);
    return answerFile("open", openAnswers, options);
}

bool FakeDialogs::saveFile(QWidget *owner, FileDialogOptions &options)
{
    saveRequests.append(options);
    owners.append(owner);
    return answerFile("save", saveAnswers, options);
}

bool FakeDialogs::chooseFont(QWidget *owner, FontChoice &font)
{
    fontRequests.append(font);
    owners.append(owner);
    if (fontAnswers.isEmpty()) {
        ADD_FAILURE() << "unexpected font dialog";
        return false;
    }
    // The outer list says whether an answer was scripted, the optional whether it is a choice or a
    // cancel.
    const std::optional<FontChoice> answer = fontAnswers.takeFirst();
    if (!answer)
        return false;
    font = *answer;
    return true;
}
