/*
 * Checks how the command line is split between Qt and the editor, when --help and --version are
 * answered early, which locale values select Japanese, and the frame of the usage and version
 * texts. Each argument case builds an argv of its own, and one test alters it the way Qt would
 * between two looks at the editor's part. The locale values are passed in, so the environment
 * plays no part.
 */
#include "app/ProgramOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An argv of its own for each case: QApplication and the split keep pointers into it.
struct Argv
{
    std::vector<std::string> strings;
    std::vector<char *> pointers;

    explicit Argv(std::vector<std::string> parameters)
        : strings(std::move(parameters))
    {
        // The name goes in before any pointer is taken, because growing the vector moves the
        // strings and would leave the pointers dangling.
        strings.insert(strings.begin(), "hedit");
        for (std::string &s : strings)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
    int count() const { return static_cast<int>(strings.size()); }
};

std::vector<std::string> strings(int count, char **arguments)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(arguments[i]);
    return out;
}

std::vector<std::string> strings(const std::vector<char *> &arguments)
{
    return strings(static_cast<int>(arguments.size()), const_cast<char **>(arguments.data()));
}

} // namespace

TEST(ProgramArguments, AnswersHelpAndVersionOnlyBeforeTheEndOfOptions)
{
    struct Case
    {
        std::vector<std::string> parameters;
        EarlyAnswer answer;
    };
    // Both options count wherever they stand before "--", the first of the two decides, and a
    // single dash or a longer word is no match.
    const Case cases[] = {
        {{}, EarlyAnswer::None},
        {{"a.txt"}, EarlyAnswer::None},
        {{"--help"}, EarlyAnswer::Help},
        {{"--version"}, EarlyAnswer::Version},
        {{"a.txt", "-J:3", "--version"}, EarlyAnswer::Version},
        {{"--version", "--help"}, EarlyAnswer::Version},
        {{"--", "--help"}, EarlyAnswer::None},
        {{"a", "--", "--version"}, EarlyAnswer::None},
        {{"-help"}, EarlyAnswer::None},
        {{"--helpx"}, EarlyAnswer::None},
        {{"my --help.txt"}, EarlyAnswer::None},
    };
    for (const Case &c : cases) {
        Argv argv(c.parameters);
        EXPECT_EQ(ProgramArguments(argv.count(), argv.pointers.data()).earlyAnswer(), c.answer)
            << testing::PrintToString(c.parameters);
    }
}

TEST(ProgramArguments, QtSeesOnlyTheOptionsAndTheEditorEverythingButTheFirstEnd)
{
    Argv argv({"-J:2", "notes", "--", "--help", "-platform", "--"});
    ProgramArguments arguments(argv.count(), argv.pointers.data());
    // The first "--" ends Qt's part and is dropped; what follows, the second "--" included,
    // reaches the editor as it is.
    EXPECT_EQ(strings(arguments.qtArgumentCount(), arguments.qtArguments()),
              (std::vector<std::string>{"hedit", "-J:2", "notes"}));
    EXPECT_EQ(arguments.qtArguments()[arguments.qtArgumentCount()], nullptr) << "argv ends in a null";
    EXPECT_EQ(strings(arguments.editorArguments()),
              (std::vector<std::string>{"hedit", "-J:2", "notes", "--help", "-platform", "--"}));

    // What Qt takes out of its part (here: as if it had taken "-J:2") is gone for the editor too.
    arguments.qtArguments()[1] = arguments.qtArguments()[2];
    arguments.qtArguments()[2] = nullptr;
    // The count is changed through the returned reference, as QApplication does with the argc it
    // is given.
    arguments.qtArgumentCount() = 2;
    EXPECT_EQ(strings(arguments.editorArguments()),
              (std::vector<std::string>{"hedit", "notes", "--help", "-platform", "--"}));
}

TEST(ProgramOptions, SpeaksJapaneseUnderAJapaneseMessageLocale)
{
    // The first value that is not empty decides; the later ones are not asked.
    EXPECT_TRUE(japaneseMessages("", "", "ja_JP.UTF-8"));
    EXPECT_TRUE(japaneseMessages("", "ja_JP.eucJP", "C.UTF-8"));
    EXPECT_TRUE(japaneseMessages("ja", "en_US.UTF-8", "en_US.UTF-8"));
    EXPECT_FALSE(japaneseMessages("C", "ja_JP.UTF-8", "ja_JP.UTF-8")) << "LC_ALL wins";
    EXPECT_FALSE(japaneseMessages("", "", ""));
    EXPECT_FALSE(japaneseMessages("", "", "en_GB.UTF-8"));
    EXPECT_FALSE(japaneseMessages("", "", "jv_ID.UTF-8")) << "another language starting with j";

    EXPECT_TRUE(usageText(true).startsWith(QStringLiteral("使い方: hedit ")));
    EXPECT_TRUE(usageText(false).startsWith(QStringLiteral("Usage: hedit ")));
    for (const bool japanese : {true, false}) {
        for (const char *option : {"-J:", "--help", "--version", "  --  "})
            EXPECT_TRUE(usageText(japanese).contains(QLatin1String(option))) << japanese << option;
        EXPECT_TRUE(usageText(japanese).endsWith(u'\n'));
    }
    // HEDIT_VERSION has to be a string literal, since it is joined with its neighbours at compile
    // time.
    EXPECT_EQ(versionText(), QStringLiteral("hedit " HEDIT_VERSION "\n"));
}
