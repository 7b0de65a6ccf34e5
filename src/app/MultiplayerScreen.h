#pragma once
// "Varios jugadores": the screen on which several people set up one game:
// the kind of game (one computer, the local network, the Internet), then
// create, join or load; the eight player slots with names, home towns and
// genders, the chat, and the texts for a matchmaking program that started
// the program. The slots and the chat are the game state's lobby table,
// which the lobby commands write alike on every machine; the screen reads
// it each frame and changes it only by queuing commands through the one
// session, the same calls `velmora --simulate --host/--join` makes.

#include "2DLib/2DAnimation.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/KestrelEditBox.h"
#include "2DLib/ListValue.h"
#include "2DLib/Screen.h"
#include "2DLib/TextButton.h"
#include "app/DoubleClick.h"
#include "app/IPAddressScreen.h"
#include "app/PlayerListScreen.h"
#include "sim/LobbyTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

struct CGameSettings;
class INewGameHost;

class CMultiplayerScreen : public CScreen {
public:
    static constexpr int kTag = 5;
    // Lobby states (3 is never used).
    enum State : int { kChoosing = 0, kSearching = 1, kJoined = 2, kHosting = 4, kHotseat = 5 };
    // Kinds of game.
    enum Kind : int { kNoKind = -1, kOneComputer = 0, kLocalNetwork = 1, kInternet = 2 };
    // Command-line start modes.
    enum StartMode : int { kNoStart = 0, kStartHost = 1, kStartJoin = 2 };
    // A frame handler's word for "go on".
    static constexpr int kGoOn = 6666;
    static constexpr int kMaxPlayers = 8;
    static constexpr int kHistory = 10;
    static constexpr uint16_t kGamePort = 18576;
    // The chat's text area and its rows.
    static constexpr int kChatLeft = 371, kChatTop = 334, kChatRight = 748;
    static constexpr int kChatFont = 1;
    static constexpr int kChatAreaHeight = 160;
    // The slot rows.
    static constexpr int kRowLeft = 367, kRowRight = 772, kRowTop = 103, kRowStep = 28;
    // The found-games list.
    static constexpr int kListLeft = 405, kListRight = 705, kListTop = 260, kListRows = 13;

    CMultiplayerScreen();
    ~CMultiplayerScreen() override;

    std::string GetClassName() const override { return "CMultiplayerScreen"; }
    bool Load(std::string file, int section) override;
    void HandleMouseEvent(Point3 point, int event) override;
    int OnKeyDown(int key, int repeat, int flags) override;
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    // -1 on, -2 left, -3 a game is set up.
    int OnFrame() override;

    // Before every run: the command-line start (mode, most players, the
    // server's address with its first number in the lowest byte).
    void Prepare(int mode, int maxPlayers, uint32_t address);

    // --- The states ---
    int FrameChoose();
    int FrameSearch();
    // A joined machine's lobby: "Listo" marks the own player ready or not,
    // and back leaves the game.
    int FrameClient();
    // The hosting lobby: "Jugar" once every taken slot is ready, and back
    // gives the game up.
    int FrameHost();
    // Several players at this computer: they fill the slots in turn.
    int FrameHotseat();
    void ResetToChoice();
    // This machine hosts: slot 0, its player data stored and sent.
    void EnterHostView();
    // This machine joined: its slot from the session.
    void EnterClientView();
    // The host gives up its network game: every client hears that the host
    // ended it, and this machine's session is over.
    void CloseHostedGame();
    // A joined player leaves the lobby; his slot stays open for another.
    void LeaveJoinedGame();
    // The game began on every machine (message 198 closed the lobby): the
    // game screen takes over at the own home town.
    void StartGame();
    // Searches the local network and shows the games found.
    void StartLanSearch();
    // Joins a game at an address (first number in the lowest byte); true
    // when the host took this machine, which then waits for the host's data.
    bool JoinAt(uint32_t address, uint16_t port);
    // A joined machine does nothing but serve the session until the host's
    // data are whole: a new game's map, or a saved game with its statistics
    // (then its player picks his merchant), or word that this machine's part
    // ended. A lost link, or a host that sends nothing for `kHostWaitMs`,
    // brings the choice back with its message.
    void WaitForHost();
    bool IsWaitingForHost() const { return m_waitingForHost; }
    static constexpr uint32_t kHostWaitMs = 60000;
    // Tests shorten the wait for a host that never sends its data.
    void SetHostWaitLimit(uint32_t ms) { m_hostWaitMs = ms; }
    // The found game of a list row joined (when it has room).
    bool JoinFoundGame(int row);

