// The program's text operations over the library's TrueType entry, and the
// small drawing helpers of the 2D layer.
#include "2DLib/rdx2d/Rdx2d.h"

#include "common/Cp1252.h"

#include <array>

namespace velmora {

int g_TextCodePage = 0;

namespace {

// Indexed by global font. The offset is added to the caller's top y to get the y handed to the
// library.
constexpr std::array<int, kGlobalFontCount> kLineOffsets = {10, 10, 12, 14, 15, 40};

// Face handles by global font index; 0 marks a font that is not registered.
std::array<int, kGlobalFontCount> g_globalFaces{};
std::array<int, kGlobalFontCount> g_globalHeights{};
int g_currentFace = 0;
int g_textMode = kTextLeft;
int g_lineOffset = 0;

// One conversion buffer shared by every text call (main thread only).
constexpr size_t kTextBufferUnits = 32768;
std::array<char16_t, kTextBufferUnits> g_textBuffer;

// Converts into the shared buffer, so the result holds only until the next call. Null text gives
// an empty string, and text beyond 32767 characters is cut to leave room for the terminator.
const char16_t* ToUtf16(const char* text) {
    size_t n = 0;
    if (text) {
        // Game text is CP1252 whatever the configured page says: the data set
        // is written in it and the conversion must not depend on the host.
        for (; text[n] != 0 && n + 1 < kTextBufferUnits; ++n)
            g_textBuffer[n] = static_cast<char16_t>(Cp1252ToUnicode(static_cast<uint8_t>(text[n])));
    }
    g_textBuffer[n] = 0;
    return g_textBuffer.data();
}

// Asks the library to measure instead of draw; the width is taken from the rectangle it fills in.
// With no library bound the rectangle stays zero, and so does the width.
int MeasuredWidth(const char16_t* text, int x, int y) {
    RdxRect r{0, 0, 0, 0};
    rdx_DrawTrueTypeTextUnicode(g_currentFace, x, y, text, &r, kRdxTextMeasure);
    return r.right - r.left;
}

// The x at which text of the current mode starts; false for a mode that
// draws nothing.
bool StartX(const char16_t* text, int x, int y, int& out) {
    // With x = 400 and a measured width of 101, right-aligned text starts at 299 and centred text
    // at 350.
    switch (g_textMode) {
    case kTextLeft: out = x; return true;
    case kTextRight: out = x - MeasuredWidth(text, x, y); return true;
    case kTextCentre: out = x - (MeasuredWidth(text, x, y) >> 1); return true;  // rounds towards -infinity
    default: return false;
    }
}

std::vector<DrawnText>* g_drawnTexts = nullptr;

int GlobalFontOfFace(int face) {
    // Unregistered fonts hold face 0, so without this test face 0 would match the first of them.
    if (face == 0) return -1;
    for (int i = 0; i < kGlobalFontCount; ++i)
        if (g_globalFaces[size_t(i)] == face) return i;
    return -1;
}

// Notes a text for the sink, if one is installed. The box starts at y, the caller's top, while
// measuring uses `line`, the y the text is drawn at. A face that is not a global font gets a box
// of height 0.
void Record(const char* text, const char16_t* wide, int x, int y, int line, const RdxRect* clip) {
    if (!g_drawnTexts) return;
    DrawnText t;
    t.font = GlobalFontOfFace(g_currentFace);
    const int height = t.font >= 0 ? g_globalHeights[size_t(t.font)] : 0;
    const int width = MeasuredWidth(wide, x, line);
    t.box = {x, y, x + width, y + height};
    if (clip) {
        t.clipped = true;
        t.clip = *clip;
    } else if (rdx_Get2dClippingMode() & kRdxClipRect) {
        t.clipped = rdx_GetClipRect_r(&t.clip) != 0;
    }
    t.colour = rdx_GetConstantColor();
    // The current target is learned by setting another one, which returns the previous; the next
    // line puts it back before anything is drawn.
    t.dest = rdx_SetRenderDest(0);
    rdx_SetRenderDest(t.dest);
    t.text = text ? text : "";
    g_drawnTexts->push_back(std::move(t));
}

} // namespace

std::vector<DrawnText>* RecordDrawnTexts(std::vector<DrawnText>* sink) {
    std::vector<DrawnText>* previous = g_drawnTexts;
    g_drawnTexts = sink;
    return previous;
}

void SetGlobalFontFace(int index, int face, int lineHeight) {
    if (index < 0 || index >= kGlobalFontCount) return;
    g_globalFaces[size_t(index)] = face;
    g_globalHeights[size_t(index)] = lineHeight;
}

int GetGlobalFontFace(int index) {
    return index >= 0 && index < kGlobalFontCount ? g_globalFaces[size_t(index)] : 0;
}

int GetGlobalFontHeight(int index) {
    return index >= 0 && index < kGlobalFontCount ? g_globalHeights[size_t(index)] : 0;
}

// The line offset is looked up here and not when drawing, so a font must be registered before it
// is selected. A face that matches no global font keeps the offset of the one before it. If two
// fonts share a face, the lower index decides.
int rdx_SetFont(int face) {
    int previous = g_currentFace;
    g_currentFace = face;
    if (face != 0)
        for (int i = 0; i < kGlobalFontCount; ++i)
            if (g_globalFaces[size_t(i)] == face) {
                g_lineOffset = kLineOffsets[size_t(i)];
                break;
            }
    return previous;
}

int rdx_SetTextMode(int mode) {
    int previous = g_textMode;
    g_textMode = mode;
    return previous;
}

int rdx_DrawText(int x, int y, const char* text) {
    const char16_t* wide = ToUtf16(text);
    const int line = y + g_lineOffset;
    int start = 0;
    if (!StartX(wide, x, line, start)) return 0;
    // Recorded with the start x already worked out, so the box shows where the text really lies in
    // any of the three modes.
    Record(text, wide, start, y, line, nullptr);
    return rdx_DrawTrueTypeTextUnicode(g_currentFace, start, line, wide, nullptr, kRdxTextDraw);
}

int rdx_DrawText_Rect(int x, int y, const RdxRect* clip, const char* text) {
    const char16_t* wide = ToUtf16(text);
    const int line = y + g_lineOffset;
    int start = 0;
    if (!StartX(wide, x, line, start)) return 0;
    Record(text, wide, start, y, line, clip);
    return rdx_ClipTrueTypeTextUnicode(g_currentFace, start, line, wide, clip, kRdxTextDraw);
}

// Measured from x = 0, so the right edge serves as the width.
int rdx_StrLen(const char* text) {
    RdxRect r{0, 0, 0, 0};
    rdx_DrawTrueTypeTextUnicode(g_currentFace, 0, 0, ToUtf16(text), &r, kRdxTextMeasure);
    return r.right;
}

void DrawScreenLine(int x1, int y1, int x2, int y2) {
    if (x1 == x2) {
        // The fill always starts at the smaller coordinate, and the extra pixel includes both
        // ends: from y 5 to y 2, d is -3 and the fill covers 4 pixels from y 2.
        int d = y2 - y1;
        if (d >= 0)
            rdx_FillSolidRect(x1, y1, 1, d + 1);
        else
            rdx_FillSolidRect(x2, y2, 1, 1 - d);
    } else if (y1 == y2) {
        int d = x2 - x1;
        if (d >= 0)
            rdx_FillSolidRect(x1, y1, d + 1, 1);
        else
            rdx_FillSolidRect(x2, y2, 1 - d, 1);
    } else {
        rdx_DrawLine(float(x1), float(y1), float(x2), float(y2));
    }
}

namespace {
// Only a mask of exactly one whole nibble has a shift; others give -1, which the callers must test
// before shifting.
int NibbleShift(uint16_t mask) {
    switch (mask) {
    case 0x000F: return 0;
    case 0x00F0: return 4;
    case 0x0F00: return 8;
    case 0xF000: return 12;
    default: return -1;
    }
}
} // namespace

// For mask 0x0F00 and word 0x0200 the shift is 8 and the index 2, which gives 0xFF000000. An
// unknown mask gives colour 0.
uint32_t GetNibbleColor(uint16_t mask, uint16_t word) {
    int shift = NibbleShift(mask);
    if (shift < 0) return kFixedColors[0];
    unsigned index = (word >> shift) & 0xF;
    // Words come from scripts: an index past the four colours is transparent
    // rather than a read past the table.
    return index < 4 ? kFixedColors[index] : kFixedColors[0];
}

uint16_t SetNibbleColorIndex(uint16_t mask, int index, uint16_t word) {
    int shift = NibbleShift(mask);
    if (shift < 0) return word;
    // Only the low three bits of the index are stored, and the other nibbles are kept: index 3
    // under mask 0x00F0 turns 0x1111 into 0x1131. Indices 4 to 7 can be stored, but GetNibbleColor
    // reads them back as transparent.
    return static_cast<uint16_t>((word & ~mask) | ((unsigned(index) & 7u) << shift));
}

} // namespace velmora
