#pragma once
// The tutorial's chapter choice: the chapters of one section of the missions
// script with their pictures and descriptions; "Jugar" (or a double click on
// the chosen chapter) makes the game's tutorial window, starts the chapter's
// prepared game and opens the window over it.

#include "2DLib/2DAnimation.h"
#include "2DLib/Geometry.h"
#include "2DLib/Screen.h"
#include "2DLib/ScrollList.h"
#include "2DLib/TextButton.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CTutorialScreen : public CScreen {
public:
    static constexpr int kTag = 10;
    static constexpr const char* kMissionScript = "./scripts/missions_spa.ini";
    // The chapters' pictures (and the board's) in the missions script.
    static constexpr int kPictureList = 41000;
    static constexpr int kBackgroundAnim = 47;
    static constexpr uint32_t kDoubleClickMs = 500;
    // The lists: names beside the picture, the description under both.
    static constexpr int kNameFont = 4, kDescriptionFont = 2;
    static constexpr Rect kNameArea{394, 158, 720, 158 + 230};
    static constexpr Rect kDescriptionArea{47, 394, 720, 394 + 100};
    static constexpr int kPictureX = 41, kPictureY = 123;
    // The description's scroll bar shows only for a longer text.
    static constexpr int kDescriptionBarHeight = 200;

    struct Chapter {
        std::string name;
        std::string text;
        int texture = -1;
        Rect picture{};
        bool hasPicture = false;
    };

    CTutorialScreen();
    ~CTutorialScreen() override;

    bool Load(std::string file, int section) override;
    // The chapters of section "Campaign_<section>" and the lists made ready
    // for a run; the same section again keeps the chosen chapter.
    void LoadChapters(int section);
    void Release();
    void HandleMouseEvent(Point3 point, int code) override;
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    // -1 stay, -2 back, -3 a chapter started.
    int OnFrame() override;
    // Makes the tutorial window and starts the chosen chapter's game under
    // it; false, with this screen kept and no game started, when the
    // chapter's game cannot be loaded.
    bool StartChapter();

    const std::vector<Chapter>& GetChapters() const { return m_chapters; }
    const std::string& GetTitle() const { return m_title; }
    int GetSelected() const { return m_selected; }
    int GetAvailable() const { return m_available; }
    int GetNameRowHeight() const { return m_nameRowHeight; }
    CTextButton& GetPlayButton() { return m_play; }
    CTextButton& GetBackButton() { return m_back; }
    CScrollList& GetDescriptionList() { return m_descriptionList; }
    bool IsDoubleClick() const { return m_doubleClick; }
    // The row of the name list under a point, -1 outside it.
    int RowAt(Point3 point) const;

private:
    void LayOutLists();
    Rect NameListArea() const;
    Rect DescriptionListArea() const;
    // The description's height for the chosen chapter, measured once.
    void MeasureDescription();
    void SelectChapter(int row);

    C2DAnimation m_background;
    CScrollList m_nameList, m_descriptionList;
    CTextButton m_play, m_back;
    std::vector<Chapter> m_chapters;
    std::string m_title;
    int m_lastSection = -1;
    int m_selected = 0;
    int m_available = 4;
    int m_hover = -1;
    int m_descriptionHeight = -1;
    Point3 m_point{}, m_previousPoint{};
    int m_event = 0;
    bool m_doubleClick = false;
    int m_nameRowHeight = 1, m_nameRows = 1, m_descriptionRowHeight = 1, m_descriptionRows = 1;
};

// The tutorial chapter screen's kind for the main menu.
void RegisterTutorialScreen();

} // namespace velmora
