#pragma once
// The choice of the home town on a map of the League's sea: every town of
// the session's map setup stands at its place on the map as a button of its
// kind, and the towns where merchants may live can be chosen. While the
// mouse rests on a town, a panel beside it names the town and lists the
// goods it produces with high and with medium output. The choice becomes the
// new-game screen's home town.

#include "2DLib/2DAnimation.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/KestrelTextBox.h"
#include "2DLib/ListValue.h"
#include "2DLib/Screen.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CMapSetup;

class CHomeTownScreen : public CScreen {
public:
    static constexpr int kTowns = 40;
    static constexpr int kRows = 20;
    static constexpr int kTextureList = 1234;
    static constexpr int kHomeTownFlag = 0x40;
    static constexpr int kOfficeFlag = 0x80;
    // The kinds of town, numbered as their template buttons.
    enum Kind : int { kTradingPost = 0, kHomeTown = 1, kOfficeTown = 2 };
    // The prompt's right end and top.
    static constexpr int kPromptRight = 775, kPromptTop = 555;

    CHomeTownScreen();
    ~CHomeTownScreen() override;

    std::string GetClassName() const override { return "CHomeTownScreen"; }
    bool Load(std::string file, int section) override;
    // -1 stay, -2 left without a choice, -3 a home town was chosen.
    int OnFrame() override;

    // Before every run: `network` when the lobby opened it.
    void Prepare(bool network);
    // Shows the panel of an entry, or hides it for the town count.
    void ShowTownInfo(int entry);
    void Reset();

    static Kind KindOf(uint8_t flags);
    // The goods a production mask names, as display-name indices in bit
    // order (the extra goods of bits 6 and 17 last).
    static std::vector<int> GoodsOf(uint32_t mask);
    // The panel's goods, sorted by their texts (" " and the name, CP1252),
    // the shorter list filled up with empty texts.
    static void PanelRows(uint32_t high, uint32_t medium, std::vector<std::string>& highRows,
                          std::vector<std::string>& mediumRows);

    CKestrelButton& GetTownButton(int entry) { return m_towns[static_cast<size_t>(entry)]; }
    CKestrelTextBox& GetTitle() { return m_title; }
    CKestrelTextBox& GetHighRow(int i) { return m_highRows[static_cast<size_t>(i)]; }
    CKestrelTextBox& GetMediumRow(int i) { return m_mediumRows[static_cast<size_t>(i)]; }
    int GetTownCount() const { return m_townCount; }
    int GetShownEntry() const { return m_shown; }
    int GetRowCount() const { return m_rowCount; }

private:
    // The session's map setup, or null.
    const CMapSetup* Setup() const;

    std::array<CKestrelButton, kTowns> m_towns;
    C2DAnimation m_map;
    std::string m_file;
    CKestrelTextBox m_prompt, m_title, m_highLegend, m_mediumLegend;
    std::array<CKestrelTextBox, kRows> m_highRows, m_mediumRows;
    std::array<CKestrelButton, 3> m_templates;
    int m_shown = 0;
    int m_rowCount = 0;
    Rect m_panel{};
    bool m_network = false;
    int m_townCount = 0;
    bool m_texturesLoaded = false;
};

// The one home-town screen, null while the main menu has not made it.
CHomeTownScreen* GetHomeTownScreen();
void RegisterHomeTownScreen();

} // namespace velmora
