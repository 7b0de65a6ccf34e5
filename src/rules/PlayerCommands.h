#pragma once
// The players' own merchants and their names.

#include "sim/CommandFields.h"

#include <cstdint>
#include <string>

namespace velmora {

class CGameState;

namespace cmd {
struct CreatePlayerMerchant;
}

// The mark of a player's merchant whose seat nobody has taken (a loaded
// game's players until they choose theirs); the computer runs him meanwhile.
inline constexpr uint16_t kFreeSeat = 0x8000;

// What a player chose in the lobby: his home town and whether he plays a man.
struct PlayerLobbyChoice {
    uint8_t homeTown = 0;
    uint8_t male = 1;
};

// Command 167: a human player's merchant with his start money, person,
// office and ships in his home town; the merchant of the command's slot
// and, at that slot's machine, the local player. Gives his index, or
// 0xFFFF when none could be added.
uint16_t CreatePlayerMerchant(CGameState& state, const cmd::CreatePlayerMerchant& c);
// Points the merchant's names at user-name slot `slot` of the name lists,
// emptied; a slot beyond the user names leaves him his built-in names.
void ReserveCustomNames(CGameState& state, uint16_t merchant, uint32_t slot);

namespace cmd {

// A merchant of a loaded game taken by a slot's player.
struct ChooseSlotMerchant {
    static constexpr GameCommandId kId = kChooseSlotMerchant;
    int32_t slot = 0;
    int32_t merchant = 0;
    void Fields(CCommandBytes& f) { f(slot, merchant); }
    bool operator==(const ChooseSlotMerchant&) const = default;
};

// A player's merchant for a slot: the start setting (0 gives his last ship
// weapons), his home town, the start money's index (0..2), his ships, whether
// he is a man (read signed: above zero), his birthday, a drawn word for his
// traits and the reputation level.
struct CreatePlayerMerchant {
    static constexpr GameCommandId kId = kCreatePlayerMerchant;
    int32_t slot = 0;
    uint8_t setting = 0;
    uint8_t home = 0;
    uint8_t money = 0;
    uint8_t ships = 0;
    int8_t male = 0;
    uint8_t birthDay = 0;
    uint16_t draw = 0;
    uint8_t reputation = 0;
    void Fields(CCommandBytes& f) { f(slot, setting, home, money, ships, male, birthDay, draw, reputation); }
    bool operator==(const CreatePlayerMerchant&) const = default;
};

// The host's word that every machine make its own player's merchant: the
// start money's index, the ships, the start setting and the reputation
// level, a byte of each argument.
struct StartPlayerMerchant {
    static constexpr GameCommandId kId = kStartPlayerMerchant;
    uint8_t money = 0;
    uint8_t ships = 0;
    uint8_t setting = 0;
    uint8_t reputation = 0;
    void Fields(CCommandBytes& f) { f(money).At(4)(ships).At(8)(setting).At(12)(reputation); }
    bool operator==(const StartPlayerMerchant&) const = default;
};

// A piece of 12 characters of a merchant's typed name and where in the name
// it lies.
struct NamePiece {
    static constexpr size_t kPiece = 12;
    uint16_t merchant = 0;
    uint16_t offset = 0;
    std::string piece;
    void Fields(CCommandBytes& f) { f(merchant, offset).Text(piece, kPiece); }
    bool operator==(const NamePiece&) const = default;
};
struct AppendFirstName : NamePiece {
    static constexpr GameCommandId kId = kAppendFirstName;
};
struct AppendFamilyName : NamePiece {
    static constexpr GameCommandId kId = kAppendFamilyName;
};

// The merchant's names point at a user-name slot (the merchant's low byte).
struct RegisterCustomNames {
    static constexpr GameCommandId kId = kRegisterCustomNames;
    int32_t merchant = 0;
    void Fields(CCommandBytes& f) { f(merchant); }
    uint32_t NameSlot() const { return static_cast<uint32_t>(merchant) & 0xFF; }
    bool operator==(const RegisterCustomNames&) const = default;
};

} // namespace cmd

} // namespace velmora