    // --- Slots ---
    // The own fields into a slot's names, gender and town.
    void StoreSlot(int slot);
    // Stores the slot when both names and a town are given.
    bool ConfirmPlayer(int slot);
    // This machine's slot entry sent to every machine (command 162).
    void SendOwnSlot();
    // The host opens a closed slot for a player, or closes one (and drops
    // the player in it); the matchmaking program hears the slots in play.
    void OpenSlot(int slot);
    void CloseSlot(int slot);
    // Each slot's button by its occupancy: the open-slot button on a closed
    // slot, the close-slot button on an open or taken one; only the host's
    // buttons of the others' slots can be pressed.
    void UpdateSlotButtons();
    // The slot's entry from the merchant of the selected list row (a saved
    // game's seat): his names as "%c. %s", his home town and gender. Only
    // the own slot: the others' entries come from their machines.
    void FillSlotFromMerchant(int slot);
    // The name fields, the own town and gender from the own entry (the host
    // gave this machine its merchant).
    void ShowSlotInfo(int slot);
    // The pressed gender button (female or male) gives way to the other,
    // which shows the choice.
    void UpdateGenderButtons(bool female);
    // The town button: the home-town map, whose choice becomes the own town.
    void ChooseHomeTown();
    // "Mercaderes": the player list; a merchant chosen there is asked of the
    // host for the own slot (command 168). True when one was chosen.
    bool ChooseMerchant();
    // A saved game's merchant for a slot, on the network or at one computer:
    // the player list with the slot's `current` merchant preselected; the
    // merchant chosen there is asked for the slot (command 168). None when
    // the list was left without one.
    uint16_t PickSlotMerchant(int slot, uint16_t current);

    // --- Several players at one computer ---
    // A seat of the game at this computer, kept by the screen alone until
    // the start makes the players' merchants.
    struct Seat {
        static constexpr uint8_t kPlayer = 0x02, kMarked = 0x80;
        uint8_t occupancy = 0;
        bool hasData = false;
        std::string firstName, familyName;
        bool male = true;
        uint8_t homeTown = CLobbySlot::kNoTown;
        // A saved game's merchant the seat plays (none in a new game).
        uint16_t merchant = 0xFFFF;
    };
    // A new game's seats: slot 0 holds the settings' player, marked.
    void EnterHotseatLobby();
    // The marked seat moves to another slot, whose data the fields show.
    void MarkSeat(int slot);
    // "Borrar": the marked seat is emptied and the first player left marked.
    void DeleteMarkedSeat();
    // A saved game's seat takes the merchant the player list gives; a list
    // left without one keeps the seats as they were.
    void SeatSavedMerchant(int slot);
    // "Jugar": the players' merchants are made (a new game) or seated (a
    // saved one) in slot order and the game starts at this computer.
    void StartHotseatGame();
    // A saved game's seats: each slot in turn takes the next merchant of the
    // game whose seat is free, slot 0 marked.
    void EnterSavedHotseatLobby();
    int PlayerCount() const;
    int MarkedSeat() const;
    const std::array<Seat, kMaxPlayers>& GetSeats() const { return m_seats; }
    CTextButton& GetDeleteButton() { return m_delete; }
    // The game's name whatever the players are called.
    static constexpr std::string_view kHotseatGameName = "VELMOR";

    // The start's calls go to this host (null: the program's session and
    // game screen).
    void SetHost(INewGameHost* host) { m_host = host; }

    // --- Saved games ---
    // The saved game just loaded for the chosen kind: hosted on the network
    // with the merchant the host picks, or seated at this computer.
    void EnterLoadedGame();
    // On a joined machine, once the host's saved game has arrived: the
    // player picks his merchant until the host has given it to his slot, or
    // leaves the game. False when the lobby went back to the choice.
    bool ArriveSavedGame();
    bool IsSavedGame() const { return m_savedGame; }
    // How often, and how long each time, a joined player looks whether the
    // host gave him the merchant he picked before the list shows again.
    static constexpr int kSeatLooks = 100;
    static constexpr int kSeatLookMs = 10;

    // --- The merchants of a saved game ---
    static constexpr size_t kMaxListedMerchants = 100;
    // Every merchant of the world still in the game, in index order.
    void RebuildMerchantList();
    const std::vector<uint16_t>& GetMerchantList() const { return m_merchants; }
    uint16_t GetListMerchant(int row) const;
    // The chosen row of the merchant list, -1 none.
    int GetSelectedMerchant() const { return m_selectedMerchant; }
    void SetSelectedMerchant(int row) { m_selectedMerchant = row; }
    // No slot plays the merchant.
    bool IsSlotFree(uint16_t merchant) const;
    // The list row that holds the merchant (the last), or -1.
    int FindSlot(uint16_t merchant) const;
    // For the player list: a merchant another slot plays cannot be chosen;
    // the own slot's can.
    bool IsMerchantSelectable(int row);

