// The shipyard's rename page: a ship of the player lying idle in the town
// takes the name typed into the box, sent with "Cambiar nombre" or Enter in
// twelve-character pieces; the picture shows the new name at once.
#include "buildings/ShipyardParchment.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "buildings/BuildingTexts.h"
#include "common/Goods.h"
#include "parchments/ShipCondition.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int kYardRenameAlignRight = 2;
constexpr int kYardRenameLabelFont = 1;
constexpr uint32_t kYardRenameInk = 0xFF000000;
constexpr int kYardRenameEnter = kVkReturn;

} // namespace

void CShipyardParchment::ShowShipName() {
    const CShip* s = m_currentShip >= 0 ? State().ships.GetShip(static_cast<uint16_t>(m_currentShip)) : nullptr;
    m_nameBox.SetText(s ? ShipName(*s) : std::string());
}

void CShipyardParchment::SendName() {
    if (m_currentShip < 0) return;
    for (const CGameCommand& cmd : ShipNameCommands(m_nameValue.GetText(), static_cast<uint16_t>(m_currentShip)))
        Queue(cmd);
    m_nameSent = true;
    if (CScreen* screen = g_ScreenList.GetTopScreen()) screen->SetFocusChild(&m_nameBox);
    int fw = 0, fh = 0;
    PictureSize(m_settings.shipPictures, 0, fw, fh);
    const int centre = GetWidth() / 2;
    RepaintPart(centre - fw / 2, kPictureTop, centre + fw / 2, GetHeight() / 2 + kPictureTop);
}

void CShipyardParchment::OnRename() {
    const CGameState& state = State();
    const int before = m_currentShip;
    RefreshShipList();
    if (m_previous.WasClicked()) StepShip(false);
    if (m_next.WasClicked()) StepShip(true);
    // The box never offers one ship's name for another's.
    if (m_currentShip != before) ShowShipName();

    const CShip* s = m_currentShip >= 0 ? state.ships.GetShip(static_cast<uint16_t>(m_currentShip)) : nullptr;
    m_data = ShipData{};
    if (s) {
        m_data.crew = s->crew;
        m_data.hullPercent = ConditionPercent(*s);
        m_data.capacity = s->capacity / kBarrelUnits;
    }
    m_action.Enable(s && m_nameValue.GetText() != ShipName(*s));

    // Enter counts once a press: the key table keeps a held key's mark, and
    // a name must not go out again every frame it stays down.
    uint8_t& enter = g_KeyState[kYardRenameEnter];
    if (m_action.IsVisible() && m_action.WasClicked() && s) {
        SendName();
    } else if (enter != 0) {
        const bool fresh = !m_enterTaken;
        enter = static_cast<uint8_t>(((enter >> 1) & 0x7E) | (enter & 0xFE));
        m_enterTaken = enter != 0;
        if (fresh) SendName();
    } else {
        m_enterTaken = false;
    }
    AdvanceFade();
}

int CShipyardParchment::OnKeyDown(int key, int, int) {
    if (!IsShown() || m_page != kRenamePage || key != kYardRenameEnter || !m_nameBox.HasKeyFocus()) return 0;
    SendName();
    Repaint();
    // The frame's own look at the key table must not send it again.
    uint8_t& enter = g_KeyState[kYardRenameEnter];
    enter = static_cast<uint8_t>(((enter >> 1) & 0x7E) | (enter & 0xFE));
    m_enterTaken = enter != 0;
    return 0;
}

void CShipyardParchment::DrawRenamePage(Point3 at) {
    IParchmentPainter& painter = ParchmentPainter();
    DrawCaption("Cambiar el nombre del barco");
    if (m_currentShip >= 0) DrawShipPicture(m_previousSelection, m_currentShip, true);
    int fw = 0, fh = 0;
    PictureSize(m_settings.shipPictures, 0, fw, fh);
    if (m_currentShip >= 0) {
        const int y = at.y + fh + 120;
        int hw = 0, hh = 0, cw = 0, ch = 0;
        PictureSize(m_settings.hullIcon, 0, hw, hh);
        PictureSize(m_settings.goodsIcon, 0, cw, ch);
        const int hullX = at.x + GetWidth() / 2 - hw / 2;
        const int cargoX = hullX - 30 - cw;
        DrawIconFigure(m_settings.hullIcon, hullX, y, m_data.hullPercent);
        DrawIconFigure(m_settings.goodsIcon, cargoX, y, m_data.capacity);
        DrawIconFigure(m_settings.crewIcon, cargoX + 2 * hw + 40, y, m_data.crew);
    }
    const int dx = at.x - GetX(), dy = at.y - GetY();
    painter.Text(kYardRenameLabelFont, kYardRenameAlignRight, dx + m_nameBox.GetX() - 20, dy + m_nameBox.GetY(),
                 "Nuevo nombre", kYardRenameInk);
}

} // namespace velmora
