// Arbitrary bytes as a data file: the reader and both passes must neither crash nor read
// out of bounds, and may only fail with DataFileError.
#include "analysis/data_file_error.h"
#include "analysis/data_loader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// One temporary file per fuzzing process, removed when it ends; in memory where the
// system offers it, because a disk write per input makes the run many times slower.
std::filesystem::path temporaryFolder()
{
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

struct TemporaryFile {
    std::string path =
        (temporaryFolder() / ("korvane-loader-fuzz-" + std::to_string(::getpid()) + ".txt"))
            .string();
    ~TemporaryFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

const std::string& dataPath()
{
    static const TemporaryFile file;
    return file.path;
}

bool isValidUtf8WithoutTerminators(const std::string& line)
{
    for (std::size_t i = 0; i < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i]);
        if (lead == '\r' || lead == '\n')
            return false;
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || i + length > line.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(dataPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            fail("cannot write the temporary data file");
    }

    // Every line the reader returns is UTF-8 without its terminator; a file of `size`
    // bytes cannot hold more than `size` lines.
    {
        Korvane::TextLineReader reader(dataPath());
        std::string line;
        while (reader.readLine(line))
            if (!isValidUtf8WithoutTerminators(line))
                fail("a line is no UTF-8 or holds a terminator");
        if (static_cast<std::size_t>(reader.lineNumber()) > size)
            fail("more lines than bytes");
    }

    try {
        Korvane::TextLineReader reader(dataPath());
        const int n = Korvane::countObservations(reader);
        if (n < 0 || static_cast<std::size_t>(n) > size)
            fail("more observations than bytes");
        const std::vector<double> x = Korvane::readObservations(
            reader, static_cast<std::size_t>(n), Korvane::RegionalSymbols::invariant()).values;
        if (x.size() != static_cast<std::size_t>(n))
            fail("the reading pass returned another count than the counting pass");
    } catch (const Korvane::DataFileError&) {
        // The expected answer to most inputs.
    }
    return 0;
}
