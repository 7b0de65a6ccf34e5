/*
 * Shows one text request at a time as a parchment with answer buttons, a close button, a scroll
 * bar and an optional wax seal, and reports the outcome through the request's callback. Show ends
 * whatever is open, sizes the paper to the text and places everything; Update polls scrolling and
 * buttons, and Draw paints from the stored layout once Load has succeeded. The tile map doubles as
 * the sign that a request is open. Answers, Close and replacement all end in CloseWithResult,
 * which clears the state before it runs the callback, since that callback may call Show.
 */
#include "parchments/DialogParchment.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/ParchmentPainter.h"
#include "platform/base/System.h"
#include "session/GameSession.h"
#include "sim/GameState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace velmora {

namespace {

Rect s_viewArea{0, 0, 800, 600};
// Kept past the end of the program: its pictures belong to the graphics
// library, which may be gone by then; the one parchment clears it.
CTextureCollection& s_decoLetters = *new CTextureCollection;

// A callback that shows a question again whenever it is replaced would
// replace the next one for ever; past this many rounds the newest request
// is shown and the one it replaces closes without its callback.
constexpr int kMaxReplacedRounds = 8;

// Rounds up: 130 pixels in lines of 20 make 7. A divisor of 0 or less returns the value unchanged.
int CeilDiv(int value, int by) { return by > 0 ? (value + by - 1) / by : value; }

// Whole tiles of a float size: truncated toward zero, and never anything a
// float beyond the int range would turn into.
int WholeTiles(float pixels, int tile) {
    const float tiles = std::trunc(pixels / static_cast<float>(tile));
    // The negated comparison also catches not-a-number, which fails every ordered comparison, and
    // turns it into 0. With tiles of 64, 352 pixels are 5.5 tiles and become 320.
    if (!(tiles > 0.0f)) return 0;
    return tiles > 100000.0f ? 100000 * tile : static_cast<int>(tiles) * tile;
}

void Report(const std::string& text) { ShowMessageBox("Velmora", text, MessageBoxKind::Warning); }

} // namespace

CDialogParchment::CDialogParchment() : CDialogBG("CDialogParchment") { SetVisible(false); }

CDialogParchment::~CDialogParchment() {
    // The callback of a request still shown is dropped with the parchment:
    // it would run against a game that is going away.
    m_callback = nullptr;
    s_decoLetters.Clear();
    // While a request is open the game screen holds plain pointers to this object and its buttons,
    // so they are taken out before the members are destroyed.
    if (HasTileMap()) {
        m_scrollList.m_scrollbar.RemoveFromScreen();
        RemoveFromGameScreen();
    }
}

void CDialogParchment::SetViewArea(const Rect& area) { s_viewArea = area; }
Rect CDialogParchment::GetViewArea() { return s_viewArea; }
const CTextureCollection& CDialogParchment::GetDecoLetters() { return s_decoLetters; }

void CDialogParchment::SetMetrics(ITextMetrics* metrics) {
    m_metrics = metrics;
    m_layout.SetMetrics(metrics);
}

