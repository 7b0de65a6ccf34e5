// The fast-forward screen: while time runs fast it stands in for the game
// screen, keeps the game going and shows where the player's ships sail.
#include "gamescreen/FastForwardScreen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "session/GameSession.h"
#include "ships/Convoy.h"
#include "ships/Ship.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"

#include <algorithm>

#include <cstdio>
#include <cstring>

namespace velmora {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
// Function key codes run on without gaps, so F12 is F1 plus 11.
constexpr int kVkF12 = kVkF1 + 11;
// The date and cash box sits at the top right: its rectangle from the
// right edge, and the box picture's own offsets.
constexpr int kBoxLeftFromRight = 300, kBoxTop = 40, kBoxRightFromRight = 40, kBoxBottom = 75;

// A key counts as asked for when its entry holds anything; the pressed bit
// is taken and the held bit shifted down, so a key held on asks once more.
bool TakeKey(int key) {
    // The reference writes straight into the shared key table, so asking about a key changes what
    // later readers of it see.
    uint8_t& state = g_KeyState[key];
    const bool asked = state != 0;
    state = static_cast<uint8_t>((state & ~kKeyPressed) | ((state >> 1) & 0x7E));
    return asked;
}

// While this holds, neither a click nor a key may stop fast time, because the clock belongs to all
// the players at the machine.
bool HotseatGame() { return TheSession().State().settings.gameType == CGameSettings::kHotseat; }

// The cast cuts towards zero: 333.67 gives 333. Callers that want the nearest pixel add 0.5 first,
// as CollectIcons does.
int ScaledToInt(double v) { return static_cast<int>(v); }

// A null list or missing frame draws nothing. The constant colour and render source stay changed
// afterwards. Draw saves both and puts them back, and it also sets the destination this relies on.
void DrawTexFrame(const CPackedTexture* list, int frame, int x, int y, uint32_t colour) {
    int texture = 0;
    FrameRect r;
    if (!list || !list->GetFrame(frame, &texture, r)) return;
    rdx_SetConstantColor(colour);
    rdx_SetRenderSource(texture);
    rdx_DrawBitmapRect(r.x, r.y, x, y, r.width, r.height);
}

} // namespace

CFastForwardScreen::CFastForwardScreen() : CScreen("CFastForwardScreen") {}

CFastForwardScreen::~CFastForwardScreen() { FreeIcons(); }

bool CFastForwardScreen::Load(std::string file, int section) {
    CScreen::Load(file, section);
    SetTag(kScreenTag);
    char name[32];
    std::snprintf(name, sizeof name, "Screen%d", section);
    const int background = g_ScriptCache.GetInt(name, "AnimBGID", 0, file);
    // The backdrop is taken off the child list before it is emptied and read again, so a repeated
    // Load leaves it there once.
    RemoveChild(&m_Background);
    m_Background.Clear();
    m_Background.Load(file, background);
    m_FontId = g_ScriptCache.GetInt(name, "FontID", 0, file);
    // Index 0 puts the backdrop ahead of the other children.
    InsertChildAt(0, &m_Background);
    return true;
}

// Sets up a run from the current size. At 800 by 600 both scales are one third, so chart point
// 1200, 900 falls at 400, 300. A screen without a size of its own uses the display's.
void CFastForwardScreen::Prepare() {
    // The backdrops are the screen's own texture list; it is never
    // activated, so it holds the list itself until it is freed. They are
    // read the first time fast time shows them, not when the game starts:
    // the first frame of a game has no use for them.
    if (m_TexListFile.empty() && !GetScriptFile().empty()) {
        g_ResourceTable.LoadTexList(GetScriptFile(), kScreenTag);
        // The name is kept so that FreeIcons releases the same list that was loaded, and so that
        // the next run does not load it twice.
        m_TexListFile = GetScriptFile();
    }
    // A stop left over from the last run would end this one on its first frame.
    m_StopRequested = false;
    m_Icons.clear();
    const int width = GetWidth() > 0 ? GetWidth() : g_ScreenWidth;
    const int height = GetHeight() > 0 ? GetHeight() : g_ScreenHeight;
    m_ScaleX = static_cast<double>(width) / kSeaWidth;
    m_ScaleY = static_cast<double>(height) / kSeaHeight;
}

// May run repeatedly, as the destructor calls it too: the emptied file name keeps the list from
// being released twice and lets Prepare load it again. The backdrop itself comes back only through
// Load.
void CFastForwardScreen::FreeIcons() {
    m_Icons.clear();
    m_Icons.shrink_to_fit();
    RemoveChild(&m_Background);
    m_Background.Clear();
    if (!m_TexListFile.empty()) g_ResourceTable.ReleaseTexList(m_TexListFile, kScreenTag);
    m_TexListFile.clear();
}

