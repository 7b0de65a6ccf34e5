#pragma once
// A sea battle set up by hand: two merchants (the first a person, the second
// a computer) or pirates, ships of chosen class and guns placed as actors on
// the open sea, and the battle steps of the ships and their balls run in the
// battle's order (side totals, side 0, side 1, balls). The battle's start,
// placement, contacts and end are not used.

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "common/ByteStream.h"
#include "kit/StateHash.h"
#include "rules/BattleShotsRun.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Town.h"
#include "world/WorldLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace velmora::test {

class BattleSetup {
public:
    static constexpr uint8_t kPerson = 0;
    static constexpr uint8_t kComputer = 1;
    static constexpr uint8_t kPirateOwner = 255;

    BattleSetup() {
        state.world.Clear(1300 * kTicksPerYear);
        state.world.AppendTown(0, 0, state.names);
        state.world.AddMerchant(0, 0, 2, 3);
        state.world.AddMerchant(0, 1, 2, 3);
        state.ships.Clear(0, 3);
        battle = std::make_unique<CSeaBattle>(state.battles, 0);
        battle->participantCount = 2;
        battle->participantMerchant[0] = kPerson;
        battle->participantMerchant[1] = kComputer;
        battle->participantSide[0] = 0;
        battle->participantSide[1] = 1;
        battle->automatic[0] = 1;
        battle->automatic[1] = 1;
        battle->windDirection = 64;
        battle->windStrength = 6;
        battle->randomState = 0x12345678u;
        battle->shotBitmap.assign(8, 0);
        battle->shotBitmapWords = 8;
        battle->shotSlotCount = 8 * 32;
        battle->shots.resize(battle->shotSlotCount);
    }

    // A ship for the owner with weapons in the given slots (type per slot,
    // kSlotSecondHalf after a heavy one), crew, hull and strength.
    uint16_t NewShip(uint8_t owner, uint8_t shipClass, std::initializer_list<std::pair<int, uint8_t>> weapons = {},
                     uint16_t crew = 30, int32_t hull = 20000, int32_t strength = 2000) {
        uint16_t i = 0xFFFF;
        CShip* s = state.ships.AllocShip(state.world, state.townTable, &i, 0, ShipKind::Pirate);
        s->owner = owner;
        s->shipClass = shipClass;
        s->crew = crew;
        s->maxHull = s->hull = hull;
        s->capacity = 40000;
        s->load = 0;
        s->strength = strength;
        s->supplies = 2 << 8; // morale 2: no change
        s->captain = 0xFFFF;
        std::memset(s->weapons, kSlotEmpty, sizeof s->weapons);
        for (auto [slot, type] : weapons) s->weapons[slot] = type;
        s->changeFlags = 0;
        return i;
    }
    CShip& S(uint16_t i) { return *state.ships.GetShip(i); }

    // A building of the kind at the end of town 0's defence list, at the
    // view's column and row (the grid's row and column); `workLeft` above 0
    // while it is still being built.
    uint16_t DefenceBuilding(uint8_t kind, uint8_t column, uint8_t row, uint8_t workLeft = 0) {
        CTown& town = *state.world.GetTown(0);
        const uint16_t item = town.AllocBuildingItem();
        CTownBuilding& b = town.buildings[item];
        b.kind = kind;
        b.row = column;
        b.col = row;
        b.workLeft = workLeft;
        b.next = kNoBuilding;
        uint16_t* link = &town.defenceHead;
        while (*link != kNoBuilding) link = &town.buildings[*link].next;
        *link = item;
        return item;
    }

    // An actor for the ship on a side, at a world point and heading; the
    // participant is the side's. Its hull and vicinity boxes are made.
    CShipActor& Place(uint8_t side, uint16_t ship, int32_t x, int32_t y, uint8_t direction) {
        const uint16_t slot = static_cast<uint16_t>(battle->actors.size());
        auto actor = std::make_unique<CShipActor>(state.ships, ship, battle.get(), slot, side);
        actor->motion.Init(x, y, direction);
        actor->motion.heading = static_cast<uint16_t>(direction * 256 + 128);
        CShipActor& a = *actor;
        battle->actors.push_back(std::move(actor));
        battle->hullBoxes.resize(slot + 1u);
        battle->vicinityBoxes.resize(slot + 1u);
        battle->hullBoxes[slot] = battle->AddBox(kBoxHull, slot, 0, 0, 0, 0);
        battle->vicinityBoxes[slot] = battle->AddBox(kBoxVicinity, slot, 0, 0, 0, 0);
        sides.resize(slot);
        sides.push_back(side);
        Link();
        return a;
    }

