/*
 * Plays a timed sequence of text and picture groups over a background and loops it until a key or
 * click ends it. ReadCredits turns the script into ensembles with times, lines and rectangles, and
 * Start rewinds them and the credits time before a run. OnFrame adds up elapsed time, lets the
 * ensembles step their fades and invalidates the rectangles of those that report a change; Draw
 * then uses the alpha each has reached.
 */
#include "app/CreditsScreen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "common/ListField.h"
#include "ui/FrontEnd.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace velmora {

namespace credits {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int kDefaultFont = 2;
// The first line stands this far below the entry's y, each next one a
// line's height further.
constexpr int kFirstLineDrop = 10;
constexpr int kLineStep = 20;
// Pictures stand this far above the y their entry gives.
constexpr int kPictureRise = 30;
constexpr Rect kWholeScreen{0, 0, 799, 599};

std::string Key(const char* format, int n) {
    char key[32];
    std::snprintf(key, sizeof key, format, n);
    return key;
}

Rect Unite(const Rect& a, const Rect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

Rect Moved(const Rect& r, Point3 by) { return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

// A line's colour may lead it: a backslash, "C" and six hexadecimal digits
// (RRGGBB), which are not shown.
bool TakeColour(std::string& text, uint32_t& rgb) {
    // The digits themselves are not checked here. \CFF8000Hola gives the colour 0xFF8000 and
    // leaves Hola; the erase is held to the text's length, so a code cut short leaves an empty
    // text.
    if (text.size() < 2 || text[0] != '\\' || (text[1] != 'C' && text[1] != 'c')) return false;
    rgb = ParseHex(std::string_view(text).substr(2, 6)) & 0xFFFFFF;
    text.erase(0, std::min<size_t>(8, text.size()));
    return true;
}

} // namespace credits

// ---- CCreditsEnsemble ---------------------------------------------------

void CCreditsEnsemble::Read(std::string_view file, int n) {
    *this = CCreditsEnsemble{};
    const std::string section = credits::Key("ENSEMBLE%d", n);
    const std::string times = g_ScriptCache.GetString(section, "times", "0|1000|1000|1000", file);
    // A duration below zero would run the schedule backwards; it counts as
    // none.
    m_t0 = GetListFieldInt(times, 1);
    // The script gives durations but the schedule keeps end times: 500|1000|3000|1000 becomes 500,
    // 1500, 4500 and 5500. Advance relies on their never decreasing.
    m_t1 = m_t0 + std::max(0, GetListFieldInt(times, 2));
    m_t2 = m_t1 + std::max(0, GetListFieldInt(times, 3));
    m_t3 = m_t2 + std::max(0, GetListFieldInt(times, 4));

    const int texts = std::max(0, g_ScriptCache.GetInt(section, "TextCount", 0, file));
    for (int i = 0; i < texts; ++i) {
        Rect bounds{};
        ReadText(g_ScriptCache.GetString(section, credits::Key("Text_%d", i), "leer", file), bounds);
        // An entry without lines still adds its rectangle, which stays empty and is skipped by
        // OnFrame.
        m_textRects.push_back(bounds);
    }
    const int pictures = std::max(0, g_ScriptCache.GetInt(section, "TextureCount", 0, file));
    for (int j = 0; j < pictures; ++j)
        ReadPicture(g_ScriptCache.GetString(section, credits::Key("Texture_%d", j), "leer", file));
}

void CCreditsEnsemble::ReadText(std::string_view entry, Rect& bounds) {
    const std::string_view fontField = GetListField(entry, 1);
    const int font = fontField.empty() ? credits::kDefaultFont : std::clamp(GetListFieldInt(entry, 1), 0, kFontCount - 1);
    const std::string_view align = GetListField(entry, 2);
    int mode = kTextLeft;
    if (!align.empty()) {
        const char a = align[0];
        if (a == 'C' || a == 'c' || a == 'Z' || a == 'z') mode = kTextCentre;
        else if (a == 'R' || a == 'r') mode = kTextRight;
    }
    const int x = GetListFieldInt(entry, 3);
    const int y = GetListFieldInt(entry, 4);
    CRDXFont& face = GetFont(font);
    const int height = GetGlobalFontHeight(font);
    // Field 5 and on are the lines; a field past the last is empty, and an
    // entry ends at its last bar.
    size_t fields = 1;
    // The fields are one more than the bars. The default "leer" has a single field, so the loop
    // below adds no line for it.
    for (char c : entry) fields += c == '|';
    for (size_t f = 5; f <= fields; ++f) {
        Line line;
        line.text = std::string(GetListField(entry, static_cast<int>(f)));
        // The colour code has to go before the width is measured, or its characters would widen
        // the rectangle.
        credits::TakeColour(line.text, line.rgb);
        line.font = font;
        line.mode = mode;
        line.x = x;
        line.y = y + credits::kFirstLineDrop + credits::kLineStep * static_cast<int>(f - 5);
        const int width = face.GetTextWidth(line.text);
        Rect r{x - 1, line.y, x + width + 2, line.y + height};
        // The rectangle moves to where the aligned text will stand. At x 400 and width 80, centred
        // text has 399 to 482 moved left by 40, which gives 359 to 442.
        const int shift = mode == kTextRight ? width : mode == kTextCentre ? width / 2 : 0;
        r.left -= shift;
        r.right -= shift;
        bounds = credits::Unite(bounds, r);
        m_lines.push_back(std::move(line));
        m_enabled = true;
    }
}

void CCreditsEnsemble::ReadPicture(std::string_view entry) {
    // A picture whose texture the table does not hold has nothing to draw
    // (the entry's default "leer" reads as id 0).
    const int id = GetListFieldInt(entry, 3);
    const CPackedTexture* texture = g_ResourceTable.FindByID(id);
    int handle = 0;
    FrameRect frame{};
    if (!texture || !texture->GetFrame(0, &handle, frame) || !handle) return;
    const int x = GetListFieldInt(entry, 1);
    const int y = GetListFieldInt(entry, 2) - credits::kPictureRise;
    m_pictures.push_back({id, Rect{x, y, x + frame.width, y + frame.height}});
    m_enabled = true;
}

// Moves at most one state per call, so after a long gap an ensemble catches up over several calls.
// Calls that leave the alpha as it was return false.
bool CCreditsEnsemble::Advance(int32_t t) {
    // A fade of no length is left before its formula is needed, so the
    // divisions below never see a zero.
    switch (m_state) {
    case kWaiting:
        if (t > m_t0) m_state = kFadingIn;
        return false;
    case kFadingIn:
        if (t > m_t1) {
            m_state = kShown;
            m_alpha = 255;
        } else {
            // The share of time left is taken from full: between 1000 and 2000 at t 1250, 750 *
            // 255 / 1000 is 191 and the alpha is 64. The 64-bit product keeps long fades from
            // overflowing.
            m_alpha = static_cast<int>(255 - int64_t{m_t1 - t} * 255 / (m_t1 - m_t0));
        }
        return true;
    case kShown:
        if (t > m_t2) m_state = kFadingOut;
        return false;
    case kFadingOut:
        // The step into kGone returns true as well, so the area is repainted once without the
        // ensemble and no faint image stays.
        if (t > m_t3) {
            m_state = kGone;
            m_alpha = 0;
        } else {
            m_alpha = static_cast<int>(int64_t{m_t3 - t} * 255 / (m_t3 - m_t2));
        }
        return true;
    case kGone: return false;
    }
    return false;
}

// ---- CCreditsScreen -----------------------------------------------------

CCreditsScreen::CCreditsScreen() : CScreen("CCreditsScreen") {}

CCreditsScreen::~CCreditsScreen() = default;

bool CCreditsScreen::Load(std::string file, int section) {
    const bool loaded = CScreen::Load(file, section);
    SetTag(kTag);
    // The board's picture is in the texture list of the screen's tag.
    g_ResourceTable.LoadTexList(file, kTag);
    m_background.Load(file, kBackgroundAnim);
    g_ResourceTable.LoadTexList(kCreditsScript, kPictureList);
    // Has to follow the loading of the picture list, because ReadPicture drops a picture whose
    // texture is not in the table.
    ReadCredits(kCreditsScript);
    return loaded;
}

void CCreditsScreen::ReadCredits(std::string_view file) {
    // OnFrame and Draw index the array by this count, so it must stay within it: 60 becomes 50 and
    // a negative count none. Slots past it are emptied, so nothing of a longer file remains.
    m_count = std::clamp(g_ScriptCache.GetInt("GENERAL", "Count", 0, file), 0, kMaxEnsembles);
    m_totalTime = g_ScriptCache.GetInt("GENERAL", "TotalTime", 5000, file);
    for (int d = 0; d < kMaxEnsembles; ++d) {
        CCreditsEnsemble& e = m_ensembles[static_cast<size_t>(d)];
        if (d < m_count) e.Read(file, d);
        else e = CCreditsEnsemble{};
    }
}

void CCreditsScreen::Start() {
    // Reading the clock afresh keeps the time since the last run out of the first step.
    m_lastAdvance = GetGameClock();
    for (CCreditsEnsemble& e : m_ensembles) e.Rewind();
    m_time = 0;
    m_countdown = 1;
    m_fullRedraw = true;
    // A click that ended the last run must not end this one.
    m_clicked = false;
}

void CCreditsScreen::Release() {
    Reset();
    m_background.Clear();
}

void CCreditsScreen::HandleMouseEvent(Point3, int code) { m_clicked = code == kMouseLeftUp; }

int CCreditsScreen::OnFrame() {
    bool ended = false;
    for (int key : {kVkEscape, kVkSpace, kVkReturn}) {
        ended = ended || (g_KeyState[key] & (kKeyPressed | kKeyHeld)) != 0;
        // Each key is cleared, even after another was found down, so no press carries over to the
        // next screen.
        g_KeyState[key] = 0;
    }
    if (ended || m_clicked) return kScreenLeave;

    // Credits time moves on every third frame: a step sets the countdown to 2, two frames return
    // here and the next passes. Start sets 1, so the first step comes on the second frame. Keys
    // and clicks are still read on each frame.
    if (m_countdown-- > 0) return kScreenContinue;
    m_countdown = 2;
    const uint32_t now = GetGameClock();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32.
    m_time += static_cast<int32_t>(now - m_lastAdvance);
    m_lastAdvance = now;
    // The ensembles are rewound with the time because Advance never goes back to an earlier state.
    // The full redraw removes what was still showing.
    if (m_time > m_totalTime) {
        m_time = 0;
        for (CCreditsEnsemble& e : m_ensembles) e.Rewind();
        m_fullRedraw = true;
    }
    Point3 pos;
    GetPos3(pos);
    if (m_fullRedraw) {
        g_ScreenList.InvalidateRect(credits::Moved(credits::kWholeScreen, pos));
        m_fullRedraw = false;
    }
    for (int d = 0; d < m_count; ++d) {
        CCreditsEnsemble& e = m_ensembles[static_cast<size_t>(d)];
        // Advance changes the fade as well as reporting it, so it must be called just once per
        // step for an enabled ensemble.
        if (!e.IsEnabled() || !e.Advance(m_time)) continue;
        for (const CCreditsEnsemble::Picture& p : e.GetPictures()) g_ScreenList.InvalidateRect(credits::Moved(p.rect, pos));
        for (const Rect& r : e.GetTextRects())
            if (!r.IsEmpty()) g_ScreenList.InvalidateRect(credits::Moved(r, pos));
    }
    return kScreenContinue;
}

void CCreditsScreen::Draw(RenderTarget frame, Point3 origin) {
    const std::optional<Point3> drawnAt = DrawnAt(origin);
    if (!drawnAt) return;
    const Point3 at = *drawnAt;

    m_background.Draw(frame, origin);
    const int previousDest = rdx_SetRenderDest(frame);
    for (int d = 0; d < m_count; ++d) {
        const CCreditsEnsemble& e = m_ensembles[static_cast<size_t>(d)];
        if (!e.IsEnabled() || e.GetAlpha() == 0) continue;
        // The alpha goes into the top byte: 64 with a line colour of 0xFF8000 gives 0x40FF8000.
        const uint32_t alpha = static_cast<uint32_t>(e.GetAlpha()) << 24;
        rdx_SetConstantColor(alpha | (credits::kWhite & 0xFFFFFF));
        for (const CCreditsEnsemble::Picture& p : e.GetPictures()) {
            int texture = 0;
            FrameRect source{};
            if (!g_ResourceTable.GetFrame(p.id, 0, &texture, source) || !texture) continue;
            const int previous = rdx_SetRenderSource(texture);
            rdx_DrawBitmapRect(source.x, source.y, at.x + p.rect.left, at.y + p.rect.top, source.width, source.height);
            rdx_SetRenderSource(previous);
        }
        for (const CCreditsEnsemble::Line& line : e.GetLines()) {
            rdx_SetConstantColor(alpha | line.rgb);
            GetFont(line.font).DrawText(frame, at.x + line.x, at.y + line.y, line.text, line.mode);
        }
    }
    // Opaque white again, so the last fade's alpha does not carry over into the base class's
    // drawing.
    rdx_SetConstantColor(credits::kWhite);
    rdx_SetRenderDest(previousDest);
    CScreen::Draw(frame, origin);
}

void RegisterCreditsScreen() {
    FrontEndScreenKind kind;
    kind.create = [] { return std::unique_ptr<CScreen>(std::make_unique<CCreditsScreen>()); };
    kind.prepare = [](CScreen& screen) {
        // Without this call a second run of the same screen would go on from where the last one
        // ended.
        if (auto* credits = dynamic_cast<CCreditsScreen*>(&screen)) credits->Start();
    };
    RegisterFrontEndScreen(FrontEndScreen::Credits, std::move(kind));
}

} // namespace velmora
