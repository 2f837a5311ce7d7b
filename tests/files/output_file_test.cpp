/*
 * Follows an output through its life: it is written through a descriptor while it has no name or a
 * hidden one, and publish() puts it in the place of the old file. Without that call nothing of it
 * stays. The descriptor remains usable after publishing, so more can be appended until close().
 * FIFOs, devices and open descriptors are written in place, and a file whose folder takes no new
 * one is overwritten at publish(). Other cases end the process midway, or plant links between the
 * check by HeldOutputs and the publishing.
 */
#include "files/output_file.h"

#include "files/held_output.h"
#include "files/output_file_error.h"
#include "files/unfinished_file.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <future>
#include <linux/fs.h>
#include <set>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// ASSERT_EQ leaves only this function: after a failed or short write the failure is recorded and
// the calling test goes on.
void put(const OutputFile& file, std::string_view bytes)
{
    ASSERT_EQ(::write(file.descriptor(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The set sorts the names, so comparisons do not depend on the order in which the folder lists
// them. Links are listed by their own names, even when their target is missing.
std::set<std::string> namesIn(const TempDir& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    return names;
}

// Whether the folder's file system makes files without a name (O_TMPFILE).
bool takesNamelessFiles(const TempDir& dir)
{
    // The file opened here never gets a name and is gone once its descriptor is closed, so asking
    // leaves the folder as it was.
    const int fd = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::set<std::string> hiddenFilesIn(const TempDir& dir)
{
    std::set<std::string> names;
    for (const std::string& name : namesIn(dir))
        if (name.starts_with('.'))
            names.insert(name);
    return names;
}

mode_t permissions(const std::string& path)
{
    // The mask removes the file type from st_mode. The struct starts zeroed, so a path that stat
    // cannot reach gives 0, which no test expects.
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST(OutputFile, ReplacesAnExistingFileWholeOnlyWhenPublished)
{
    TempDir dir;
    const std::string path = dir.file("r.txt");
    // The old text is longer than the new one so that a file written over without being cut to
    // length would show its old tail.
    writeBytes(path, "the old report, longer than the new\n");
    ::chmod(path.c_str(), 0640);
    {
        OutputFile file(path);
        put(file, "new\n");
        EXPECT_EQ(readBytes(path), "the old report, longer than the new\n");
        // The new file has no name yet, or a hidden one beside the old.
        EXPECT_EQ(namesIn(dir).size(), takesNamelessFiles(dir) ? 1u : 2u);
        file.publish();
        EXPECT_EQ(readBytes(path), "new\n");
        // The descriptor still refers to the file that now bears the name, so these bytes appear
        // at the path without another publish().
        put(file, "appended\n");
        file.close();
    }
    EXPECT_EQ(readBytes(path), "new\nappended\n");
    // The mode comes from the replaced file; with a umask of 022 a new one would usually have
    // 0644.
    EXPECT_EQ(permissions(path), 0640u);
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"r.txt"});
}

TEST(OutputFile, LeavesNothingOfAFileThatIsNotPublished)
{
    TempDir dir;
    const std::string path = dir.file("r.txt");
    writeBytes(path, "old\n");
    const std::string fresh = dir.file("fresh.txt");
    {
        OutputFile replacing(path);
        put(replacing, "new\n");
        OutputFile making(fresh);
        making.close(); // closing is not publishing
    }
    EXPECT_EQ(readBytes(path), "old\n");
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"r.txt"});
}

TEST(OutputFile, AnInterruptedFileIsRemovedFromTheSignalHandlerRecord)
{
    TempDir dir;
    const std::string path = dir.file("r.txt");
    writeBytes(path, "old\n");
    // After the handler's removal the process makes no more files: a child takes it.
    EXPECT_EXIT(
        {
            OutputFile file(path);
            put(file, "new\n");
            std::_Exit(unfinished::removeFromSignalHandler() == unfinished::Outcome::removed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The child leaves through _Exit, which runs no destructors, so ~OutputFile has no part in the
    // cleaning up. A file under a hidden name would still be here if the record had missed it.
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"r.txt"});
    EXPECT_EQ(readBytes(path), "old\n");
}

TEST(OutputFile, EveryFileBeingWrittenAtOnceIsRemovedFromTheSignalHandlerRecord)
{
    // The report, a picture and the summary may be unfinished together, on several threads.
    TempDir dir;
    writeBytes(dir.file("r.txt"), "old\n");
    EXPECT_EXIT(
        {
            OutputFile report(dir.file("r.txt"));
            OutputFile picture(dir.file("p.bmp"));
            OutputFile summary(dir.file("s.json"));
            put(summary, "{}");
            summary.publish();
            std::_Exit(unfinished::removeFromSignalHandler() == unfinished::Outcome::removed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The summary was published before the removal, so it is no longer unfinished and stays. The
    // picture leaves no name at all.
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"r.txt", "s.json"}));
    EXPECT_EQ(readBytes(dir.file("r.txt")), "old\n");
}

TEST(OutputFile, AFileMadeAfterASignalWasTakenIsRemovedAtOnce)
{
    // Another thread that creates a file while the handler runs must not leave it behind:
    // it removes the file and waits for the end the handler brings.
    TempDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // One thread plays both parts here: it takes the handler's removal first and then creates
        // a file, as a second thread might at that moment.
        unfinished::removeFromSignalHandler();
        OutputFile file(dir.file("r.txt"));
        ::_exit(1); // never reached
    }
    // The pause gives the child time to reach the constructor and block there. With WNOHANG a
    // result of 0 means it is still running; had it gone on to _exit(1), its process id would be
    // returned. The child never ends by itself, so the test has to kill it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "the creating thread went on";
    EXPECT_TRUE(namesIn(dir).empty());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// SIGKILL cannot be caught, so no handler or destructor gets to clean up. A file without a name is
// freed by the kernel when the last descriptor on it is closed, which the death of the process
// brings about.
TEST(OutputFile, SigkillLeavesNothingWhereTheFolderTakesNamelessFiles)
{
    TempDir dir;
    if (!takesNamelessFiles(dir))
        GTEST_SKIP() << "the temporary folder's file system makes no file without a name";
    writeBytes(dir.file("r.txt"), "old\n");
    // The child sends one byte once its files are in the wanted state. The parent blocks in read()
    // until then, so the kill comes after the writing.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Killed while writing the file, and again while writing a second one after publishing
    // the first, which then stays.
    for (const bool afterPublishing : {false, true}) {
        SCOPED_TRACE(afterPublishing ? "after publishing one file" : "while writing");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The first pass dies with an unpublished r.txt, the second with a published s.txt and
            // an unpublished r.txt. The old r.txt must survive both.
            OutputFile file(dir.file(afterPublishing ? "s.txt" : "r.txt"));
            put(file, "new\n");
            if (afterPublishing) {
                file.publish();
                OutputFile next(dir.file("r.txt"));
                put(next, "newer\n");
                [[maybe_unused]] const auto said = ::write(ready[1], "x", 1);
                ::pause();
            }
            [[maybe_unused]] const auto said = ::write(ready[1], "x", 1);
            ::pause();
        }
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        EXPECT_EQ(readBytes(dir.file("r.txt")), "old\n");
    }
    ::close(ready[0]);
    ::close(ready[1]);
    // The nameless files are gone, and s.txt comes from the second pass.
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"r.txt", "s.txt"}));
    EXPECT_EQ(readBytes(dir.file("s.txt")), "new\n");
}

