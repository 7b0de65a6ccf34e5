#pragma once
// A world of towns with the figures a new game gives them (population in its
// four classes, houses for them, a stocked market, working production units,
// a guard, workshops) and a few trading offices with businesses and houses.
// Header only, so the town-day benchmark builds the same world.

#include "world/Business.h"
#include "world/NameLists.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"
#include "sim/GameState.h"

#include <cstdint>
#include <initializer_list>

namespace velmora::test {

// Figures from a seed, independent of every generator of the game.
class Figures {
public:
    explicit Figures(uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    int32_t Next(int32_t below) {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<int32_t>((m_state >> 8) % static_cast<uint32_t>(below));
    }

private:
    uint32_t m_state;
};

inline uint16_t AddTownItem(CTown& t, uint16_t& head, uint8_t kind, uint8_t owner, uint8_t workLeft = 0) {
    const uint16_t i = t.AllocBuildingItem();
    CTownBuilding& b = *t.GetBuilding(i);
    b.kind = kind;
    b.row = static_cast<uint8_t>(i % 200);
    b.col = static_cast<uint8_t>(i / 200);
    b.owner = owner;
    b.workLeft = workLeft;
    b.variant = 32;
    b.next = head;
    head = i;
    return i;
}

inline void SeedTown(CWorld& world, CTown& t, uint32_t seed) {
    Figures f(seed);
    t.buildingFlags = TownBuildings::kMarketOpen | TownBuildings::kMarketHall | TownBuildings::kTownHall |
                      TownBuildings::kTavern | TownBuildings::kTownWall;
    t.fishingYield = seed % 3 == 0 ? 768 : 0;
    t.citizens = {60 + f.Next(60), 250 + f.Next(150), 600 + f.Next(300), 150 + f.Next(100)};
    t.population = t.citizens[0] + t.citizens[1] + t.citizens[2] + t.citizens[3];
    t.satisfaction = {10, 10, 10, 30};
    t.treasury = 20000 + f.Next(20000);
    t.taxRate = 10;
    t.localTax = 2;
    t.wallStrength = 20;
    constexpr uint8_t kFirstKind[3] = {21, 24, 27};
    constexpr int32_t kRoom[3] = {80, 140, 280};
    for (int k = 0; k < 3; ++k) {
        const int houses = t.citizens[k] / kRoom[k] + 2;
        for (int h = 0; h < houses; ++h) AddTownItem(t, t.publicHead, kFirstKind[k], kTownOwner);
        t.tenants[k] = static_cast<uint16_t>(t.citizens[k]);
    }
    AddTownItem(t, t.publicHead, 40, kTownOwner);           // a well
    AddTownItem(t, t.publicHead, kKindStatue, kTownOwner); // the market hall's statue
    for (int g = 0; g < 20; ++g) {
        const bool loads = g == 0 || g == 1 || g == 2 || g == 11 || g == 14 || g == 16 || g == 17 || g == 19;
        t.stock[g] = (5 + f.Next(40)) * (loads ? 2000 : 200);
    }
    t.stock[0] += 60000;
    // Each town works a few trades well and the others not at all.
    for (int type = 0; type < kTownUnitCount; ++type) {
        CTownUnit& u = t.production[static_cast<size_t>(type)];
        u.Init(t.index, static_cast<uint8_t>(type));
        const bool works = type <= 3 || type == 9 || f.Next(4) == 0;
        u.typeEfficiency = works ? static_cast<uint16_t>(900 + f.Next(200)) : 0;
        u.efficiency = u.typeEfficiency;
        u.workers = works && type != 0 ? static_cast<uint16_t>(type == 3 ? 5 : 15 + f.Next(15)) : 0;
    }
    t.guards = {2, 1, 0, 0};
    t.production[0].workers = 15;
    t.workshops.clear();
    for (int w = 0; w < 2; ++w) {
        CTownWorkshop shop;
        shop.Setup(static_cast<uint16_t>(256 + f.Next(768)), t.index, static_cast<uint8_t>(4 + f.Next(17)));
        t.workshops.push_back(shop);
    }
    t.ComputeThresholds(true, world);
}

// An office of `merchant` in `town` with finished buildings of the given
// kinds and a house of the poor; returns its index.
inline uint16_t AddOffice(CWorld& world, uint16_t merchant, uint8_t town, std::initializer_list<uint8_t> kinds) {
    CKontor* office = world.FindKontor(merchant, town, true);
    if (!office) return 0xFFFF;
    CTown& t = *world.GetTown(town);
    office->buildDays = 0;
    office->capacity = 200;
    for (uint8_t kind : kinds) AddTownItem(t, office->firstBuilding, kind, static_cast<uint8_t>(merchant));
    AddTownItem(t, office->firstHouse, 27, static_cast<uint8_t>(merchant));
    office->UpdateFromBuildings(world);
    return world.GetKontorIndex(office);
}

// The towns of the town table (up to 40) seeded as above, `merchants`
// merchants (the first human), and an office with a grain farm and a brewery
// for every merchant but the first.
inline void MakeTownWorld(CGameState& state, int towns, int merchants, uint32_t start = 1300 * 93440u + 59 * 256u) {
    CWorld& world = state.world;
    world.Clear(start);
    for (int i = 0; i < towns; ++i) world.AppendTown(static_cast<uint8_t>(i), static_cast<uint8_t>(i % 7), state.names);
    for (int m = 0; m < merchants; ++m)
        world.AddMerchant(static_cast<uint8_t>((m * 7) % towns), m == 0 ? 0 : 1, 3, 4);
    world.FinishSetup(0);
    world.setupPhase = 0;
    world.UpdateDate();
    for (int i = 0; i < towns; ++i) SeedTown(world, *world.GetTown(static_cast<uint32_t>(i)), 1000u + i);
    for (int m = 1; m < merchants; ++m) {
        world.GetMerchant(static_cast<uint16_t>(m))->cash = 100000;
        AddOffice(world, static_cast<uint16_t>(m), static_cast<uint8_t>((m * 11) % towns), {9, 9, 6, 6});
    }
}

} // namespace velmora::test