// m_loaded is cleared first and set only as the last step, so any failure on the way leaves Draw
// painting nothing.
bool CDialogParchment::Load(std::string file, int section) {
    char name[32];
    std::snprintf(name, sizeof name, "Parchment%u", static_cast<unsigned>(section));
    CScriptCache& ini = g_ScriptCache;
    m_loaded = false;
    auto fail = [&](const std::string& why) {
        Report(std::string(name) + " in " + file + ": " + why + "; the text parchment shows nothing.");
        return false;
    };
    if (ini.GetString(name, "Files", "./scripts/default.ini", file).empty()) return fail("\"Files\" is empty");
    m_textXOffset = ini.GetInt(name, "TextXOffset", 0, file);
    m_textYOffset = ini.GetInt(name, "TextYOffset", 0, file);
    m_minXSize = ini.GetInt(name, "MinXSize", 0, file);
    m_xReserved = ini.GetInt(name, "XReserved", 0, file);
    m_yReserved = ini.GetInt(name, "YReserved", 0, file);
    // The clamp has to come before the cast: -1 would otherwise wrap to 255.
    m_waxFont = static_cast<uint8_t>(std::clamp(ini.GetInt(name, "WaxFontID", 0, file), 0, kGlobalFontCount - 1));
    m_waxInnerCircle = static_cast<uint8_t>(ini.GetInt(name, "WaxInnerCircle", 0, file));
    m_townWaxBase = ini.GetInt(name, "TownWaxBase", 0, file);
    m_waxId = ini.GetInt(name, "WaxTexID", 0, file);
    const int scrollbar = ini.GetInt(name, "ScrollbarID", 0, file);
    const int letters = ini.GetInt(name, "DecoLettersCol", 0, file);

    s_decoLetters.Clear();
    if (!s_decoLetters.Load(file, letters) || s_decoLetters.GetSetCount() == 0 || s_decoLetters.GetFrameCount(0) == 0) {
        s_decoLetters.Clear();
        return fail("the decorated initials (TEXCOL" + std::to_string(letters) + ") do not load");
    }
    const CPackedTexture* wax = g_ResourceTable.FindByID(m_waxId);
    m_waxRect = {};
    // The rectangle filled here also gives the seal its size in Show's layout, and DrawSeal draws
    // the town's picture at that size too.
    if (!wax || !wax->GetFrame(0, nullptr, m_waxRect))
        return fail("the wax seal (" + std::to_string(m_waxId) + ") is not in the texture list");
    if (!m_scrollList.m_scrollbar.Load(file, scrollbar))
        return fail("the scroll bar (VQSCROLLBAR" + std::to_string(scrollbar) + ") does not load");
    m_loaded = true;
    return true;
}

// --- Showing ------------------------------------------------------------------

void CDialogParchment::TakeSeal(const CParchmentDesc& request) {
    const CGameState& state = TheSession().State();
    m_letters[0] = static_cast<char>(request.sealLetter1);
    m_letters[1] = static_cast<char>(request.sealLetter2);
    if (request.sealMerchant != CParchmentDesc::kNoMerchant) {
        // A merchant the world does not have gives no seal at all.
        m_letters[0] = m_letters[1] = 0;
        if (const CMerchant* m = state.world.GetMerchant(request.sealMerchant)) {
            const std::string_view first = m->GetFirstName(state.names), family = m->GetFamilyName(state.names);
            m_letters[0] = first.empty() ? 0 : first.front();
            m_letters[1] = family.empty() ? 0 : family.front();
        }
    }
    m_sealTown = request.sealTown;
    if (m_sealTown != CParchmentDesc::kNoTown && !state.world.GetTown(m_sealTown)) m_sealTown = CParchmentDesc::kNoTown;
}

// Creates the buttons and adds their widths to sum; Show sets their positions later, once the
// paper's width is known. The width added is the button's own after copying the template, not the
// caption's measured width.
void CDialogParchment::PlaceAnswerButtons(int& sum) {
    ITextMetrics& metrics = Metrics();
    const int padding = metrics.TextWidth(CButtonTemplates::kCaptionFont, kCaptionPadding);
    for (const std::string& caption : m_request.captions) {
        const int w = metrics.TextWidth(CButtonTemplates::kCaptionFont, caption) + padding;
        auto button = std::make_unique<CKestrelButton>();
        SharedButtonTemplates().Get(CButtonTemplates::ForCaptionWidth(w)).CopyTo(*button);
        button->SetText(caption);
        sum += button->GetWidth();
        m_buttons.push_back(std::move(button));
    }
}

// Rounds the text up to whole lines before adding the fixed parts: text 130 high in lines of 20, a
// frame of 128 and a reserve of 100 need 140 + 128 + 100 = 368.
int CDialogParchment::NeededHeight(int lineHeight, int frame, int reserve) const {
    return CeilDiv(m_layout.GetTotalHeight(), lineHeight) * lineHeight + frame + reserve;
}

