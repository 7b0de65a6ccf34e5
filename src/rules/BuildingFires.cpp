/*
 * Burns town buildings down through two timed event handlers that share a record layout and a burn
 * step. On its first run a handler moves the building from the list it stands in to the town's
 * fire list and stores its slot and starting fire. Later runs check that the slot is still on that
 * list, lower the fire and set the next due tick. At zero the building is demolished, except that
 * a gate gun becomes a plain wall piece.
 */
#include "rules/BuildingFires.h"

#include "rules/Auctions.h"
#include "rules/EventDispatch.h"
#include "rules/PirateNests.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/BuildingKinds.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

constexpr uint8_t kFireKindWell = 40;
constexpr uint8_t kFireKindHospital = 41;
constexpr uint8_t kFireKindGateBombard = 50;
constexpr uint8_t kFireKindGateCannon = 51;
constexpr uint8_t kWallPieceObject = 46;
constexpr int16_t kFireRange = 50;

// What the building still lacks shortens its fire; kinds without work
// (some defences and decorations) have nothing to divide by.
int16_t FireAtStart(const CTownBuilding& b) {
    const uint16_t work = BuildingKind(b.kind).work;
    int32_t left = fire::kFull;
    // A building with 20 of 40 work units left starts at 100 - 50 * 20 / 40 = 75, a finished one
    // at 100. This has to be read before the first BurnStep, which overwrites workLeft.
    if (b.workLeft > 0 && work > 0) left -= 50 * int32_t{b.workLeft} / work;
    return static_cast<int16_t>(left);
}

// The fire's step; true while the building still burns.
bool BurnStep(CTown& town, uint8_t townIndex, CEvent& ev) {
    int16_t left = static_cast<int16_t>(ev.U16At(fire::kLeft));
    CTownBuilding& b = town.buildings[ev.U16At(fire::kItem)];
    GameView().SendToObjectAt(townIndex, b.row, b.col, left, kFireRange, 1);
    if (left <= 0) return false;
    // A step from above 50 drops by 51, the others by 1: 100, 49, 48 and so on to 0, so a finished
    // building burns for 50 waits of five ticks. The value then stays below 50 and fits the byte
    // in workLeft.
    left = static_cast<int16_t>(left > 50 ? left - 51 : left - 1);
    ev.SetU16At(fire::kLeft, static_cast<uint16_t>(left));
    b.workLeft = static_cast<uint8_t>(left);
    ev.dueTick += fire::kStepTicks;
    return true;
}

// Whether the record's item is a building burning in the town.
bool ItemBurns(const CTown& town, const CEvent& ev) {
    // The record keeps only a slot number between steps, and the building may have left the fire
    // list meanwhile, so membership is tested again each time.
    const uint16_t item = ev.U16At(fire::kItem);
    return item < town.Capacity() &&
           town.FindInList(town.fireHead, [&](uint16_t i, const CTownBuilding&) { return i == item; }) == item;
}

} // namespace

bool UnlinkTownBuilding(CTown& town, uint16_t& head, uint16_t item) {
    // The pointer walks over the links themselves, so taking out the first item updates head
    // without a special case. An index at or past Capacity ends the list, and the step count stops
    // a list that loops.
    uint16_t* link = &head;
    for (size_t steps = 0; *link < town.Capacity() && steps <= town.Capacity(); ++steps) {
        if (*link == item) {
            *link = town.buildings[item].next;
            town.buildings[item].next = kNoBuilding;
            return true;
        }
        link = &town.buildings[*link].next;
    }
    return false;
}

// The item must already be out of its old list, since overwriting next would cut off whatever
// followed it there.
void PushTownBuilding(CTown& town, uint16_t& head, uint16_t item) {
    town.buildings[item].next = head;
    head = item;
}

void BurnOutBuilding(CTown& town, uint8_t townIndex, uint16_t item) {
    UnlinkTownBuilding(town, town.fireHead, item);
    CTownBuilding& b = town.buildings[item];
    GameView().RemoveTownObject(townIndex, b.row, b.col);
    town.DemolishFrom(item);
}

