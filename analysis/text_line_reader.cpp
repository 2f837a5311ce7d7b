#include "analysis/text_line_reader.h"

#include "analysis/cp932_converter.h"
#include "analysis/data_file_error.h"
#include "common/message_text.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Korvane {

namespace {

// Large enough that the reading pass over a million observations makes few system calls,
// small enough that the junk after the data section costs nothing.
constexpr std::size_t chunkSize = 64 * 1024;

enum class Encoding { cp932, utf8, utf16le, utf16be, utf32le, utf32be };

const char* icuName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::cp932: return detail::cp932Name;
    case Encoding::utf8: return "UTF-8";
    case Encoding::utf16le: return "UTF-16LE";
    case Encoding::utf16be: return "UTF-16BE";
    case Encoding::utf32le: return "UTF-32LE";
    case Encoding::utf32be: return "UTF-32BE";
    }
    return detail::cp932Name;
}

std::string systemReason(int error)
{
    return std::strerror(error);
}

} // namespace

struct TextLineReader::Impl {
    std::string path;
    int fd = -1;
    struct stat opened {};
    std::vector<char> bytes = std::vector<char>(chunkSize);
    std::size_t pos = 0;
    std::size_t end = 0;
    bool endOfFile = false;

    Encoding encoding = Encoding::cp932;
    detail::Converter decoder;
    bool afterCarriageReturn = false;
    int lineNumber = 0;

    // Byte-oriented encodings: CR and LF never occur inside a multibyte character, so
    // lines are split on the raw bytes and only lines with non-ASCII bytes are decoded.
    std::string rawLine;
    std::u16string decoded;

    // UTF-16 and UTF-32: the file is decoded as a stream and split on the code units.
    std::u16string units;
    std::size_t unitPos = 0;
    bool decoderFlushed = false;

    // Reads the next chunk of the file; false at its end.
    bool fill()
    {
        pos = 0;
        end = 0;
        if (endOfFile || fd < 0)
            return false;
        for (;;) {
            const ssize_t got = ::read(fd, bytes.data(), bytes.size());
            if (got > 0) {
                end = static_cast<std::size_t>(got);
                return true;
            }
            if (got == 0) {
                endOfFile = true;
                return false;
            }
            if (errno != EINTR)
                throw DataFileError(path, 0, fillMessage(translate("cannot be read: %1"), {systemReason(errno)}));
        }
    }

    // Reads up to four bytes for the byte-order mark, then chooses the encoding.
    void detectEncoding()
    {
        while (end < 4 && !endOfFile) {
            const ssize_t got = ::read(fd, bytes.data() + end, bytes.size() - end);
            if (got > 0)
                end += static_cast<std::size_t>(got);
            else if (got == 0)
                endOfFile = true;
            else if (errno != EINTR)
                throw DataFileError(path, 0, fillMessage(translate("cannot be read: %1"), {systemReason(errno)}));
        }
        const auto starts = [&](std::string_view mark) {
            return end >= mark.size() && std::memcmp(bytes.data(), mark.data(), mark.size()) == 0;
        };
        using namespace std::string_view_literals;
        // FF FE 00 00 is checked before FF FE: it marks UTF-32, not UTF-16 and a U+0000.
        if (starts("\xFF\xFE\x00\x00"sv)) {
            encoding = Encoding::utf32le;
            pos = 4;
        } else if (starts("\x00\x00\xFE\xFF"sv)) {
            encoding = Encoding::utf32be;
            pos = 4;
        } else if (starts("\xEF\xBB\xBF"sv)) {
            encoding = Encoding::utf8;
            pos = 3;
        } else if (starts("\xFF\xFE"sv)) {
            encoding = Encoding::utf16le;
            pos = 2;
        } else if (starts("\xFE\xFF"sv)) {
            encoding = Encoding::utf16be;
            pos = 2;
        }
        decoder = detail::openDecoder(icuName(encoding));
    }

    bool byteOriented() const noexcept
    {
        return encoding == Encoding::cp932 || encoding == Encoding::utf8;
    }

    void countLine()
    {
        if (lineNumber == INT_MAX)
            throw DataFileError(path, 0, translate("has more lines than can be counted"));
        ++lineNumber;
    }

    // Moves past the next line and its terminator, handing each piece of the line to
    // `piece` on the way, so that a line of any length can be passed over without being
    // kept. Sets `seen` to the OR of the line's bytes. False at the end of the file.
    template <class Piece>
    bool scanByteLine(Piece&& piece, unsigned char& seen)
    {
        bool terminated = false;
        bool any = false;
        seen = 0;
        for (;;) {
            if (pos == end && !fill())
                break;
            if (afterCarriageReturn) {
                afterCarriageReturn = false;
                if (bytes[pos] == '\n') {
                    ++pos;
                    continue;
                }
            }
            std::size_t i = pos;
            while (i < end) {
                const auto b = static_cast<unsigned char>(bytes[i]);
                if (b == '\n' || b == '\r')
                    break;
                seen |= b;
                ++i;
            }
            if (i > pos) {
                piece(std::string_view(bytes.data() + pos, i - pos));
                any = true;
            }
            if (i < end) {
                afterCarriageReturn = bytes[i] == '\r';
                pos = i + 1;
                terminated = true;
                break;
            }
            pos = i;
        }
        if (!terminated && !any)
            return false;
        countLine();
        return true;
    }