    // --- Chat ---
    // Sends the chat line (Return) and keeps it in the history.
    void SendChatLine();
    // Up (older) and Down (newer) in the history of sent lines.
    void BrowseHistory(bool older);
    // The first chat line in view, and the lines that fit.
    int GetChatTop() const { return m_chatTop; }
    int VisibleChatRows() const;
    // Moves the view by rows (the chat's scroll bar), within the lines.
    void ScrollChat(int rows);
    const std::array<std::string, kHistory>& GetHistory() const { return m_history; }

    // --- Status messages and the matchmaking link ---
    // Shows a status code's two lines in the message box.
    void ShowStatus(int code);
    // Asks the status code's question; true for yes (also when no message
    // box exists to ask with).
    bool AskStatus(int code);

    // --- Texts (CP1252) ---
    // The two lines of a status code; an unlisted code shows a plain
    // network problem, never the lines of an earlier message.
    static std::pair<std::string, std::string> StatusLines(int code);
    // "<" + the slot's family name + ">   " + the text.
    static std::string FormatChatLine(const CLobbySlot& slot, std::string_view text);
    // The game's name: the first name's initial, a space, the family name.
    static std::string FormatGameName(std::string_view first, std::string_view family);
    // The game's description for the matchmaking program.
    static std::string FormatGameInfo(const CGameSettings& settings, std::string_view mapName, bool savedGame);
    // The short name of a merchant's slot: "%c. %s".
    static std::string ShortName(std::string_view first, std::string_view family);

    // --- What tests and the other screens read ---
    int GetLobbyState() const { return m_state; }
    int GetKind() const { return m_kind; }
    int GetOwnSlot() const { return m_ownSlot; }
    const std::vector<std::array<uint8_t, 120>>& GetFoundGames() const { return m_found; }
    int GetSelectedGame() const { return m_selectedGame; }
    bool IsDoubleClick() const { return m_doubleClick.IsSet(); }
    CTextButton& GetActionButton(int i) { return m_actions[static_cast<size_t>(i)]; }
    CTextButton& GetKindButton(int i) { return m_kinds[static_cast<size_t>(i)]; }
    CTextButton& GetBackButton() { return m_back; }
    CTextButton& GetOkButton() { return m_ok; }
    CTextButton& GetSearchButton() { return m_search; }
    CTextButton& GetAcceptButton() { return m_accept; }
    CTextButton& GetTownButton() { return m_town; }
    CKestrelButton& GetMaleButton() { return m_male; }
    CKestrelButton& GetFemaleButton() { return m_female; }
    CIPAddressScreen& GetAddressScreen() { return m_addressScreen; }
    CPlayerListScreen& GetPlayerList() { return m_playerList; }
    CTextButton& GetMerchantsButton() { return m_merchantsButton; }
    CKestrelButton& GetOpenSlotButton(int slot) { return m_openSlot[static_cast<size_t>(slot)]; }
    CKestrelButton& GetCloseSlotButton(int slot) { return m_closeSlot[static_cast<size_t>(slot)]; }
    bool IsOwnMale() const { return m_ownMale; }
    int GetOwnTown() const { return m_ownTown; }
    CKestrelEditBox& GetFirstNameBox() { return m_firstNameBox; }
    CKestrelEditBox& GetFamilyNameBox() { return m_familyNameBox; }
    CKestrelEditBox& GetChatBox() { return m_chatBox; }
    void SetOwnTown(int town) { m_ownTown = town; }
    void SetOwnGender(bool male) { m_ownMale = male; }

private:
    void BuildControls(const std::string& file);
    // Shows the name fields, the accept and town buttons (network lobbies).
    void ShowPlayerFields(bool show);
    void PlaceBottomButtons(int layout);
    void PlaceChild(CDrawable& d, int x, int y);
    // The slot, gender, town, bottom and merchant buttons and the edit
    // fields taken off the screen (nothing of the lobby can be pressed or
    // typed into while it waits for the host), or put back above the other
    // children.
    void ReattachSlotControls(bool add);
    void StartWaitingForHost();
    void StopWaitingForHost();
    // The settings of a found game, clamped before anything reads them.
    static bool FoundSettings(const std::array<uint8_t, 120>& record, CGameSettings& out);
    // Follows the lobby table: chat lines come, the session ends.
    void FollowLobby();
    // What the joined and the hosting lobby do alike each frame: the start,
    // the lost session, a saved game's arrival, the keep-alive, the own
    // entry, the slot, town and merchant buttons. False when the frame ends
    // there.
    bool FrameLobby();
    bool BackPressed();
    // The rows of the slots whose entry a command changed are drawn anew:
    // the others' names, towns and ready marks come while the lobby stands.
    void RedrawChangedRows();
    int CreateGame();
    // The Internet's join: the server's address typed, then joined.
    void JoinTypedAddress();
    // "Cargar una partida": a saved game for the chosen kind.
    void LoadSavedGame();
    // Back from the seats or the hosting lobby to the new game's settings;
    // accepted again, the seats start over with slot 0 only, or the network
    // game is hosted anew; left, the choice.
    void BackToSettings();
    void UpdateSeatButtons();
    // The seats at one computer, all empty: the kinds and actions give way
    // to the name fields, "Jugar" and a disabled "Borrar".
    void OpenSeats(bool savedGame);
    // The last steps of the start at one computer: the time values, the
    // local player's home town, the lobby done.
    void StartHotseatTime(INewGameHost& host);
    void DrawSeats(RenderTarget frame, Point3 at);
    void DrawSlots(RenderTarget frame, Point3 at);
    void DrawChat(RenderTarget frame, Point3 at);
    void DrawSearch(RenderTarget frame, Point3 at);
    // The settings of the game on the left; the own address and the name
    // fields' labels.
    void DrawGameDetails(RenderTarget frame, Point3 at, const CGameSettings& settings);
    void DrawLabels(RenderTarget frame, Point3 at, const CGameSettings& settings);
    void InvalidateAll();

