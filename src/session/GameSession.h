#pragma once
// The one game session: a single game, several players taking turns at one
// machine, or a network game. Every change to the game is a command; screens
// and the actors inside the tick hand commands to `QueueCommand`, and once per
// frame the screen that drives the game calls `ProcessCommands`, the session
// loop, which lets the time scheduler turn elapsed clock time into time steps
// (message 196) and executes the due batch in order. Every machine executes
// the same records in the same order: that is the lockstep of the game.
//
// The game clock (milliseconds of real time, advanced by the frame loop) is
// handed in by the caller, so tests drive it and the frame loop feeds it.

#include "session/CommandBlock.h"
#include "rules/GameCommand.h"
#include "ships/RouteStops.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct CGameSettings;
class CGameState;
class CMapSetup;
class CSeaBattleList;
class CNetTransport;
namespace cmd {
struct DebugStep;
}
class ITransport;

// Mode flags.
inline constexpr uint32_t kSessionSingle = 0x01;
inline constexpr uint32_t kSessionHotseat = 0x02;
inline constexpr uint32_t kSessionNetwork = 0x04;
inline constexpr uint32_t kSessionNetworkAlt = 0x08; // tests take either network bit
inline constexpr uint32_t kSessionRunning = 0x10;

// Time modes.
inline constexpr uint32_t kTimeNormal = 0;
inline constexpr uint32_t kTimeFast = 1;
inline constexpr uint32_t kTimeSlow = 2;

// Speeds: real seconds per game day, and the tick lengths they give.
inline constexpr uint32_t kSpeedSecondsPerDay[6] = {120, 90, 60, 30, 20, 900};
inline constexpr uint32_t kSpeedMsPerTick[6] = {468, 351, 234, 117, 78, 3515};
inline constexpr uint32_t kSlowestRegularMsPerTick = 468;
inline constexpr uint32_t kPausedMsPerTick = 3515;
inline constexpr uint32_t kSlowModeMsPerTick = 3375;
// Ticks one time step covers at most, by time mode.
inline constexpr uint32_t kMaxTicksNormal = 8;
inline constexpr uint32_t kMaxTicksFast = 256;
inline constexpr uint32_t kMaxTicksSlow = 1;

// A notice kept for a merchant until his turn, when several players take
// turns at one machine. Free when its merchant is 0xFFFF or no merchant.
struct CPendingNotification {
    uint16_t merchant = 0xFFFF;
    uint16_t x = 0;
    uint16_t yOrTown = 0;
    uint8_t newsType = 0;
    uint16_t subject = 0;
};
inline constexpr int kPendingNotifications = 8;

// What a host publishes of its game.
struct CHostInfo {
    static constexpr uint16_t kVersion = 133;
    static constexpr size_t kNameSize = 16;
    uint16_t playerSlots = 8;
    uint16_t players = 1;
    uint16_t savedGame = 0;
    uint16_t version = kVersion;
    // At most 15 characters and a zero.
    std::array<char, kNameSize> name{};
};

class CGameSession {
public:
    CGameSession();
    ~CGameSession();

    // The running game's state. Everything the session does to the game goes
    // through it. A load replaces it whole: references taken before a load
    // do not survive it.
    const CGameState& State() const { return *m_state; }
    // The simulation's own hold on the state: the session's loop, the rules
    // and the drivers that run a game without screens. The screens change
    // the game only through commands and the named calls below.
    CGameState& MutableState() { return *m_state; }

