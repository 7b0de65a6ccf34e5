/*
 * Holds the running battles in fixed slots and looks after what this machine shows of them.
 * Battles are opened into a slot and later deleted or handed out; m_usedCount stays one past the
 * last slot in use, and the walks here stop there. ShowBattleInfo opens the parchment about a
 * battle, and Tick notices when it closes and notes whether the person wants the command.
 * SendTimeStep turns the running clock into battle steps, and the last functions answer questions
 * about wind, owners and speed.
 */
#include "battles/BattleList.h"

#include "battles/HarbourAttack.h"
#include "battles/ShipActor.h"
#include "common/Cp1252.h"
#include "ships/Captain.h"
#include "ships/ShipManager.h"
#include "sim/GameView.h"
#include "world/NameLists.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

std::unique_ptr<CSeaBattle> MakeSeaBattle(CSeaBattleList& list, uint8_t slot) {
    return std::make_unique<CSeaBattle>(list, slot);
}

} // namespace

void BattleListTick(CSeaBattleList& battles) { battles.Tick(true); }

// Every slot is open in play: battles end on their own now that ships
// collide, board and are taken (tests narrow the slots).
CSeaBattleList::CSeaBattleList() : openSlots(kMaxBattles) {}

CSeaBattleList::~CSeaBattleList() {
    // The battles' actors clear the parchment flag of this list as they go.
    for (auto& battle : m_battles) battle.reset();
}

// The battles go first, because their actors still write to this list while they are destroyed;
// the flags are set afterwards so that these values last. openSlots is not touched.
void CSeaBattleList::Clear() {
    for (auto& battle : m_battles) battle.reset();
    m_usedCount = 0;
    shownBattle = kNoBattle;
    infoOpen = 0;
    infoOffersCommand = 0;
    commandTaken = kNoBattle;
    parchmentBusy = 0;
    m_rows.clear();
    m_rows.shrink_to_fit();
    // The clock starts again from the clock of its next pass.
    m_clockSet = false;
    clockReady = 1;
    lastEventPictureTick = 0xFFFFFFFFu;
}

uint8_t CSeaBattleList::NewSeaBattle() { return Open(MakeSeaBattle); }

uint8_t CSeaBattleList::NewHarbourAttack() {
    return Open([](CSeaBattleList& list, uint8_t slot) { return std::make_unique<CHarbourAttack>(list, slot); });
}

// Finds the running attack on a target by the merchant who is participant 0. The tests before the
// cast are needed: only a harbour attack has a target, and only a started battle with participants
// has a valid participantMerchant[0]. kNoBattle means there is none.
uint8_t CSeaBattleList::FindHarbourAttack(uint8_t target, uint8_t owner) const {
    for (uint8_t i = 0; i < m_usedCount; ++i) {
        const CSeaBattle* b = m_battles[i].get();
        if (!b || !b->IsHarbourAttack() || b->finished || !b->IsStarted() || b->participantCount == 0) continue;
        if (static_cast<const CHarbourAttack*>(b)->target == target && b->participantMerchant[0] == owner) return i;
    }
    return kNoBattle;
}

// The other battles keep their slots, as slot numbers are used as their names. Only empty slots at
// the end are trimmed: with 0 and 2 in use the count is 3, and deleting 2 brings it to 1.
void CSeaBattleList::DeleteBattle(uint8_t slot) {
    if (slot >= kMaxBattles || !m_battles[slot]) return;
    if (shownBattle == slot) shownBattle = kNoBattle;
    m_battles[slot].reset();
    while (m_usedCount > 0 && !m_battles[m_usedCount - 1]) --m_usedCount;
}

// Moves the battle out alive and makes the caller its owner. Unlike DeleteBattle it leaves
// shownBattle as it is.
std::unique_ptr<CSeaBattle> CSeaBattleList::TakeBattle(uint8_t slot) {
    if (slot >= kMaxBattles || !m_battles[slot]) return nullptr;
    std::unique_ptr<CSeaBattle> battle = std::move(m_battles[slot]);
    while (m_usedCount > 0 && !m_battles[m_usedCount - 1]) --m_usedCount;
    return battle;
}

