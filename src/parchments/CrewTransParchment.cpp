// The crew exchange between two of the player's ships in one harbour.
#include "parchments/CrewTransParchment.h"

#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "rules/CrewCommands.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// Passed to the painter as the text alignment. The first ship's column is right-aligned and the
// second's left-aligned, so both read outwards from the middle.
constexpr int kCrewAlignLeft = 1, kCrewAlignRight = 2;
// Space between the middle and each column of buttons, and between the
// texts and the buttons.
constexpr int kCrewColumnGap = 8;
constexpr int kCrewTextGap = 2;
// Space between one skill (icon and number) and the next in the captain's row.
constexpr int kCrewSkillGap = 14;
// Added to the tile size to give the distance from one row of buttons to the next.
constexpr int kCrewRowGap = 6;
// Looked up with shipClass & 3, so the table has to keep four entries, in the order of the ship
// classes.
constexpr std::string_view kCrewShipClassNames[] = {"goleta", "carabela", "nao", "galeón"_cp};

// In port: lying idle or waiting at the quay.
bool LiesAtQuay(const CShip& s) { return s.state == kShipIdle || s.state == kShipWaiting; }

// The ship leads a convoy that takes others' ships: its sailors and its
// captain are owed to that convoy.
bool LeadsPublicConvoyOf(const CShipManager& sm, uint16_t index) {
    // True only for the lead ship itself: another member of the same convoy gives false, as do a
    // missing ship, an unused convoy and one flagged for its owner's ships only.
    const CShip* s = sm.GetShip(index);
    const CConvoy* c = s ? sm.GetConvoy(s->convoy) : nullptr;
    return c && c->IsUsed() && c->lead == index && !(c->flags & kConvoyOwnersOnly);
}

// Free room of the hold, worked out on a copy: the dialog only reads.
int ExchangeFreeRoom(const CShip& ship) {
    CShip copy = ship;
    return copy.RecountCargo();
}

// Asks a copy, as ExchangeFreeRoom() does, so whatever the call writes to the ship's own fields
// stays out of the game state.
int ExchangeHireableCrew(const CShip& ship) {
    CShip copy = ship;
    return copy.GetHireableCrew();
}

// The captain's age in whole years, or -1 without a captain. With tick 2000000 and birthTick
// 131200 the difference is 1868800, which makes 20 years. The ticks are unsigned, so a birth tick
// that isn't in the past gives 0 instead of wrapping to a huge age.
int ExchangeCaptainYears(const CGameState& state, const CShip& ship) {
    if (!ship.HasCaptain(state.ships)) return -1;
    const CCaptain* c = state.ships.GetPerson(ship.captain);
    if (!c) return -1;
    const uint32_t tick = state.world.tick;
    return tick > c->birthTick ? static_cast<int>((tick - c->birthTick) / CCrewTransParchment::kTicksPerYear) : 0;
}

} // namespace

CCrewTransParchment::CCrewTransParchment() = default;

// Closing here, while the buttons still exist, also means that virtual calls made on the way reach
// this class's overrides, RemoveControls() among them. From a base destructor they no longer
// would.
CCrewTransParchment::~CCrewTransParchment() { Close(); }

bool CCrewTransParchment::Load(std::string file, int section) {
    char name[32];
    std::snprintf(name, sizeof name, kSectionFormat, static_cast<unsigned>(section));
    CButtonTemplates& templates = SharedButtonTemplates();
    templates.Get(CButtonTemplates::kClose).CopyTo(m_close);
    // The labels and the transfer loop in Update() rely on the enum's order: the values below
    // kCaptainToB move towards the first ship, the rest towards the second.
    for (int i = 0; i < kTransferCount; ++i) {
        CKestrelButton& b = m_buttons[static_cast<size_t>(i)];
        templates.Get(kButtonTemplate).CopyTo(b);
        b.SetText(i < kCaptainToB ? "<" : ">");
        // Sailors and weapons keep moving while the button is held.
        const bool repeats = i != kCaptainToA && i != kCaptainToB;
        b.SetType(repeats ? CKestrelButton::kPermanent : CKestrelButton::kNormal);
    }
    // An icon that isn't found may stay null, since DrawIconAndText() then draws the text alone.
    m_weaponsIcon = g_ResourceTable.FindByID(g_ScriptCache.GetInt(name, "WaffenTexID", 0, file));
    m_crewIcon = g_ResourceTable.FindByID(g_ScriptCache.GetInt(name, "CrewTexID", 0, file));
    m_skillIcons = g_ResourceTable.FindByID(g_ScriptCache.GetInt(name, "BonusTexID", 0, file));
    SetVisible(false);
    return true;
}