    // --- What a screen changes without a command ---
    // Each is this machine's own: no other machine reads it, so it needs no
    // place in the command stream.
    // The options and the new game's choices, edited before a game starts
    // and sent to the joining players with the lobby's setup.
    CGameSettings& EditSettings();
    // The tables the front end reads before there is a game: the towns'
    // sites, the sea chart's paths and the expeditions' places.
    void LoadChartTables();
    // The town table alone, for the home town's choice.
    void LoadTownTable();
    // The names the new game gives the towns its map leaves unnamed.
    void LoadNameLists();
    // What the program frees when it ends or the game screen goes: the
    // settings, the chart's paths and the missions' library.
    void ResetSettings();
    void FreeSeaChart();
    void FreeMissionLibrary();
    // The screens have drawn what changed on the ships; the marks go.
    void ClearShipChangeFlags();
    // The local player's ship group: the menu's remembered group, and the
    // numbered groups outside a network game (there they change through a
    // command on every machine).
    void SetLocalShipGroup(int group, std::span<const uint16_t> ships, bool convoy);
    // What the battles keep of this machine's view, which the screens'
    // battle control changes (LocalChanges.cpp): the battle the town view
    // shows (kNoBattle none); the battle the information parchment handed
    // the local person once it closed on its button, taken once (kNoBattle
    // none); that parchment about a battle of the chart; the sprites of the
    // shown battle's ships and balls, each frame and when the view leaves
    // it; and the battle's message on the shared parchment closed as it
    // leaves the view.
    void ShowBattle(uint8_t battle);
    uint8_t TakeOfferedBattle();
    void ShowBattleInfo(uint8_t battle);
    void UpdateBattleSprites(uint8_t battle);
    void ReleaseBattleSprites(uint8_t battle);
    void ReleaseBattleView(uint8_t battle);

    // --- State read by the whole game ---
    uint32_t modeFlags = 0;
    // 0 on the host and in every game that is not a network game; 1..7 on a
    // client; negative while a client is not connected. Decisions that draw
    // from the session's rand and queue commands run only where it is 0.
    int32_t ownSlot = -1;
    // The merchant played at this machine, 0xFFFF none.
    uint32_t localMerchant = 0xFFFF;
    uint32_t severalPlayersMode = 0;
    uint32_t timeMode = kTimeNormal;
    uint32_t timeRuns = 0;
    // 1 while message 196 runs the world's ticks.
    uint32_t inTimeStep = 1;
    // The outgoing block's waiting commands as the tick last saw them.
    uint32_t outgoingWaiting = 0;
    uint32_t automaticSaves = 1;
    uint32_t saveOnEveryMachine = 1;
    uint32_t msPerTick = kSpeedMsPerTick[2];
    uint32_t fastMsPerTick = 25;
    uint32_t previousMsPerTick = kSpeedMsPerTick[2];
    // The scheduler's bookkeeping, in game-clock milliseconds.
    uint32_t lastScheduledTime = 0;
    uint32_t timeOutstanding = 0;
    uint32_t nextAutosave = 0xFFFFFFFFu;
    uint32_t autosaveInterval = 0;
    // The game clock of the session loop's last pass.
    uint32_t lastClock = 0;
    // While set, the build menu prices its order again every frame.
    uint8_t buildMenuRefresh = 0;
    // On the host, the reference report of the sync check (message 212): the
    // host's own, for its world is the one every client is held to.
    CGameCommand syncRecord;
    // On the host, per slot: a client's report that came before the host's
    // own report of its check (id -1 when none), and whether the slot's
    // report of the current check was compared. A slot's report is compared
    // once per check; the transport's slot names it, never a field.
    std::array<CGameCommand, kSlotCount> syncWaiting{};
    std::array<bool, kSlotCount> syncReported{};
    // What the headless runner hears of the stream (empty elsewhere): the
    // host's verdict on each client report, with the world tick of its check,
    // and every keep-alive (message 207) with its sender.
    std::function<void(uint32_t tick, int32_t slot, bool agreed)> onSyncVerdict;
    std::function<void(const CGameCommand&)> onKeepAlive;
    // Commands this machine queued since it started, so that a caller can
    // tell that nothing was queued between two moments.
    uint64_t queuedTotal = 0;

    bool IsHost() const { return ownSlot == 0; }
    bool IsNetwork() const { return (modeFlags & (kSessionNetwork | kSessionNetworkAlt)) != 0; }
    bool IsRunning() const { return (modeFlags & kSessionRunning) != 0; }

    // Restores the state after construction (the game objects themselves are
    // reset by their own Clear).
    void Reset();
    // Opens a game at this machine alone (one player, or several in turn).
    void OpenLocalGame(uint32_t flags);

