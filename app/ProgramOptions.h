#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// What the command line asks before any window: --help and --version are
// answered on standard output without a display; every other parameter is
// the editor's (the file and -J:) or Qt's (-platform and the like).
enum class EarlyAnswer { None, Help, Version };

// The command line split at the first "--", which ends the options: only the
// parameters before it are searched for --help and --version and handed to
// Qt, so a file named "--help" or "-reverse" can still be opened after it.
class ProgramArguments
{
public:
    ProgramArguments(int argc, char **argv);

    // The first --help or --version before "--".
    EarlyAnswer earlyAnswer() const;

    // The parameters for QApplication: the program's name and the options'
    // part, null-terminated. QApplication takes its own options out of them.
    int &qtArgumentCount();
    char **qtArguments();

    // After QApplication: the program's name, what Qt left of the options'
    // part, then the parameters after "--" (argv's form, without the null).
    std::vector<char *> editorArguments() const;

private:
    std::vector<char *> optionsPart;
    std::vector<char *> afterEnd;
    int optionsCount = 0;
};

// Whether the messages are to be Japanese: the message locale (LC_ALL, else
// LC_MESSAGES, else LANG, the first that is set) is a Japanese one.
bool japaneseMessages(const QByteArray &lcAll, const QByteArray &lcMessages, const QByteArray &lang);

// The text of --help, Japanese or English; it ends in a line break.
QString usageText(bool japanese);
// The text of --version: the program's name and its version, from the one
// version number of the build; it ends in a line break.
QString versionText();

// Writes the answer to standard output; the exit code (1 when the text could
// not be written, after a message on standard error).
int printEarlyAnswer(EarlyAnswer answer);
