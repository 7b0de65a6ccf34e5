#pragma once
// The list of running battles: up to 255 sea battles and town attacks, each
// in a slot of its own. The list hands out the battle clock's steps, shows a
// battle in the town view, shows the short information about a battle the
// player clicks on the chart, remembers which ships fought each other, and
// saves all battles as one block of the save game.
//
// Battle time is part of the lockstep: the host turns elapsed clock time
// into battle steps of 40 ms and sends them as command 148, which every
// machine runs at the same place of the same batch. The shown battle, the
// information parchment, the parchment-busy flag and the clock's bookkeeping
// belong to this machine alone and never change a battle.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class ByteReader;
class ByteWriter;
class CNameLists;
class CSeaBattle;
class CShipManager;
class CSeaBattleList;

// The battle list's tick of every world tick.
void BattleListTick(CSeaBattleList& battles);

// The battles' own clock and its scaling: one battle step is 40 ms, and one
// game tick is 3375 ms of battle time, the length of a tick in slow mode.
inline constexpr uint32_t kBattleStepMs = 40;
inline constexpr uint32_t kBattleTickMs = 3375;
// The most steps one command 148 carries.
inline constexpr uint32_t kMaxBattleSteps = 21600;
// The most clock time one pass hands out: at normal and slow speed, and in
// fast time.
inline constexpr int32_t kBattleClockCapMs = 100;
inline constexpr int32_t kBattleClockCapFastMs = 100000;

// What the battle clock reads of the session's time.
struct BattleClockTime {
    uint32_t timeMode = 0; // 0 normal, 1 fast, 2 slow
    bool severalPlayers = false;
    uint32_t msPerTick = 234;
    uint32_t fastMsPerTick = 25;
};

// One remembered fight: the other ship and how many more list ticks it is
// remembered.
struct EncounterEntry {
    uint32_t other = 0;
    uint8_t counter = 0;
};

class CSeaBattleList {
public:
    static constexpr uint8_t kNoBattle = 255;
    static constexpr int kMaxBattles = 255;
    static constexpr uint8_t kRememberTicks = 255;
    // Ship indices are 16-bit: no encounter row lies beyond them.
    static constexpr uint32_t kMaxEncounterRows = 0x10000;
    static constexpr uint32_t kEncounterGrowth = 100;
    // Save versions from which the block holds the kind byte and the
    // encounter memory.
    static constexpr uint32_t kVersionBattleKinds = 70;
    static constexpr uint32_t kVersionEncounters = 51;
    // From this version the block ends with the tick of the last pirate
    // picture, and each battle keeps its step remainder and flight mark.
    static constexpr uint32_t kVersionBattleClockMarks = 134;
    // From this version a decided battle keeps its closing countdown.
    static constexpr uint32_t kVersionClosingCountdown = 135;
    static constexpr uint16_t kInfoWidth = 200;

    CSeaBattleList();
    ~CSeaBattleList();
    CSeaBattleList(const CSeaBattleList&) = delete;
    CSeaBattleList& operator=(const CSeaBattleList&) = delete;

    // How many of the 255 slots new battles may take: all of them in play;
    // tests close them to keep a world free of battles. Kept by `Clear`.
    int openSlots = 0;

    // Deletes every battle and forgets the encounters; before every new or
    // loaded game.
    void Clear();

    // A new idle sea battle in the first free slot of the open ones;
    // kNoBattle and nothing made when none is free.
    uint8_t NewSeaBattle();
    // The same for an attack on a town or a pirate settlement.
    uint8_t NewHarbourAttack();
    // The running attack of the owner on the place (a town, or 254 - n for
    // pirate settlement n); kNoBattle when there is none.
    uint8_t FindHarbourAttack(uint8_t target, uint8_t owner) const;

    // A battle made by `make(list, slot)` in the first free slot of the open
    // ones; kNoBattle when none is free.
    template <class Make> uint8_t Open(Make make) {
        const int slots = openSlots < kMaxBattles ? openSlots : kMaxBattles;
        for (int i = 0; i < slots; ++i)
            if (!m_battles[static_cast<size_t>(i)]) {
                m_battles[static_cast<size_t>(i)] = make(*this, static_cast<uint8_t>(i));
                if (i + 1 > m_usedCount) m_usedCount = static_cast<uint8_t>(i + 1);
                return static_cast<uint8_t>(i);
            }
        return kNoBattle;
    }
    // Deletes the slot's battle, lowering the used count while the top slot
    // is empty. A battle may delete itself this way from inside its step.
    void DeleteBattle(uint8_t slot);
    // Takes the slot's battle out of the list (its slot free, the used count
    // lowered) and hands it over.
    std::unique_ptr<CSeaBattle> TakeBattle(uint8_t slot);