    // --- Commands ---
    // Appends a copy of the command, stamped with this machine's slot, to the
    // outgoing block. In a network game it waits while 52 commands wait for
    // the network thread.
    void QueueCommand(const CGameCommand& cmd);
    template <CommandStruct C> void QueueCommand(const C& command) { QueueCommand(ToCommand(command)); }
    // The developer's window hands a change to the game here: queued to run
    // in the next pass of the loop, between two passes and never in a tick.
    // Refused (false) in a network game and when its check fails.
    bool RunDebugStep(const cmd::DebugStep& step);
    // Opens a game to host: the info block; without the network, this
    // machine's slot 0 and one player (1) or several in turn (2) when more
    // than one plays or `severalPlayers` asks. 1 on success, 500 when the
    // network could not be opened.
    int HostGame(int playerCount, bool network, std::string_view gameName, bool severalPlayers);
    static constexpr int kHostFailed = 500;
    CHostInfo hostInfo;

    // --- Leaving a network game (SessionLeave.cpp) ---
    // This machine's player leaves: message 199 with his slot and merchant,
    // then a wait of at most half a second while the network thread sends
    // it. Nothing outside a network game.
    void AnnounceLeave();
    // Message 199 on every machine: from now on the computer plays the
    // merchant (in the same batch everywhere, shown or not); the news lines
    // tell who left, and that the host ended the game when slot 0 left.
    void AnnouncePlayerLeft(uint32_t slot, uint32_t merchant);
    // The news lines of a leave (CP1252): the leave line, and for the host
    // the line that the game has ended. Empty for no merchant.
    static std::vector<std::string> LeaveLines(const CGameState& state, uint32_t slot, uint32_t merchant);
    static constexpr uint16_t kLeftPlayerComputerFlags = 0x8001;
    // Message 211 on every machine: the lost player's merchant goes to the
    // computer as if he had left, so that nobody's merchant stands idle.
    void HandOverLostPlayer(uint32_t slot);
    static constexpr uint32_t kLeaveSendWaitMs = 500;

    // --- The network ---
    // This session's transport: its own network transport unless another
    // was installed (tests install recorders). Never null.
    ITransport& Transport() { return *m_transport; }
    // Installs a transport (null puts the session's own back); returns the
    // one installed before (null when it was the session's own).
    ITransport* SetTransport(ITransport* transport);
    // The session's own network transport (its ports, its slots).
    CNetTransport& Network() { return *m_network; }
    // A client searching the local network for games (1, 500 or the network
    // library's failing result), joining one (see `ITransport::JoinGame`),
    // searching once more (1 when the search failed and ended the network
    // session).
    int StartClient();
    int JoinGame(uint32_t address, uint32_t port, std::string_view password = {});
    int SearchLanGames();

    // --- Interruptions, news lines and turns (Interruptions.cpp) ---
    // Something happened that the merchant must see: a place on the chart
    // (x, y), or with x 0 the town `yOrTown`, and a news type with its
    // subject. Mode 1 does nothing when several players take turns; mode -1
    // only adds the news line.
    void InterruptForEvent(uint16_t merchant, int8_t mode, uint16_t x, uint16_t yOrTown, uint8_t newsType,
                           uint16_t subject);
    // Adds the news type's line for the local merchant.
    void ComposeNews(uint8_t newsType, uint16_t subject);
    // The end of a turn: the next human merchant with a notice gets his
    // turn (true), or fast time resumes. Nothing unless several players
    // take turns.
    bool ShowNextPendingNotification();
    // The merchant's turn, at a place on the chart or in a town.
    void GiveTurn(uint16_t merchant, uint16_t x, uint16_t yOrTown);
    // The turn events of every human merchant (message 193).
    void ScheduleHotseatTurns();
    // The news line of a type (empty for none), CP1252.
    static std::string NewsLine(const CGameState& state, uint8_t newsType, uint16_t subject, bool severalPlayers);
    // "Es el turno de:" with the merchant's article, standing, title, names
    // and home town, CP1252.
    static std::string TurnText(const CGameState& state, uint16_t merchant);
    std::array<CPendingNotification, kPendingNotifications> pending{};

    // Executes at once where no network exists (ids up to 192), else queues.
    void IssueCommand(const CGameCommand& cmd);
    // Commands waiting in the outgoing block's first 52 (callers that must not
    // wait issue only while it is below 52).
    uint16_t OutgoingCount();