// Leaves m_layout and m_textWidth describing this trial width, so the last call before drawing has
// to be the one for the final width.
void CDialogParchment::BreakFor(int width) {
    m_textWidth = width - m_xReserved;
    m_layout.Reset();
    m_layout.BreakLines(m_request.text, m_textWidth);
}

// Goes by the style of the built map, not the request's, so it is right only after BuildTileMap.
// Show needs the roller width earlier and works it out itself.
int CDialogParchment::RollerWidth() const {
    FrameRect piece;
    return GetStyle() == kScroll && CDialogBG::GetRollerPiece(0, piece) ? piece.width : 0;
}

int CDialogParchment::RollerTop() const {
    // Our rollers run down the whole side: the paper above the text is the
    // top finial, never more than the tile that carries the scroll's edge.
    FrameRect piece;
    if (GetStyle() != kScroll || !CDialogBG::GetRollerPiece(0, piece)) return 0;
    return std::min(piece.height, std::max(1, CDialogBG::GetTileSize()));
}

// Finds a paper size in whole tiles. Without a fixed width it starts from a shape of the wanted
// aspect that fills the view one way, then narrows by a tile at a time while the text leaves room
// to spare. Text too long even for the view is left to the scroll bar.
void CDialogParchment::SizeToText(int minWidth, int reserve, int& width, int& height) {
    const Rect view = s_viewArea;
    const int vw = std::max(1, view.Width()), vh = std::max(1, view.Height());
    const int tile = std::max(1, CDialogBG::GetTileSize());
    const int frame = m_request.style == kScroll ? 2 * tile : 0;
    const int line = std::max(1, Metrics().FontHeight(0));
    // Measures the layout as last broken, so BreakFor has to run for the current width before each
    // call.
    auto needed = [&] { return NeededHeight(line, frame, reserve); };

    if (m_request.width != 0) {
        // A fixed width is rounded up, 300 with tiles of 64 giving 320, and only the height
        // follows the text, cut to the whole tiles the view holds.
        width = CeilDiv(m_request.width, tile) * tile;
        BreakFor(width);
        height = CeilDiv(needed(), tile) * tile;
        if (height > vh) height = (vh / tile) * tile;
        return;
    }
    // A shape no caller asks for (none, or not a number) is a question's.
    float a = m_request.aspect;
    if (!(a > 0.0f) || !std::isfinite(a)) a = CParchmentDesc::kQuestionAspect;
    a = std::clamp(a, 1.0f / 64, 64.0f);
    // The aspect is height over width. In a view of 800 by 600 with an aspect of 0.5, 0.75 is
    // above 0.5, so the width is the limit: 12 tiles of 64 give 768, and the height is 384.
    if (static_cast<float>(vh) / static_cast<float>(vw) > a) {
        width = (vw / tile) * tile;
        height = WholeTiles(static_cast<float>(width) * a, tile);
    } else {
        height = (vh / tile) * tile;
        width = WholeTiles(static_cast<float>(height) / a, tile);
    }
    BreakFor(width);
    bool atMinimum = false;
    // From 768 by 384 the next try is 704 by 320, as 352 is cut to 5 tiles. The loop ends at the
    // first size the text fills or overflows, or when another step would go below minWidth.
    while (needed() < height) {
        if (width - tile < minWidth) {
            atMinimum = true;
            break;
        }
        width -= tile;
        height = WholeTiles(static_cast<float>(width) * a, tile);
        BreakFor(width);
    }
    if (!atMinimum) {
        // The text no longer fits with room to spare: one tile wider holds it.
        const int wider = width + tile, taller = WholeTiles(static_cast<float>(wider) * a, tile);
        if (wider < vw && taller < vh) {
            width = wider;
            height = taller;
            BreakFor(width);
        }
    }
}

