// korvane-batch never writes over its data or another output, and never destroys a report
// it fails to replace.
#include "batch_program.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using testing::hiddenFiles;
using testing::Outcome;
using testing::quoted;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// Holds 48 observations, as the expected "n = 48" relies on. Tests that aim an output at the data
// work on a copy.
const std::string exampleFile = std::string(KORVANE_SOURCE_DIR) + "/examples/sample-data.txt";

// Every entry of a folder, hidden ones included, with its kind and bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    // Keyed by name, so two snapshots compare with == whatever order the folder lists its entries
    // in. Folders inside it are recorded but not entered.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Links are asked about first, because the other questions follow them: a link to the data
        // would pass for a plain file, and a link replaced by a copy would go unnoticed. A FIFO
        // must never get to readBytes, which would wait for a writer.
        if (entry.is_symlink())
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_fifo())
            entries[name] = "fifo";
        else if (entry.is_directory())
            entries[name] = "folder";
        else
            entries[name] = readBytes(entry.path().string());
    }
    return entries;
}

// Observations enough for a report of about 20 bytes each.
std::string manyObservations(int n, int seed = 0)
{
    // A data file is a heading, a "/" line, the values one to a line, and a closing "/" line.
    std::string bytes = "generated\r\n/\r\n";
    char line[32];
    for (int i = 0; i < n; ++i) {
        // With seed 0 the values begin 50.000, 51.037, 52.074; with seed 1 they begin 51.001,
        // 52.038. The seed so changes the values but not their length of 8 bytes with the line
        // end. At the 2,000,000 values used below, i * 37 is 74 million and fits an int.
        const int k = std::snprintf(line, sizeof line, "%d.%03d\r\n", 50 + (i + seed) % 7, (i * 37 + seed) % 1000);
        bytes.append(line, static_cast<std::size_t>(k));
    }
    return bytes + "/\r\n";
}

