#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace Korvane::bench {

// A folder of the benchmark's own in the temporary folder, which only its owner may enter and
// which is removed with everything in it when the program ends: a run leaves no file behind,
// and never meets another run's or another user's file under a name it expects.
class PrivateTempFolder {
public:
    PrivateTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "cannot create a folder like " + pattern);
        path_ = pattern;
    }
    ~PrivateTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    // A new empty file in the folder whose name begins with `stem`.
    std::string newFile(std::string_view stem) const
    {
        std::string pattern = (path_ / (std::string(stem) + "-XXXXXX")).string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            throw std::system_error(errno, std::generic_category(), "cannot create a file like " + pattern);
        ::close(fd);
        return pattern;
    }

private:
    std::filesystem::path path_;
};

// The one folder of this benchmark program, made when first asked for.
inline const PrivateTempFolder& benchTempFolder()
{
    static const PrivateTempFolder folder;
    return folder;
}

} // namespace Korvane::bench
