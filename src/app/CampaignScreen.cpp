/*
 * Offers the campaigns listed in the mission script and starts the chosen one or shows the details
 * screen. Load builds the entries and the details button, Prepare lays out the lists, and OnFrame
 * turns the player's choice into a screen result. The selection counts from 0 while script
 * sections and campaign numbers count from 1, so the two differ by one throughout. The details and
 * load/save steps take this screen off g_ScreenList, and it must be put back whenever the player
 * is to stay here.
 */
#include "app/CampaignScreen.h"

#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "app/FrontEndLook.h"
#include "app/GameDetailsScreen.h"
#include "app/LoadSaveScreen.h"
#include "common/Cp1252.h"
#include "session/GameSession.h"
#include "ui/FrontEnd.h"
#include "ui/Session.h"
#include "world/GameSettings.h"

#include <algorithm>
#include <memory>

namespace velmora {

namespace {
// A count beyond what a list can hold is a damaged script; so is one beyond
// what the settings record's campaign number can name.
constexpr int kMostCampaigns = 254;
constexpr int kDetailsTag = 4;
} // namespace

CCampaignScreen::CCampaignScreen() : CChoiceScreen("CScreen") {}

CCampaignScreen::~CCampaignScreen() { Release(); }

void CCampaignScreen::Release() {
    m_entries.clear();
    m_nameList.Reset();
    m_descriptionList.Reset();
}

std::string_view CCampaignScreen::Title() const { return "Campañas"_cp; }
std::string_view CCampaignScreen::Prompt() const { return "Elige una campaña"_cp; }

bool CCampaignScreen::Load(std::string file, int section) {
    const bool loaded = LoadLayout(file, section, kTag);
    // The copy comes first so that the sound, text and position set below replace what was taken
    // from the play button.
    m_play.CopyTo(m_details);
    m_details.SetStateSound(kStatePressed, frontend::kClickSound);
    m_details.SetText("Detalles");
    m_details.SetOffset3({41, 526, 0});
    AddChildAt(&m_details, {41, 526, 0});

    // Section 0 holds the tutorial's chapters; the campaigns follow it.
    const int count = std::clamp(g_ScriptCache.GetInt("GENERAL", "CampaignCount", 0, kMissionScript) - 1, 0,
                                 kMostCampaigns);
    // A CampaignCount of 4 gives count 3 and reads Campaign_1 to Campaign_3 into entries 0 to 2. A
    // count of 1 or less leaves the list empty.
    m_entries.clear();
    for (int i = 1; i <= count; ++i) {
        const std::string name = "Campaign_" + std::to_string(i);
        m_entries.push_back(MakeEntry(g_ScriptCache.GetString(name, "Name", "", kMissionScript),
                                      g_ScriptCache.GetString(name, "Text", "Default", kMissionScript) +
                                          g_ScriptCache.GetString(name, "Text2", "", kMissionScript),
                                      g_ScriptCache.GetInt(name, "Texture", -1, kMissionScript)));
    }
    m_selected = 0;
    return loaded;
}

void CCampaignScreen::Prepare() {
    // The selection may lie past the end of the list. With no entries it becomes 0, which
    // StartCampaign refuses.
    if (m_selected >= static_cast<int>(m_entries.size())) m_selected = 0;
    LayOutLists();
}

int CCampaignScreen::OnFrame() {
    switch (Step(static_cast<int>(m_entries.size()), true)) {
    case Choice::Back: return kScreenBack;
    case Choice::Play: return StartCampaign() ? kScreenLeave : kScreenContinue;
    case Choice::Stay: break;
    }
    // Reached only when the step chose neither back nor play, so those win over a click on the
    // details button in the same frame.
    if (m_details.WasClicked()) {
        ShowDetails();
        m_details.SetState(kStateNeutral);
    }
    return kScreenContinue;
}

// Runs the details screen's own loop from within this screen's frame, then swaps the two back. The
// incoming screen is added before the outgoing one is removed, in both directions.
void CCampaignScreen::ShowDetails() {
    auto* details = dynamic_cast<CGameDetailsScreen*>(GetFrontEndScreen(FrontEndScreen::GameDetails));
    if (!details) return;
    details->SetTag(kDetailsTag);
    g_ScreenList.AddScreen(details);
    g_ScreenList.RemoveScreen(this);
    details->Prepare(true);
    details->Loop();
    SetTag(kTag);
    g_ScreenList.AddScreen(this);
    g_ScreenList.RemoveScreen(details);
}

bool CCampaignScreen::StartCampaign() {
    const int campaign = m_selected;
    // Covers the empty list, where the selection is 0 but there is no entry to start. Nothing has
    // been changed yet, so the caller simply stays on this screen.
    if (campaign < 0 || campaign >= static_cast<int>(m_entries.size())) return false;
    CLoadSaveScreen* loadSave = GetLoadSaveScreen();
    if (!loadSave) return false;
    g_ScreenList.RemoveScreen(this);
    if (g_SoundManager) g_SoundManager->FadeOutMusic();
    loadSave->ShowStartingNotice();
    loadSave->SetOpener(CLoadSaveScreen::kOpenerCampaign);
    CGameSession& session = TheSession();
    // The player's speed, not the one the scenario was prepared with.
    const int32_t speed = session.EditSettings().gameSpeed;
    // A campaign whose game cannot be read starts nothing: the player stays
    // here and is told so.
    if (!loadSave->StartLoadedGame(std::to_string(campaign + 1), CGameSession::kLoadMission)) {
        // This screen was removed before the load, so it has to return to the list before the
        // failure is told; the whole 800x600 area is then marked for redrawing.
        g_ScreenList.AddScreen(this);
        loadSave->TellLoadFailed();
        g_ScreenList.InvalidateRect({0, 0, 800, 600});
        return false;
    }
    // Selection 0 loads mission "1" and begins campaign 1. The cast cannot overflow, because
    // kMostCampaigns limits the number to 254.
    session.BeginCampaign(static_cast<uint8_t>(campaign + 1), speed);
    return true;
}

// Hands the front end a way to create this screen and to prepare it; the prepare step does nothing
// for a screen of another type.
void RegisterCampaignScreen() {
    FrontEndScreenKind kind;
    kind.create = [] { return std::unique_ptr<CScreen>(std::make_unique<CCampaignScreen>()); };
    kind.prepare = [](CScreen& screen) {
        if (auto* campaigns = dynamic_cast<CCampaignScreen*>(&screen)) campaigns->Prepare();
    };
    RegisterFrontEndScreen(FrontEndScreen::Campaign, std::move(kind));
}

} // namespace velmora
