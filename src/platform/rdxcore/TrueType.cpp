// TrueType text through FreeType: fonts (a file held in memory), faces (the
// font at one pixel size, with a cache of rendered glyphs), measuring and
// drawing UTF-16 text with its baseline at y, in the constant colour.
#include "platform/rdxcore/Core.h"
#include "platform/rdxcore/Exports.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <unordered_map>

namespace velmora::rdx {

// The bytes are shared because a face made from this font goes on reading them after the font
// itself has been freed.
struct FontFile {
    std::shared_ptr<std::vector<uint8_t>> bytes;
    int faceIndex = 0;
};

// `left` runs from the pen to the bitmap's left edge and `top` from the baseline up to its first
// row. `coverage` holds one byte a pixel, rows packed without padding, and stays empty for a glyph
// that has only an advance, such as a space.
struct Glyph {
    int advance = 0;  // pixels
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> coverage;
};

struct Face {
    FT_Face ft = nullptr;
    std::shared_ptr<std::vector<uint8_t>> bytes;  // FreeType reads the file from here
    int ascent = 0, descent = 0;
    FT_Int32 loadFlags = FT_LOAD_RENDER;
    std::unordered_map<char32_t, Glyph> glyphs;
    // The destructor's body runs before the members are destroyed, so FreeType closes the face
    // while `bytes` still holds the file it reads from.
    ~Face() {
        if (ft) FT_Done_Face(ft);
    }
};

namespace {

FT_Library g_ft = nullptr;

HandleTable<FontFile>& Fonts() {
    static HandleTable<FontFile> t;
    return t;
}

HandleTable<Face>& Faces() {
    static HandleTable<Face> t;
    return t;
}

// Renders a character at its first use and answers from the cache afterwards. A character that
// fails to load is cached too, as an empty glyph with no advance, so it is not tried again. The
// returned reference survives later insertions, since an unordered_map does not move its elements
// when it grows.
const Glyph& GlyphOf(Face& face, char32_t ch) {
    auto it = face.glyphs.find(ch);
    if (it != face.glyphs.end()) return it->second;
    Glyph g;
    if (FT_Load_Char(face.ft, ch, face.loadFlags) == 0) {
        FT_GlyphSlot slot = face.ft->glyph;
        // FreeType counts in 64ths of a pixel; adding 32 rounds to the nearest pixel: 672 is 10.5
        // pixels and gives 704 >> 6 = 11.
        g.advance = int((slot->advance.x + 32) >> 6);
        const FT_Bitmap& bm = slot->bitmap;
        // A bitmap in another pixel mode is not copied; such a glyph moves the pen but draws
        // nothing.
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.width > 0 && bm.rows > 0) {
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = int(bm.width);
            g.height = int(bm.rows);
            g.coverage.resize(size_t(g.width) * g.height);
            for (int y = 0; y < g.height; ++y) {
                const uint8_t* row = bm.pitch >= 0 ? bm.buffer + size_t(y) * bm.pitch
                                                   : bm.buffer + size_t(g.height - 1 - y) * size_t(-bm.pitch);
                std::copy(row, row + g.width, &g.coverage[size_t(y) * g.width]);
            }
        }
    }
    return face.glyphs.emplace(ch, std::move(g)).first->second;
}

// Walks the text: calls `place(glyph, penX)` for each character and returns
// the pen position after the last one.
template <typename F>
int Walk(Face& face, int x, const char16_t* text, F place) {
    int pen = x;
    FT_UInt previous = 0;
    const bool kerning = FT_HAS_KERNING(face.ft);
    for (size_t i = 0; text[i] != 0; ++i) {
        char32_t ch = text[i];
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        // Looking at text[i + 1] stays inside the string, because text[i] is not its terminator. A
        // lone surrogate goes on as a character of its own.
        if (ch >= 0xD800 && ch < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            ch = 0x10000 + ((ch - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (kerning) {
            FT_UInt index = FT_Get_Char_Index(face.ft, ch);
            // Index 0 is the font's missing glyph, so there is no kerning on either side of it,
            // nor before the first character.
            if (previous && index) {
                FT_Vector k;
                if (FT_Get_Kerning(face.ft, previous, index, FT_KERNING_DEFAULT, &k) == 0) pen += int((k.x + 32) >> 6);
            }
            previous = index;
        }
        const Glyph& g = GlyphOf(face, ch);
        place(g, pen);
        pen += g.advance;
    }
    return pen;
}

// Measures, and with `draw` set also draws, in one walk, so both give the same widths. An unknown
// face or null text gives 0. Without a destination surface the call still fills `rect` and returns
// 1.
int DrawText(int faceHandle, int x, int y, const char16_t* text, RdxRect* rect, int draw, const RdxRect* clip) {
    Context& c = Ctx();
    Face* face = Faces().Get(faceHandle);
    if (!face || !text) return 0;
    Surface* dst = draw ? SurfaceOf(c.renderDest) : nullptr;
    std::vector<RdxRect> clips;
    if (dst) {
        clips = ClipsFor(*dst);
        if (clip) {
            for (RdxRect& r : clips) r = Intersect(r, *clip);
        }
    }
    const int blend = (c.blendMode >= kRdxBlendNormal && c.blendMode <= kRdxBlendAverage) ? c.blendMode
                                                                                             : int(kRdxBlendNormal);
    const uint32_t color = c.constantColor;
    int right = Walk(*face, x, text, [&](const Glyph& g, int pen) {
        if (dst && !g.coverage.empty())
            Coverage(*dst, g.coverage.data(), g.width, g.width, g.height, pen + g.left, y - g.top, color, blend, clips);
    });
    // The box follows the pen and the face's ascent and descent, not the drawn pixels, and `clip`
    // does not shrink it. The screen is marked 4 pixels wider on each side for glyphs that reach
    // past it.
    RdxRect box{x, y - face->ascent, right, y + face->descent};
    if (rect) *rect = box;
    if (dst) MarkScreen(dst, {box.left - 4, box.top - 4, box.right + 4, box.bottom + 4});
    return 1;
}

} // namespace

bool FontsStart() {
    if (g_ft) return true;
    return FT_Init_FreeType(&g_ft) == 0;
}

void FreeAllFonts() {
    Faces().Clear();
    Fonts().Clear();
}

void FontsStop() {
    // The faces must be closed first: FT_Done_FreeType destroys the faces still open, and closing
    // one after that would touch freed memory.
    FreeAllFonts();
    if (g_ft) FT_Done_FreeType(g_ft);
    g_ft = nullptr;
}

} // namespace velmora::rdx

using namespace velmora::rdx;

extern "C" {

int rdx_CreateTrueTypeFont(const char* file, int param) {
    if (!FontsStart()) return 0;
    auto bytes = ReadFileBytes(file);
    if (!bytes || bytes->empty()) return 0;
    auto font = std::make_unique<FontFile>();
    font->bytes = std::make_shared<std::vector<uint8_t>>(std::move(*bytes));
    // The number is the face of a font collection; a single font has face 0.
    FT_Face probe = nullptr;
    // Face index -1 opens no real face; it only tells whether FreeType knows the format and how
    // many faces the file holds.
    if (FT_New_Memory_Face(g_ft, font->bytes->data(), FT_Long(font->bytes->size()), -1, &probe) != 0) return 0;
    const long count = probe->num_faces;
    FT_Done_Face(probe);
    font->faceIndex = (param > 0 && param < count) ? param : 0;
    return Fonts().Add(std::move(font));
}

int rdx_FreeTrueTypeFont(int font) { return Fonts().Remove(font) ? 1 : 0; }

// A width of 0 is let through because FreeType then takes the height for both. On each failure
// below, the unique_ptr destroys the Face, whose destructor closes what was opened.
int rdx_CreateTrueTypeFontFace(int fontHandle, int width, int height, unsigned flags) {
    FontFile* font = Fonts().Get(fontHandle);
    if (!font || height <= 0 || height > 1024 || width < 0 || width > 1024) return 0;
    auto face = std::make_unique<Face>();
    face->bytes = font->bytes;
    if (FT_New_Memory_Face(g_ft, face->bytes->data(), FT_Long(face->bytes->size()), font->faceIndex, &face->ft) != 0)
        return 0;
    if (FT_Set_Pixel_Sizes(face->ft, FT_UInt(width), FT_UInt(height)) != 0) return 0;
    face->loadFlags = FT_LOAD_RENDER | ((flags & kRdxFaceSmooth) ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_NORMAL);
    face->ascent = int((face->ft->size->metrics.ascender + 32) >> 6);
    // FreeType gives the descender as a negative number below the baseline; it is negated so that
    // `descent` can be added to y.
    face->descent = int((-face->ft->size->metrics.descender + 32) >> 6);
    return Faces().Add(std::move(face));
}

int rdx_FreeTrueTypeFontFace(int face) { return Faces().Remove(face) ? 1 : 0; }

int rdx_DrawTrueTypeTextUnicode(int face, int x, int y, const char16_t* text, RdxRect* rect, int draw) {
    return DrawText(face, x, y, text, rect, draw, nullptr);
}

int rdx_ClipTrueTypeTextUnicode(int face, int x, int y, const char16_t* text, const RdxRect* clip, int draw) {
    if (!clip) return 0;
    return DrawText(face, x, y, text, nullptr, draw, clip);
}

} // extern "C"
