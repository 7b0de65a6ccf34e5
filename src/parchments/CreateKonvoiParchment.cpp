// The convoy dialog: its choices for the selected ships, its list, and the
// public convoy's destination asked through the selection list.
#include "parchments/CreateKonvoiParchment.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogParchment.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// Lets the player form a private or public convoy with the ships selected in the ship menu, or
// join one forming in the same town. Open copies the selection and has BuildChoices turn it into a
// list of codes, which Layout sizes the dialog for and ChoiceText words. Update rebuilds that list
// on each call and closes the dialog when the selection changes. PressOK hands the choice to the
// chooser; for a public convoy it first opens the town list and sets m_waiting, and Update
// finishes the job once the answer is in.
constexpr int kConvoyAlignLeft = 1;
constexpr int kConvoyAlignCentre = 3;
constexpr int kOkTemplate = 3;

// Convoy states in which ships may still join.
bool IsConvoyForming(uint16_t state) {
    return state == kShipIdle || state == kShipWaiting || state == kShipHoldingOff2 || state == kShipConvoyStandby;
}

// A ship fit to sail in another's convoy: enough men for its class and more
// than a fifth of its hull.
bool IsSeaworthyForConvoy(const CShip& s) {
    // The hull must be strictly above a fifth: of 100 points, 21 pass (105 > 100) and 20 fail (100
    // > 100). The wide type keeps the product from overflowing.
    return s.crew >= ShipClass(s.shipClass & 3).minCrew && static_cast<int64_t>(s.hull) * 5 > s.maxHull;
}

// An unknown town counts as unrestricted.
bool IsRiverBoundTown(const CGameState& state, uint32_t town) {
    const CTown* t = state.world.GetTown(town);
    return t && (t->situation & TownSituation::kNoLargeShips);
}

Point3 ReadConvoyDialogPos(const std::string& file, const std::string& section, const char* key) {
    int32_t v[3] = {0, 0, 0};
    ScriptGetInt3(file, section, key, v);
    return {v[0], v[1], v[2]};
}

} // namespace

CCreateKonvoiParchment::CCreateKonvoiParchment() : CDialogBG("CDialogBG") { SetVisible(false); }

CCreateKonvoiParchment::~CCreateKonvoiParchment() { Close(); }

const CGameState& CCreateKonvoiParchment::State() const { return TheSession().State(); }

bool CCreateKonvoiParchment::Load(std::string file, int section) {
    char name[32];
    std::snprintf(name, sizeof name, kSectionFormat, static_cast<unsigned>(section));
    const std::string sec = name;
    CButtonTemplates& templates = SharedButtonTemplates();
    templates.Get(kOkTemplate).CopyTo(m_ok);
    m_ok.SetText("OK");
    templates.Get(CButtonTemplates::kClose).CopyTo(m_close);
    m_closeOffset = ReadConvoyDialogPos(file, sec, "CloseBtn2DPos");
    m_listOffset = ReadConvoyDialogPos(file, sec, "ListOffset2DPos");
    m_listWidth = std::max(g_ScriptCache.GetInt(sec, "ListXSize", 0, file), 0);
    m_list.m_scrollbar.Load(file, g_ScriptCache.GetInt(sec, "ScrollbarID", 0, file));
    const std::string listFile = g_ScriptCache.GetString(sec, "SelectionParchmentFile", "", file);
    SetVisible(false);
    // Loading fails if no selection parchment is named or it cannot be loaded, since the
    // destination of a public convoy is asked through it.
    m_loaded = !listFile.empty() && m_townList.Load(listFile, g_ScriptCache.GetInt(sec, "SelectionParchmentID", 0, file));
    return m_loaded;
}

