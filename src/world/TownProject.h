#pragma once
// A town's donation fund and its three-stage church project. Merchants fill
// the fund with money for the town's poor and pay for the stages of the
// church; the town completes each paid stage with building materials from its
// own market. The church screens show the fund's level and the project's
// status; commands 48, 49 and 50 carry the merchants' gifts.
//
// The operations take the game's difficulty level (the world's start level)
// and the giver's purse explicitly, so that the rules read the same from a
// command handler, a test or the church screen.

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "common/Goods.h"
#include "world/WorldLimits.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmora {

// The giver's side of a gift: his cash and the running total of his donations
// (the merchant's `accounts` entry 15).
struct ProjectPurse {
    int32_t& cash;
    int32_t& donations;
};

class CTownProject {
public:
    static constexpr size_t kSaveSize = 16;
    static constexpr uint8_t kFinished = 3;
    static constexpr int kMaterials = 3;
    // The materials a stage needs, in this order, and their goods.
    static constexpr std::array<int, kMaterials> kMaterialGoods = {11, 12, 19}; // timber, tools, bricks
    // The food a merchant may give (command 48), in the order of its amounts.
    static constexpr std::array<int, 5> kFoodGoods = {0, 3, 2, 1, 7}; // grain, beer, fish, meat, wine
    // The fund starts losing its money after this many days of nothing.
    static constexpr int32_t kDailyFundLoss = 100;
    // After a finished stage the next one takes no payments for this long.
    static constexpr int32_t kRestDays = 100;

    int32_t fund = 0;
    int32_t stageMoney = 0;
    int32_t daysSinceStage = 255;
    std::array<uint8_t, kMaterials> delivered{}; // loads of timber, barrels of tools, loads of bricks
    uint8_t stage = 0;                            // 0..2 running, 3 finished

    void Init() { *this = CTownProject{}; }

    static int32_t StageMoney(uint8_t stage, int difficulty);
    static uint8_t StageMaterial(uint8_t stage, int material);
    // The fund holds at most FundLimit - 1.
    static int32_t FundLimit(int difficulty) { return 12000 * (difficulty + 1); }

    bool IsFinished() const { return stage >= kFinished; }
    bool StagePaid(int difficulty) const { return !IsFinished() && stageMoney >= StageMoney(stage, difficulty); }

    // Command 50: money (capped at the giver's cash) goes into the fund; all
    // of it is paid, but above the fund's limit it does not count. Returns
    // the money that counts for the giver's reputation.
    int32_t Donate(ProjectPurse purse, int32_t money, int difficulty);
    // Command 49: money towards the current stage. Refused (nothing paid)
    // when the project is finished, the stage is paid, or within the rest
    // days after a finished stage. Returns the money that counts.
    int32_t PayStage(ProjectPurse purse, int32_t money, int difficulty);

    int GetDonationLevel(int difficulty) const; // 0..5
    // 5 finished, 4 resting or the cathedral under construction, 3 paid,
    // else the paid third 0..2.
    int GetStatus(int difficulty, bool cathedralUnderConstruction) const;
    int GetMoneyState(int difficulty) const; // -1..2

    // The day: the fund shrinks, and a paid stage takes its materials from
    // the town's market (only what the market holds above half its first
    // threshold). Returns true when the stage was completed today; the town
    // then builds the next stage of its church.
    bool DailyUpdate(std::array<int32_t, kGoodsCount>& townStock, const std::array<int32_t, kGoodsCount>& firstThreshold,
                     int difficulty);

    // Saves of versions 12 to 48 hold four more bytes before the last four.
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.I32(fund);
        ar.I32(stageMoney);
        ar.I32(daysSinceStage);
        if (ar.version >= 12 && ar.version <= 48) ar.Reserved(4);
        for (uint8_t& v : delivered) ar.U8(v);
        ar.U8(stage);
        if constexpr (Archive::kReading) KeepInRange();
    }
    // The game keeps the money and the days at or above 0 and far below
    // this; a save's are brought inside, so that the day's counts cannot run
    // over.
    void KeepInRange() {
        constexpr int32_t kMost = 1 << 28;
        fund = std::clamp(fund, 0, kMost);
        stageMoney = std::clamp(stageMoney, 0, kMost);
        daysSinceStage = std::clamp(daysSinceStage, 0, kMost);
    }
    void Save(ByteWriter& w) const { SaveFields(*this, w, kSaveVersion); }
    bool Load(ByteReader& r, uint32_t version) { return LoadFields(*this, r, version); }
};

class CWorld;
class CShipManager;
class CPriceModel;

// The church commands as a merchant gives: command 50 fills the town's fund,
// command 49 pays towards the church's current stage. The money comes from
// the merchant's cash and is booked among his other payments; what counts
// raises his reputation in the town. False, and nothing changes, when the
// merchant or the town is not in the world.
bool DonateToTownFund(CWorld& world, uint16_t merchant, uint8_t town, int32_t money);
bool PayChurchStage(CWorld& world, uint16_t merchant, uint8_t town, int32_t money);
// Command 48: food for the town's poor, in loads or barrels of grain, beer,
// fish, meat and wine (the order of `kFoodGoods`). Taken from the merchant's
// office in the town, then from his ships lying there, ship by ship, in whole
// units; the goods leave the game. A gift of weight 10 or more raises his
// reputation by its value at the town's sale prices; 50 or more draws a wave
// of immigrants. The weight is held to the gift's value / 8. True when
// everything asked was found.
bool ContributeGoods(CWorld& world, CShipManager& ships, const CPriceModel& prices, uint16_t merchant, uint8_t town,
                     uint8_t share, const std::array<uint16_t, CTownProject::kFoodGoods.size()>& amounts);
// The project's day in a town: the fund shrinks, a paid stage takes its
// materials from the market, and a completed stage has the town build the
// next stage of its cathedral.
void RunTownProjectDay(CWorld& world, uint8_t town);

// Takes up to `wanted` trade units of a good from a store: exactly what is
// asked when the store holds more, else all its whole units (a part unit
// stays behind). Returns the internal units taken.
int32_t TakeWholeUnits(int32_t& store, int32_t wanted, int32_t unit);

} // namespace velmora
