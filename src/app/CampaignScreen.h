#pragma once
// The campaign choice: the campaigns the missions script describes, with
// their pictures and descriptions; "Detalles" shows the game's details and
// "Jugar" (or a double click on the chosen campaign) starts the campaign
// from its prepared game.

#include "app/ChoiceScreen.h"

#include <string>
#include <string_view>

namespace velmora {

class CCampaignScreen : public CChoiceScreen {
public:
    static constexpr int kTag = 11;
    CCampaignScreen();
    ~CCampaignScreen() override;

    bool Load(std::string file, int section) override;
    // Before each run: the lists made ready, the load screen's notice gone.
    void Prepare();
    void Release();
    // -1 stay, -2 back, -3 a campaign started.
    int OnFrame() override;
    // Starts the chosen campaign from its prepared game; false, with this
    // screen kept and no game started, when that game cannot be loaded.
    bool StartCampaign();

    CTextButton& GetDetailsButton() { return m_details; }

protected:
    std::string_view Title() const override;
    std::string_view Prompt() const override;

private:
    void ShowDetails();

    CTextButton m_details;
};

// The campaign screen's kind for the main menu.
void RegisterCampaignScreen();

} // namespace velmora
