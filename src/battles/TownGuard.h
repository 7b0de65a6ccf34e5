#pragma once
// A town's guard and siege record: the territorial prince's goodwill toward
// the town, the goods he wants, the merchants' standing requests and supply
// contracts with him, and the besieging army when one lies before the town.
//
// The world keeps one record per town, in a parallel array that it creates,
// grows, saves and loads with the towns. Here is the record's own arithmetic;
// the steps that read the towns, offices, merchants and letters take the
// game state (rules/TownGuardDay.cpp, rules/PrinceCommands.cpp).
//
// Goodwill counts in levels of 4096. Raises stop at kGoodwillTop; a value
// set above it (a town without human residents starts there) is never
// raised, only lowered day by day.

#include "battles/Fuerst.h"
#include "common/Archive.h"
#include "common/ByteStream.h"
#include "common/Goods.h"
#include "world/WorldLimits.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

inline constexpr uint16_t kGoodwillTop = 0x4FFF;
inline constexpr uint16_t kGoodwillStart = 0x3FFF;
inline constexpr uint16_t kGoodwillLevel = 4096;
// What an unmet request or an undelivered contract costs; never below 1.
inline constexpr uint16_t kGoodwillPenalty = 410;
inline constexpr uint8_t kNoWantedGood = 255;
inline constexpr uint8_t kWantedGoodCount = 4;
inline constexpr uint8_t kMaxWantLevel = 3;
// The tribute countdown of a town where no human merchant lives.
inline constexpr uint8_t kNoResidentCountdown = 255;
inline constexpr uint8_t kTributeWeeks = 12;
// A standing request runs six counted servings; its delivery count holds
// this while the first serving is still to be skipped.
inline constexpr uint8_t kRequestServings = 6;
inline constexpr uint8_t kSkipFirstServing = 255;
inline constexpr uint8_t kNoBesiegedTown = 255;
// The most requests or contracts one record holds: their counts are saved
// as one byte.
inline constexpr size_t kMaxGuardListSize = 255;

// A merchant's standing delivery to the prince.
struct CPrinceRequest {
    static constexpr size_t kSaveSize = 8;
    uint8_t good = 0;
    uint8_t servingsLeft = kRequestServings;
    uint8_t deliveries = 0;
    uint8_t merchant = 0;
    uint16_t amount = 0; // loads or barrels per serving
    uint16_t price = 0;  // per load or barrel

    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U8(good);
        ar.U8(servingsLeft);
        ar.U8(deliveries);
        ar.U8(merchant);
        ar.U16(amount);
        ar.U16(price);
    }
    bool operator==(const CPrinceRequest&) const = default;
};

// Goods a merchant supplies for the prince's siege of a town. It stays with
// the guard of the merchant's home town, not with the besieged town's.
struct CSupplyContract {
    static constexpr size_t kSaveSize = 16;
    uint8_t timber = 0; // loads
    uint8_t grain = 0;  // loads
    uint8_t tools = 0;  // barrels
    uint8_t pitch = 0;  // barrels
    uint8_t beer = 0;   // barrels
    uint8_t merchant = 0;
    uint8_t besiegedTown = kNoBesiegedTown;
    uint8_t accepted = 0;
    uint8_t delivered = 0;
    uint8_t siegeBonus = 0; // the siege ended in the prince's favour
    uint32_t dueTick = 0;

    // The goods at base prices, truncated.
    int64_t Value() const;

    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U8(timber);
        ar.U8(grain);
        ar.U8(tools);
        ar.U8(pitch);
        ar.U8(beer);
        ar.U8(merchant);
        ar.U8(besiegedTown);
        ar.U8(accepted);
        ar.U8(delivered);
        ar.U8(siegeBonus);
        ar.Reserved(2);
        ar.U32(dueTick);
    }
    bool operator==(const CSupplyContract&) const = default;
};

class CTownGuard {
public:
    CTownGuard() { Clear(); }

