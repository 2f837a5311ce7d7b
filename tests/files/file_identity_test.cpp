/*
 * Checks the search for outputs that would overwrite an input or each other. The fixture builds a
 * small folder for each test, and its clash() hands one input and two outputs to findOutputClash,
 * which returns nothing or a sentence naming the two that meet. Existing files are reached through
 * other spellings and links, new ones are matched by folder and name. For names that differ in
 * case or Unicode form, mayFoldToOne judges the names alone, while folderTakesForOne asks about a
 * given folder and must leave no entry behind in it.
 */
#include "files/file_identity.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "files/name_folding.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;

// Data file d.txt in a folder that also holds sub/ and the links to both.
class FileIdentity : public ::testing::Test {
protected:
    // This makes six entries in the folder. The tests that look for forgotten probes compare with
    // that number, so an entry added here changes them too.
    void SetUp() override
    {
        testing::writeBytes(file("d.txt"), "data\n");
        fs::create_directory(dir_.path() / "sub");
        fs::create_symlink("d.txt", dir_.path() / "link.txt");
        fs::create_hard_link(dir_.path() / "d.txt", dir_.path() / "hard.txt");
        fs::create_directory_symlink("sub", dir_.path() / "sublink");
        // The target does not exist: opening this link for writing would create nowhere.txt.
        fs::create_symlink("nowhere.txt", dir_.path() / "dangling.txt");
    }

    std::string file(const std::string& name) const { return dir_.file(name); }

    // An empty picture path stands for no picture and must not match anything.
    std::optional<std::string> clash(const std::string& data, const std::string& report,
                                     const std::string& picture = {}) const
    {
        const NamedPath inputs[] = {{"the data file", data}};
        const NamedPath outputs[] = {{"the report file", report}, {"the picture", picture}};
        return findOutputClash(inputs, outputs);
    }

    testing::TempDir dir_;
};

TEST_F(FileIdentity, CatchesEverySpellingOfOneFile)
{
    const std::string data = file("d.txt");
    const std::string sameFile[] = {
        data,
        dir_.path().string() + "/./d.txt",
        dir_.path().string() + "/sub/../d.txt",
        file("link.txt"),
        file("hard.txt"),
        file("sublink/../d.txt"), // ".." of a linked folder is its target's parent
    };
    for (const std::string& report : sameFile) {
        const auto found = clash(data, report);
        ASSERT_TRUE(found) << report;
        // The message repeats the paths as they were given, not as they were resolved.
        EXPECT_EQ(*found, "the report file " + report + " is the same file as the data file " + data);
    }
}

TEST_F(FileIdentity, CatchesNewFilesByFolderAndName)
{
    const std::string data = file("d.txt");
    const struct {
        std::string report, picture;
        bool same;
    } cases[] = {
        {file("new.txt"), file("./new.txt"), true},
        {file("sub/new.txt"), file("sublink/new.txt"), true},
        {file("nowhere.txt"), file("dangling.txt"), true}, // the link makes the file it names
        {file("new.txt"), file("sub/new.txt"), false},
        {file("new.txt"), file("new.bmp"), false},
    };
    for (const auto& c : cases) {
        const auto found = clash(data, c.report, c.picture);
        EXPECT_EQ(found.has_value(), c.same) << c.report << " " << c.picture;
        if (found) {
            // The outputs are compared with each other too; the later one in the list is named
            // first.
            EXPECT_EQ(*found, "the picture " + c.picture + " is the same file as the report file " + c.report);
        }
    }
}

TEST_F(FileIdentity, LetsOutputsShareACharacterDeviceButNotTheInput)
{
    // Output to a character device replaces nothing, so two outputs may share it. An input on the
    // same device still counts as a clash.
    EXPECT_FALSE(clash(file("d.txt"), "/dev/null", "/dev/null"));
    EXPECT_TRUE(clash("/dev/null", file("r.txt"), "/dev/null"));
    EXPECT_FALSE(clash(file("d.txt"), file("r.txt"))); // and no picture at all
}