// Lays the open request out again from the current view area and metrics, scrolled back to the
// top. The request is copied because the close inside Show empties m_request.
void CDialogParchment::Reshow() {
    if (!HasTileMap()) return;
    CParchmentDesc again = m_request;
    // Taken out first, so that the close before the new layout is not
    // heard as the request's end.
    again.callback = std::move(m_callback);
    m_callback = nullptr;
    Show(std::move(again));
}

bool CDialogParchment::Show(CParchmentDesc request) {
    // The request shown first hears 0; its callback may show another, which
    // this one replaces in turn.
    for (int round = 0; HasTileMap(); ++round) {
        // Without a callback the Close below cannot lead to another Show, so the loop ends.
        if (round >= kMaxReplacedRounds) m_callback = nullptr;
        Close();
    }

    // Kept apart from m_request, so that emptying the request on closing does not destroy the
    // callback before it is called.
    m_callback = std::move(request.callback);
    request.callback = nullptr;
    m_request = std::move(request);
    m_canClose = m_request.canClose;
    SetVisible(true);
    CScreen* screen = g_ScreenList.GetGameScreen();
    if (screen) {
        screen->RemoveChild(this);
        screen->AddChild(this);
    }

    // The seal is settled before any measuring, because its size enters both the bottom reserve
    // and the smallest width.
    TakeSeal(m_request);
    const bool seal = IsSealShown();
    const int sealW = seal ? m_waxRect.width : 0, sealH = seal ? m_waxRect.height : 0;
    const Style style = m_request.style == kScroll ? kScroll : kPlain;
    // Written back because SizeToText reads the style from m_request; anything but scroll counts
    // as plain.
    m_request.style = style;

    int reserve = m_yReserved;
    // The bottom strip grows for a tall seal: with a text offset of 20, a seal 80 high and 60
    // reserved, it becomes 100, or 120 on plain paper.
    if (seal && m_textYOffset + sealH > m_yReserved)
        reserve = m_textYOffset + sealH + (style == kPlain ? m_textYOffset : 0);
    m_bottomReserve = reserve;

    SharedButtonTemplates().Get(CButtonTemplates::kClose).CopyTo(m_close);
    const int closeW = m_close.GetWidth();
    const int closeSpace = closeW + closeW / 2;
    int sum = closeSpace;
    m_buttons.clear();
    PlaceAnswerButtons(sum);

    const int sealSpace = seal ? m_textXOffset + sealW : 0;
    const Rect view = s_viewArea;
    int minWidth = std::max(m_minXSize, sum + sealSpace);
    if (minWidth > view.Width()) minWidth = view.Width();

    // The size depends on the style's frame, so the map's style is set
    // before the rollers are asked about.
    int width = 0, height = 0;
    SizeToText(minWidth, reserve, width, height);
    const int tile = std::max(1, CDialogBG::GetTileSize());
    const int frame = style == kScroll ? 2 * tile : 0;
    const int line = std::max(1, Metrics().FontHeight(0));

    int x = view.left + (view.Width() - width) / 2;
    const int y = view.top + (view.Height() - height) / 2;
    if (x % 4 != 0) x += x % 4;
    FrameRect roller;
    const int rw = style == kScroll && CDialogBG::GetRollerPiece(0, roller) ? roller.width : 0;
    // The paper itself was centred, so the window starts one roller further left and is two
    // rollers wider, while m_paperWidth stays that of the paper alone.
    x -= rw;
    SetPos(x, y, 0);
    SetSize(width + 2 * rw, height, 0);
    m_paperWidth = width;
    // From here HasTileMap is true and the request counts as open. The width goes in without the
    // rollers, because DrawBackground shifts the tiles past the left one.
    BuildTileMap(width, height, style);
    CParchmentBase::Open();

    // The text's rectangle and its scroll bar.
    CVQScrollbar& bar = m_scrollList.m_scrollbar;
    const int barW = bar.IsLoaded() ? bar.GetWidth() : 0;
    m_textRect.left = x + rw + m_textXOffset;
    m_textRect.top = y + RollerTop() + m_textYOffset;
    m_textRect.right = m_textRect.left + width - 2 * (barW / 3);
    // The height is cut to whole lines: 384 less a frame of 128 and a reserve of 100 leaves 156,
    // which is 7 lines of 20, or 140 pixels.
    m_textRect.bottom = m_textRect.top + std::max(0, (height - frame - reserve) / line) * line;
    const int lines = CeilDiv(m_layout.GetTotalHeight(), line);
    m_scrollList.Reset();
    // Has to be reset together with the scroll list, because Update scrolls the text by the
    // difference between the two.
    m_scrollPosition = 0;
    if (bar.IsLoaded()) {
        bar.SetRange(m_textRect, lines * line, line, screen);
        m_scrollList.SetCount(lines);
    }

    // The buttons along the bottom, equal gaps before each answer.
    const int scrollLift = style == kScroll ? tile : 0;
    // Centres the close button's height in the bottom strip, one tile higher on a scroll; the
    // answers share this top edge.
    const int yb = y + height - reserve + (reserve - m_close.GetHeight()) / 2 - scrollLift;
    int answers = 0;
    for (const auto& b : m_buttons) answers += b->GetWidth();
    const int count = static_cast<int>(m_buttons.size());
    // There is one gap more than there are answers, the last lying before the close button's
    // space. A width of 640 with 100 for the seal, 60 for closing and two answers totalling 240
    // leaves 240, so three gaps of 80.
    const int gap = (width - sealSpace - closeSpace - answers) / (count + 1);
    int xb = x + rw + sealSpace;
    for (const auto& b : m_buttons) {
        xb += gap;
        b->SetPos(xb, yb, 0);
        b->SetOffset(0, 0);
        if (screen) screen->AddChild(b.get());
        xb += b->GetWidth();
    }
    // The paper starts right of the left roller, for the close button as
    // for the answers; from the window's edge it sat on the last answer.
    m_close.SetPos(x + rw + width - closeW - closeSpace / 4, yb, 0);
    m_close.SetOffset(0, 0);
    if (screen) screen->AddChild(&m_close);

    if (seal) {
        m_sealPos.x = x + rw + m_textXOffset;
        m_sealPos.y = y + height + (reserve - sealH) / 2 - scrollLift - reserve - (style == kPlain ? m_textYOffset : 0);
    }
    return true;
}

