/*
 * Runs the front end's screen for games of several players: the choice of kind, the search for or
 * entry into another machine's game, the network lobby and the seats at one computer. OnFrame has
 * the session process its commands, then gives the frame to the function for m_state, where clicks
 * queue commands or change the state, and Draw shows that state. In a network lobby the slots
 * shown come from the session's lobby table, and the player's own entry reaches it through
 * commands; at one computer the seats stay in m_seats until the start. session.modeFlags is set
 * before a game is hosted or joined and zeroed when it is given up, and a zero found in a lobby
 * means a lost link. The start of play sets m_started, which makes OnFrame return kScreenLeave.
 */
#include "app/MultiplayerScreen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "app/FrontEndLook.h"
#include "app/HomeTownScreen.h"
#include "app/LoadSaveScreen.h"
#include "app/NewGameScreen.h"
#include "common/Cp1252.h"
#include "common/InterfaceTexts.h"
#include "parchments/GoalTexts.h"
#include "parchments/MessageParchment.h"
#include "platform/base/System.h"
#include "rules/LobbyCommands.h"
#include "rules/PlayerCommands.h"
#include "session/GameSession.h"
#include "session/LobbyOwn.h"
#include "session/MapSetup.h"
#include "session/NetTransport.h"
#include "sim/GameState.h"
#include "ui/FrontEnd.h"
#include "ui/GameScreenBase.h"
#include "ui/Matcher.h"
#include "ui/Session.h"
#include "world/GameSettings.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <random>

namespace velmora {

using namespace frontend;

namespace {

// The screen constructed last, which GetMultiplayerScreen hands out. The destructor clears it only
// if it still points to the screen being destroyed, so a newer screen keeps its place.
CMultiplayerScreen* s_lobby = nullptr;

// Script sections of the lobby's file.
constexpr int kChoiceBackdrop = 3, kListBackdrop = 44, kLobbyBackdrop = 45, kWaitPicture = 49;
// The waiting board's centre, and its two lines above and below it.
constexpr int kWaitCentreX = 400, kWaitCentreY = 300, kWaitLineGap = 20;
// Script sections of the buttons. One section serves a group: BuildControls loads the first action
// and the first kind from theirs and copies the rest, and OK, search, accept, town, merchants and
// delete are copies of the back button.
constexpr int kActionButton = 1, kKindButton = 3, kBackButton = 4;
constexpr int kNameBox = 0, kChatBoxSection = 1;
constexpr int kMaleSection = 9, kFemaleSection = 10;
constexpr int kOpenSlotSection = 5, kCloseSlotSection = 14;
constexpr int kMarkerSection = 7, kChosenMarkerSection = 8;
// Place of the button pair of slot 0; the pair of slot n stands kRowStep * n lower.
constexpr int kSlotButtonX = 367, kSlotButtonY = 101;
// A closed slot's player gets a moment to hear it before his link drops.
constexpr int kDropWaitMs = 200;
// The host's end reaches the clients before the network session goes; a
// leaving player's word reaches the host before his link goes.
constexpr int kCloseWaitMs = 150, kLeaveWaitMs = 300;
// The ended game's last words leave before the new one is hosted.
constexpr int kRehostWaitMs = 200;
// The mask and kind of the slot mask by which the host ends its game.
constexpr uint8_t kHostAloneMask = 0x01;
// Goes into the second field of SetLobbySlots when the host gives the game up; opening and closing
// single slots sends 0 there.
constexpr int32_t kHostEndsGame = 1;
// Codes for StatusLines: 29 asks whether to leave the game, 28 tells of an interrupted connection
// and 24 of a server that does not answer.
constexpr int kLeaveQuestion = 29;
constexpr int kConnectionLost = 28;
constexpr int kHostSilent = 24;
constexpr int kDeleteX = 500, kDeleteY = 370;
// The time values of a game of several players at one computer.
constexpr int32_t kHotseatTimeParams[4] = {125, 25, 0, -1};
// The gender pair stands under the town button, side by side.
constexpr int kGenderY = 500, kGenderGap = 12;
// The settings on the left, their column's right edge in the list and in the
// lobbies.
constexpr int kDetailsListX = 204, kDetailsLobbyX = 192;
constexpr int kActionX = 406, kActionY = 113, kActionGap = 6;
constexpr int kKindX = 82, kKindY = 428;
constexpr int kNameX = 100, kNameY = 395;
constexpr int kChatBoxX = 367, kChatBoxY = 508;
constexpr Point3 kSearchPos{501, 160, 0};
constexpr int kAcceptCentre = 190, kAcceptY = 544, kTownY = 465;
constexpr int kNameLength = 16, kNameWidth = 100;
constexpr int kSlotFont = 2, kLabelTitleFont = 4;
constexpr uint32_t kRowBar = 0xB4000000;
constexpr uint32_t kReadyGreen = 0xFF44FF44;
constexpr uint32_t kOwnChat = 0xFF0CA0FF;
// The chat line's width: the text area less the sender's prefix.
constexpr int kChatWidth = CMultiplayerScreen::kChatRight - CMultiplayerScreen::kChatLeft + 6;
// Frames between keep-alives in a lobby, and between repaints of the list.
constexpr int kKeepAliveFrames = 201;
constexpr int kRepaintFrames = 32;

// The order must match the kind constants: the index of a button in m_kinds becomes m_kind, and
// m_kind picks the name here.
constexpr std::string_view kKindNames[3] = {"En un solo ordenador", "En red local", "En Internet"};
// FrameChoose asks for the three buttons by index, so the order of these captions is fixed: 0
// creates, 1 joins, 2 loads.
constexpr std::string_view kActionNames[3] = {"Crear una partida", "Unirse a una partida", "Cargar una partida"};
constexpr std::string_view kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890\xC4\xD6\xDC\xE4\xF6\xFC\xDF-+\xC1\xC9\xCD\xD3\xDA"
    "\xE1\xE9\xED\xF3\xF1\xD1";
constexpr std::string_view kChatExtra = " .,\"'!:;()[]#$_";

// The network start's codes and the place of their first line in the
// lobby's text table.
struct TablePair {
    int code;
    size_t first;
};
// "first" is an index into kLobbyTexts, and the message's second line is the text right after it:
// code 200 gives texts 33 and 34. These codes are looked up before those of StatusPairOf.
constexpr TablePair kTablePairs[] = {{0, 29}, {100, 31}, {200, 33}, {500, 35}};

// The lines of the status codes from 20 on; false for an unlisted code.
bool StatusPairOf(int code, std::string_view& first, std::string_view& second) {
    // Emptied first, so a code with one line needs to set only that one. For an unlisted code
    // "first" keeps what the caller put in it.
    second = {};
    // JoinAt adds 20 to the result of a failed join to get here, so a result of 1 becomes 21, the
    // server that was not found. The lobby's own statusPair uses the same numbers.
    switch (code) {
    case 20: first = {}; return true;
    case 21: first = "¡Servidor no encontrado!"_cp; return true;
    case 22: first = "¡Error de memoria!"_cp; return true;
    case 23: first = "¡Problemas de red!"_cp; return true;
    case 24: first = "El servidor no responde o "; second = "no hay más puestos disponibles"_cp; return true;
    case 25: first = "El servidor no tiene la misma "; second = "versión que el juego"_cp; return true;
    case 26: first = "Dirección IP del servidor"_cp; return true;
    case 27: first = "Dirección IP"_cp; second = "No válida"_cp; return true;
    case 28: first = "La conexión al servidor"_cp; second = "ha sido interrumpida."; return true;
    case 29: first = "¿Realmente quieres"_cp; second = "abandonar la partida?"; return true;
    case 30: first = "El servidor ha concluido"; second = "la partida."; return true;
    case 31: first = "Por favor, introduce primero tu nombre"; second = "y apellido y luego selecciona tu ciudad."; return true;
    case 32: first = "¡Contraseña incorrecta!"_cp; return true;
    case 33: first = "No hay más puestos libres"_cp; second = "disponibles."; return true;
    case 34: first = "El servidor ha interrumpido"; second = "la conexión."_cp; return true;
    case 36: first = "¡El servidor tiene una versión"_cp; second = "diferente del juego!"; return true;
    default: return false;
    }
}

// An index outside the table, negative ones too, gives an empty text. FormatGameInfo relies on
// this when it subtracts kPopulationTargets from a goal target, which can fall below zero.
template <size_t N>
std::string_view Pick(const std::string_view (&texts)[N], int i) {
    return i >= 0 && static_cast<size_t>(i) < N ? texts[i] : std::string_view{};
}

// The two tables run in opposite directions: index 0 is the highest wealth but the lowest demand.
constexpr std::string_view kWealth[3] = {"Alta", "Normal", "Baja"};
constexpr std::string_view kDemand[3] = {"Baja", "Normal", "Alta"};
constexpr std::string_view kYearLabel = "Año de inicio"_cp;
constexpr std::string_view kProductionLabel = "Producción de la ciudad"_cp;
constexpr std::string_view kDemandLabel = "Demanda de población"_cp;
constexpr std::string_view kPopulationGoalName = "Población total"_cp;
constexpr std::string_view kAddressLabel = "Dirección IP"_cp;
constexpr std::string_view kDifficulties[5] = {"Mercader", "Maestro mercader", "Patrono", "Consejero", "Prohombre"};

// Every kind but the first two gets the flag of the Internet game, kNoKind included.
uint32_t SessionFlagsOf(int kind) {
    return kind == CMultiplayerScreen::kOneComputer ? kSessionHotseat
           : kind == CMultiplayerScreen::kLocalNetwork ? kSessionNetwork
                                                        : kSessionNetworkAlt;
}

// Lowest byte first: the bytes 0x34, 0x12 read as 0x1234. The caller must keep at + 1 inside the
// record.
uint16_t Read16(const std::array<uint8_t, 120>& r, size_t at) {
    return static_cast<uint16_t>(r[at] | r[at + 1] << 8);
}
// Lowest byte first, like Read16. Each byte is widened to unsigned before the shift, because a top
// byte of 0x80 or more shifted by 24 as an int would run into the sign bit.
uint32_t Read32(const std::array<uint8_t, 120>& r, size_t at) {
    return static_cast<uint32_t>(r[at]) | static_cast<uint32_t>(r[at + 1]) << 8 |
           static_cast<uint32_t>(r[at + 2]) << 16 | static_cast<uint32_t>(r[at + 3]) << 24;
}
// A found game's name: at most 15 characters, ending at its zero.
std::string FoundName(const std::array<uint8_t, 120>& r) {
    // The name is also the key by which FrameSearch finds the selected game again in a fresh list.
    std::string name;
    for (size_t i = 104; i < 119 && r[i] != 0; ++i) name.push_back(static_cast<char>(r[i]));
    return name;
}

// The town name of a slot: the map setup's for a new game, "???" when the
// town is none of the map's.
std::string TownName(uint8_t town) {
    // An empty result means that there is neither a map setup nor a town in the world. Update then
    // leaves the text of the town button as it is.
    CGameSession& session = TheSession();
    const CGameState& state = session.State();
    if (!session.mapSetup) {
        // A saved game's towns are its world's.
        if (state.world.GetTownCount() == 0) return {};
        if (town >= state.world.GetTownCount()) return "???";
        return std::string(state.names.GetTownName(town));
    }
    if (town >= session.mapSetup->count) return "???";
    return std::string(session.mapSetup->GetTownName(town, &state.names));
}

// The towns a slot's home town is one of: the saved game's world, or the map
// of the new game.
uint32_t TownCount(bool savedGame) {
    // Zero for a new game without a map setup. MarkSeat's comparison then fails for each town, and
    // the town chosen before stays.
    const CGameSession& session = TheSession();
    if (savedGame) return session.State().world.GetTownCount();
    return session.mapSetup ? session.mapSetup->count : 0;
}

} // namespace

// --- Texts ----------------------------------------------------------------------

std::pair<std::string, std::string> CMultiplayerScreen::StatusLines(int code) {
    // The table comes first, then the listed codes; a code found in neither still yields a
    // message, the one about network trouble, so the callers need not check the code.
    for (const TablePair& t : kTablePairs)
        if (t.code == code) return {std::string(kLobbyTexts[t.first]), std::string(kLobbyTexts[t.first + 1])};
    std::string_view first, second;
    if (StatusPairOf(code, first, second)) return {std::string(first), std::string(second)};
    return {std::string("¡Problemas de red!"_cp), std::string()};
}

// Expects the name in the form ShortName makes, where the initial, a point and a blank take three
// characters: "A. Rojas" with the text "hola" gives "<Rojas>   hola". A name of three characters
// or fewer leaves the brackets empty.
std::string CMultiplayerScreen::FormatChatLine(const CLobbySlot& slot, std::string_view text) {
    const std::string_view name = slot.name;
    const std::string_view family = name.size() > 3 ? name.substr(3) : std::string_view{};
    std::string line = "<";
    line.append(family);
    line.append(">   ");
    line.append(text);
    return line;
}

// Makes the name under which a game is hosted: "Ana" and "Rojas" give "A Rojas". The blank goes in
// even when the first name is empty.
std::string CMultiplayerScreen::FormatGameName(std::string_view first, std::string_view family) {
    std::string name;
    if (!first.empty()) name.push_back(first.front());
    name.push_back(' ');
    name.append(family);
    return name;
}

// "Ana" and "Rojas" give "A. Rojas"; without a first name the family name stands alone.
// FormatChatLine cuts exactly the three characters put in front here, so the two must change
// together.
std::string CMultiplayerScreen::ShortName(std::string_view first, std::string_view family) {
    std::string name;
    if (!first.empty()) {
        name.push_back(first.front());
        name.append(". ");
    }
    name.append(family);
    return name;
}

// Builds the game's description for the matchmaking program. The doubled backslashes put marks
// such as \n and \f into the text as two characters each; they are not line breaks here.
std::string CMultiplayerScreen::FormatGameInfo(const CGameSettings& s, std::string_view mapName, bool savedGame) {
    std::string map;
    if (savedGame) map = "( geladenes Spiel )";
    else if (mapName.empty()) map = "Mapa original";
    else if (mapName == "?Random?") map = "Mapa aleatorio";
    else map = std::string(mapName.substr(0, 15));
    std::string_view target;
    // What goalTarget means depends on the goal: goals 1 to 5 and the capacity goal use it as a
    // plain index, each into its own table, while the population goal counts from
    // kPopulationTargets, so that value itself picks the first entry. With another goal the target
    // stays empty, but its line is still written.
    if (s.goal >= 1 && s.goal <= 5) target = Pick(kYears, s.goalTarget);
    else if (s.goal == CGameSettings::kPopulationGoal) target = Pick(kPopulations, s.goalTarget - kPopulationTargets);
    else if (s.goal == kCapacityGoal) target = Pick(kTonnages, s.goalTarget);
    const std::string_view goalName = Pick(kGoalNames, s.goal);
    std::string text = "INFO\\z\\fVelmora\\f\\n\\n\\l\\fMapa\\f:  " + map;
    text += "\\n\\f" + std::string("Año de inicio:"_cp) + "\\f " + std::to_string(s.startYear);
    text += "\\n\\fNivel de dificultad:\\f " + std::string(Pick(kDifficulties, s.difficulty));
    text += "\\n\\fCondiciones del objetivo:\\f\\n   " + std::string(target) + "\\n   " + std::string(goalName);
    text += "\\n\\fRiqueza inicial:\\f " + std::string(Pick(kWealth, s.startWealth));
    text += "\\n\\f" + std::string("Demanda de población:"_cp) + "\\f " + std::string(Pick(kDemand, s.populationDemand)) +
            "\\n";
    return text;
}

// True when the player agreed. Without a message box nothing can be asked, and the answer is also
// true, so the caller goes ahead.
bool CMultiplayerScreen::AskStatus(int code) {
    auto* box = dynamic_cast<CMessageParchment*>(GetFrontEndScreen(FrontEndScreen::MessageBox));
    if (box == nullptr) return true;
    const auto [first, second] = StatusLines(code);
    box->Setup(first, second, CMessageParchment::kTwoButtons);
    return box->RunModal() == kScreenLeave;
}

// Returns only after the box has been closed, since RunModal runs the box's own loop. Without a
// message box the status goes unshown.
void CMultiplayerScreen::ShowStatus(int code) {
    auto* box = dynamic_cast<CMessageParchment*>(GetFrontEndScreen(FrontEndScreen::MessageBox));
    if (box == nullptr) return;
    const auto [first, second] = StatusLines(code);
    box->Setup(first, second, CMessageParchment::kOneButton);
    box->RunModal();
}

// --- The screen -----------------------------------------------------------------

CMultiplayerScreen::CMultiplayerScreen() : CScreen("CMultiplayerScreen") { s_lobby = this; }

// Releases just the texture lists whose loading succeeded, under the file name that Load kept in
// m_file.
CMultiplayerScreen::~CMultiplayerScreen() {
    if (m_texturesLoaded) g_ResourceTable.ReleaseTexList(m_file, kScreenTexList);
    if (m_boardsLoaded) g_ResourceTable.ReleaseTexList(m_file, kTag);
    if (s_lobby == this) s_lobby = nullptr;
}

CMultiplayerScreen* GetMultiplayerScreen() { return s_lobby; }

bool CMultiplayerScreen::Load(std::string file, int section) {
    // The return value speaks for the base screen alone; whether the texture lists came in is kept
    // in their two flags, which also stop a second Load from loading them twice.
    const bool loaded = CScreen::Load(file, section);
    SetTag(kTag);
    m_file = file;
    // The front end's plaques, which the lobby's buttons share with the
    // file-list screens.
    if (!m_texturesLoaded) m_texturesLoaded = g_ResourceTable.LoadTexList(file, kScreenTexList);
    // The boards, before the pictures that show them are read.
    if (!m_boardsLoaded) m_boardsLoaded = g_ResourceTable.LoadTexList(file, kTag);
    while (GetChildCount() > 0) RemoveChild(GetChild(GetChildCount() - 1));
    // The screen has no children at this point, because a repeated Load has just taken the old
    // ones off. BuildControls adds them all again.
    BuildControls(file);
    m_state = kChoosing;
    for (CTextButton& b : m_actions) b.Enable(false);
    ShowPlayerFields(false);
    m_search.SetVisible(false);
    m_ok.SetVisible(false);
    m_chatBox.SetVisible(false);
    // Of the gender pair, the disabled button is the chosen one. Here that is the woman, in step
    // with m_ownMale = false; code that changes one of the three values has to change the others.
    m_male.Enable(true);
    m_female.Enable(false);
    m_ownMale = false;
    if (m_addressScreen.Load(file, 0)) m_addressScreen.SetTitle(std::string("Dirección IP del servidor"_cp));
    m_playerList.Load(file, 0);
    return loaded;
}

// Loads one control of each sort from the script, copies it for its group and puts each at its
// place. Later placements read widths, heights and offsets of controls loaded or placed earlier,
// so the order matters.
void CMultiplayerScreen::BuildControls(const std::string& file) {
    m_choiceBackdrop.Load(file, kChoiceBackdrop);
    m_listBackdrop.Load(file, kListBackdrop);
    m_lobbyBackdrop.Load(file, kLobbyBackdrop);
    m_waitPicture.Load(file, kWaitPicture);
    const auto caption = CaptionButton;
    int y = kActionY;
    m_actions[0].Load(file, kActionButton);
    // The column grows downwards by each button's own height plus kActionGap: a button 30 high at
    // y 113 puts the next one at 149.
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (i > 0) m_actions[0].CopyTo(m_actions[i]);
        caption(m_actions[i], kActionNames[i]);
        PlaceChild(m_actions[i], kActionX, y);
        y += m_actions[i].GetHeight() + kActionGap;
    }
    y = kKindY;
    m_kinds[0].Load(file, kKindButton);
    for (size_t i = 0; i < m_kinds.size(); ++i) {
        if (i > 0) m_kinds[0].CopyTo(m_kinds[i]);
        caption(m_kinds[i], kKindNames[i]);
        m_kinds[i].SetCheckText(std::string(kKindNames[i]));
        // The kinds are check buttons, each bound to its own value. Nothing here makes them
        // exclude each other; FrameChoose does that frame by frame.
        m_kinds[i].SetType(CKestrelButton::kCheck);
        m_kinds[i].BindValue(&m_kindValues[i]);
        PlaceChild(m_kinds[i], kKindX, y);
        y += m_kinds[i].GetHeight() + kActionGap;
    }
    m_back.Load(file, kBackButton);
    caption(m_back, "Atrás"_cp);
    // The copies are made after the caption was set, so each of them gets its own text below.
    for (CTextButton* b : {&m_ok, &m_search, &m_accept, &m_town, &m_merchantsButton}) m_back.CopyTo(*b);
    m_back.CopyTo(m_delete);
    m_delete.SetText(std::string("Borrar"));
    m_merchantsButton.SetText(std::string("Mercaderes"));
    m_ok.SetText(std::string("OK"));
    m_search.SetText(std::string("Buscar"));
    m_accept.SetText(std::string("Aceptar"));
    // Stands until Update finds a name for the town in m_ownTown.
    m_town.SetText(std::string("???"));

