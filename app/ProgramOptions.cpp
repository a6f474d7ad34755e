/*
 * Splits argv once, at the first "--", and serves both halves from the same object. The options'
 * half is searched for an early answer, then lent to QApplication, which shrinks it in place; the
 * editor's arguments are put together from what remains. So editorArguments() has to be called
 * after QApplication is constructed, and the object has to outlive it. The remaining functions
 * choose the language of the help text and print the answer.
 */
#include "app/ProgramOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

ProgramArguments::ProgramArguments(int argc, char **argv)
{
    // The scan starts at 0, so the program's name stays first in the options' part. "hedit -x --
    // --help" gives hedit and -x with a count of 2, and --help goes to afterEnd. Without "--", i
    // stops at argc and the second loop does nothing.
    int i = 0;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        optionsPart.push_back(argv[i]);
    // Counted before the terminating null is appended, so the null is never taken for a parameter.
    optionsCount = static_cast<int>(optionsPart.size());
    optionsPart.push_back(nullptr);
    for (++i; i < argc; ++i)
        afterEnd.push_back(argv[i]);
}

EarlyAnswer ProgramArguments::earlyAnswer() const
{
    for (int i = 1; i < optionsCount; ++i) {
        if (std::strcmp(optionsPart[i], "--help") == 0)
            return EarlyAnswer::Help;
        if (std::strcmp(optionsPart[i], "--version") == 0)
            return EarlyAnswer::Version;
    }
    return EarlyAnswer::None;
}

int &ProgramArguments::qtArgumentCount()
{
    // A reference, because QApplication keeps it and lowers the count as it takes its options out.
    return optionsCount;
}

char **ProgramArguments::qtArguments()
{
    return optionsPart.data();
}

std::vector<char *> ProgramArguments::editorArguments() const
{
    // Bounded by optionsCount, not by the vector's size: behind the count lie the null and the
    // slots Qt has vacated.
    std::vector<char *> arguments(optionsPart.begin(), optionsPart.begin() + optionsCount);
    arguments.insert(arguments.end(), afterEnd.begin(), afterEnd.end());
    return arguments;
}

bool japaneseMessages(const QByteArray &lcAll, const QByteArray &lcMessages, const QByteArray &lang)
{
    // An empty value counts as unset. LC_ALL=C with LANG=ja_JP.UTF-8 therefore gives English.
    const QByteArray &locale = !lcAll.isEmpty() ? lcAll : !lcMessages.isEmpty() ? lcMessages : lang;
    // The language code must end or meet a separator, so a longer code that merely begins with
    // "ja" does not match.
    return locale == "ja" || locale.startsWith("ja_") || locale.startsWith("ja.") || locale.startsWith("ja@");
}

QString usageText(bool japanese)
{
    if (japanese) {
        return QStringLiteral(
            "使い方: hedit [オプション] [--] [ファイル] [-J:行番号]\n"
            "ひそりエディタ: 一行表示のひそりモードを持つテキストエディタ\n"
            "\n"
            "  ファイル         開くファイル。パラメーターは既存のファイルの名前になるまで\n"
            "                   空白でつなぐので、空白を含むパスは引用符なしでも渡せます。\n"
            "  -J:行番号        開いたファイルのその行にキャレットを置きます。\n"
            "  -platform 名前   Qt の表示プラットフォームを選びます。\n"
            "  --help           この説明を表示して終了します。\n"
            "  --version        バージョンを表示して終了します。\n"
            "  --               オプションの終わり。後ろは「-」で始まってもファイルの名前です。\n");
    }
    return QStringLiteral(
        "Usage: hedit [OPTION]... [--] [FILE] [-J:LINE]\n"
        "ひそりエディタ: a plain-text editor with a one-line compact mode\n"
        "\n"
        "  FILE            the file to open; the parameters are joined with spaces until\n"
        "                  they name an existing file, so a path with spaces may be unquoted\n"
        "  -J:LINE         put the caret on that line of the opened file\n"
        "  -platform NAME  Qt's display platform\n"
        "  --help          show this help and exit\n"
        "  --version       show the version and exit\n"
        "  --              end of the options: what follows is the file's name, also when\n"
        "                  it starts with \"-\"\n");
}

QString versionText()
{
    return QStringLiteral("hedit " HEDIT_VERSION "\n");
}

int printEarlyAnswer(EarlyAnswer answer)
{
    const bool japanese = japaneseMessages(qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG"));
    const QByteArray text = (answer == EarlyAnswer::Help ? usageText(japanese) : versionText()).toUtf8();
    // The result needs no check here: a failed write sets the stream's error flag, which ferror
    // reports below.
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    // A full disk or a closed pipe must not pass for an answer given.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("hedit: standard output cannot be written\n", stderr);
        return 1;
    }
    return 0;
}