// --- Closing ------------------------------------------------------------------

void CDialogParchment::RemoveFromGameScreen() {
    CScreen* screen = g_ScreenList.GetGameScreen();
    if (!screen) return;
    screen->RemoveChild(this);
    screen->RemoveChild(&m_close);
    for (const auto& b : m_buttons) screen->RemoveChild(b.get());
}

// Does nothing when no request is open, so one request cannot report twice. The order matters: the
// map goes first, so HasTileMap is already false when the callback runs, and the buttons leave the
// screen before they are destroyed.
void CDialogParchment::CloseWithResult(int result) {
    if (!HasTileMap()) return;
    m_result = result;
    SetVisible(false);
    // The qualified call reaches the base; a plain Close() would come back to this class's
    // override.
    CDialogBG::Close();
    m_scrollList.m_scrollbar.RemoveFromScreen();
    m_layout.Reset();
    RemoveFromGameScreen();
    m_buttons.clear();
    m_close.Reset();
    m_scrollList.Reset();
    m_scrollPosition = 0;
    m_letters[0] = m_letters[1] = 0;
    m_sealTown = CParchmentDesc::kNoTown;
    m_request = CParchmentDesc{};
    // Taken off first: the callback may show the next request.
    std::function<void(int)> callback = std::move(m_callback);
    m_callback = nullptr;
    // Nothing may follow this call: if the callback has called Show, the members already belong to
    // the new request.
    if (callback) callback(result);
}

// Does not ask CanClose, which restrains the player's close button but not code that ends a
// request.
void CDialogParchment::Close() { CloseWithResult(kClosed); }

