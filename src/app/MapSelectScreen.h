#pragma once
// "Elige un mapa": the choice of a new game's map, the built-in map ("Mapa
// original") or one of the map setups of "maps/", listed by title in a
// scrolling list with the chosen file's title, number of towns and
// description beside it. The new-game screen holds one, runs it from its
// map button and reads the choice afterwards.

#include "2DLib/2DAnimation.h"
#include "2DLib/ListValue.h"
#include "2DLib/Screen.h"
#include "2DLib/ScrollList.h"
#include "2DLib/TextButton.h"
#include "app/DoubleClick.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CMapSelectScreen : public CScreen {
public:
    static constexpr int kStandardTowns = 24;
    // A script section of the screen's file.
    static constexpr int kDecorationAnim = 40;

    CMapSelectScreen();
    ~CMapSelectScreen() override;

    bool Load(std::string file, int section) override;
    void HandleMouseEvent(Point3 point, int code) override;
    int OnKeyDown(int key, int repeat, int flags) override { return CScreen::OnKeyDown(key, repeat, flags); }
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    // -1 go on, -2 back, -3 a map was chosen.
    int OnFrame() override;

    // Before every run: the folder listed again, nothing selected.
    void Prepare();
    void ListMapSetups();
    // The number of towns and the description of a map setup file; a file
    // that cannot be read shows neither.
    void ReadMapInfo(const std::string& path);
    void DrawMapInfo(RenderTarget frame, Point3 at);
    void Reset();

    // The choice, for the new-game screen: the map's name (empty for the
    // built-in map) and the production (1 "estándar", 0 "aleatoria").
    const std::string& GetChosenMap() const { return m_chosenMap; }
    int GetChosenProduction() const { return m_chosenProduction; }

    // Read by the tests.
    int GetCount() const { return m_count; }
    const std::vector<std::string>& GetTitles() const { return m_titles; }
    const std::vector<std::string>& GetDisplayTexts() const { return m_display; }
    int GetSelected() const { return m_selected; }
    int GetHovered() const { return m_hovered; }
    int GetRowHeight() const { return m_rowHeight; }
    int GetVisibleRows() const { return m_visibleRows; }
    int GetTowns() const { return m_towns; }
    const std::string& GetDescription() const { return m_description; }
    CTextButton& GetLoadButton() { return m_load; }
    CTextButton& GetBackButton() { return m_back; }
    // The title as the information panel shows it: shortened to its width,
    // with three dots when it was.
    std::string PanelTitle(int row) const;

private:
    Rect ListRect() const;
    int ListHitBottom() const;
    void InvalidateRow(int row);
    void FreeEntries();

    C2DAnimation m_decoration;
    CTextButton m_load, m_back;
    CTextButton m_standard, m_random;
    CListValue m_standardValue, m_randomValue;
    CScrollList m_scroll;
    // Entry 0 is the built-in map.
    std::vector<std::string> m_titles, m_display, m_paths;
    int m_count = 0;
    int m_hovered = -1, m_selected = -1, m_previousSelected = -1, m_activated = -1;
    // The releases on the list, kept across runs.
    CDoubleClick m_listClicks;
    int m_production = 1;
    bool m_listMoved = false;
    int m_rowHeight = 1;
    int m_visibleRows = 1;
    Rect m_headingRect{};
    int m_towns = 0;
    std::string m_description;
    std::string m_chosenMap;
    int m_chosenProduction = 1;
};

} // namespace velmora
