/*
 * Writes text either through a stdio file that it owns or to the standard output stream that it
 * borrows, chosen once in the constructor. A regular file counts as finished when close()
 * succeeds; until then the destructor deletes it, so a caller must call close() to keep the
 * output. Failures go through fail(), which throws.
 */
#include "batch/output_file.h"

#include <cerrno>
#include <cstring>
#include <ostream>
#include <sys/stat.h>

namespace Korvane::batch {

OutputFile::OutputFile(std::string path, std::string what, std::ostream& standardOutput)
    : path_(std::move(path)), what_(std::move(what))
{
    if (path_ == "-") {
        standardOutput_ = &standardOutput;
        return;
    }
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_)
        fail("create", errno);
    struct stat st {};
    // Devices and pipes such as /dev/null may be named too, and must not be deleted after a
    // failure.
    regular_ = fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode);
}

OutputFile::~OutputFile()
{
    if (!file_)
        return;
    std::fclose(file_);
    if (regular_)
        std::remove(path_.c_str());
}

void OutputFile::write(std::string_view text)
{
    if (standardOutput_) {
        standardOutput_->write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!*standardOutput_)
            fail("write", 0);
        return;
    }
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        fail("write", errno);
}

void OutputFile::close()
{
    if (standardOutput_) {
        standardOutput_->flush();
        if (!*standardOutput_)
            fail("write", 0);
        return;
    }
    if (!file_)
        return;
    const bool flushed = std::fflush(file_) == 0;
    // fclose() may change errno, so the flush's error is saved first.
    const int flushError = errno;
    std::FILE* file = file_;
    // Cleared before anything can throw: the destructor then neither closes the file twice nor
    // removes a finished one, and a second close() does nothing.
    file_ = nullptr;
    const bool closed = std::fclose(file) == 0;
    const int closeError = errno;
    if (!flushed || !closed) {
        if (regular_)
            std::remove(path_.c_str());
        fail("write", !flushed ? flushError : closeError);
    }
}

void OutputFile::fail(const char* verb, int error)
{
    std::string message = standardOutput_
                              ? std::string("cannot write the ") + what_ + " to standard output"
                              : std::string("cannot ") + verb + " the " + what_ + " file " + path_;
    if (error != 0)
        message += std::string(": ") + std::strerror(error);
    throw OutputFileError(message);
}

} // namespace Korvane::batch