bool CDialogParchment::CanClose() { return m_canClose; }

// Closes first, so an open request still hears kClosed while the settings are in place. Afterwards
// Load has to run again before Draw paints.
void CDialogParchment::Reset() {
    Close();
    m_canClose = true;
    m_result = kClosed;
    m_loaded = false;
    m_waxId = 0;
    m_waxRect = {};
    m_minXSize = m_yReserved = m_xReserved = m_textWidth = 0;
    m_textXOffset = m_textYOffset = m_townWaxBase = 0;
    m_waxFont = m_waxInnerCircle = 0;
    m_textRect = {};
    m_paperWidth = m_bottomReserve = 0;
    m_scrollList.m_scrollbar.Reset();
    s_decoLetters.Clear();
}

void CDialogParchment::Update() {
    if (!HasTileMap()) return;
    if (m_scrollList.Update()) {
        // The layout takes a relative move: going from position 40 to 60 scrolls it by 20.
        m_layout.ScrollBy(m_scrollList.GetPosition() - m_scrollPosition);
        m_scrollPosition = m_scrollList.GetPosition();
        g_ScreenList.InvalidateRect(m_textRect);
    }
    if (m_close.WasClicked()) {
        // The close button answers only for a request the player may close.
        if (CanClose()) Close();
        else PlayRefusedSound();
        return;
    }
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->WasClicked()) {
            CloseWithResult(kFirstAnswer + static_cast<int>(i));
            // CloseWithResult has emptied m_buttons, and the callback may have filled it again, so
            // the loop must not go on.
            return;
        }
}

void CDialogParchment::ExcludeFromClip() {
    if (!HasTileMap()) return;
    const int alpha = CDialogBG::GetAlphaPixels(), rw = RollerWidth();
    // Cuts out one roller less on each side than ExcludeOpaqueInside does, leaving the rollers'
    // strips in the clipping region. With x at 168, 8 alpha pixels and rollers 40 wide, the
    // cut-out starts at 216.
    rdx_SubClipRect_4i(GetX() + alpha + rw, GetY() + alpha / 2, GetX() + GetWidth() - alpha - rw,
                       GetY() + GetHeight() - alpha);
}

// --- Drawing ------------------------------------------------------------------

void CDialogParchment::DrawText(int x0, int y0) {
    IParchmentPainter& painter = ParchmentPainter();
    const CVQScrollbar& bar = m_scrollList.m_scrollbar;
    const int barW = bar.IsLoaded() ? bar.GetWidth() : 0;
    // The text block is centred between its left edge and the scroll bar.
    const int barX = x0 + (m_textRect.right - m_textRect.left) - barW;
    // In a rectangle 600 wide with a bar of 24 and text 500 wide, the block starts (600 - 24 -
    // 500) / 2 = 38 pixels in.
    const int tx = x0 + (barX - m_textWidth - x0) / 2;
    const int bottom = y0 + m_textRect.Height();

    // The old mode and rectangle are read before either changes and are put back at the end.
    // Without the clip, lines half scrolled out would be painted beyond the text's rectangle.
    const int oldMode = rdx_Get2dClippingMode();
    RdxRect oldClip{};
    rdx_GetClipRect_r(&oldClip);
    rdx_Set2dClippingMode(kRdxClipRect);
    rdx_SetClipRect(tx, y0, tx + m_textWidth, bottom);

    const auto& lines = m_layout.GetLines();
    const int count = static_cast<int>(lines.size());
    auto alignment = [this](const TextLine& l) {
        return l.alignment == kTextCentre ? (m_textWidth - l.width) / 2
               : l.alignment == kTextRight ? m_textWidth - l.width
                                            : 0;
    };
    int y = y0 - m_layout.GetScrollOffset();
    for (int i = std::max(0, m_layout.GetFirstVisibleLine()); i < count && y < bottom; ++i) {
        const TextLine& l = lines[static_cast<size_t>(i)];
        for (const TextRun& run : l.runs)
            painter.Text(run.font, kTextLeft, tx + run.x + alignment(l), y, run.text, kTextColour);
        y += l.height;
    }
    // The pictures of every line, untinted, from the text's scrolled top.
    y = y0 - m_scrollPosition;
    for (const TextLine& l : lines) {
        const bool caption = !l.runs.empty() && l.runs.front().font == kCaptionLineFont;
        for (const TextPicture& p : l.pictures) {
            const int top = p.flag == 0 ? y + l.height - p.height : y + (caption ? kCaptionPictureDrop : 0);
            painter.Picture(p.texture, 0, 0, tx + p.x + alignment(l), top, p.width, p.height, kOpaqueWhite);
        }
        y += l.height;
    }
    rdx_SetClipRect_r(&oldClip);
    rdx_Set2dClippingMode(oldMode);
}