TEST(OutputFile, TheTemporaryFileStaysInTheFolderItWasMadeIn)
{
    TempDir dir;
    fs::create_directory(dir.path() / "a");
    writeBytes(dir.file("a/r.txt"), "old\n");
    OutputFile kept(dir.file("a/r.txt"));
    OutputFile dropped(dir.file("a/s.txt"));
    put(kept, "new\n");
    // From here on the path a/ leads nowhere. Publishing and discarding must work on the folder
    // that was opened, whatever it is called now; a path looked up again would fail.
    fs::rename(dir.path() / "a", dir.path() / "b");
    kept.publish();
    kept.close();
    dropped.discard();
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"b"});
    EXPECT_EQ(readBytes(dir.file("b/r.txt")), "new\n");
    EXPECT_EQ(fs::directory_iterator(dir.path() / "b")->path().filename(), "r.txt");
    // One entry, together with the name checked above, means that neither s.txt nor a hidden file
    // was left in the renamed folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "b"), fs::directory_iterator()), 1);
}

TEST(OutputFile, WritesThroughAnOpenDescriptorWithItsAppendMode)
{
    TempDir dir;
    const std::string path = dir.file("all.txt");
    writeBytes(path, "earlier\n");
    // O_APPEND is what keeps the earlier text: without it the writing would begin at offset 0,
    // over "earlier".
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    // Both passes go through the same descriptor, so closing the first OutputFile must leave fd
    // open, or the second path would no longer exist.
    for (const std::string spelling : {"/dev/fd/", "/proc/self/fd/"}) {
        OutputFile file(spelling + std::to_string(fd));
        EXPECT_TRUE(file.isInPlace());
        put(file, spelling + "\n");
        file.publish();
        file.close();
    }
    ::close(fd);
    EXPECT_EQ(readBytes(path), "earlier\n/dev/fd/\n/proc/self/fd/\n");
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"all.txt"});
}