// Returns codes in display order: the new convoys first, then joinable convoys by index. The first
// ship fixes the town; if it cannot be found, the result is empty. Open and Update both call this,
// so its result must depend on the arguments alone for their comparison to work.
std::vector<int> CCreateKonvoiParchment::BuildChoices(const CGameState& state, std::span<const uint16_t> ships,
                                                      uint32_t localMerchant) {
    std::vector<int> choices;
    const CShipManager& sm = state.ships;
    const CShip* first = ships.empty() ? nullptr : sm.GetShip(ships[0]);
    if (!first) return choices;
    const uint8_t town = first->town;
    bool large = false, seaworthy = false, leader = false;
    // The three flags are gathered over the whole selection, so one matching ship sets them. A
    // single large ship thus rules out river-bound destinations for all of them.
    for (uint16_t i : ships)
        if (const CShip* s = sm.GetShip(i)) {
            large |= (s->shipClass & 3) > 1;
            seaworthy |= IsSeaworthyForConvoy(*s);
            leader |= s->CanLeadConvoy(sm);
        }
    if (leader) {
        choices.push_back(kPrivateConvoy);
        // A public convoy takes others' ships for a fee: only a guild member
        // offers one, of this town's guild where it has one.
        const CMerchant* me = state.world.GetMerchant(static_cast<uint16_t>(localMerchant));
        const CTown* t = state.world.GetTown(town);
        bool member = false;
        // In a town with a guild, the merchant's bit for that town counts, such as bit 5 for town
        // 5. In a town without one, membership anywhere is enough. An unknown merchant or town
        // leaves the public convoy out.
        if (me && t)
            member = (t->buildingFlags & TownBuildings::kGuild) ? (me->guildMask >> (town & 31)) & 1u
                                                                 : me->guildMask != 0;
        if (member) choices.push_back(kPublicConvoy);
    }
    for (uint16_t ci = 0; ci < sm.ConvoyCount(); ++ci) {
        const CConvoy* c = sm.GetConvoy(ci);
        if (!c || !c->IsUsed() || c->town != town || !IsConvoyForming(c->state)) continue;
        // Only the first ship is tested against the town calls. Passing that test opens a convoy
        // whatever its owner or the ships' condition; otherwise an owners-only convoy needs the
        // local merchant as owner and an open one a seaworthy ship.
        const bool calls = c->AcceptsShipForTownCall(state.events, state.world.GetTownCount(), *first);
        const bool offered = (c->flags & kConvoyOwnersOnly) ? calls || c->owner == localMerchant : seaworthy || calls;
        if (!offered) continue;
        if (large && IsRiverBoundTown(state, c->destTown)) continue;
        choices.push_back(ci);
    }
    return choices;
}

std::string CCreateKonvoiParchment::ChoiceText(const CGameState& state, int choice) {
    if (choice == kPrivateConvoy) return "Formar convoy privado";
    if (choice == kPublicConvoy) return std::string("Formar convoy público"_cp);
    const CConvoy* c = choice >= 0 ? state.ships.GetConvoy(static_cast<uint16_t>(choice)) : nullptr;
    // A convoy that no longer exists gives an empty line instead of a failed lookup.
    if (!c) return {};
    const CShip* lead = state.ships.GetShip(c->lead);
    std::string text = "Unirse al convoy ";
    text += (c->flags & kConvoyWarFleet) ? std::string("Flota de la Liga Hanseática"_cp)
                                         : std::string(lead ? lead->name : "");
    // Only convoys open to others show a date and destination. The timer counts from the current
    // tick, so the sum is an absolute time; the result reads like "; 05.03.1350 " followed by the
    // town.
    if (!(c->flags & kConvoyOwnersOnly)) {
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        TicksToDate(state.world.tick + c->timer, &day, &month, &year);
        char date[96];
        const std::string to(state.names.GetTownName(c->destTown));
        std::snprintf(date, sizeof date, "; %.2u.%.2u.%.4u %s", unsigned{day}, unsigned{month}, unsigned{year},
                      to.c_str());
        text += date;
    }
    return text;
}

// At least 1, because Layout, UpdateHover and Draw divide by it.
int CCreateKonvoiParchment::GetLineHeight() const { return std::max(DefaultTextMetrics().FontHeight(kLineFont), 1); }

