#pragma once

#include <filesystem>

#include <string>

namespace Korvane {

// Takes the locale from the environment as the system's tools take it (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG) and opens the "korvane" catalogue installed with the program: in the
// build folder, locale/ beside the programs' folders; once installed, ../share/locale
// from the program. Never the working folder or a folder the environment names. Numbers
// are left as they were read before: the C library's LC_NUMERIC is not changed here.
void startMessageLanguage();

// The same, with the catalogues in `folder`: for a program that speaks as the program that
// started it (korvane-paint for korvane-batch), whose catalogueFolder() it is given.
void startMessageLanguage(const std::filesystem::path& folder);

// Where this program's catalogues are: beside it in the build folder, in share/locale once
// installed; empty where the program cannot be found.
std::filesystem::path catalogueFolder();

// The language of the catalogue in use, as its header names it ("ja"); empty for English,
// the language of the program's own texts.
std::string messageLanguage();

} // namespace Korvane
