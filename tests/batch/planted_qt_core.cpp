// Stands in for a library that someone left in a working folder under the name of Qt's core:
// it passes every symbol on to the real one (it is built as its filter), so that a program
// that loads it works as before, and it leaves a file named "planted-code-ran" in the working
// folder when its code runs.
#include <fcntl.h>
#include <unistd.h>

namespace {

[[gnu::constructor]] void leaveAMark()
{
    const int fd = ::open("planted-code-ran", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
}

} // namespace
