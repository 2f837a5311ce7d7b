/*
 * Buffers report lines as CP932 text ending in CR LF and hands them to an output file that takes
 * its final place only on publishing. A line goes from writeLine into the buffer, directly if it
 * is ASCII and otherwise through UTF-16 and ICU, and from there to the file descriptor once enough
 * has gathered. Lines may still follow publish(), since the descriptor stays open until close(),
 * which publishes first if nobody has. A writer destroyed unpublished discards its file. A failed
 * system write or publication also closes the writer, after which writing, flushing and publishing
 * throw.
 */
#include "analysis/report_writer.h"

#include "analysis/cp932_converter.h"
#include "common/message_text.h"
#include "common/safe_text.h"
#include "files/fatal_signals.h"
#include "files/output_file.h"
#include "files/output_file_error.h"
#include "files/unfinished_file.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace Korvane {

namespace {

// Enough for a thousand data lines per system call.
constexpr std::size_t bufferSize = 64 * 1024;

// `what` is "create" or "write".
std::string failure(const std::string& what, const std::string& path, const std::string& reason)
{
    // Any `what` other than "create" gets the "write" message.
    return fillMessage(what == "create" ? translate("cannot create the report file %1: %2")
                                        : translate("cannot write the report file %1: %2"),
                       {safeText(path), reason});
}

std::string failure(const std::string& what, const std::string& path, int error)
{
    return failure(what, path, std::strerror(error));
}

// The next code point of a UTF-8 text; an invalid sequence gives U+FFFD and skips one byte.
char32_t nextCodePoint(std::string_view text, std::size_t& i) noexcept
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // C0, C1 and F5 to FF match no branch and leave length at 0: they could only begin overlong
    // forms or values above U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    }
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // Catches what the lead byte alone cannot: E0 80 80 decodes to 0, below the minimum 0x800, and
    // ED A0 80 to the surrogate U+D800. As only one byte is skipped, the continuation bytes left
    // over give a U+FFFD each.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return c;
}

} // namespace

struct ReportWriter::Impl {
    std::string path;
    RegionalSymbols symbols;
    std::optional<OutputFile> file;
    // -1 marks the writer as closed or failed; requireOpen() and close() go by this value.
    int fd = -1; // the file's, while it is open
    std::string buffer;
    detail::Converter encoder;
    // UTF-16 text waiting to be encoded. It must be emptied into the buffer before an ASCII byte
    // is appended, or the characters would change order.
    std::u16string run;
    std::string encoded;

    void requireOpen() const
    {
        if (fd < 0)
            throw ReportWriteError(failure("write", path, EBADF));
    }

    // Writes the buffer out; on failure the file is closed and the error thrown.
    void flush()
    {
        std::size_t done = 0;
        // write() may take only part of the buffer, so the loop goes on from `done` until
        // everything is out.
        while (done < buffer.size()) {
            const ssize_t written = ::write(fd, buffer.data() + done, buffer.size() - done);
            if (written > 0) {
                done += static_cast<std::size_t>(written);
                continue;
            }
            if (written < 0 && errno == EINTR)
                continue;
            // The error is saved before abandon(), whose calls may change errno. A write of 0
            // bytes sets no errno and counts as EIO, which also keeps the loop from spinning.
            const int error = written < 0 ? errno : EIO;
            abandon();
            throw ReportWriteError(failure("write", path, error));
        }
        buffer.clear();
    }

    // After a failure nothing more is written; an unpublished report is removed.
    void abandon() noexcept
    {
        if (file)
            file->discard();
        fd = -1;
        buffer.clear();
    }

    void encodeRun()
    {
        if (run.empty())
            return;
        // Opened at the first non-ASCII run and then kept, so a purely ASCII report needs no
        // converter.
        if (!encoder) {
            try {
                encoder = detail::openCp932Encoder();
            } catch (const std::runtime_error& e) {
                throw ReportWriteError(failure("write", path, e.what()));
            }
        }
        UErrorCode error = U_ZERO_ERROR;
        // CP932 takes at most two bytes for a UTF-16 unit: a run of 3 units gets 10 bytes, 4 of
        // them spare.
        encoded.resize(run.size() * 2 + 4);
        const auto length =
            ucnv_fromUChars(encoder.get(), encoded.data(), static_cast<int32_t>(encoded.size()),
                            run.data(), static_cast<int32_t>(run.size()), &error);
        if (U_FAILURE(error))
            throw ReportWriteError(fillMessage(translate("cannot encode a line of the report file %1: %2"),
                                               {safeText(path), u_errorName(error)}));
        buffer.append(encoded.data(), static_cast<std::size_t>(length));
        run.clear();
    }