    bool readByteLine(std::string& line)
    {
        rawLine.clear();
        unsigned char seen = 0;
        if (!scanByteLine([&](std::string_view piece) { rawLine.append(piece); }, seen))
            return false;
        if ((seen & 0x80) == 0)
            line.swap(rawLine); // bytes 0x00 to 0x7F stand for themselves in both encodings
        else
            decodeLine(line);
        return true;
    }

    // An ASCII byte at the start of a line is its first character: in code page 932 and in
    // UTF-8 no such byte is part of a multibyte character that begins there.
    bool skipByteLine(char& first)
    {
        first = 0;
        bool atStart = true;
        unsigned char seen = 0;
        return scanByteLine(
            [&](std::string_view piece) {
                if (atStart && static_cast<unsigned char>(piece.front()) < 0x80)
                    first = piece.front();
                atStart = false;
            },
            seen);
    }

    // Appends the decoded units to `line` as UTF-8, all of them at the end of the line,
    // else all but a high surrogate whose partner is still to come.
    void flushDecoded(std::string& line, bool lineEnds)
    {
        std::size_t ready = decoded.size();
        if (!lineEnds && ready > 0 && decoded[ready - 1] >= 0xD800 && decoded[ready - 1] <= 0xDBFF)
            --ready;
        detail::appendUtf8(line, std::u16string_view(decoded).substr(0, ready));
        decoded.erase(0, ready);
    }

    // Decodes rawLine a chunk at a time, so that a line of any length decodes in memory
    // proportional to it; `units`, which only the UTF-16 and UTF-32 files use otherwise,
    // receives each chunk.
    void decodeLine(std::string& line)
    {
        ucnv_reset(decoder.get());
        line.clear();
        decoded.clear();
        units.resize(chunkSize);
        const char* source = rawLine.data();
        const char* const sourceEnd = source + rawLine.size();
        for (;;) {
            UChar* target = units.data();
            UErrorCode error = U_ZERO_ERROR;
            ucnv_toUnicode(decoder.get(), &target, units.data() + units.size(), &source,
                           sourceEnd, nullptr, true, &error);
            if (U_FAILURE(error) && error != U_BUFFER_OVERFLOW_ERROR)
                throw DataFileError(path, lineNumber,
                                    fillMessage(translate("cannot be decoded: %1"), {u_errorName(error)}));
            for (const UChar* unit = units.data(); unit != target; ++unit)
                decoded += encoding == Encoding::cp932 ? detail::cp932ControlFromIcu(*unit)
                                                       : *unit;
            flushDecoded(line, false);
            if (error != U_BUFFER_OVERFLOW_ERROR)
                break;
        }
        flushDecoded(line, true);
    }

    // Decodes the next chunk into `units`; false when the file and the decoder are done.
    bool decodeMore()
    {
        units.clear();
        unitPos = 0;
        if (decoderFlushed)
            return false;
        const bool more = pos < end || fill();
        const char* source = bytes.data() + pos;
        const char* sourceEnd = bytes.data() + (more ? end : pos);
        pos = end;
        std::size_t produced = 0;
        units.resize(static_cast<std::size_t>(sourceEnd - source) + 8);
        for (;;) {
            UChar* target = units.data() + produced;
            UErrorCode error = U_ZERO_ERROR;
            ucnv_toUnicode(decoder.get(), &target, units.data() + units.size(), &source,
                           sourceEnd, nullptr, !more, &error);
            produced = static_cast<std::size_t>(target - units.data());
            if (error == U_BUFFER_OVERFLOW_ERROR) {
                units.resize(units.size() * 2);
                continue;
            }
            if (U_FAILURE(error))
                throw DataFileError(path, 0,
                                    fillMessage(translate("cannot be decoded: %1"), {u_errorName(error)}));
            break;
        }
        units.resize(produced);
        if (!more)
            decoderFlushed = true;
        return true;
    }

