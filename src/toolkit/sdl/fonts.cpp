/*
 * Finds font files through fontconfig and opens them with SDL_ttf. find_font builds a fresh
 * fontconfig set-up with the gothic aliases on top, sorts every font by closeness to the family,
 * and takes the first one with a file that covers all the required characters. FontLibrary
 * resolves each family once and keeps one open TTF_Font per family, size and bold flag, so
 * repeated specs return the same pointer. A failure throws FontError and caches nothing, so a
 * later call tries again.
 */
#include "toolkit/sdl/fonts.h"

#include <string_view>
#include <vector>

namespace tk::sdl {

namespace {

// The windows are designed with a Japanese proportional gothic face that Linux systems do
// not have under that name; IPAPGothic has the same role and metrics close to it.
constexpr const char* gothic_aliases = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>ＭＳ Ｐゴシック</family><prefer><family>IPAPGothic</family></prefer></alias>
  <alias binding="same"><family>MS PGothic</family><prefer><family>IPAPGothic</family></prefer></alias>
</fontconfig>
)";

// Code points of a UTF-8 text (malformed bytes are skipped).
std::vector<FcChar32> code_points(std::string_view s)
{
    std::vector<FcChar32> out;
    const auto* p = reinterpret_cast<const FcChar8*>(s.data());
    // Decoding stops at the first sequence FcUtf8ToUcs4 rejects (it returns a non-positive count),
    // so characters after it are not checked.
    int left = static_cast<int>(s.size());
    while (left > 0) {
        FcChar32 c = 0;
        const int n = FcUtf8ToUcs4(p, &c, left);
        if (n <= 0) break;
        out.push_back(c);
        p += n;
        left -= n;
    }
    return out;
}

bool draws_all(FcPattern* font, const std::vector<FcChar32>& chars)
{
    FcCharSet* cs = nullptr;
    // A font with no character set counts as unable to draw. An empty list counts as drawable.
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
    for (FcChar32 c : chars)
        if (!FcCharSetHasChar(cs, c)) return false;
    return true;
}

}  // namespace

FontFile find_font(const std::string& family, const std::string& must_draw)
{
    const std::string wanted = "a font for \"" + family + "\" that can draw \"" + must_draw +
                               "\" (through fontconfig, with IPAPGothic from the fonts-ipafont-gothic package "
                               "standing in for the Japanese gothic face)";
    FcConfigPtr config(FcInitLoadConfigAndFonts());
    if (!config) throw FontError("cannot load the fontconfig set-up while looking for " + wanted);
    // The aliases are added to the loaded configuration, and the result of parsing them is not
    // checked.
    FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(gothic_aliases), FcFalse);

    FcPatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // Substitution and defaults must fill in the pattern before FcFontSort can rank fonts against
    // it.
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    // With trimming off, every font comes back sorted. A font of another family may therefore be
    // returned, and out.family names it.
    FcFontSetPtr fonts(FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result));
    const auto chars = code_points(must_draw);
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcPattern* f = fonts->fonts[i];
            FcChar8* file = nullptr;
            if (FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
            if (!draws_all(f, chars)) continue;
            FontFile out;
            out.path = reinterpret_cast<const char*>(file);
            // A font with no index keeps 0.
            FcPatternGetInteger(f, FC_INDEX, 0, &out.index);
            FcChar8* fam = nullptr;
            if (FcPatternGetString(f, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
                out.family = reinterpret_cast<const char*>(fam);
            return out;
        }
    }
    throw FontError("no font found: looked for " + wanted);
}

TTF_Font* FontLibrary::font(const FontSpec& spec)
{
    const auto key = std::make_tuple(spec.family, spec.points, spec.bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();

    auto file_it = files_.find(spec.family);
    // A family is searched only on its first use. If find_font throws, nothing is stored for it.
    if (file_it == files_.end()) file_it = files_.emplace(spec.family, find_font(spec.family, must_draw_)).first;
    const FontFile& file = file_it->second;

    // At 96 dpi, points become pixels at 4/3, so 9 points gives 12 pixels.
    FontPtr f(TTF_OpenFontIndexDPI(file.path.c_str(), spec.points, file.index, 96, 96));
    if (!f) throw FontError("cannot open the font " + file.path + " for \"" + spec.family + "\": " + TTF_GetError());
    // Faces without a bold cut get a synthesised one.
    if (spec.bold) TTF_SetFontStyle(f.get(), TTF_STYLE_BOLD);
    TTF_Font* raw = f.get();
    fonts_.emplace(key, std::move(f));
    return raw;
}

}  // namespace tk::sdl
