// A pirate settlement's own record: its items, fleet list, loot and save
// record.

#include "ships/PirateNest.h"

#include "ships/ShipManager.h"

#include <algorithm>

namespace velmora {

namespace {

// The loot a storehouse of each kind holds when sound.
constexpr uint32_t kStoreLoot = 196000;
constexpr uint32_t kRichStoreLoot = 490000;
// A settlement record of the older format holds this many items.
constexpr uint16_t kOldItemCount = 16;
// No ship names this person as its captain.
constexpr uint8_t kNoFirstName = 45;

// A settlement's items are not town buildings: their kinds are its own and
// are never renumbered, whatever the format.
template <class Archive> void ReadWriteItem(Archive& ar, CTownBuilding& b) {
    ar.U8(b.row);
    ar.U8(b.col);
    ar.U8(b.owner);
    ar.U8(b.kind);
    ar.U16(b.next);
    ar.U8(b.workLeft);
    ar.U8(b.variant);
}

} // namespace

// Only the low two bits of the level count, so level 5 is read as level 1 and gives 8.
int CPirateNest::HarbourLimitOf(uint32_t level) {
    static constexpr int kLimit[4] = {4, 8, 16, 18};
    return kLimit[level & 3];
}

// With no items, a free index of 0 lies outside the array, which makes the next AllocItem grow it.
void CPirateNest::Free() {
    grid.reset();
    items.clear();
    freeItem = 0;
    strength = 0;
}

// Takes the first free item, growing the array when there is none, and appends it to the list in
// use. The first item ever taken is number 0, which becomes the main building and heads that list.
uint16_t CPirateNest::AllocItem() {
    if (freeItem >= items.size()) {
        const size_t old = items.size();
        // Item numbers have 16 bits and kNoItem marks the end of a list, so the array must stay
        // below that number.
        if (old + kItemStep >= kNoItem) return kNoItem;
        CTownBuilding blank;
        blank.row = blank.col = blank.owner = blank.kind = blank.workLeft = blank.variant = 0xFF;
        items.resize(old + kItemStep, blank);
        // The new items are chained in rising order and the last one ends the free list.
        for (size_t i = old; i < items.size(); ++i)
            items[i].next = i + 1 < items.size() ? static_cast<uint16_t>(i + 1) : kNoItem;
        freeItem = static_cast<uint16_t>(old);
    }
    const uint16_t i = freeItem;
    CTownBuilding& it = items[i];
    freeItem = it.next;
    it.next = kNoItem;
    if (i != 0) {
        // At the end of the list that item 0 heads.
        uint16_t last = 0;
        // Any index outside the array ends the list; the step count guards against a ring.
        for (size_t steps = 0; items[last].next < items.size() && steps < items.size(); ++steps)
            last = items[last].next;
        items[last].next = i;
    }
    // Items after the first start as berths with no place or owner, for the caller to fill in.
    it.kind = i == 0 ? kMainBuilding : kBerth;
    it.variant = 0;
    it.row = it.col = it.owner = 255;
    it.workLeft = 0;
    return i;
}

uint32_t CPirateNest::GetLootValue(uint16_t item) const {
    if (item >= items.size()) return 0;
    const CTownBuilding& it = items[item];
    // This also keeps the subtraction below from going under zero.
    if (it.workLeft >= kDestroyed) return 0;
    const uint32_t worth = it.kind == kStore ? kStoreLoot : it.kind == kRichStore ? kRichStoreLoot : 0;
    // The loot falls in step with the damage, rounded down: a plain storehouse with `workLeft` at
    // half of kDestroyed holds 98000 of its 196000. Multiplying first keeps the fraction.
    return (kDestroyed - it.workLeft) * worth / kDestroyed;
}

bool CPirateNest::ConvoyExists(const CShipManager& ships) const {
    const CConvoy* c = ships.GetConvoy(convoy);
    // The index may still point at a pool record that is no longer in use, so finding the record
    // is not enough.
    return c && c->IsUsed();
}

bool CPirateNest::IsEngaged(const CShipManager& ships) const { return abandoned == 1 || ConvoyExists(ships); }

// The item leaves the list in use but does not join the free list, so AllocItem will not hand its
// number out again. Item 0 is refused because it heads the list.
bool CPirateNest::UnlinkItem(uint16_t item) {
    if (item == 0 || item >= items.size()) return false;
    uint16_t prev = 0;
    for (size_t steps = 0; steps < items.size(); ++steps) {
        const uint16_t n = items[prev].next;
        if (n >= items.size()) return false;
        if (n == item) {
            items[prev].next = items[item].next;
            items[item].next = kNoItem;
            return true;
        }
        prev = n;
    }
    return false;
}

bool CPirateNest::InItemList(uint16_t item) const {
    bool found = false;
    ForEachItem([&](uint16_t i, const CTownBuilding&) { found = found || i == item; });
    return found;
}

bool CPirateNest::InFreeList(uint16_t item) const {
    uint16_t i = freeItem;
    for (size_t steps = 0; i < items.size() && steps < items.size(); ++steps) {
        if (i == item) return true;
        i = items[i].next;
    }
    return false;
}

// Destroyed items are counted too, unlike in ShownItems.
int CPirateNest::CountItems(uint8_t kind) const {
    int n = 0;
    ForEachItem([&](uint16_t, const CTownBuilding& b) { n += b.kind == kind ? 1 : 0; });
    return n;
}

std::vector<CPirateNest::ShownItem> CPirateNest::ShownItems() const {
    std::vector<ShownItem> out;
    if (!grid) return out;
    ForEachItem([&](uint16_t, const CTownBuilding& b) {
        if (b.workLeft >= kDestroyed) return;
        // The variant goes into the upper 16 bits, so variant 2 becomes 131072.
        out.push_back({b.row, b.col, b.kind, b.owner, static_cast<uint32_t>(b.variant) << 16});
    });
    return out;
}

void CPirateNest::AppendToFleet(CShipManager& ships, uint16_t ship) {
    if (ship >= ships.ShipCount()) return;
    // The old link is cleared first, as the ship becomes the end of the fleet's chain.
    ships.GetShip(ship)->nextOfOwner = kNoIndex;
    // The condition never holds, so the walk runs to the last link, and the ship's index is stored
    // there.
    ships.Ships().LinkWhere(fleet, &CShip::nextOfOwner, [](uint16_t, const CShip&) { return false; }) = ship;
}

bool CPirateNest::RemoveFromFleet(CShipManager& ships, uint16_t ship) {
    return ships.Ships().Unlink(fleet, &CShip::nextOfOwner, ship);
}

bool CPirateNest::GetCaptainName(const CShipManager& ships, uint8_t& first, uint8_t& family,
                                 uint32_t familyCount) const {
    bool found = false;
    ships.Ships().ForEachInChain(fleet, &CShip::nextOfOwner, [&](uint16_t, const CShip& s) {
        const CCaptain* p = ships.GetPerson(s.captain);
        // The test for a free record is needed because such a record is filled with 0xFF, and a
        // kind of 255 would pass as a pirate.
        if (!p || ships.IsPersonFree(s.captain) || !p->IsPirate()) return Walk::Next;
        first = p->firstName;
        family = p->familyName;
        found = true;
        return Walk::Stop;
    });
    if (found) return true;
    first = kNoFirstName;
    // One past the last family name, so it matches no entry of the list.
    family = static_cast<uint8_t>(familyCount);
    return false;
}

// ---------------------------------------------------------------- save record

template <class Archive> void CPirateNest::ReadWriteHead(Archive& ar, uint16_t& count, uint8_t& marker) {
    // The order of these calls is the save format. Count and marker are passed in because Load
    // needs them before the items and the grid exist.
    ar.U16(count);
    ar.U16(freeItem);
    ar.U16(fleet);
    ar.U8(site);
    ar.U8(size);
    ar.U16(convoy);
    ar.U16(harbour);
    ar.U8(level);
    ar.U8(abandoned);
    ar.U16(strength);
    ar.U8(marker);
}

// Measuring and saving both run through here, so the size and the bytes written keep in step. For
// reading it would stop after the head; Load does the rest itself, as it must check and allocate
// in between.
template <class Archive> void CPirateNest::ReadWriteFields(Archive& ar) {
    uint16_t count = ItemCount();
    uint8_t marker = grid ? kGridFollows : 0;
    ReadWriteHead(ar, count, marker);
    if constexpr (!Archive::kReading) {
        if (grid) grid->ReadWrite(ar);
        for (CTownBuilding& b : items) ReadWriteItem(ar, b);
    }
}

size_t CPirateNest::GetSaveSize() const {
    SizeArchive ar(CTownGrid::kCurrentVersion);
    // The cast is needed because the same template also serves archives that read into the fields.
    const_cast<CPirateNest*>(this)->ReadWriteFields(ar);
    return ar.size;
}

void CPirateNest::Save(ByteWriter& w) const {
    WriteArchive ar(w, CTownGrid::kCurrentVersion);
    const_cast<CPirateNest*>(this)->ReadWriteFields(ar);
}

// On failure the fields read so far keep their new values, so the caller must not go on using the
// record.
bool CPirateNest::Load(ByteReader& r, uint32_t version, std::string& error) {
    ReadArchive ar(r, version);
    uint16_t count = 0;
    bool withGrid = true;
    if (version >= kVersionOwnItemCount) {
        uint8_t marker = 0;
        ReadWriteHead(ar, count, marker);
        if (marker != 0 && marker != kGridFollows) {
            error = "a pirate settlement's grid marker is damaged";
            r.Fail();
            return false;
        }
        withGrid = marker == kGridFollows;
    } else {
        // The older record: sixteen items first, always a grid block.
        count = kOldItemCount;
        // One past the last item, which means an empty free list; the next AllocItem grows the
        // array.
        freeItem = kOldItemCount;
    }
    // Checked before the array is made, so a damaged count cannot ask for more items than the data
    // could hold.
    if (!r.Ok() || count * CTownBuilding::kSaveSize > r.Remaining()) {
        error = "a pirate settlement's item count exceeds its block";
        r.Fail();
        return false;
    }
    CTownBuilding blank;
    items.assign(count, blank);
    if (version < kVersionOwnItemCount) {
        for (CTownBuilding& b : items) ReadWriteItem(ar, b);
        ar.Reserved(4);
        ar.U16(fleet);
        ar.U16(strength);
        ar.U8(site);
        ar.U8(size);
        ar.U16(convoy);
        ar.U16(harbour);
        ar.U8(level);
        ar.U8(abandoned);
    }
    // The grid lies between head and items in the newer format, but after everything else in the
    // older one.
    if (withGrid) {
        grid = std::make_unique<CTownGrid>();
        if (!grid->Load(r, version)) {
            error = "a pirate settlement's ground plan is damaged";
            r.Fail();
            return false;
        }
    }
    if (version >= kVersionOwnItemCount)
        for (CTownBuilding& b : items) ReadWriteItem(ar, b);
    if (!r.Ok()) {
        error = "a pirate settlement's record is cut short";
        return false;
    }
    // The item list (from item 0) and the free list must end and must not
    // share an item (so item 0 is never free); an item that left both lists (a burnt-down storehouse)
    // is allowed.
    std::vector<uint8_t> seen(items.size(), 0);
    auto walk = [&](uint16_t head) {
        for (uint16_t i = head; i < items.size(); i = items[i].next) {
            // Both walks share `seen`, so this catches a ring within one list as well as an item
            // that stands in both.
            if (seen[i]) return false;
            seen[i] = 1;
        }
        return true;
    };
    // Item 0, the main building, is taken first and never given back.
    if (!walk(freeItem) || (!items.empty() && !walk(0))) {
        error = "a pirate settlement's item lists are damaged";
        r.Fail();
        return false;
    }
    // IsEngaged compares with exactly 1, so any other nonzero value is brought to 1.
    abandoned = abandoned ? 1 : 0;
    return true;
}

} // namespace velmora
