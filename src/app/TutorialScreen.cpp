/*
 * Offers the chapters of a mission script section as a choice list and starts the chosen one from
 * its saved game. The registered kind creates the screen and calls LoadChapters, which fills the
 * entries that the base class's Step lets the player pick from. OnFrame turns the outcome of Step
 * into a screen code, and StartChapter builds the tutorial window and loads the game, undoing the
 * window if either fails.
 */
#include "app/TutorialScreen.h"

#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "app/LoadSaveScreen.h"
#include "common/Cp1252.h"
#include "gamescreen/GameTutorial.h"
#include "session/GameSession.h"
#include "ui/FrontEnd.h"
#include "ui/Session.h"
#include "ui/WindowRegistry.h"
#include "world/GameSettings.h"

#include <algorithm>
#include <memory>

namespace velmora {

namespace {
// A count beyond what a list can hold is a damaged script.
constexpr int kMostChapters = 256;
} // namespace

CTutorialScreen::CTutorialScreen() : CChoiceScreen("CScreen") {}

CTutorialScreen::~CTutorialScreen() { Release(); }

void CTutorialScreen::Release() {
    m_entries.clear();
    m_nameList.Reset();
    m_descriptionList.Reset();
}

bool CTutorialScreen::Load(std::string file, int section) {
    // No section read so far matches -1, so the next LoadChapters starts at chapter 0.
    m_lastSection = -1;
    return LoadLayout(file, section, kTag);
}

std::string_view CTutorialScreen::Prompt() const { return "Elige un capítulo"_cp; }

void CTutorialScreen::LoadChapters(int section) {
    const std::string name = "Campaign_" + std::to_string(section);
    m_title = g_ScriptCache.GetString(name, "Name", "", kMissionScript);
    // A negative count becomes 0 and 1000 becomes 256, which bounds the loop below.
    const int count = std::clamp(g_ScriptCache.GetInt(name, "QuestCount", 0, kMissionScript), 0, kMostChapters);
    m_entries.clear();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        m_entries.push_back(MakeEntry(g_ScriptCache.GetString(name, "QuestName_" + n, "", kMissionScript),
                                      g_ScriptCache.GetString(name, "QuestText_" + n, "", kMissionScript),
                                      g_ScriptCache.GetInt(name, "QuestTexture_" + n, -1, kMissionScript)));
    }
    m_available = count;
    // Reading the same section again keeps the player's place: chapter 3 of 5 stays selected, but
    // falls back to 0 if only 3 chapters remain. With no chapters the selection is still 0, which
    // StartChapter rejects against the empty list.
    if (section != m_lastSection || m_selected >= count) m_selected = 0;
    m_lastSection = section;
    LayOutLists();
}

int CTutorialScreen::OnFrame() {
    switch (Step(m_available, false)) {
    case Choice::Back: return kScreenBack;
    // A failed start keeps this screen running, so another chapter can be tried.
    case Choice::Play: return StartChapter() ? kScreenLeave : kScreenContinue;
    case Choice::Stay: break;
    }
    return kScreenContinue;
}

bool CTutorialScreen::StartChapter() {
    const int chapter = m_selected;
    if (chapter < 0 || chapter >= static_cast<int>(m_entries.size())) return false;
    CLoadSaveScreen* loadSave = GetLoadSaveScreen();
    if (!loadSave) return false;
    if (g_SoundManager) g_SoundManager->FadeOutMusic();
    loadSave->ShowStartingNotice();

    // The window exists from here: the loaded game is a tutorial game.
    Windows().Destroy(WindowId::GameTutorial);
    // Any earlier tutorial window is destroyed first, so this chapter starts with a fresh one.
    CGameTutorial& tutorial = Windows().Make<CGameTutorial>(WindowId::GameTutorial);
    const std::string save = CGameTutorial::GetSaveGameName(CGameTutorial::kScript, chapter);
    const bool loaded = tutorial.Load(CGameTutorial::kScript, chapter);
    loadSave->SetOpener(CLoadSaveScreen::kOpenerFree);
    // A chapter without its game or its windows, or whose game cannot be
    // read, starts nothing: the player stays here and is told so.
    if (save.empty() || !loaded || !loadSave->StartLoadedGame(save, CGameSession::kLoadMission)) {
        // `tutorial` refers to the destroyed window from here on and must not be used on this
        // path.
        Windows().Destroy(WindowId::GameTutorial);
        loadSave->TellLoadFailed();
        g_ScreenList.InvalidateRect({0, 0, 800, 600});
        return false;
    }
    // Reached only after a successful load, so a failed start does not mark the session as a
    // tutorial.
    CGameSettings& settings = TheSession().EditSettings();
    settings.gameType = CGameSettings::kTutorial;
    settings.campaign = 0;
    // The loaded game already shows the home town (or the battle) and the
    // chart lies centred on it.
    tutorial.Show();
    return true;
}

void RegisterTutorialScreen() {
    FrontEndScreenKind kind;
    kind.create = [] { return std::unique_ptr<CScreen>(std::make_unique<CTutorialScreen>()); };
    // Rereads section Campaign_0 each time it is called; a screen of another type is left alone.
    kind.prepare = [](CScreen& screen) {
        if (auto* chapters = dynamic_cast<CTutorialScreen*>(&screen)) chapters->LoadChapters(0);
    };
    RegisterFrontEndScreen(FrontEndScreen::Tutorial, std::move(kind));
}

} // namespace velmora
