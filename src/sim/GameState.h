#pragma once
// The game state: everything a save image holds, the chart and tables the
// rules read, and the session's rand. The tick, the command handlers, the
// event handlers and the save blocks receive it as a parameter; the session
// owns the running one.
//
// `seat`, `slotMerchant` and `outbox` belong to this machine's session rather
// than to the game: who plays here, which merchant each slot plays, and the
// commands a step of the tick queued for the session to send. They are never
// saved or hashed.

#include "sim/GameCommand.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

class CWorld;
class CShipManager;
class CSeaNavigator;
class CEventQueue;
class CLetterPool;
class CPriceModel;
class CNameLists;
class CTownTable;
class CStatistics;
class CJobRequestList;
class CRand;
struct CGameSettings;

// This machine's seat at the game.
struct CSeat {
    // 0 on the host and in every game that is not a network game; 1..7 on a
    // client; negative while a client is not connected.
    int32_t& ownSlot;
    // The merchant played at this machine, 0xFFFF none.
    uint32_t& localMerchant;
    // Several players take turns at this machine.
    uint32_t& severalPlayers;
    // 1 while the session's time step runs the world's ticks.
    uint32_t& inTimeStep;

    bool IsHost() const { return ownSlot == 0; }
};

inline constexpr uint16_t kNoSlotMerchant = 0xFFFF;

class CGameState {
public:
    CGameState();
    // The running game's state around another world (tests and tools that
    // run a world of their own).
    explicit CGameState(CWorld& otherWorld);
    CGameState(const CGameState&) = delete;
    CGameState& operator=(const CGameState&) = delete;

    CWorld& world;
    CShipManager& ships;
    CSeaNavigator& navigator;
    CEventQueue& events;
    CLetterPool& letters;
    CPriceModel& prices;
    CNameLists& names;
    CTownTable& townTable;
    CStatistics& statistics;
    CJobRequestList& jobRequests;
    CRand& rand;
    CGameSettings& settings;

    CSeat seat;
    // The merchant each slot's player plays (kNoSlotMerchant none); the same
    // on every machine.
    std::array<uint16_t, kSlotCount> slotMerchant;
    // Commands a step of the tick queued; the session sends them right after
    // that step.
    std::vector<CGameCommand> outbox;
};

// The running game's state.
CGameState& TheGameState();

} // namespace velmora
