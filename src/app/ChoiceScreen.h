#pragma once
// What the campaign choice and the tutorial's chapter choice share: a list
// of names beside the chosen entry's picture, its description under both,
// "Atrás" and "Jugar", the mouse as both read it (a second release within
// half a second on the chosen entry plays it) and the drawing. Each screen
// reads its own entries and starts its own games.

#include "2DLib/2DAnimation.h"
#include "2DLib/Geometry.h"
#include "2DLib/Screen.h"
#include "2DLib/ScrollList.h"
#include "2DLib/TextButton.h"
#include "app/DoubleClick.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CChoiceScreen : public CScreen {
public:
    static constexpr const char* kMissionScript = "./scripts/missions_spa.ini";
    // The pictures (and the board's) in the missions script.
    static constexpr int kPictureList = 41000;
    static constexpr int kBackgroundAnim = 47;
    static constexpr int kNameFont = 4, kDescriptionFont = 2;
    static constexpr Rect kNameArea{394, 158, 720, 158 + 230};
    static constexpr Rect kDescriptionArea{47, 394, 720, 394 + 100};
    static constexpr int kPictureX = 41, kPictureY = 123;
    // The description's scroll bar shows only for a longer text.
    static constexpr int kDescriptionBarHeight = 200;

    struct Entry {
        std::string name;
        std::string text;
        int texture = -1;
        Rect picture{};
        bool hasPicture = false;
    };

    explicit CChoiceScreen(const char* className);

    void HandleMouseEvent(Point3 point, int code) override;
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    int GetSelected() const { return m_selected; }
    int GetNameRowHeight() const { return m_nameRowHeight; }
    CTextButton& GetPlayButton() { return m_play; }
    CTextButton& GetBackButton() { return m_back; }
    CScrollList& GetDescriptionList() { return m_descriptionList; }
    bool IsDoubleClick() const { return m_doubleClick.IsSet(); }
    // The row of the name list under a point, -1 outside it.
    int RowAt(Point3 point) const;

protected:
    enum class Choice { Stay, Back, Play };

    // The board, the buttons and the lists' geometry from the screen's file.
    bool LoadLayout(const std::string& file, int section, int tag);
    // An entry's picture: none for an id below 1 or one the table lacks.
    static Entry MakeEntry(std::string name, std::string text, int texture);
    // The lists reset for the entries, the description to be measured.
    void LayOutLists();
    // One frame of the mouse and the buttons; `available` rows can be
    // chosen; a new choice scrolls the description back when told.
    Choice Step(int available, bool rewindDescription);

    virtual std::string_view Title() const = 0;
    virtual std::string_view Prompt() const = 0;
    // Rows from here on are grey and cannot be chosen.
    virtual int Available() const { return static_cast<int>(m_entries.size()); }

    C2DAnimation m_background;
    CScrollList m_nameList, m_descriptionList;
    CTextButton m_play, m_back;
    std::vector<Entry> m_entries;
    int m_selected = 0;
    int m_hover = -1;
    int m_descriptionHeight = -1;
    CDoubleClick m_doubleClick;

private:
    Rect NameListArea() const;
    Rect DescriptionListArea() const;
    void MeasureDescription();
    void Select(int row, bool rewindDescription);

    Point3 m_point{}, m_previousPoint{};
    int m_event = 0;
    int m_nameRowHeight = 1, m_nameRows = 1, m_descriptionRowHeight = 1, m_descriptionRows = 1;
};

// The script writes a line break as a backslash and an n.
std::string WithLineBreaks(std::string text);

} // namespace velmora
