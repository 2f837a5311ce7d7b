/*
 * Sends text either to a file or to the standard output, a choice that the constructor makes once
 * and that the later calls read from whether standardOutput_ is set. The caller passes its text
 * through write(), in as many pieces as it likes, and must end with close(), which for a file is
 * the step that publishes it. Every error reported here leaves as a std::runtime_error with a
 * finished message, in most cases put together by fail().
 */
#include "batch/summary_output_file.h"

#include "common/message_text.h"
#include "common/safe_text.h"
#include "files/output_file_error.h"

#include <cerrno>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace Korvane::batch {

SummaryOutputFile::SummaryOutputFile(std::string path, std::string what,
                                     std::ostream& standardOutput)
    : path_(std::move(path)), what_(std::move(what))
{
    if (path_ == "-") {
        standardOutput_ = &standardOutput;
        return;
    }
    try {
        file_.emplace(path_);
    } catch (const OutputFileError& e) {
        fail("create", e.what());
    }
}

void SummaryOutputFile::write(std::string_view text)
{
    if (standardOutput_) {
        standardOutput_->write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!*standardOutput_)
            fail("write", std::strerror(errno));
        return;
    }
    // One call may take only part of the text: if 4096 of 10000 bytes are written, the remaining
    // 5904 go to the next pass. A call interrupted by a signal wrote nothing and is repeated with
    // the same text.
    while (!text.empty()) {
        const ssize_t written = ::write(file_->descriptor(), text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("write", std::strerror(errno));
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void SummaryOutputFile::close()
{
    if (standardOutput_) {
        standardOutput_->flush();
        if (!*standardOutput_)
            fail("write", std::strerror(errno));
        return;
    }
    // A SavedFileError comes when the new file is already in place, so its message has to say that
    // the file was saved; going through fail() would claim the opposite.
    try {
        file_->publish();
        file_->close();
    } catch (const SavedFileError& e) {
        throw std::runtime_error(fillMessage(
            what_ == "summary" ? translate("the summary file %1 was saved, but the system then reported: %2")
                               : translate("the draws file %1 was saved, but the system then reported: %2"),
            {safeText(path_), e.what()}));
    } catch (const OutputFileError& e) {
        fail("write", e.what());
    }
}

void SummaryOutputFile::fail(const char* verb, const std::string& reason)
{
    // `what_` is "summary" or "draws", `verb` "create" or "write".
    const bool summary = what_ == "summary";
    const bool create = std::string_view(verb) == "create";
    // Standard output is tested first, so `verb` matters only for a real file.
    const char* pattern =
        standardOutput_ ? (summary ? translate("cannot write the summary to standard output")
                                   : translate("cannot write the draws to standard output"))
        : create        ? (summary ? translate("cannot create the summary file %1")
                                   : translate("cannot create the draws file %1"))
                        : (summary ? translate("cannot write the summary file %1")
                                   : translate("cannot write the draws file %1"));
    std::string message = fillMessage(pattern, {safeText(path_)});
    if (!reason.empty())
        message += ": " + reason;
    throw std::runtime_error(message);
}

} // namespace Korvane::batch