    // Each box edits a value object of this screen. Code that changes a name, such as MarkSeat or
    // ShowSlotInfo, sets the text of both the value and the box.
    for (auto [box, value] : {std::pair{&m_firstNameBox, &m_firstName}, std::pair{&m_familyNameBox, &m_familyName}}) {
        box->Load(file, kNameBox);
        box->SetValue(value);
        box->SetFont(kSlotFont);
        box->SetValidChars(std::string(kNameCharacters));
        box->m_maxLength = kNameLength;
        box->m_maxWidth = kNameWidth;
        box->SetWidthFont(1);
        box->m_widthLimit = true;
    }
    m_chatBox.Load(file, kChatBoxSection);
    m_chatBox.SetValue(&m_chatText);
    m_chatBox.SetFont(0);
    m_chatBox.SetValidChars(std::string(kNameCharacters));
    m_chatBox.AddValidChars(std::string(kChatExtra));
    m_chatBox.SetWidthFont(kChatFont);
    m_chatBox.m_widthLimit = true;
    // The full width for now; StoreSlot and FillSlotFromMerchant set it anew once the player's
    // name is known.
    m_chatBox.m_maxWidth = kChatWidth;

    PlaceChild(m_firstNameBox, kNameX, kNameY);
    PlaceChild(m_familyNameBox, kNameX, kNameY + m_firstNameBox.GetHeight() + 3);
    PlaceChild(m_chatBox, kChatBoxX, kChatBoxY);
    PlaceChild(m_search, kSearchPos.x, kSearchPos.y);
    PlaceChild(m_accept, kAcceptCentre - m_accept.GetWidth() / 2, kAcceptY);
    PlaceChild(m_town, m_accept.GetOffsetX(), kTownY);
    // Shares its place with the accept button. ShowPlayerFields shows the merchants button for a
    // saved game and the accept button for a new one, so the two are not seen together.
    PlaceChild(m_merchantsButton, kAcceptCentre - m_merchantsButton.GetWidth() / 2, kAcceptY);
    PlaceChild(m_delete, kDeleteX, kDeleteY);
    m_delete.SetVisible(false);
    m_male.Load(file, kMaleSection);
    m_female.Load(file, kFemaleSection);
    for (CKestrelButton* b : {&m_male, &m_female}) {
        b->SetColor(1, kWhite);
        b->SetColor(2, kArrowLit);
        b->SetStateSound(kStatePressed, kClickSound);
    }
    // Centres the pair on kAcceptCentre with the gap in the middle. With a button 40 wide the
    // man's runs from 190 - 40 - 6 = 144 to 184 and the woman's starts at 144 + 40 + 12 = 196,
    // each 6 away from the centre.
    const int genderX = kAcceptCentre - m_male.GetWidth() - kGenderGap / 2;
    PlaceChild(m_male, genderX, kGenderY);
    PlaceChild(m_female, genderX + m_male.GetWidth() + kGenderGap, kGenderY);
    m_openSlot[0].Load(file, kOpenSlotSection);
    m_closeSlot[0].Load(file, kCloseSlotSection);
    // The open and the close button of a slot lie on the same spot. UpdateSlotButtons and
    // UpdateSeatButtons decide which of them is seen.
    for (size_t n = 0; n < m_openSlot.size(); ++n) {
        if (n > 0) {
            m_openSlot[0].CopyTo(m_openSlot[n]);
            m_closeSlot[0].CopyTo(m_closeSlot[n]);
        }
        for (CKestrelButton* b : {&m_openSlot[n], &m_closeSlot[n]}) {
            b->SetStateSound(kStatePressed, kClickSound);
            PlaceChild(*b, kSlotButtonX, kSlotButtonY + kRowStep * static_cast<int>(n));
            b->SetVisible(false);
            b->Enable(false);
        }
    }
    m_marker.Load(file, kMarkerSection);
    m_chosenMarker.Load(file, kChosenMarkerSection);
    PlaceBottomButtons(0);
}

// Gives the control its offset and makes it a child at that place. It is taken off first, so a
// control that is placed again, as PlaceBottomButtons does, remains a single child.
void CMultiplayerScreen::PlaceChild(CDrawable& d, int x, int y) {
    d.SetOffset3({x, y, 0});
    RemoveChild(&d);
    AddChildAt(&d, {x, y, 0});
}

// Takes the lobby's controls off the screen, or puts them back where they were. Each offset is
// read from the control itself, so nothing has to be stored between the two calls. The removal
// happens in both cases, which keeps a control from being added twice.
void CMultiplayerScreen::ReattachSlotControls(bool add) {
    std::vector<CDrawable*> controls;
    for (size_t n = 0; n < m_openSlot.size(); ++n) {
        controls.push_back(&m_openSlot[n]);
        controls.push_back(&m_closeSlot[n]);
    }
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_male, &m_female, &m_town, &m_back, &m_ok, &m_accept,
                                                         &m_merchantsButton, &m_firstNameBox, &m_familyNameBox,
                                                         &m_chatBox, &m_search})
        controls.push_back(d);
    for (CDrawable* d : controls) {
        Point3 at;
        d->GetOffset3(at);
        RemoveChild(d);
        if (add) AddChildAt(d, at);
    }
}

// Follows EnterClientView in JoinAt, so the controls already have their lobby places when they are
// taken off here. From now on OnFrame calls WaitForHost instead of the state's frame function.
void CMultiplayerScreen::StartWaitingForHost() {
    ReattachSlotControls(false);
    PlaceChild(m_waitPicture, kWaitCentreX - m_waitPicture.GetWidth() / 2,
               kWaitCentreY - m_waitPicture.GetHeight() / 2);
    m_waitingForHost = true;
    m_waitStart = timeGetTime();
    InvalidateAll();
}

void CMultiplayerScreen::StopWaitingForHost() {
    // ResetToChoice calls this on each return to the choice, mostly without a wait behind it; then
    // nothing must change.
    if (!m_waitingForHost) return;
    m_waitingForHost = false;
    RemoveChild(&m_waitPicture);
    // The controls come back whatever ended the wait: a lobby that goes on
    // needs them, and so does the choice after a lost link.
    ReattachSlotControls(true);
    InvalidateAll();
}

// One frame of the wait. It ends in one of four ways, tested in this order: the lobby ended the
// session, the host's game arrived, the link broke, or the time ran out.
void CMultiplayerScreen::WaitForHost() {
    CGameSession& session = TheSession();
    const CLobbyTable& lobby = session.State().lobby;
    // Refused, cut off or the game ended by the host: the lobby's own
    // message says which.
    if (lobby.sessionEnded) {
        StopWaitingForHost();
        FollowLobby();
        return;
    }
    if (lobby.mapReceived || (lobby.loadedGame && lobby.setupReceived)) {
        // A new game has arrived once its map is here, a saved one once the setup is. The controls
        // return before ArriveSavedGame, which shows the player fields and runs the list of
        // merchants.
        StopWaitingForHost();
        if (lobby.loadedGame) ArriveSavedGame();
        return;
    }
    if (session.modeFlags == 0) {
        StopWaitingForHost();
        ResetToChoice();
        SendToMatcher("EXIT");
        session.modeFlags = 0;
        ShowStatus(kConnectionLost);
        return;
    }
    // A host that keeps the link but never sends its game would hold this
    // machine here for ever, with nothing to press: it gives the host up.
    if (timeGetTime() - m_waitStart < m_hostWaitMs) return;
    StopWaitingForHost();
    // LeaveJoinedGame gives back the slot in m_ownSlot, but FrameLobby, which normally takes over
    // the number the host assigned, does not run during the wait. So it is taken over here, or the
    // slot could not be named.
    if (session.ownSlot > kHostSlot) m_ownSlot = session.ownSlot;
    LeaveJoinedGame();
    ShowStatus(kHostSilent);
}

