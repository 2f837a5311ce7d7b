// korvane-batch in the user's language: the messages follow LC_MESSAGES, nothing else does.
#include "batch_program.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <locale.h>
#include <string>

namespace Korvane {
namespace {

using testing::quoted;
using testing::runShell;
using testing::TempDir;

// Checks which locale variables choose the language of korvane-batch's messages, and that its exit
// status and report bytes do not depend on that choice. runIn starts the built program through a
// shell under given locale variables and returns the status with both output streams as one text,
// in which the tests look for English or Japanese wording. localeExists turns a missing locale
// into a failure with a hint, which would otherwise look like a missing translation. Files that a
// test writes lie in its own TempDir.
const std::string program = std::string(KORVANE_BINARY_DIR) + "/batch/korvane-batch";
const std::string exampleFile = std::string(KORVANE_SOURCE_DIR) + "/examples/sample-data.txt";

// Fails with a hint where the machine lacks a locale the test needs.
::testing::AssertionResult localeExists(const std::string& name)
{
    const locale_t loc = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        return ::testing::AssertionFailure()
               << "the locale " << name << " is missing: scripts/install-deps test generates it";
    // The locale object is only a probe. It is never made current, so the test process keeps its
    // own locale.
    freelocale(loc);
    return ::testing::AssertionSuccess();
}

// The program under `settings` ("LC_ALL=ja_JP.UTF-8"), every other locale variable unset.
testing::Outcome runIn(const std::string& settings, const std::string& arguments)
{
    // The -u options come first, because an LC_ALL inherited from the caller would override
    // whatever LANG or LC_MESSAGES sets. `settings` stays unquoted so that several assignments, as
    // in "LANG=C LC_MESSAGES=ja_JP.UTF-8", reach env as separate words. Standard error joins the
    // output, so messages can be searched there.
    return runShell("env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LC_NUMERIC -u LANG " + settings +
                    " " + program + " " + arguments + " 2>&1");
}

TEST(KorvaneBatchLanguage, FailuresSpeakTheLanguageAndEndAsInEnglish)
{
    ASSERT_TRUE(localeExists("ja_JP.UTF-8"));
    TempDir dir;
    const std::string bad = dir.file("bad.txt");
    testing::writeBytes(bad, "/\r\n1\r\n12a.5\r\n3\r\n/\r\n");
    const std::string equal = dir.file("equal.txt");
    testing::writeBytes(equal, "/\r\n2\r\n2\r\n2\r\n/\r\n");
    const std::string data = dir.file("data.txt");
    // A copy, because one case names this file as the report too; if the program did write there,
    // the example in the source tree would be lost.
    std::filesystem::copy_file(exampleFile, data);
    const std::string dataBytes = testing::readBytes(data);
    const std::string report = dir.file("r.txt");
    struct Case {
        std::string arguments;
        int status;
        std::string english;
        std::string japanese;
    };
    // Status 1 goes with data or files that cannot be used, status 2 with a wrong command line.
    // The texts are searched for as parts of the output, so the one for missing.txt can end before
    // the reason that follows its colon.
    const Case cases[] = {
        {quoted(bad) + " " + quoted(report), 1, bad + ": line 3: \"12a.5\" is not a number",
         bad + ": 3 行目: \"12a.5\" は数値ではない"},
        {quoted(equal) + " " + quoted(report), 1, "the data cannot be analysed: all observations are equal",
         "データを分析できない: すべての観測値が等しい"},
        {quoted(data) + " " + quoted(data), 1,
         "the report file " + data + " is the same file as the data file " + data + "; nothing was written",
         "レポートファイル " + data + " はデータファイル " + data + " と同じファイルである。何も書き込んでいない"},
        {quoted(dir.file("missing.txt")) + " " + quoted(report), 1, "missing.txt: cannot be opened: ",
         "missing.txt: 開けない: "},
        {"--chains 0 " + quoted(exampleFile) + " " + quoted(report), 2,
         "--chains needs a whole number from 1 to 64, not \"0\"\nTry 'korvane-batch --help' for more information.\n",
         "--chains の値 \"0\" が正しくない: 1 から 64 までの整数で指定する\n詳しくは 'korvane-batch --help' を参照。\n"},
        {"--mu-picture '' " + quoted(exampleFile) + " " + quoted(report), 2,
         "--mu-picture needs a file name, not an empty text", "--mu-picture のファイル名が空である"},
    };
    for (const Case& c : cases) {
        const testing::Outcome english = runIn("LC_ALL=C", c.arguments);
        const testing::Outcome japanese = runIn("LC_ALL=ja_JP.UTF-8", c.arguments);
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(english.status, c.status) << english.output;
        EXPECT_EQ(japanese.status, c.status) << japanese.output;
        EXPECT_NE(english.output.find(c.english), std::string::npos) << english.output;
        EXPECT_NE(japanese.output.find(c.japanese), std::string::npos) << japanese.output;
        // The program's name before the message stays the same in every language, so only the text
        // after it is translated.
        EXPECT_TRUE(japanese.output.starts_with("korvane-batch: ")) << japanese.output;
        // All cases but the one naming the data file twice share this report path, and none may
        // create it.
        EXPECT_FALSE(std::filesystem::exists(report));
        EXPECT_EQ(testing::readBytes(data), dataBytes);
    }
}

TEST(KorvaneBatchLanguage, HelpIsTranslatedWhole)
{
    ASSERT_TRUE(localeExists("ja_JP.UTF-8"));
    const testing::Outcome english = runIn("LANG=C", "--help");
    const testing::Outcome japanese = runIn("LANG=ja_JP.UTF-8", "--help");
    EXPECT_EQ(english.status, 0);
    EXPECT_EQ(japanese.status, 0);
    EXPECT_TRUE(english.output.starts_with("Usage: korvane-batch [OPTIONS]")) << english.output;
    EXPECT_TRUE(japanese.output.starts_with("使い方: korvane-batch")) << japanese.output;
    // Every option is there, each with a translated description.
    for (const char* option : {"--mu-picture FILE    mu のグラフ", "--chains K           K 本のチェーン",
                               "--                   オプションの終わり"})
        EXPECT_NE(japanese.output.find(option), std::string::npos) << option;
    // A piece of English wording left in the Japanese help would betray an option whose
    // description fell back to the original.
    EXPECT_EQ(japanese.output.find("also save"), std::string::npos) << japanese.output;
}

// gettext takes the language as the system's tools do: LANGUAGE first, unless the messages'
// locale is C; then LC_ALL, LC_MESSAGES, LANG.
TEST(KorvaneBatchLanguage, LanguageIsChosenAsGettextChoosesIt)
{
    ASSERT_TRUE(localeExists("ja_JP.UTF-8"));
    ASSERT_TRUE(localeExists("de_DE.UTF-8"));
    struct Case {
        const char* settings;
        bool japanese;
    };
    // In "LANGUAGE=fr:ja" the list is tried in order, so Japanese is expected once French yields
    // nothing. German alone must end in the English text. "LANGUAGE=ja LC_ALL=C" is false because
    // the C locale switches LANGUAGE off.
    const Case cases[] = {
        {"LANG=ja_JP.UTF-8", true},
        {"LANG=C LC_MESSAGES=ja_JP.UTF-8", true},
        {"LC_MESSAGES=C LANG=ja_JP.UTF-8", false},
        {"LC_ALL=C LC_MESSAGES=ja_JP.UTF-8", false},
        {"LANGUAGE=ja LANG=de_DE.UTF-8", true},
        {"LANGUAGE=ja LC_ALL=C", false},
        {"LANGUAGE=fr:ja LANG=en_US.UTF-8", true},
        {"LANG=de_DE.UTF-8", false},
        {"LANG=ja_JP.UTF-8 LANGUAGE=en", false},
    };
    for (const Case& c : cases) {
        // The value x is no number, so the run ends with a usage error whose wording shows the
        // language chosen.
        const testing::Outcome run = runIn(c.settings, "--chains x a b");
        EXPECT_EQ(run.status, 2);
        // Both sides are truth values, so a Japanese message where none is due fails as well as a
        // missing one.
        EXPECT_EQ(run.output.find("--chains の値") != std::string::npos, c.japanese) << c.settings << run.output;
    }
}

TEST(KorvaneBatchLanguage, ReportIsTheSameInEveryLocale)
{
    TempDir dir;
    const std::string english = dir.file("english.txt");
    // This run gives the bytes that every later run must repeat. The data path stays the same
    // throughout, as the report names its data file.
    ASSERT_EQ(runIn("LC_ALL=C", quoted(exampleFile) + " " + quoted(english)).status, 0);
    const std::string expected = testing::readBytes(english);
    ASSERT_FALSE(expected.empty());
    for (const char* settings :
         {"LC_ALL=C.UTF-8", "LC_ALL=en_US.UTF-8", "LC_ALL=ja_JP.UTF-8", "LANG=ja_JP.UTF-8",
          "LC_MESSAGES=C", "LC_MESSAGES=C.UTF-8", "LC_MESSAGES=en_US.UTF-8",
          "LC_MESSAGES=ja_JP.UTF-8", "LC_MESSAGES=de_DE.UTF-8", "LANGUAGE=ja LC_MESSAGES=de_DE.UTF-8"}) {
        // Takes what follows the last equals sign: "LANGUAGE=ja LC_MESSAGES=de_DE.UTF-8" gives
        // "de_DE.UTF-8", the locale that must be installed, while "ja" is only a language.
        const std::string locale = std::string(settings).substr(std::string(settings).rfind('=') + 1);
        ASSERT_TRUE(localeExists(locale));
        const std::string report = dir.file("report.txt");
        const testing::Outcome run = runIn(settings, quoted(exampleFile) + " " + quoted(report));
        EXPECT_EQ(run.status, 0) << settings << run.output;
        // Compared inside EXPECT_TRUE, so a difference prints the settings and not two whole
        // reports.
        EXPECT_TRUE(testing::readBytes(report) == expected) << settings;
    }
}

} // namespace
} // namespace Korvane