// Gaps may lie below m_usedCount, so each slot is looked at.
bool CSeaBattleList::IsIdle() const {
    for (uint8_t i = 0; i < m_usedCount; ++i)
        if (m_battles[i]) return false;
    return true;
}

bool CSeaBattleList::AnyAttended() const {
    for (uint8_t i = 0; i < m_usedCount; ++i)
        if (m_battles[i] && m_battles[i]->unattended == 0) return true;
    return false;
}

// --- This machine's view ---

std::string CSeaBattleList::BattleInfoText(const CShipManager& ships, uint32_t localMerchant, uint8_t slot) const {
    // Builds one of two texts: a participant sees his own ships, his escort and the enemy, while
    // an onlooker sees both sides by their leading merchants. A slot without a battle gives an
    // empty text.
    const CSeaBattle* battle = Battle(slot);
    if (!battle) return {};
    // The ships of a side's chain whose owner passes the test, one a line;
    // the walk ends at the pool's end or after as many ships as it holds.
    auto listShips = [&](uint8_t side, auto&& belongs, std::string* out) {
        // With out null this only tells whether such a ship exists, which lets the callers write a
        // heading only when ships follow it.
        bool any = false;
        uint32_t i = battle->firstShipOfSide[side & 1];
        for (uint32_t walked = 0; i < ships.ShipCount() && walked < ships.ShipCount(); ++walked) {
            const CShip* s = ships.GetShip(static_cast<uint16_t>(i));
            if (!s) break;
            if (belongs(s->owner)) {
                any = true;
                // The name is cut at the array's size, since a name that fills it has no closing
                // zero.
                if (out) *out += std::string(s->name, strnlen(s->name, sizeof s->name)) + "\n";
            }
            i = s->next;
        }
        return any;
    };
    auto ownedBy = [](uint32_t merchant) { return [merchant](uint8_t owner) { return owner == merchant; }; };
    auto headMerchant = [&](uint8_t side) { return battle->participantMerchant[battle->HeadParticipant(side)]; };

    std::string text = "\\f1_\n\\c\\f3_Batalla naval:\n\\l\\f1_";
    int local = -1;
    for (uint8_t p = 0; p < battle->participantCount; ++p)
        if (battle->participantMerchant[p] == localMerchant) {
            local = p;
            break;
        }
    if (local >= 0) {
        const uint8_t side = battle->SideOf(static_cast<uint8_t>(local));
        text += "\n\\f0_Barcos propios:\n\\f1_";
        listShips(side, ownedBy(localMerchant), &text);
        auto escort = [localMerchant](uint8_t owner) { return owner != localMerchant; };
        // Ships of the own side that belong to anyone else count as escort.
        if (listShips(side, escort, nullptr)) {
            text += "\n\\f0_Escolta:\n\\f1_";
            listShips(side, escort, &text);
        }
        text += "\n\\f0_Barcos enemigos:\n\\f1_";
        const uint8_t enemy = side ^ 1;
        // Lists only the ships of the other side's leading merchant, not those that accompany him.
        listShips(enemy, ownedBy(headMerchant(enemy)), &text);
        return text;
    }
    text += "\n\\f0_Líder del convoy:\n\\f1_"_cp;
    listShips(0, ownedBy(headMerchant(0)), &text);
    // The local merchant is no participant here, but he may still own ships on either side, so
    // both sides are searched for them.
    if (listShips(0, ownedBy(localMerchant), nullptr)) {
        text += "\n\\f0_Barcos propios:\n\\f1_";
        listShips(0, ownedBy(localMerchant), &text);
    }
    text += "\n\\f0_Barcos enemigos:\n\\f1_";
    listShips(1, ownedBy(headMerchant(1)), &text);
    if (listShips(1, ownedBy(localMerchant), nullptr)) {
        text += "\n\\f0_Barcos propios:\n\\f1_";
        listShips(1, ownedBy(localMerchant), &text);
    }
    return text;
}

