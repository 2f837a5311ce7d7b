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
struct PatternRelease {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetRelease {
    void operator()(FcObjectSet* objects) const { FcObjectSetDestroy(objects); }
};
struct FontSetRelease {
    void operator()(FcFontSet* fonts) const { FcFontSetDestroy(fonts); }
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

} // namespace

std::string findFontFile(const std::vector<std::string>& families)
{
    const std::unique_ptr<FcConfig, ConfigRelease> config(FcInitLoadConfigAndFonts());
    if (!config)
        return {};
    const std::unique_ptr<FcObjectSet, ObjectSetRelease> objects(
        FcObjectSetBuild(FC_FILE, FC_WEIGHT, FC_SLANT, nullptr));
    for (const std::string& family : families) {
        const std::unique_ptr<FcPattern, PatternRelease> pattern(FcPatternCreate());
        if (!pattern || !objects)
            return {};
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        const std::unique_ptr<FcFontSet, FontSetRelease> fonts(
            FcFontList(config.get(), pattern.get(), objects.get()));
        if (!fonts)
            continue;
        FcPattern* best = nullptr;
        for (int i = 0; i < fonts->nfont; ++i)
            if (best == nullptr || distanceFromRegular(fonts->fonts[i]) < distanceFromRegular(best))
                best = fonts->fonts[i];
        FcChar8* file = nullptr;
        if (best != nullptr && FcPatternGetString(best, FC_FILE, 0, &file) == FcResultMatch)
            return reinterpret_cast<const char*>(file);
    }
    return {};
}

bool offerOnlyFontFile(const std::string& file)
{
    // The system's configuration, for its rules of hinting and the like, which place the
    // texts; but of its fonts only this file. The globs apply to folders too: those on the
    // way to the file are accepted, so that fontconfig looks into them and no other.
    std::string accepted;
    for (std::size_t end = file.find('/', 1); end != std::string::npos; end = file.find('/', end + 1))
        accepted += "<glob>" + xmlText(file.substr(0, end)) + "</glob>";
    accepted += "<glob>" + xmlText(file) + "</glob>";
    const std::string rules = "<?xml version=\"1.0\"?><fontconfig><selectfont><acceptfont>" + accepted +
                              "</acceptfont><rejectfont><glob>*</glob></rejectfont></selectfont></fontconfig>";
    const std::unique_ptr<FcConfig, ConfigRelease> only(FcConfigCreate());
    if (!only ||
        !FcConfigParseAndLoadFromMemory(only.get(), reinterpret_cast<const FcChar8*>(rules.c_str()), FcFalse) ||
        !FcConfigParseAndLoad(only.get(), nullptr, FcFalse) || !FcConfigBuildFonts(only.get()))
        return false;
    // The current configuration holds a reference of its own.
    return FcConfigSetCurrent(only.get()) == FcTrue;
}

} // namespace Korvane::paint