void CCreateKonvoiParchment::Open() {
    if (!m_chooser || m_shown) return;
    const CGameState& state = State();
    const std::span<const uint16_t> ships = m_chooser->GetChooserShips();
    // A copy is kept because Update compares it with the chooser's current ships to notice a new
    // selection.
    m_ships.assign(ships.begin(), ships.end());
    const CShip* first = m_ships.empty() ? nullptr : state.ships.GetShip(m_ships[0]);
    m_selectionTown = first ? first->town : kNoTown;
    m_largeShip = false;
    for (uint16_t i : m_ships)
        if (const CShip* s = state.ships.GetShip(i)) m_largeShip |= (s->shipClass & 3) > 1;
    m_choices = BuildChoices(state, m_ships, state.seat.localMerchant);
    // With nothing to offer, the dialog stays closed and a notice lists what a lead ship needs.
    if (m_choices.empty()) {
        if (!m_text) return;
        CParchmentDesc notice;
        notice.Init();
        notice.text = std::string("\\c\\f0_\nNo es posible formar un convoy\n\n\\l\\f1_No has seleccionado una nave "
                                  "capitana apropiada.\n\nRequisitos de la nave capitana:\n\\t") +
                      std::to_string(kRequirementsPicture) + "_";
        m_text->Show(std::move(notice));
        return;
    }
    CParchmentBase::CloseAll(false);
    m_chosen = kNoChoice;
    m_hovered = -1;
    m_town = kNoTown;
    m_answered = 0;
    m_waiting = 0;
    if (CScreen* screen = g_ScreenList.GetTopScreen()) {
        screen->AddChild(this);
        screen->AddChild(&m_ok);
        screen->AddChild(&m_close);
    }
    m_shown = true;
    Layout();
    SetVisible(true);
    m_ok.SetVisible(true);
    // OK stays disabled until a line is chosen.
    m_ok.Enable(false);
    m_close.SetVisible(true);
    CParchmentBase::Open();
}

// Sizes the dialog in whole tiles around the current choices and places the buttons, list and
// scroll bar. It must run again whenever the number of choices changes.
void CCreateKonvoiParchment::Layout() {
    const int T = std::max(GetTileSize(), 1);
    const int line = GetLineHeight();
    const int bar = std::max(m_list.m_scrollbar.GetWidth(), 0);
    const int width = T * ((bar + m_listWidth + m_listOffset.x + T - 1) / T);
    // The close button's offset counts from the bottom right corner, so a negative y adds height.
    // Five lines of 14 with the list at 40 and the button at -36 want 70 + 40 + 36 = 146 pixels,
    // which 32-pixel tiles round up to 160.
    const int wanted = static_cast<int>(m_choices.size()) * line + m_listOffset.y - m_closeOffset.y;
    int height = T * ((std::max(wanted, T) + T - 1) / T);
    const Rect view = CDialogParchment::GetViewArea();
    // Too tall a dialog is cut to the whole tiles that fit the view, 576 of 600 pixels with
    // 32-pixel tiles, and the list scrolls instead.
    if (height > view.Height()) height = T * (view.Height() / T);
    height = std::max(height, 2 * T);
    int x = view.left + (view.Width() - width) / 2;
    if (x % 4) x += x % 4;
    const int y = view.top + (view.Height() - height) / 2;
    BuildTileMap(std::max(width, 2 * T), height, kPlain);
    SetSize(std::max(width, 2 * T), height, 0);
    SetPos(x, y, kDepth);
    // The close button at the bottom right, "OK" centred on its row.
    m_close.SetPos(x + GetWidth() + m_closeOffset.x, y + GetHeight() + m_closeOffset.y, 0);
    m_ok.SetPos(x + (GetWidth() - m_ok.GetWidth()) / 2, m_close.GetY(), 0);
    const int top = y + m_listOffset.y;
    // Whole lines between the list's top and the close button. In the example above the button
    // sits at 124, so (124 - 40) / 14 gives 6 rows, enough for the five choices.
    const int rows = std::max((m_close.GetY() - top) / line, 1);
    m_listRect = Rect{x + m_listOffset.x, top, x + m_listOffset.x + m_listWidth + bar + 2, top + rows * line};
    const bool fits = static_cast<int>(m_choices.size()) <= rows;
    m_list.m_scrollbar.SetRange(Rect{m_listRect.right - bar, m_listRect.top, m_listRect.right, m_listRect.bottom},
                                static_cast<int>(m_choices.size()) * line, line, g_ScreenList.GetTopScreen());
    m_list.SetCount(static_cast<int>(m_choices.size()));
    m_list.m_scrollbar.SetVisible(!fits);
}

void CCreateKonvoiParchment::Redraw() { g_ScreenList.AddClipRect(ScreenArea()); }