    // --- A route loaded from a route file (RouteEdit.cpp) ---
    // The ship menu hands over the stops of the file, each linked to the
    // next but the last (link 0), and names the ship; none when empty.
    std::optional<std::vector<CRouteStop>> routeEdit;
    uint16_t routeEditShip = 0xFFFF;
    // After each pass: makes the route edit the ship's route. Without a
    // network at once; with one by the differences, over as many passes as
    // the outgoing block needs.
    void CommitRouteEdit();

    // --- The session loop and the scheduler ---
    void ProcessCommands(uint32_t clock);
    void ScheduleTime(uint32_t clock);
    // A session message (ids 193..212), executed in the batch.
    void HandleMessage(CGameCommand& cmd, uint32_t clock);

    uint32_t GetAutosaveInterval();
    void SetAutosaveInterval(uint32_t choice);

    // --- Save games (SaveGame.cpp) ---
    // Load types of the load screen.
    static constexpr uint8_t kLoadSeveral = 0;
    static constexpr uint8_t kLoadSingle = 3;
    static constexpr uint8_t kLoadMission = 4;
    static constexpr uint8_t kLoadCampaign = 5;
    static constexpr uint8_t kLoadNothing = 255;
    static constexpr uint32_t kImageMarker = 0xAFFE;
    static constexpr uint32_t kSeparator = 0x0000AFFE;

    // Message 194: writes the save and statistics files the command names.
    // True when this machine skipped the save by the rules, false when it
    // tried (whether or not the write succeeded).
    bool SaveGame(const CGameCommand& cmd, std::string* error = nullptr);
    // Writes the running game as save `name` (a save name) into `folder`:
    // the image and the statistics beside it. What the save message writes,
    // and how the prepared scenario saves are made. False, with `error`
    // saying why, when the name or the image cannot be written.
    bool WriteSaveFiles(std::string_view folder, std::string_view name, std::string* error = nullptr);
    size_t GetGameSaveSize(const CGameState& state);
    // The save image of the state: version word, settings header (which
    // records when and as whom it was saved), speeds, then the blocks each
    // followed by a separator.
    void SaveGameState(CGameState& state, ByteWriter& w);
    // Reads an image into the emptied state.
    bool LoadGameState(CGameState& state, ByteReader& r, bool missionFlag, std::string* error);
    // Whether a loaded game, read whole, may replace the running one (a
    // start from the load screen needs a player's free seat in it).
    using LoadAcceptance = bool (*)(const CGameState& loaded);
    // Loads a saved game and its statistics. On any fault, or when `accept`
    // refuses the game read, the running game is kept as it was and `error`
    // says why.
    bool LoadGame(std::string_view name, uint32_t expectedTick, bool keepCopies, uint8_t loadType, uint32_t clock,
                  std::string* error = nullptr, LoadAcceptance accept = nullptr);
    // The same for the save file `path` (a ".vlm" file, UTF-8), with the
    // statistics of the ".pst" file beside it.
    bool LoadGameFile(const std::string& path, uint32_t expectedTick, bool keepCopies, bool missionFlag,
                      uint32_t clock, std::string* error = nullptr, LoadAcceptance accept = nullptr);
    // A saved game's file as the host sent it to this joining client: loaded
    // like a save (the computer takes over the unplayed humans from index
    // 20 on) without ending the network session. On any fault the running
    // game stays as it was and `error` says why.
    bool LoadReceivedGame(std::span<const uint8_t> file, std::string* error = nullptr);
    // The statistics file sent after it; empty or damaged only clears them.
    void LoadReceivedStatistics(std::span<const uint8_t> file);
    // Reads only the settings header of a saved game, for the load list.
    bool ReadSaveHeader(std::string_view name, CGameSettings& out, uint8_t loadType);
    // Empties every game object before a new game (a load reads into a new
    // state instead).
    void ResetGameState();
    // The record of the game the local merchant has just won.
    void WriteLastWon();

    // Save names become file names only through a safe set of characters:
    // letters, digits, blank, '-', '+' and '_' (others become '_'), at most
    // 12: every save name keeps its own spelling.
    // Empty when nothing usable is left.
    static std::string SafeSaveName(std::string_view name);
    static std::string SaveFolder(uint8_t gameType);
    static std::string LoadFolder(uint8_t loadType);
    // The file of a save name in a folder, with its extension (UTF-8 path).
    static std::string SavePath(std::string_view folder, std::string_view name, std::string_view extension);

