// font_metrics: makes the metrics table of the HUD's font (src/toolkit/gothic_36_bold_metrics.cpp)
// from the font file, with the libraries the desktop game draws its text with.
//
//   font_metrics --output FILE    write the table
//   font_metrics --check FILE     exit 1 unless FILE holds the table this font gives
//                                 (its opening comment aside)
//
// The game draws a label's text with SDL_ttf (HarfBuzz shaping, FreeType glyphs), on the font
// that fontconfig finds for the design's family (IPAPGothic for "ＭＳ Ｐゴシック", 36 points at
// 96 dpi, bold synthesised). SDL_ttf sizes a line like this (TTF_Size_Internal, 2.20):
//   - HarfBuzz shapes the text; the pen starts at 0 and moves by each glyph's x advance, in
//     1/64 px (hinted advances: FreeType's, at the game's size);
//   - a glyph's ink box is FreeType's metrics of the hinted outline, floored and ceiled to whole
//     pixels, the synthesised bold adding y_ppem / 10 px to its width (not to the advance:
//     HarfBuzz's advances know nothing of it);
//   - the box starts at the whole pixel below the pen position; the line runs from min(0,
//     leftmost ink) to max(rightmost ink, the pen's last position), and from min(0, highest ink)
//     to max(the font's height, lowest ink), the ink placed from the font's ascent.
// The table keeps, per character, the advance and the ink box exactly as SDL_ttf has them
// (TTF_GlyphMetrics32 for the box, HarfBuzz on the same face for the advance), so that
// tk::TextMeasurer, doing the sums above, gives SDL_ttf's size to the pixel.
//
// What the table does not hold, because this font has none, and which this program checks:
// substitutions (no GSUB lookup takes any of the table's glyphs as input), kerning and
// other positioning (no GPOS or kern table; every pair of characters shapes as the two alone),
// offsets (none for any character). Before it writes anything it measures every character, every
// pair of characters and the HUD's texts both ways and stops on the first difference.
#include "screens/windows.h"
#include "toolkit/sdl/fonts.h"
#include "toolkit/text_measurer.h"

#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The HUD labels' font (screens/windows.cpp), and the characters their texts are made of: the
// printable ASCII range, which holds the captions, the digits, the blank and the minus sign.
const tk::FontSpec hud_font{screens::gothic, 36, true};
constexpr char32_t first_code = 0x20;
constexpr char32_t last_code = 0x7E;
constexpr const char* table_name = "gothic_36_bold_metrics";

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct FaceCloser {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};
struct LibraryCloser {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct HbFontCloser {
    void operator()(hb_font_t* f) const { hb_font_destroy(f); }
};
struct HbBufferCloser {
    void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};
struct HbSetCloser {
    void operator()(hb_set_t* s) const { hb_set_destroy(s); }
};
using HbSet = std::unique_ptr<hb_set_t, HbSetCloser>;

std::string utf8(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

struct Shaped {
    hb_codepoint_t glyph;
    hb_glyph_position_t pos;
};

// The face as SDL_ttf sets it up for HarfBuzz: the same size, hinted advances.
class Shaper {
public:
    Shaper(const tk::sdl::FontFile& file, int points)
    {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) throw Failure("cannot start FreeType");
        lib_.reset(lib);
        FT_Face face = nullptr;
        if (FT_New_Face(lib_.get(), file.path.c_str(), file.index, &face) != 0)
            throw Failure("FreeType cannot open " + file.path);
        face_.reset(face);
        if (FT_Set_Char_Size(face_.get(), 0, points * 64, 96, 96) != 0) throw Failure("cannot size " + file.path);
        font_.reset(hb_ft_font_create(face_.get(), nullptr));
        hb_ft_font_set_load_flags(font_.get(), FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
    }

    // Shaped as SDL_ttf shapes a line: left to right, script unknown, default features.
    std::vector<Shaped> shape(const std::string& text) const
    {
        std::unique_ptr<hb_buffer_t, HbBufferCloser> buf(hb_buffer_create());
        hb_buffer_set_direction(buf.get(), HB_DIRECTION_LTR);
        hb_buffer_set_script(buf.get(), HB_SCRIPT_UNKNOWN);
        hb_buffer_add_utf8(buf.get(), text.c_str(), -1, 0, -1);
        hb_shape(font_.get(), buf.get(), nullptr, 0);
        unsigned int n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf.get(), &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf.get(), &n);
        std::vector<Shaped> out;
        for (unsigned int i = 0; i < n; ++i) out.push_back({info[i].codepoint, pos[i]});
        return out;
    }

    FT_Face face() const { return face_.get(); }
    hb_face_t* hb_face() const { return hb_font_get_face(font_.get()); }

private:
    std::unique_ptr<FT_LibraryRec_, LibraryCloser> lib_;
    std::unique_ptr<FT_FaceRec_, FaceCloser> face_;
    std::unique_ptr<hb_font_t, HbFontCloser> font_;
};

bool has_table(hb_face_t* face, hb_tag_t tag)
{
    hb_blob_t* blob = hb_face_reference_table(face, tag);
    const bool has = hb_blob_get_length(blob) > 0;
    hb_blob_destroy(blob);
    return has;
}

// No substitution can touch a text made of these glyphs: none is the input of any lookup.
void check_no_substitution(hb_face_t* face, const std::vector<tk::GlyphMetrics>& glyphs, FT_Face ft)
{
    HbSet ours(hb_set_create());
    for (const auto& g : glyphs) hb_set_add(ours.get(), FT_Get_Char_Index(ft, g.code));
    const unsigned int lookups = hb_ot_layout_table_get_lookup_count(face, HB_OT_TAG_GSUB);
    for (unsigned int i = 0; i < lookups; ++i) {
        HbSet input(hb_set_create());
        hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GSUB, i, nullptr, input.get(), nullptr, nullptr);
        hb_set_intersect(input.get(), ours.get());
        if (!hb_set_is_empty(input.get()))
            throw Failure("substitution lookup " + std::to_string(i) +
                          " of the font takes characters of the table: the table cannot hold it");
    }
    if (has_table(face, HB_OT_TAG_GPOS) || has_table(face, HB_TAG('k', 'e', 'r', 'n')))
        throw Failure("the font positions glyphs in pairs (GPOS or kern): the table holds no such adjustments");
}

