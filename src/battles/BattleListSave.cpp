// The battle list's memory of fights and its block of the save game.

#include "battles/BattleList.h"

#include "battles/HarbourAttack.h"
#include "common/ByteStream.h"
#include "ships/Convoy.h"
#include "ships/ShipManager.h"

#include <map>

namespace velmora {

namespace {

// A battle's kind byte in the block.
constexpr uint8_t kSavedSeaBattle = 0;
constexpr uint8_t kSavedTownAttack = 1;
// An entry in the block: the other ship, the counter and three spare bytes.
constexpr size_t kSavedEntrySize = 8;
// Row index and entry count, four bytes each; Load divides the bytes left by this to bound a row
// count before it loops.
constexpr size_t kSavedRowHead = 8;

// Stores the reason when the caller gave a place for one. It returns false so that Load can refuse
// in a single return statement.
bool RefuseBattles(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

} // namespace

// Notes one direction only, so a fight needs a second call with the ships swapped. A ship already
// in the row has its counter replaced, which keeps each row free of duplicates; a row index of
// 65536 or more is ignored.
void CSeaBattleList::AddEncounter(uint32_t row, uint32_t other, uint8_t counter) {
    if (row >= kMaxEncounterRows) return;
    if (row < m_rows.size()) {
        for (EncounterEntry& e : m_rows[row])
            if (e.other == other) {
                e.counter = counter;
                return;
            }
    }
    GrowEncounterRows(row);
    m_rows[row].push_back({other, counter});
}

void CSeaBattleList::GrowEncounterRows(uint32_t row) {
    // This return also keeps the unsigned subtraction below from wrapping.
    if (row < m_rows.size()) return;
    // The rows grow in hundreds, past the row asked for.
    const uint32_t gap = row - static_cast<uint32_t>(m_rows.size());
    // Rounds the gap down to a full hundred and adds one more hundred. With 100 rows and row 250
    // asked for, the gap is 150 and the list grows by 200 to 300 rows; for row 100 the gap is 0
    // and it grows to 200.
    m_rows.resize(m_rows.size() + gap - (gap + kEncounterGrowth) % kEncounterGrowth + kEncounterGrowth);
}

void CSeaBattleList::RememberEncounter(const CShipManager& ships, uint16_t convoyA, uint16_t convoyB) {
    // Each chain is walked at most as far as the pool holds ships.
    auto chain = [&ships](uint16_t convoy) {
        std::vector<uint16_t> members;
        const CConvoy* c = ships.GetConvoy(convoy);
        // A chain ends at the first index outside the pool, and a missing convoy starts at 0xFFFF
        // to give an empty one. The limit on members stops a chain that loops back on itself.
        for (uint32_t i = c ? c->firstShip : 0xFFFF; i < ships.ShipCount() && members.size() < ships.ShipCount();) {
            members.push_back(static_cast<uint16_t>(i));
            i = ships.GetShip(static_cast<uint16_t>(i))->next;
        }
        return members;
    };
    const std::vector<uint16_t> a = chain(convoyA), b = chain(convoyB);
    // Both directions are stored, so either ship's row answers for the pair: three ships against
    // two touch twelve entries.
    for (uint16_t x : a)
        for (uint16_t y : b) {
            AddEncounter(x, y, kRememberTicks);
            AddEncounter(y, x, kRememberTicks);
        }
}

// Has to count exactly what Save writes. An empty list takes 9 bytes: the battle count, the row
// count and the picture tick. A row of two entries adds 8 + 16.
size_t CSeaBattleList::GetSaveSize() const {
    size_t size = 1;
    for (uint8_t i = 0; i < m_usedCount; ++i)
        if (m_battles[i]) size += 1 + m_battles[i]->GetSaveSize();
    size += 4;
    for (const std::vector<EncounterEntry>& row : m_rows)
        if (!row.empty()) size += kSavedRowHead + kSavedEntrySize * row.size();
    return size + 4;
}

void CSeaBattleList::Save(ByteWriter& w) const {
    // The count stands before the records, so the taken slots are counted first. Slot numbers are
    // not written: battles in slots 0, 3 and 5 come back in 0, 1 and 2.
    uint8_t battles = 0;
    for (uint8_t i = 0; i < m_usedCount; ++i)
        if (m_battles[i]) ++battles;
    w.U8(battles);
    for (uint8_t i = 0; i < m_usedCount; ++i) {
        const CSeaBattle* battle = m_battles[i].get();
        if (!battle) continue;
        w.U8(battle->IsHarbourAttack() ? kSavedTownAttack : kSavedSeaBattle);
        battle->Save(w);
    }
    uint32_t rows = 0;
    for (const std::vector<EncounterEntry>& row : m_rows)
        if (!row.empty()) ++rows;
    w.U32(rows);
    // Empty rows are left out, so each row carries its index. The ascending order is one that Load
    // insists on.
    for (uint32_t r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].empty()) continue;
        w.U32(r);
        w.U32(static_cast<uint32_t>(m_rows[r].size()));
        for (const EncounterEntry& e : m_rows[r]) {
            w.U32(e.other);
            w.U8(e.counter);
            w.Zeros(3);
        }
    }
    w.U32(lastEventPictureTick);
}