    // --- New games (MapSetup.cpp, SessionNewGame.cpp) ---
    // The map of the game being prepared; null when none.
    std::unique_ptr<CMapSetup> mapSetup;
    // Loads "maps/<name>.gmf" into the session's map setup (made when none).
    bool LoadMapSetup(std::string_view name, std::string* error = nullptr);
    // On the host: issues the game start from the map setup and frees it.
    // The session's rand is seeded with `seed` first (the caller takes it from
    // the clock; tests fix it).
    void StartNewGame(uint32_t seed);
    // Applies the settings to a loaded one-player game.
    void ApplyGameSettings();
    // A prepared game just loaded becomes campaign `campaign` (from 1) at
    // the player's speed: the letters and the mission events of the game
    // it was prepared from go, the campaign's missions start, and the
    // settings are put in force.
    void BeginCampaign(uint8_t campaign, int32_t speed);

    // --- The lobby (SessionLobby.cpp) ---
    // Sends a lobby chat text as pieces of 163 for a slot (one above 7 means
    // this machine's own); at most 255 characters of it.
    void SendChat(std::string_view text, uint32_t slot = kSlotCount);
    // Opens the lobby of a network game just hosted (its first `players`
    // slots taken) or joined.
    void OpenLobby(int players);
    // This machine's lobby entry as the commands that send it (message
    // 195): on the host the mask of taken slots, in a saved game the own
    // slot's merchant, then the entry's name pieces of 12 characters.
    static std::vector<CGameCommand> LobbyPlayerInfo(const CGameState& state, uint32_t modeFlags);

    // The raw files of the last loaded game, kept for joining players.
    std::vector<uint8_t> saveImage;
    std::vector<uint8_t> statisticsImage;

    // --- Shared with the network thread ---
    // The outgoing block and the incoming batch, each under its own lock. The
    // network thread takes the outgoing commands and fills the batch; the game
    // thread holds the batch's lock while it executes it.
    std::mutex outgoingMutex;
    CCommandBlock outgoing;
    std::mutex batchMutex;
    CCommandBlock incoming;

private:
    // A new, empty state played at this session's seat.
    std::unique_ptr<CGameState> NewState();
    // A new state for a game about to be read from a save.
    std::unique_ptr<CGameState> StateForLoad();
    // The session's part of emptying a game: no local merchant, no turns,
    // the slowest speed, no sync report.
    void ResetSeatAndSpeeds();
    // Ends the network session and drops every command in flight, the
    // state's unsent outbox among them.
    void EndCommandTraffic();
    // A save image read whole into a new state that replaces the running
    // one; `endTraffic` ends the network session (a load from the disk).
    bool AdoptGameImage(std::span<const uint8_t> raw, uint32_t expectedTick, bool missionFlag, bool endTraffic,
                        std::string* error, LoadAcceptance accept);
    // After a lobby command: a session the lobby ended ends here (on the
    // host that ended the game, every connection first).
    void AfterLobbyCommand();


    std::unique_ptr<CGameState> m_state;

    void SetTimeParams(const CGameCommand& cmd, uint32_t clock);
    void StepSpeed(CGameCommand& cmd);
    // The speed the world reads (and the options show) follows the tick
    // length in the executed message, so that every machine changes it at
    // the same point of the game; a length of no speed level leaves it.
    void FollowSpeedLevel(uint32_t msPerTick);
    void SyncReport(CGameCommand& cmd);
    void CompareSyncReport(const CGameCommand& report, int32_t slot);
    void AutosaveCheck(uint32_t clock);
    void QueueIfRoom(const CGameCommand& cmd);
    // Runs one game command of the batch and sends on what it queued; a new
    // player's merchant may complete the players and start the game.
    void RunGameCommand(CGameCommand& cmd);
    void StartGameWhenPlayersComplete();
    bool IsFreeNotification(const CPendingNotification& n) const;

    // Last, so that the network thread ends before anything it touches goes.
    std::unique_ptr<CNetTransport> m_network;
    ITransport* m_transport = nullptr;
};

} // namespace velmora
