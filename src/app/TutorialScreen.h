#pragma once
// The tutorial's chapter choice: the chapters of one section of the missions
// script with their pictures and descriptions; "Jugar" (or a double click on
// the chosen chapter) makes the game's tutorial window, starts the chapter's
// prepared game and opens the window over it.

#include "app/ChoiceScreen.h"

#include <string>
#include <string_view>

namespace velmora {

class CTutorialScreen : public CChoiceScreen {
public:
    static constexpr int kTag = 10;

    CTutorialScreen();
    ~CTutorialScreen() override;

    bool Load(std::string file, int section) override;
    // The chapters of section "Campaign_<section>" and the lists made ready
    // for a run; the same section again keeps the chosen chapter.
    void LoadChapters(int section);
    void Release();
    // -1 stay, -2 back, -3 a chapter started.
    int OnFrame() override;
    // Makes the tutorial window and starts the chosen chapter's game under
    // it; false, with this screen kept and no game started, when the
    // chapter's game cannot be loaded.
    bool StartChapter();

    const std::vector<Entry>& GetChapters() const { return GetEntries(); }
    const std::string& GetTitle() const { return m_title; }
    int GetAvailable() const { return m_available; }

protected:
    std::string_view Title() const override { return m_title; }
    std::string_view Prompt() const override;
    int Available() const override { return m_available; }

private:
    std::string m_title;
    int m_lastSection = -1;
    // Every loading of chapters makes them all available.
    int m_available = 4;
};

// The tutorial chapter screen's kind for the main menu.
void RegisterTutorialScreen();

} // namespace velmora