// A refusal returns at once and leaves the battles and rows read so far in the list.
bool CSeaBattleList::Load(ByteReader& r, uint32_t version, uint32_t shipCount, std::string* error) {
    const uint8_t battles = r.U8();
    if (!r.Ok()) return RefuseBattles(error, "the block ends before its battle count");
    // A byte count reaches 255 at most, the number of slots, so the index stays inside the array.
    for (uint8_t i = 0; i < battles; ++i) {
        const uint8_t kind = version >= kVersionBattleKinds ? r.U8() : kSavedSeaBattle;
        if (!r.Ok()) return RefuseBattles(error, "the block ends inside its battles");
        if (kind != kSavedSeaBattle && kind != kSavedTownAttack) return RefuseBattles(error, "a battle is of an unknown kind");
        if (kind == kSavedTownAttack) m_battles[i] = std::make_unique<CHarbourAttack>(*this, i);
        else m_battles[i] = std::make_unique<CSeaBattle>(*this, i);
        // Raised before the battle reads its record, so that the used count covers the slot even
        // when that read fails.
        m_usedCount = static_cast<uint8_t>(i + 1);
        if (!m_battles[i]->Load(r, version, shipCount) || !r.Ok())
            return RefuseBattles(error, kind == kSavedTownAttack
                                            ? "an attack on a town names no place, a gun beyond the harbour, or is damaged"
                                            : "a battle is damaged");
    }
    shownBattle = kNoBattle;
    infoOpen = 0;
    parchmentBusy = 0;
    if (version >= kVersionEncounters) {
        const uint32_t rows = r.U32();
        // Dividing the bytes left, instead of multiplying the count, keeps a huge count from
        // overflowing past the check.
        if (!r.Ok() || rows > r.Remaining() / kSavedRowHead)
            return RefuseBattles(error, "the encounter rows run past the block");
        // Signed and 64 bits wide, so that row 0 passes the order check the first time.
        int64_t previousRow = -1;
        for (uint32_t k = 0; k < rows; ++k) {
            const uint32_t row = r.U32();
            const uint32_t count = r.U32();
            if (!r.Ok()) return RefuseBattles(error, "the encounter rows run past the block");
            if (row >= shipCount) return RefuseBattles(error, "an encounter row lies beyond the ships");
            // Rows are written once each, in order; a row named twice could
            // only make the merging below slow.
            if (row <= previousRow) return RefuseBattles(error, "the encounter rows are out of order");
            previousRow = row;
            if (count > r.Remaining() / kSavedEntrySize)
                return RefuseBattles(error, "an encounter row runs past the block");
            // A ship met twice in one row keeps its last counter, as adding
            // it again would give.
            std::map<uint32_t, size_t> seen;
            for (uint32_t e = 0; e < count; ++e) {
                const uint32_t other = r.U32();
                const uint8_t counter = r.U8();
                r.Skip(3);
                // Entries 7:200, 9:10, 7:50 end as 7:50, 9:10. The map holds positions, not
                // pointers, because the row's storage may move as it grows.
                if (const auto at = seen.find(other); at != seen.end()) {
                    m_rows[row][at->second].counter = counter;
                    continue;
                }
                GrowEncounterRows(row);
                seen.emplace(other, m_rows[row].size());
                m_rows[row].push_back({other, counter});
            }
        }
        if (!r.Ok()) return RefuseBattles(error, "the encounter rows run past the block");
    }
    // An older game remembers no picture: the next pirate's success shows
    // one.
    lastEventPictureTick = 0xFFFFFFFFu;
    if (version >= kVersionBattleClockMarks) {
        lastEventPictureTick = r.U32();
        if (!r.Ok()) return RefuseBattles(error, "the block ends before the last pirate picture");
    }
    // The clock's reference time is not in the block, so the next pass has to set a new one.
    m_clockSet = false;
    clockReady = 1;
    return true;
}

} // namespace velmora
