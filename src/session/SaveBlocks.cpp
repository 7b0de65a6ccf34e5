#include "session/SaveBlocks.h"

#include "world/EventQueue.h"
#include "world/LetterPool.h"
#include "ships/ShipManager.h"
#include "world/NameLists.h"
#include "world/Random.h"
#include "world/World.h"

#include <cstring>

namespace velmora {

namespace {

bool Refuse(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// --- world ---
size_t WorldSize() { return g_World.GetSaveSize(); }
void WorldSave(ByteWriter& w) { g_World.Save(w); }
bool WorldLoad(ByteReader& r, uint32_t version, std::string* error) { return g_World.Load(r, version, error); }

// --- ships ---
size_t ShipsSize() { return g_ShipManager.GetSaveSize(); }
void ShipsSave(ByteWriter& w) { g_ShipManager.Save(w); }
bool ShipsLoad(ByteReader& r, uint32_t, std::string* error) { return g_ShipManager.Load(r, error); }

// --- letters ---
size_t LettersSize() { return g_LetterPool.GetSaveSize(); }
void LettersSave(ByteWriter& w) { g_LetterPool.Save(w); }
bool LettersLoad(ByteReader& r, uint32_t, std::string* error) { return g_LetterPool.Load(r, error); }

// --- route stops, battles: empty until their owners land ---
size_t EmptySize() { return 0; }
void EmptySave(ByteWriter&) {}
bool EmptyLoad(ByteReader&, uint32_t, std::string*) { return true; }

// --- events ---
size_t EventsSize() { return g_EventQueue.GetSaveSize(); }
void EventsSave(ByteWriter& w) { g_EventQueue.Save(w); }
bool EventsLoad(ByteReader& r, uint32_t version, std::string* error) { return g_EventQueue.Load(r, version, error); }

// --- names ---
size_t NamesSize() { return static_cast<size_t>(g_NameLists.GetSaveSize()); }
void NamesSave(ByteWriter& w) { g_NameLists.Save(w); }
bool NamesLoad(ByteReader& r, uint32_t, std::string* error) {
    return g_NameLists.LoadBlock(r) || Refuse(error, "The saved name lists are damaged.");
}

} // namespace

const std::array<SaveBlock, kSaveBlockCount>& SaveBlocks() {
    static const std::array<SaveBlock, kSaveBlockCount> blocks = {{
        {"world", WorldSize, WorldSave, WorldLoad},
        {"ships", ShipsSize, ShipsSave, ShipsLoad},
        {"letters", LettersSize, LettersSave, LettersLoad},
        {"route stops", EmptySize, EmptySave, EmptyLoad},
        {"events", EventsSize, EventsSave, EventsLoad},
        {"battles", EmptySize, EmptySave, EmptyLoad},
        {"names", NamesSize, NamesSave, NamesLoad},
    }};
    return blocks;
}

void AfterLoadBlocks(bool assignNames) {
    // Ship names are matched with the lists loaded just before. The session's
    // rand is drawn only for an unknown preset name of a mission save; it is
    // seeded from the loaded world, so every machine that loads the same
    // image draws the same.
    SeedRand(g_World.tick);
    auto resolve = [&](CShip& ship) {
        std::string name(ship.name, strnlen(ship.name, sizeof ship.name));
        g_NameLists.ResolveShipName(&ship.nameIndex, name, ship.shipClass, assignNames, [] { return Rand(); });
        std::memset(ship.name, 0, sizeof ship.name);
        std::memcpy(ship.name, name.data(), std::min(name.size(), sizeof ship.name - 1));
    };
    for (uint16_t m = g_World.GetMerchantCount(); m-- > 0;) {
        size_t steps = 0;
        for (uint16_t s = g_World.GetMerchant(m)->firstShip; steps++ < 0xFFFF;) {
            CShip* ship = g_ShipManager.GetShip(s);
            if (!ship) break;
            resolve(*ship);
            s = ship->nextOfOwner;
        }
    }
    g_ShipManager.RestorePaths();
}

} // namespace velmora