    // The UTF-16 and UTF-32 counterpart of scanByteLine, on the decoded units.
    template <class Piece>
    bool scanWideLine(Piece&& piece)
    {
        bool terminated = false;
        bool any = false;
        for (;;) {
            if (unitPos == units.size()) {
                if (!decodeMore())
                    break;
                continue;
            }
            if (afterCarriageReturn) {
                afterCarriageReturn = false;
                if (units[unitPos] == u'\n') {
                    ++unitPos;
                    continue;
                }
            }
            std::size_t i = unitPos;
            while (i < units.size() && units[i] != u'\n' && units[i] != u'\r')
                ++i;
            if (i > unitPos) {
                piece(std::u16string_view(units).substr(unitPos, i - unitPos));
                any = true;
            }
            if (i < units.size()) {
                afterCarriageReturn = units[i] == u'\r';
                unitPos = i + 1;
                terminated = true;
                break;
            }
            unitPos = i;
        }
        if (!terminated && !any)
            return false;
        countLine();
        return true;
    }

    bool readWideLine(std::string& line)
    {
        line.clear();
        decoded.clear();
        const bool read = scanWideLine([&](std::u16string_view piece) {
            decoded.append(piece);
            if (decoded.size() >= chunkSize)
                flushDecoded(line, false);
        });
        if (read)
            flushDecoded(line, true);
        return read;
    }

    bool skipWideLine(char& first)
    {
        first = 0;
        bool atStart = true;
        return scanWideLine([&](std::u16string_view piece) {
            if (atStart && piece.front() < 0x80)
                first = static_cast<char>(piece.front());
            atStart = false;
        });
    }
};

TextLineReader::TextLineReader(std::string path) : impl_(std::make_unique<Impl>())
{
    impl_->path = std::move(path);
    // Non-blocking so that opening a FIFO cannot hang before it is refused below.
    const int fd = ::open(impl_->path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw DataFileError(impl_->path, 0, fillMessage(translate("cannot be opened: %1"), {systemReason(errno)}));
    impl_->fd = fd;
    const struct stat& status = impl_->opened;
    if (::fstat(fd, &impl_->opened) != 0) {
        const int error = errno;
        close();
        throw DataFileError(impl_->path, 0, fillMessage(translate("cannot be opened: %1"), {systemReason(error)}));
    }
    if (!S_ISREG(status.st_mode)) {
        close();
        throw DataFileError(impl_->path, 0,
                            fillMessage(translate("cannot be opened: %1"),
                                        {S_ISDIR(status.st_mode) ? systemReason(EISDIR)
                                                                 : translate("it is no regular file")}));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    try {
        impl_->detectEncoding();
    } catch (...) {
        close();
        throw;
    }
}

TextLineReader::~TextLineReader()
{
    close();
}

bool TextLineReader::readLine(std::string& line)
{
    if (impl_->fd < 0)
        return false;
    return impl_->byteOriented() ? impl_->readByteLine(line) : impl_->readWideLine(line);
}

bool TextLineReader::skipLine(char& first)
{
    first = 0;
    if (impl_->fd < 0)
        return false;
    return impl_->byteOriented() ? impl_->skipByteLine(first) : impl_->skipWideLine(first);
}

void TextLineReader::rewind()
{
    Impl& r = *impl_;
    if (r.fd < 0)
        throw DataFileError(r.path, 0, fillMessage(translate("cannot be read: %1"), {systemReason(EBADF)}));
    if (::lseek(r.fd, 0, SEEK_SET) != 0)
        throw DataFileError(r.path, 0, fillMessage(translate("cannot be read: %1"), {systemReason(errno)}));
    r.pos = 0;
    r.end = 0;
    r.endOfFile = false;
    r.afterCarriageReturn = false;
    r.lineNumber = 0;
    r.units.clear();
    r.unitPos = 0;
    r.decoderFlushed = false;
    r.encoding = Encoding::cp932;
    r.detectEncoding();
}

void TextLineReader::checkUnchanged() const
{
    const Impl& r = *impl_;
    const auto sameFile = [&](const struct stat& now) {
        return now.st_dev == r.opened.st_dev && now.st_ino == r.opened.st_ino;
    };
    struct stat now {};
    struct stat named {};
    const bool unchanged = r.fd >= 0 && ::fstat(r.fd, &now) == 0 && sameFile(now) &&
                           now.st_size == r.opened.st_size &&
                           now.st_mtim.tv_sec == r.opened.st_mtim.tv_sec &&
                           now.st_mtim.tv_nsec == r.opened.st_mtim.tv_nsec &&
                           ::stat(r.path.c_str(), &named) == 0 && sameFile(named);
    if (!unchanged)
        throw DataFileError(r.path, 0, translate("the file changed while it was read"));
}

int TextLineReader::lineNumber() const noexcept
{
    return impl_->lineNumber;
}

const std::string& TextLineReader::path() const noexcept
{
    return impl_->path;
}

void TextLineReader::close() noexcept
{
    if (impl_->fd >= 0) {
        ::close(impl_->fd);
        impl_->fd = -1;
    }
}

} // namespace Korvane
