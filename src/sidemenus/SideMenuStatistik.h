#pragma once
// The statistics side menu: four category buttons on the carved menu row
// (towns, town comparison, the company, the competition) and a column of
// page buttons that switch the pages of the statistics window beside it.
// The window belongs to the menu: it opens when the menu unrolls and its
// close button rolls the menu up. In a one-player game the clock runs at its
// slowest while the player reads the figures.

#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"
#include "parchments/StatisticsParchment.h"
#include "parchments/MenuBase.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

class CScreen;

class CSideMenu_Statistik : public CMenuBase {
public:
    static constexpr const char* kSection = "SIDEMENU_STATISTIK";
    static constexpr const char* kDefaultFile = "./scripts/default.ini";
    static constexpr int kCategories = 4;
    static constexpr int kPageButtons = 7;
    static constexpr int kCaptionFont = 3;
    static constexpr int kCaptionMargin = 8;
    static constexpr int kPageTemplate = 4;
    static constexpr int kSlowestSpeed = 5;
    static constexpr uint16_t kFirstCategory = 2;
    static constexpr uint32_t kPageText = 0xFF000000;
    static constexpr uint32_t kPageHighlight = 0xFF0020CC;
    // The first page of each category, and the end of the last.
    static constexpr std::array<uint8_t, 7> kCategoryStart = {0, 6, 11, 16, 19, 22, 28};

    CSideMenu_Statistik();
    ~CSideMenu_Statistik() override;

    bool Load(std::string file, int section) override;
    using CMenuBase::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    void RenderToCache() override;
    void SlideOut() override;
    void SlideIn() override;
    void OnClosed() override;
    void OnOpened() override;
    void OnMoved() override { LayoutButtons(); }

    // The money bag: unrolls the menu unless it shows already.
    void Open();
    // Rolls the menu up when it is the one shown and not rolling up.
    void CloseIfActive();
    // The end of a game.
    void Reset();
    void LayoutButtons();
    // How the game's speed is set (the options' rule); none leaves it.
    void SetSpeedSetter(std::function<void(int)> setter) { m_setSpeed = std::move(setter); }

    static std::string_view CategoryTitle(int category);

    // --- read by the game screen and by tests ---
    CStatisticsParchment& GetWindow() { return m_window; }
    int GetCategory() const { return m_category; }
    int GetRememberedSpeed() const { return m_rememberedSpeed; }
    bool ButtonsAdded() const { return m_buttonsAdded != 0; }
    CKestrelButton& GetCategoryButton(int i) { return m_categoryButtons[static_cast<size_t>(i)]; }
    CKestrelButton& GetPageButton(int i) { return m_pageButtons[static_cast<size_t>(i)]; }
    int GetCaptionHeight() const { return m_captionHeight; }

private:
    bool IsOnePlayerGame() const;
    int PagesOf(int category) const;
    void LabelPageButtons();
    void UpdateRadios();

    int m_rememberedSpeed = -1;
    uint16_t m_category = kFirstCategory;
    uint16_t m_captionHeight = 0;
    CStatisticsParchment m_window;
    std::array<CKestrelButton, kCategories> m_categoryButtons;
    std::array<CKestrelButton, kPageButtons> m_pageButtons;
    std::array<CListValue, kPageButtons> m_values;
    std::array<uint8_t, kPageButtons> m_radio{};
    uint8_t m_buttonsAdded = 0;
    std::function<void(int)> m_setSpeed;
    CScreen* m_screen = nullptr;  // not owned
};

} // namespace velmora