// Layout 0 belongs to the choice: the back button is centred under the actions and OK is hidden.
// With an action 200 wide and a back button 120 wide, x is 406 + 80 / 2 = 446. Other layouts show
// both side by side, and layout 1 sets them 18 higher.
void CMultiplayerScreen::PlaceBottomButtons(int layout) {
    if (layout == 0) {
        PlaceChild(m_back, kActionX + (m_actions[0].GetWidth() - m_back.GetWidth()) / 2, 544);
        PlaceChild(m_ok, 651, 526);
        m_ok.SetVisible(false);
        return;
    }
    const int y = layout == 1 ? 526 : 544;
    PlaceChild(m_back, 418, y);
    PlaceChild(m_ok, 582, y);
    m_ok.SetVisible(true);
}

// Reads m_savedGame, so that flag has to be right before the call. Showing brings back only the
// player's own fields, and callers that want the chat line show it themselves; hiding takes the
// chat line, the delete button and the slot buttons away too.
void CMultiplayerScreen::ShowPlayerFields(bool show) {
    for (CDrawable* d :
         std::initializer_list<CDrawable*>{&m_firstNameBox, &m_familyNameBox, &m_accept, &m_town, &m_male, &m_female})
        d->SetVisible(show);
    // A saved game's players take its merchants: they choose, not type.
    m_merchantsButton.SetVisible(show && m_savedGame);
    // In a saved game the names and the town stay visible but cannot be changed, because they
    // belong to the merchant taken.
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_town, &m_firstNameBox, &m_familyNameBox})
        if (d->IsEnabled() != !m_savedGame) d->Enable(!m_savedGame);
    if (show && m_savedGame) {
        m_accept.SetVisible(false);
        m_male.SetVisible(false);
        m_female.SetVisible(false);
    }
    if (show) return;
    m_chatBox.SetVisible(false);
    m_delete.SetVisible(false);
    for (size_t n = 0; n < m_openSlot.size(); ++n) {
        m_openSlot[n].SetVisible(false);
        m_closeSlot[n].SetVisible(false);
    }
}

// FrameLobby calls this each frame, so the buttons follow the lobby table. A slot in state kFree
// shows its open button, one in another state its close button. Only the host can press them, and
// not on its own slot.
void CMultiplayerScreen::UpdateSlotButtons() {
    const CLobbyTable& lobby = TheSession().State().lobby;
    const bool host = m_state == kHosting;
    for (size_t n = 0; n < m_openSlot.size(); ++n) {
        const int slot = static_cast<int>(n);
        // An Internet game shows only the slots of its most players.
        const bool shown = m_kind != kInternet || slot < m_maxPlayers;
        const bool taken = lobby.slots[n].state != CLobbySlot::kFree;
        const bool usable = host && slot != m_ownSlot;
        m_openSlot[n].SetVisible(shown && !taken);
        m_closeSlot[n].SetVisible(shown && taken);
        if (m_openSlot[n].IsEnabled() != usable) m_openSlot[n].Enable(usable);
        if (m_closeSlot[n].IsEnabled() != usable) m_closeSlot[n].Enable(usable);
    }
}

// Adds the slot's bit to the mask and makes the new mask known before the transport reserves the
// place. With the mask 0011 and slot 3 the new mask is 1011, and the matchmaking program hears of
// 3 places. The host's slot is refused, and so is a call on a machine that is not hosting.
void CMultiplayerScreen::OpenSlot(int slot) {
    CGameSession& session = TheSession();
    if (m_state != kHosting || slot <= kHostSlot || slot >= kSlotCount) return;
    const uint8_t mask = static_cast<uint8_t>(session.State().lobby.SlotMask() | 1u << slot);
    SendToMatcher("MAX", static_cast<uint16_t>(std::popcount(mask)));
    session.QueueCommand(cmd::SetLobbySlots{mask, 0});
    session.ProcessCommands(GetGameClock());
    session.Transport().ReserveSlot(static_cast<uint32_t>(slot));
    session.ProcessCommands(GetGameClock());
    g_ScreenList.InvalidateRect({350, 100 + kRowStep * slot, 800, 128 + kRowStep * slot});
}

// The reverse of OpenSlot: the mask 1011 without slot 3 becomes 0011, which makes 2 places. The
// command has to go out before DropSlot cuts the link it travels on.
void CMultiplayerScreen::CloseSlot(int slot) {
    CGameSession& session = TheSession();
    if (m_state != kHosting || slot <= kHostSlot || slot >= kSlotCount) return;
    const uint8_t mask = static_cast<uint8_t>(session.State().lobby.SlotMask() & ~(1u << slot));
    SendToMatcher("MAX", static_cast<uint16_t>(std::popcount(mask)));
    session.QueueCommand(cmd::SetLobbySlots{mask, 0});
    session.ProcessCommands(GetGameClock());
    // Stops this thread for the whole time, so the screen is not redrawn meanwhile.
    SleepMs(kDropWaitMs);
    session.Transport().DropSlot(static_cast<uint32_t>(slot));
    session.ProcessCommands(GetGameClock());
    g_ScreenList.InvalidateRect({350, 100 + kRowStep * slot, 800, 128 + kRowStep * slot});
}

void CMultiplayerScreen::InvalidateAll() { g_ScreenList.InvalidateRect({0, 0, 800, 600}); }

// Called before each run. The start mode and the address are only kept here; the first FrameChoose
// acts on them.
void CMultiplayerScreen::Prepare(int mode, int maxPlayers, uint32_t address) {
    m_started = false;
    m_lastReleasedRow = -1;
    m_kind = kNoKind;
    for (size_t i = 0; i < m_kinds.size(); ++i) m_kinds[i].SetChecked(false);
    m_maxPlayers = maxPlayers;
    m_startMode = mode;
    m_startAddress = address;
    m_ownSlot = -1;
    m_hoveredGame = -1;
    m_selectedGame = -1;
    m_found.clear();
    // Has to come before ResetToChoice, which asks StartedByMatcher to decide which kinds can be
    // pressed.
    if (mode != kNoStart) SetStartedByMatcher(true);
    ResetToChoice();
    m_history.fill({});
    m_keepAlive = 0;
    // -1 means that no line of the history is being shown.
    m_historyPos = -1;
    InvalidateAll();
}

// The common way back to the choice of kind, from whatever state. It does not touch
// session.modeFlags: callers that give a game up zero it themselves, while StartHotseatTime calls
// this with a game running.
void CMultiplayerScreen::ResetToChoice() {
    StopWaitingForHost();
    ShowPlayerFields(false);
    m_back.SetState(kStateNeutral);
    for (size_t i = 0; i < m_kinds.size(); ++i) {
        m_kinds[i].SetVisible(true);
        // When the matchmaking program started the game, only the Internet kind can be pressed.
        m_kinds[i].Enable(!StartedByMatcher() || static_cast<int>(i) == kInternet);
        m_kinds[i].SetChecked(false);
    }
    for (CTextButton& b : m_actions) {
        b.SetVisible(true);
        b.Enable(false);
    }
    PlaceBottomButtons(0);
    m_chatBox.SetVisible(false);
    m_search.SetVisible(false);
    m_state = kChoosing;
    m_kind = kNoKind;
    m_ownSlot = -1;
    m_ownReady = false;
    // Puts a number from outside into the range: 0 or a number above the limit becomes
    // kMaxPlayers.
    if (m_maxPlayers < 1 || m_maxPlayers > kMaxPlayers) m_maxPlayers = kMaxPlayers;
    m_chatTop = 0;
    ClearLobbyChat(TheSession());
    const CLobbyTable& lobby = TheSession().State().lobby;
    // Read after the chat was cleared, so FollowLobby does not take the clearing for new lines.
    m_chatSeen = lobby.chatLinesAdded;
    m_chatCount = static_cast<int>(lobby.chat.size());
    InvalidateAll();
}

// --- Frames ---------------------------------------------------------------------

int CMultiplayerScreen::OnFrame() {
    // Commands come first, so that the rest of the frame sees the session as they left it.
    TheSession().ProcessCommands(GetGameClock());
    if (m_waitingForHost) {
        WaitForHost();
        return m_started ? kScreenLeave : kScreenContinue;
    }
    // kGoOn means that the state's function has no result of its own; then m_started alone decides
    // whether the screen ends.
    int result = kGoOn;
    switch (m_state) {
    case kChoosing: result = FrameChoose(); break;
    case kSearching: result = FrameSearch(); break;
    case kJoined: result = FrameClient(); break;
    case kHosting: result = FrameHost(); break;
    case kHotseat: result = FrameHotseat(); break;
    default: break;
    }
    if (result != kGoOn) return result;
    return m_started ? kScreenLeave : kScreenContinue;
}

int CMultiplayerScreen::FrameChoose() {
    CGameSession& session = TheSession();
    if (m_startMode == kStartJoin) {
        // Cleared before the attempt, so a join that fails is not tried again in the next frame.
        m_startMode = kNoStart;
        m_maxPlayers = kMaxPlayers;
        m_kind = kInternet;
        session.modeFlags = SessionFlagsOf(m_kind);
        if (!JoinAt(m_startAddress, kGamePort)) {
            SetStartedByMatcher(false);
            return kGoOn;
        }
    }
    if (m_startMode == kStartHost) {
        // Started as a host: the new game's settings first; leaving them
        // keeps the choice.
        m_startMode = kNoStart;
        m_kind = kInternet;
        CreateGame();
        if (m_state != kHosting) {
            m_kind = kNoKind;
            // A start that failed ends what the matchmaking program began.
            if (m_hostResult != 0) SetStartedByMatcher(false);
        }
    }
    // The kinds are one radio group: the one newly checked becomes the kind.
    for (size_t i = 0; i < m_kinds.size(); ++i) {
        // Looks for a checked button other than the current kind. If kind 1 is chosen and the
        // player checks 2, the loop passes over 1, unchecks the whole row and takes 2 as the kind.
        if (!m_kinds[i].IsChecked() || static_cast<int>(i) == m_kind) continue;
        for (CTextButton& b : m_actions) b.Enable(true);
        for (CTextButton& b : m_kinds) b.SetChecked(false);
        m_kind = static_cast<int>(i);
        break;
    }
    // The action buttons were just enabled together, so joining is switched off again where it
    // does not apply: when the matchmaking program started the game, and for one computer.
    if (StartedByMatcher()) m_actions[1].Enable(false);
    if (m_kind != kNoKind) {
        // Checked again in each frame, so a click on the chosen kind cannot leave the row without
        // a lit button.
        m_kinds[static_cast<size_t>(m_kind)].SetChecked(true);
        if (m_kind == kOneComputer) m_actions[1].Enable(false);
    }
    if (m_back.WasClicked() || g_KeyState[kVkEscape]) {
        // The key is used up here, so that a single press does not also act on whatever reads it
        // next.
        g_KeyState[kVkEscape] = 0;
        for (CTextButton& b : m_actions) b.Enable(false);
        session.modeFlags = 0;
        m_back.SetState(kStateNeutral);
        return kScreenBack;
    }
    if (m_actions[0].WasClicked()) {
        m_actions[0].SetState(kStateNeutral);
        return CreateGame();
    }
    if (m_actions[1].WasClicked()) {
        m_actions[1].SetState(kStateNeutral);
        // Has to be set before the network is started. If the address entry is left,
        // JoinTypedAddress takes it back.
        session.modeFlags = SessionFlagsOf(m_kind);
        if (m_kind == kLocalNetwork) StartLanSearch();
        else if (m_kind == kInternet) JoinTypedAddress();
        return kGoOn;
    }
    if (m_actions[2].WasClicked()) {
        m_actions[2].SetState(kStateNeutral);
        LoadSavedGame();
    }
    return kGoOn;
}

// Runs the new-game screen in its own loop and, once the player accepts, opens the lobby for the
// kind. Callers learn the outcome from m_state, which changes only if a lobby was opened.
int CMultiplayerScreen::CreateGame() {
    CGameSession& session = TheSession();
    auto* newGame = dynamic_cast<CNewGameScreen*>(GetFrontEndScreen(FrontEndScreen::NewGame));
    if (newGame == nullptr) return kGoOn;
    m_savedGame = false;
    // Stays 0 when the player just leaves the settings. FrameChoose uses that to tell a change of
    // mind from a start that failed.
    m_hostResult = 0;
    session.modeFlags = 0;
    g_ScreenList.AddScreen(newGame);
    g_ScreenList.RemoveScreen(this);
    newGame->Prepare(m_kind);
    const int result = newGame->Loop();
    g_ScreenList.AddScreen(this);
    g_ScreenList.RemoveScreen(newGame);
    if (result == kScreenBack) return kGoOn;
    session.modeFlags = SessionFlagsOf(m_kind);
    m_firstName.SetText(newGame->GetFirstName());
    m_familyName.SetText(newGame->GetFamilyName());
    m_firstNameBox.SetText(newGame->GetFirstName());
    m_familyNameBox.SetText(newGame->GetFamilyName());
    // The settings store a man as gender 0; BackToSettings writes it back the same way.
    m_ownMale = newGame->Choices().gender == 0;
    m_male.Enable(!m_ownMale);
    m_female.Enable(m_ownMale);
    m_ownTown = newGame->Choices().homeTown;
    // One computer needs no network: the seats are filled first, and hosting waits until
    // StartHotseatGame.
    if (m_kind == kOneComputer) {
        EnterHotseatLobby();
        return kGoOn;
    }
    const int hosted = session.HostGame(kMaxPlayers, true,
                                        FormatGameName(m_firstName.GetText(), m_familyName.GetText()), false);
    m_hostResult = hosted;
    // 1 means success; another value is a code that StatusLines understands. The session flags
    // were set for the attempt and are taken back here.
    if (hosted != 1) {
        ShowStatus(hosted);
        m_ok.Enable(false);
        ResetToChoice();
        session.modeFlags = 0;
        return kGoOn;
    }
    EnterHostView();
    SendToMatcher("STRT");
    SendToMatcher(FormatGameInfo(session.State().settings, newGame->GetMapName(), false));
    SendToMatcher("JOIN");
    SendToMatcher("ACT", 1);
    return kGoOn;
}

// Ends a game this machine hosts. The mask with only the host's bit is sent and processed between
// two waits, 300 ms in all, before the network session ends, since afterwards no command would
// reach the other machines.
void CMultiplayerScreen::CloseHostedGame() {
    CGameSession& session = TheSession();
    session.QueueCommand(cmd::SetLobbySlots{kHostAloneMask, kHostEndsGame});
    SleepMs(kCloseWaitMs);
    session.ProcessCommands(GetGameClock());
    SleepMs(kCloseWaitMs);
    ClearLobbyChat(session);
    session.Transport().EndNetworkSession();
    session.modeFlags = 0;
    m_ownSlot = -1;
    SendToMatcher("QUIT");
    SendToMatcher("EXIT");
}