// Each row gets a fresh folder holding a data file, an earlier report and several other ways to
// reach them, and runs the program from inside it with relative names.
TEST(KorvaneBatchFiles, NoOutputIsTheDataFileOrAnotherOutput)
{
    struct Case {
        const char* name;
        std::string arguments; // run in the folder
        int status;
        std::string message;               // a part of the output
        // Compared as a whole and in this order, so an extra line fails as a missing one does.
        std::vector<std::string> saved;    // "was saved." lines, in order
        // Everything not listed here must be the same before and after, which is how "nothing was
        // written" is put to the test.
        std::vector<std::string> written;  // entries that may change
        bool pictures = false;             // needs a build that writes pictures
    };
    const std::string refused = "; nothing was written";
    // Messages name the data file as it was given.
    const std::string sameAsData = " is the same file as the data file d.txt";
    // The links and the ".." path have names unlike the data's, so comparing texts would not find
    // them. In the row with two pictures no p.bmp exists yet: two outputs must be told to be one
    // even before there is a file to look at.
    const Case cases[] = {
        {"same name", "d.txt d.txt", 1, "the report file d.txt" + sameAsData + refused, {}, {}},
        {"./", "d.txt ./d.txt", 1, "the report file ./d.txt" + sameAsData + refused, {}, {}},
        {"..", "d.txt sub/../d.txt", 1, "the report file sub/../d.txt" + sameAsData + refused, {}, {}},
        {"symbolic link", "d.txt link.txt", 1, "the report file link.txt" + sameAsData + refused, {}, {}},
        {"hard link", "d.txt hard.txt", 1, "the report file hard.txt" + sameAsData + refused, {}, {}},
        {"picture is data", "--sgm-picture data.bmp d.txt new.txt", 1,
         "the sgm picture data.bmp" + sameAsData + refused, {}, {}, true},
        {"picture is report", "--mu-picture report.png d.txt r.txt", 1,
         "the mu picture report.png is the same file as the report file r.txt" + refused, {}, {}, true},
        {"mu picture is sgm picture", "--mu-picture p.bmp --sgm-picture ./p.bmp d.txt r.txt", 1,
         "the sgm picture ./p.bmp is the same file as the mu picture p.bmp" + refused, {}, {}, true},
        {"FIFO without a reader", "d.txt fifo", 1,
         "cannot create the report file fifo: it is a FIFO that no program is reading from", {}, {}},
        {"/dev/null as a picture", "--mu-picture /dev/null d.txt new.txt", 0, "",
         {"/dev/null", "new.txt"}, {"new.txt"}, true},
    };
    for (const Case& c : cases) {
#ifndef KORVANE_TEST_PICTURES
        // A build without pictures would refuse these options for another reason.
        if (c.pictures)
            continue;
#endif
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::copy_file(exampleFile, dir.path() / "d.txt");
        // Old bytes to lose: a run that merely truncated the report would show in the snapshot.
        writeBytes(dir.file("r.txt"), "an earlier report\r\n");
        fs::create_directory(dir.path() / "sub");
        fs::create_symlink("d.txt", dir.path() / "link.txt");
        // Links with a picture's ending: a picture name must have one.
        fs::create_symlink("d.txt", dir.path() / "data.bmp");
        fs::create_symlink("r.txt", dir.path() / "report.png");
        fs::create_hard_link(dir.path() / "d.txt", dir.path() / "hard.txt");
        // Nobody reads from it, so simply opening it for writing would block for good; the timeout
        // in the command guards against that.
        ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
        const std::string& message = c.message;
        // Not const, since entries that may change are taken out of both snapshots before they are
        // compared.
        auto before = snapshot(dir.path());

        // A hanging run ends after a while instead of stopping the suite.
        const Outcome run = testing::runShell("cd " + quoted(dir.path().string()) + " && timeout 60 " +
                                                testing::batchCommand() + " " + c.arguments + " 2>&1");
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
        std::string savedLines;
        for (const std::string& name : c.saved)
            savedLines += name + " was saved.\n";
        std::string printed;
        // Collects the lines that end in " was saved.", which is 11 characters. For "new.txt was
        // saved." the line end is at 18, so positions 7 to 17 are compared. The check of end >= 11
        // keeps the subtraction from wrapping around on a short first line.
        for (std::size_t at = 0, end; (end = run.output.find('\n', at)) != std::string::npos; at = end + 1)
            if (end >= 11 && run.output.compare(end - 11, 11, " was saved.") == 0)
                printed += run.output.substr(at, end + 1 - at);
        EXPECT_EQ(printed, savedLines);

        auto after = snapshot(dir.path());
        for (const std::string& name : c.written) {
            // erase returns how many entries went, so an output that was never made fails here.
            EXPECT_TRUE(after.erase(name)) << name;
            before.erase(name);
        }
        EXPECT_EQ(after, before);
        // Had the picture been put in place by a rename, a run as root would have turned the
        // device into a plain file.
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
}

// The example file's report, as the program writes it for the data file at `data`.
std::string exampleReport(const fs::path& data)
{
    // The stored report has a placeholder where the data file's path goes, since that differs from
    // run to run.
    std::string report = readBytes(std::string(KORVANE_SOURCE_DIR) + "/tests/batch/sample-data-report.txt");
    const std::string placeholder = "@DATA_FILE@";
    // The program writes the path with links and dots resolved, hence canonical; the data file
    // must therefore exist when this is called. Only the first placeholder is filled in.
    report.replace(report.find(placeholder), placeholder.size(), fs::canonical(data).string());
    return report;
}

// A file system mounted on a folder while it lives, where the system lets this process mount.
class Mount {
public:
    // A refused mount is no error here: mounted() tells of it, and the tests then skip what needs
    // it. The target folder must exist already.
    Mount(const char* source, const fs::path& target, const char* type, unsigned long flags, const char* data)
        : target_(target), mounted_(::mount(source, target.c_str(), type, flags, data) == 0)
    {
    }
    // Declare a Mount after the TempDir that holds its folder, so that it is unmounted before the
    // folder is deleted.
    ~Mount()
    {
        if (mounted_)
            ::umount(target_.c_str());
    }
    // A copy would unmount a second time. Functions can still return a Mount, as the result is
    // built directly in the caller's variable.
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path target_;
    bool mounted_;
};

// LSAN_OPTIONS with its suppressions file copied into `folder`, as a shell assignment for a
// run as another user, who may not read the clone; empty when there is none.
std::string leakOptionsReadableIn(const fs::path& folder)
{
    // The variable is a list of settings separated by colons; only the path after "suppressions="
    // is changed, and the other settings are kept.
    const char* options = std::getenv("LSAN_OPTIONS");
    std::string text = options ? options : "";
    const auto at = text.find("suppressions=");
    if (at == std::string::npos)
        return "";
    // In "suppressions=/a/l.supp:x=1" the path runs from 13 up to the colon at 22. Without a colon
    // it runs to the end of the text.
    const auto from = at + std::string_view("suppressions=").size();
    const auto to = text.find(':', from);
    const fs::path copy = folder / "lsan.supp";
    fs::copy_file(text.substr(from, to == std::string::npos ? std::string::npos : to - from), copy);
    // The copy may be readable to its owner alone, as the original may be, and the other user has
    // to read it.
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    text.replace(from, to == std::string::npos ? std::string::npos : to - from, copy.string());
    // Ends in a space so that it can stand straight in front of the program's name, after env.
    return "LSAN_OPTIONS=" + testing::quoted(text) + " ";
}

// One folder mounted on another.
Mount bindMount(const fs::path& from, const fs::path& to)
{
    // A bind mount shows the same files under a second path; the type and the data mean nothing to
    // it, hence the null pointers.
    return Mount(from.c_str(), to, nullptr, MS_BIND, nullptr);
}

// A small tmpfs over a new folder.
Mount smallDisk(const fs::path& folder)
{
    // 64 kB is far less than the report of about 400 kB that is later written to it. The folder
    // must not exist yet.
    fs::create_directory(folder);
    return Mount("tmpfs", folder, "tmpfs", 0, "size=64k");
}

// The rows are whole shell commands, because many of them depend on how the shell opened or closed
// the standard descriptors before the program began.
TEST(KorvaneBatchFiles, EveryOutputIsToldApartByWhatItIsAndWrittenWhereItBelongs)
{
    // What a row needs of the system or the build. It chooses the set-up in the loop below, or
    // leads to the row being skipped.
    enum class Needs { nothing, bindMount, noNewFile, stickyFolder, preload, pictures };
    // What a file that changes must hold afterwards.
    enum class Holds { report, earlierThenReport, nothing, summary, table };
    struct Case {
        const char* name;
        // The first capital B is replaced by the program with its prefix, so no other B may stand
        // before it.
        std::string command; // shell words run in the folder; B stands for the program
        int status;
        std::string message; // a part of what the program said
        // A file not named here must stay byte for byte as it was.
        std::map<std::string, Holds> changed;
        // Last and with a default, so that the many plain rows can leave it out.
        Needs needs = Needs::nothing;
    };
    const std::string refused = "; nothing was written";
    // Status 2 is for a wrong command line, 1 for a run that was refused or failed, 0 for success.
    // "1<>d2.txt" opens the data on standard output without emptying it, unlike ">", so the
    // program meets intact data that it could still write over. In the row where - and /dev/stdout
    // are one file, out.json exists but is empty, since the shell made it before the program
    // refused.
    const Case cases[] = {
        {"/dev/stdout appended to", "B d.txt /dev/stdout >> all.txt", 0, "/dev/stdout was saved.",
         {{"all.txt", Holds::earlierThenReport}}},
        {"/proc/self/fd/N appended to", "B d.txt /proc/self/fd/3 3>> all.txt", 0,
         "/proc/self/fd/3 was saved.", {{"all.txt", Holds::earlierThenReport}}},
        {"/dev/fd/1 on a new file", "B d.txt /dev/fd/1 > new.txt", 0, "/dev/fd/1 was saved.",
         {{"new.txt", Holds::report}}},
        {"a descriptor open for reading", "B d.txt /dev/fd/3 3< all.txt", 1,
         "cannot create the report file /dev/fd/3: its descriptor 3 is open for reading only", {}},
        {"- and /dev/stdout one file", "B --summary - d.txt /dev/stdout > out.json", 1,
         "the summary file - is the same file as the report file /dev/stdout" + refused,
         {{"out.json", Holds::nothing}}},
        {"- on the data file", "B --summary - d2.txt r.txt 1<>d2.txt", 1,
         "the summary file - is the same file as the data file d2.txt" + refused, {}},
        {"- on a file of its own", "B --summary - d.txt r.txt > out.json", 0, "r.txt was saved.",
         {{"out.json", Holds::summary}, {"r.txt", Holds::report}}},
        {"one new file through a bind mount", "B --summary b/s.json d.txt a/s.json", 1,
         "the summary file b/s.json is the same file as the report file a/s.json" + refused, {},
         Needs::bindMount},
        {"names that differ in case where case counts", "B --summary R.TXT d.txt r.txt", 0,
         "R.TXT was saved.", {{"r.txt", Holds::report}, {"R.TXT", Holds::summary}}},
        {"names that differ in case, both new", "B --summary S.JSON d.txt s.json", 0,
         "S.JSON was saved.", {{"s.json", Holds::report}, {"S.JSON", Holds::summary}}},
        {"standard error closed", "B d.txt r.txt 2>&-", 0, "r.txt was saved.",
         {{"r.txt", Holds::report}}},
        {"every standard descriptor closed", "B d.txt r.txt <&- >&- 2>&-", 0, "",
         {{"r.txt", Holds::report}}},
        {"an empty data file name", "B '' r.txt", 2, "DATA_FILE needs a file name, not an empty text", {}},
        {"an empty report file name", "B d.txt ''", 2, "REPORT_FILE needs a file name, not an empty text", {}},
        {"\"was saved.\" on a full standard output", "B d.txt r.txt > /dev/full", 1,
         "cannot write \"r.txt was saved.\" to standard output: No space left on device",
         {{"r.txt", Holds::report}}},
        {"a file's name ending in a slash", "B d.txt r.txt/", 1,
         "cannot create the report file r.txt/: Not a directory", {}},
        {"a name longer than the folder takes", "B d.txt " + std::string(256, 'n'), 1,
         "cannot create the report file " + std::string(256, 'n') + ": File name too long", {}},
        {"a folder that takes no new file", "B d.txt r.txt", 0, "r.txt was saved.",
         {{"r.txt", Holds::report}}, Needs::noNewFile},
        {"a folder that takes no new file, and a refused data file", "B all.txt r.txt", 1,
         "no separator line", {}, Needs::noNewFile},
        {"another user's file that may be written, in a sticky folder", "B d.txt r.txt", 0,
         "r.txt was saved.", {{"r.txt", Holds::report}}, Needs::stickyFolder},
        {"a folder's fsync failing after the rename", "B --summary s.json d.txt r.txt", 1,
         "the report file r.txt was saved, but the system then reported: Input/output error",
         {{"r.txt", Holds::report}, {"s.json", Holds::summary}}, Needs::preload},
        // Standard output is an output: the table and the "was saved." lines go there.
        {"--table on the data file", "B --table d2.txt r.txt 1<>d2.txt", 1,
         "standard output - is the same file as the data file d2.txt" + refused, {}},
        {"--table appended to the data file", "B --table d2.txt r.txt >>d2.txt", 1,
         "standard output - is the same file as the data file d2.txt" + refused, {}},
        {"--table appended to the report it replaces", "B --table d.txt r.txt >>r.txt", 1,
         "the report file r.txt is the same file as standard output -" + refused, {}},
        {"\"was saved.\" on the data file", "B d2.txt r.txt 1<>d2.txt", 1,
         "standard output - is the same file as the data file d2.txt" + refused, {}},
        // Standard error on a file of the run: no message may be written into it, so none is.
        {"standard error on the data file", "B d2.txt r.txt 2<>d2.txt", 1, "", {}},
        {"standard error appended to the report it replaces", "B d.txt r.txt 2>>r.txt", 1, "", {}},
        {"standard error on the data file, with a warning to give", "B --chains 4 d2.txt r.txt 2<>d2.txt", 1, "",
         {}},
        {"--table on a file of its own", "B --table d.txt r.txt >table.txt", 0, "r.txt was saved.",
         {{"table.txt", Holds::table}, {"r.txt", Holds::report}}},
        {"--table on a closed standard output", "B --table d.txt r.txt >&-", 1,
         "standard output is closed, so the table cannot go there" + refused, {}},
        {"--summary - on a closed standard output", "B --summary - d.txt r.txt >&-", 1,
         "standard output is closed, so the summary cannot go there" + refused, {}},
        {"/dev/stdout on a closed standard output", "B d.txt /dev/stdout >&-", 1,
         "standard output is closed, so the report file /dev/stdout cannot go there" + refused, {}},
        {"a picture through /dev/stdout", "B --mu-picture /dev/stdout d.txt r.txt > m.bmp", 0,
         "/dev/stdout was saved.", {{"r.txt", Holds::report}, {"m.bmp", Holds::nothing}},
         Needs::pictures},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
#ifndef KORVANE_TEST_PICTURES
        if (c.needs == Needs::pictures)
            continue;
#endif
#ifdef __SANITIZE_ADDRESS__
        if (c.needs == Needs::preload)
            continue; // the sanitizer's runtime must be the first library
#endif
        // Root may make a file in any folder: that run is another user's, who owns the report.
        const bool asAnotherUser = c.needs == Needs::noNewFile && ::geteuid() == 0;
        // That user must reach the program and the files wherever the clone and $TMPDIR are,
        // perhaps in folders that only their owner may enter: so all of it goes to /tmp.
        TempDir dir = asAnotherUser ? TempDir("/tmp") : TempDir();
        // One level down, so that the copies of the program and of the suppressions made beside it
        // do not show in the snapshots.
        const fs::path folder = dir.path() / "f";
        fs::create_directories(folder / "a");
        fs::create_directories(folder / "b");
        fs::copy_file(exampleFile, folder / "d.txt");
        // A second data file for the rows that open a descriptor on their data; the expected
        // report is chosen further down by whether the command names it.
        fs::copy_file(exampleFile, folder / "d2.txt");
        writeBytes((folder / "r.txt").string(), "an earlier report\r\n");
        writeBytes((folder / "all.txt").string(), "earlier\n");
        // Tried for every row but required by one only; elsewhere an unmounted b is just an empty
        // folder. It is declared after dir, so it is unmounted before the folder is deleted.
        const Mount bind = bindMount(folder / "a", folder / "b");
        if (c.needs == Needs::bindMount && !bind.mounted()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": no bind mount here\n";
            continue;
        }
        // Starts with env, so prefixes such as setpriv or another env can simply be put in front.
        std::string program = testing::batchCommand() + " --quiet";
        // Set through env inside the command, so that the shell and timeout run without the
        // library.
        if (c.needs == Needs::preload)
            program = "env LD_PRELOAD=" + quoted(KORVANE_FAILING_FOLDER_SYNC) + " " + program;
        if (asAnotherUser) {
            // The other user may be unable to enter the build folder, so the program is copied to
            // where it can be run.
            const fs::path copy = dir.path() / "korvane-batch";
            fs::copy_file(std::string(KORVANE_BINARY_DIR) + "/batch/korvane-batch", copy);
            const auto readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec;
            // Others may read and enter but not write, so the run cannot make a new file in the
            // folder. The earlier report is left out, as its owner changes next.
            for (const fs::path& p : {dir.path(), folder, copy, folder / "d.txt", folder / "all.txt"})
                fs::permissions(p, readable);
            // Owning the report lets that user write into it, in a folder where it could not put a
            // new one in its place.
            ASSERT_EQ(::chown((folder / "r.txt").c_str(), 65534, 65534), 0);
            // The groups are cleared as well, or those of root might still open what the user may
            // not.
            const std::string user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
            const std::string reach = user + "sh -c " +
                                      quoted("cd " + folder.string() + " && test -r d.txt && test -x " + copy.string());
            // Tried before the real run: if the user cannot even reach the files, the row is
            // skipped instead of blaming the program.
            if (testing::runShell(reach + " 2>&1").status != 0) {
                std::cout << "[ SKIPPED  ] " << c.name << ": user 65534 cannot enter " << folder
                          << " or run a program there\n";
                continue;
            }
            // Built anew rather than from batchCommand, which names the program in the build
            // folder, but with the same language settings.
            program = user + "env -u LANGUAGE LC_ALL=C.UTF-8 " + leakOptionsReadableIn(dir.path()) +
                      quoted(copy.string()) + " --quiet";
        } else if (c.needs == Needs::noNewFile) {
            // For an ordinary user it is enough to take away the folder's write permission; it is
            // given back after the run.
            fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
        }
        if (c.needs == Needs::stickyFolder) {
            // The folder and the report are root's; the run is another user's, who may write
            // the report but not rename over it.
            if (::geteuid() != 0) {
                std::cout << "[ SKIPPED  ] " << c.name << ": only root can run as another user\n";
                continue;
            }
            // In a sticky folder anyone may make files, but only the owner of a file or of the
            // folder may rename over it. So a temporary file can be made here, yet cannot take the
            // report's place.
            fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
            // Everything but the execute bits, which is 0666: the other user may write the report
            // without owning it.
            fs::permissions(folder / "r.txt", fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
            program = "setpriv --reuid=65534 --regid=65534 --clear-groups " + program;
        }
        // Taken after the set-up, so that it shows only what the run itself changes.
        auto before = snapshot(folder);
        std::string command = c.command;
        // Only this first B is replaced; the text put in is not searched again, so the program's
        // path may hold one too.
        command.replace(command.find('B'), 1, program);
        // The parentheses keep the row's own redirections inside; the outer 2>&1 collects what
        // they leave alone. Without them a row with 2>&- would have its descriptor opened again.
        const Outcome run = testing::runShell("(cd " + quoted(folder.string()) + " && timeout 60 " + command + ") 2>&1");
        // Gives the owner back the write permission taken away above, without which the folder
        // could not be cleaned up.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);

        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The report names its data file, so the expected text depends on which copy the row used.
        const std::string report = exampleReport(folder / (c.command.find("d2.txt") != std::string::npos ? "d2.txt" : "d.txt"));
        auto after = snapshot(folder);
        for (const auto& [name, holds] : c.changed) {
            // A missing file gives an empty text here, so a report that was never written fails
            // the comparison below.
            const std::string bytes = after[name];
            switch (holds) {
            case Holds::report: EXPECT_EQ(bytes, report) << name; break;
            // The earlier bytes must still stand in front: a descriptor opened for appending is
            // written to where it stands, not truncated.
            case Holds::earlierThenReport: EXPECT_EQ(bytes, "earlier\n" + report) << name; break;
            // For every file but m.bmp this asks for an empty one. m.bmp is the other way round:
            // the picture's bytes are not compared, they only have to be there.
            case Holds::nothing: EXPECT_EQ(bytes.empty(), name != "m.bmp") << name; break;
            case Holds::summary:
                // Checks that the object is closed as well as opened, so a summary cut short
                // fails; only its first 80 bytes are printed.
                EXPECT_TRUE(bytes.starts_with("{") && bytes.ends_with("}\n")) << name << ": " << bytes.substr(0, 80);
                break;
            case Holds::table:
                // The table is headed by the data file's resolved path, followed by the count of
                // its 48 observations.
                EXPECT_TRUE(bytes.starts_with(fs::canonical(folder / "d.txt").string() + "\nn = 48,")) << bytes;
                break;
            }
            // What was checked by its content leaves both snapshots, and the rest has to match
            // exactly.
            after.erase(name);
            before.erase(name);
        }
        // Everything else byte for byte as it was, and no hidden file left behind.
        EXPECT_EQ(after, before);
        // The snapshot says only "folder" for a, so a temporary file left in there has to be
        // looked for separately.
        EXPECT_TRUE(hiddenFiles(folder / "a").empty());
    }
}

// A name of 255 bytes leaves no room for a suffix, and a path of 4095 none for a longer name
// beside it, so a temporary file cannot simply be called after the report.
TEST(KorvaneBatchFiles, AReportNameAsLongAsTheSystemAllowsIsSaved)
{
    TempDir dir;
    const fs::path data = dir.path() / "d.txt";
    fs::copy_file(exampleFile, data);
    // A path of 4095 bytes, the longest the system takes, through folders of 200 bytes.
    fs::path deep = fs::canonical(dir.path());
    // Goes one folder deeper while a slash and a name of 255 bytes still fit afterwards. From a
    // start of 30 bytes each round adds 201, and the loop stops at 3648, as 3648 + 457 is more
    // than 4095.
    while (deep.string().size() + 1 + 200 + 1 + 255 <= 4095) {
        deep /= std::string(200, 'f');
        fs::create_directory(deep);
    }
    // The bytes left for names after one more slash: 4095 - 3648 - 1 = 446 in that example.
    const std::size_t rest = 4095 - deep.string().size() - 1;
    // No single name may have more than 255 bytes, so another folder takes up the excess. Of the
    // 446 bytes its name gets 190 and a slash one, which leaves exactly 255 for the report.
    if (rest > 255) {
        deep /= std::string(rest - 255 - 1, 'g');
        fs::create_directory(deep);
    }
    // The limit counts bytes and not characters, so this name is as long as the plain one of 255
    // letters.
    std::string japanese; // 85 characters of three bytes: 255 bytes
    for (int i = 0; i < 85; ++i)
        japanese += "\xE3\x83\x87";
    struct Case {
        const char* name;
        fs::path report;
    } const cases[] = {
        {"a name of 255 bytes", dir.path() / (std::string(251, 'n') + ".txt")},
        {"a name of 255 bytes in UTF-8", dir.path() / japanese},
        {"a path of 4095 bytes", deep / std::string(4095 - deep.string().size() - 1, 'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass makes the report anew; the second one replaces it, which asks for the old
        // name and a temporary one at the same time.
        for (const bool existing : {false, true}) {
            if (existing)
                writeBytes(c.report.string(), "an earlier report\r\n");
            const Outcome run = testing::runBatch("--quiet " + quoted(data.string()) + " " + quoted(c.report.string()));
            EXPECT_EQ(run.status, 0) << run.output.substr(0, 300);
            EXPECT_EQ(readBytes(c.report.string()), exampleReport(data));
            // Looks where the report went, which for the last row is the deepest folder and not
            // the TempDir.
            EXPECT_TRUE(hiddenFiles(c.report.parent_path()).empty());
        }
    }
    // Checks the test's own arithmetic: with a shorter path the last row would pass without
    // proving anything.
    EXPECT_EQ(fs::path(cases[2].report).string().size(), 4095u);
}

// Changes the data from outside during the read, and expects a refusal instead of a report on a
// mixture of old and new.
TEST(KorvaneBatchFiles, ADataFileThatChangesWhileItIsReadIsRefused)
{
    TempDir dir;
    const std::string data = dir.file("d.txt");
    writeBytes(data, manyObservations(2'000'000)); // long enough to be read for a while
    const std::string report = dir.file("r.txt");
    // Gives the refused run something it could have destroyed.
    writeBytes(report, "an earlier report\r\n");
    const std::string log = dir.file("log");
    // Returns at once with the run still going, which is what lets the loop below work beside it.
    const pid_t pid = testing::startBatch("--quiet " + quoted(data) + " " + quoted(report), log);
    ASSERT_GT(pid, 0);
    // Lines added after the data section all the while: the file the run opened is not the
    // file it ends with.
    int status = 0;
    // With WNOHANG waitpid returns 0 while the run lasts, and its process id once it has ended;
    // status is filled in by that last call, so there must be no second wait.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        // The temporary stream is closed at the end of the statement, so the line reaches the file
        // in every round and changes its size.
        std::ofstream(data, std::ios::app) << "after the data\r\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << readBytes(log);
    // The whole log is compared, so any further message would fail as well.
    EXPECT_EQ(readBytes(log), "korvane-batch: " + data + ": the file changed while it was read\n");
    EXPECT_EQ(readBytes(report), "an earlier report\r\n");
    EXPECT_TRUE(hiddenFiles(dir.path()).empty());
}

#ifdef KORVANE_CASE_FOLDING_FS
// The test's FUSE file system where case does not count, mounted on a folder while it lives.
class CaseFoldingMount {
public:
    // Starts the helper program and returns once its file system answers, or gives up; callers
    // must ask mounted() before they use the folder.
    CaseFoldingMount(const fs::path& backing, const fs::path& mountPoint) : mountPoint_(mountPoint)
    {
        fs::create_directories(backing);
        fs::create_directories(mountPoint);
        // A named string, because argv keeps a pointer into it until the program is started.
        const std::string program = KORVANE_CASE_FOLDING_FS;
        const char* argv[] = {program.c_str(), backing.c_str(), mountPoint.c_str(), nullptr};
        // Without access to the FUSE device nothing is started at all: || stops there, and pid_
        // stays -1.
        if (::access("/dev/fuse", R_OK | W_OK) != 0 ||
            posix_spawn(&pid_, program.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
            return;
        // The parent's device number is what the mount point shows until something is mounted on
        // it.
        struct stat parent {};
        ::stat(mountPoint.parent_path().c_str(), &parent);
        // Starting the helper does not mean that it has mounted yet. A device number other than
        // the parent's shows that it has; 500 rounds of 10 ms wait about 5 seconds at the most.
        for (int i = 0; i < 500 && !mounted_; ++i) {
            struct stat status {};
            mounted_ = ::stat(mountPoint.c_str(), &status) == 0 && status.st_dev != parent.st_dev;
            if (!mounted_)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The helper ended by itself and has been waited for here, so its id is forgotten: the
            // destructor must neither signal nor wait for it again.
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
        }
    }
    ~CaseFoldingMount()
    {
        // A direct unmount needs privileges, so fusermount3 is the way for an ordinary user.
        // MNT_DETACH works even while something still uses the folder.
        if (mounted_ && ::umount2(mountPoint_.c_str(), MNT_DETACH) != 0)
            testing::runShell("fusermount3 -u " + quoted(mountPoint_.string()));
        // Unmounting ends the helper, so it only has to be waited for. One that never mounted
        // would go on running, and the wait would not return without the signal.
        if (pid_ > 0) {
            if (!mounted_)
                ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Two owners would unmount the folder and wait for the process twice.
    CaseFoldingMount(const CaseFoldingMount&) = delete;
    CaseFoldingMount& operator=(const CaseFoldingMount&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path mountPoint_;
    // -1 means that there is no process to signal or to wait for.
    pid_t pid_ = -1;
    bool mounted_ = false;
};
#endif

// Here two spellings reach one file, so outputs that look different as texts must still be
// recognised as the same.
TEST(KorvaneBatchFiles, NamesThatTheFileSystemTakesForOneAreOneFile)
{
#ifndef KORVANE_CASE_FOLDING_FS
    GTEST_SKIP() << "built without FUSE 3";
#else
    TempDir dir;
    // Declared after dir, so the file system is gone before the folders under it are deleted.
    const CaseFoldingMount mount(dir.path() / "backing", dir.path() / "f");
    if (!mount.mounted())
        GTEST_SKIP() << "no FUSE file system can be mounted here";
    const fs::path folder = dir.path() / "f";
    // Copied through the mount, so the backing folder gets it under the same folded name and the
    // rows can reach it from both sides.
    fs::copy_file(exampleFile, folder / "d.txt");
    writeBytes((folder / "r.txt").string(), "an earlier report\r\n");
    // An ordinary folder, where d.txt is not the data: the rules for the mount must not make equal
    // names the same file everywhere.
    fs::create_directory(dir.path() / "elsewhere");
    // The rows share one folder and run in order, so a file that a successful row writes is still
    // there for those after it.
    struct Case {
        const char* name;
        std::string arguments;
        int status;
        std::string message;
        bool pictures = false;
    } const cases[] = {
        {"an existing report in other letters", "--summary R.TXT d.txt r.txt", 1,
         "the summary file R.TXT is the same file as the report file r.txt; nothing was written"},
        {"two new files in other letters", "--summary S.JSON d.txt s.json", 1,
         "the summary file S.JSON is the same file as the report file s.json; nothing was written"},
        {"two pictures in other letters", "--mu-picture p.bmp --sgm-picture P.BMP d.txt r.txt", 1,
         "the sgm picture P.BMP is the same file as the mu picture p.bmp; nothing was written", true},
        {"the data in other letters", "D.TXT d.txt", 1,
         "the report file d.txt is the same file as the data file D.TXT; nothing was written"},
        {"names that lose their dots", "--summary s.json --draws 's.json. .' d.txt r.txt", 1,
         "the draws file s.json. . is the same file as the summary file s.json; nothing was written"},
        {"files of their own", "--summary s.json d.txt r.txt", 0, "s.json was saved."},
        // The backing folder and the mount show one folder with two device numbers.
        {"the data through the mirror", "../backing/d.txt d.txt", 1,
         "the report file d.txt is the same file as the data file ../backing/d.txt; nothing was written"},
        {"the report through the mirror", "d.txt ../backing/d.txt", 1,
         "the report file ../backing/d.txt is the same file as the data file d.txt; nothing was written"},
        {"two new files through the mirror", "--summary x.json --draws ../backing/x.json d.txt r.txt", 1,
         "the draws file ../backing/x.json is the same file as the summary file x.json; nothing was written"},
        {"one name in an ordinary folder elsewhere", "--summary ../elsewhere/d.txt d.txt r.txt", 0,
         "../elsewhere/d.txt was saved."},
    };
    for (const Case& c : cases) {
#ifndef KORVANE_TEST_PICTURES
        if (c.pictures)
            continue;
#endif
        SCOPED_TRACE(c.name);
        // Taken anew for every row, because the successful ones change the folder.
        auto before = snapshot(folder);
        const Outcome run = testing::runShell("cd " + quoted(folder.string()) + " && " + testing::batchCommand() +
                                              " --quiet " + c.arguments + " 2>&1");
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        auto after = snapshot(folder);
        // A successful run may change the report and add the summary it was asked for, and nothing
        // else.
        if (c.status == 0) {
            EXPECT_EQ(after["r.txt"], exampleReport(folder / "d.txt"));
            // Only a row that names s.json must have made it; the one that writes its summary
            // elsewhere leaves nothing more in this folder.
            if (c.arguments.find("s.json") != std::string::npos) {
                EXPECT_TRUE(after.erase("s.json"));
            }
            after.erase("r.txt");
            before.erase("r.txt");
        }
        EXPECT_EQ(after, before);
        // Looked for in the backing folder, which is where anything made through the mount ends
        // up.
        EXPECT_TRUE(hiddenFiles(dir.path() / "backing").empty());
    }
#endif
}

// An overlay's merged folder and its upper folder show one file with two device numbers.
// Mounted in a mount namespace of the run's own, which only root may make.
TEST(KorvaneBatchFiles, AnOverlayShowsOneFolderUnderTwoDevices)
{
    TempDir dir;
    // In this order, since create_directory makes one level only and "lower/sub" needs its parent.
    for (const char* folder : {"lower", "lower/sub", "upper", "work", "merged"})
        fs::create_directory(dir.path() / folder);
    // Lies in the upper folder, so it can be reached both as upper/d.txt and as merged/d.txt.
    fs::copy_file(exampleFile, dir.path() / "upper" / "d.txt");
    const std::string mount = "mount -t overlay overlay -o lowerdir=lower,upperdir=upper,workdir=work merged";
    // Every call mounts the overlay afresh in a namespace that ends with the run, so nothing needs
    // unmounting, and outside the run "merged" stays an empty folder. exec makes the status the
    // program's own.
    const auto inOverlay = [&](const std::string& arguments) {
        return testing::runShell("cd " + quoted(dir.path().string()) + " && unshare -m sh -c " +
                                 quoted(mount + " && exec " + testing::batchCommand() + " --quiet " + arguments) +
                                 " 2>&1");
    };
    // Tries the whole chain of unshare, mount and program with a call that touches no file, so any
    // failure means that the overlay cannot be had here.
    if (inOverlay("--version").status != 0)
        GTEST_SKIP() << "no overlay can be mounted in a mount namespace here";
    const std::string refused = "; nothing was written";
    const struct {
        const char* name;
        std::string arguments;
        std::string message;
    } cases[] = {
        {"the report in the merged folder", "upper/d.txt merged/d.txt",
         "the report file merged/d.txt is the same file as the data file upper/d.txt" + refused},
        {"the report in the upper folder", "merged/d.txt upper/d.txt",
         "the report file upper/d.txt is the same file as the data file merged/d.txt" + refused},
        {"two new files", "--summary merged/x.json --draws upper/x.json upper/d.txt r.txt",
         "the draws file upper/x.json is the same file as the summary file merged/x.json" + refused},
    };
    // One snapshot does for all the rows, as each of them must be refused.
    const auto before = snapshot(dir.path() / "upper");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = inOverlay(c.arguments);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(snapshot(dir.path() / "upper"), before);
        // The report of the row with two new files is a file of its own and would be fine, but a
        // refused run must not write even that one.
        EXPECT_FALSE(fs::exists(dir.path() / "r.txt"));
    }
    // The same name in another folder of the overlay is another file.
    const Outcome apart = inOverlay("upper/d.txt merged/sub/d.txt");
    EXPECT_EQ(apart.status, 0) << apart.output;
    // Read from the upper folder, where the overlay puts what is written through it; the merged
    // view is gone by now.
    EXPECT_EQ(readBytes((dir.path() / "upper" / "sub" / "d.txt").string()), exampleReport(dir.path() / "upper" / "d.txt"));
    EXPECT_EQ(readBytes((dir.path() / "upper" / "d.txt").string()), readBytes(exampleFile));
    EXPECT_TRUE(hiddenFiles(dir.path() / "upper").empty());
    EXPECT_TRUE(hiddenFiles(dir.path() / "upper" / "sub").empty());
}

// A file system without a free inode takes no temporary file, but an existing report can
// still be written over.
TEST(KorvaneBatchFiles, AnExistingReportIsWrittenInPlaceWhereNoInodeIsLeft)
{
    TempDir dir;
    fs::create_directory(dir.path() / "full");
    // Eight inodes are few enough for the loop below to use up, while the space of 1 MB is plenty,
    // so it is only new files that fail.
    const Mount disk("tmpfs", dir.path() / "full", "tmpfs", 0, "size=1m,nr_inodes=8");
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string report = dir.file("full/r.txt");
    // Made before the fillers, while an inode can still be had for it.
    writeBytes(report, "an earlier report\r\n");
    // The condition does the work: each round makes one more empty file, until one cannot be
    // opened. The count of 100 ends the loop if that never happens.
    for (int i = 0; std::ofstream(dir.file("full/filler" + std::to_string(i))) && i < 100; ++i) {
    }
    fs::copy_file(exampleFile, dir.path() / "d.txt");
    const Outcome run = testing::runBatch(quoted(dir.file("d.txt")) + " " + quoted(report));
    EXPECT_EQ(run.status, 0) << run.output;
    // The whole output is compared: writing in place is a normal success here and is not to be
    // remarked upon.
    EXPECT_EQ(run.output, report + " was saved.\n");
    EXPECT_EQ(readBytes(report), exampleReport(dir.path() / "d.txt"));
    EXPECT_TRUE(hiddenFiles(dir.path() / "full").empty());
}

// Wherever memory runs out, every output is told of: its "was saved." line, or a message
// that names it; a file is its old bytes or complete, and the report holds its graph
// blocks whenever it was replaced.
TEST(KorvaneBatchFiles, EveryOutputIsToldOfWhenMemoryRunsOut)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer cannot run under an address space limit";
#endif
    struct Output {
        std::string name;
        // Empty for the report, which is given by its place on the command line and not by an
        // option.
        std::string option;
        // Tells whether the bytes are those of a finished output, as far as its form shows. A
        // plain function pointer is enough, as the lambdas below capture nothing.
        bool (*complete)(const std::string&);
    };
    // The report is recognised by a line of its graph blocks, so one saved without them counts as
    // incomplete.
    std::vector<Output> outputs = {
        {"r.txt", "", [](const std::string& b) { return b.find("\r\nk_w(sgm) = ") != std::string::npos; }},
        {"s.json", "--summary", [](const std::string& b) { return b.starts_with("{") && b.ends_with("}\n"); }},
        {"x.csv", "--draws", [](const std::string& b) { return b.starts_with("chain,iteration,mu,sgm\n"); }},
    };
#ifdef KORVANE_TEST_PICTURES
    outputs.push_back({"m.png", "--mu-picture", [](const std::string& b) { return b.starts_with("\x89PNG"); }});
    outputs.push_back({"s.bmp", "--sgm-picture", [](const std::string& b) { return b.starts_with("BM"); }});
#endif
    std::string options;
    for (const Output& o : outputs)
        if (!o.option.empty())
            options += o.option + " " + o.name + " ";
    // Limits on the address space in units of 1024 bytes, spread widely so that memory may run out
    // at different stages of the run or not at all.
    for (const int limit : {60'000, 110'000, 150'000, 200'000, 250'000, 400'000}) {
        SCOPED_TRACE(limit);
        TempDir dir;
        fs::copy_file(exampleFile, dir.path() / "d.txt");
        // Every output exists beforehand, so "left as it was" can be told from "never written" and
        // from "emptied".
        for (const Output& o : outputs)
            writeBytes(dir.file(o.name), "old\n");
        // The limit is set in the shell that goes on to start the program, so it holds for the run
        // and not for this test.
        const Outcome run = testing::runShell("cd " + quoted(dir.path().string()) + " && ulimit -v " +
                                              std::to_string(limit) + " && timeout 120 " + testing::batchCommand() +
                                              " --quiet " + options + "d.txt r.txt 2>&1");
        bool allSaved = true;
        for (const Output& o : outputs) {
            SCOPED_TRACE(o.name);
            // The name must begin a line, either after a line end or as the very first output;
            // otherwise the end of a longer name could pass for it.
            const bool saved = run.output.find("\n" + o.name + " was saved.\n") != std::string::npos ||
                               run.output.starts_with(o.name + " was saved.\n");
            const bool named = run.output.find(" " + o.name) != std::string::npos;
            // Silence about an output is the failure looked for here, whichever way the run went
            // for it.
            EXPECT_TRUE(saved || named) << run.output;
            const std::string bytes = readBytes(dir.file(o.name));
            // What was said is held against the file: a saved output is complete, and any other
            // still has its four old bytes.
            if (saved)
                EXPECT_TRUE(o.complete(bytes)) << run.output;
            else
                EXPECT_EQ(bytes, "old\n") << run.output;
            allSaved = allSaved && saved;
        }
        // One output that was not saved is enough for status 1.
        EXPECT_EQ(run.status, allSaved ? 0 : 1) << run.output;
        // The exception's own name would mean that the failure got out without being put in words.
        EXPECT_EQ(run.output.find("bad_alloc"), std::string::npos) << run.output;
        EXPECT_TRUE(hiddenFiles(dir.path()).empty());
    }
}

// A data file's name may hold any byte: wherever a line carries it (the table's header, the
// warning of a misread number), it is escaped as in every message.
TEST(KorvaneBatchFiles, ANameIsEscapedOnEveryLineThatCarriesIt)
{
    TempDir dir;
    // An escape sequence, a bell, a line break, a lone byte 0x9b, which is not valid UTF-8, and a
    // character that turns the writing direction. The literal is split after \x9b because the 2
    // would otherwise be read as a further hex digit.
    const std::string name = "d\x1b]0;x\a\n\x9b" "2J\u202e.txt";
    const std::string shown = "d\\x1b]0;x\\a\\n\\x9b2J\\u202e.txt";
    std::string data = readBytes(exampleFile);
    data.replace(data.find("51.26"), 5, "51,26"); // read as 5126, with a warning
    writeBytes(dir.file(name), data);
    // The two streams are kept apart, as the table goes to one and the warning to the other, and
    // each carries the name in its own way.
    const testing::SplitOutcome run = testing::runBatchSplit(
        "--table " + quoted(dir.file(name)) + " " + quoted(dir.file("r.txt")), dir.file("err.txt"));
    EXPECT_EQ(run.status, 0) << run.err;
    // The table shows the resolved path, whereas the warning has the path as it was given; that is
    // why dir.path() is used unresolved below.
    const std::string folder = fs::canonical(dir.path()).string() + "/";
    EXPECT_TRUE(run.out.starts_with(folder + shown + "\nn = 48, ")) << run.out.substr(0, 200);
    // Cut before ": line", so that the rest of the warning's wording does not matter here.
    EXPECT_EQ(run.err.substr(0, run.err.find(": line")), "korvane-batch: warning: " + dir.path().string() + "/" + shown);
    // A line break is not looked for, since the lines themselves end in one. The cast is needed
    // because a plain char may be negative and would then never equal 0x9b.
    for (const std::string& text : {run.out, run.err})
        for (const char c : text)
            EXPECT_FALSE(c == '\x1b' || c == '\a' || static_cast<unsigned char>(c) == 0x9b) << text;
}

// Lets the write of the report fail half way, by a limit on the file size and, where it can be
// mounted, by a full disk. Neither the report nor the summary that was to follow may be harmed.
TEST(KorvaneBatchFiles, AFailedWriteLeavesTheEarlierReportAsItWas)
{
    TempDir dir;
    const std::string data = dir.file("d.txt");
    writeBytes(data, manyObservations(20000)); // a report of about 400 kB
    const Mount disk = smallDisk(dir.path() / "small");
    struct Case {
        const char* name;
        std::string folder;
        // Run in the same shell before the program, so that the program inherits the limit.
        std::string limit; // shell words before the program
        std::string reason;
    };
    // 64 blocks are far less than the report needs. "File too large" is the system's text for a
    // write beyond the limit, and can only be reported if the signal that comes with it does not
    // end the program.
    std::vector<Case> cases = {
        {"file size limit", dir.path().string(), "ulimit -f 64;", "File too large"},
    };
    // A row of its own only where the tmpfs could be mounted; the other one works without
    // privileges.
    if (disk.mounted())
        cases.push_back({"full disk", dir.file("small"), "", "No space left on device"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string report = c.folder + "/r.txt", summary = c.folder + "/s.json";
        writeBytes(report, "an earlier report\r\n");
        writeBytes(summary, "an earlier summary");
        const Outcome run = testing::runShell(c.limit + " " + testing::batchCommand() + " --summary " +
                                                quoted(summary) + " " + quoted(data) + " " + quoted(report) + " 2>&1");
        EXPECT_EQ(run.status, 1) << run.output;
        // Both the file and the system's reason must be named, so that the user learns what to put
        // right.
        EXPECT_NE(run.output.find("cannot write the report file " + report + ": " + c.reason),
                  std::string::npos) << run.output;
        // Searched without a name: no output at all may be called saved.
        EXPECT_EQ(run.output.find("was saved"), std::string::npos) << run.output;
        // The outputs that the failed report takes with it are named, not passed over.
        EXPECT_NE(run.output.find("the summary file " + summary + " was left as it was"), std::string::npos)
            << run.output;
        EXPECT_EQ(readBytes(report), "an earlier report\r\n");
        EXPECT_EQ(readBytes(summary), "an earlier summary");
        EXPECT_TRUE(hiddenFiles(c.folder).empty());
        // Leaves only r.txt in the folder, which the count of two entries at the end relies on.
        std::filesystem::remove(summary);
    }
#ifdef KORVANE_TEST_PICTURES
    // What follows needs the small disk, and the rows above have already been checked.
    if (!disk.mounted())
        return;
    // A picture of 1.8 MB on the small disk: the reason is the system's, not "Unknown error".
    const std::string picture = dir.file("small/mu.bmp");
    writeBytes(picture, "an earlier picture");
    // The report goes to the roomy folder and succeeds, so the picture alone is what fails.
    const Outcome run = testing::runBatch("--mu-picture " + quoted(picture) + " " + quoted(exampleFile) +
                                          " " + quoted(dir.file("r.txt")));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Cannot write the picture " + picture + ": No space left on device"),
              std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(picture + " was saved."), std::string::npos) << run.output;
    EXPECT_EQ(readBytes(picture), "an earlier picture");
    EXPECT_EQ(snapshot(dir.path() / "small").size(), 2u); // r.txt and mu.bmp: no temporary file
#endif
}

// A link planted at an output's name, or re-pointed, once the run has checked its files
// (when the report's temporary file appears): the output goes where it was checked, the
// link itself is replaced, and nothing it points to is touched.
TEST(KorvaneBatchFiles, ALinkPlantedDuringTheRunIsNeverFollowed)
{
    // Each row names what is asked for, which name the link takes during the run, and which file
    // must hold the output in the end.
    struct Case {
        const char* name;
        std::string options; // "@" stands for the folder
        std::string link;    // planted, or re-pointed, at this name
        std::string target; // what it points to
        // The same as `link` but for the re-pointed row: there out.json leads to old.json when the
        // files are checked, so that is where the summary belongs, wherever the link points later.
        std::string saved;  // the new file, a complete one
        bool pictures = false;
    };
    // The targets are files whose loss would show: the data, or the report that this same run has
    // just written.
    const Case cases[] = {
        {"summary over the data", "--summary @new.json", "new.json", "d.txt", "new.json"},
        {"draws over the data", "--draws @new.csv", "new.csv", "d.txt", "new.csv"},
        {"summary over the report just written", "--summary @s.json", "s.json", "r.txt", "s.json"},
        {"a link re-pointed at the data", "--summary @out.json", "out.json", "d.txt", "old.json"},
        {"picture over the data", "--mu-picture @m.png", "m.png", "d.txt", "m.png", true},
    };
    for (const Case& c : cases) {
#ifndef KORVANE_TEST_PICTURES
        if (c.pictures)
            continue;
#endif
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Logs are kept out of the folder that is watched for the run's temporary file.
        TempDir logs;
        // Enough values to keep the run busy while the link is being planted.
        const std::string data = manyObservations(200'000);
        writeBytes(dir.file("d.txt"), data);
        writeBytes(dir.file("old.json"), "old\n");
        // The link of the re-pointed row, in its state before the run. The other rows have it too
        // but do not use it.
        fs::create_symlink("old.json", dir.path() / "out.json");
        const std::string log = logs.file("log");
        std::string options = c.options;
        // The option gets an absolute path, since the run is started without changing into the
        // folder.
        options.replace(options.find('@'), 1, dir.path().string() + "/");
        const pid_t pid = testing::startBatch("--quiet " + options + " " + quoted(dir.file("d.txt")) + " " +
                                                  quoted(dir.file("r.txt")),
                                              log);
        ASSERT_GT(pid, 0);
        // Only a bound on the waiting, so that a run that never gets so far cannot hang the suite.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // A sign that the files have been checked and the outputs are not yet in place, which is
        // the moment the link is meant for.
        const auto reportBegun = [&] { return testing::writesTemporaryFile(pid, dir.path()); };
        while (!reportBegun() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The name is removed first to make room in the re-pointed row; elsewhere nothing is there
        // yet and the failure is ignored. symlink never replaces anything, so it fails if the run
        // has meanwhile taken the name.
        const std::string link = dir.file(c.link);
        ::unlink(link.c_str());
        EXPECT_EQ(::symlink(c.target.c_str(), link.c_str()), 0) << "planted too late";
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const std::string output = readBytes(log);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        // The message has the name the user gave, even where the bytes went to the file it led to.
        EXPECT_NE(output.find(dir.file(c.link) + " was saved.\n"), std::string::npos) << output;
        // Compared with == inside EXPECT_TRUE, as EXPECT_EQ would print more than a megabyte on a
        // failure.
        EXPECT_TRUE(readBytes(dir.file("d.txt")) == data) << "the data file was changed";
        EXPECT_NE(readBytes(dir.file("r.txt")).find("\r\nMod(sgm) = "), std::string::npos);
        // The planted link must have given way to a plain file; writing through it would have left
        // it standing.
        EXPECT_FALSE(fs::is_symlink(dir.path() / c.saved));
        // Well above the four bytes of the old file, so the output was really written.
        EXPECT_GT(fs::file_size(dir.path() / c.saved), 100u);
        if (c.link != c.saved) {
            // In the re-pointed row the link is not the output's place any more, so it stays as it
            // was planted.
            EXPECT_EQ(fs::read_symlink(link), c.target);
        }
        EXPECT_TRUE(hiddenFiles(dir.path()).empty());
    }
}

// Stops the run by a signal after its temporary report has been made, when there is both an old
// report to keep and a new file to clean up.
TEST(KorvaneBatchFiles, SigtermDuringARunLeavesTheEarlierReportAsItWas)
{
    TempDir dir;
    const std::string data = dir.file("d.txt");
    writeBytes(data, manyObservations(2'000'000)); // long enough to be caught mid-run
    const std::string report = dir.file("r.txt");
    writeBytes(report, "an earlier report\r\n");
    const std::string log = dir.file("log");

    // Without --quiet, so that the log compared below is what an ordinary run says.
    const pid_t pid = testing::startBatch(quoted(data) + " " + quoted(report), log);
    ASSERT_GT(pid, 0);
    // The temporary report exists once the data are read; then the run is in the middle.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // A signal sent any earlier would end the program with nothing to clean up, and the test would
    // show little.
    while (!testing::writesTemporaryFile(pid, dir.path()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(pid, SIGTERM);
    int status = 0;
    // Waits without a limit: the signal is expected to end the run.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    // The program must end by the signal itself and not by an exit status, so that a shell or a
    // script above it can see what stopped it.
    ASSERT_TRUE(WIFSIGNALED(status)) << readBytes(log);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    // One line and nothing more: the message names the signal and says what became of the report.
    EXPECT_EQ(readBytes(log), "korvane-batch: stopped by SIGTERM; the report " + report + " was not changed\n");
    EXPECT_EQ(readBytes(report), "an earlier report\r\n");
    EXPECT_TRUE(hiddenFiles(dir.path()).empty());
}

// Every signal that ends a program, sent in the middle of a run: the earlier report stays,
// no temporary file is left, the message says so, and the program ends as the signal's
// default action ends it (128 + its number to a shell).
TEST(KorvaneBatchFiles, EveryFatalSignalLeavesTheEarlierReportAsItWas)
{
    TempDir dir;
    const std::string data = dir.file("d.txt");
    writeBytes(data, manyObservations(2'000'000));
    const std::string report = dir.file("r.txt");
    const std::string log = dir.file("log");
    struct Case {
        int signo;
        // Crashes are worded "failed with" and requests from outside "stopped by", so the whole
        // phrase is part of the row.
        std::string said; // what the message says of the run
    };
    // SIGRTMIN is a function call in the C library and not a constant, so the table is built when
    // the test runs.
    const Case cases[] = {
        {SIGINT, "stopped by SIGINT"},     {SIGHUP, "stopped by SIGHUP"},
        {SIGQUIT, "stopped by SIGQUIT"},   {SIGUSR1, "stopped by SIGUSR1"},
        {SIGUSR2, "stopped by SIGUSR2"},   {SIGALRM, "stopped by SIGALRM"},
        {SIGVTALRM, "stopped by SIGVTALRM"}, {SIGPROF, "stopped by SIGPROF"},
        {SIGXCPU, "stopped by SIGXCPU"},   {SIGPWR, "stopped by SIGPWR"},
        {SIGRTMIN + 2, "stopped by SIGRTMIN+2"},
#ifndef __SANITIZE_ADDRESS__ // the sanitizer takes a crash itself
        {SIGTRAP, "failed with SIGTRAP"},  {SIGSEGV, "failed with SIGSEGV"},
        {SIGBUS, "failed with SIGBUS"},    {SIGABRT, "failed with SIGABRT"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        // Written afresh in every round, so that each signal has an intact report to spare.
        writeBytes(report, "an earlier report\r\n");
        // No core file in the test's folder from the signals that dump one.
        const pid_t pid = testing::startBatch(quoted(data) + " " + quoted(report), log, "ulimit -c 0;");
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // As with SIGTERM above, the signal counts only once the temporary report exists.
        while (!testing::writesTemporaryFile(pid, dir.path()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(pid, c.signo);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);

        ASSERT_TRUE(WIFSIGNALED(status)) << readBytes(log);
        // The same signal must come back as the cause of the end, not another one such as SIGABRT
        // raised while cleaning up.
        EXPECT_EQ(WTERMSIG(status), c.signo);
        EXPECT_EQ(readBytes(log), "korvane-batch: " + c.said + "; the report " + report + " was not changed\n");
        EXPECT_EQ(readBytes(report), "an earlier report\r\n");
        // Checked inside the loop, so a file left behind is put down to the signal that caused it.
        EXPECT_TRUE(hiddenFiles(dir.path()).empty());
    }
}

// Two programs write to one name at the same time; either may win, but their bytes must never mix.
TEST(KorvaneBatchFiles, TwoRunsOnOneReportLeaveOneCompleteReport)
{
    TempDir dir;
    const std::string dataA = dir.file("a.txt");
    const std::string dataB = dir.file("b.txt");
    // Different seeds give different values, so the two reports can be told apart.
    writeBytes(dataA, manyObservations(200'000, 1));
    writeBytes(dataB, manyObservations(200'000, 2));
    // Each report alone, to compare with.
    for (const auto& [data, alone] : {std::pair{dataA, dir.file("a-alone.txt")},
                                      std::pair{dataB, dir.file("b-alone.txt")}})
        ASSERT_EQ(testing::runBatch(quoted(data) + " " + quoted(alone)).status, 0);
    const std::string reportA = readBytes(dir.file("a-alone.txt"));
    const std::string reportB = readBytes(dir.file("b-alone.txt"));

    const std::string report = dir.file("r.txt");
    // The order in which the two finish is left to chance, so a few rounds give it several tries.
    for (int round = 0; round < 3; ++round) {
        // Both are started before either is waited for, so that they overlap.
        const pid_t a = testing::startBatch(quoted(dataA) + " " + quoted(report), dir.file("a.log"));
        const pid_t b = testing::startBatch(quoted(dataB) + " " + quoted(report), dir.file("b.log"));
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        int status = 0;
        ::waitpid(a, &status, 0);
        // The run whose report is replaced by the other's has not failed either, so both must exit
        // with 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readBytes(dir.file("a.log"));
        ::waitpid(b, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readBytes(dir.file("b.log"));
        const std::string left = readBytes(report);
        // Prints only the length on a failure, as the reports are megabytes long; a length unlike
        // either report's points to a torn one.
        EXPECT_TRUE(left == reportA || left == reportB) << left.size() << " bytes";
        // Both runs made their temporary files in this folder, and neither may leave its own or be
        // tripped up by the other's.
        EXPECT_TRUE(hiddenFiles(dir.path()).empty());
    }
}

} // namespace
} // namespace Korvane
