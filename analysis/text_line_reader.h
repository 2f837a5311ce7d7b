#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace Korvane {

// Reads a text file sequentially, one line at a time, as UTF-8. The file is Shift-JIS
// (code page 932) unless a byte-order mark at its start selects UTF-8, UTF-16 LE/BE or
// UTF-32 LE/BE. Lines end with CR LF, LF or CR. Invalid byte sequences decode to U+FFFD.
class TextLineReader {
public:
    // Opens the file; throws DataFileError when it cannot be opened or is no regular file.
    explicit TextLineReader(std::string path);
    ~TextLineReader();
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    // Stores the next line (without its terminator) and returns true; false at the end
    // of the file. Throws DataFileError on a read error.
    bool readLine(std::string& line);

    // Reads past the next line without keeping or decoding it, however long it is, and
    // returns true; false at the end of the file. `first` receives the line's first
    // character when it is ASCII, else (and for an empty line) 0.
    bool skipLine(char& first);

    // Goes back to the start of the file, through the same descriptor, so that a second
    // pass reads the file that the first read even if another has taken its name. Throws
    // DataFileError.
    void rewind();

    // Throws DataFileError "the file changed while it was read" when the file is no longer
    // as it was opened (its size or modification time) or its path now names another file.
    void checkUnchanged() const;

    // 1-based number of the line last read; 0 before the first.
    int lineNumber() const noexcept;
    const std::string& path() const noexcept;
    void close() noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Korvane