// The town's picture is drawn after the wax and the monogram, so it lies over them when a request
// carries both.
void CDialogParchment::DrawSeal(Point3 at) {
    IParchmentPainter& painter = ParchmentPainter();
    const int w = m_waxRect.width, h = m_waxRect.height;
    if (m_letters[0] != 0) {
        if (const CPackedTexture* wax = g_ResourceTable.FindByID(m_waxId); wax && wax->IsLoaded())
            painter.Picture(wax->GetTexture(), m_waxRect.x, m_waxRect.y, at.x, at.y, w, h, kOpaqueWhite);
        ITextMetrics& metrics = Metrics();
        const std::string first(1, m_letters[0]), second = m_letters[1] ? std::string(1, m_letters[1]) : "";
        const int w1 = metrics.TextWidth(m_waxFont, first), w2 = metrics.TextWidth(m_waxFont, second);
        // Half the distance between the monogram's outer edges. Letters 20 and 22 wide give 42 / 7
        // * 6 = 36; an inner circle of 30 limits that to 30, so each letter reaches 15 from the
        // centre.
        const int spread = std::min<int>(m_waxInnerCircle, ((w1 + w2) / 7) * 6) / 2;
        const int fontH = metrics.FontHeight(m_waxFont);
        const int cx = at.x + w / 2, cy = at.y + h / 2;
        // The monogram: the first letter higher and to the left.
        painter.Text(m_waxFont, kTextLeft, cx - spread, cy - (fontH / 3) * 2, first, kSealLetterColour);
        painter.Text(m_waxFont, kTextRight, cx + spread, cy - fontH / 3, second, kSealLetterColour);
    }
    if (m_sealTown != CParchmentDesc::kNoTown) {
        const CTown* town = TheSession().State().world.GetTown(m_sealTown);
        int texture = 0;
        FrameRect picture;
        if (town && g_ResourceTable.GetFrame(m_townWaxBase + town->tableId, 0, &texture, picture) && texture)
            painter.Picture(texture, picture.x, picture.y, at.x, at.y, w, h, kOpaqueWhite);
    }
}

void CDialogParchment::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible() || !HasTileMap() || !m_loaded) return;
    const int left = GetX() + origin.x, top = GetY() + origin.y;
    if (!ParchmentPainter().IsInClip(Rect{left, top, left + GetWidth(), top + GetHeight()})) return;
    // The early returns lie above this point, so the target and colour changed here are put back
    // whenever they were set.
    const int previous = rdx_SetRenderDest(frame);
    const uint32_t colour = rdx_SetConstantColor(kOpaqueWhite);
    DrawBackground(Point3{left, top, 0});
    // The text rectangle was laid out on the game screen; the drawing origin
    // moves it with the parchment.
    const int dx = origin.x, dy = origin.y;
    DrawText(m_textRect.left + dx, m_textRect.top + dy);
    if (IsSealShown()) DrawSeal(Point3{m_sealPos.x + dx, m_sealPos.y + dy, 0});
    rdx_SetConstantColor(colour);
    rdx_SetRenderDest(previous);
}

} // namespace velmora