void CSeaBattleList::ShowBattleInfo(const CShipManager& ships, uint32_t localMerchant, bool severalPlayers,
                                    uint8_t slot) {
    // Run first so that a parchment closed since the last pass no longer counts as busy below.
    // Passing false keeps the encounter entries from ageing.
    if (severalPlayers) Tick(false);
    const CSeaBattle* battle = Battle(slot);
    if (!battle || battle->finished || parchmentBusy) return;
    infoBattle = slot;
    infoText = BattleInfoText(ships, localMerchant, slot);
    // A person fighting in the battle may take over his ships from here,
    // unless he steers them already.
    bool ownBattle = false;
    for (uint8_t p = 0; p < battle->participantCount; ++p)
        ownBattle |= battle->participantMerchant[p] == localMerchant;
    infoOffersCommand = ownBattle && shownBattle != slot ? 1 : 0;
    const uint8_t shown = (infoOffersCommand ? GameView().ShowBattleInfoWithButton(infoText, kInfoWidth,
                                                                                   "Dirigir manualmente")
                                             : GameView().ShowBattleInfo(infoText, kInfoWidth))
                              ? 1
                              : 0;
    // Both flags follow what the view reports, so a parchment that did not open blocks nothing.
    infoOpen = shown;
    parchmentBusy = shown;
}

// With age set, each encounter entry loses one from its counter and is removed once the counter is
// 1 or less: a counter of 3 lasts two passes and goes in the third. The parchment is looked after
// in either case.
void CSeaBattleList::Tick(bool age) {
    if (age && !m_rows.empty()) {
        bool kept = false;
        for (std::vector<EncounterEntry>& row : m_rows) {
            for (size_t e = 0; e < row.size();) {
                if (row[e].counter > 1) {
                    --row[e].counter;
                    kept = true;
                    ++e;
                } else {
                    // The row's last entry takes its place and is looked at next.
                    row[e] = row.back();
                    row.pop_back();
                }
            }
        }
        // No entry survived, so the rows give back their memory, and later passes skip the ageing.
        if (!kept) {
            m_rows.clear();
            m_rows.shrink_to_fit();
        }
    }
    if (infoOpen) {
        if (GameView().TextParchmentVisible()) {
            // The battle described has gone. This only asks for the closing; the flags are cleared
            // in a pass that finds the parchment no longer visible.
            if (!Battle(infoBattle)) GameView().CloseTextParchment();
        } else {
            // Closed: on its button, the person takes the command of the
            // battle it described (the screen hands it to him).
            infoOpen = 0;
            parchmentBusy = 0;
            if (infoOffersCommand && GameView().TextParchmentResult() == kTakeCommandResult && Battle(infoBattle))
                commandTaken = infoBattle;
            infoOffersCommand = 0;
        }
    }
}

uint32_t CSeaBattleList::SendTimeStep(uint32_t clock, const BattleClockTime& time) {
    Tick(false);
    // Once steps were handed out, nothing more is given until clockReady is set again.
    // m_lastClockTime stands still meanwhile, so the waiting time counts in the next call, up to
    // the cap.
    if (!clockReady) return 0;
    if (!m_clockSet) {
        m_lastClockTime = clock;
        m_clockSet = true;
    }
    // The unsigned difference read as signed survives the clock's overflow: from 0xFFFFFFFB to 5
    // is 10 ms. A clock that went back gives a negative value, which becomes 0.
    int64_t d = static_cast<int32_t>(clock - m_lastClockTime);
    d = std::clamp<int64_t>(d, 0, time.timeMode != 1 ? kBattleClockCapMs : kBattleClockCapFastMs);
    int64_t e = d / kBattleStepMs;
    // Scaled by the game's speed, one tick is 3375 ms of battle time; in slow
    // mode, and at normal speed with several players, the battle runs in
    // real time. A tick length of 0 (a damaged setting) counts as 1 ms.
    if (time.timeMode == 1)
        e = e * kBattleTickMs / std::max<uint32_t>(time.fastMsPerTick, 1);
    else if (time.timeMode == 0 && !time.severalPlayers)
        e = e * kBattleTickMs / std::max<uint32_t>(time.msPerTick, 1);
    // Two steps at 1000 ms per tick become 2 * 3375 / 1000 = 6 before this cap.
    e = std::min<int64_t>(e, kMaxBattleSteps);
    if (e > 0) clockReady = 0;
    // In real time, the part of d too short for a step stays for the next call. Time beyond the
    // cap is dropped, because the count starts from clock - d and not from the old value.
    m_lastClockTime = static_cast<uint32_t>(clock - static_cast<uint32_t>(d) + static_cast<uint32_t>(kBattleStepMs * e));
    return static_cast<uint32_t>(e);
}

