#pragma once
// The battles' commands, each a struct of its fields (their handlers in
// BattleCommands.cpp, BattleOrderCommands.cpp, SeaBattleCommands.cpp and
// CaptureCommand.cpp), and the game's speed while a person steers a battle:
// the game runs at one tick per 3375 ms then, so that his battle runs in
// real time, and at its normal speed again once no person steers one.

#include "sim/CommandFields.h"

#include <cstdint>

namespace velmora {

class CGameState;
class CSeaBattle;

// On the host (or whatever `force` says): asks for the slow time mode while
// some battle is attended.
void SlowForWatchedBattle(CGameState& state, bool force);
// On the host (or with `force`): asks for the normal time mode when every
// battle is unattended, or none runs.
void ResumeSpeed(CGameState& state, bool force);

// After a step of the battle: the local person's move order goes out again
// for his selected ships, as long as it is pending at this machine
// (BattleOrderCommands.cpp).
void RepeatMoveOrder(CGameState& state, const CSeaBattle& battle);

// One order command covers this many actor slots, in two masks of 32.
inline constexpr uint32_t kOrderGroupSlots = 64;
inline constexpr uint32_t kOrderMaskSlots = 32;
// The highest sail level a ship can be ordered to.
inline constexpr uint8_t kHighestOrderedSails = 4;

} // namespace velmora

namespace velmora::cmd {

// --- The orders of a person who steers his ships in a battle
// (BattleOrderCommands.cpp). Each names the battle, a group of 64 actor
// slots and two masks of the group's ordered actors: `low` for its first
// 32 slots, `high` for the rest.

// Fire at once; `force` fires whatever the reload says.
struct FireBroadsides {
    static constexpr GameCommandId kId = kFireBroadsides;
    uint8_t battle = 0;
    uint8_t force = 0;
    uint8_t group = 0;
    uint32_t high = 0;
    uint32_t low = 0;
    void Fields(CCommandBytes& f) { f(battle, force, group).At(4)(high, low); }
    bool operator==(const FireBroadsides&) const = default;
};

// Attack an actor of the battle, or in an attack on a town one of its four
// guns (-2 - gun).
struct OrderAttack {
    static constexpr GameCommandId kId = kOrderAttack;
    uint8_t battle = 0;
    uint8_t group = 0;
    int16_t target = 0;
    uint32_t high = 0;
    uint32_t low = 0;
    void Fields(CCommandBytes& f) { f(battle, group, target, high, low); }
    bool operator==(const OrderAttack&) const = default;
};

// Sail to a point of the battle's area.
struct OrderMove {
    static constexpr GameCommandId kId = kOrderMove;
    uint8_t battle = 0;
    uint8_t group = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint32_t high = 0;
    uint32_t low = 0;
    void Fields(CCommandBytes& f) { f(battle, group, x, y).At(8)(high, low); }
    bool operator==(const OrderMove&) const = default;
};

// Board the enemy (`board` 0 calls it off), to take his ship (`capture`)
// or to plunder it.
struct OrderBoard {
    static constexpr GameCommandId kId = kOrderBoard;
    uint8_t battle = 0;
    uint8_t board = 0;
    uint8_t capture = 0;
    uint8_t group = 0;
    uint32_t high = 0;
    uint32_t low = 0;
    void Fields(CCommandBytes& f) { f(battle, board, capture, group, high, low); }
    bool operator==(const OrderBoard&) const = default;
};

// Set the sails, 0 to kHighestOrderedSails.
struct OrderSails {
    static constexpr GameCommandId kId = kOrderSails;
    uint8_t battle = 0;
    uint8_t level = 0;
    uint8_t group = 0;
    uint32_t high = 0;
    uint32_t low = 0;
    void Fields(CCommandBytes& f) { f(battle, level, group).At(4)(high, low); }
    bool operator==(const OrderSails&) const = default;
};

// Strike the flag.
struct OrderStrike {
    static constexpr GameCommandId kId = kOrderStrike;
    uint8_t battle = 0;
    uint8_t group = 0;
    uint32_t high = 0;
    uint32_t low = 0;
    void Fields(CCommandBytes& f) { f(battle, group).At(4)(high, low); }
    bool operator==(const OrderStrike&) const = default;
};

// Flee (`flee` 1) or stop fleeing (0).
struct OrderFlee {
    static constexpr GameCommandId kId = kOrderFlee;
    uint8_t battle = 0;
    uint8_t flee = 0;
    uint8_t group = 0;
    uint32_t high = 0;
    uint32_t low = 0;
    void Fields(CCommandBytes& f) { f(battle, flee, group).At(4)(high, low); }
    bool operator==(const OrderFlee&) const = default;
};

// The merchant ends a battle the enemy no longer fights.
struct EndBattle {
    static constexpr GameCommandId kId = kEndBattle;
    int32_t battle = 0;
    uint8_t merchant = 0;
    void Fields(CCommandBytes& f) { f(battle, merchant); }
    bool operator==(const EndBattle&) const = default;
};

// --- The question of a sea battle (SeaBattleCommands.cpp).

// The merchant answers whether he steers his ships himself (`automatic`
// 0) or leaves the battle to run by itself.
struct BattleDecision {
    static constexpr GameCommandId kId = kBattleDecision;
    int32_t battle = 0;
    int32_t merchant = 0;
    int32_t automatic = 0;
    void Fields(CCommandBytes& f) { f(battle, merchant, automatic); }
    bool operator==(const BattleDecision&) const = default;
};

// A ship on the open sea attacks another.
struct AttackShip {
    static constexpr GameCommandId kId = kAttackShip;
    int32_t attacker = 0;
    int32_t target = 0;
    void Fields(CCommandBytes& f) { f(attacker, target); }
    bool operator==(const AttackShip&) const = default;
};

// A machine's count of its player's ships that saw the attack.
struct BattleWitnesses {
    static constexpr GameCommandId kId = kBattleWitnesses;
    int32_t battle = 0;
    int32_t ships = 0;
    void Fields(CCommandBytes& f) { f(battle, ships); }
    bool operator==(const BattleWitnesses&) const = default;
};

// --- A ship taken in a boarding fight goes over to the winner's owner
// (CaptureCommand.cpp; the host's).
struct CaptureShip {
    static constexpr GameCommandId kId = kCaptureShip;
    int32_t winner = 0;
    int32_t taken = 0;
    void Fields(CCommandBytes& f) { f(winner, taken); }
    bool operator==(const CaptureShip&) const = default;
};

// --- The battle clock's step: every started battle runs `steps` steps
// (BattleCommands.cpp; the host's).
struct BattleTimeStep {
    static constexpr GameCommandId kId = kBattleTimeStep;
    int32_t steps = 0;
    void Fields(CCommandBytes& f) { f(steps); }
    bool operator==(const BattleTimeStep&) const = default;
};

} // namespace velmora::cmd
