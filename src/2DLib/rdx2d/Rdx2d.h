#pragma once
// The program's side of the graphics library: loading rdxcore at run time,
// binding all of its entries by name, one call-through operation per entry,
// and the program's own text operations and drawing helpers.
//
// Everything draws through these operations (never through SDL directly).
// While no library is bound every operation returns its failure value (0,
// none), so code that draws can run in tests without a library.

#include "platform/rdxcore/RdxApi.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The entries as the program calls them (same names and arguments as the
// library's). The library's own text entries and its two diagnostics are
// bound but have no call-through: the text operations below replace them.
#define RDX_DECLARE_CALL_IMPL(ret, name, params, args) ret name params;
#define RDX_DECLARE_CALL_STUB(ret, name, params, args) ret name params;
#define RDX_DECLARE_CALL_BOUND(ret, name, params, args)
#define RDX_DECLARE_CALL(kind, ret, name, params, args) RDX_DECLARE_CALL_##kind(ret, name, params, args)
RDX_ENTRY_LIST(RDX_DECLARE_CALL)
#undef RDX_DECLARE_CALL
#undef RDX_DECLARE_CALL_IMPL
#undef RDX_DECLARE_CALL_STUB
#undef RDX_DECLARE_CALL_BOUND

using ModuleHandle = void*;

// The number of entries the library must export.
inline constexpr int kRdxEntryCount = 191;
// Name of the entry at `index` of the binding table (table order), or null.
const char* RdxEntryName(int index);

// The path a library name from the display configuration stands for. Only a
// bare file name is accepted (the configuration must not make the program
// load code from elsewhere): it is looked up in the library folder, which is
// the program's own folder unless SetGraphicsLibraryFolder chose another. The
// Windows name "rdxcore.dll" stands for "librdxcore.so". Empty when refused.
std::string ResolveGraphicsLibraryName(std::string_view name);
void SetGraphicsLibraryFolder(std::string folder);

// Loads the library by its name (as ResolveGraphicsLibraryName resolves it)
// and binds every entry. A missing entry shows "Missing Dll Entry: %s" (one
// message per missing name, in table order) and the load fails.
ModuleHandle LoadGraphicsLibrary(std::string_view name);
// The same for a path the program itself chose (tests, tools).
ModuleHandle LoadGraphicsLibraryFile(const std::string& path);
// Binds every entry from a module the caller loaded; does not take it over.
ModuleHandle BindGraphicsLibrary(ModuleHandle module);
// Calls rdx_ShotDown and frees the library when this layer loaded it.
void UnloadGraphicsLibrary();
bool IsGraphicsLibraryBound();

// --- Text layer ---------------------------------------------------------
// The code page of game text (from "./scripts/ttffonts.ini"); 0 and 1252
// both mean CP1252, the only one the game's data uses.
extern int g_TextCodePage;

inline constexpr int kTextLeft = 1;
inline constexpr int kTextRight = 2;
inline constexpr int kTextCentre = 3;

// The faces of the six global fonts, so that rdx_SetFont knows their line
// offsets (10, 10, 12, 14, 15 and 40 pixels). The font loader registers them.
inline constexpr int kGlobalFontCount = 6;
void SetGlobalFontFace(int index, int face, int lineHeight = 0);
// The face and line height of global font `index` (0 when not registered).
int GetGlobalFontFace(int index);
int GetGlobalFontHeight(int index);

int rdx_SetFont(int face);
int rdx_SetTextMode(int mode);
// Draws 8-bit game text in the current font and mode; y is the top of the
// line (the line offset of the font is added).
int rdx_DrawText(int x, int y, const char* text);
int rdx_DrawText_Rect(int x, int y, const RdxRect* clip, const char* text);
// Width in pixels of the text in the current font.
int rdx_StrLen(const char* text);

// Where a line of text went: its box as the layout measures it (the
// measured width, the font's line height from the top the caller gave), the
// clip that cuts it (the rectangle of rdx_DrawText_Rect or the render
// target's clip rectangle; none when nothing clips), the colour it was drawn
// in and the global font it was set in (-1 for another face). Windows are
// laid out by these measures, so a box outside its window is text the player
// sees cut or running off.
struct DrawnText {
    RdxRect box{0, 0, 0, 0};
    bool clipped = false;
    RdxRect clip{0, 0, 0, 0};
    int font = -1;
    uint32_t colour = 0;
    int dest = 0;
    std::string text;
};
// Every text drawn from now on is appended to `sink` (not owned) as well as
// drawn; null stops it. Returns the previous sink.
std::vector<DrawnText>* RecordDrawnTexts(std::vector<DrawnText>* sink);

// --- Drawing helpers ----------------------------------------------------
// A line in the constant colour, both ends included; axis-parallel lines are
// drawn as one-pixel fills.
void DrawScreenLine(int x1, int y1, int x2, int y2);

// The four fixed colours, addressed by 4-bit indices in packed 16-bit words.
inline constexpr uint32_t kFixedColors[4] = {0x00000000, 0xFFAAAAAA, 0xFF000000, 0xFFFFFFFF};
uint32_t GetNibbleColor(uint16_t mask, uint16_t word);
uint16_t SetNibbleColorIndex(uint16_t mask, int index, uint16_t word);

} // namespace velmora
