#pragma once
// The player's own trading office in the town ("Oficina comercial"): its
// week's books, goods, weapons, storage and guards, the administrator's
// standing orders, the player's personal page and the move of his home.
// While the office is still being built the menu offers no pages and
// tells how many days the builders still need.

#include "buildings/BuildingMenu.h"

namespace velmora {

class COfficeMenu : public CBuildingMenu {
public:
    static constexpr int kInteriorSet = 1;
    static constexpr int kPageButtons = 7;
    static constexpr int kRelocationButton = 6;
    // The construction notice: a box under the title.
    static constexpr int kNoticeInset = 40;
    static constexpr int kNoticeTop = 80;
    static constexpr int kNoticeLineHeight = 20;

    COfficeMenu();

    // Notes the town in view and reads the office's construction days.
    bool PrepareOpen() override;

    // Days the office still needs to be finished; 0 when it stands.
    int GetConstructionDays() const { return m_constructionDays; }
    // The notice under the title while the office is being built.
    static std::string ConstructionNotice(int days);

protected:
    std::string GetTitle() const override;
    std::string GetCaption(int button) const override;
    int GetInteriorSet() const override { return kInteriorSet; }
    bool ShowsButton(int) const override { return m_constructionDays == 0; }
    int EnablesButton(int button) const override;
    void PlaceButtons() override;
    void UpdateOwnState() override;
    void UpdateAmbient() override;
    void DrawStatus(Point3 p) override;
    void OnOpened() override;

private:
    // The office's construction counter, read afresh.
    int ReadConstructionDays() const;

    int m_constructionDays = 0;
};

} // namespace velmora
