#pragma once
// The cathedral's menu ("Catedral"): praying, giving food or gold, and the
// cathedral's enlargement. A prayer is heard while the player prays: the
// buttons wait until it has ended. Food can be given only where the town's
// market is open.

#include "buildings/BuildingMenu.h"
#include "platform/audio/Ail.h"

namespace velmora {

class CChurchMenu : public CBuildingMenu {
public:
    static constexpr int kInteriorSet = 3;
    static constexpr int kPrayButton = 0;
    static constexpr int kFoodButton = 1;
    static constexpr int kPrayerSample = 7100;
    // A page other than the prayer leaves the picture clear above this line.
    static constexpr uint16_t kVeilLine = 225;

    CChurchMenu();
    ~CChurchMenu() override;
    bool PrepareOpen() override;
    void SlideIn() override;
    // After a gift: the window back on its first page and the picture clear.
    void ReturnToFirstPage();

protected:
    std::string GetTitle() const override { return "Catedral"; }
    std::string GetCaption(int button) const override;
    int GetInteriorSet() const override { return kInteriorSet; }
    void StartOpeningAnimations() override;
    bool ShowsButton(int button) const override;
    int EnablesButton(int button) const override;
    void VeilPicture(int button) override;
    void OnPageChosen(int button) override;
    void UpdateOwnState() override;
    void CleanUpClosed() override;

private:
    bool PrayerPlaying() const;
    void ReleasePrayer(bool stop);

    HSAMPLE* m_prayer = nullptr;
    bool m_foodOffered = true;
};

} // namespace velmora
