/*
 * Connects the program to its gettext catalogue and tells which language that catalogue is in. The
 * start without an argument finds the folder from the running executable and hands it to the
 * overload, which sets the locale before binding the catalogue. The language query reads the
 * catalogue's header, so it depends on that start.
 */
#include "common/message_language.h"

#include <libintl.h>
#include <locale.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace Korvane {

namespace {

constexpr const char* domain = "korvane";

} // namespace

std::filesystem::path catalogueFolder()
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const fs::path above = program.parent_path().parent_path();
    const fs::path built = above / "locale";
    if (fs::is_directory(built, error))
        return built;
    return above / "share" / "locale";
}

void startMessageLanguage()
{
    startMessageLanguage(catalogueFolder());
}

void startMessageLanguage(const std::filesystem::path& folder)
{
    // Copied because the next setlocale call may overwrite the returned string.
    const char* numeric = setlocale(LC_NUMERIC, nullptr);
    const std::string keptNumeric = numeric ? numeric : "C";
    setlocale(LC_ALL, "");
    setlocale(LC_NUMERIC, keptNumeric.c_str());
    // Where the program cannot be found, the system's own catalogue folder is used.
    if (!folder.empty())
        bindtextdomain(domain, folder.c_str());
    bind_textdomain_codeset(domain, "UTF-8");
}

std::string messageLanguage()
{
    // The empty key gives the catalogue's header, or "" itself when none is in use.
    const std::string_view header = dgettext(domain, "");
    constexpr std::string_view key = "Language: ";
    const auto at = header.find(key);
    if (at == std::string_view::npos)
        return {};
    const std::string_view rest = header.substr(at + key.size());
    // Cuts territory, encoding and modifier: "ja_JP.UTF-8" gives "ja".
    return std::string(rest.substr(0, rest.find_first_of("\n_@.")));
}

} // namespace Korvane