std::string font_identity(FT_Face face, const tk::sdl::FontFile& file)
{
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    std::ostringstream s;
    s << face->family_name << " " << face->style_name << " (" << std::filesystem::path(file.path).filename().string();
    if (head) {
        char buf[64];
        std::snprintf(buf, sizeof buf, ", revision %.3f, checksum adjustment 0x%08lX",
                      static_cast<double>(head->Font_Revision) / 65536.0,
                      static_cast<unsigned long>(head->CheckSum_Adjust));
        s << buf;
    }
    s << ")";
    return s.str();
}

struct Table {
    std::string source;
    int ascent = 0;
    int line_height = 0;
    int overhang = 0;
    std::vector<tk::GlyphMetrics> glyphs;
};

Table make_table(TTF_Font* font, const Shaper& shaper, const std::string& source)
{
    Table t;
    t.source = source;
    t.ascent = TTF_FontAscent(font);
    t.line_height = TTF_FontHeight(font);
    t.overhang = shaper.face()->size->metrics.y_ppem / 10;
    for (char32_t c = first_code; c <= last_code; ++c) {
        if (!TTF_GlyphIsProvided32(font, c)) throw Failure("the font has no glyph for " + utf8(c));
        int min_x = 0, max_x = 0, min_y = 0, max_y = 0, advance = 0;
        if (TTF_GlyphMetrics32(font, c, &min_x, &max_x, &min_y, &max_y, &advance) != 0)
            throw Failure(std::string("SDL_ttf has no metrics for ") + utf8(c) + ": " + TTF_GetError());
        const std::vector<Shaped> s = shaper.shape(utf8(c));
        if (s.size() != 1 || s[0].glyph != FT_Get_Char_Index(shaper.face(), c))
            throw Failure("HarfBuzz does not shape " + utf8(c) + " as its own glyph");
        if (s[0].pos.x_offset != 0 || s[0].pos.y_offset != 0 || s[0].pos.y_advance != 0)
            throw Failure("HarfBuzz moves " + utf8(c) + " off its pen position");
        t.glyphs.push_back({c, s[0].pos.x_advance, static_cast<std::int16_t>(min_x), static_cast<std::int16_t>(max_y),
                            static_cast<std::int16_t>(max_x - min_x), static_cast<std::int16_t>(max_y - min_y)});
    }
    return t;
}

// Every pair shapes as its two characters alone: no kerning, no contextual change.
void check_pairs(const Table& t, const Shaper& shaper)
{
    for (const auto& a : t.glyphs) {
        for (const auto& b : t.glyphs) {
            const std::vector<Shaped> s = shaper.shape(utf8(a.code) + utf8(b.code));
            if (s.size() != 2 || s[0].pos.x_advance != a.advance || s[1].pos.x_advance != b.advance ||
                s[0].pos.x_offset != 0 || s[1].pos.x_offset != 0 || s[0].pos.y_offset != 0 || s[1].pos.y_offset != 0)
                throw Failure("the pair \"" + utf8(a.code) + utf8(b.code) + "\" shapes otherwise than its characters");
        }
    }
}

// The table measures what SDL_ttf measures: every character, every pair, the HUD's texts.
void check_sizes(const Table& t, TTF_Font* font)
{
    const std::string family(hud_font.family);
    const tk::FontMetrics metrics{family, hud_font.points, hud_font.bold, t.ascent, t.line_height, t.glyphs, t.source};
    const tk::FontMetrics* const fonts[] = {&metrics};
    const tk::TextMeasurer measurer(fonts);
    std::vector<std::string> texts;
    for (const auto& a : t.glyphs) {
        texts.push_back(utf8(a.code));
        for (const auto& b : t.glyphs) texts.push_back(utf8(a.code) + utf8(b.code));
    }
    for (const char* caption : {"SCORE:", "PLANE:", "Hi-SCORE:"})
        for (const char* number : {" 0", " 5", " 120", " 2147483647", "-2147483648", "-1"})
            texts.push_back(std::string(caption) + number);
    for (const std::string& text : texts) {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) throw Failure("SDL_ttf cannot size \"" + text + "\"");
        const tk::TextMeasurer::Size got = measurer.measure(hud_font, text);
        if (got.width != w || got.height != h)
            throw Failure("\"" + text + "\": the table gives " + std::to_string(got.width) + " x " +
                          std::to_string(got.height) + ", SDL_ttf " + std::to_string(w) + " x " + std::to_string(h));
    }
}