// The ship pointers are tested first, so the later conditions can read both ships. Passing the
// same index twice is refused.
bool CCrewTransParchment::CanExchange(const CGameState& state, uint16_t a, uint16_t b, uint32_t localMerchant) {
    const CShip* sa = state.ships.GetShip(a);
    const CShip* sb = state.ships.GetShip(b);
    return sa && sb && a != b && LiesAtQuay(*sa) && LiesAtQuay(*sb) && sa->town == sb->town && sa->owner == localMerchant &&
           sb->owner == localMerchant;
}

std::array<bool, CCrewTransParchment::kTransferCount> CCrewTransParchment::AllowedTransfers(const CGameState& state,
                                                                                            uint16_t a, uint16_t b) {
    // Starts with every transfer off, which is also the answer when either ship no longer exists.
    std::array<bool, kTransferCount> on{};
    const CShipManager& sm = state.ships;
    const CShip* sa = sm.GetShip(a);
    const CShip* sb = sm.GetShip(b);
    if (!sa || !sb) return on;
    const bool publicA = LeadsPublicConvoyOf(sm, a), publicB = LeadsPublicConvoyOf(sm, b);
    // The giver must have a captain and must not lead a public convoy. Whether the taker has one
    // doesn't matter, so with captains on both ships both buttons can be on.
    on[kCaptainToA] = sb->HasCaptain(sm) && !publicB;
    on[kCaptainToB] = sa->HasCaptain(sm) && !publicA;
    // A sailor needs a giver with crew left and not bound as a public convoy's lead, and a taker
    // that is below its maximum and still has hireable crew.
    on[kSailorToA] = !publicB && sb->crew > 0 && sa->crew < sa->GetMaxCrew() && ExchangeHireableCrew(*sa) != 0;
    on[kSailorToB] = !publicA && sa->crew > 0 && sb->crew < sb->GetMaxCrew() && ExchangeHireableCrew(*sb) != 0;
    // Weapons are not tied to the convoy: the giver needs one to hand over and the taker room for
    // it. Free room of 10 is enough, 9 is not.
    on[kWeaponToA] = sb->armedSailors > 0 && ExchangeFreeRoom(*sa) >= kHandWeaponRoom;
    on[kWeaponToB] = sa->armedSailors > 0 && ExchangeFreeRoom(*sb) >= kHandWeaponRoom;
    return on;
}

void CCrewTransParchment::Open(uint16_t a, uint16_t b) {
    const CGameState& state = TheSession().State();
    if (m_shown || !CanExchange(state, a, b, state.seat.localMerchant)) return;
    CParchmentBase::CloseAll(false);
    m_a = a;
    m_b = b;
    const CShip& sa = *state.ships.GetShip(a);
    const CShip& sb = *state.ships.GetShip(b);
    // Remembered so that Update() redraws only once an age differs from the one shown.
    m_yearsA = ExchangeCaptainYears(state, sa);
    m_yearsB = ExchangeCaptainYears(state, sb);
    // PlaceButtons() works from the dialog's own position, so the dialog has to be placed first.
    CScreen* screen = ShowCentred(kWidth, kHeight);
    PlaceButtons();
    for (CKestrelButton& button : m_buttons) {
        button.SetVisible(true);
        if (screen) screen->AddChild(&button);
    }
}

// Lays out three rows of button pairs around the middle. With a tile size of 32 the rows start 80,
// 118 and 156 below the dialog's top, the left buttons end 200 from its left edge and the right
// ones begin at 216.
void CCrewTransParchment::PlaceButtons() {
    const int T = std::max(GetTileSize(), 1);
    const int middle = GetX() + kWidth / 2;
    int y = GetY() + T / 2 + 2 * T;
    for (int row = 0; row < 3; ++row) {
        CKestrelButton& left = m_buttons[static_cast<size_t>(row)];
        // Both halves of the enum list captain, sailor and weapon in the same order, so adding
        // kCaptainToB gives the opposite transfer of the same row.
        CKestrelButton& right = m_buttons[static_cast<size_t>(row + kCaptainToB)];
        left.SetPos(middle - kCrewColumnGap - left.GetWidth(), y, 0);
        right.SetPos(middle + kCrewColumnGap, y, 0);
        y += T + kCrewRowGap;
    }
}

