#pragma once
// A pirate settlement: a free place of the chart with its own small ground
// plan, a few buildings that hold its loot, a fleet of pirate ships and a
// strength that grows with plunder. The ship manager keeps five slots of
// them; what a settlement does in the world (its day, its launches, its
// defence) lives in rules/PirateNests.

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "world/Town.h"
#include "world/TownGrid.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CShipManager;

class CPirateNest {
public:
    // Item kinds: the main building, a berth, and the two storehouses that
    // hold loot.
    static constexpr uint8_t kMainBuilding = 36;
    static constexpr uint8_t kBerth = 27;
    static constexpr uint8_t kStore = 48;
    static constexpr uint8_t kRichStore = 49;
    // The kind a berth's cell is marked with on the ground plan.
    static constexpr uint8_t kBerthSite = 42;
    // An item with this much damage or more is destroyed.
    static constexpr uint8_t kDestroyed = 200;
    static constexpr uint16_t kNoItem = 0xFFFF;
    static constexpr uint16_t kItemStep = 32;
    static constexpr uint16_t kStartStrength = 1000;
    // The save record says a grid block follows with this byte.
    static constexpr uint8_t kGridFollows = 127;
    static constexpr uint32_t kVersionOwnItemCount = 127;

    CPirateNest() = default;

    // The ground plan, made when the settlement is first attacked.
    std::unique_ptr<CTownGrid> grid;
    // The building items; item 0 heads the item list, free items are chained
    // from `freeItem`. `workLeft` is an item's damage.
    std::vector<CTownBuilding> items;
    uint16_t freeItem = 0;
    uint16_t fleet = 0xFFFF;   // every ship of the settlement, through nextOfOwner
    uint8_t site = 255;        // its town-table entry; 255 when dissolved
    uint8_t size = 255;        // 0..3: the ground plan is layout 254 - size
    uint16_t convoy = 0xFFFF;  // its own convoy while it defends itself
    uint16_t harbour = 0xFFFF; // the ships lying in its harbour, through next
    uint8_t level = 255;       // 0..3, its danger level
    uint8_t abandoned = 0;     // 1 once destroyed
    uint16_t strength = 0;

    uint16_t ItemCount() const { return static_cast<uint16_t>(items.size()); }
    // Frees grid and items; counts and strength 0.
    void Free();
    // Takes a free item (the array grows by 32 when none is free) and puts
    // it at the end of the item list; kNoItem when the array is full.
    uint16_t AllocItem();
    uint32_t GetLayoutNumber() const { return 254u - (size & 3u); }
    // What the loot of an item is worth: a storehouse loses its worth with
    // its damage.
    uint32_t GetLootValue(uint16_t item) const;
    // Destroyed, or its own convoy exists.
    bool IsEngaged(const CShipManager& ships) const;
    bool ConvoyExists(const CShipManager& ships) const;
    // The harbour limit of the level.
    int HarbourLimit() const { return HarbourLimitOf(level); }
    static int HarbourLimitOf(uint32_t level);

    // Calls fn(index, item) for each item of the list, reading each link
    // first; bounded by the item count.
    template <typename Fn> void ForEachItem(Fn&& fn) {
        uint16_t i = items.empty() ? kNoItem : 0;
        for (size_t steps = 0; i < items.size() && steps < items.size(); ++steps) {
            const uint16_t next = items[i].next;
            fn(i, items[i]);
            i = next;
        }
    }
    template <typename Fn> void ForEachItem(Fn&& fn) const { const_cast<CPirateNest*>(this)->ForEachItem(fn); }
    // Takes the item out of the list (item 0 stays the head); true when found.
    bool UnlinkItem(uint16_t item);
    bool InItemList(uint16_t item) const;
    bool InFreeList(uint16_t item) const;
    int CountItems(uint8_t kind) const;

    // What the town view shows of the settlement once its ground plan has
    // been made (nothing before): every item not destroyed, at its cell,
    // as the view's object of the item's own kind with the variant in the
    // high half of its key.
    struct ShownItem {
        uint8_t row = 0, col = 0, type = 0, owner = 0;
        uint32_t key = 0;
    };
    std::vector<ShownItem> ShownItems() const;

    // The fleet list.
    void AppendToFleet(CShipManager& ships, uint16_t ship);
    bool RemoveFromFleet(CShipManager& ships, uint16_t ship);

    // The names of the first pirate captain of the fleet; false (first name
    // 45, family name `familyCount`, which names none) when it has none.
    bool GetCaptainName(const CShipManager& ships, uint8_t& first, uint8_t& family, uint32_t familyCount) const;

    // The save record (current format); its size is exactly what Save writes.
    size_t GetSaveSize() const;
    void Save(ByteWriter& w) const;
    // Reads a record of the given block format into this (fresh) record. A
    // damaged record (counts beyond the data, item links that loop or cross,
    // a damaged grid block) fails the reader; `error` says why.
    bool Load(ByteReader& r, uint32_t version, std::string& error);

private:
    template <class Archive> void ReadWriteFields(Archive& ar);
    // The record's head, from the item count to the grid marker: one list
    // of fields for writing, sizing and reading.
    template <class Archive> void ReadWriteHead(Archive& ar, uint16_t& count, uint8_t& marker);
};

} // namespace velmora
