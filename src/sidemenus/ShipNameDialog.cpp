// The new ship's naming dialog: the proposal, the edit box, and the name's
// commands when it closes.
#include "sidemenus/ShipNameDialog.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "parchments/ChoiceParchment.h"
#include "parchments/ParchmentPainter.h"
#include "rules/Shipyard.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace velmora {

namespace {

constexpr uint32_t kShipNameCursorColour = 0xFF000000;
constexpr int kShipNameCursorWidth = 2;
constexpr int kShipNameEditFont = 0;
constexpr int32_t kShipNameKeep = -1;
// Ships in these states bear no name another must avoid: being built,
// sunk, or no ship of the trade at all.
bool ShipNameIgnored(uint16_t state) { return state == kShipBuilding || state == kShipLost || state == kShipHazard; }

// The ship class is the index here, so the order must follow the class numbers: 0 goleta, 1
// carabela, 2 nao, 3 galeón. Each text is converted by the _cp suffix because it holds letters
// outside ASCII.
constexpr std::array<std::string_view, 4> kShipNameQuestions = {
    "\\c\\f1_¿Qué nombre le quieres dar a tu nueva goleta?"_cp,
    "\\c\\f1_¿Qué nombre le quieres dar a tu nueva carabela?"_cp,
    "\\c\\f1_¿Qué nombre le quieres dar a tu nueva nao?"_cp,
    "\\c\\f1_¿Qué nombre le quieres dar a tu nuevo galeón?"_cp};

// The index check keeps a drawable from being entered twice on the same screen. With no screen on
// the list nothing happens.
void AddNameDialogChild(CDrawable* d) {
    if (CScreen* screen = g_ScreenList.GetTopScreen(); screen && screen->IndexOfChild(d) < 0) screen->AddChild(d);
}
void RemoveNameDialogChild(CDrawable* d) {
    if (CScreen* screen = g_ScreenList.GetTopScreen()) screen->RemoveChild(d);
}

} // namespace

CShipNameDialog::CShipNameDialog() : CDialogBG("CShipNameDialog") { SetVisible(false); }

// The screen holds plain pointers to these members, so they are taken off it before they are
// destroyed.
CShipNameDialog::~CShipNameDialog() {
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_close, &m_confirm, &m_edit, this})
        RemoveNameDialogChild(d);
}

bool CShipNameDialog::Load(std::string file, int) {
    m_close.Load(kButtonScript, kCloseSection);
    m_confirm.Load(kButtonScript, kConfirmSection);
    m_edit.Load(file, 0);
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_close, &m_confirm, &m_edit}) d->SetVisible(false);
    SetVisible(false);
    return true;
}

// The mask keeps the index inside the four questions whatever the class byte holds: class 5 would
// ask question 1.
std::string CShipNameDialog::Question(uint8_t shipClass) { return std::string(kShipNameQuestions[shipClass & 3]); }

std::string CShipNameDialog::ProposeName(const CGameState& state, uint16_t ship) {
    const CShipManager& sm = state.ships;
    const CShip* own = sm.GetShip(ship);
    if (!own) return {};
    // The name may fill its whole array without a terminating zero, hence the bounded length here
    // and in the comparison below.
    const std::string base(own->name, strnlen(own->name, sizeof own->name));
    std::string proposal = base;
    // Each name borne by another ship moves the proposal on to the next
    // number, and the search starts again from the first ship.
    for (int n = 1;; ) {
        bool taken = false;
        for (uint16_t i = 0; i < sm.ShipCount() && !taken; ++i) {
            const CShip* s = sm.GetShip(i);
            if (i == ship || !s || s->state == kShipFree || ShipNameIgnored(s->state)) continue;
            taken = std::string_view(s->name, strnlen(s->name, sizeof s->name)) == proposal;
        }
        // The second test guarantees an end to the loop. With "Ana" and "Ana 2" borne by other
        // ships, n goes 1, 2, 3 and "Ana 3" is returned; since every proposal differs, the other
        // ships cannot use up as many proposals as there are ships.
        if (!taken || n > sm.ShipCount()) return proposal;
        ++n;
        proposal = base + " " + std::to_string(n);
    }
}