void CCrewTransParchment::Update() {
    if (!m_shown) return;
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    const CGameState& state = TheSession().State();
    // Looked up by index again each frame, so a ship that has gone is noticed as null.
    const CShip* sa = state.ships.GetShip(m_a);
    const CShip* sb = state.ships.GetShip(m_b);
    // A ship that sets sail ends the exchange.
    if (!sa || !sb || !LiesAtQuay(*sa) || !LiesAtQuay(*sb) || sa->town != sb->town) {
        Close();
        return;
    }
    constexpr uint16_t kShownChanges = kShipChangedCrew | kShipChangedWeapons;
    if ((sa->changeFlags | sb->changeFlags) & kShownChanges) Redraw();
    // Ages grow with the game clock without either flag above being set, so they are compared
    // separately. A captain arriving or leaving shows up here too, as a change from or to -1.
    const int yearsA = ExchangeCaptainYears(state, *sa), yearsB = ExchangeCaptainYears(state, *sb);
    if (yearsA != m_yearsA || yearsB != m_yearsB) {
        m_yearsA = yearsA;
        m_yearsB = yearsB;
        Redraw();
    }
    // Worked out afresh each frame, so the buttons follow the ships' state as queued commands take
    // effect.
    const std::array<bool, kTransferCount> on = AllowedTransfers(state, m_a, m_b);
    for (int i = 0; i < kTransferCount; ++i)
        if (m_buttons[static_cast<size_t>(i)].IsEnabled() != on[static_cast<size_t>(i)])
            m_buttons[static_cast<size_t>(i)].Enable(on[static_cast<size_t>(i)]);
    // The first click of the frame.
    for (int i = 0; i < kTransferCount; ++i) {
        if (!m_buttons[static_cast<size_t>(i)].WasClicked()) continue;
        // For kSailorToB (4) this is false, so the first ship gives and the second takes.
        const bool toA = i < kCaptainToB;
        const int32_t giver = toA ? m_b : m_a, taker = toA ? m_a : m_b;
        switch (i) {
        case kCaptainToA:
        // Both captain buttons send the same command with the ships in the same order, because a
        // swap has no direction.
        case kCaptainToB: TheSession().QueueCommand(cmd::SwapCaptains{m_a, m_b}); break;
        case kSailorToA:
        case kSailorToB: TheSession().QueueCommand(cmd::MoveSailors{giver, taker, 1}); break;
        default: TheSession().QueueCommand(cmd::MoveWeapons{giver, taker, 1}); break;
        }
        // Leaves the loop, not the switch, so at most one command is queued per frame and the
        // lowest index wins.
        break;
    }
}

// Draws an icon with its text to the right and returns the width used, so the caller can place the
// next one. Leftwards, x is the right edge: at x 200, an icon 16 wide and text 20 wide take 38, so
// the icon starts at 162 and the text at 180. Without an icon frame the gap is dropped as well.
int CCrewTransParchment::DrawIconAndText(const CPackedTexture* icon, int frame, int x, int y, const std::string& text,
                                         bool leftwards) {
    int texture = 0;
    FrameRect r{};
    const bool hasIcon = icon && icon->GetFrame(frame, &texture, r);
    const int textWidth = DefaultTextMetrics().TextWidth(kTextFont, text);
    const int width = (hasIcon ? r.width + kCrewTextGap : 0) + textWidth;
    const int left = leftwards ? x - width : x;
    if (hasIcon) ParchmentPainter().Picture(texture, r.x, r.y, left, y, r.width, r.height, kOpaqueWhite);
    ParchmentPainter().Text(kTextFont, kCrewAlignLeft, left + (hasIcon ? r.width + kCrewTextGap : 0), y, text,
                            kTextColour);
    return width;
}

