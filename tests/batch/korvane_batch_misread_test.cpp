// korvane-batch under several regional settings: a number whose group separators do not
// part groups of three is read as before, but said so once, before anything is written.
#include "batch_program.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <locale.h>

#include <filesystem>
#include <string>

namespace Korvane {
namespace {

using testing::quoted;
using testing::TempDir;

// Feeds korvane-batch small data files under many regional settings and checks the exact warning,
// or the silence, on standard error. runUnder sets the number format through LANG while holding
// messages in English, and keeps the two output streams apart; warning builds the one line
// expected. The first test covers which locale and spelling call for a warning, the second how the
// same finding appears in the JSON summary.
const std::string exampleFile = std::string(KORVANE_SOURCE_DIR) + "/examples/sample-data.txt";

// Returns a plain bool, so the caller can record a failure for one locale and still go on with the
// others.
bool localeInstalled(const std::string& name)
{
    const locale_t loc = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        return false;
    freelocale(loc);
    return true;
}

// runUnder fills this by position, so the order of the fields matters.
struct BatchRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Numbers under `locale`, messages in English.
BatchRun runUnder(const std::string& locale, const std::string& arguments, const TempDir& dir)
{
    const std::string errFile = dir.file("stderr.txt");
    // An empty LC_ALL or LANGUAGE counts as unset, which lets LANG decide the number format and
    // LC_MESSAGES the language. With LC_ALL filled, the two could not differ.
    const testing::Outcome run = testing::runShell(
        "env LANGUAGE= LC_ALL= LANG=" + locale + " LC_MESSAGES=C.UTF-8 " KORVANE_BINARY_DIR
        "/batch/korvane-batch " + arguments + " 2>" + quoted(errFile));
    return {run.status, run.output, testing::readBytes(errFile)};
}

std::string warning(const std::string& file, const std::string& where)
{
    return "korvane-batch: warning: " + file + ": " + where +
           " separates groups of digits in this number format\n";
}

TEST(KorvaneBatchMisreading, WarnsOnceOfTheFirstOddlyGroupedNumber)
{
    TempDir dir;
    const std::string commas = dir.file("commas.txt");
    testing::writeBytes(commas, "h\r\n/\r\n52.5\r\n51,26\r\n1,5\r\n49\r\n/\r\n");
    const std::string oneFive = dir.file("one-five.txt");
    testing::writeBytes(oneFive, "/\n1,5\n50\n52\n/\n");
    const std::string thousands = dir.file("thousands.txt");
    testing::writeBytes(thousands, "/\n1,234\n1,250.5\n-1,100\n/\n");
    const std::string german = dir.file("german.txt");
    // In German the comma is the decimal sign and the point the separator, so 51,26 is a plain
    // decimal and 1.234,5 has a proper group of three.
    testing::writeBytes(german, "/\n51,26\n52,5\n1.234,5\n/\n");
    // Each locale's own group separator, and the spelling people type for it; UTF-8 files
    // say so by their byte-order mark, and U+2019 is 0x81 0x66 in Shift-JIS.
    const std::string french = dir.file("french.txt");
    testing::writeBytes(french, "\xEF\xBB\xBF/\n5\u202F126\n5\u00A0127,5\n5\u202F130\n/\n");
    const std::string swiss = dir.file("swiss.txt");
    // The literal is split after \x66 because a hexadecimal escape takes in every hex digit that
    // follows, and would swallow the 126.
    testing::writeBytes(swiss, "/\n5\x81\x66" "126\n5'127.5\n5\x81\x66" "130\n/\n");
    const std::string lakhs = dir.file("lakhs.txt");
    // Indian grouping has three digits at the right and pairs before them: 1,00,000 is a hundred
    // thousand. The same file is therefore silent under en_IN and hi_IN but draws a warning under
    // en_US.
    testing::writeBytes(lakhs, "/\n1,00,000\n1,20,500.5\n99,000\n/\n");
    struct Case {
        std::string locale;
        std::string data;
        std::string err; // the whole of standard error
    };
    const Case cases[] = {
        {"C.UTF-8", commas, warning(commas, "line 4: \"51,26\" was read as 5126, since \",\"")},
        {"ja_JP.UTF-8", commas, warning(commas, "line 4: \"51,26\" was read as 5126, since \",\"")},
        {"en_US.UTF-8", oneFive, warning(oneFive, "line 2: \"1,5\" was read as 15, since \",\"")},
        {"de_DE.UTF-8", exampleFile,
         warning(exampleFile, "line 6: \"51.26\" was read as 5126, since \".\"")},
        {"de_DE.UTF-8", german, ""},
        {"C", exampleFile, ""},
        {"C.UTF-8", exampleFile, ""},
        {"ja_JP.UTF-8", exampleFile, ""},
        {"C.UTF-8", thousands, ""},
        {"fr_FR.UTF-8", french, ""},
        {"de_CH.UTF-8", swiss, ""},
        {"en_IN.UTF-8", lakhs, ""},
        {"hi_IN.UTF-8", lakhs, ""},
        {"en_US.UTF-8", lakhs, warning(lakhs, "line 2: \"1,00,000\" was read as 1e+05, since \",\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale + " " + c.data);
        // A missing locale fails the test, yet the remaining cases still run.
        if (!localeInstalled(c.locale)) {
            ADD_FAILURE() << c.locale << " is not installed; scripts/install-deps test makes it";
            continue;
        }
        const std::string report = dir.file("report.txt");
        // The path is shared by all cases; without the removal, a report from an earlier case
        // would satisfy the check for existence below.
        std::filesystem::remove(report);
        const BatchRun run = runUnder(c.locale, quoted(c.data) + " " + quoted(report), dir);
        EXPECT_EQ(run.status, 0);
        // Equality with the whole stream also catches a second warning or any stray message.
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, report + " was saved.\n");
        EXPECT_TRUE(std::filesystem::exists(report));
    }
}

// The warning comes before anything is saved, and the summary holds it as data.
TEST(KorvaneBatchMisreading, TheSummaryListsTheWarning)
{
    TempDir dir;
    const std::string data = dir.file("d.txt");
    testing::writeBytes(data, "/\r\n52.5\r\n1,5\r\n 51,26\t\r\n49\r\n/\r\n");
    const std::string report = dir.file("report.txt");
    const BatchRun run = runUnder("C.UTF-8", "--summary - " + quoted(data) + " " + quoted(report), dir);
    ASSERT_EQ(run.status, 0) << run.err;
    // With the summary on standard output, the note that the report was saved moves to standard
    // error, where it must follow the warning.
    EXPECT_EQ(run.err, warning(data, "line 3: \"1,5\" was read as 15, since \",\"") + report +
                           " was saved.\n");
    const nlohmann::json s = nlohmann::json::parse(run.out);
    EXPECT_EQ(s["warnings"], nlohmann::json::parse(R"([{"kind": "misread_number", "line": 3,
        "text": "1,5", "read_as": 15, "group_separator": ","}])"));

    const BatchRun plain = runUnder("C.UTF-8", "--summary - " + quoted(exampleFile) + " " + quoted(report), dir);
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Without a warning the key itself is absent; it is not an empty array.
    EXPECT_FALSE(nlohmann::json::parse(plain.out).contains("warnings"));
}

} // namespace
} // namespace Korvane