bool OnTurmfeuer(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    const uint8_t townByte = ev.U8At(fire::kTown);
    if (townByte >= fire::kFirstNestByte && townByte <= fire::kLastNestByte) {
        // Byte 254 is nest 0 and 250 is nest 4. Such a fire repeats every tick until
        // DamageNestBuilding returns false.
        if (!DamageNestBuilding(state, fire::kLastNestByte - townByte, ev.U16At(fire::kRow), ev.U16At(fire::kCol)))
            return false;
        ev.dueTick += 1;
        return true;
    }
    CTown* town = state.world.GetTown(townByte);
    if (!town) return false;
    if (ev.U8At(fire::kFirstRun)) {
        ev.SetU8At(fire::kFirstRun, 0);
        const uint16_t row = ev.U16At(fire::kRow), col = ev.U16At(fire::kCol);
        const uint16_t item = town->FindInList(town->defenceHead, [&](uint16_t, const CTownBuilding& b) {
            return b.row == row && b.col == col;
        });
        if (item >= town->Capacity() || !UnlinkTownBuilding(*town, town->defenceHead, item)) return false;
        PushTownBuilding(*town, town->fireHead, item);
        ev.SetU16At(fire::kItem, item);
        ev.SetU16At(fire::kLeft, static_cast<uint16_t>(FireAtStart(town->buildings[item])));
    }
    if (!ItemBurns(*town, ev)) return false;
    if (BurnStep(*town, townByte, ev)) return true;

    const uint16_t item = ev.U16At(fire::kItem);
    CTownBuilding& b = town->buildings[item];
    if (b.kind == kFireKindGateBombard || b.kind == kFireKindGateCannon) {
        // A burnt gun leaves its wall standing.
        UnlinkTownBuilding(*town, town->fireHead, item);
        b.kind = kKindWallPiece;
        b.workLeft = 0;
        PushTownBuilding(*town, town->defenceHead, item);
        GameView().RemoveTownObject(townByte, b.row, b.col);
        GameView().PlaceTownObject(townByte, b.row, b.col, kWallPieceObject, b.variant, b.owner);
    } else {
        BurnOutBuilding(*town, townByte, item);
    }
    return false;
}

bool OnBelagerungsfeuer(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    const uint8_t townByte = ev.U8At(fire::kTown);
    CTown* town = state.world.GetTown(townByte);
    if (!town) return false;
    if (ev.U8At(fire::kFirstRun)) {
        ev.SetU8At(fire::kFirstRun, 0);
        const uint16_t item = ev.U16At(fire::kItem);
        CTownBuilding* b = town->GetBuilding(item);
        if (!b || b->kind == kKindFree) return false;
        if (b->kind == kFireKindWell || b->kind == kFireKindGateBombard || b->kind == kFireKindGateCannon)
            return false;
        ev.SetU16At(fire::kRow, b->row);
        ev.SetU16At(fire::kCol, b->col);
        WithdrawHouseFromAuction(state, townByte, item);
        bool found = false;
        // A merchant's building hangs in his office's building or house list; a hospital is looked
        // for in the public list even when a merchant owns it.
        if (b->owner < state.world.GetMerchantCount() && b->kind != kFireKindHospital) {
            CKontor* office = state.world.FindKontor(b->owner, townByte, false);
            if (!office) return false;
            found = UnlinkTownBuilding(*town, office->firstBuilding, item) ||
                    UnlinkTownBuilding(*town, office->firstHouse, item);
        } else {
            found = UnlinkTownBuilding(*town, town->publicHead, item);
        }
        // A building that has already moved to the fire list is in none of these lists, so a
        // second fire event for it ends here.
        if (!found) return false;
        PushTownBuilding(*town, town->fireHead, item);
        ev.SetU16At(fire::kLeft, static_cast<uint16_t>(FireAtStart(*b)));
    }
    // The town's own fire takes over the burning buildings.
    if (town->situation & TownSituation::kFire) return false;
    if (!ItemBurns(*town, ev)) return false;
    if (BurnStep(*town, townByte, ev)) return true;
    BurnOutBuilding(*town, townByte, ev.U16At(fire::kItem));
    return false;
}

void RegisterBuildingFireEvents(CEventHandlerTable& table) {
    table.SetHandler(EREIGNIS_TURMFEUER, OnTurmfeuer);
    table.SetHandler(EREIGNIS_BELAGERUNGSFEUER, OnBelagerungsfeuer);
}

} // namespace velmora