    INewGameHost* m_host = nullptr;
    int m_state = kChoosing;
    int m_kind = kNoKind;
    int m_ownSlot = -1;
    bool m_started = false;
    bool m_savedGame = false;
    bool m_waitingForHost = false;
    // When the wait began (the steady clock's ms), and how long it may last.
    uint32_t m_waitStart = 0;
    uint32_t m_hostWaitMs = kHostWaitMs;
    int m_startMode = kNoStart;
    // What the last hosting of a new game gave (0 none tried).
    int m_hostResult = 0;
    uint32_t m_startAddress = 0;
    int m_maxPlayers = kMaxPlayers;
    int m_ownTown = CLobbySlot::kNoTown;
    bool m_ownMale = true;
    bool m_ownReady = false;
    std::vector<uint16_t> m_merchants;
    int m_selectedMerchant = -1;
    // The merchant the host last gave the own slot.
    uint16_t m_ownSeatMerchant = 0xFFFF;
    // The list row of the own slot's merchant while the player list runs.
    int m_ownEntryRow = -1;
    // This machine's player entry as the screen last stored it.
    CLobbySlot m_ownEntry;
    // The found games: the transport's copy, taken each search frame.
    std::vector<std::array<uint8_t, 120>> m_found;
    int m_selectedGame = -1;
    int m_hoveredGame = -1;
    std::string m_selectedName;
    CDoubleClick m_doubleClick;
    int m_lastReleasedRow = -1;
    int m_keepAlive = 0;
    int m_repaint = 0;
    // Chat: the lines seen so far, the first line in view, the history.
    uint32_t m_chatSeen = 0;
    int m_chatCount = 0;
    int m_chatTop = 0;
    std::array<std::string, kHistory> m_history{};
    int m_historyPos = -1;

    std::string m_file;
    bool m_texturesLoaded = false;
    bool m_boardsLoaded = false;
    C2DAnimation m_choiceBackdrop, m_listBackdrop, m_lobbyBackdrop;
    // The board under the two waiting lines, a child only while waiting.
    C2DAnimation m_waitPicture;
    std::array<CTextButton, 3> m_actions;
    std::array<CTextButton, 3> m_kinds;
    std::array<CListValue, 3> m_kindValues;
    CTextButton m_back, m_ok, m_search, m_accept, m_town;
    CKestrelButton m_male, m_female;
    std::array<CKestrelButton, kMaxPlayers> m_openSlot, m_closeSlot;
    // The kinds of game beside the list of games found: the chosen one lit.
    C2DAnimation m_marker, m_chosenMarker;
    CIPAddressScreen m_addressScreen;
    CPlayerListScreen m_playerList{*this};
    CTextButton m_merchantsButton;
    CTextButton m_delete;
    std::array<Seat, kMaxPlayers> m_seats{};
    // What each slot's row showed when it was last drawn anew.
    struct ShownSlot {
        uint8_t state = CLobbySlot::kFree;
        bool infoReceived = false, ready = false, male = true;
        uint8_t homeTown = CLobbySlot::kNoTown;
        std::string name;
        bool operator==(const ShownSlot&) const = default;
    };
    std::array<ShownSlot, kMaxPlayers> m_shownSlots{};
    CKestrelEditBox m_firstNameBox, m_familyNameBox, m_chatBox;
    CListValue m_firstName, m_familyName, m_chatText;
};

// The one lobby, null while the main menu has not made it.
CMultiplayerScreen* GetMultiplayerScreen();
void RegisterMultiplayerScreen();

} // namespace velmora