    // ASCII stands for itself (ICU's table would exchange three control codes); every
    // other run of characters goes through ICU.
    void appendEncoded(std::string_view text)
    {
        for (std::size_t i = 0; i < text.size();) {
            if (static_cast<unsigned char>(text[i]) < 0x80) {
                encodeRun();
                buffer += text[i++];
                continue;
            }
            const char32_t c = nextCodePoint(text, i);
            // Beyond the BMP a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose
            // upper bits 0x3D give D83D and lower ten bits 0x200 give DE00.
            if (c >= 0x10000) {
                run += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                run += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                run += static_cast<char16_t>(c);
            }
        }
        encodeRun();
    }
};

ReportWriter::ReportWriter(std::string path, const RegionalSymbols& symbols)
    : impl_(std::make_unique<Impl>())
{
    impl_->path = std::move(path);
    impl_->symbols = symbols;
    // The file a signal's message speaks of, from before its temporary file exists.
    nameReportForSignals(impl_->path);
    try {
        impl_->file.emplace(impl_->path);
    } catch (const OutputFileError& e) {
        throw ReportWriteError(failure("create", impl_->path, e.what()));
    }
    impl_->fd = impl_->file->descriptor();
    if (impl_->file->isInPlace())
        unfinished::reportWrittenInPlace();
    // The size is tested only after a whole line is in, so the buffer passes bufferSize by up to a
    // line; the extra 1024 bytes usually spare a reallocation.
    impl_->buffer.reserve(bufferSize + 1024);
}

ReportWriter::~ReportWriter()
{
    // A report left unpublished is one whose run failed: the old file must stay.
    if (!isPublished()) {
        discard();
        return;
    }
    try {
        close();
    } catch (const ReportWriteError&) {
        // The caller that wanted to know has called close() itself.
    }
}

void ReportWriter::writeLine(std::string_view text)
{
    impl_->requireOpen();
    bool ascii = true;
    for (const char c : text)
        ascii &= static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        impl_->buffer.append(text);
    else
        impl_->appendEncoded(text);
    impl_->buffer += "\r\n";
    if (impl_->buffer.size() >= bufferSize)
        impl_->flush();
}

void ReportWriter::writeEmptyLine()
{
    writeLine({});
}

void ReportWriter::flush()
{
    impl_->requireOpen();
    impl_->flush();
}

// The buffer goes out first, so that the published file holds every line so far; if that fails,
// publication is never announced. The announcements enclose the file's own publish(), and a
// failure there withdraws them before the file is abandoned.
void ReportWriter::publish()
{
    impl_->requireOpen();
    impl_->flush();
    unfinished::reportPublishing();
    try {
        // From here on the old report is being overwritten.
        if (impl_->file->overwritesInPlace())
            unfinished::reportWrittenInPlace();
        impl_->file->publish();
        unfinished::reportPublished();
    } catch (const OutputFileError& e) {
        unfinished::reportNotPublished();
        impl_->abandon();
        throw ReportWriteError(failure("write", impl_->path, e.what()));
    }
}

void ReportWriter::close()
{
    // A second call, or one after a failure, does nothing.
    if (impl_->fd < 0)
        return;
    if (!impl_->file->isPublished())
        publish();
    // Needed for lines written after an earlier publish(); straight after publishing, the buffer
    // is empty.
    impl_->flush();
    // Cleared before the file is closed, so that if closing throws, the destructor does not try
    // again.
    impl_->fd = -1;
    try {
        impl_->file->close();
    } catch (const SavedFileError& e) {
        throw ReportSavedError(fillMessage(
            translate("the report file %1 was saved, but the system then reported: %2"),
            {safeText(impl_->path), e.what()}));
    } catch (const OutputFileError& e) {
        throw ReportWriteError(failure("write", impl_->path, e.what()));
    }
}

void ReportWriter::discard() noexcept
{
    impl_->abandon();
}

bool ReportWriter::isPublished() const noexcept
{
    return impl_->file && impl_->file->isPublished();
}

bool ReportWriter::isInPlace() const noexcept
{
    return impl_->file && impl_->file->isInPlace();
}

bool ReportWriter::overwritesInPlace() const noexcept
{
    return impl_->file && impl_->file->overwritesInPlace();
}

const std::string& ReportWriter::path() const noexcept
{
    return impl_->path;
}

// Refers to the writer's own copy, so it is valid only as long as the writer, whatever becomes of
// the object given to the constructor.
const RegionalSymbols& ReportWriter::symbols() const noexcept
{
    return impl_->symbols;
}

} // namespace Korvane
