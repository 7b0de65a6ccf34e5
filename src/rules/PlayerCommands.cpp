// The players' own merchants: each human player's merchant is created at the
// start of a new game (167; in a network game every machine builds its own
// from 169), and the names the players typed follow in pieces (170, 171);
// 182 reserves a merchant's user-name slots.

#include "rules/Founding.h"
#include "rules/GameCommand.h"
#include "rules/MerchantDay.h"
#include "rules/MerchantDecide.h"
#include "rules/PlayerCommands.h"
#include "rules/Shipyard.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int32_t kStartMoney[3] = {30000, 10000, 1000};
// A human player's reputation factor by his choice.
constexpr float kHumanReputationFactor[3] = {1.3f, 1.0f, 0.7f};
// The least crew that sails a class.
constexpr uint16_t kClassMinCrew[4] = {5, 8, 10, 12};
constexpr uint32_t kMerchantEventDelay = 90 * kTicksPerDay;
// The armed ship is smaller by ten loads and carries four small weapons.
constexpr int32_t kArmedShipCapacityLoss = 20000;
constexpr int kArmedShipLevel = 2;
constexpr int kArmedShipWeapons = 4;
constexpr uint16_t kNameSlotsBelow = 12;
constexpr size_t kNamePiece = 12;
// A typed name longer than the name lists keep is cut before it is sent.
constexpr size_t kNamePieceLimit = 47;
constexpr uint32_t kPlayerAge = 21;
// A player's first crews sign on in good heart: the morale (the high byte
// of the supplies) they start with, so that his ships may sail at once.
constexpr int kStartMorale = 5;

// The home town and the male flag this machine's lobby slot shows; a town
// not yet chosen (or not of this world) is the first.
PlayerLobbyChoice LobbyChoice(const CGameState& state) {
    const int32_t own = state.seat.ownSlot;
    if (own < 0 || own >= kSlotCount) return {};
    const CLobbySlot& slot = state.lobby.slots[static_cast<size_t>(own)];
    PlayerLobbyChoice choice;
    choice.homeTown = slot.homeTown < state.world.GetTownCount() ? slot.homeTown : 0;
    choice.male = slot.male ? 1 : 0;
    return choice;
}

// A name the player typed, as pieces of `id` (170 or 171) for his merchant:
// twelve bytes a piece with the closing zero counted, a last piece only
// when it holds a character besides that zero.
void QueueNamePieces(CGameState& state, int32_t id, uint16_t merchant, std::string_view name) {
    std::string bytes(name.substr(0, kNamePieceLimit));
    bytes.push_back('\0');
    for (size_t offset = 0; offset < bytes.size(); offset += kNamePiece) {
        const std::string_view piece = std::string_view(bytes).substr(offset, kNamePiece);
        if (piece.size() < 2) break;
        cmd::NamePiece c{merchant, static_cast<uint16_t>(offset), std::string(piece)};
        state.outbox.push_back(id == kAppendFirstName ? ToCommand(cmd::AppendFirstName{c}) : ToCommand(cmd::AppendFamilyName{c}));
    }
}

// A new ship of `shipClass` for the merchant in his home town, its
// fit-out, crew and name.
void BuildStartShip(CGameState& state, uint16_t merchant, uint8_t home, int shipClass, bool armed) {
    uint16_t index = kNoIndex;
    CShip* s = state.ships.AllocShip(state.world, state.townTable, &index, home, ShipKind::InPort);
    if (!s) return;
    InitNewShip(*state.world.GetTown(home), *s, shipClass);
    if (armed) {
        s->level = kArmedShipLevel;
        s->capacity = std::max(0, s->capacity - kArmedShipCapacityLoss);
    }
    s->InitEquipment();
    if (armed) {
        int given = 0;
        for (int i = 0; i < kWeaponSlots && given < kArmedShipWeapons; i += 2)
            if (s->weapons[i] == kSlotEmpty) {
                s->weapons[i] = 0;
                ++given;
            }
    }
    s->RecountCargo();
    CMerchant& m = *state.world.GetMerchant(merchant);
    s->owner = static_cast<uint8_t>(merchant);
    s->nextOfOwner = m.firstShip;
    m.firstShip = index;
    s->hull = s->maxHull;
    s->town = home;
    state.ships.NameNewShip(*s);
    s->crew = kClassMinCrew[shipClass & 3];
    s->supplies = static_cast<int16_t>((s->supplies & 0xFF) | (kStartMorale << 8));
    // A new merchant's ship lies in his home port from the start.
    GameView().PlaceAtBerth(index);
}

// A name piece: the merchant in a1's low half, up to 12 characters in a2..a4.
template <class Piece> bool CheckNamePiece(const CGameState& state, const Piece& c, int32_t slot) {
    return IsMerchant(state, c.merchant) && SenderActsFor(state, slot, c.merchant);
}