// Ends this machine's part in another's game. The reset of its slot must be queued while m_ownSlot
// still holds it, because ResetToChoice sets it to -1. Without a known slot there is nothing to
// give back, and only the link is closed.
void CMultiplayerScreen::LeaveJoinedGame() {
    CGameSession& session = TheSession();
    if (m_ownSlot > kHostSlot && m_ownSlot < kSlotCount)
        session.QueueCommand(cmd::ResetLobbySlot{m_ownSlot});
    SleepMs(kLeaveWaitMs);
    session.ProcessCommands(GetGameClock());
    SendToMatcher("EXIT");
    session.Transport().EndNetworkSession();
    session.modeFlags = 0;
    ResetToChoice();
    SetStartedByMatcher(false);
}

// Opens the game screen for a network game; StartHotseatTime does this for one computer. The flag
// stops a second call from initialising the game screen again.
void CMultiplayerScreen::StartGame() {
    if (m_started) return;
    CGameSession& session = TheSession();
    if (g_SoundManager) g_SoundManager->FadeOutMusic();
    if (g_GameScreen) {
        g_GameScreen->Init(CNewGameScreen::kGameScreenScript, 0);
        if (const CMerchant* own = session.State().world.GetMerchant(static_cast<uint16_t>(session.localMerchant)))
            g_GameScreen->ShowTown(own->homeTown, false, false, true, true);
    }
    m_started = true;
}

void CMultiplayerScreen::LoadSavedGame() {
    CGameSession& session = TheSession();
    CLoadSaveScreen* loader = GetLoadSaveScreen();
    if (loader == nullptr) return;
    m_selectedMerchant = -1;
    // Set before the loader runs and taken back if nothing was loaded.
    session.modeFlags = SessionFlagsOf(m_kind);
    g_ScreenList.AddScreen(loader);
    g_ScreenList.RemoveScreen(this);
    loader->Prepare(CLoadSaveScreen::kLoadMode, true, m_kind);
    const int result = loader->Loop();
    g_ScreenList.AddScreen(this);
    g_ScreenList.RemoveScreen(loader);
    if (result != kScreenLeave) {
        // Nothing loaded: no game stands behind the kind yet.
        session.modeFlags = 0;
        return;
    }
    EnterLoadedGame();
}

// Leads from a loaded game to its lobby. One computer goes straight to the seats. On a network the
// host picks its own merchant first and only then opens the game, so leaving the list needs no
// network session to be closed.
void CMultiplayerScreen::EnterLoadedGame() {
    CGameSession& session = TheSession();
    // The load set the game running at this computer; it waits in the
    // lobby until its players start it.
    session.modeFlags = SessionFlagsOf(m_kind);
    // The kind chosen on this screen replaces the one the loaded settings came with.
    session.EditSettings().gameType = static_cast<uint8_t>(m_kind);
    m_savedGame = true;
    m_ownSeatMerchant = kNoSlotMerchant;
    // The rows of the player list and m_selectedMerchant are positions in this list, so it must be
    // built from the loaded world before either is used.
    RebuildMerchantList();
    if (m_kind == kOneComputer) {
        EnterSavedHotseatLobby();
        return;
    }
    EnterHostView();
    m_playerList.Prepare(-1);
    if (m_playerList.RunModal() != kScreenLeave) {
        ResetToChoice();
        session.modeFlags = 0;
        return;
    }
    // Turns the chosen row into the merchant's number in the world, which is what the commands
    // carry.
    const uint16_t merchant = GetListMerchant(m_selectedMerchant);
    const CGameState& state = session.State();
    const CMerchant* chosen = state.world.GetMerchant(merchant);
    if (chosen == nullptr) {
        ResetToChoice();
        session.modeFlags = 0;
        return;
    }
    FillSlotFromMerchant(m_ownSlot);
    ShowSlotInfo(m_ownSlot);
    const int hosted = session.HostGame(kMaxPlayers, true,
                                        FormatGameName(chosen->GetFirstName(state.names), chosen->GetFamilyName(state.names)),
                                        false);
    m_hostResult = hosted;
    if (hosted != 1) {
        ShowStatus(hosted);
        ResetToChoice();
        session.modeFlags = 0;
        return;
    }
    // Disabled until FrameHost finds all players ready.
    m_ok.Enable(false);
    // The network lobby opened with empty slots: the own entry goes in
    // again, and the merchant reaches every machine that joins.
    FillSlotFromMerchant(m_ownSlot);
    session.QueueCommand(cmd::ChooseSlotMerchant{m_ownSlot, merchant});
    session.ProcessCommands(GetGameClock());
    SendOwnSlot();
    SendToMatcher("STRT");
    SendToMatcher(FormatGameInfo(session.State().settings, {}, true));
    SendToMatcher("JOIN");
    SendToMatcher("ACT", 1);
}

// Seats this player in a saved game he has joined. WaitForHost calls it once the setup is here,
// and it keeps control, with its own waits and the list of merchants, until a merchant is given
// (true) or the game is left or lost (false).
bool CMultiplayerScreen::ArriveSavedGame() {
    CGameSession& session = TheSession();
    m_savedGame = true;
    m_ownSeatMerchant = kNoSlotMerchant;
    // Its players take the game's merchants: no names, towns or genders.
    ShowPlayerFields(true);
    m_chatBox.SetVisible(true);
    RebuildMerchantList();
    // Every machine tells its entry again, so that the seats already taken
    // show in the list.
    session.QueueCommand(CGameCommand(kRequestLobbyInfo, CHostInfo::kVersion));
    // Gives the other machines time to answer before the list is shown.
    SleepMs(kLeaveWaitMs);
    session.ProcessCommands(GetGameClock());
    InvalidateAll();
    // Reads the table anew on each call, because processing commands changes it between the looks.
    // A slot not yet assigned counts as having no merchant.
    auto ownSeat = [&session] {
        const int32_t slot = session.ownSlot;
        return slot >= 0 && slot < kSlotCount ? session.State().slotMerchant[static_cast<size_t>(slot)]
                                              : kNoSlotMerchant;
    };
    // A merchant is asked for, not taken: two players may choose the same one at nearly the same
    // time. Whoever is left without a seat gets the list again.
    for (;;) {
        m_playerList.Prepare(-1);
        if (m_playerList.RunModal() != kScreenLeave) {
            // No merchant wanted: the player leaves the game.
            if (session.ownSlot > kHostSlot && session.ownSlot < kSlotCount)
                session.QueueCommand(cmd::ResetLobbySlot{session.ownSlot});
            SleepMs(kLeaveWaitMs);
            session.ProcessCommands(GetGameClock());
            SendToMatcher("EXIT");
            session.Transport().EndNetworkSession();
            ResetToChoice();
            SendToMatcher("EXIT");
            session.modeFlags = 0;
            return false;
        }
        m_state = kJoined;
        session.QueueCommand(cmd::ChooseSlotMerchant{session.ownSlot, GetListMerchant(m_selectedMerchant)});
        // The host gives the merchant, or another player was quicker.
        for (int look = 0; look < kSeatLooks && ownSeat() == kNoSlotMerchant && session.modeFlags != 0; ++look) {
            SleepMs(kSeatLookMs);
            session.ProcessCommands(GetGameClock());
        }
        // The link broke during the looks. This is tested before the seat, so that a lost game
        // does not lead back to the list.
        if (session.modeFlags == 0) {
            ResetToChoice();
            SendToMatcher("EXIT");
            session.modeFlags = 0;
            ShowStatus(kConnectionLost);
            return false;
        }
        if (ownSeat() != kNoSlotMerchant) break;
    }
    // The merchant given: his names, town and gender make the own entry.
    m_ownSlot = session.ownSlot;
    // Remembered at once; otherwise FrameLobby would see a change of seat in its next frame and
    // fill in the entry again.
    m_ownSeatMerchant = ownSeat();
    // FillSlotFromMerchant reads the merchant from the selected row, so the seat given is turned
    // back into a row first.
    m_selectedMerchant = FindSlot(m_ownSeatMerchant);
    FillSlotFromMerchant(m_ownSlot);
    ShowSlotInfo(m_ownSlot);
    m_ok.Enable(true);
    m_ownReady = false;
    m_chatBox.SetVisible(true);
    SendOwnSlot();
    SendToMatcher("JOIN");
    return true;
}

// The part common to new and saved games at one computer. m_savedGame has to be set before
// ShowPlayerFields, and m_state before StoreSlot or FillSlotFromMerchant, which write to the seats
// only in this state.
void CMultiplayerScreen::OpenSeats(bool savedGame) {
    m_savedGame = savedGame;
    m_state = kHotseat;
    m_ownSlot = 0;
    m_seats = {};
    for (CTextButton& b : m_actions) b.SetVisible(false);
    for (CTextButton& b : m_kinds) b.SetVisible(false);
    ShowPlayerFields(true);
    m_chatBox.SetVisible(false);
    m_ok.SetText(std::string("Jugar"));
    PlaceBottomButtons(1);
    m_ok.Enable(true);
    m_delete.SetVisible(true);
    m_delete.Enable(false);
}

void CMultiplayerScreen::EnterSavedHotseatLobby() {
    CGameSession& session = TheSession();
    OpenSeats(true);
    // The game's players whose seats are free sit down in slot order.
    const CWorld& world = session.State().world;
    // Starts before the first row; each slot goes on looking behind the row the last one took. If
    // only rows 1 and 4 have a free seat, slot 0 takes row 1, slot 1 takes row 4, and slot 2 finds
    // none and ends the loop.
    m_selectedMerchant = -1;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        int row = m_selectedMerchant + 1;
        while (static_cast<size_t>(row) < m_merchants.size() &&
               (world.GetMerchant(m_merchants[static_cast<size_t>(row)])->computerFlags & kFreeSeat) == 0)
            ++row;
        if (static_cast<size_t>(row) >= m_merchants.size()) break;
        m_selectedMerchant = row;
        FillSlotFromMerchant(slot);
        m_seats[static_cast<size_t>(slot)].occupancy = Seat::kPlayer;
        session.QueueCommand(cmd::ChooseSlotMerchant{slot, m_merchants[static_cast<size_t>(row)]});
    }
    // Comes after the seats are filled, because it copies the names and the gender of seat 0 into
    // the fields.
    MarkSeat(0);
    InvalidateAll();
}

void CMultiplayerScreen::EnterHotseatLobby() {
    OpenSeats(false);
    // The pressed gender button gives way to the other.
    m_male.Enable(!m_ownMale);
    m_female.Enable(m_ownMale);
    // The first seat is marked directly and then filled from the names chosen in the settings.
    // MarkSeat would find the seat still empty and clear those names.
    m_seats[0].occupancy = Seat::kPlayer | Seat::kMarked;
    StoreSlot(m_ownSlot);
    UpdateSeatButtons();
    InvalidateAll();
}

// Counts confirmed players only; a seat that is merely marked is not one.
int CMultiplayerScreen::PlayerCount() const {
    return static_cast<int>(
        std::count_if(m_seats.begin(), m_seats.end(), [](const Seat& s) { return (s.occupancy & Seat::kPlayer) != 0; }));
}

// MarkSeat takes the mark off the old seat before it sets the new one, so the first one found is
// the one. -1 if no seat is marked.
int CMultiplayerScreen::MarkedSeat() const {
    for (size_t n = 0; n < m_seats.size(); ++n)
        if (m_seats[n].occupancy & Seat::kMarked) return static_cast<int>(n);
    return -1;
}

// At one computer the button pair shows the mark, not whether a slot is open: the marked seat has
// its close button, which cannot be pressed, and the others have their open button, which marks
// them.
void CMultiplayerScreen::UpdateSeatButtons() {
    for (size_t n = 0; n < m_seats.size(); ++n) {
        const bool marked = (m_seats[n].occupancy & Seat::kMarked) != 0;
        m_openSlot[n].SetVisible(!marked);
        m_closeSlot[n].SetVisible(marked);
        if (!m_openSlot[n].IsEnabled()) m_openSlot[n].Enable(true);
        if (m_closeSlot[n].IsEnabled()) m_closeSlot[n].Enable(false);
    }
}

// Moves the mark to a seat and loads its player into the fields. m_ownSlot follows, so that the
// town, the names and the gender edited from now on belong to this seat.
void CMultiplayerScreen::MarkSeat(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    const int marked = MarkedSeat();
    // Clears just the mark; the seat's kPlayer bit stays, so its player is still counted.
    if (marked >= 0) m_seats[static_cast<size_t>(marked)].occupancy &= static_cast<uint8_t>(~Seat::kMarked);
    Seat& seat = m_seats[static_cast<size_t>(slot)];
    seat.occupancy |= Seat::kMarked;
    // The last player cannot be deleted, nor can a seat that holds nothing.
    const bool deletable = seat.hasData && PlayerCount() > 1;
    if (m_delete.IsEnabled() != deletable) m_delete.Enable(deletable);
    m_ownSlot = slot;
    if (seat.hasData) {
        m_firstName.SetText(seat.firstName);
        m_familyName.SetText(seat.familyName);
        m_ownMale = seat.male;
        m_male.Enable(!m_ownMale);
        m_female.Enable(m_ownMale);
    } else {
        m_firstName.SetText("");
        m_familyName.SetText("");
    }
    m_firstNameBox.SetText(m_firstName.GetText());
    m_familyNameBox.SetText(m_familyName.GetText());
    // A seat whose town is not one of this game's leaves the town chosen before in place.
    if (seat.homeTown < TownCount(m_savedGame)) m_ownTown = seat.homeTown;
    UpdateSeatButtons();
    g_ScreenList.InvalidateRect({0, 300, 350, 599});
    InvalidateAll();
}