    // World tick of the start of the day of the last plunder.
    uint32_t lastPlunder = 0;
    uint8_t town = 255;
    std::array<uint8_t, kWantedGoodCount> wantedGoods{};
    std::array<uint8_t, kWantedGoodCount> wantLevels{};
    uint16_t goodwill = kGoodwillStart;
    // 0, 1 or 2: 2 whenever a siege starts; the city gate sets and shows it.
    uint8_t stance = 2;
    // Weeks until the prince takes goods again; kNoResidentCountdown while
    // no human merchant lives in the town.
    uint8_t tributeCountdown = 0;
    // First to last; the contracts in order of due tick.
    std::vector<CPrinceRequest> requests;
    std::vector<CSupplyContract> contracts;
    // The army before the town; none once it has marched off.
    std::optional<CFuerst> army;

    // No wanted goods, no requests or contracts, no army.
    void Clear();

    // ---- The besieging army ----
    bool HasArmy() const { return army.has_value(); }
    bool IsSiegeActive() const { return army && army->IsActive(); }
    // The pitch, in 1/256 units, the defence would spend in a tick.
    int32_t GetArmyStrength() const {
        return army ? static_cast<int32_t>(army->GetAssaultValue() + army->GetGateValue()) : 0;
    }
    // The army's leave counters: 0 its withdrawal, 1 its holding of the
    // town; both 0 while it besieges and talks.
    uint16_t GetArmyLeaveCounter(int which) const {
        if (!army) return 0;
        return which == 0 ? army->withdrawalCountdown : army->holdingCountdown;
    }
    // The prince's own army, or plunderers.
    bool IsPrinceArmy() const { return army && army->princeArmy != 0; }
    // The town whose notice the town hall shows; kNoNoticeTown when none.
    static constexpr uint8_t kNoNoticeTown = 0xFF;
    uint8_t GetNoticeTown() const {
        // TODO: read the record's notice byte for the town hall.
        return kNoNoticeTown;
    }
    // An entry point of kind 3 of the town's wall, where a delivery for the
    // prince is handed over; kNoGate when the wall has none free.
    static constexpr uint8_t kNoGate = 255;
    uint8_t PickGate() const {
        // TODO: choose an entry point of kind 3 of the town's wall.
        return kNoGate;
    }

    // ---- Goodwill ----
    // A raise by `amount`, stopping at the top; nothing above it.
    void RaiseGoodwill(int64_t amount);
    // Raises to the top (a value above it stays).
    void RaiseGoodwillToTop();
    // An unmet promise: 410 less, never below 1.
    void LowerGoodwill();
    // Loads count five times a barrel; 1000 or more lift to the top.
    void AddGoodsCredit(int good, int64_t units);
    // The day's fall at the town's population, its tribute countdown and
    // the game's difficulty (0 gentle, 2 hard).
    static int32_t DailyFall(int32_t population, uint8_t countdown, uint8_t difficulty);

    // ---- Wanted goods ----
    // Chooses the four wanted goods from each good's want value (weapons
    // must come as 0): the highest above 255, the highest first; a choice
    // from no wanted goods keeps the best good even below that. A good
    // wanted again climbs a level, up to 3.
    void ChooseWantedGoods(const std::array<int64_t, kGoodsCount>& values);
    // One of the goods wanted at level 3, turning with the town and the
    // month; kNoWantedGood when none.
    uint8_t PickWantedGood(uint8_t month) const;

    // ---- Requests and contracts ----
    CPrinceRequest* FindRequest(uint8_t merchant);
    const CPrinceRequest* FindRequest(uint8_t merchant) const;
    // A new request goes first; false when the merchant has one or the list
    // is full.
    bool AddRequest(const CPrinceRequest& request);
    // Inserted before the first contract due no earlier; false when full.
    bool InsertContract(const CSupplyContract& contract);
    // The merchant's first accepted contract not yet delivered (null none).
    const CSupplyContract* FindActiveContract(uint8_t merchant) const;
    // The merchant's next accepted contract after `after` (from the first
    // when null); null when there is none.
    const CSupplyContract* NextContract(uint8_t merchant, const CSupplyContract* after) const;
    // Marks every contract for a siege of `besieged` as ended in the
    // prince's favour.
    void MarkSiegeBonus(uint8_t besieged);