void RunAppendFirstName(CGameState& state, const cmd::AppendFirstName& c) {
    const CMerchant& m = *state.world.GetMerchant(c.merchant);
    state.names.SetCustomName((m.isMale & 1) ? 0 : 1, m.firstNameIndex, c.piece);
}

void RunAppendFamilyName(CGameState& state, const cmd::AppendFamilyName& c) {
    const CMerchant& m = *state.world.GetMerchant(c.merchant);
    state.names.SetCustomName(2, m.familyNameIndex, c.piece);
}

// 182: human merchants and kind 1 only (bit 2 of the kind word clear).
bool CheckRegisterCustomNames(const CGameState& state, const cmd::RegisterCustomNames& c, int32_t slot) {
    if (!IsMerchant(state, c.merchant)) return false;
    if (state.world.GetMerchant(static_cast<uint16_t>(c.merchant))->computerFlags & 0x4) return false;
    return SenderActsFor(state, slot, static_cast<uint32_t>(c.merchant));
}

void RunRegisterCustomNames(CGameState& state, const cmd::RegisterCustomNames& c) {
    ReserveCustomNames(state, static_cast<uint16_t>(c.merchant), c.NameSlot());
}

// 167: the host may create any player's merchant (the hotseat lobby posts
// them all); a client only its own, so that no peer makes itself the local
// player of another machine. Players' merchants are made only while a new
// game is set up, between its world commands and the start (192): in play
// a 167 would hand its slot a second merchant with money, an office and
// ships. A slot gets one merchant, except the host's slot of a game at one
// machine, where every player of the hotseat lobby is made from slot 0.
bool CheckCreatePlayerMerchant(const CGameState& state, const cmd::CreatePlayerMerchant& c, int32_t slot) {
    if (state.world.setupPhase == 0 || state.world.GetTownCount() == 0) return false;
    if (c.slot < 0 || c.slot >= kSlotCount || c.money >= 3) return false;
    if (slot != kHostSlot && c.slot != slot) return false;
    const bool severalAtSlotZero = c.slot == kHostSlot && !state.seat.IsNetwork();
    return severalAtSlotZero || state.slotMerchant[static_cast<size_t>(c.slot)] == kNoSlotMerchant;
}

// At the machine whose player the new merchant is, the names its player
// typed in the lobby follow him to every machine.
void RunCreatePlayerMerchant(CGameState& state, const cmd::CreatePlayerMerchant& c) {
    const uint16_t merchant = CreatePlayerMerchant(state, c);
    if (merchant == kNoIndex || c.slot != state.seat.ownSlot || !state.seat.IsNetwork()) return;
    QueueNamePieces(state, kAppendFirstName, merchant, state.lobby.ownFirstName);
    QueueNamePieces(state, kAppendFamilyName, merchant, state.lobby.ownFamilyName);
}

// 169 follows the world commands of a new game; in play it would draw from
// the game's generator and answer with 167s that are refused.
bool CheckStartPlayerMerchant(const CGameState& state, const cmd::StartPlayerMerchant& c, int32_t) {
    return state.world.setupPhase != 0 && state.world.GetTownCount() > 0 && c.money < 3;
}

void RunStartPlayerMerchant(CGameState& state, const cmd::StartPlayerMerchant& c) {
    const PlayerLobbyChoice lobby = LobbyChoice(state);
    const uint8_t setting = c.setting;
    const auto birthDay = static_cast<uint8_t>(state.rand.Next() % 365);
    const auto draw = static_cast<uint16_t>(state.rand.Next());
    state.world.startLevel = static_cast<uint8_t>(setting % 5);
    state.outbox.push_back(ToCommand(cmd::CreatePlayerMerchant{state.seat.ownSlot, setting, lobby.homeTown, c.money,
                                                               c.ships, static_cast<int8_t>(lobby.male), birthDay,
                                                               draw, c.reputation}));
}

// 168: a merchant of a loaded game is taken by a slot's player. Only a
// human merchant or one whose seat is free may be taken (never a computer's),
// the host for any slot (its load screen takes the seat of a game at one
// machine directly), a client only for its own and only in the lobby: in
// play a free seat is a player who left, whose merchant the computer runs,
// and no client may take him over.
bool CheckChooseSlotMerchant(const CGameState& state, const cmd::ChooseSlotMerchant& c, int32_t slot) {
    if (c.slot < 0 || c.slot >= kSlotCount || !IsMerchant(state, c.merchant)) return false;
    const CMerchant& m = *state.world.GetMerchant(static_cast<uint16_t>(c.merchant));
    if (!m.IsHuman() && !(m.computerFlags & kFreeSeat)) return false;
    return slot == kHostSlot || (c.slot == slot && state.lobby.open);
}