// A folder in which not even root may make a file, while it lives: immutable where the file
// system allows, else without write permission for a user who is not root.
class LockedFolder {
public:
    explicit LockedFolder(const fs::path& folder) : folder_(folder)
    {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // Setting the flags replaces the whole set, so the present ones are read first and one bit
        // is added to them.
        if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            // Setting this flag takes a privilege and a file system that knows it. A refusal
            // leaves immutable_ false, and the permissions below are tried instead.
            immutable_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
        }
        // Permission bits do not hold root back, so this way is of use only to other users.
        if (!immutable_ && ::geteuid() != 0)
            fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
    }
    // The flag has to come off first, because an immutable folder also refuses a change of its
    // permissions. Both must be undone before the TempDir around it removes the folder.
    ~LockedFolder()
    {
        int flags = 0;
        if (immutable_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time and unlock the folder while the other
    // object still counts on it.
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    // False only for root in a folder that could not be made immutable; the test is then skipped.
    bool locked() const { return immutable_ || ::geteuid() != 0; }

private:
    fs::path folder_;
    // Stays -1 when the folder could not be opened; the destructor then has nothing to close.
    int fd_ = -1;
    bool immutable_ = false;
};

TEST(OutputFile, WritesOverAFileInPlaceOnceCompleteWhenItsFolderTakesNoNewFile)
{
    TempDir dir;
    fs::create_directory(dir.path() / "locked");
    const std::string path = dir.file("locked/r.txt");
    writeBytes(path, "the old report, longer than the new\n");
    // Declared after dir, so it is destroyed first and the folder can be deleted again. The old
    // report had to be written before this line.
    const LockedFolder lock(dir.path() / "locked");
    if (!lock.locked())
        GTEST_SKIP() << "no folder here can refuse root a new file";
    {
        OutputFile abandoned(path);
        EXPECT_TRUE(abandoned.overwritesInPlace());
        put(abandoned, "never published\n");
    }
    EXPECT_EQ(readBytes(path), "the old report, longer than the new\n");
    OutputFile file(path);
    put(file, "new\n");
    // The new bytes are kept elsewhere until publish(), so a run that stops before that point does
    // not damage the old report.
    EXPECT_EQ(readBytes(path), "the old report, longer than the new\n");
    EXPECT_FALSE(file.isInPlace());
    file.publish();
    // For this path overwritesInPlace() is true from the opening, but isInPlace() turns true only
    // here, when the descriptor writes to the file itself.
    EXPECT_TRUE(file.isInPlace());
    EXPECT_EQ(readBytes(path), "new\n");
    put(file, "appended\n");
    file.close();
    EXPECT_EQ(readBytes(path), "new\nappended\n");
}

TEST(OutputFile, KeepsALinkAndReplacesItsTarget)
{
    TempDir dir;
    fs::create_directory(dir.path() / "real");
    const std::string target = dir.file("real/r.txt");
    writeBytes(target, "old\n");
    const std::string link = dir.file("r.txt");
    // The relative target is resolved from the folder of the link and so means real/r.txt.
    fs::create_symlink("real/r.txt", link);
    OutputFile file(link);
    put(file, "new\n");
    file.publish();
    file.close();
    // Renaming the new file onto the path as given would have replaced the link itself, so the
    // target has to be found first.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readBytes(target), "new\n");
}

TEST(OutputFile, ANewFileGetsTheUsualPermissions)
{
    TempDir dir;
    // A new file asks for 0666, and 0666 without the bits of 027 is 0640. The umask belongs to the
    // whole process, so it is put back before the check.
    const mode_t old = ::umask(027);
    {
        OutputFile file(dir.file("new.txt"));
        file.publish();
    }
    ::umask(old);
    EXPECT_EQ(permissions(dir.file("new.txt")), 0640u);
}

TEST(OutputFile, WritesAFifoInPlaceAndRefusesOneWithoutReader)
{
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    const auto start = std::chrono::steady_clock::now();
    try {
        OutputFile file(fifo);
        FAIL() << "a FIFO without a reader was opened";
    } catch (const OutputFileError& e) {
        EXPECT_STREQ(e.what(), "it is a FIFO that no program is reading from");
    }
    // Opening a FIFO for writing normally blocks until a reader comes; the refusal must not wait
    // for one.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // A reader that is already waiting, as a shell's "cat fifo" would be.
    const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // With O_NONBLOCK the read end opens at once although there is no writer yet.
    ASSERT_GE(readEnd, 0);
    // It reads once the writer is there: a FIFO without one reads as at its end.
    std::promise<void> writerOpen;
    // The thread waits until the write end is open, then clears O_NONBLOCK so that read() blocks
    // for data instead of failing when there is none yet.
    auto received = std::async(std::launch::async, [&, opened = writerOpen.get_future()] {
        opened.wait();
        ::fcntl(readEnd, F_SETFL, 0);
        std::string bytes;
        char buffer[256];
        // read() returns 0 once the last writer has closed, so file.close() must come before
        // received.get(), which would otherwise wait forever.
        for (ssize_t n; (n = ::read(readEnd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(n));
        ::close(readEnd);
        return bytes;
    });
    {
        OutputFile file(fifo);
        writerOpen.set_value();
        put(file, "through the pipe\n");
        file.publish();
        file.close();
    }
    EXPECT_EQ(received.get(), "through the pipe\n");
    // Publishing must not put a regular file in the place of the FIFO.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"fifo"});
}

// A link planted or re-pointed between the check and the publish, as another program
// might: the held output goes where it was checked, and the data file is never touched.
TEST(OutputFile, AHeldOutputGoesWhereItWasCheckedWhateverIsPlantedMeanwhile)
{
    struct Case {
        const char* name;
        std::string path;                         // relative to the folder
        std::function<void(const fs::path&)> plant; // at the moment of publishing
        std::string written;                      // where the new bytes are found
    };
    const Case cases[] = {
        {"a link planted at a new name", "new.json",
         [](const fs::path& d) { fs::create_symlink("d.txt", d / "new.json"); }, "new.json"},
        {"a link re-pointed", "out.json",
         [](const fs::path& d) {
             // At the check out.json led to old.json, so the new bytes belong there even though
             // the link now leads to the data file.
             fs::remove(d / "out.json");
             fs::create_symlink("d.txt", d / "out.json");
         },
         "old.json"},
        {"a folder swapped for a link", "sub/d.txt",
         [](const fs::path& d) {
             // Afterwards sub/d.txt is the data file itself, since sub points to the folder it
             // lies in. The folder that was checked is now called moved, and the output must
             // follow it there.
             fs::rename(d / "sub", d / "moved");
             fs::create_directory_symlink(".", d / "sub");
         },
         "moved/d.txt"},
        {"the data file linked in by a hard link", "new.json",
         [](const fs::path& d) { fs::create_hard_link(d / "d.txt", d / "new.json"); }, "new.json"},
    };
    for (const Case& c : cases) {
        // The change is made either after the check but before the file is opened, or from the
        // hook while publish() runs.
        for (const bool whilePublishing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (whilePublishing ? " while publishing" : " before opening"));
            TempDir dir;
            writeBytes(dir.file("d.txt"), "the data\n");
            writeBytes(dir.file("old.json"), "old\n");
            fs::create_symlink("old.json", dir.path() / "out.json");
            fs::create_directory(dir.path() / "sub");
            const std::string path = dir.file(c.path);
            {
                const std::string paths[] = {path};
                // Declared before the OutputFile, so it outlives it. The file is given the path
                // alone, not this object.
                const HeldOutputs held(paths);
                if (whilePublishing)
                    OutputFile::beforePublishing = [&](const std::string&) { c.plant(dir.path()); };
                else
                    c.plant(dir.path());
                OutputFile file(path);
                put(file, "new\n");
                file.publish();
                file.close();
                // The hook is static and its lambda refers to c and dir, so it must be cleared
                // before they go out of scope.
                OutputFile::beforePublishing = nullptr;
            }
            // In the hard link case new.json and d.txt are one file when publishing starts.
            // Writing into it would change the data, so the name must be given to a new file
            // instead.
            EXPECT_EQ(readBytes(dir.file("d.txt")), "the data\n");
            EXPECT_EQ(readBytes(dir.file(c.written)), "new\n");
            EXPECT_TRUE(hiddenFilesIn(dir).empty());
        }
    }
}

// Between the check and the opening of a device or FIFO written in place.
TEST(OutputFile, AHeldDeviceOrFifoIsOpenedOnlyWhenItIsStillTheOneChecked)
{
    TempDir dir;
    writeBytes(dir.file("d.txt"), "the data\n");
    fs::create_symlink("/dev/null", dir.path() / "null");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const std::string paths[] = {dir.file("null"), dir.file("fifo")};
    const HeldOutputs held(paths);
    for (const char* name : {"null", "fifo"}) {
        // Both names now lead to the data file, although a device and a FIFO were checked.
        fs::remove(dir.path() / name);
        fs::create_symlink("d.txt", dir.path() / name);
    }
    {
        OutputFile file(dir.file("null")); // the device found at first
        put(file, "nothing\n");
        file.publish();
        file.close();
    }
    try {
        OutputFile file(dir.file("fifo"));
        // ADD_FAILURE does not leave the test as FAIL would, so the data file is still checked
        // below.
        ADD_FAILURE() << "a FIFO replaced by a link was opened";
    } catch (const OutputFileError& e) {
        EXPECT_STREQ(e.what(), "it was replaced by another file after it was checked");
    }
    EXPECT_EQ(readBytes(dir.file("d.txt")), "the data\n");
}

TEST(OutputFile, RefusesAFolderAndAFileItMayNotWrite)
{
    TempDir dir;
    EXPECT_THROW(OutputFile file(dir.path().string()), OutputFileError);
    // Placed after the folder case, which holds for root as well.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    const std::string locked = dir.file("locked.txt");
    writeBytes(locked, "keep\n");
    ::chmod(locked.c_str(), 0444);
    // The folder would allow a rename over this file whatever its mode, so the refusal has to come
    // from a look at the file's own permissions.
    EXPECT_THROW(OutputFile file(locked), OutputFileError);
    EXPECT_EQ(readBytes(locked), "keep\n");
}

} // namespace
} // namespace Korvane