void CCrewTransParchment::DrawSide(const CGameState& state, const CShip& ship, bool first, int edge, Point3 origin) {
    IParchmentPainter& painter = ParchmentPainter();
    const int align = first ? kCrewAlignRight : kCrewAlignLeft;
    const int T = std::max(GetTileSize(), 1);
    const int top = GetY() + origin.y;
    char text[160];
    // The ship's kind and name above its column.
    std::snprintf(text, sizeof text, "%s %s", std::string(kCrewShipClassNames[ship.shipClass & 3]).c_str(), ship.name);
    painter.Text(kTextFont, align, edge, top + T + DefaultTextMetrics().FontHeight(kTitleFont), text, kTextColour);
    // The captain and his three skills below him.
    const CKestrelButton& captainButton = m_buttons[first ? kCaptainToA : kCaptainToB];
    // The texts stand on the outer side of the button: they end just left of it for the first ship
    // and begin just right of it for the second.
    const int textEdge = first ? captainButton.GetX() + origin.x - kCrewTextGap
                               : captainButton.GetX() + origin.x + captainButton.GetWidth() + kCrewTextGap;
    const int captainY = captainButton.GetY() + origin.y;
    const CCaptain* captain = ship.HasCaptain(state.ships) ? state.ships.GetPerson(ship.captain) : nullptr;
    if (captain) {
        const std::string firstName(state.names.GetFirstName(captain->firstName));
        const std::string family(state.names.GetFamilyName(captain->familyName));
        // Shows the initial, family name and age, as in "J. Soto (42 Años)". The age is the one
        // Update() stored, which can still be -1 just after a captain comes aboard, so it is held
        // at 0 or above.
        std::snprintf(text, sizeof text, "%.1s. %s (%u %s)", firstName.c_str(), family.c_str(),
                      static_cast<unsigned>(std::max(first ? m_yearsA : m_yearsB, 0)), "Años"_cp.data());
        painter.Text(kTextFont, align, textEdge, captainY, text, kTextColour);
        // The person's second, first and third skills, as the crew tab shows them.
        const int order[3] = {1, 0, 2};
        int x = textEdge;
        const int skillY = captainY + DefaultTextMetrics().FontHeight(kTextFont);
        for (int k = 0; k < 3; ++k) {
            char value[8];
            // Whole steps only: a skill of 249 shows as 4, one of 250 as 5.
            std::snprintf(value, sizeof value, "%u", static_cast<unsigned>(captain->skills[order[k]] / kSkillStep));
            const int w = DrawIconAndText(m_skillIcons, k, x, skillY, value, first);
            // Moves outwards from the buttons: an entry 30 wide shifts the next by 44, to the left
            // for the first ship and to the right for the second.
            x += first ? -(w + kCrewSkillGap) : w + kCrewSkillGap;
        }
    } else {
        painter.Text(kTextFont, align, textEdge, captainY, "Sin capitán"_cp, kTextColour);
    }
    // Sailors: how many, the class's least and the most.
    const CKestrelButton& sailorButton = m_buttons[first ? kSailorToA : kSailorToB];
    const int sailorEdge = first ? sailorButton.GetX() + origin.x - kCrewTextGap
                                 : sailorButton.GetX() + origin.x + sailorButton.GetWidth() + kCrewTextGap;
    std::snprintf(text, sizeof text, "%u (%u - %u)", unsigned{ship.crew},
                  static_cast<unsigned>(ShipClass(ship.shipClass & 3).minCrew), static_cast<unsigned>(ship.GetMaxCrew()));
    DrawIconAndText(m_crewIcon, 0, sailorEdge, sailorButton.GetY() + origin.y, text, first);
    const CKestrelButton& weaponButton = m_buttons[first ? kWeaponToA : kWeaponToB];
    const int weaponEdge = first ? weaponButton.GetX() + origin.x - kCrewTextGap
                                 : weaponButton.GetX() + origin.x + weaponButton.GetWidth() + kCrewTextGap;
    std::snprintf(text, sizeof text, "%u", unsigned{ship.armedSailors});
    DrawIconAndText(m_weaponsIcon, 0, weaponEdge, weaponButton.GetY() + origin.y, text, first);
}

void CCrewTransParchment::Draw(RenderTarget, Point3 origin) {
    if (!m_shown || !IsVisible()) return;
    const Point3 p{GetX() + origin.x, GetY() + origin.y, 0};
    DrawBackground(p);
    DrawTitle(p, kWidth, "Intercambiar marineros");
    const int centre = p.x + kWidth / 2;
    const CGameState& state = TheSession().State();
    const CShip* sa = state.ships.GetShip(m_a);
    const CShip* sb = state.ships.GetShip(m_b);
    // A ship that has gone leaves its half empty until the next Update() closes the dialog.
    if (sa) DrawSide(state, *sa, true, centre - kCrewColumnGap, origin);
    if (sb) DrawSide(state, *sb, false, centre + kCrewColumnGap, origin);
}

// The screen was given pointers to buttons that are members of this dialog, so they are taken off
// its list here. Hiding them happens even when there is no screen.
void CCrewTransParchment::RemoveControls() {
    if (CScreen* screen = g_ScreenList.GetTopScreen()) {
        screen->RemoveChild(this);
        screen->RemoveChild(&m_close);
        for (CKestrelButton& b : m_buttons) screen->RemoveChild(&b);
    }
    for (CKestrelButton& b : m_buttons) b.SetVisible(false);
    m_close.SetVisible(false);
}

// Closes first, so the controls are off the screen before they are reset, then puts the ship
// indexes and ages back to their initial "none" values.
void CCrewTransParchment::Reset() {
    Close();
    m_close.Reset();
    for (CKestrelButton& b : m_buttons) b.Reset();
    m_a = m_b = 0xFFFF;
    m_yearsA = m_yearsB = -1;
}

} // namespace velmora