void CShipNameDialog::Open(uint16_t ship) {
    if (m_open) {
        // One dialog at a time: the next ship is asked for when it closes.
        m_waiting.push_back(ship);
        return;
    }
    const CGameState& state = TheSession().State();
    // A tile size of zero would give an empty parchment, so at least one pixel per tile is
    // assumed.
    const int T = std::max(GetTileSize(), 1);
    const int width = kTilesAcross * T, height = kTilesDown * T;
    const Rect chart = m_chartArea ? m_chartArea() : Rect{0, 0, width, height};
    const int x = (chart.Width() - width) / 2, y = (chart.Height() - height) / 2 + chart.top;
    AddNameDialogChild(this);
    SetPos(x, y, 0);
    SetSize(width, height, 0);
    BuildTileMap(width, height, kPlain);
    CDialogBG::Open();
    SetVisible(true);

    AddNameDialogChild(&m_close);
    m_close.SetPos(x + width - m_close.GetWidth() - kButtonInset, y + height - m_close.GetHeight() - kButtonInset, 0);
    m_close.Enable(true);
    m_close.SetVisible(true);
    AddNameDialogChild(&m_confirm);
    m_confirm.SetPos(x + (width - m_confirm.GetWidth()) / 2, m_close.GetY(), 0);
    m_confirm.Enable(true);
    m_confirm.SetVisible(true);
    m_confirm.SetText("Nombre");

    m_ship = ship;
    // The proposal is stored at once, so that Close has a name to send even if the player never
    // confirms one.
    m_name = ProposeName(state, ship);

    AddNameDialogChild(&m_edit);
    m_edit.SetPos(x + (width - m_edit.GetWidth()) / 2, y + (height - m_edit.GetHeight()) / 2, 0);
    m_edit.Enable(true);
    m_edit.SetVisible(true);
    m_edit.SetValue(&m_value);
    m_edit.SetFont(kShipNameEditFont);
    m_edit.SetValidChars(kNameCharacters);
    m_edit.SetWidthFont(kNameWidthFont);
    m_edit.m_maxWidth = kMaxNameWidth;
    m_edit.m_widthLimit = true;
    m_edit.SetCursorColor(kShipNameCursorColour);
    m_edit.SetCursorSize(kShipNameCursorWidth, std::max(m_edit.GetHeight() - 4, 1));
    m_edit.SetText(m_name);
    // Set last: Update and Draw ignore the dialog until this flag stands, and a further Open then
    // queues its ship instead.
    m_open = 1;
}

void CShipNameDialog::Update() {
    if (!m_open) return;
    if (m_close.WasClicked()) {
        Close();
        // Close may already have opened the dialog for the next waiting ship, so the confirm
        // button is not looked at in the same call.
        return;
    }
    if (m_confirm.WasClicked()) {
        // The text must be taken before Close, which sends m_name and may then refill both the
        // name and the edit box for the next ship.
        m_name = m_edit.GetText();
        Close();
    }
}

void CShipNameDialog::SendName() const {
    CGameSession& session = TheSession();
    const CGameState& state = session.State();
    // Without a valid local merchant there is nobody to give the order, and the name is dropped.
    if (state.seat.localMerchant >= state.world.GetMerchantCount()) return;
    for (const CGameCommand& cmd : ShipNameCommands(m_name, static_cast<uint16_t>(m_ship))) session.QueueCommand(cmd);
}

void CShipNameDialog::Close() {
    for (CKestrelButton* b : {&m_close, &m_confirm}) {
        b->SetVisible(false);
        RemoveNameDialogChild(b);
    }
    m_edit.SetVisible(false);
    m_edit.ClearKeyFocus();
    RemoveNameDialogChild(&m_edit);
    // Must be cleared before the next ship is opened below, or Open would put that ship back into
    // the queue.
    m_open = 0;
    // The tile map built by Open marks a parchment that still has to be closed. A second Close
    // stops here, so the name is not sent twice.
    if (!HasTileMap()) return;
    FreeTileMap();
    CParchmentBase::Close();
    RemoveNameDialogChild(this);
    SetVisible(false);
    g_ScreenList.AddClipRect(ScreenArea());
    // Sends m_name for m_ship, so it has to come before Open(next) overwrites both.
    SendName();
    if (!m_waiting.empty()) {
        // The clock stays stopped while another new ship waits for its name.
        const uint16_t next = m_waiting.front();
        m_waiting.pop_front();
        Open(next);
        return;
    }
    CGameSession& session = TheSession();
    // Reached when no further ship waits. The time command needs a valid local merchant and a game
    // type from kSinglePlayer up.
    if (session.State().seat.localMerchant < session.State().world.GetMerchantCount() &&
        session.State().settings.gameType >= CGameSettings::kSinglePlayer)
        session.QueueCommand(CGameCommand(kSetTimeParams, kShipNameKeep, kShipNameKeep, kShipNameKeep, kShipNameKeep));
}

// Drops the dialog without sending a name. As the tile map is freed, a later Close ends at its
// tile map test and sends nothing either.
void CShipNameDialog::Reset() {
    m_waiting.clear();
    m_close.Reset();
    m_confirm.Reset();
    m_edit.Reset();
    m_value.Clear();
    FreeTileMap();
    m_open = 0;
}

void CShipNameDialog::Draw(RenderTarget, Point3 origin) {
    if (!m_open || !IsVisible()) return;
    const Point3 p{GetX() + origin.x, GetY() + origin.y, 0};
    if (!ParchmentPainter().IsInClip(Rect{p.x, p.y, p.x + GetWidth(), p.y + GetHeight()})) return;
    rdx_SetConstantColor(kOpaqueWhite);
    DrawBackground(p);
    // The ship is looked up at each drawing rather than kept as a pointer; if it no longer exists,
    // the question for class 0 is shown.
    const CShip* ship = TheSession().State().ships.GetShip(static_cast<uint16_t>(m_ship));
    m_question.Draw(Question(ship ? ship->shipClass : 0), p.x + kTextInset, p.y + kTextInset,
                    GetWidth() - 2 * kTextInset, 0, kCaptionText);
}

void CShipNameDialog::ExcludeFromClip() {
    if (m_open) ExcludeOpaqueInside();
}

} // namespace velmora
