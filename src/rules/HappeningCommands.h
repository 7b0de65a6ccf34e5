#pragma once
// The commands that carry the world's happenings (HappeningCommands.cpp):
// the values one machine drew, sent so that every machine schedules the same
// event. Where an event keeps the command's bytes as its own, the struct
// names every byte it keeps.

#include "sim/CommandFields.h"

#include <array>
#include <cstdint>

namespace velmora::cmd {

// The wedding day a player chose in answer to the broker's candidate: the
// day, the bride as the wedding event keeps her, and the merchant.
struct FixWeddingDate {
    static constexpr GameCommandId kId = kFixWeddingDate;
    uint32_t dueTick = 0;
    uint16_t ageDays = 0;
    uint8_t dowryGoods = 0;
    uint8_t traitA = 0;
    uint8_t firstName = 0;
    uint8_t familyName = 0;
    uint8_t town = 0;
    uint8_t standing = 0;
    uint8_t traitB = 0;
    uint8_t merchant = 0;
    void Fields(CCommandBytes& f) {
        f(dueTick, ageDays, dowryGoods, traitA, firstName, familyName, town, standing, traitB, merchant);
    }
    bool operator==(const FixWeddingDate&) const = default;
};

// A festival a merchant gives in a town on a day, at a cost (0 only when
// the host draws one for a computer merchant).
struct HoldFestival {
    static constexpr GameCommandId kId = kHoldFestival;
    uint32_t merchant = 0;
    uint32_t dueTick = 0;
    uint32_t town = 0;
    int32_t cost = 0;
    void Fields(CCommandBytes& f) { f(merchant, dueTick, town, cost); }
    bool operator==(const HoldFestival&) const = default;
};

// Thieves at an office: six goods (255 none), the office's owner and town,
// six amounts in trade units and the delay. The theft event keeps all 16
// bytes.
struct ScheduleBurglary {
    static constexpr GameCommandId kId = kScheduleBurglary;
    std::array<uint8_t, 6> goods{};
    uint8_t owner = 0;
    uint8_t town = 0;
    std::array<uint8_t, 6> amounts{};
    uint16_t delay = 0;
    void Fields(CCommandBytes& f) {
        for (uint8_t& g : goods) f(g);
        f(owner, town);
        for (uint8_t& a : amounts) f(a);
        f(delay);
    }
    bool operator==(const ScheduleBurglary&) const = default;
};

// The informants' taverns: eight (town, place) pairs; a town past the
// game's is a pair not used.
struct SetFeaturedGoods {
    static constexpr GameCommandId kId = kSetFeaturedGoods;
    static constexpr size_t kPairs = 8;
    std::array<uint8_t, kPairs> town{};
    std::array<uint8_t, kPairs> place{};
    void Fields(CCommandBytes& f) {
        for (size_t k = 0; k < kPairs; ++k) f(town[k], place[k]);
    }
    bool operator==(const SetFeaturedGoods&) const = default;
};

// A traveller waiting in a tavern of `from` to reach `to` by `untilTick`,
// for a fare (the town keeps its low 16 bits).
struct AddTraveller {
    static constexpr GameCommandId kId = kAddTraveller;
    uint32_t from = 0;
    uint32_t to = 0;
    uint32_t untilTick = 0;
    uint32_t fare = 0;
    void Fields(CCommandBytes& f) { f(from, to, untilTick, fare); }
    bool operator==(const AddTraveller&) const = default;
};

// One of a town's six money lender entries (three offers, three requests)
// and the six bytes it holds.
struct SetCreditOffer {
    static constexpr GameCommandId kId = kSetCreditOffer;
    std::array<uint8_t, 6> bytes{};
    uint8_t town = 0;
    uint8_t entryByte = 0;
    // The entry: the low three bits of its byte.
    uint32_t Entry() const { return entryByte & 7u; }
    void Fields(CCommandBytes& f) {
        for (uint8_t& b : bytes) f(b);
        f.At(12)(town, entryByte);
    }
    bool operator==(const SetCreditOffer&) const = default;
};

// A plague in a town: the four step delays, its end, the deaths and the
// limit of the day, the day of the year it breaks out. The plague's event
// keeps all 16 bytes.
struct StartPlague {
    static constexpr GameCommandId kId = kStartPlague;
    std::array<uint8_t, 4> delays{};
    uint32_t endTick = 0;
    uint16_t deathsToday = 0;
    uint16_t limitToday = 0;
    uint16_t startDay = 0;
    uint16_t town = 0;
    void Fields(CCommandBytes& f) {
        for (uint8_t& d : delays) f(d);
        f(endTick, deathsToday, limitToday, startDay, town);
    }
    bool operator==(const StartPlague&) const = default;
};

// A fire: when it starts, how much has burnt, its limit, the cell and the
// town. The fire's event keeps all 16 bytes.
struct StartFire {
    static constexpr GameCommandId kId = kStartFire;
    uint32_t startTick = 0;
    uint16_t setAlight = 0;
    uint16_t limit = 0;
    uint8_t row = 0;
    uint8_t col = 0;
    uint8_t town = 0;
    uint8_t spare = 0;
    uint32_t spareTail = 0;
    void Fields(CCommandBytes& f) { f(startTick, setAlight, limit, row, col, town, spare, spareTail); }
    bool operator==(const StartFire&) const = default;
};

// Ice closes up to three towns (a value past the towns names none) until
// the thaw.
struct FreezeTowns {
    static constexpr GameCommandId kId = kFreezeTowns;
    std::array<uint32_t, 3> towns{};
    uint32_t thawTick = 0;
    void Fields(CCommandBytes& f) { f(towns[0], towns[1], towns[2], thawTick); }
    bool operator==(const FreezeTowns&) const = default;
};

// The two values drawn for the trial of the accusation at an event index
// (the trial keeps the low 16 bits of each).
struct SetAccusationDraw {
    static constexpr GameCommandId kId = kSetAccusationDraw;
    int32_t accusation = 0;
    uint32_t drawA = 0;
    uint32_t drawB = 0;
    void Fields(CCommandBytes& f) { f(accusation, drawA, drawB); }
    bool operator==(const SetAccusationDraw&) const = default;
};

// An accusation against a merchant: the charge, the delay until it comes
// before the court, and the town.
struct Accuse {
    static constexpr GameCommandId kId = kAccuse;
    uint32_t merchant = 0;
    uint8_t charge = 0;
    int32_t delay = 0;
    uint8_t town = 0;
    void Fields(CCommandBytes& f) { f(merchant).At(4)(charge).At(8)(delay, town); }
    bool operator==(const Accuse&) const = default;
};

// A pirate a mission asks for: the ship he appears near (none: the default
// point), his names, the mission's event, the variable his identity goes
// to, his kind, his home town and strength.
struct SpawnMissionPirate {
    static constexpr GameCommandId kId = kSpawnMissionPirate;
    uint16_t nearShip = 0;
    uint8_t firstName = 0;
    uint8_t familyName = 0;
    uint16_t mission = 0;
    uint8_t variable = 0;
    uint8_t kind = 0;
    uint8_t town = 0;
    uint8_t strength = 0;
    void Fields(CCommandBytes& f) { f(nearShip, firstName, familyName, mission, variable, kind, town, strength); }
    bool operator==(const SpawnMissionPirate&) const = default;
};

// The pepper ship's next landing: when, how much and where (255: no town).
struct SchedulePepper {
    static constexpr GameCommandId kId = kSchedulePepper;
    uint32_t dueTick = 0;
    int32_t amount = 0;
    uint8_t town = 0;
    void Fields(CCommandBytes& f) { f(dueTick, amount, town); }
    bool operator==(const SchedulePepper&) const = default;
};

// A grievance for the league's diet: when it is heard, the accused town,
// the grievance's kind and two words of it (the names of the accused, or a
// grievance's value), the motion, the speaker's names, town, standing and
// rank. The diet's event keeps all but the due tick.
struct ScheduleLeagueReason {
    static constexpr GameCommandId kId = kScheduleLeagueReason;
    uint32_t dueTick = 0;
    uint8_t accusedTown = 0;
    uint8_t kind = 0;
    uint8_t detailA = 0;
    uint8_t detailB = 0;
    uint8_t motion = 0;
    uint8_t speakerFirst = 0;
    uint8_t speakerFamily = 0;
    uint8_t speakerTown = 0;
    uint8_t standing = 0;
    uint8_t rank = 0;
    void Fields(CCommandBytes& f) {
        f(dueTick, accusedTown, kind, detailA, detailB);
        f(motion, speakerFirst, speakerFamily, speakerTown, standing, rank);
    }
    bool operator==(const ScheduleLeagueReason&) const = default;
};

// The tax after a siege: its base and the four values of the siege's end
// the chronicle tells (in the order they lie in the record).
struct LevySiegeTax {
    static constexpr GameCommandId kId = kLevySiegeTax;
    int32_t base = 0;
    uint16_t end1 = 0;
    uint16_t end2 = 0;
    uint16_t end0 = 0;
    uint16_t end3 = 0;
    uint8_t town = 0;
    void Fields(CCommandBytes& f) { f(base, end1, end2, end0, end3, town); }
    bool operator==(const LevySiegeTax&) const = default;
};

} // namespace velmora::cmd