    // ---- Save record ----
    // Last plunder, town, goodwill, stance, countdown, the wanted goods with
    // their levels, the requests and the contracts each after a count byte,
    // then the army's byte and, when it is 1, the army's block. Reading
    // fails on a list or an army that runs past the image, a bad good or
    // town, contracts out of due order and a damaged army. Saves of version
    // 86 and below hold only an army per town, which carries the guard's
    // last plunder, goodwill and stance. The army's tiles, wall pieces and
    // guns are worked out again from the town (rules/SiegeArmy.h).
    template <class Archive> void ReadWrite(Archive& ar);
    size_t GetSaveSize() const { return FieldsSize(*this, kSaveVersion); }
    void Save(ByteWriter& w) const { SaveFields(*this, w, kSaveVersion); }
    // Reads the record of the town the world gave; on failure `error` says
    // why and the record is left as it was.
    bool Load(ByteReader& r, uint32_t version, std::string* error = nullptr);

    bool operator==(const CTownGuard&) const = default;

    static constexpr uint32_t kVersionGuardRecord = 87;

private:
    bool ContractsInOrder() const;
};

// The contract goods as a letter lists them: beer, tools, timber, pitch and
// grain that are not 0, with their units, the last two joined by " y ".
std::string FormatGoodsAmountList(int beer, int tools, int timber, int pitch, int grain);

template <class Archive> void CTownGuard::ReadWrite(Archive& ar) {
    if (ar.version < kVersionGuardRecord) {
        // Old saves kept an army for every town and the guard's figures in it.
        if constexpr (Archive::kReading) army.emplace();
        if (army) army->ReadWrite(ar, lastPlunder, goodwill, stance);
        return;
    }
    ar.U32(lastPlunder);
    ar.U8(town);
    ar.U16(goodwill);
    ar.U8(stance);
    ar.U8(tributeCountdown);
    for (size_t i = 0; i < kWantedGoodCount; ++i) {
        ar.U8(wantedGoods[i]);
        ar.U8(wantLevels[i]);
    }
    uint8_t n = static_cast<uint8_t>(requests.size());
    ar.U8(n);
    if constexpr (Archive::kReading) {
        if (!ar.Ok() || size_t{n} * CPrinceRequest::kSaveSize > ar.Reader().Remaining()) return ar.Fail();
        requests.assign(n, CPrinceRequest{});
    }
    for (CPrinceRequest& q : requests) q.ReadWrite(ar);
    uint8_t m = static_cast<uint8_t>(contracts.size());
    ar.U8(m);
    if constexpr (Archive::kReading) {
        if (!ar.Ok() || size_t{m} * CSupplyContract::kSaveSize > ar.Reader().Remaining()) return ar.Fail();
        contracts.assign(m, CSupplyContract{});
    }
    for (CSupplyContract& c : contracts) c.ReadWrite(ar);
    uint8_t hasArmy = HasArmy() ? 1 : 0;
    ar.U8(hasArmy);
    if constexpr (Archive::kReading) {
        if (!ar.Ok() || hasArmy > 1) return ar.Fail();
        if (hasArmy) army.emplace();
    }
    if (army) {
        uint32_t oldPlunder = 0;
        uint16_t oldGoodwill = 0;
        uint8_t oldStance = 0;
        army->ReadWrite(ar, oldPlunder, oldGoodwill, oldStance);
    }
    if constexpr (Archive::kReading) {
        for (const CPrinceRequest& q : requests)
            if (q.good >= kTradeGoodsCount) return ar.Fail();
        for (const CSupplyContract& c : contracts)
            if (c.besiegedTown != kNoBesiegedTown && c.besiegedTown >= kMaxTowns) return ar.Fail();
        if (!ContractsInOrder()) return ar.Fail();
    }
}

} // namespace velmora
