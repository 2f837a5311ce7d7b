#include "analysis/resolved_path.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Korvane {
namespace {

namespace fs = std::filesystem;

// real/data.txt and real/sub/, with link -> real/sub and fileLink -> real/data.txt: after
// "link", ".." is real/, where a lexical reading would find a data.txt of the top folder.
TEST(ResolvedPath, NamesTheFileTheSystemOpens)
{
    const testing::TempDir dir;
    const fs::path top = fs::canonical(dir.path());
    fs::create_directories(top / "real" / "sub");
    testing::writeBytes((top / "real" / "data.txt").string(), "the file the system opens");
    testing::writeBytes((top / "data.txt").string(), "the file a lexical reading finds");
    fs::create_directory_symlink(top / "real" / "sub", top / "link");
    fs::create_symlink(top / "real" / "data.txt", top / "fileLink");
    const std::string real = (top / "real" / "data.txt").string();

    struct Case {
        std::string path;
        std::string resolved;
    };
    const Case cases[] = {
        {(top / "link" / ".." / "data.txt").string(), real},
        {(top / "real" / "." / "sub" / ".." / "data.txt").string(), real},
        {(top / "fileLink").string(), real},
        {(top / "data.txt").string(), (top / "data.txt").string()},
        // Nothing to resolve: kept as given, never normalised into another file's name.
        {(top / "link" / ".." / "missing.txt").string(),
         (top / "link" / ".." / "missing.txt").string()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolvedPath(c.path), c.resolved) << c.path;

    EXPECT_EQ(testing::readBytes(resolvedPath((top / "link" / ".." / "data.txt").string())),
              "the file the system opens");
}

TEST(ResolvedPath, MakesARelativePathAbsolute)
{
    const std::string resolved = resolvedPath("no-such-file.txt");
    EXPECT_EQ(resolved, (fs::current_path() / "no-such-file.txt").string());
}

} // namespace
} // namespace Korvane