// Empties the marked seat after asking; without a message box it does so unasked. At least two
// players must be there, so that a seat is left to take the mark.
void CMultiplayerScreen::DeleteMarkedSeat() {
    const int marked = MarkedSeat();
    if (marked < 0 || !m_seats[static_cast<size_t>(marked)].hasData || PlayerCount() < 2) return;
    auto* box = dynamic_cast<CMessageParchment*>(GetFrontEndScreen(FrontEndScreen::MessageBox));
    if (box != nullptr) {
        box->Setup(std::string("¿Seguro que quieres eliminar"_cp), "este jugador?", CMessageParchment::kTwoButtons);
        if (box->RunModal() != kScreenLeave) return;
    }
    // A saved game's player gives his merchant back: the computer runs him
    // until another seat takes him.
    if (m_savedGame && m_seats[static_cast<size_t>(marked)].merchant != kNoSlotMerchant) {
        CGameSession& session = TheSession();
        session.QueueCommand(cmd::ResetLobbySlot{marked});
        session.ProcessCommands(GetGameClock());
    }
    // The fresh seat has lost its mark as well, so the loop gives it to the first remaining
    // player.
    m_seats[static_cast<size_t>(marked)] = Seat{};
    for (size_t n = 0; n < m_seats.size(); ++n) {
        if ((m_seats[n].occupancy & Seat::kPlayer) == 0) continue;
        MarkSeat(static_cast<int>(n));
        break;
    }
}

// Lets the player pick a merchant for a seat of a saved game. The seat becomes the own slot before
// the list opens, because IsMerchantSelectable allows the own slot's merchant besides the free
// ones. If the list is left, the old seat takes its place again.
void CMultiplayerScreen::SeatSavedMerchant(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    Seat& seat = m_seats[static_cast<size_t>(slot)];
    const int previous = m_ownSlot;
    m_delete.Enable(false);
    m_ownSlot = slot;
    if (PickSlotMerchant(slot, seat.merchant) == kNoSlotMerchant) {
        m_ownSlot = previous;
        UpdateSeatButtons();
        InvalidateAll();
        return;
    }
    FillSlotFromMerchant(slot);
    seat.occupancy |= Seat::kPlayer;
    MarkSeat(slot);
}

// One frame of the seats at one computer. The buttons are read in turn: the seats, the merchants,
// accept, then leaving, the gender, the town, deleting and starting.
int CMultiplayerScreen::FrameHotseat() {
    // "Borrar" only with another player left and a marked seat to empty.
    const auto refreshDelete = [this] {
        const int marked = MarkedSeat();
        const bool enable = PlayerCount() > 1 && marked >= 0 && m_seats[static_cast<size_t>(marked)].hasData;
        if (m_delete.IsEnabled() != enable) m_delete.Enable(enable);
    };
    refreshDelete();
    for (int n = 0; n < kSlotCount; ++n) {
        if (!m_openSlot[static_cast<size_t>(n)].WasClicked()) continue;
        m_openSlot[static_cast<size_t>(n)].SetState(kStateNeutral);
        // An empty seat of a saved game takes a merchant of the game first;
        // without one the previous seat stays marked.
        if (m_savedGame && !m_seats[static_cast<size_t>(n)].hasData) SeatSavedMerchant(n);
        else MarkSeat(n);
        break;
    }
    if (m_savedGame && m_merchantsButton.WasClicked()) {
        m_merchantsButton.SetState(kStateNeutral);
        const int marked = MarkedSeat();
        if (marked >= 0) SeatSavedMerchant(marked);
    }
    if (m_accept.WasClicked()) {
        m_accept.SetState(kStateNeutral);
        // Missing names or town: the seat waits for them.
        const int seat = MarkedSeat();
        // The order counts: ConfirmPlayer fills the seat, and only a filled seat becomes a player
        // that PlayerCount includes.
        if (seat >= 0 && ConfirmPlayer(seat)) m_seats[static_cast<size_t>(seat)].occupancy |= Seat::kPlayer;
        refreshDelete();
    }
    if (m_back.WasClicked() || g_KeyState[kVkEscape]) {
        g_KeyState[kVkEscape] = 0;
        m_back.SetState(kStateNeutral);
        // A new game goes back to its settings with the first player's data; a saved one has no
        // settings to go back to and is given up.
        if (!m_savedGame) {
            BackToSettings();
            return kGoOn;
        }
        // The saved game is given up: its chart and missions go with it.
        CGameSession& session = TheSession();
        session.FreeSeaChart();
        session.FreeMissionLibrary();
        m_seats = {};
        ResetToChoice();
        session.modeFlags = 0;
        return kGoOn;
    }
    // Asked before the condition, so that the value can tell UpdateGenderButtons which button it
    // was.
    const bool female = m_female.WasClicked();
    if (m_male.WasClicked() || female) UpdateGenderButtons(female);
    if (m_town.WasClicked()) {
        m_town.SetState(kStateNeutral);
        ChooseHomeTown();
    }
    if (m_delete.WasClicked()) {
        m_delete.SetState(kStateNeutral);
        DeleteMarkedSeat();
    }
    if (m_ok.WasClicked()) {
        m_ok.SetState(kStateNeutral);
        StartHotseatGame();
    }
    return kGoOn;
}

// Hands the first player's data to the new-game screen, gives up the present lobby and runs the
// settings again. From there either a new lobby opens or the screen returns to the choice.
void CMultiplayerScreen::BackToSettings() {
    CGameSession& session = TheSession();
    // The settings open with the first player's names, gender and town.
    if (CNewGameScreen* newGame = GetNewGameScreen()) {
        // At one computer the data comes from seat 0, since the fields may show another seat; a
        // host has only its own fields.
        const bool seats = m_state == kHotseat;
        const Seat& first = m_seats[0];
        newGame->SetFirstName(seats ? first.firstName : m_firstName.GetText());
        newGame->GetFamilyNameBox().SetText(seats ? first.familyName : m_familyName.GetText());
        newGame->Choices().gender = (seats ? first.male : m_ownMale) ? 0 : 1;
        const int town = seats ? first.homeTown : m_ownTown;
        // A player without a town leaves the settings' town untouched.
        if (town != CLobbySlot::kNoTown) newGame->Choices().homeTown = town;
    }
    if (m_state == kHosting) {
        // A network game is given up and hosted anew with the new settings.
        m_ownReady = false;
        CloseHostedGame();
        session.ProcessCommands(GetGameClock());
        SleepMs(kRehostWaitMs);
    }
    m_seats = {};
    // Set before CreateGame, so that the state afterwards shows whether a new lobby was opened.
    m_state = kChoosing;
    ShowPlayerFields(false);
    CreateGame();
    if (m_state != kHotseat && m_state != kHosting) {
        session.modeFlags = 0;
        ResetToChoice();
    }
}

// Turns the seats into a running game by commands to a host object. A saved game already has its
// merchants and needs only its missions, the ready command and the turns; a new game is made first
// and then gets one merchant per confirmed seat.
void CMultiplayerScreen::StartHotseatGame() {
    CGameSession& session = TheSession();
    if (PlayerCount() == 0) return;
    if (g_SoundManager) g_SoundManager->FadeOutMusic();
    if (CLoadSaveScreen* notice = GetLoadSaveScreen()) notice->ShowStartingNotice();
    // A host set on this screen is used before the program's own.
    INewGameHost& host = m_host ? *m_host : ProgramNewGameHost();
    host.LoadChart();
    // A zero-filled name of 20 characters.
    char name[20] = {};
    std::memcpy(name, kHotseatGameName.data(), kHotseatGameName.size());
    // The array must stay ended by a zero, so kHotseatGameName has to be shorter than 20
    // characters.
    host.HostGame(PlayerCount(), false, name, true);
    if (m_savedGame) {
        // The merchants took their seats already; the game screen is built
        // before the players' turns are set.
        host.QueueCommand(CGameCommand(kLoadMissions));
        host.QueueCommand(CGameCommand(kGameReady));
        host.InitGameScreen();
        host.QueueCommand(CGameCommand(kEnterSeveralPlayersMode));
        host.ProcessCommands();
        StartHotseatTime(host);
        return;
    }
    const uint32_t seed = timeGetTime();
    // The new game is made and processed before the first merchant is ordered, because the
    // merchants are added to its world.
    host.StartNewGame(seed);
    host.ProcessCommands();
    // Each merchant's birthday and traits travel inside his command; any
    // generator of this machine serves.
    std::minstd_rand draw(seed);
    const CGameSettings& s = session.State().settings;
    for (const Seat& seat : m_seats) {
        // Seats without a confirmed player get no merchant, even if one of them is marked.
        if ((seat.occupancy & Seat::kPlayer) == 0) continue;
        // A day from 0 to 364; the value drawn next keeps the low 16 bits of its number.
        const auto birthDay = static_cast<uint8_t>(draw() % 365);
        const auto value = static_cast<uint16_t>(draw());
        // The ship level is turned round for the command: level 0 is sent as 3 and level 3 as 0.
        host.QueueCommand(ToCommand(cmd::CreatePlayerMerchant{
            session.ownSlot, s.difficulty, seat.homeTown, s.startWealth, static_cast<uint8_t>(3 - s.shipLevel),
            static_cast<int8_t>(seat.male ? 1 : 0), birthDay, value, s.reputationDifficulty}));
        host.ProcessCommands();
        // The merchant just made is this machine's player for his names.
        const uint32_t merchant = host.LocalMerchant();
        for (const CGameCommand& piece : CNewGameScreen::NamePieces(kAppendFirstName, merchant, seat.firstName))
            host.QueueCommand(piece);
        for (const CGameCommand& piece : CNewGameScreen::NamePieces(kAppendFamilyName, merchant, seat.familyName))
            host.QueueCommand(piece);
        host.ProcessCommands();
    }
    host.QueueCommand(CGameCommand(kLoadMissions));
    host.QueueCommand(CGameCommand(kGameReady));
    host.QueueCommand(CGameCommand(kEnterSeveralPlayersMode));
    host.ProcessCommands();
    host.InitGameScreen();
    StartHotseatTime(host);
}

// The last steps for new and saved games alike. The time values go out first, then the home town
// of the merchant whose turn it is here is shown. ResetToChoice leaves both m_started and the
// session flags alone, so the screen ends while the game goes on.
void CMultiplayerScreen::StartHotseatTime(INewGameHost& host) {
    const CGameSession& session = TheSession();
    host.QueueCommand(CGameCommand(kSetTimeParams, kHotseatTimeParams[0], kHotseatTimeParams[1], kHotseatTimeParams[2],
                                   kHotseatTimeParams[3]));
    host.ProcessCommands();
    if (const CMerchant* own = session.State().world.GetMerchant(static_cast<uint16_t>(host.LocalMerchant())))
        host.ShowHomeTown(own->homeTown);
    m_started = true;
    ResetToChoice();
}

// Leaving the entry takes back the session flags that FrameChoose set just before.
void CMultiplayerScreen::JoinTypedAddress() {
    CGameSession& session = TheSession();
    // The field keeps its text from the last time.
    const int result = m_addressScreen.RunModal();
    if (result != kScreenLeave) {
        session.modeFlags = 0;
        return;
    }
    JoinAt(m_addressScreen.GetAddress(), kGamePort);
}

// Shows the lobby as its host. The own entry is stored before it is sent, because SendOwnSlot
// sends what StoreSlot put into m_ownEntry.
void CMultiplayerScreen::EnterHostView() {
    CGameSession& session = TheSession();
    m_state = kHosting;
    m_ownSlot = kHostSlot;
    for (CTextButton& b : m_actions) b.SetVisible(false);
    for (CTextButton& b : m_kinds) b.SetVisible(false);
    ShowPlayerFields(true);
    m_chatBox.SetVisible(true);
    m_ok.SetText(std::string("Jugar"));
    PlaceBottomButtons(1);
    m_ok.Enable(false);
    // The host counts as ready from the start, and SendOwnSlot below passes that on; its OK button
    // starts the game instead of reporting ready.
    m_ownReady = true;
    m_chatSeen = session.State().lobby.chatLinesAdded;
    m_chatCount = static_cast<int>(session.State().lobby.chat.size());
    // Puts the view at the newest lines: with 20 lines and 8 rows the top line is 12, with 5 lines
    // it is 0.
    m_chatTop = std::max(0, m_chatCount - VisibleChatRows());
    StoreSlot(m_ownSlot);
    SendOwnSlot();
    InvalidateAll();
}

// Shows the lobby as a joined player. The host may not have assigned a slot yet; FrameLobby takes
// the number over when it comes.
void CMultiplayerScreen::EnterClientView() {
    CGameSession& session = TheSession();
    m_state = kJoined;
    m_ownSlot = session.ownSlot;
    for (CTextButton& b : m_actions) b.SetVisible(false);
    for (CTextButton& b : m_kinds) b.SetVisible(false);
    m_search.SetVisible(false);
    ShowPlayerFields(true);
    m_chatBox.SetVisible(true);
    m_ok.SetText(std::string("Listo"));
    PlaceBottomButtons(1);
    // FollowLobby enables the button once the lobby allows it.
    m_ok.Enable(false);
    m_ownReady = false;
    m_chatSeen = session.State().lobby.chatLinesAdded;
    m_chatCount = static_cast<int>(session.State().lobby.chat.size());
    m_chatTop = std::max(0, m_chatCount - VisibleChatRows());
    InvalidateAll();
}

// Joins the game at an address whose first number is in the lowest byte. True means that the
// request went out and the wait for the host has begun, not that the host has accepted.
bool CMultiplayerScreen::JoinAt(uint32_t address, uint16_t port) {
    CGameSession& session = TheSession();
    session.modeFlags = SessionFlagsOf(m_kind == kNoKind ? kInternet : m_kind);
    // After a search in the local network the client may already be running, and then it is not
    // started again.
    if (!session.IsNetwork() || session.Network().ThreadRunning() == false) {
        const int started = session.StartClient();
        if (started != 1) {
            ShowStatus(started);
            ResetToChoice();
            session.modeFlags = 0;
            return false;
        }
    }
    // The session takes the address with its first number highest.
    const uint32_t host = (address & 0xFF) << 24 | (address >> 8 & 0xFF) << 16 | (address >> 16 & 0xFF) << 8 |
                          (address >> 24 & 0xFF);
    // Takes the address with its bytes reversed, so 0x04030201 goes in as 0x01020304.
    const int joined = session.JoinGame(host, port);
    // Here 0 is success, whereas StartClient reports success with 1.
    if (joined != 0) {
        ShowStatus(20 + joined);
        session.modeFlags = 0;
        ResetToChoice();
        SendToMatcher("EXIT");
        return false;
    }
    // A joined game counts as new until the lobby table says that it was loaded; then
    // ArriveSavedGame sets the flag.
    m_savedGame = false;
    EnterClientView();
    StartWaitingForHost();
    return true;
}

