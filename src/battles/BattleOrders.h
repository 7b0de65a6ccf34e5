#pragma once
// The orders of a person who steers his ships in a shown battle. The
// screens never change a battle: every order is a command naming the
// battle, a group of 64 actor slots and two 32-bit masks of the ordered
// actors of that group, which every machine carries out at the same place
// of the same batch (their structs in rules/BattleCommands.h). The battle
// builds them here; the screen queues them.

#include "sim/CommandFields.h"
#include "sim/GameCommand.h"

#include <cstdint>
#include <vector>

namespace velmora {

// A frame's orders are dropped, not kept for later, while this many
// commands already wait to be sent.
inline constexpr uint32_t kMostWaitingOrders = 26;
// One order command covers this many actor slots, in two masks of 32.
inline constexpr uint32_t kOrderGroupSlots = 64;
inline constexpr uint32_t kOrderMaskSlots = 32;
// The highest sail level a ship can be ordered to.
inline constexpr uint8_t kHighestOrderedSails = 4;

// The battle buttons of the game screen in the order word: strike (bits 0
// enabled, 1 pressed, 2 some selected ship has struck), board for capture
// (4, 5, 6 mixed selection), board for plunder (8, 9, 10 mixed), flee (12,
// 13, 14 mixed); bit 15 shows the end-battle button instead of strike.
inline constexpr uint16_t kStrikeEnabled = 0x0001;
inline constexpr uint16_t kStrikePressed = 0x0002;
inline constexpr uint16_t kSomeStruck = 0x0004;
inline constexpr uint16_t kCaptureEnabled = 0x0010;
inline constexpr uint16_t kCapturePressed = 0x0020;
inline constexpr uint16_t kCaptureMixed = 0x0040;
inline constexpr uint16_t kPlunderEnabled = 0x0100;
inline constexpr uint16_t kPlunderPressed = 0x0200;
inline constexpr uint16_t kPlunderMixed = 0x0400;
inline constexpr uint16_t kFleeEnabled = 0x1000;
inline constexpr uint16_t kFleePressed = 0x2000;
inline constexpr uint16_t kFleeMixed = 0x4000;
inline constexpr uint16_t kEndBattleShown = 0x8000;

// The keys of a watched battle, each answered by the keyboard's key or keys
// for it: Space or numeric-keypad 0, Delete, Insert, Home, End, Page Up,
// Page Down.
enum class BattleKey : uint8_t { Broadside, Plunder, Capture, Flee, End, SailsUp, SailsDown };

// The orders of one frame.
struct BattleOrders {
    uint32_t localMerchant = 0xFFFF;
    // Commands already waiting in the outgoing block.
    uint32_t waiting = 0;
    std::vector<CGameCommand> commands;

    bool HasRoom() const { return waiting + commands.size() < kMostWaitingOrders; }
    void Queue(const CGameCommand& cmd) {
        if (HasRoom()) commands.push_back(cmd);
    }
    template <CommandStruct C> void Queue(const C& order) { Queue(ToCommand(order)); }
};

} // namespace velmora
