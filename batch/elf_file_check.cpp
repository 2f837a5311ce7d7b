/*
 * Examines a file's ELF headers with plain reads, without mapping it, and answers with the reason
 * against it or an empty string. The checks run from the file itself to its identity, machine,
 * type and lastly its extent, the furthest end that its tables and segments claim. One descriptor
 * serves both the size and the reads, so they describe the same file even if the path is replaced
 * meanwhile.
 */
#include "batch/elf_file_check.h"

#include "common/message_text.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Korvane::batch {

namespace {

// The program is built for one class: its libraries are of the same.
#if UINTPTR_MAX == UINT64_MAX
using Header = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
constexpr unsigned char ownClass = ELFCLASS64;
#else
using Header = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
constexpr unsigned char ownClass = ELFCLASS32;
#endif

class Descriptor {
public:
    // Without waiting for a writer, should the path be a FIFO.
    explicit Descriptor(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// pread may deliver less than was asked, so the loop carries on from where it stopped. False means
// an error or that the file ended before length bytes; the latter sets no errno.
bool readAt(int fd, void* into, std::size_t length, std::uint64_t offset)
{
    auto* bytes = static_cast<char*>(into);
    while (length > 0) {
        const ssize_t n = ::pread(fd, bytes, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        length -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool readHeader(const char* path, Header& header)
{
    const Descriptor file(path);
    return file.fd() >= 0 && readAt(file.fd(), &header, sizeof header, 0);
}

std::string cutShort(std::uint64_t size, std::uint64_t needed)
{
    return fillMessage(translate("it is cut short (%1 of at least %2 bytes)"),
                       {std::to_string(size), std::to_string(needed)});
}

} // namespace

std::string sharedLibraryProblem(const std::string& path)
{
    const Descriptor file(path.c_str());
    struct stat status {};
    if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0)
        return std::strerror(errno);
    const auto size = static_cast<std::uint64_t>(status.st_size);
    Header header{};
    if (!S_ISREG(status.st_mode) || !readAt(file.fd(), &header, sizeof header, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return translate("it is not a shared library");
    Header own{};
    if (!readHeader("/proc/self/exe", own))
        own.e_machine = header.e_machine; // nothing to compare with: the loader still checks
    if (header.e_ident[EI_CLASS] != ownClass || header.e_ident[EI_DATA] != own.e_ident[EI_DATA] ||
        header.e_machine != own.e_machine)
        return translate("it is built for another kind of machine");
    // The entry size must match because the table is read below straight into an array of
    // ProgramHeader.
    if (header.e_type != ET_DYN || header.e_phentsize != sizeof(ProgramHeader))
        return translate("it is not a shared library");

    // The tables and every segment that is mapped from the file must be within it.
    const std::uint64_t programHeadersEnd =
        header.e_phoff + std::uint64_t{header.e_phnum} * header.e_phentsize;
    // Widened before multiplying: two 16-bit fields would multiply as int, which 65535 * 65535
    // overflows.
    const std::uint64_t sectionHeadersEnd =
        header.e_shoff + std::uint64_t{header.e_shnum} * header.e_shentsize;
    std::uint64_t needed = std::max(programHeadersEnd, sectionHeadersEnd);
    // A table that ends beyond the file is not read; needed then exceeds size already and the last
    // check reports it.
    if (programHeadersEnd <= size) {
        std::vector<ProgramHeader> segments(header.e_phnum);
        if (!readAt(file.fd(), segments.data(), segments.size() * sizeof(ProgramHeader),
                    header.e_phoff))
            return std::strerror(errno != 0 ? errno : EIO);
        // p_filesz counts, not p_memsz, since memory beyond it is zero-filled rather than read
        // from the file. A segment at 8192 with 4096 bytes needs 12288, so a file of 10000 is cut
        // short.
        for (const ProgramHeader& segment : segments)
            if (segment.p_type == PT_LOAD || segment.p_type == PT_DYNAMIC)
                needed = std::max<std::uint64_t>(needed, segment.p_offset + segment.p_filesz);
    }
    if (needed > size)
        return cutShort(size, needed);
    return {};
}

} // namespace Korvane::batch