    // The screens read a battle; the battle's steps change it.
    const CSeaBattle* Battle(uint8_t slot) const { return slot < kMaxBattles ? m_battles[slot].get() : nullptr; }
    CSeaBattle* Battle(uint8_t slot) { return slot < kMaxBattles ? m_battles[slot].get() : nullptr; }
    // One more than the highest slot taken; walks over the battles stop here.
    uint8_t UsedCount() const { return m_usedCount; }
    // No battle is running.
    bool IsIdle() const;
    // Some battle is steered or watched by a person.
    bool AnyAttended() const;

    // --- This machine's view of the battles ---
    uint8_t shownBattle = kNoBattle;
    // 1 while the shared text parchment shows a message of any battle.
    uint8_t parchmentBusy = 0;
    // 1 when the battle clock may send the next command 148.
    uint8_t clockReady = 1;
    uint32_t lastEventPictureTick = 0;
    uint8_t infoOpen = 0;
    uint8_t infoBattle = kNoBattle;
    std::string infoText;
    // The information parchment offered the local person the command of
    // his battle; the battle he took it for once the parchment closed on
    // that button, until the screen hands it to him.
    uint8_t infoOffersCommand = 0;
    uint8_t commandTaken = kNoBattle;
    // The information parchment's button that hands over the command.
    static constexpr int kTakeCommandResult = 10;
    // How many battles this list has made: each battle's serial.
    uint32_t battlesMade = 0;

    // The information parchment about the slot's battle, for the chart.
    void ShowBattleInfo(const CShipManager& ships, uint32_t localMerchant, bool severalPlayers, uint8_t slot);
    // The text of that parchment, for the local merchant.
    std::string BattleInfoText(const CShipManager& ships, uint32_t localMerchant, uint8_t slot) const;
    // The list tick: with `age`, once every world tick, the encounters grow
    // older; the information parchment is followed.
    void Tick(bool age);
    // The battle clock: the steps the host sends as command 148 now, 0 for
    // none (then none is sent).
    uint32_t SendTimeStep(uint32_t clock, const BattleClockTime& time);
    // The wind of the shown battle; false when none is shown.
    bool GetShownWind(uint8_t* direction, uint8_t* strength) const;
    // The pirate who owns a ship, for the ship menu.
    std::string GetShipOwnerName(const CShipManager& ships, const CNameLists& names, uint16_t ship) const;

    // --- Which ships fought each other ---
    void AddEncounter(uint32_t row, uint32_t other, uint8_t counter);
    void RememberEncounter(const CShipManager& ships, uint16_t convoyA, uint16_t convoyB);
    uint32_t EncounterRowCount() const { return static_cast<uint32_t>(m_rows.size()); }
    const std::vector<EncounterEntry>* EncounterRow(uint32_t row) const {
        return row < m_rows.size() ? &m_rows[row] : nullptr;
    }

    // --- The save block ---
    size_t GetSaveSize() const;
    void Save(ByteWriter& w) const;
    // Reads into an empty list; false (with `error`) on a damaged block:
    // counts beyond the bytes left, an unknown battle kind, a row beyond
    // the ship pool.
    // The battles come back idle into slots 0 .. n - 1; the caller begins
    // them.
    bool Load(ByteReader& r, uint32_t version, uint32_t shipCount, std::string* error);

    // The battle speed of a ship: a loaded or damaged ship is slower, a
    // captain makes it faster; 1 for a ship without capacity or hull.
    static uint32_t GetShipSpeed(const CShipManager& ships, uint16_t ship);

private:
    void GrowEncounterRows(uint32_t row);

    std::array<std::unique_ptr<CSeaBattle>, kMaxBattles> m_battles;
    uint8_t m_usedCount = 0;
    std::vector<std::vector<EncounterEntry>> m_rows;
    // The clock time up to which battle time was handed out; unset until
    // the first pass after construction, a load or `Clear`.
    uint32_t m_lastClockTime = 0;
    bool m_clockSet = false;
};

} // namespace velmora
