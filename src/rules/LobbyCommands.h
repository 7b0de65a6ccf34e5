#pragma once
// The lobby's commands (LobbyCommands.cpp): each player's slot entry and
// chat, the host's mask of taken slots and the merchants of a saved game's
// slots.

#include "sim/CommandFields.h"
#include "sim/LobbyTable.h"

#include <array>
#include <cstdint>
#include <string>

namespace velmora::cmd {

// A piece of a slot's entry: the slot, its home town with the ready bit
// (0x80) above it, whether the player plays a man, where in the name the
// piece goes, and the piece.
struct SetLobbySlotInfo {
    static constexpr GameCommandId kId = kSetLobbySlotInfo;
    static constexpr uint8_t kReadyBit = 0x80;
    uint8_t slot = 0;
    uint8_t townAndReady = 0;
    uint8_t male = 0;
    uint8_t nameOffset = 0;
    std::string name;
    void Fields(CCommandBytes& f) { f(slot, townAndReady, male, nameOffset).Text(name, CLobbyTable::kNamePiece); }
    uint8_t HomeTown() const { return townAndReady & static_cast<uint8_t>(~kReadyBit); }
    bool Ready() const { return (townAndReady & kReadyBit) != 0; }
    bool operator==(const SetLobbySlotInfo&) const = default;
};

// A piece of a chat line of the slot: its number in the line and its text;
// a piece shorter than a whole one ends the line.
struct AddChatLine {
    static constexpr GameCommandId kId = kAddChatLine;
    uint8_t slot = 0;
    uint8_t piece = 0;
    std::string text;
    void Fields(CCommandBytes& f) { f(slot, piece).Text(text, CLobbyTable::kChatPiece); }
    bool operator==(const AddChatLine&) const = default;
};

// The host's mask of taken slots; a kind of 1 ends the game for everyone.
struct SetLobbySlots {
    static constexpr GameCommandId kId = kSetLobbySlots;
    uint32_t mask = 0;
    int32_t kind = 0;
    void Fields(CCommandBytes& f) { f(mask, kind); }
    bool operator==(const SetLobbySlots&) const = default;
};

// A player leaves his slot.
struct ResetLobbySlot {
    static constexpr GameCommandId kId = kResetLobbySlot;
    int32_t slot = 0;
    void Fields(CCommandBytes& f) { f(slot); }
    bool operator==(const ResetLobbySlot&) const = default;
};

// The merchant of every slot of a saved game, 0xFF for none.
struct SetSlotMerchants {
    static constexpr GameCommandId kId = kSetSlotMerchants;
    static constexpr uint8_t kNone = 0xFF;
    std::array<uint8_t, kSlotCount> merchants{};
    void Fields(CCommandBytes& f) {
        for (uint8_t& m : merchants) f(m);
    }
    bool operator==(const SetSlotMerchants&) const = default;
};

} // namespace velmora::cmd
