// The shipyard's upgrade page: a ship of the player lying idle in the town,
// outside a convoy and below the top level, gets a target level chosen with
// the step buttons; the page shows the ship it will be, the timber, tools
// and pitch it takes, the wages, days and total, and orders the work.
#include "buildings/ShipyardParchment.h"

#include "2DLib/FrameClock.h"
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "rules/ShipyardCommands.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <string>

namespace velmora {

namespace {

constexpr int kYardUpgradeAlignCentre = 3;
constexpr int kYardUpgradeLevelFont = 0;
constexpr uint32_t kYardUpgradeInk = 0xFF000000;
// The highest level a ship reaches; each level above its own is one step.
constexpr int kYardUpgradeTopLevel = 2;
// Each step strengthens the hull by this many percent.
constexpr int kYardUpgradeHullPerStep = 15;
// Timber, tools and pitch among the yard's materials.
constexpr int kYardUpgradeTimber = 0, kYardUpgradeTools = 2, kYardUpgradePitch = 4;

const std::string kYardUpgradeCaption = "Mejorar barco";
const std::string kYardUpgradeEmptyHeading = "Encargos de mejora en este astillero:";

} // namespace

int32_t CShipyardParchment::CopyQuoteMaterials(ShipData& d) const {
    const CGameState& state = State();
    const CTown* town = Town();
    int32_t bought = 0;
    for (int i = 0; i < kShipyardMaterials; ++i) {
        const size_t m = static_cast<size_t>(i);
        const int good = kShipyardMaterialGoods[m];
        d.stock[m] = m_quote.have[m];
        d.toBuy[m] = m_quote.bought[m];
        if (town && m_quote.bought[m] > 0)
            d.buyCost[m] = state.prices.GetPurchaseCost(good, CPriceModel::MarketOf(*town, good),
                                                        m_quote.bought[m] * GoodTradeUnit(good));
        bought += d.buyCost[m];
    }
    return bought;
}

void CShipyardParchment::FillUpgradeData(int steps) {
    const CGameState& state = State();
    const CTown* town = Town();
    const CShip* ship = m_currentShip >= 0 ? state.ships.GetShip(static_cast<uint16_t>(m_currentShip)) : nullptr;
    m_quote = CShipyardQuote{};
    m_canAct = steps > 0 && ship && town &&
               GetShipUpgradeCost(state, *town, m_quote, static_cast<uint16_t>(m_currentShip), steps);
    ShipData d;
    if (!ship) {
        m_data = d;
        return;
    }
    d.crew = ship->crew;
    // The ship as the yard will hand it back: its hold after the upgrade
    // (in loads) and its weapon places.
    d.capacity = m_quote.capacityLoads;
    d.largeWeapons = m_quote.weaponPlaces[0];
    d.smallWeapons = m_quote.weaponPlaces[1];
    // Its own level asks no work: nothing to pay, the hull as it will be.
    d.hullPercent = 100 + kYardUpgradeHullPerStep * std::max(steps, 0);
    if (steps > 0) {
        d.total = m_quote.price;
        d.days = m_quote.days;
        d.required = m_quote.need;
        d.wages = m_quote.price - std::min(CopyQuoteMaterials(d), m_quote.price);
    }
    m_data = d;
}

void CShipyardParchment::OnUpgrade() {
    const CGameState& state = State();
    const bool wasEmpty = m_shipList.empty();
    const int before = m_currentShip;
    RefreshShipList();
    if (m_shipList.empty()) {
        if (m_action.IsVisible()) {
            for (CKestrelButton* b : {&m_action, &m_previous, &m_next, &m_minus, &m_plus}) b->SetVisible(false);
            Repaint();
        }
        m_upgradeShipsShown = false;
        FillUpgradeData(0);
        AdvanceFade();
        return;
    }
    if (wasEmpty) m_upgradeShipsShown = true;
    if (m_previous.WasClicked()) StepShip(false);
    if (m_next.WasClicked()) StepShip(true);
    auto shipLevel = [&] {
        const CShip* s = m_currentShip >= 0 ? state.ships.GetShip(static_cast<uint16_t>(m_currentShip)) : nullptr;
        return s ? static_cast<int>(s->level) : 0;
    };
    // Another ship starts at its own level.
    if (m_currentShip != before) m_upgradeLevel = shipLevel();

    int level = m_upgradeLevel;
    const int own = shipLevel();
    if (m_minus.WasClicked()) {
        level = level - 1 < own ? kYardUpgradeTopLevel : level - 1;
        Repaint();
    }
    if (m_plus.WasClicked()) {
        level = level + 1 > kYardUpgradeTopLevel ? own : level + 1;
        Repaint();
    }
    m_upgradeLevel = std::clamp(level, own, kYardUpgradeTopLevel);
    int steps = m_upgradeLevel - own;
    FillUpgradeData(steps);

    if (m_action.IsVisible() && m_action.WasClicked() && steps > 0 && m_canAct) {
        Queue(cmd::UpgradeShip{m_currentShip, m_upgradeLevel});
        Repaint();
        m_upgradeOrdered = m_currentShip;
        if (m_shipList.size() == 1) {
            m_upgradeShipsShown = false;
            for (CKestrelButton* b : {&m_action, &m_previous, &m_next, &m_minus, &m_plus}) b->SetVisible(false);
            return;
        }
        m_currentShip = CycleShip(m_shipList, static_cast<uint16_t>(m_currentShip), true);
        m_upgradeLevel = shipLevel();
        steps = 0;
        FillUpgradeData(steps);
    }
    const bool several = m_shipList.size() > 1;
    for (CKestrelButton* b : {&m_previous, &m_next}) b->SetVisible(several);
    if (!m_action.IsVisible())
        for (CKestrelButton* b : {&m_action, &m_minus, &m_plus}) b->SetVisible(true);
    m_action.Enable(steps != 0 && m_canAct);
    if (steps != 0 && m_data.total != m_lastTotal) {
        m_lastTotal = m_data.total;
        Repaint();
    }
    AdvanceFade();
}

void CShipyardParchment::DrawUpgradePage(Point3 at) {
    DrawCaption(kYardUpgradeCaption);
    if (!m_upgradeShipsShown || m_currentShip < 0) {
        DrawEmptyPage(at, kYardUpgradeEmptyHeading);
        return;
    }
    const CGameState& state = State();
    const int dx = at.x - GetX(), dy = at.y - GetY();
    const std::string level = "Nivel " + std::to_string(m_upgradeLevel + 1);
    ParchmentPainter().Text(kYardUpgradeLevelFont, kYardUpgradeAlignCentre,
                            dx + (m_minus.GetX() + m_plus.GetX() + m_plus.GetWidth()) / 2, dy + m_minus.GetY(), level,
                            kYardUpgradeInk);
    DrawShipPicture(m_previousSelection, m_currentShip, true);
    int fw = 0, fh = 0;
    PictureSize(m_settings.shipPictures, 0, fw, fh);
    const int y = at.y + fh + 70;
    const ShipData& d = m_data;
    const int x = DrawIconRun(at.x + 30, y,
                              {{m_settings.goodsIcon, d.capacity * 10}, {m_settings.largeWeaponsIcon, d.largeWeapons},
                               {m_settings.smallWeaponsIcon, d.smallWeapons}, {m_settings.hullIcon, d.hullPercent},
                               {m_settings.crewIcon, d.crew}});
    const CShip* s = state.ships.GetShip(static_cast<uint16_t>(m_currentShip));
    if (s && s->HasCaptain(state.ships)) DrawIconFigure(m_settings.captainIcon, x, y, 0, false);
    DrawCostIcons(at, y, d.wages, d.days);
    DrawMaterials(at, {kYardUpgradeTimber, kYardUpgradeTools, kYardUpgradePitch});
}

} // namespace velmora