void RunChooseSlotMerchant(CGameState& state, const cmd::ChooseSlotMerchant& c) {
    const auto merchant = static_cast<uint16_t>(c.merchant);
    state.world.GetMerchant(merchant)->computerFlags = 0;
    const auto slot = static_cast<size_t>(c.slot);
    bool playedElsewhere = false;
    for (size_t s = 0; s < state.slotMerchant.size(); ++s)
        playedElsewhere = playedElsewhere || (s != slot && state.slotMerchant[s] == merchant);
    if (!playedElsewhere) {
        // The merchant the slot played before is free for another player.
        if (CMerchant* previous = state.world.GetMerchant(state.slotMerchant[slot]);
            previous && state.slotMerchant[slot] != merchant && previous->IsHuman())
            previous->computerFlags |= kFreeSeat;
        state.slotMerchant[slot] = merchant;
    }
    if (c.slot == state.seat.ownSlot) state.seat.localMerchant = merchant;
}

constexpr CommandEntry kPlayerCommands[] = {
    Handles<cmd::ChooseSlotMerchant, CheckChooseSlotMerchant, RunChooseSlotMerchant>(),
    Handles<cmd::CreatePlayerMerchant, CheckCreatePlayerMerchant, RunCreatePlayerMerchant>(),
    Handles<cmd::StartPlayerMerchant, CheckStartPlayerMerchant, RunStartPlayerMerchant>(CommandOrigin::Host),
    Handles<cmd::AppendFirstName, CheckNamePiece<cmd::AppendFirstName>, RunAppendFirstName>(),
    Handles<cmd::AppendFamilyName, CheckNamePiece<cmd::AppendFamilyName>, RunAppendFamilyName>(),
    Handles<cmd::RegisterCustomNames, CheckRegisterCustomNames, RunRegisterCustomNames>(),
};

} // namespace

void ReserveCustomNames(CGameState& state, uint16_t merchant, uint32_t slot) {
    CMerchant* m = state.world.GetMerchant(merchant);
    if (!m) return;
    // A slot beyond the user names leaves him the built-in names he has.
    uint8_t first = 0, family = 0;
    if (!state.names.AddCustomName(&first, &family, slot, (m->isMale & 1) != 0)) return;
    m->firstNameIndex = first;
    m->familyNameIndex = family;
}

uint16_t CreatePlayerMerchant(CGameState& state, const cmd::CreatePlayerMerchant& c) {
    CWorld& world = state.world;
    const uint32_t towns = world.GetTownCount();
    if (towns == 0) return kNoIndex;
    uint8_t home = c.home;
    if (home >= towns) home = static_cast<uint8_t>(home % towns);
    const uint8_t moneyIndex = c.money;
    if (moneyIndex >= 3) return kNoIndex;
    const uint8_t shipCount = c.ships;
    const bool armedLast = c.setting == 0;
    const bool male = c.male > 0;
    const uint8_t birthDay = c.birthDay;
    const uint16_t draw = c.draw;

    const uint16_t merchant = AddMerchant(state, home, 0, static_cast<uint8_t>(draw),
                                          static_cast<uint8_t>(draw + birthDay));
    CMerchant* m = world.GetMerchant(merchant);
    if (!m) return kNoIndex;
    m->cash = kStartMoney[moneyIndex];
    m->personSpare = 0;
    m->computerFlags = 0;
    // Born on that day of the year 21 years back.
    m->InitPerson(world.tick, kPlayerAge, merchant, true, male);
    const int32_t birthYear = static_cast<int32_t>(world.tick / kTicksPerYear) - static_cast<int32_t>(kPlayerAge);
    m->birthTick = static_cast<int32_t>((int64_t(birthYear) * kDaysPerYear + birthDay % kDaysPerYear) * kTicksPerDay);
    m->repFactor = kHumanReputationFactor[c.reputation % 3];
    ArmMerchantEvent(state.events, merchant, world.tick + kMerchantEventDelay);
    ReserveCustomNames(state, merchant, (merchant - towns - kNameSlotsBelow) & 0xFF);

    // The slot's player plays him on every machine; at his own machine he is
    // the local player.
    if (c.slot >= 0 && c.slot < kSlotCount) state.slotMerchant[static_cast<size_t>(c.slot)] = merchant;
    if (c.slot == state.seat.ownSlot) state.seat.localMerchant = merchant;

    FoundKontor(state, merchant, home);
    for (int left = shipCount; left > 0; --left) {
        const bool armed = left == 1 && armedLast;
        BuildStartShip(state, merchant, home, armed ? 1 : 0, armed);
    }
    MerchantDaily(state, merchant);
    state.statistics.GetMerchantHistory(world, merchant);
    return merchant;
}

void RegisterPlayerCommands(CCommandTable& table) { table.Register(kPlayerCommands); }

} // namespace velmora