// Either pointer may be null when that value is not wanted. With no battle shown, both are left
// unchanged.
bool CSeaBattleList::GetShownWind(uint8_t* direction, uint8_t* strength) const {
    const CSeaBattle* battle = Battle(shownBattle);
    if (!battle) return false;
    if (direction) *direction = battle->windDirection;
    if (strength) *strength = battle->windStrength;
    return true;
}

// A ship in a battle takes the name from that battle, whoever its captain is. Otherwise the
// captain of the convoy's leading ship gives the name, or the ship's own when there is no such
// ship.
std::string CSeaBattleList::GetShipOwnerName(const CShipManager& ships, const CNameLists& names,
                                             uint16_t ship) const {
    auto pirate = [&names](uint8_t first, uint8_t family) {
        // Only both parts missing make the pirate unknown; one alone is still looked up.
        if (first == CSeaBattle::kNoName && family == CSeaBattle::kNoName) return std::string("Pirata desconocido");
        return "Pirata " + std::string(names.GetFirstName(first)) + " " + std::string(names.GetFamilyName(family));
    };
    for (uint8_t i = 0; i < m_usedCount; ++i)
        if (const CSeaBattle* battle = m_battles[i].get(); battle && battle->FindActorByShip(ship))
            return pirate(battle->pirateFirstName, battle->pirateFamilyName);
    const CShip* s = ships.GetShip(ship);
    if (!s) return "Pirata desconocido";
    const CConvoy* convoy = ships.GetConvoy(s->convoy);
    const CShip* lead = convoy ? ships.GetShip(convoy->lead) : nullptr;
    if (!lead) lead = s;
    if (!lead->HasCaptain(ships) || ships.IsPersonFree(lead->captain)) return "Pirata desconocido";
    const CCaptain* captain = ships.GetPerson(lead->captain);
    return "Pirata " + std::string(names.GetFirstName(captain->firstName)) + " " +
           std::string(names.GetFamilyName(captain->familyName));
}

uint32_t CSeaBattleList::GetShipSpeed(const CShipManager& ships, uint16_t index) {
    static constexpr int64_t kClassSpeed[4] = {693, 693, 578, 578};
    const CShip* s = ships.GetShip(index);
    // Also keeps the two divisions below from dividing by zero.
    if (!s || s->capacity <= 0 || s->maxHull <= 0) return 1;
    // A full load takes 614 of 4096, about 15 percent: for class 0 the base falls from 693 to 589.
    const int64_t load = static_cast<int64_t>(s->load) * 614 / s->capacity;
    const int64_t base = ((4096 - load) * kClassSpeed[s->shipClass & 3]) >> 12;
    // Hull damage counts only between two limits: from about 80 percent of the hull upwards the
    // factor stays at 256, and below about 30 percent it stays at 166. An empty class 0 ship with
    // a whole hull gets 256 * 693 / 1024 = 173.
    const int64_t h = std::clamp<int64_t>(static_cast<int64_t>(s->hull) * 179 / s->maxHull + 113, 166, 256);
    int64_t v = (h * base) >> 10;
    // The captain's skills[0] adds its share of 2550, so a value of 255 makes the ship a tenth
    // faster: 173 becomes 190.
    if (s->HasCaptain(ships) && !ships.IsPersonFree(s->captain))
        v = v * (ships.GetPerson(s->captain)->skills[0] + 2550) / 2550;
    return static_cast<uint32_t>(std::max<int64_t>(v, 0));
}

} // namespace velmora
