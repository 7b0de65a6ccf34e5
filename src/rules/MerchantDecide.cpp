#include "rules/MerchantDecide.h"

#include <algorithm>

#include "common/NaturalLog.h"
#include "rules/Shipyard.h"
#include "ships/Ship.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace velmora {

namespace {

// Flags 0x2 and 0x4 mark the special computer merchants.
bool IsSpecial(const CMerchant& m) { return (m.computerFlags & 0x6) != 0; }

bool HasOfficeIn(const CWorld& world, const CMerchant& m, uint32_t town) {
    bool found = false;
    world.Kontors().ForEachInChain(m.firstKontor, &CKontor::nextOfOwner, [&](uint16_t, const CKontor& k) {
        if (k.town == town) found = true;
    });
    return found;
}

constexpr int32_t kDeepDebt = -50000;
constexpr uint8_t kLoanWeeks = 12;
constexpr uint8_t kTownLender = 255;

CGameCommand LoanCommand(const CMerchant& m, uint16_t merchant, uint16_t sum, int32_t repayment) {
    return CGameCommand(kGrantLoan, repayment, 0, CGameCommand::Pack8(static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8), kLoanWeeks, 0),
                        CGameCommand::Pack8(kTownLender, static_cast<uint8_t>(merchant), m.homeTown, 0xF0));
}

} // namespace

int32_t BidForShip(const CGameState& state, uint16_t merchant, const CShip& ship, uint32_t town) {
    const CWorld& world = state.world;
    const CMerchant* mp = world.GetMerchant(merchant);
    if (!mp || mp->IsHuman()) return 0;
    const CMerchant& m = *mp;
    const CTown* home = world.GetTown(m.homeTown);
    if ((ship.shipClass & 2) && (IsSpecial(m) || (home && (home->situation & TownSituation::kNoLargeShips)))) return 0;
    if (town != m.homeTown && !HasOfficeIn(world, m, town)) return 0;
    if (m.targetCapacity <= 0) return 0;
    return static_cast<int32_t>(int64_t(ShipBidFactor(m)) * GetShipValue(state, town, ship) >> 10);
}

int32_t ShipBidFactor(const CMerchant& m) {
    int64_t f;
    if (m.fleetCapacity <= 0) f = 1200;
    else if (m.fleetCapacity < m.targetCapacity)
        f = std::min<int64_t>(int64_t(m.boldness) * 2 * m.targetCapacity / m.fleetCapacity + 800, 1250);
    else
        f = (500 - int64_t(m.decisionDelay)) * m.targetCapacity / m.fleetCapacity + m.boldness + 400;
    return static_cast<int32_t>(f);
}

int32_t BuildingBidBase(int32_t cash, int32_t resaleValue) {
    int64_t v = 2 * int64_t(resaleValue);
    if (v <= 0) return 0;
    if (cash >= 10 * v) return static_cast<int32_t>(std::min<int64_t>(4 * v / 3, INT32_MAX));
    if (cash > 0) {
        const double share = static_cast<double>(v) * NaturalLog(static_cast<double>(cash) / static_cast<double>(v)) * 0.33333333 + 0.5;
        v += static_cast<int64_t>(share);
    }
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

bool SellBuilding(CGameState&, uint16_t) {
    // Every building he could offer is valued at its resale value, and none
    // has one above 0 until the auctions price them.
    return false;
}

void HandleMoneyTrouble(CGameState& state, uint16_t merchant) {
    CMerchant* mp = state.world.GetMerchant(merchant);
    if (!mp) return;
    CMerchant& m = *mp;
    if (state.world.setupPhase != 0) {
        // The same on every machine: this is no decision, it keeps him afloat.
        m.cash += 15000;
        return;
    }
    if (!state.seat.IsHost()) return;
    if (m.cash < kDeepDebt) {
        if (SellBuilding(state, merchant))
            state.outbox.push_back(LoanCommand(m, merchant, 50000, 50000));
        else
            state.outbox.push_back(CGameCommand(kResetComputerMerchant, merchant));
        return;
    }
    if (state.rand.Next() % 30000 < -int64_t(m.cash)) SellBuilding(state, merchant);
    const uint16_t sum = static_cast<uint16_t>(10000 - m.cash);
    state.outbox.push_back(LoanCommand(m, merchant, sum, (sum / 8) * 7));
}

} // namespace velmora
