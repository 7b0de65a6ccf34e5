#include "rules/TownCatastrophes.h"

#include "rules/Auctions.h"
#include "rules/BuildingFires.h"
#include "rules/KontorDay.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/BuildingKinds.h"
#include "world/Event.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

// Kinds beyond the kinds table that burn, kept for buildings of old saves.
constexpr uint8_t kOldBurningKindsFrom = 60, kOldBurningKindsTo = 116;
constexpr uint8_t kOldBurningKinds2From = 120, kOldBurningKinds2To = 127;
// The guns beside the gates burn by their own fire and leave their wall.
constexpr uint8_t kTownFireGateBombard = 50;
constexpr uint8_t kTownFireGateCannon = 51;
constexpr uint8_t kTownFireWarehouse = 30;
// The view shows the fire of a building as its timer of 50.
constexpr int32_t kTownFireViewRange = 50;
constexpr int32_t kTownFireViewMode = 1;

// Where the nearest building that can catch fire was found.
enum class FoundIn : uint8_t { None, Public, Houses, Buildings };

struct FireTarget {
    uint16_t item = kNoBuilding;
    FoundIn list = FoundIn::None;
};

FireTarget FindNearestBurnable(const CWorld& world, const CTown& town, int32_t row, int32_t col) {
    FireTarget best;
    int32_t bestDistance = townfire::kReach2;
    auto scan = [&](uint16_t head, FoundIn list) {
        town.FindInList(head, [&](uint16_t i, const CTownBuilding& b) {
            if (!KindCatchesFire(b.kind)) return false;
            const int32_t dr = int32_t{b.row} - row, dc = int32_t{b.col} - col;
            const int32_t d2 = dr * dr + dc * dc;
            // The first one found wins a tie.
            if (d2 < bestDistance) {
                bestDistance = d2;
                best = {i, list};
            }
            return false;
        });
    };
    scan(town.publicHead, FoundIn::Public);
    world.Kontors().ForEachInChain(town.firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& office) {
        scan(office.firstHouse, FoundIn::Houses);
        scan(office.firstBuilding, FoundIn::Buildings);
    });
    return best;
}

// The fire reaches the nearest building; false when it can spread no
// further (nothing near enough, or its list no longer holds it).
bool SpreadFire(CGameState& state, CTown& town, uint8_t townIndex, CEvent& ev, uint16_t& setAlight) {
    CWorld& world = state.world;
    const FireTarget target = FindNearestBurnable(world, town, ev.U8At(townfire::kRow), ev.U8At(townfire::kCol));
    if (target.list == FoundIn::None) return false;
    CTownBuilding& b = town.buildings[target.item];
    const uint8_t kind = b.kind;
    CKontor* office = nullptr;
    uint16_t* head = &town.publicHead;
    if (b.owner < world.GetMerchantCount()) {
        office = world.FindKontor(b.owner, townIndex, false);
        if (!office) return false;
        head = target.list == FoundIn::Houses ? &office->firstHouse : &office->firstBuilding;
    }
    if (!UnlinkTownBuilding(town, *head, target.item)) return false;
    ev.SetU8At(townfire::kRow, b.row);
    ev.SetU8At(townfire::kCol, b.col);
    ++setAlight;
    PushTownBuilding(town, town.fireHead, target.item);
    b.workLeft = townfire::kBurnTimer;
    WithdrawHouseFromAuction(state, townIndex, target.item);
    if (office) {
        if (kind == kTownFireWarehouse) WarehouseFire(state, *office, world.tick);
        office->UpdateFromBuildings(world);
    }
    return true;
}

// Every burning building burns a step on; one whose timer has run out is
// torn down.
void BurnTownBuildings(CTown& town, uint8_t townIndex) {
    size_t steps = 0;
    for (uint16_t i = town.fireHead; i < town.Capacity() && steps++ <= town.Capacity();) {
        CTownBuilding& b = town.buildings[i];
        const uint16_t next = b.next;
        if (b.kind != kTownFireGateBombard && b.kind != kTownFireGateCannon) {
            GameView().SendToObjectAt(townIndex, b.row, b.col, b.workLeft, kTownFireViewRange, kTownFireViewMode);
            if (b.workLeft > townfire::kBurnTimer)
                b.workLeft = static_cast<uint8_t>(b.workLeft - townfire::kBurnTimer - 1);
            else if (b.workLeft > 0)
                --b.workLeft;
            else
                BurnOutBuilding(town, townIndex, i);
        }
        i = next;
    }
}

} // namespace

bool KindCatchesFire(uint8_t kind) {
    if (kind < kBuildingKindCount) return BuildingKind(kind).burns;
    return (kind >= kOldBurningKindsFrom && kind <= kOldBurningKindsTo) ||
           (kind >= kOldBurningKinds2From && kind <= kOldBurningKinds2To);
}

bool OnFeuerinderstadt(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    const uint8_t townIndex = ev.U8At(townfire::kTown);
    CTown* town = state.world.GetTown(townIndex);
    // A fire of no town of this game ends at once.
    if (!town) return false;
    uint16_t setAlight = ev.U16At(townfire::kSetAlight);
    uint16_t limit = ev.U16At(townfire::kLimit);
    if ((ev.dueTick & townfire::kSpreadMask) == 0 && limit > setAlight) {
        if (!SpreadFire(state, *town, townIndex, ev, setAlight)) limit = setAlight;
    }
    BurnTownBuildings(*town, townIndex);
    ev.dueTick += townfire::kStepTicks;
    ev.SetU16At(townfire::kSetAlight, setAlight);
    ev.SetU16At(townfire::kLimit, limit);

    if (limit <= setAlight && town->fireHead >= town->Capacity()) {
        town->situation &= ~TownSituation::kFire;
        return false;
    }
    if (town->situation & TownSituation::kFire) return true;
    AnnounceTownCatastrophe(state, townIndex, BRIEFSINN_FEUER, townfire::kNewsKind, townfire::kPicture);
    town->situation |= TownSituation::kFire;
    return true;
}

} // namespace velmora
