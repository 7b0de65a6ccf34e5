#pragma once
// The game state: everything a save image holds, the chart and tables the
// rules read, and the session's rand. The tick, the command handlers, the
// event handlers and the save blocks receive it as a parameter; the session
// owns the running one and swaps in a new one whole when a game is loaded.
//
// `seat`, `slotMerchant`, `lobby` and `outbox` belong to this machine's
// session rather than to the game: who plays here, which merchant each slot
// plays, the lobby's slots and chat, and the commands a step of the tick
// queued for the session to send. They are never saved or hashed.

#include "battles/BattleList.h"
#include "sim/GameCommand.h"
#include "sim/LobbyTable.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "world/Business.h"
#include "world/EventQueue.h"
#include "world/ExpeditionTable.h"
#include "world/GameSettings.h"
#include "world/HarbourCut.h"
#include "world/LetterPool.h"
#include "world/MissionLibrary.h"
#include "world/NameLists.h"
#include "world/PriceModel.h"
#include "world/Random.h"
#include "world/Seat.h"
#include "world/Statistics.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

inline constexpr uint16_t kNoSlotMerchant = 0xFFFF;

class CGameState {
    // The seat of a state no session plays (tests and tools): a game not
    // yet opened at this machine.
    struct OwnSeat {
        int32_t ownSlot = -1;
        uint32_t localMerchant = 0xFFFF;
        uint32_t severalPlayers = 0;
        uint32_t inTimeStep = 1;
        uint32_t modeFlags = 0;
        uint32_t outgoingWaiting = 0;
        uint32_t timeMode = 0;
    } m_ownSeat;

public:
    // A state with a seat of its own.
    CGameState();
    // A state played at a session's seat.
    explicit CGameState(const CSeat& sessionSeat);
    CGameState(const CGameState&) = delete;
    CGameState& operator=(const CGameState&) = delete;

    CSeat seat;

    CWorld world;
    CShipManager ships;
    CSeaNavigator navigator;
    // The expedition map; comes with the program, like the chart.
    CExpeditionTable expeditions;
    CEventQueue events;
    CLetterPool letters;
    CPriceModel prices;
    CNameLists names;
    CTownTable townTable;
    // Where each town layout's grid lies in its battle harbour; read from
    // the program's map files when an attack needs it, never saved.
    CHarbourCuts harbourCuts;
    CStatistics statistics;
    CJobRequestList jobRequests;
    CRand rand;
    CGameSettings settings;
    // The running sea battles and town attacks.
    CSeaBattleList battles;
    // The game mode's missions and their scripts; rebuilt at every game
    // start and load, never saved.
    CMissionLibrary missions;

    // The merchant each slot's player plays (kNoSlotMerchant none); the same
    // on every machine.
    std::array<uint16_t, kSlotCount> slotMerchant;
    // The lobby's slots, names and chat beside it; like it, this machine's
    // and never saved.
    CLobbyTable lobby;
    // Commands a step of the tick queued; the session sends them right after
    // that step.
    std::vector<CGameCommand> outbox;
    // The town the host's money lenders last supplied. Only the host walks
    // the towns, by the room in its own outgoing block, so the walk is kept
    // here rather than in the saved lender record that every machine hashes.
    uint8_t lenderCursor = 0;
};

} // namespace velmora