TEST_F(FileIdentity, AnOutputGivenByItsDescriptorIsTheFileOpenOnIt)
{
    const int fd = ::open(file("d.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const NamedPath inputs[] = {{"the data file", file("d.txt")}};
    // The path "-" leads to no file here, so the match can only come from the descriptor, which is
    // open on d.txt.
    const NamedPath outputs[] = {{"the report file", file("r.txt")}, {"the summary file", "-", fd}};
    const auto found = findOutputClash(inputs, outputs);
    ::close(fd);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "the summary file - is the same file as the data file " + file("d.txt"));
}

TEST(NameFolding, NamesThatAFileSystemMayTakeForOne)
{
    // The literal with \x9F is split before its "e" because a hex escape takes in every hex digit
    // that follows. As an example of the trimming, "S.JSON . ." loses its dots and spaces at the
    // end, becomes "S.JSON", and then differs from "s.json" in case alone.
    const struct {
        const char* a;
        const char* b;
        bool one;
    } cases[] = {
        {"r.txt", "R.TXT", true},
        {"caf\xC3\xA9.txt", "cafe\xCC\x81.txt", true}, // composed and decomposed
        {"\xE3\x83\x87.txt", "\xE3\x83\x86\xE3\x82\x99.txt", true}, // デ and テ with its mark
        {"stra\xC3\x9F" "e", "STRASSE", true},
        {"r.txt", "r.txt.bak", false},
        {"s.json", "s.json.", true}, // vfat and SMB drop the dots and spaces at the end
        {"s.json", "S.JSON . .", true},
        {"s.json", ".s.json", false},
        {"s. json", "s.json", false},
        {"\xFF.txt", "\xFE.txt", true}, // no UTF-8: left for the folder to answer
        {"a", "b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mayFoldToOne(c.a, c.b), c.one) << c.a << " " << c.b;
}

TEST_F(FileIdentity, AFolderWhereCaseCountsKeepsTwoSpellingsApartAndLeavesNothing)
{
    EXPECT_FALSE(folderTakesForOne(dir_.path().string() + "/", "new.txt", "NEW.TXT"));
    const auto found = clash(file("d.txt"), file("new.txt"), file("NEW.TXT"));
    // The message is evaluated only when the expectation fails, which is when found holds a value
    // to print.
    EXPECT_FALSE(found) << *found;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 6);
}

// Names too long for a hidden probe beside them are asked about by themselves, never
// taken for one because the probe did not fit.
TEST_F(FileIdentity, NamesAsLongAsTheFolderAllowsAreAskedAboutByThemselves)
{
    const long limit = ::pathconf(dir_.path().c_str(), _PC_NAME_MAX);
    // This also stops at the -1 that pathconf gives for a failure or for no limit, before the
    // subtraction below.
    ASSERT_GT(limit, 20);
    // With a limit of 255 the lengths are 245 and 255: the first leaves 10 bytes for anything a
    // probe adds to the name, the second none.
    for (const std::size_t length : {static_cast<std::size_t>(limit) - 10, static_cast<std::size_t>(limit)}) {
        SCOPED_TRACE(length);
        const std::string lower(length, 'a');
        std::string upper = lower;
        upper.front() = 'A';
        EXPECT_FALSE(folderTakesForOne(dir_.path().string() + "/", lower, upper));
        const auto found = clash(file("d.txt"), file(lower), file(upper));
        EXPECT_FALSE(found) << *found;
        testing::writeBytes(file(lower), "there\n"); // an existing file is only looked at
        EXPECT_FALSE(folderTakesForOne(dir_.path().string() + "/", lower, upper));
        // The same name given twice must be taken for one, so the answers above are not simply a
        // constant false.
        EXPECT_TRUE(folderTakesForOne(dir_.path().string() + "/", lower, lower));
        EXPECT_EQ(testing::readBytes(file(lower)), "there\n");
        // Removed so that the count below is six again and the second length also starts with
        // neither name there.
        fs::remove(file(lower));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 6);
    }
}

} // namespace
} // namespace Korvane
