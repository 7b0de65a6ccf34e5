#pragma once
// What the developer's window changes in the game it watches. A step is a
// record like any command (message kDebugStep) so that it runs in the
// session's loop between two passes, never inside a tick; its check refuses
// it in network games, where it would make this machine's game differ from
// its peers', and wherever an index it names is out of range.

#include "sim/CommandFields.h"
#include "sim/GameCommand.h"

#include <cstdint>
#include <utility>

namespace velmora {

class CGameState;

enum class DebugStepKind : uint16_t {
    // Every office recounts its buildings (the window's business check).
    kRecountOffices = 0,
    // A town's classes live well: a living quality below 60 becomes 60.
    kGoodLiving = 1,
    // ... or badly: one of -19 or above becomes -20.
    kPoorLiving = 2,
    // The town's harbour freezes, or thaws.
    kToggleIce = 3,
    // A new captain waits in the town's tavern.
    kTavernCaptain = 4,
    // The merchant receives a new ship in the town.
    kGiftShip = 5,
    // The town's ship weapons and cutlasses are filled up.
    kNewWeapons = 6,
    // A new treasure map letter for the merchant about the town: `value`
    // the letter's piece number, `extra` the treasure spot (0..99).
    kTreasureMap = 7,
    // A recruiter's first letter for the merchant. The draws come in the
    // step and the counts they fall into are taken here: `town` the town's,
    // `value` the male first names', `extra` the family names', `ship` the
    // fee's (3,000 to 8,000).
    kRecruiterLetter = 8,
    // The merchant becomes mayor of his home town and a candidate for the
    // alderman's office, well reputed there.
    kAldermanCandidate = 9,
    // The merchant becomes the league's alderman.
    kAlderman = 10,
    // The first pending event of mission `value` is due a day from now.
    kMissionForward = 11,
    // The merchant's reliability becomes 1000 (after the window made him
    // mayor).
    kReliable = 12,
    // The land route of the town and its partner is finished: the stables
    // of both begin and all but done, the route open.
    kFinishLandRoute = 13,
    // The town's wall is laid out if it has none, its planned pieces built
    // from materials made up for them, and the builders all but done.
    kFinishWall = 14,
    // The town's busy trades get a business each of the first office in
    // the town, and the town houses for the workers they bring.
    kAutoBuild = 15,
    // The town's fog comes, or goes.
    kToggleFog = 16,
};

// Command 70 carries this in its fourth argument when the developer's
// window makes its merchant mayor without his rank. Its handler takes it
// only in a game made by a program started with that window
// (`CGameSettings::debugGame`); the simulation's own appointments use
// kSettleMayorMarker.
inline constexpr int32_t kDebugMayorMarker = 0x44424D59;

namespace cmd {

struct DebugStep {
    static constexpr GameCommandId kId = kDebugStep;
    uint16_t kind = 0;
    uint16_t town = 0xFFFF;
    uint16_t merchant = 0xFFFF;
    uint16_t ship = 0xFFFF;
    int32_t value = 0;
    int32_t extra = 0;
    void Fields(CCommandBytes& f) { f(kind, town, merchant, ship, value, extra); }
    bool operator==(const DebugStep&) const = default;
};

} // namespace cmd

// Whether the step may run on this game: not a network game, a known kind,
// every index it names in range.
bool CheckDebugStep(const CGameState& state, const cmd::DebugStep& step);
// Runs the step when its check passes; otherwise nothing. True when it ran.
bool ExecuteDebugStep(CGameState& state, const cmd::DebugStep& step);

// The steps' bodies.
// Every office of every town, from the last town to the first, recounts its
// buildings, storage and businesses.
void DebugRecountOffices(CGameState& state);
void DebugSetLiving(CGameState& state, uint16_t town, bool good);
void DebugToggleIce(CGameState& state, uint16_t town);
// The fog is the world's mark in the town's weather byte, which the town
// view draws as fog; the day's move of the mark takes it on as usual.
void DebugToggleFog(CGameState& state, uint16_t town);
void DebugFinishLandRoute(CGameState& state, uint16_t town);
void DebugFinishWall(CGameState& state, uint16_t town);
// The businesses and houses of "Automatischer Bau"; the number of busy
// trades it found.
int DebugAutoBuild(CGameState& state, uint16_t town);
// The treasure spots of the window's map letters: five of their own, the
// rest those of the mission maps.
inline constexpr int kDebugTreasureSpots = 100;
std::pair<int32_t, int32_t> DebugTreasureSpot(uint32_t spot);

} // namespace velmora