std::string code_literal(char32_t c)
{
    if (c == '\'' || c == '\\') return std::string("U'\\") + static_cast<char>(c) + "'";
    return std::string("U'") + static_cast<char>(c) + "'";
}

std::string render(const Table& t, const std::string& versions)
{
    std::ostringstream s;
    s << "// The metrics of the HUD's font, \"" << hud_font.family << "\" " << hud_font.points << " pt"
      << (hud_font.bold ? " bold" : "") << " at 96 dpi, as the desktop game draws it:\n"
      << "// SDL_ttf on " << t.source << ",\n"
      << "// bold synthesised. Made by tools/font_metrics.cpp (" << versions << ").\n"
      << "// Do not edit: make it again, with the font of the fonts-ipafont-gothic package installed, by\n"
      << "//   cmake --build build --target font_metrics\n"
      << "//   build/tools/font_metrics --output src/toolkit/" << table_name << ".cpp\n"
      << "// The test tools.font_metrics_table fails when this is not the table the installed font gives.\n"
      << "// clang-format off\n"
      << "#include \"toolkit/text_measurer.h\"\n\n"
      << "namespace tk {\n\nnamespace {\n\n"
      << "// Per character: the pen advance in 1/64 px; the ink box's left edge from the pen, its\n"
      << "// top above the baseline, its width (" << t.overhang
      << " px of synthesised bold included) and height, in px.\n"
      << "constexpr GlyphMetrics glyphs[] = {\n";
    for (const auto& g : t.glyphs)
        s << "    {" << code_literal(g.code) << ", " << g.advance << ", " << g.left << ", " << g.top << ", " << g.width
          << ", " << g.rows << "},\n";
    s << "};\n\n}  // namespace\n\n"
      << "extern const FontMetrics " << table_name << ";\n"
      << "constexpr FontMetrics " << table_name << "{\n"
      << "    \"" << hud_font.family << "\", " << hud_font.points << ", " << (hud_font.bold ? "true" : "false") << ",\n"
      << "    " << t.ascent << ",  // ascent, px\n"
      << "    " << t.line_height << ",  // line height, px\n"
      << "    glyphs,\n"
      << "    \"" << t.source << "\",\n"
      << "};\n\n}  // namespace tk\n";
    return s.str();
}

// The text from its first line that is not a comment: what --check compares.
std::string body(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && text.compare(at, 2, "//") == 0) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return {};
        at = end + 1;
    }
    return text.substr(at);
}

int run(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "--output") != 0 && std::strcmp(argv[1], "--check") != 0)) {
        std::cerr << "usage: font_metrics --output FILE | --check FILE\n";
        return 2;
    }
    const bool check = std::strcmp(argv[1], "--check") == 0;
    const std::string file_name = argv[2];

    if (TTF_Init() != 0) throw Failure(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    std::string text;
    {
        tk::sdl::FontLibrary fonts;  // the font as the game opens it
        TTF_Font* font = fonts.font(hud_font);
        const tk::sdl::FontFile file = tk::sdl::find_font(hud_font.family, "開始");
        const Shaper shaper(file, hud_font.points);

        const Table t = make_table(font, shaper, font_identity(shaper.face(), file));
        check_no_substitution(shaper.hb_face(), t.glyphs, shaper.face());
        check_pairs(t, shaper);
        check_sizes(t, font);

        int maj = 0, min = 0, patch = 0;
        const SDL_version* ttf = TTF_Linked_Version();
        std::ostringstream versions;
        versions << "SDL_ttf " << int{ttf->major} << "." << int{ttf->minor} << "." << int{ttf->patch};
        TTF_GetHarfBuzzVersion(&maj, &min, &patch);
        versions << ", HarfBuzz " << maj << "." << min << "." << patch;
        TTF_GetFreeTypeVersion(&maj, &min, &patch);
        versions << ", FreeType " << maj << "." << min << "." << patch;
        text = render(t, versions.str());
    }
    TTF_Quit();

    if (check) {
        std::ifstream in(file_name, std::ios::binary);
        if (!in) throw Failure("cannot read " + file_name);
        std::ostringstream held;
        held << in.rdbuf();
        if (body(held.str()) != body(text)) {
            std::cerr << "font_metrics: " << file_name
                      << " is not the table the installed font gives; make it again with "
                         "font_metrics --output "
                      << file_name << "\n";
            return 1;
        }
        std::cout << "font_metrics: " << file_name << " is the table the installed font gives\n";
        return 0;
    }
    std::ofstream out(file_name, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw Failure("cannot write " + file_name);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "font_metrics: " << e.what() << "\n";
        return 1;
    }
}