// Finds the choice under the pointer and repaints only if it has changed. The pointer is first
// made relative to the screen, as m_listRect is.
void CCreateKonvoiParchment::UpdateHover() {
    CScreen* screen = g_ScreenList.GetTopScreen();
    if (!screen) return;
    Point3 at = screen->GetMousePos();
    Point3 screenPos;
    screen->GetPos3(screenPos);
    at.x -= screenPos.x;
    at.y -= screenPos.y;
    int hovered = -1;
    if (at.x >= m_listRect.left && at.x < m_listRect.right && at.y >= m_listRect.top && at.y < m_listRect.bottom) {
        // The scrolled-off rows are added: 30 pixels down with 14-pixel lines is row 2, and with 3
        // rows scrolled away that is choice 5. Space below the last choice counts as no hover.
        const int line = (at.y - m_listRect.top) / GetLineHeight() + std::max(m_list.GetFirstRow(), 0);
        if (line < static_cast<int>(m_choices.size())) hovered = line;
    }
    if (hovered == m_hovered) return;
    m_hovered = hovered;
    Redraw();
}

void CCreateKonvoiParchment::Update() {
    if (!m_shown) return;
    const CGameState& state = State();
    // While the town list is asked, nothing else here runs. The list reports through m_answered,
    // which is nonzero both for a choice and for closing without one; m_town tells the two apart.
    if (m_waiting) {
        if (m_answered == 0) return;
        if (m_town == kNoTown) {
            // The town list closed without a town: the dialog is back.
            m_answered = 0;
            m_waiting = 0;
            m_ok.Enable(true);
            return;
        }
        // Taken as a copy because Close sets m_town back to kNoTown.
        const uint8_t town = m_town;
        if (m_chooser) m_chooser->CreateConvoy(true, town);
        Close();
        return;
    }
    // Another selection in the ship menu ends the question.
    const std::span<const uint16_t> now = m_chooser ? m_chooser->GetChooserShips() : std::span<const uint16_t>{};
    // The order counts as well as the ships, since the first ship decides the town. Without a
    // chooser the current selection is empty, which also closes the dialog.
    if (!std::equal(now.begin(), now.end(), m_ships.begin(), m_ships.end())) {
        Close();
        return;
    }
    // Built anew because convoys and ships can change while the dialog is open.
    std::vector<int> choices = BuildChoices(state, m_ships, state.seat.localMerchant);
    if (choices != m_choices) {
        // Marks the old area before Layout resizes and moves the dialog; the second call marks the
        // new one. Without both, remains of the larger dialog could stay on the screen.
        Redraw();
        const bool stillThere = std::find(choices.begin(), choices.end(), m_chosen) != choices.end();
        m_choices = std::move(choices);
        // The choice is kept by its code, not its line, so it survives when other entries come or
        // go above it.
        if (!stillThere) m_chosen = kNoChoice;
        Layout();
        Redraw();
    }
    if (m_list.Update()) Redraw();
    UpdateHover();
    m_ok.Enable(m_chosen != kNoChoice);
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    if (m_ok.WasClicked()) PressOK();
}

void CCreateKonvoiParchment::PressOK() {
    if (!m_shown || m_waiting || m_chosen == kNoChoice) return;
    if (m_chosen == kPrivateConvoy) {
        if (m_chooser) m_chooser->CreateConvoy(false, kNoTown);
        Close();
        return;
    }
    if (m_chosen == kPublicConvoy) {
        const CGameState& state = State();
        CChoiceParchment::Request& r = m_townList.GetRequest();
        // Starts from an empty request so that no towns or flags of an earlier question remain.
        r = CChoiceParchment::Request{};
        r.kind = CChoiceParchment::kTowns;
        // Town indices are passed as bytes and 255 is the list's value for no choice, so 254 is
        // the highest index offered.
        for (uint32_t t = 0; t < state.world.GetTownCount() && t < 255; ++t) {
            if (t == m_selectionTown || (m_largeShip && IsRiverBoundTown(state, t))) continue;
            r.items.push_back(static_cast<uint8_t>(t));
        }
        r.count = static_cast<uint16_t>(r.items.size());
        // Both must be cleared before the list opens, or Update could take an earlier answer for
        // the new one. The list gets pointers to these two members and fills them in later, which
        // is why they cannot be locals.
        m_answered = 0;
        m_town = kNoTown;
        r.done = &m_answered;
        r.result = &m_town;
        m_waiting = 1;
        m_ok.Enable(false);
        m_townList.Open();
        return;
    }
    // Any other code is the index of an existing convoy.
    if (m_chooser) m_chooser->RequestJoinConvoy(static_cast<uint16_t>(m_chosen));
    Close();
}

// A line outside the list, such as the -1 for no hover, clears the choice and disables OK.
void CCreateKonvoiParchment::ChooseLine(int line) {
    if (!m_shown || m_waiting) return;
    m_chosen = line >= 0 && line < static_cast<int>(m_choices.size()) ? m_choices[static_cast<size_t>(line)] : kNoChoice;
    m_ok.Enable(m_chosen != kNoChoice);
    Redraw();
}