// The kind buttons are hidden but keep their offsets, which DrawSearch uses to draw the kinds in
// the same places.
void CMultiplayerScreen::StartLanSearch() {
    CGameSession& session = TheSession();
    const int started = session.StartClient();
    if (started != 1) {
        ShowStatus(started);
        ResetToChoice();
        session.modeFlags = 0;
        return;
    }
    m_state = kSearching;
    m_found.clear();
    for (CTextButton& b : m_kinds) b.SetVisible(false);
    m_selectedGame = m_hoveredGame = -1;
    m_selectedName.clear();
    for (CTextButton& b : m_actions) b.SetVisible(false);
    m_search.SetVisible(true);
    m_ok.SetText(std::string("Unirse"));
    PlaceBottomButtons(1);
    m_ok.Enable(false);
    InvalidateAll();
}

bool CMultiplayerScreen::FoundSettings(const std::array<uint8_t, 120>& record, CGameSettings& out) {
    CGameSettings settings;
    // The settings lie in the record from byte 20 on. They come from another machine, so Clamp
    // limits the values before they are shown.
    settings.Read(record.data() + 20, CGameSettings::kSize);
    settings.Clamp();
    out = settings;
    return true;
}

int CMultiplayerScreen::FrameSearch() {
    CGameSession& session = TheSession();
    // The transport's own copy, taken under its lock: the network thread
    // goes on filling its list meanwhile.
    m_found = session.Network().FoundGames();
    // Rows can shift whenever the list is copied anew, so the selection follows the game's name.
    // If the game is gone, nothing is selected and OK is disabled.
    if (m_selectedGame >= 0) {
        m_selectedGame = -1;
        for (size_t i = 0; i < m_found.size(); ++i)
            if (FoundName(m_found[i]) == m_selectedName) m_selectedGame = static_cast<int>(i);
    }
    // The word at byte 98 is the number of players and the one at 96 the number of places: 3 of 8
    // leaves room, 8 of 8 does not.
    const bool room = m_selectedGame >= 0 &&
                      Read16(m_found[static_cast<size_t>(m_selectedGame)], 98) <
                          Read16(m_found[static_cast<size_t>(m_selectedGame)], 96);
    m_ok.Enable(room);
    // New games appear without any input, so the list is repainted every 32 frames.
    if (++m_repaint >= kRepaintFrames) {
        m_repaint = 0;
        InvalidateAll();
    }
    if (m_search.WasClicked()) {
        m_search.SetState(kStateNeutral);
        if (session.SearchLanGames() == 1) {
            ResetToChoice();
            session.modeFlags = 0;
        }
        return kGoOn;
    }
    if (m_back.WasClicked() || g_KeyState[kVkEscape]) {
        g_KeyState[kVkEscape] = 0;
        m_back.SetState(kStateNeutral);
        session.modeFlags = 0;
        ResetToChoice();
        return kGoOn;
    }
    // A double click on a game without room is spent all the same.
    const bool doubleClick = m_doubleClick.Take();
    if ((m_ok.WasClicked() || doubleClick) && room) {
        m_ok.SetState(kStateNeutral);
        JoinFoundGame(m_selectedGame);
    }
    return kGoOn;
}

// Checks the row and the free places itself, so it can be called with any row; -1 simply fails.
bool CMultiplayerScreen::JoinFoundGame(int row) {
    if (row < 0 || static_cast<size_t>(row) >= m_found.size()) return false;
    const std::array<uint8_t, 120>& record = m_found[static_cast<size_t>(row)];
    if (Read16(record, 98) >= Read16(record, 96)) return false;
    CGameSettings settings;
    if (!FoundSettings(record, settings)) return false;
    // The found address has its first number highest; JoinAt takes it in
    // the lowest byte.
    const uint32_t a = Read32(record, 12);
    // Reversed here and again in JoinAt: 0x01020304 from the record becomes 0x04030201, and the
    // session gets 0x01020304 once more. The port is the word at byte 10.
    const uint32_t address = (a >> 24 & 0xFF) | (a >> 16 & 0xFF) << 8 | (a >> 8 & 0xFF) << 16 | (a & 0xFF) << 24;
    return JoinAt(address, Read16(record, 10));
}

// The part of a lobby frame that host and joined players share. False means that the lobby is
// over, through the start, a return to the choice or a lost link, and the caller must not act on
// its buttons any more.
bool CMultiplayerScreen::FrameLobby() {
    CGameSession& session = TheSession();
    // Message 198 closes the lobby and sets the session running at one point
    // of the stream on every machine: the game begins here too.
    if (!session.State().lobby.open && session.IsRunning()) {
        StartGame();
        return false;
    }
    FollowLobby();
    // FollowLobby may have gone back to the choice and shown its message; the checks below would
    // otherwise report the same end a second time.
    if (m_state == kChoosing) return false;
    RedrawChangedRows();
    // The link to the other machines is gone without a word from them.
    if (session.modeFlags == 0) {
        ResetToChoice();
        session.modeFlags = 0;
        SendToMatcher("EXIT");
        ShowStatus(kConnectionLost);
        return false;
    }
    // A joined machine learns its slot from the host's answer.
    if (m_state == kJoined && m_ownSlot != session.ownSlot && session.ownSlot > 0) {
        // The own entry is stored again, now under the number the host assigned.
        m_ownSlot = session.ownSlot;
        StoreSlot(m_ownSlot);
    }
    // The counter starts again at each sending, so one command goes out in every 201 frames of the
    // lobby.
    if (++m_keepAlive >= kKeepAliveFrames) {
        m_keepAlive = 0;
        session.QueueCommand(CGameCommand(kLobbyKeepAlive, 0, 0, 0));
    }
    for (const std::string& text : TakeLobbyMatcherTexts(session)) SendToMatcher(text);
    // The host gave the own slot a merchant of the saved game: his names,
    // town and gender become this player's.
    if (m_ownSlot >= 0 && m_ownSlot < kSlotCount) {
        const uint16_t seat = session.State().slotMerchant[static_cast<size_t>(m_ownSlot)];
        // Compared with the merchant seen last, so the entry is filled and sent once per change
        // and not in every frame.
        if (seat != m_ownSeatMerchant) {
            m_ownSeatMerchant = seat;
            // FillSlotFromMerchant takes its merchant from m_selectedMerchant, so the selection is
            // borrowed for the call and put back afterwards. If the slot lost its merchant,
            // FindSlot gives -1 and nothing is filled in.
            const int previous = m_selectedMerchant;
            if (m_merchants.empty()) RebuildMerchantList();
            m_selectedMerchant = FindSlot(seat);
            if (m_selectedMerchant >= 0) {
                FillSlotFromMerchant(m_ownSlot);
                ShowSlotInfo(m_ownSlot);
                SendOwnSlot();
            }
            m_selectedMerchant = previous;
        }
    }
    const bool female = m_female.WasClicked();
    if (m_male.WasClicked() || female) UpdateGenderButtons(female);
    // OpenSlot and CloseSlot check for themselves that this machine is the host and that the slot
    // is not the host's.
    for (int n = 0; n < kSlotCount; ++n) {
        if (m_openSlot[static_cast<size_t>(n)].WasClicked()) OpenSlot(n);
        else if (m_closeSlot[static_cast<size_t>(n)].WasClicked()) CloseSlot(n);
    }
    UpdateSlotButtons();
    if (m_town.WasClicked()) {
        m_town.SetState(kStateNeutral);
        ChooseHomeTown();
    }
    if (m_merchantsButton.WasClicked()) {
        m_merchantsButton.SetState(kStateNeutral);
        ChooseMerchant();
    }
    if (m_accept.WasClicked()) {
        m_accept.SetState(kStateNeutral);
        // The entry goes out only when both names and the town are there; otherwise message 31
        // asks for them.
        if (ConfirmPlayer(m_ownSlot)) SendOwnSlot();
        else ShowStatus(31);
    }
    return true;
}

// Back or Escape, once taken.
bool CMultiplayerScreen::BackPressed() {
    // Uses up both the key and the click, so a second call in the same frame finds nothing.
    if (!m_back.WasClicked() && !g_KeyState[kVkEscape]) return false;
    g_KeyState[kVkEscape] = 0;
    m_back.SetState(kStateNeutral);
    return true;
}

int CMultiplayerScreen::FrameClient() {
    if (!FrameLobby()) return kGoOn;
    if (m_ok.WasClicked()) {
        m_ok.SetState(kStateNeutral);
        // The button works as a switch. Readiness travels inside the own entry, so the whole entry
        // is sent again.
        m_ownReady = !m_ownReady;
        SendOwnSlot();
    }
    if (BackPressed()) LeaveJoinedGame();
    return kGoOn;
}

// The start is only ordered here. The game begins on this machine, too, when FrameLobby finds the
// lobby closed and the session running.
int CMultiplayerScreen::FrameHost() {
    if (!FrameLobby()) return kGoOn;
    CGameSession& session = TheSession();
    // Asked again in each frame, so the button goes dark as soon as a player is no longer ready.
    const bool ready = session.State().lobby.AllPlayersReady();
    m_ok.Enable(ready);
    if (m_ok.WasClicked() && ready) {
        m_ok.SetState(kStateNeutral);
        m_ok.Enable(false);
        // A saved game is ready as it is; a new one is made first, and its
        // last player's merchant brings message 198 round.
        if (m_savedGame) {
            session.QueueCommand(CGameCommand(kGameReady));
            session.QueueCommand(CGameCommand(kSetTimeParams, -1, -1, 0, -1));
        } else {
            session.StartNewGame(timeGetTime());
        }
    }
    // Asked once, and only when somebody has joined who would lose his
    // place. A new game's host goes back to its settings.
    if (BackPressed() && (session.Transport().CountActiveConnections() == 0 || AskStatus(kLeaveQuestion))) {
        if (m_savedGame) {
            CloseHostedGame();
            ResetToChoice();
        } else {
            BackToSettings();
        }
    }
    return kGoOn;
}

// Brings the screen up to date with what commands changed in the lobby table: the end of this
// machine's part, the permission to report ready, and new chat lines.
void CMultiplayerScreen::FollowLobby() {
    CGameSession& session = TheSession();
    const CLobbyTable& lobby = session.State().lobby;
    // This machine's part ended (refused, cut off, the host's end): back to
    // the choice, once, with the message the lobby kept for it.
    if (lobby.sessionEnded) {
        const int pair = lobby.statusPair;
        ResetToChoice();
        session.modeFlags = 0;
        SendToMatcher("EXIT");
        if (pair != 0) ShowStatus(pair);
        return;
    }
    if (m_state == kJoined && lobby.startEnabled && !m_ownReady) m_ok.Enable(true);
    // The counter runs on even when the table drops old lines, so it shows new lines where the
    // table's size would not.
    if (lobby.chatLinesAdded == m_chatSeen) return;
    const int count = static_cast<int>(lobby.chat.size());
    const int rows = VisibleChatRows();
    // The count of new lines is capped at what the table can hold; more than that cannot have
    // stayed.
    const int added = static_cast<int>(std::min<uint32_t>(lobby.chatLinesAdded - m_chatSeen, CLobbyTable::kMaxChatLines));
    m_chatSeen = lobby.chatLinesAdded;
    const int previous = m_chatCount;
    m_chatCount = count;
    // A view at the end follows the new lines; one on older lines stays on
    // the same lines as the oldest drop out.
    const int dropped = std::max(0, previous + added - count);
    // Judged by the old number of lines, since the question is where the view stood before. For a
    // view on older lines: if the table held 50 lines and still holds 50 after 3 more, 3 dropped
    // out, and a top line of 10 becomes 7.
    if (m_chatTop >= std::max(0, previous - rows)) m_chatTop = std::max(0, count - rows);
    else m_chatTop = std::max(0, m_chatTop - dropped);
    g_ScreenList.InvalidateRect({kChatLeft, kChatTop, kChatRight, kChatTop + kChatAreaHeight});
}

// Compares each slot with a copy of what was last shown and repaints just the rows that differ, so
// an idle lobby causes no redrawing.
void CMultiplayerScreen::RedrawChangedRows() {
    const CLobbyTable& lobby = TheSession().State().lobby;
    for (size_t n = 0; n < m_shownSlots.size(); ++n) {
        const CLobbySlot& slot = lobby.slots[n];
        const ShownSlot now{slot.state, slot.infoReceived, slot.ready, slot.male, slot.homeTown, slot.name};
        if (now == m_shownSlots[n]) continue;
        m_shownSlots[n] = now;
        const int row = static_cast<int>(n);
        g_ScreenList.InvalidateRect({350, 100 + kRowStep * row, 800, 128 + kRowStep * row});
    }
}

void CMultiplayerScreen::ScrollChat(int rows) {
    const int count = static_cast<int>(TheSession().State().lobby.chat.size());
    // Negative rows lead to older lines. The upper bound is kept at 0 or more, because with fewer
    // lines than rows it would fall below the lower one.
    m_chatTop = std::clamp(m_chatTop + rows, 0, std::max(0, count - VisibleChatRows()));
    g_ScreenList.InvalidateRect({kChatLeft, kChatTop, kChatRight, kChatTop + kChatAreaHeight});
}

// Both lower limits matter: a font height of 0 would divide by zero, and the chat shows one row
// even if the font is taller than the area. An area of 170 and a height of 16 give 10 rows.
int CMultiplayerScreen::VisibleChatRows() const {
    const int height = std::max(1, GetGlobalFontHeight(kChatFont));
    return std::max(1, kChatAreaHeight / height);
}

// --- Slots ----------------------------------------------------------------------

void CMultiplayerScreen::StoreSlot(int slot) {
    // Stores what the fields show. At one computer it goes into the given seat; in a lobby into
    // m_ownEntry, which SendOwnSlot sends later. The seat keeps full names, the lobby entry the
    // shortened one.
    if (slot < 0 || slot >= kSlotCount) return;
    if (m_state == kHotseat) {
        // One computer: the seats are this screen's until the start.
        Seat& seat = m_seats[static_cast<size_t>(slot)];
        seat.firstName = m_firstName.GetText();
        seat.familyName = m_familyName.GetText();
        seat.male = m_ownMale;
        seat.homeTown = static_cast<uint8_t>(m_ownTown);
        seat.hasData = true;
        return;
    }
    // The entry reaches the lobby table of every machine, this one's too,
    // only as the commands that send it.
    m_ownEntry.name = ShortName(m_firstName.GetText(), m_familyName.GetText());
    m_ownEntry.male = m_ownMale;
    m_ownEntry.homeTown = static_cast<uint8_t>(m_ownTown);
    if (slot == m_ownSlot) {
        StoreOwnLobbyEntry(TheSession(), slot, m_ownEntry, m_firstName.GetText(), m_familyName.GetText());
        m_chatBox.m_maxWidth =
            kChatWidth - GetFont(kChatFont).GetTextWidth(FormatChatLine(m_ownEntry, m_chatText.GetText()));
    }
}

