// The shipyard's repair pages: page 0 shows one of the player's damaged
// ships or convoys lying in the town with what its repair costs and how
// long it takes, and sends it to the yard; page 3 lists the player's ships
// in the yard with the day each comes out, and calls one back before its
// hull is whole.
#include "buildings/ShipyardParchment.h"

#include "2DLib/FrameClock.h"
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "parchments/ShipCondition.h"
#include "rules/SailCommands.h"
#include "rules/ShipyardCommands.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <string>

namespace velmora {

namespace {

constexpr int kYardRepairAlignCentre = 3;
constexpr int kYardRepairBodyFont = 1;
// Besides being the text colour, this value is what RepairCostColour returns for an affordable
// repair, and OnRepair compares against it. It must stay different from kShortColour, or the
// button would be enabled for a player who cannot pay.
constexpr uint32_t kYardRepairInk = 0xFF000000;

const std::string kYardRepairCaption = "Reparar barco";
// The texts with accented letters take the _cp suffix; the plain ASCII ones do without it.
const std::string kYardRepairEmptyHeading("Encargos de reparación en este astillero:"_cp);
const std::string kYardRepairListCaption = "Lista de reparaciones";
const std::string kYardRepairNoRepairs("No se ha recibido ninguna orden de reparar barcos."_cp);
const std::string kYardRepairConvoy = "Convoy";
// The cost line, centred in font 1; the figure and the money sign follow.
const std::string kYardRepairCostLine("\\c\\f1_Los costes de reparación ascienden a "_cp);

// Null for an index past the merchant table. The callers read that as a player who cannot pay and
// has no ships in the yard.
const CMerchant* YardRepairPayer(const CGameState& state, uint32_t merchant) {
    return merchant < state.world.GetMerchantCount() ? state.world.GetMerchant(static_cast<uint16_t>(merchant)) : nullptr;
}

} // namespace

// ---- Page 0: a repair -----------------------------------------------------------

void CShipyardParchment::FillRepairData() {
    // The figures are gathered in a local record and stored as a whole, so nothing of the ship
    // shown before remains. Without a ship or a town the record stays all zero and m_isConvoy is
    // false.
    const CGameState& state = State();
    const CTown* town = Town();
    const CShip* shown = m_currentShip >= 0 ? state.ships.GetShip(static_cast<uint16_t>(m_currentShip)) : nullptr;
    ShipData d;
    m_isConvoy = false;
    if (!shown || !town) {
        m_data = d;
        return;
    }
    // The convoy slot must also be in use before the ship counts as part of a convoy. m_isConvoy
    // then decides which command OnRepair queues and which icons the page draws.
    const CConvoy* convoy = state.ships.GetConvoy(shown->convoy);
    m_isConvoy = convoy && convoy->IsUsed();
    if (m_isConvoy) {
        // A convoy shows its ships' summed hold and their average hull and
        // crew.
        int32_t ships = 0, hull = 0, crew = 0;
        // Each hold is turned into loads before it is added, so every ship's remainder is dropped
        // separately. The averages below round down too: hulls of 80, 75 and 60 percent give 215 /
        // 3 = 71.
        state.ships.Ships().ForEachInChain(convoy->firstShip, &CShip::next, [&](uint16_t, const CShip& s) {
            ++ships;
            d.capacity += s.capacity / kBarrelUnits;
            hull += ConditionPercent(s);
            crew += s.crew;
        });
        d.convoyShips = ships;
        // The test for zero ships keeps an empty chain from dividing by zero.
        d.hullPercent = ships > 0 ? hull / ships : 0;
        d.crew = ships > 0 ? crew / ships : 0;
    } else {
        d.capacity = shown->capacity / kBarrelUnits;
        d.hullPercent = ConditionPercent(*shown);
        d.crew = shown->crew;
    }
    // The yard's own sums: a convoy's cost is its ships' together, its days
    // those of the slowest.
    d.repairCost = GetRepairCost(state, *town, *shown);
    d.days = GetRepairDays(state, *town, *shown, true);
    m_data = d;
}

uint32_t CShipyardParchment::RepairCostColour() const {
    // Cash equal to the cost is enough: with 500 in hand a repair of 500 is shown in ink, one of
    // 501 in the short colour. It reads m_data, so FillRepairData has to run first.
    const CMerchant* me = YardRepairPayer(State(), LocalMerchant());
    return me && me->cash >= m_data.repairCost ? kYardRepairInk : kShortColour;
}

void CShipyardParchment::OnRepair() {
    // The order matters: the list is refreshed, then the arrows move the shown ship, and only then
    // are its figures computed, so a click on the action button is judged by the cost of the ship
    // now shown.
    const size_t oldCount = m_shipList.size();
    RefreshShipList();
    if (m_shipList.size() != oldCount) Repaint();
    if (m_previous.WasClicked()) StepShip(false);
    if (m_next.WasClicked()) StepShip(true);
    const CGameState& state = State();
    if (!m_shipList.empty()) {
        FillRepairData();
        const bool canPay = RepairCostColour() == kYardRepairInk;
        if (m_action.IsVisible() && m_action.WasClicked() && canPay && m_currentShip >= 0) {
            const CShip* s = state.ships.GetShip(static_cast<uint16_t>(m_currentShip));
            if (s && m_isConvoy) Queue(cmd::RepairConvoy{s->convoy});
            else Queue(cmd::RepairShip{m_currentShip});
            Repaint();
            // The next ship of the list takes the sent one's place at once.
            if (m_shipList.size() > 1) {
                // The figures are filled again after the step because the Enable call below must
                // test the next ship's cost, not that of the ship just sent.
                m_currentShip = CycleShip(m_shipList, static_cast<uint16_t>(m_currentShip), true);
                FillRepairData();
            }
        }
        m_action.SetVisible(true);
        m_action.Enable(RepairCostColour() == kYardRepairInk);
    } else if (m_action.IsVisible()) {
        // The action button's visibility doubles as a marker: once it is hidden this branch is
        // skipped, so an empty list causes one repaint instead of one every frame.
        for (CKestrelButton* b : {&m_action, &m_previous, &m_next}) b->SetVisible(false);
        FillRepairData();
        Repaint();
    }
    AdvanceFade();
}

void CShipyardParchment::DrawEmptyPage(Point3 at, const std::string& heading) {
    IParchmentPainter& painter = ParchmentPainter();
    const int x = at.x + GetWidth() / 2, y = at.y + GetHeight() / 2;
    painter.Text(kYardRepairBodyFont, kYardRepairAlignCentre, x, y, heading, kYardRepairInk);
    painter.Text(kYardRepairBodyFont, kYardRepairAlignCentre, x, y + 20, "No hay barcos disponibles en el puerto.",
                 kYardRepairInk);
}

void CShipyardParchment::DrawRepairPage(Point3 at) {
    DrawCaption(kYardRepairCaption);
    if (m_shipList.empty() || m_currentShip < 0) {
        DrawEmptyPage(at, kYardRepairEmptyHeading);
        return;
    }
    DrawShipPicture(m_previousSelection, m_currentShip, true);
    int fw = 0, fh = 0;
    PictureSize(m_settings.shipPictures, 0, fw, fh);
    const int y = at.y + fh + 70;
    const ShipData& d = m_data;
    const CShip* s = State().ships.GetShip(static_cast<uint16_t>(m_currentShip));
    int x = DrawIconRun(at.x + 30, y,
                        {{m_settings.goodsIcon, d.capacity}, {m_settings.hullIcon, d.hullPercent}, {m_settings.crewIcon, d.crew}});
    // A convoy gets the captain icon without a further test, a single ship only when it has a
    // captain. The icon's width plus 20 continues the spacing of DrawIconRun: from x = 200 a 40
    // pixel icon moves the next one to 260.
    if (m_isConvoy || (s && s->HasCaptain(State().ships)))
        x += DrawIconFigure(m_settings.captainIcon, x, y, 0, false) + 20;
    if (m_isConvoy) DrawIconFigure(m_settings.convoyIcon, x, y, d.convoyShips);
    DrawCostIcons(at, y, d.repairCost, d.days);
    const std::string line = kYardRepairCostLine + std::to_string(d.repairCost) + "\\C.";
    m_text.Draw(line, at.x + 20, at.y + GetHeight() / 2 + 40, GetWidth() - 40, 20, RepairCostColour());
}

// ---- Page 3: the ships in the yard -------------------------------------------------

void CShipyardParchment::OnStopRepairs() {
    const CGameState& state = State();
    // The click is handled before the rows are rebuilt, so it applies to the ship the player had
    // selected in the list as shown.
    m_action.Enable(m_selectedShip != -1);
    if (m_action.IsVisible() && m_action.WasClicked() && m_selectedShip >= 0) {
        // The ship is called back by a sail order whose destination is the town it already lies
        // in. Clearing the selection afterwards keeps another click from queuing the order again.
        Queue(cmd::SailShip{m_selectedShip, static_cast<int32_t>(GetTown())});
        m_selectedShip = -1;
        Repaint();
    }
    std::vector<uint16_t> rows;
    const CMerchant* me = YardRepairPayer(state, LocalMerchant());
    if (me && GetTown() >= 0)
        state.ships.Ships().ForEachInChain(me->firstShip, &CShip::nextOfOwner, [&](uint16_t i, const CShip& s) {
            // Ships of a convoy are tested one by one, so each of them in repair here gets its own
            // row.
            if (s.state == kShipInRepair && s.town == GetTown()) rows.push_back(i);
        });
    // Ascending order puts the ship that comes out first at the top.
    SortByRepairDays(state, 0, static_cast<int>(rows.size()), rows, false);
    TakeRows(std::move(rows));
}

CShipyardParchment::ContractRow CShipyardParchment::DescribeRepair(uint16_t ship) const {
    ContractRow row;
    const CGameState& state = State();
    const CShip* s = state.ships.GetShip(ship);
    const CTown* town = s ? state.world.GetTown(s->town) : nullptr;
    // A ship or town that cannot be found gives a row of empty texts.
    if (!s || !town) return row;
    // A negative count is raised to 0 before the cast; as an unsigned number it would wrap round
    // to a huge value and spoil the date. With 3 days left the row shows the date of the current
    // tick plus 3 * kTicksPerDay.
    const uint32_t days = static_cast<uint32_t>(std::max(GetRepairDays(state, *town, *s, false), 0));
    SplitDate(state.world.tick + kTicksPerDay * days, row);
    // The row type is shared with the contract list, so the ship's name travels in the owner field
    // here.
    row.owner = ShipName(*s);
    const CConvoy* convoy = state.ships.GetConvoy(s->convoy);
    row.shipClass = convoy && convoy->IsUsed() ? kYardRepairConvoy : std::string(ShipClassName(s->shipClass));
    row.own = s->owner == LocalMerchant();
    return row;
}

void CShipyardParchment::DrawRepairList(Point3 at) {
    DrawListPage(at, kYardRepairListCaption, kYardRepairNoRepairs, "Nombre del barco", &CShipyardParchment::DescribeRepair);
}

} // namespace velmora