void CCreateKonvoiParchment::HandleMouseEvent(Point3 point, int event) {
    CDialogBG::HandleMouseEvent(point, event);
    if (!m_shown || m_waiting || event != kMouseLeftDown) return;
    // The hover is brought up to date first, so the press applies to the line under the pointer
    // now and not to the one found by the last Update.
    UpdateHover();
    ChooseLine(m_hovered);
}

void CCreateKonvoiParchment::Draw(RenderTarget, Point3 origin) {
    if (!m_shown || !IsVisible()) return;
    const Point3 p{GetX() + origin.x, GetY() + origin.y, 0};
    DrawBackground(p);
    IParchmentPainter& painter = ParchmentPainter();
    const int T = std::max(GetTileSize(), 1);
    const int centre = p.x + GetWidth() / 2;
    const std::string title("Elige una acción"_cp);
    // The title is drawn twice, first in the highlight colour one pixel down and right, then in
    // the normal colour on top.
    painter.Text(kTitleFont, kConvoyAlignCentre, centre + 1, p.y + T / 2 + 1, title, kCaptionHighlight);
    painter.Text(kTitleFont, kConvoyAlignCentre, centre, p.y + T / 2, title, kCaptionText);
    const CGameState& state = State();
    const int line = GetLineHeight();
    const int first = std::max(m_list.GetFirstRow(), 0);
    const int rows = std::max(m_listRect.Height() / line, 1);
    const int dx = origin.x, dy = origin.y;
    // The clipping mode and rectangle are global to the renderer, so they are saved here and put
    // back after the lines; otherwise later drawing would be cut to this list. The clipping itself
    // trims texts wider than the list.
    const int oldMode = rdx_Get2dClippingMode();
    RdxRect oldClip{};
    rdx_GetClipRect_r(&oldClip);
    rdx_Set2dClippingMode(kRdxClipRect);
    rdx_SetClipRect(m_listRect.left + dx, m_listRect.top + dy, m_listRect.right + dx, m_listRect.bottom + dy);
    for (int i = first; i < static_cast<int>(m_choices.size()) && i < first + rows; ++i) {
        const int choice = m_choices[static_cast<size_t>(i)];
        // The chosen colour wins over the hover colour when a line is both.
        const uint32_t colour = choice == m_chosen ? kChosenColour : i == m_hovered ? kHoveredColour : kTextColour;
        painter.Text(kLineFont, kConvoyAlignLeft, m_listRect.left + dx, m_listRect.top + dy + (i - first) * line,
                     ChoiceText(state, choice), colour);
    }
    rdx_SetClipRect_r(&oldClip);
    rdx_Set2dClippingMode(oldMode);
}

void CCreateKonvoiParchment::RemoveControls() {
    m_list.m_scrollbar.RemoveFromScreen();
    if (CScreen* screen = g_ScreenList.GetTopScreen()) {
        screen->RemoveChild(this);
        screen->RemoveChild(&m_ok);
        screen->RemoveChild(&m_close);
    }
    m_ok.SetVisible(false);
    m_close.SetVisible(false);
}

void CCreateKonvoiParchment::Close() {
    // These fields are cleared even if the dialog is not shown; the rest of the method applies
    // only to a shown one.
    m_choices.clear();
    m_chosen = kNoChoice;
    m_town = kNoTown;
    m_answered = 0;
    m_waiting = 0;
    if (!m_shown) return;
    // Cleared before the calls below, so that a nested Close returns early.
    m_shown = false;
    SetVisible(false);
    CDialogBG::Close();
    RemoveControls();
    // The list may still report its closing through m_answered. That does no harm, because Open
    // and PressOK zero the flag before it is read again.
    if (m_townList.IsShown()) m_townList.Close();
}

// Beyond closing, this forgets the copied selection and what was derived from it, along with the
// state of both buttons.
void CCreateKonvoiParchment::Reset() {
    Close();
    m_close.Reset();
    m_ok.Reset();
    m_ships.clear();
    m_hovered = -1;
    m_selectionTown = kNoTown;
    m_largeShip = false;
}

void CCreateKonvoiParchment::ExcludeFromClip() {
    if (m_shown) ExcludeOpaqueInside();
}

} // namespace velmora