    // Side 0's actors first: the slots are given in placing order, so the
    // tests place side 0 before side 1.
    void Link() {
        const size_t n = battle->actors.size();
        battle->nextLinks.assign(n, CShipScene::kNone);
        battle->previousLinks.assign(n, CShipScene::kNone);
        battle->sideCount[0] = battle->sideCount[1] = 0;
        battle->listHead = battle->side1Head = CShipScene::kNone;
        uint16_t last[2] = {CShipScene::kNone, CShipScene::kNone};
        for (uint16_t i = 0; i < n; ++i) {
            const uint8_t side = sides[i];
            ++battle->sideCount[side];
            if (last[side] == CShipScene::kNone) (side == 0 ? battle->listHead : battle->side1Head) = i;
            else {
                battle->nextLinks[last[side]] = i;
                battle->previousLinks[i] = last[side];
            }
            last[side] = i;
        }
        battle->actorCount = static_cast<uint16_t>(n);
    }

    CShipActor& A(uint16_t slot) { return *battle->actors[slot]; }

    // What the battle's step works out for both sides before the ships move.
    void Totals() {
        for (uint8_t side = 0; side < 2; ++side) {
            BattleSideTotals t;
            int64_t sx = 0, sy = 0, count = 0;
            for (size_t i = 0; i < battle->actors.size(); ++i) {
                const CShipActor& a = *battle->actors[i];
                if (sides[i] != side || (a.flags & kActorNotFighting)) continue;
                const CShip& s = S(static_cast<uint16_t>(a.motion.ship));
                t.firePower += a.GetFirePower(state.ships);
                t.largestCrew = std::max<uint16_t>(t.largestCrew, s.crew);
                const uint16_t boarding = s.crew < s.armedSailors ? s.crew * 2 : s.crew + s.armedSailors;
                t.largestBoarding = std::max(t.largestBoarding, boarding);
                t.largestStrength = std::max<uint32_t>(t.largestStrength, static_cast<uint32_t>(s.strength));
                t.largestSpeed = std::max(t.largestSpeed, CSeaBattleList::GetShipSpeed(state.ships, static_cast<uint16_t>(a.motion.ship)));
                sx += a.motion.WorldX();
                sy += a.motion.WorldY();
                ++count;
            }
            battle->sideTotals[side] = t;
            battle->sideCentreX[side] = count ? static_cast<int32_t>(sx / count) : 4352;
            battle->sideCentreY[side] = count ? static_cast<int32_t>(sy / count) : 3842;
        }
    }

    // One battle step of the ships and balls.
    void StepAll() {
        Totals();
        for (uint8_t side = 0; side < 2; ++side)
            for (size_t i = 0; i < battle->actors.size(); ++i)
                if (sides[i] == side) StepShipActor(state, *battle, *battle->actors[i]);
        FlyBattleShots(state, *battle);
    }

    // A side is beaten when none of its ships is still afloat in the area.
    bool SideBeaten(uint8_t side) const {
        for (size_t i = 0; i < battle->actors.size(); ++i)
            if (sides[i] == side && !(battle->actors[i]->flags & (kActorOutOfFight | kActorPlundered))) return false;
        return true;
    }

    // The battle's records and the game's: actors, balls, the generator.
    uint64_t BattleHash() {
        ByteWriter w;
        for (const auto& a : battle->actors) a->Save(w);
        for (uint16_t slot = 0; slot < battle->shots.size(); ++slot)
            if (battle->ShotInFlight(slot)) battle->shots[slot].Save(w);
        w.U32(battle->randomState);
        w.U8(battle->volleyCounters[0]);
        w.U8(battle->volleyCounters[1]);
        w.U16(battle->witness);
        uint64_t h = HashState(state);
        for (uint8_t b : w.Data()) h = (h ^ b) * 1099511628211ull;
        return h;
    }

    CGameState state;
    std::unique_ptr<CSeaBattle> battle;
    std::vector<uint8_t> sides;
};

class BattleFixture : public ::testing::Test, public BattleSetup {};

} // namespace velmora::test