void CFastForwardScreen::HandleMouseEvent(Point3 /*point*/, int type) {
    // Only the release of a button counts, wherever it happens. The flag is acted on in the next
    // OnFrame.
    if ((type == kMouseRightUp || type == kMouseLeftUp) && !HotseatGame()) m_StopRequested = true;
}

void CFastForwardScreen::Update() {
    CGameSession& session = TheSession();
    // Cleared before the commands run, so that flags they set are not wiped in the same call.
    session.ClearShipChangeFlags();
    session.ProcessCommands(GetGameClock());
    CScreen::Update();
}

std::vector<CFastForwardScreen::Icon> CFastForwardScreen::CollectIcons(const CGameState& state, double scaleX,
                                                                       double scaleY) {
    std::vector<Icon> icons;
    const CMerchant* merchant = state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
    if (!merchant) return icons;
    // The list is walked by its links, never by the merchant's count, and
    // no further than there are ships.
    int guard = state.ships.ShipCount();
    // The guard allows as many steps as there are ships, so even a chain that loops back on itself
    // ends.
    for (uint16_t s = merchant->firstShip; s != 0xFFFF && guard-- > 0;) {
        const CShip* ship = state.ships.GetShip(s);
        if (!ship) break;
        if (ship->state == kShipAtSea) {
            const CShip* shown = ship;
            if (const CConvoy* convoy = state.ships.GetConvoy(ship->convoy))
                if (const CShip* lead = state.ships.GetShip(convoy->lead)) shown = lead;
            // Each convoy member at sea adds its own icon, so three members give three equal icons
            // on one spot.
            icons.push_back(Icon{shown->shipClass, ScaledToInt(shown->ChartX() * scaleX + 0.5),
                                 ScaledToInt(shown->ChartY() * scaleY + 0.5), shown->heading});
        }
        // The walk goes on from the ship itself, not from the lead shown for it, whose link would
        // lead elsewhere in the list.
        s = ship->nextOfOwner;
    }
    return icons;
}

bool CFastForwardScreen::IconRect(const Icon& icon, Rect& out) const {
    const CPackedTexture* list = FindWindow<CNavMap>() ? FindWindow<CNavMap>()->GetShipIcons(icon.kind) : nullptr;
    int texture = 0;
    FrameRect r;
    if (!list || !list->GetFrame(icon.frame, &texture, r)) return false;
    // The right and bottom edges take what the halving leaves, so odd sizes keep their full
    // extent: a width of 33 runs from x - 16 to x + 17.
    out = Rect{icon.x - r.width / 2, icon.y - r.height / 2, icon.x + r.width - r.width / 2,
               icon.y + r.height - r.height / 2};
    return true;
}

void CFastForwardScreen::InvalidateIcons() {
    Rect r;
    for (const Icon& icon : m_Icons)
        if (IconRect(icon, r)) InvalidateRect(r);
}

Rect CFastForwardScreen::TextBoxRect() const {
    const int width = GetWidth() > 0 ? GetWidth() : g_ScreenWidth;
    return Rect{width - kBoxLeftFromRight, kBoxTop, width - kBoxRightFromRight, kBoxBottom};
}

int CFastForwardScreen::OnFrame() {
    CGameSession& session = TheSession();
    if (CGameScreen* game = GetGameScreen()) game->UpdateMusic();
    // Esc, Enter and F12 stop fast time, except where several players take
    // turns at one machine: there only the game itself ends it.
    if (!HotseatGame())
        for (int key : {static_cast<int>(kVkEscape), static_cast<int>(kVkReturn), kVkF12})
            if (TakeKey(key)) m_StopRequested = true;
    if (session.timeMode != kTimeFast) m_StopRequested = true;
    if (m_StopRequested) {
        // The change of speed goes through the command queue, and only while time runs; otherwise
        // the screen leaves without it.
        if (session.timeRuns)
            session.QueueCommand(CGameCommand(kSetTimeParams, CGameScreen::kKeep, CGameScreen::kKeep,
                                              static_cast<int32_t>(kTimeNormal), CGameScreen::kKeep));
        // Wiped so that the key that ended fast time does not also act on the screen that follows.
        std::memset(g_KeyState, 0, sizeof g_KeyState);
        return kScreenLeave;
    }

    const CGameState& state = session.State();
    // Called on both sides of the exchange: first the old places are marked for repainting, then
    // the new ones.
    InvalidateIcons();
    m_Icons = CollectIcons(state, m_ScaleX, m_ScaleY);
    InvalidateIcons();

    const uint32_t day = state.world.tick / kTicksPerDay;
    // The flag forces the first text even on day 0, which equals the initial m_ShownDay. The cash
    // below works the same way.
    if (!m_HasShownDay || day != m_ShownDay) {
        InvalidateRect(TextBoxRect());
        m_DateText = CGameScreen::FormatDate(state.world.day, state.world.month, state.world.year);
        m_ShownDay = day;
        m_HasShownDay = true;
    }
    if (const CMerchant* merchant = state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant))) {
        if (!m_HasShownCash || merchant->cash != m_ShownCash) {
            InvalidateRect(TextBoxRect());
            m_CashText = CGameScreen::FormatMoney(merchant->cash);
            m_ShownCash = merchant->cash;
            m_HasShownCash = true;
        }
    }
    session.ProcessCommands(GetGameClock());
    return kScreenContinue;
}

