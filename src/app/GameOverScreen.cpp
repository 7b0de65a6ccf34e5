/*
 * Shows the result of a finished game: the goal sentence and a table of the ranked merchants,
 * until the player dismisses it. Load prepares the board, the button and the music's name once;
 * Start must run before each showing, as it stores the outcome, ranks the merchants and changes
 * the music. Mouse, keys and button all end in one flag, which OnFrame turns into the leaving
 * result and clears again. Draw takes the figures from the ranking made by Start, but looks up
 * names, ranks and towns in the game state each time, so that state must still be there.
 */
#include "app/GameOverScreen.h"

#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "app/FrontEndLook.h"
#include "common/Cp1252.h"
#include "common/InterfaceTexts.h"
#include "common/RankTitles.h"
#include "parchments/GoalTexts.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "ui/FrontEnd.h"
#include "ui/Session.h"
#include "world/GameSettings.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>
#include <memory>

namespace velmora {

namespace gameover {

constexpr Rect kWholeScreen{0, 0, 799, 599};
constexpr Point3 kOkAt{300, 540, 0};
constexpr int kGoalFont = 4;
constexpr int kGoalY = 85;
constexpr int kDescriptionY = 107;
constexpr int kColumnFont = 2;
constexpr int kColumnY = 134;
// With the step below, the eighth row's figures stand at 182 + 7 * 46 = 504, still above the OK
// button at 540.
constexpr int kFirstRowY = 182;
constexpr int kRowStep = 46;
// The name line stands above its row's figures, in its colour dimmed.
constexpr int kNameRise = 18;
constexpr int kNameX = 73;
constexpr int kPlaceX = 63;
constexpr uint32_t kNameAlpha = 0xC0000000;
// The middle of each column. The titles below and the figures in Draw are matched to these by
// index, so the three must keep one order.
constexpr int kColumnX[7] = {163, 263, 363, 448, 533, 618, 703};
constexpr std::string_view kColumnTitles[7] = {"Puntos", "Reputación"_cp, "Riqueza", "Barcos",
                                               "Oficinas", "Edificios", "Empleados"};
constexpr std::string_view kTitle = "Fin de la partida";
constexpr std::string_view kReached = "%s %s ha alcanzado el objetivo de la partida.";
constexpr std::string_view kNotReached = "El objetivo de la partida no ha sido alcanzado.";

// Replaces each "%s" with the next argument and copies everything else, a lone or final '%'
// included. Spare arguments are ignored and missing ones leave nothing: "%s de %s." with just "A"
// gives "A de .". Inserted text is not searched again, so a "%s" inside a name stays as it is.
std::string Format(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string out;
    auto arg = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (arg != args.end()) out += *arg++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace gameover

CGameOverScreen::CGameOverScreen() : CScreen("CGameOverScreen") {}

CGameOverScreen::~CGameOverScreen() = default;

// May be repeated: the old children are removed before the OK button is added, so it does not end
// up in the list twice. Missing music brings a message but does not change the result, which is
// the base class's own.
bool CGameOverScreen::Load(std::string file, int section) {
    const bool loaded = CScreen::Load(file, section);
    SetTag(kTag);
    // The board's picture is in the texture list of the screen's tag.
    g_ResourceTable.LoadTexList(file, kTag);
    m_background.Load(file, kBackgroundAnim);
    while (GetChildCount() > 0) RemoveChild(GetChild(GetChildCount() - 1));
    m_ok.Load(file, frontend::kTextButtonSection);
    m_ok.SetStateSound(kStatePressed, frontend::kOkSound);
    m_ok.SetColor(1, frontend::kWhite);
    m_ok.SetColor(2, frontend::kLit);
    m_ok.SetFontIndex(1);
    m_ok.SetText(std::string("OK"));
    m_ok.SetOffset3(gameover::kOkAt);
    AddChildAt(&m_ok, gameover::kOkAt);
    m_music = g_ScriptCache.GetString("Hauptmenu", "Titel1", "", "scripts/sound.ini");
    if (m_music.empty()) rdx_MessageBox("Musik fehlt");
    return loaded;
}

// Clears a dismissal left from an earlier showing and asks for a full redraw, which OnFrame
// carries out. The ranking is made once here, so the table's order and figures hold still while it
// is shown.
void CGameOverScreen::Start(bool goalReached, uint16_t winner) {
    m_goalReached = goalReached;
    m_winner = winner;
    m_redraw = true;
    m_done = false;
    m_ranking = RankPlayerMerchants(TheSession().State(), goalReached);
    if (g_SoundManager) {
        // An interrupted sound manager is resumed before the game's streams are stopped and the
        // new music starts. With no music name the screen stays silent.
        if (g_SoundManager->IsInterrupted()) g_SoundManager->ResumeAll();
        g_SoundManager->StopAllStreams();
        if (!m_music.empty()) g_SoundManager->PlayMusic(m_music.c_str(), 100, true, true, false);
    }
}

int CGameOverScreen::GetRowCount() const {
    // Fewer than eight ranked merchants fill only their own rows.
    return static_cast<int>(std::min<size_t>(m_ranking.size(), kRows));
}

// A campaign has a sentence even when its goal number is 0; other games with goal 0 get an empty
// string, and Draw then leaves out the description too.
std::string CGameOverScreen::GoalLine() const {
    const CGameState& state = TheSession().State();
    const CGameSettings& settings = state.settings;
    if (settings.gameType != CGameSettings::kCampaign && settings.goal == 0) return {};
    // A winner that is no merchant (nobody reached the goal) has no name to
    // tell.
    const CMerchant* winner = m_goalReached ? state.world.GetMerchant(m_winner) : nullptr;
    if (!winner) return std::string(gameover::kNotReached);
    return gameover::Format(gameover::kReached, {state.names.GetFirstName(winner->firstNameIndex),
                                                 state.names.GetFamilyName(winner->familyNameIndex)});
}

// The point is not looked at, so releasing the left button anywhere counts, not just over OK.
void CGameOverScreen::HandleMouseEvent(Point3, int code) { m_done = code == kMouseLeftUp; }

int CGameOverScreen::OnFrame() {
    // All three keys are read and zeroed in each frame, so a press that closes this screen is not
    // seen again by the next one.
    for (int key : {kVkEscape, kVkSpace, kVkReturn}) {
        if (g_KeyState[key] & (kKeyPressed | kKeyHeld)) m_done = true;
        g_KeyState[key] = 0;
    }
    if (m_ok.WasClicked()) m_done = true;
    if (m_done) {
        // Cleared before leaving because Draw shows nothing while the flag is set, and the screen
        // object is used again.
        m_done = false;
        if (g_SoundManager) g_SoundManager->StopAllStreams();
        return kScreenLeave;
    }
    // The rectangle is moved by the screen's position, since the screen list is given absolute
    // coordinates. Once is enough for each Start.
    if (m_redraw) {
        Point3 pos;
        GetPos3(pos);
        const Rect& r = gameover::kWholeScreen;
        g_ScreenList.InvalidateRect({r.left + pos.x, r.top + pos.y, r.right + pos.x, r.bottom + pos.y});
        m_redraw = false;
    }
    return kScreenContinue;
}

void CGameOverScreen::Draw(RenderTarget frame, Point3 origin) {
    if (m_done) return;
    const std::optional<Point3> drawnAt = DrawnAt(origin);
    if (!drawnAt) return;
    const Point3 at = *drawnAt;

    m_background.Draw(frame, origin);
    const int previousDest = rdx_SetRenderDest(frame);
    DrawShadowedText(frame, at.x + 760, at.y + 5, gameover::kTitle, kTextRight, 5);

    rdx_SetConstantColor(frontend::kWhite);
    const CGameState& state = TheSession().State();
    const std::string goal = GoalLine();
    if (!goal.empty()) {
        GetFont(gameover::kGoalFont).DrawText(frame, at.x + 400, at.y + gameover::kGoalY, goal, kTextCentre);
        const CGameSettings& s = state.settings;
        // The description in brackets is built from the goal and its target, which a campaign does
        // not show.
        if (s.gameType != CGameSettings::kCampaign) {
            const std::string description = "(" + GoalDescription(s.goal, s.goalTarget) + ")";
            GetFont(2).DrawText(frame, at.x + 400, at.y + gameover::kDescriptionY, description, kTextCentre);
        }
    }
    CRDXFont& columns = GetFont(gameover::kColumnFont);
    for (int c = 0; c < 7; ++c)
        columns.DrawText(frame, at.x + gameover::kColumnX[c], at.y + gameover::kColumnY, gameover::kColumnTitles[c],
                         kTextCentre);

    const uint32_t local = state.seat.localMerchant;
    for (int k = 0; k < GetRowCount(); ++k) {
        const PlayerRankEntry& e = m_ranking[static_cast<size_t>(k)];
        const CMerchant* m = state.world.GetMerchant(e.merchant);
        // A merchant that cannot be found leaves its row blank; the rows after it keep their
        // places and numbers.
        if (!m) continue;
        // The local merchant is tested first, so the player at this machine gets his own colour
        // and not that of the other human players.
        const uint32_t colour = e.merchant == local ? kLocalColour : !e.computerTrader ? kHumanColour
                                                                                      : frontend::kWhite;
        const int y = at.y + gameover::kFirstRowY + gameover::kRowStep * k;
        // A home town number beyond the towns of the world gives an empty name instead of a lookup
        // out of range.
        const std::string_view town =
            m->homeTown < state.world.GetTownCount() ? state.names.GetTownName(m->homeTown) : std::string_view{};
        const std::string name = gameover::Format(
            "%s %s %s %s %s de %s.", {m->isMale ? "El" : "La", StandingAdjective(m->GetRankValue()),
                                      RankTitle(m->GetHomeTownLevel()), state.names.GetFirstName(m->firstNameIndex),
                                      state.names.GetFamilyName(m->familyNameIndex), town});
        // Keeps the colour and replaces its alpha: 0xFFFF0000 becomes 0xC0FF0000. The place number
        // and figures then use the full colour.
        rdx_SetConstantColor((colour & 0xFFFFFF) | gameover::kNameAlpha);
        GetFont(2).DrawText(frame, at.x + gameover::kNameX, y - gameover::kNameRise, name, kTextLeft);
        rdx_SetConstantColor(colour);
        GetFont(2).DrawText(frame, at.x + gameover::kPlaceX, y - gameover::kNameRise, std::to_string(k + 1),
                            kTextRight);
        const int figures[7] = {e.score, e.reputation, e.wealth, e.ships, e.offices, e.buildings, e.employees};
        for (int c = 0; c < 7; ++c)
            columns.DrawText(frame, at.x + gameover::kColumnX[c], y, std::to_string(figures[c]), kTextCentre);
    }
    rdx_SetConstantColor(frontend::kWhite);
    rdx_SetRenderDest(previousDest);
    CScreen::Draw(frame, origin);
}

void RegisterGameOverScreen() {
    FrontEndScreenKind kind;
    kind.create = [] { return std::unique_ptr<CScreen>(std::make_unique<CGameOverScreen>()); };
    // Lets the caller start the screen through its base class; a screen of another type is left
    // alone.
    kind.startGameOver = [](CScreen& screen, bool goalReached, uint16_t winner) {
        if (auto* over = dynamic_cast<CGameOverScreen*>(&screen)) over->Start(goalReached, winner);
    };
    RegisterFrontEndScreen(FrontEndScreen::GameOver, std::move(kind));
}

} // namespace velmora