// False if a name or the town is missing, and then nothing is stored. The caller decides what
// follows: the seat just waits, while the lobby shows a message.
bool CMultiplayerScreen::ConfirmPlayer(int slot) {
    if (m_firstName.GetText().empty() || m_familyName.GetText().empty() || m_ownTown == CLobbySlot::kNoTown)
        return false;
    StoreSlot(slot);
    g_ScreenList.InvalidateRect({350, 100 + kRowStep * slot, 800, 128 + kRowStep * slot});
    return true;
}

// Fills an entry from the merchant in the selected row, so m_selectedMerchant must be set first.
// At one computer that works for every seat, in a lobby only for the own slot. It does not send
// anything; in a lobby SendOwnSlot has to follow.
void CMultiplayerScreen::FillSlotFromMerchant(int slot) {
    const uint16_t index = GetListMerchant(m_selectedMerchant);
    CGameState const& state = TheSession().State();
    const CMerchant* merchant = state.world.GetMerchant(index);
    if (merchant == nullptr || slot < 0 || slot >= kSlotCount) return;
    const std::string first(merchant->GetFirstName(state.names));
    const std::string family(merchant->GetFamilyName(state.names));
    if (m_state == kHotseat) {
        // One computer: every seat is this screen's.
        Seat& seat = m_seats[static_cast<size_t>(slot)];
        seat.firstName = first;
        seat.familyName = family;
        seat.male = merchant->isMale != 0;
        seat.homeTown = merchant->homeTown;
        seat.merchant = index;
        seat.hasData = true;
        return;
    }
    if (slot != m_ownSlot) return;
    m_ownEntry.name = ShortName(first, family);
    m_ownEntry.homeTown = merchant->homeTown;
    m_ownEntry.male = merchant->isMale != 0;
    m_ownEntry.infoReceived = true;
    StoreOwnLobbyEntry(TheSession(), slot, m_ownEntry, first, family);
    m_chatBox.m_maxWidth = kChatWidth - GetFont(kChatFont).GetTextWidth(FormatChatLine(m_ownEntry, m_chatText.GetText()));
    g_ScreenList.InvalidateRect({350, 100 + kRowStep * slot, 800, 128 + kRowStep * slot});
}

// Copies the own entry back into the fields after FillSlotFromMerchant. The full names come from
// the lobby table, because m_ownEntry holds only the shortened form.
void CMultiplayerScreen::ShowSlotInfo(int slot) {
    if (slot != m_ownSlot) return;
    const CLobbyTable& lobby = TheSession().State().lobby;
    m_ownTown = m_ownEntry.homeTown;
    m_ownMale = m_ownEntry.male;
    m_male.Enable(!m_ownMale);
    m_female.Enable(m_ownMale);
    m_firstName.SetText(lobby.ownFirstName);
    m_familyName.SetText(lobby.ownFamilyName);
    m_firstNameBox.SetText(lobby.ownFirstName);
    m_familyNameBox.SetText(lobby.ownFamilyName);
}

// The pressed button becomes the disabled one, which marks the choice, and the other can be
// pressed again. The choice reaches the seat or the lobby only when the player accepts.
void CMultiplayerScreen::UpdateGenderButtons(bool female) {
    if (female) {
        m_female.SetState(kStateNeutral);
        m_male.Enable(true);
        m_female.Enable(false);
        m_ownMale = false;
    } else {
        m_male.SetState(kStateNeutral);
        m_male.Enable(false);
        m_female.Enable(true);
        m_ownMale = true;
    }
    const Rect area = m_male.ScreenArea();
    g_ScreenList.InvalidateRect({area.left, area.top - 20, m_female.ScreenArea().right, area.bottom + 30});
}

// True once the wish is queued. The names, town and gender change later, when FrameLobby sees the
// new merchant in the slot.
bool CMultiplayerScreen::ChooseMerchant() {
    if (m_merchants.empty()) RebuildMerchantList();
    return PickSlotMerchant(m_ownSlot, m_ownSeatMerchant) != kNoSlotMerchant;
}

// Opens the list at the current merchant's row and queues the choice. kNoSlotMerchant means that
// the list was left or that the row or slot is not valid; then nothing is queued.
uint16_t CMultiplayerScreen::PickSlotMerchant(int slot, uint16_t current) {
    m_playerList.Prepare(FindSlot(current));
    if (m_playerList.RunModal() != kScreenLeave) return kNoSlotMerchant;
    const uint16_t merchant = GetListMerchant(m_selectedMerchant);
    if (merchant == kNoSlotMerchant || slot < 0 || slot >= kSlotCount) return kNoSlotMerchant;
    TheSession().QueueCommand(cmd::ChooseSlotMerchant{slot, merchant});
    return merchant;
}

// The town screen leaves its result in the choices of the new-game screen, so both screens are
// needed. The town lands in m_ownTown and, like the names, counts only after accepting.
void CMultiplayerScreen::ChooseHomeTown() {
    CHomeTownScreen* homeTown = GetHomeTownScreen();
    CNewGameScreen* newGame = GetNewGameScreen();
    if (homeTown == nullptr || newGame == nullptr) return;
    g_ScreenList.AddScreen(homeTown);
    homeTown->Prepare(true);
    const int result = homeTown->Loop();
    g_ScreenList.RemoveScreen(homeTown);
    if (result == kScreenLeave) m_ownTown = newGame->Choices().homeTown;
    InvalidateAll();
}

// Sends the own entry in pieces, since one command holds only kNamePiece characters of the name.
// Each piece carries the town, readiness and gender as well.
void CMultiplayerScreen::SendOwnSlot() {
    CGameSession& session = TheSession();
    if (m_ownSlot < 0 || m_ownSlot >= kSlotCount) return;
    const CLobbySlot& entry = m_ownEntry;
    const std::string name = entry.name.substr(0, CLobbyTable::kMaxName);
    // The town takes the low seven bits, and the ready bit is added to them in the same byte.
    const uint8_t townAndReady = static_cast<uint8_t>((entry.homeTown & 0x7F) |
                                                      (m_ownReady ? cmd::SetLobbySlotInfo::kReadyBit : 0));
    // The comparison includes the end, so an empty name still sends one command with the town and
    // readiness. With pieces of 8, a name of 10 goes out at offsets 0 and 8, and one of 16 at 0, 8
    // and 16, the last of them empty.
    for (size_t offset = 0; offset <= name.size(); offset += CLobbyTable::kNamePiece)
        session.QueueCommand(cmd::SetLobbySlotInfo{static_cast<uint8_t>(m_ownSlot), townAndReady,
                                                   static_cast<uint8_t>(entry.male ? 1 : 0),
                                                   static_cast<uint8_t>(offset),
                                                   name.substr(offset, CLobbyTable::kNamePiece)});
}

// --- The merchants of a saved game ---------------------------------------------------

void CMultiplayerScreen::RebuildMerchantList() {
    // Holds the world's numbers of the merchants still in the game, in rising order and up to
    // kMaxListedMerchants. A row elsewhere in this class is a position in this list and differs
    // from the number as soon as one merchant is left out.
    m_merchants.clear();
    const CWorld& world = TheSession().State().world;
    for (uint16_t m = 0; m < world.GetMerchantCount() && m_merchants.size() < kMaxListedMerchants; ++m)
        if (!world.GetMerchant(m)->IsOutOfGame()) m_merchants.push_back(m);
}

// The step from row to merchant number; a row outside the list, -1 included, gives
// kNoSlotMerchant.
uint16_t CMultiplayerScreen::GetListMerchant(int row) const {
    return row >= 0 && static_cast<size_t>(row) < m_merchants.size() ? m_merchants[static_cast<size_t>(row)]
                                                                     : kNoSlotMerchant;
}

// The question is whether no slot holds this merchant.
bool CMultiplayerScreen::IsSlotFree(uint16_t merchant) const {
    const auto& slots = TheSession().State().slotMerchant;
    return std::find(slots.begin(), slots.end(), merchant) == slots.end();
}

// The reverse of GetListMerchant: it returns a row of the list, not a slot, or -1 for a merchant
// who is not listed. The loop condition tests before it counts down, so row 0 is looked at too and
// the unsigned index does not wrap inside the body.
int CMultiplayerScreen::FindSlot(uint16_t merchant) const {
    for (size_t row = m_merchants.size(); row-- > 0;)
        if (m_merchants[row] == merchant) return static_cast<int>(row);
    return -1;
}

// Also brings m_ownEntryRow up to date. The own merchant stays selectable although his slot is
// taken, so a player can keep him.
bool CMultiplayerScreen::IsMerchantSelectable(int row) {
    const auto& slots = TheSession().State().slotMerchant;
    m_ownEntryRow = m_ownSlot >= 0 && m_ownSlot < kSlotCount ? FindSlot(slots[static_cast<size_t>(m_ownSlot)]) : -1;
    const uint16_t merchant = GetListMerchant(row);
    if (merchant == kNoSlotMerchant) return false;
    return IsSlotFree(merchant) || row == m_ownEntryRow;
}

// --- Chat -----------------------------------------------------------------------

void CMultiplayerScreen::SendChatLine() {
    const std::string line = m_chatText.GetText();
    if (line.empty()) return;
    // A line equal to the newest one is not stored twice. Otherwise the lines move back by one and
    // the oldest falls out: after "b" and "a", a new "c" gives "c", "b", "a".
    if (line != m_history[0]) {
        std::move_backward(m_history.begin(), m_history.end() - 1, m_history.end());
        m_history[0] = line;
    }
    m_historyPos = -1;
    CGameSession& session = TheSession();
    // Without a slot the line is not sent, but it is still in the history, and the field is
    // emptied.
    if (m_ownSlot >= 0 && m_ownSlot < kSlotCount) session.SendChat(FormatChatLine(m_ownEntry, line));
    m_chatText.SetText("");
    m_chatBox.SetText("");
}

// Position 0 is the newest line, -1 the empty field. After two lines sent, going back shows 0,
// then 1, and a third step finds an empty entry and stays. Going forward from 1 shows 0, and the
// next step empties the field.
void CMultiplayerScreen::BrowseHistory(bool older) {
    if (older) {
        const int next = std::min(m_historyPos + 1, kHistory - 1);
        if (m_history[static_cast<size_t>(next)].empty()) return;
        m_historyPos = next;
        m_chatText.SetText(m_history[static_cast<size_t>(next)]);
        m_chatBox.SetText(m_history[static_cast<size_t>(next)]);
        return;
    }
    if (m_historyPos <= 0) {
        m_historyPos = -1;
        m_chatText.SetText("");
        m_chatBox.SetText("");
        return;
    }
    --m_historyPos;
    m_chatText.SetText(m_history[static_cast<size_t>(m_historyPos)]);
    m_chatBox.SetText(m_history[static_cast<size_t>(m_historyPos)]);
}

// --- Input ----------------------------------------------------------------------

int CMultiplayerScreen::OnKeyDown(int key, int repeat, int flags) {
    const int result = CScreen::OnKeyDown(key, repeat, flags);
    // The fields are off the screen while it waits for the host.
    if (m_waitingForHost) return result;
    if (GetFocusChild() == &m_chatBox) {
        if (key == kVkReturn) SendChatLine();
        else if (key == kVkUp) BrowseHistory(true);
        else if (key == kVkDown) BrowseHistory(false);
    }
    if (key == kVkTab) {
        CDrawable* focus = GetFocusChild();
        // The tab key goes round from the first name to the family name, the chat line and back;
        // from any other control, or from none, it starts at the first name.
        CKestrelEditBox* next = focus == &m_firstNameBox    ? &m_familyNameBox
                                : focus == &m_familyNameBox ? &m_chatBox
                                                            : &m_firstNameBox;
        // The old control gives up the keys before the next one takes them.
        if (focus) focus->ClearKeyFocus();
        SetFocusChild(next);
        next->SetKeyFocus();
    }
    return result;
}

void CMultiplayerScreen::HandleMouseEvent(Point3 point, int event) {
    CScreen::HandleMouseEvent(point, event);
    // Fed in every state, but only the search asks for the double click.
    m_doubleClick.Feed(event, GetGameClock());
    if (m_state != kSearching) return;
    const int height = std::max(1, GetGlobalFontHeight(kSlotFont));
    const int rows = std::min<int>(static_cast<int>(m_found.size()), 12);
    if (point.x <= kListLeft || point.x >= kListRight || point.y < kListTop || point.y >= kListTop + rows * height) {
        m_doubleClick.Clear();
        m_lastReleasedRow = -1;
        m_hoveredGame = -1;
        return;
    }
    // With rows 16 high, a point 40 below the top of the list is in row 2.
    const int row = (point.y - kListTop) / height;
    m_hoveredGame = row;
    // Two clicks on different games must not count as one double click.
    if (row != m_lastReleasedRow) m_doubleClick.Clear();
    if (event == kMouseLeftUp) {
        m_lastReleasedRow = row;
        m_selectedGame = row;
        // The name is kept along with the row, because FrameSearch looks the game up by it in the
        // next list.
        m_selectedName = FoundName(m_found[static_cast<size_t>(row)]);
    }
    g_ScreenList.InvalidateRect({kListLeft, kListTop, kListRight, kListTop + kListRows * height});
}

void CMultiplayerScreen::Update() {
    CScreen::Update();
    if (m_state == kChoosing || m_waitingForHost) return;
    const std::string name = TownName(static_cast<uint8_t>(m_ownTown));
    // The text is set only when it differs. An empty name means that no towns are known yet, and
    // the button keeps its text.
    if (!name.empty() && name != m_town.GetText()) m_town.SetText(name);
}

// --- Drawing --------------------------------------------------------------------

