#include "paint/picture_font_file.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace Korvane::paint {

namespace {

struct ConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct FontSetRelease {
    void operator()(FcFontSet* fonts) const { FcFontSetDestroy(fonts); }
};
struct StringListRelease {
    void operator()(FcStrList* list) const { FcStrListDone(list); }
};

// How far a face is from the regular upright one that a text without style asks for.
int distanceFromRegular(FcPattern* font)
{
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    return std::abs(weight - FC_WEIGHT_REGULAR) + 1000 * (slant != FC_SLANT_ROMAN);
}

// The best face found so far: of the earliest family in the list, the most regular.
struct Choice {
    std::size_t family = std::string::npos;
    int distance = 0;
    std::string file;
};

std::size_t familyIndex(FcPattern* font, const std::vector<std::string>& families)
{
    std::size_t found = std::string::npos;
    FcChar8* name = nullptr;
    for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n)
        for (std::size_t i = 0; i < families.size() && i < found; ++i)
            if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(families[i].c_str())) == 0)
                found = i;
    return found;
}

// Looks through the cache of `folder` and of the folders below it, as fontconfig will.
void lookThrough(FcConfig* config, const FcChar8* folder, const std::vector<std::string>& families,
                 Choice& choice, int depth)
{
    FcCache* cache = FcDirCacheRead(folder, FcFalse, config);
    if (cache == nullptr)
        return;
    const std::unique_ptr<FcFontSet, FontSetRelease> fonts(FcCacheCopySet(cache));
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        const std::size_t family = familyIndex(font, families);
        FcChar8* file = nullptr;
        if (family == std::string::npos || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        const int distance = distanceFromRegular(font);
        if (family < choice.family || (family == choice.family && distance < choice.distance))
            choice = {family, distance, reinterpret_cast<const char*>(file)};
    }
    if (depth < 32)
        for (int i = 0; i < FcCacheNumSubdir(cache); ++i)
            lookThrough(config, FcCacheSubdir(cache, i), families, choice, depth + 1);
    FcDirCacheUnload(cache);
}

std::string xmlText(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// Rules that let fontconfig take this file alone. The globs apply to folders too: those on
// the way to the file are accepted, so that fontconfig looks into them and no other.
std::string onlyThisFile(const std::string& file)
{
    std::string accepted;
    for (std::size_t end = file.find('/', 1); end != std::string::npos; end = file.find('/', end + 1))
        accepted += "<glob>" + xmlText(file.substr(0, end)) + "</glob>";
    accepted += "<glob>" + xmlText(file) + "</glob>";
    return "<?xml version=\"1.0\"?><fontconfig><selectfont><acceptfont>" + accepted +
           "</acceptfont><rejectfont><glob>*</glob></rejectfont></selectfont></fontconfig>";
}

} // namespace

std::string offerOnlyPictureFont(const std::vector<std::string>& families)
{
    // The system's configuration, read once, for its folders and its rules of hinting and
    // the like, which place the texts; its fonts are not built until only one is allowed.
    const std::unique_ptr<FcConfig, ConfigRelease> config(FcConfigCreate());
    if (!config || !FcConfigParseAndLoad(config.get(), nullptr, FcFalse))
        return {};
    Choice choice;
    {
        const std::unique_ptr<FcStrList, StringListRelease> folders(FcConfigGetFontDirs(config.get()));
        FcChar8* folder = nullptr;
        while (folders && (folder = FcStrListNext(folders.get())) != nullptr)
            lookThrough(config.get(), folder, families, choice, 0);
    }
    if (choice.file.empty())
        return {};
    const std::string rules = onlyThisFile(choice.file);
    if (!FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(rules.c_str()), FcFalse) ||
        !FcConfigBuildFonts(config.get()))
        return {};
    // The current configuration holds a reference of its own.
    if (!FcConfigSetCurrent(config.get()))
        return {};
    return choice.file;
}

} // namespace Korvane::paint