void CFastForwardScreen::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    const RdxRect area{origin.x + GetX(), origin.y + GetY(), origin.x + GetX() + std::max(GetWidth(), 1),
                       origin.y + GetY() + std::max(GetHeight(), 1)};
    const int oldDest = rdx_SetRenderDest(frame);
    // A screen without a width skips the clipping test and is drawn.
    const bool inside = GetWidth() <= 0 || rdx_IsRectInClippingRegion(&area);
    rdx_SetRenderDest(oldDest);
    if (!inside) return;
    CScreen::Draw(frame, origin);

    const int previousDest = rdx_SetRenderDest(frame);
    const uint32_t previousColour = rdx_SetConstantColor(kWhite);
    const int previousSource = rdx_SetRenderSource(0);
    // The order sets what covers what: ships lie over towns, and the box over both.
    DrawTownMarkers();
    DrawIcons();
    DrawInfoBox(frame);
    rdx_SetConstantColor(previousColour);
    rdx_SetRenderSource(previousSource);
    rdx_SetRenderDest(previousDest);
}

void CFastForwardScreen::DrawTownMarkers() {
    const CGameState& state = TheSession().State();
    const bool large = CGameScreen::LayoutForWidth(g_ScreenWidth).fastForwardSection == 2;
    const CPackedTexture* markers = g_ResourceTable.FindByID(large ? kLargeTownMarkerTex : kTownMarkerTex);
    if (!markers) return;
    const int step = large ? 3 : 1;
    const CMerchant* local = state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
        const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[t]);
        // The home town is tested first, so it keeps its own marker even with an office there.
        // With the large markers the frames are 0, 3 and 6.
        const int frame = local && local->homeTown == t ? step : FindWindow<CNavMap>() && FindWindow<CNavMap>()->IsOfficeTown(t) ? 2 * step : 0;
        DrawTexFrame(markers, frame, ScaledToInt(e.symbolX * m_ScaleX), ScaledToInt(e.symbolY * m_ScaleY), kWhite);
    }
}

void CFastForwardScreen::DrawIcons() {
    for (const Icon& icon : m_Icons) {
        Rect r;
        if (!IconRect(icon, r)) continue;
        // The chart window needs no test here, since IconRect succeeds only when it exists.
        DrawTexFrame(FindWindow<CNavMap>()->GetShipIcons(icon.kind), icon.frame, r.left, r.top, kWhite);
    }
}

void CFastForwardScreen::DrawInfoBox(RenderTarget dest) {
    const int width = GetWidth() > 0 ? GetWidth() : g_ScreenWidth;
    const CPackedTexture* box = g_ResourceTable.FindByID(kInfoBoxTex);
    int texture = 0;
    FrameRect b;
    if (!box || !box->GetFrame(0, &texture, b)) return;
    // The shadow is drawn first, four pixels right of and below the box, so that the box covers
    // most of it.
    DrawTexFrame(box, 0, width - b.width - 36, 44, kShadowColour);
    DrawTexFrame(box, 0, width - b.width - 40, 40, kWhite);
    // Leaves out the box's right margin of 40, so it lies 40 pixels right of the box's centre; the
    // offsets below are reckoned from it.
    const int middle = width - b.width / 2;
    CRDXFont* font = m_FontId >= 0 && m_FontId < kFontCount ? &g_Fonts[m_FontId] : nullptr;
    if (font) {
        rdx_SetConstantColor(kTextColour);
        // Each text is drawn twice, light first and then black a pixel lower, which leaves a light
        // edge.
        font->DrawText(dest, middle - 17, 49, m_DateText, 1);
        rdx_SetConstantColor(kBlack);
        font->DrawText(dest, middle - 18, 50, m_DateText, 1);
    }
    if (const CPackedTexture* money = g_ResourceTable.FindByID(kMoneySymbolId))
        DrawTexFrame(money, 0, middle - 50, 52, kWhite);
    if (font) {
        // Set again because drawing the money symbol changed the constant colour to white.
        rdx_SetConstantColor(kTextColour);
        font->DrawText(dest, middle - 50, 49, m_CashText, 2);
        rdx_SetConstantColor(kBlack);
        font->DrawText(dest, middle - 50, 50, m_CashText, 2);
    }
}

} // namespace velmora