void CMultiplayerScreen::Draw(RenderTarget frame, Point3 origin) {
    const std::optional<Point3> drawnAt = DrawnAt(origin);
    if (!drawnAt) return;
    const Point3 at = *drawnAt;
    // The render target and the colour are changed below and put back on both ways out.
    const int previousDest = rdx_SetRenderDest(frame);
    const uint32_t previousColour = rdx_GetConstantColor();
    rdx_SetConstantColor(kWhite);
    if (m_waitingForHost) {
        // The board and, on it, the two lines that ask for patience.
        m_lobbyBackdrop.Draw(frame, at);
        CScreen::Draw(frame, origin);
        // Set again after the children were drawn, since their drawing may have changed both; the
        // two lines must lie on top of the picture.
        rdx_SetRenderDest(frame);
        rdx_SetConstantColor(kWhite);
        // With a font 20 high this is 290 below the screen's top, so the lines stand at 270 and
        // 310.
        const int y = at.y + (600 - GetGlobalFontHeight(kSlotFont)) / 2;
        CRDXFont& font = GetFont(kSlotFont);
        font.DrawText(frame, at.x + kWaitCentreX, y - kWaitLineGap, kLobbyTexts[23], kTextCentre);
        font.DrawText(frame, at.x + kWaitCentreX, y + kWaitLineGap, kLobbyTexts[24], kTextCentre);
        rdx_SetConstantColor(previousColour);
        rdx_SetRenderDest(previousDest);
        return;
    }
    switch (m_state) {
    case kChoosing:
        m_choiceBackdrop.Draw(frame, at);
        DrawShadowedText(frame, at.x + 576, at.y + 11, "Varios jugadores", kTextCentre);
        GetFont(kLabelTitleFont)
            .DrawText(frame, at.x + m_kinds[0].GetOffsetX() + m_kinds[0].GetWidth() / 2,
                      at.y + m_kinds[0].GetOffsetY() - 26, "Elige el tipo de juego", kTextCentre);
        break;
    case kSearching: DrawSearch(frame, at); break;
    case kJoined:
    case kHosting:
        DrawSlots(frame, at);
        DrawChat(frame, at);
        DrawLabels(frame, at, TheSession().State().settings);
        break;
    case kHotseat:
        DrawSeats(frame, at);
        DrawLabels(frame, at, TheSession().State().settings);
        break;
    default: m_lobbyBackdrop.Draw(frame, at); break;
    }
    rdx_SetConstantColor(previousColour);
    rdx_SetRenderDest(previousDest);
    // The children come last, so the buttons and fields lie on top of the board drawn above.
    CScreen::Draw(frame, origin);
}

void CMultiplayerScreen::DrawSlots(RenderTarget frame, Point3 at) {
    m_lobbyBackdrop.Draw(frame, at);
    CGameSession& session = TheSession();
    const CLobbyTable& lobby = session.State().lobby;
    CRDXFont& font = GetFont(kSlotFont);
    for (int n = 0; n < kSlotCount; ++n) {
        const int y = at.y + kRowTop + kRowStep * n;
        const CLobbySlot& slot = lobby.slots[static_cast<size_t>(n)];
        rdx_SetConstantColor(kRowBar);
        rdx_FillSolidRect(at.x + kRowLeft, y - 4, kRowRight - kRowLeft, 26);
        rdx_SetConstantColor(kWhite);
        // Cuts a long name off at 565, before the column at 570 where the gender stands.
        const Rect clip{at.x + 400, y - 2, at.x + 565, y + 23};
        // The own slot shows its name line even before its entry has come back through the
        // commands; the gender waits for the entry.
        if (n == m_ownSlot || slot.infoReceived) {
            font.DrawTextRect(frame, at.x + 400, y, clip, slot.name, kTextLeft);
            if (slot.infoReceived) font.DrawText(frame, at.x + 570, y, slot.male ? "(h)" : "(m)", kTextLeft);
            font.DrawText(frame, at.x + 700, y, TownName(slot.homeTown), kTextRight);
        } else if (slot.state == CLobbySlot::kFree) {
            font.DrawTextRect(frame, at.x + 400, y, clip, kLobbyTexts[20], kTextLeft);
        } else if (slot.state == CLobbySlot::kTaken) {
            font.DrawTextRect(frame, at.x + 400, y, clip, kLobbyTexts[19], kTextLeft);
        }
        if (slot.state > 0 && slot.ready) {
            rdx_SetConstantColor(kReadyGreen);
            font.DrawText(frame, at.x + 760, y, "OK", kTextRight);
            rdx_SetConstantColor(kWhite);
        }
    }
    // m_kind can be negative while no kind is chosen, and must not be used as an index then.
    DrawShadowedText(frame, at.x + 572, at.y + 11, m_kind >= 0 ? kKindNames[m_kind] : std::string_view{}, kTextCentre);
}

// The counterpart of DrawSlots for one computer, with the same columns but filled from m_seats.
// "OK" marks a confirmed player here, not readiness.
void CMultiplayerScreen::DrawSeats(RenderTarget frame, Point3 at) {
    m_lobbyBackdrop.Draw(frame, at);
    CRDXFont& font = GetFont(kSlotFont);
    for (int n = 0; n < kSlotCount; ++n) {
        const int y = at.y + kRowTop + kRowStep * n;
        const Seat& seat = m_seats[static_cast<size_t>(n)];
        rdx_SetConstantColor(kRowBar);
        rdx_FillSolidRect(at.x + kRowLeft, y - 4, kRowRight - kRowLeft, 26);
        rdx_SetConstantColor(kWhite);
        const Rect clip{at.x + 400, y - 2, at.x + 565, y + 23};
        if (!seat.hasData) {
            font.DrawTextRect(frame, at.x + 400, y, clip, kLobbyTexts[20], kTextLeft);
            continue;
        }
        font.DrawTextRect(frame, at.x + 400, y, clip, ShortName(seat.firstName, seat.familyName), kTextLeft);
        font.DrawText(frame, at.x + 570, y, seat.male ? "(h)" : "(m)", kTextLeft);
        font.DrawText(frame, at.x + 700, y, TownName(seat.homeTown), kTextRight);
        if (seat.occupancy & Seat::kPlayer) {
            rdx_SetConstantColor(kReadyGreen);
            font.DrawText(frame, at.x + 760, y, "OK", kTextRight);
            rdx_SetConstantColor(kWhite);
        }
    }
    DrawShadowedText(frame, at.x + 572, at.y + 11, kKindNames[kOneComputer], kTextCentre);
}

void CMultiplayerScreen::DrawChat(RenderTarget frame, Point3 at) {
    const CLobbyTable& lobby = TheSession().State().lobby;
    const int height = std::max(1, GetGlobalFontHeight(kChatFont));
    const int rows = VisibleChatRows();
    rdx_SetConstantColor(kRowBar);
    rdx_FillSolidRect(at.x + kRowLeft, at.y + 330, kRowRight - kRowLeft, 8 + rows * height);
    CRDXFont& font = GetFont(kChatFont);
    const Rect area{at.x + kChatLeft, at.y + kChatTop, at.x + kChatRight, at.y + kChatTop + 1 + rows * height};
    for (int i = 0; i < rows; ++i) {
        const size_t line = static_cast<size_t>(m_chatTop + i);
        // The view can reach past the last line; the rows left over stay empty.
        if (line >= lobby.chat.size()) break;
        // Own lines are recognised by the slot number stored with each line, not by the name in
        // the text.
        rdx_SetConstantColor(lobby.chat[line].slot == m_ownSlot ? kOwnChat : kWhite);
        font.DrawTextRect(frame, area.left, area.top + i * height, area, lobby.chat[line].text, kTextLeft);
    }
    rdx_SetConstantColor(kWhite);
}

void CMultiplayerScreen::DrawSearch(RenderTarget frame, Point3 at) {
    m_listBackdrop.Draw(frame, at);
    DrawShadowedText(frame, at.x + 576, at.y + 11, "Varios jugadores", kTextCentre);
    GetFont(kLabelTitleFont)
        .DrawText(frame, at.x + 578, at.y + kSearchPos.y + 46, kLobbyTexts[13], kTextCentre);
    // The kinds stand where their buttons stood, the chosen one lit.
    CRDXFont& names = GetFont(kSlotFont);
    for (size_t k = 0; k < m_kinds.size(); ++k) {
        // The real buttons are hidden in this state, but their offsets still give the places.
        const int x = at.x + m_kinds[k].GetOffsetX(), y = at.y + m_kinds[k].GetOffsetY();
        const bool chosen = static_cast<int>(k) == m_kind;
        (chosen ? m_chosenMarker : m_marker).Draw(frame, {x, y, 0});
        rdx_SetConstantColor(chosen ? kLit : kDisabled);
        names.DrawText(frame, x + m_marker.GetWidth() + 8 + (chosen ? 1 : 0), y + (chosen ? 1 : 0), kKindNames[k],
                       kTextLeft);
    }
    // The list may have changed since the selection, so the row is checked before its record is
    // read.
    if (m_selectedGame >= 0 && static_cast<size_t>(m_selectedGame) < m_found.size()) {
        CGameSettings settings;
        if (FoundSettings(m_found[static_cast<size_t>(m_selectedGame)], settings))
            DrawGameDetails(frame, at, settings);
    }
    rdx_SetConstantColor(kWhite);
    CRDXFont& font = GetFont(kSlotFont);
    const int height = std::max(1, GetGlobalFontHeight(kSlotFont));
    font.DrawText(frame, at.x + 425, at.y + 235, kNameWord, kTextCentre);
    font.DrawText(frame, at.x + 725, at.y + 235, "Jugadores", kTextRight);
    for (size_t i = 0; i < m_found.size() && static_cast<int>(i) < kListRows; ++i) {
        const std::array<uint8_t, 120>& record = m_found[i];
        const int row = static_cast<int>(i);
        // The selected game keeps its colour even while the mouse is over it.
        rdx_SetConstantColor(row == m_selectedGame ? kChosen : row == m_hoveredGame ? kLit : kWhite);
        std::string name = FoundName(record);
        // A word other than 0 at byte 100 marks a game that was loaded from a file.
        if (Read16(record, 100) != 0) name += " (cargada)";
        const int y = at.y + kListTop + row * height;
        font.DrawText(frame, at.x + kListLeft, y, name, kTextLeft);
        char players[24];
        std::snprintf(players, sizeof players, "%i / %i", Read16(record, 98), Read16(record, 96));
        font.DrawText(frame, at.x + kListRight, y, players, kTextRight);
    }
    rdx_SetConstantColor(kWhite);
}

void CMultiplayerScreen::DrawGameDetails(RenderTarget frame, Point3 at, const CGameSettings& s) {
    const int x = at.x + (m_state == kSearching ? kDetailsListX : kDetailsLobbyX);
    const int h = std::max(1, GetGlobalFontHeight(kSlotFont));
    rdx_SetConstantColor(kWhite);
    GetFont(kLabelTitleFont).DrawText(frame, x, at.y + 50, "Detalles de la partida", kTextCentre);
    CRDXFont& font = GetFont(kSlotFont);
    const std::string goal = s.goal == CGameSettings::kPopulationGoal ? std::string(kPopulationGoalName)
                                                                      : CNewGameScreen::GoalText(s.goal);
    struct Line {
        int y;
        std::string_view label;
        std::string value;
    };
    // Continues the even spacing of h + 3 per line: with h = 16 the lines stand at 90, 109, 128
    // and 147, then from here on at 166, 185, 204 and 223.
    const int production = 102 + 4 * h;
    const Line lines[] = {
        {90, kYearLabel, std::to_string(s.startYear)},
        {93 + h, "Nivel de dificultad", CNewGameScreen::DifficultyText(s.difficulty)},
        {96 + 2 * h, "Condiciones del objetivo", goal},
        {99 + 3 * h, {}, s.goal != 0 ? CNewGameScreen::TargetText(s.goal, s.goalTarget) : std::string()},
        {production, kProductionLabel, s.standardProduction ? "Realista" : "Aleatoria"},
        {production + h + 3, "Velocidad del juego", CNewGameScreen::SpeedText(s.gameSpeed)},
        {production + 2 * (h + 3), "Riqueza inicial", std::string(Pick(kWealth, s.startWealth))},
        {production + 3 * (h + 3), kDemandLabel, std::string(Pick(kDemand, s.populationDemand))},
    };
    // Labels end at x and values begin 10 to its right, so both columns line up on one edge.
    for (const Line& line : lines) {
        font.DrawText(frame, x, at.y + line.y, line.label, kTextRight);
        font.DrawText(frame, x + 10, at.y + line.y, line.value, kTextLeft);
    }
}

// Draws the details and the captions of the input fields. The captions take their places from the
// fields' own offsets, so they move along when a field is placed elsewhere.
void CMultiplayerScreen::DrawLabels(RenderTarget frame, Point3 at, const CGameSettings& settings) {
    DrawGameDetails(frame, at, settings);
    CRDXFont& font = GetFont(kSlotFont);
    rdx_SetConstantColor(kWhite);
    const int familyY = at.y + m_familyNameBox.GetOffsetY();
    // The address others join this machine at, its lowest byte first.
    if (const uint32_t a = TheSession().Network().GetIPAddress(); a != 0) {
        char text[48];
        // The %s reads up to a zero, so one has to stand right behind the text of kAddressLabel.
        std::snprintf(text, sizeof text, "%s:  %u.%u.%u.%u", kAddressLabel.data(), a & 0xFF, a >> 8 & 0xFF,
                      a >> 16 & 0xFF, a >> 24 & 0xFF);
        font.DrawText(frame, at.x + 185, familyY - 70, text, kTextCentre);
    }
    font.DrawText(frame, at.x + m_familyNameBox.GetOffsetX() - 9, familyY, "Apellido", kTextRight);
    font.DrawText(frame, at.x + m_firstNameBox.GetOffsetX() - 9, at.y + m_firstNameBox.GetOffsetY(), "Nombre",
                  kTextRight);
    const int h = GetGlobalFontHeight(kSlotFont);
    // Half the difference of the heights sets the word in the middle of the button: a button 30
    // high and a font 16 high give 7.
    font.DrawText(frame, at.x + m_town.GetOffsetX() - 4, at.y + m_town.GetOffsetY() + (m_town.GetHeight() - h) / 2,
                  "Ciudad", kTextRight);
}

// --- Registration -----------------------------------------------------------------

void RegisterMultiplayerScreen() {
    FrontEndScreenKind kind;
    kind.create = [] { return std::unique_ptr<CScreen>(std::make_unique<CMultiplayerScreen>()); };
    // The casts hold because "create" makes no other class for this kind. This entry is a plain
    // opening of the screen; prepareNetwork passes on a start mode, a number of players and an
    // address from outside.
    kind.prepare = [](CScreen& screen) { static_cast<CMultiplayerScreen&>(screen).Prepare(0, 8, 0); };
    kind.prepareNetwork = [](CScreen& screen, int mode, int maxPlayers, uint32_t address) {
        static_cast<CMultiplayerScreen&>(screen).Prepare(mode, maxPlayers, address);
    };
    RegisterFrontEndScreen(FrontEndScreen::Lobby, std::move(kind));
}

} // namespace velmora
