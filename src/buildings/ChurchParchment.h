#pragma once
// The cathedral's window beside its menu. Its pages let the player give food
// from his office and his ships in port to the town's poor, give money for
// the cathedral's redecoration, and give money towards its enlargement; the
// church then thanks him in words that grow with the gift. Above the page
// the nave shows with the priest, and the interior panel's decorations
// follow the town's donation level every frame. The window reads the game
// each frame and changes it only by command.

#include "2DLib/KestrelButton.h"
#include "2DLib/KestrelTextBox.h"
#include "2DLib/ListValue.h"
#include "2DLib/NumericEditBox.h"
#include "buildings/BuildingParchment.h"
#include "buildings/ChurchGifts.h"
#include "parchments/FormattedText.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CMerchant;
class CTown;

class CChurchParchment : public CBuildingParchment {
public:
    static constexpr const char* kSection = "Kircheparchment";
    // The window's pages; the menu chooses the first four.
    static constexpr int kNothingPage = 0;
    static constexpr int kFeedPage = 1;
    static constexpr int kRedecorationPage = 2;
    static constexpr int kExtensionPage = 3;
    static constexpr int kFeedThanksPage = 4;
    static constexpr int kExtensionThanksPage = 5;
    // Sections of the building windows' file: the food rows' fields and
    // boxes, and the money box.
    static constexpr int kFoodBoxSection = 1;
    static constexpr int kGoldBoxSection = 4;
    // A food box asks at most this much when the window opens.
    static constexpr int kFoodBoxStart = 9999;
    // The nave before and after the enlargement.
    static constexpr int kNavePicture = 31062;
    static constexpr int kEnlargedNavePicture = 31063;
    // The priest's scenes: waiting and thanking, in the old and the
    // enlarged nave.
    static constexpr int kPriestWaits = 6;
    static constexpr int kPriestThanks = 7;
    static constexpr int kPriestWaitsEnlarged = 8;
    static constexpr int kPriestThanksEnlarged = 9;
    // The highest donation level: the nave is enlarged.
    static constexpr int kTopDonationLevel = 5;
    // The interior panel's decorations, one for each level reached.
    static constexpr int kDecorations = 5;
    static constexpr int kRowGap = 20;
    static constexpr uint32_t kDisabledInk = 0xFF404040;
    static constexpr uint32_t kInk = 0xFF000000;
    static constexpr int kMoneySymbol = 16014;

    CChurchParchment();
    ~CChurchParchment() override;

    std::string GetClassName() const override { return "CChurchParchment"; }
    // The texture list, "Bestaet2DPos" of section "Kircheparchment" and the
    // window's controls.
    bool Load(std::string file, int section) override;
    bool Init(const std::string& file, int section) { return Load(file, section); }
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Open() override;
    void Close() override;
    void Update() override;
    // 0 nothing, 1 food, 2 redecoration, 3 enlargement, 4 and 5 the thanks.
    void SetPage(int page) override;
    void ReleaseControls() override;

    // What the window shows, as a player reads it.
    std::string Caption() const;
    std::vector<std::string> PageLines() const;

    const church::FoodRows& Available() const { return m_available; }
    int32_t GiftWeight() const { return m_weight; }
    int ThanksLevel() const { return m_thanksLevel; }
    int ProjectStatus() const { return m_status; }
    int DonationLevel() const { return m_donationLevel; }
    bool IsGiftPending() const { return m_giftPending; }
    // The nave shown for the donation level.
    int NavePicture() const { return m_donationLevel >= kTopDonationLevel ? kEnlargedNavePicture : kNavePicture; }

    CKestrelButton& GetDonateButton() { return m_donate; }
    CNumericEditBox& GetFoodBox(int row) { return m_rows[static_cast<size_t>(row)].amount; }
    CKestrelTextBox& GetStockField(int row) { return m_rows[static_cast<size_t>(row)].stock; }
    CKestrelButton& GetLessButton(int row) { return m_rows[static_cast<size_t>(row)].less; }
    CKestrelButton& GetMoreButton(int row) { return m_rows[static_cast<size_t>(row)].more; }
    CNumericEditBox& GetGoldBox() { return m_gold; }
    CKestrelButton& GetMinusButton() { return m_minus; }
    CKestrelButton& GetPlusButton() { return m_plus; }

private:
    struct FoodRow {
        CKestrelTextBox stock{"CKestrelTextBox"};
        CNumericEditBox amount;
        CKestrelButton less, more;
        CListValue stockValue, amountValue;
    };

    const CMerchant* Player() const;
    const CTown* ShownTown() const;
    int CostFactor() const;
    int Details() const;
    void ShowRows(bool shown);
    void ShowGold(bool shown);
    // Reads the food at hand again; a row whose stock changed is bounded
    // by it.
    void RefreshAvailable();
    // The amounts the rows ask, held to what is at hand.
    church::FoodRows Asked() const;

    void UpdateFeedPoor();
    void UpdateRedecoration();
    void UpdateExtension();
    // The money box on the redecoration and enlargement pages; true when
    // "Donar" was pressed with an amount.
    bool UpdateGold();
    void UpdatePriest();
    void UpdateDecorations();

    void DrawFeedPoor(std::vector<std::string>& lines) const;
    void DrawFeedThanks(std::vector<std::string>& lines) const;
    void DrawRedecoration(std::vector<std::string>& lines) const;
    void DrawExtension(std::vector<std::string>& lines) const;
    void DrawExtensionThanks(std::vector<std::string>& lines) const;
    void DrawNave(Point3 at) const;

    std::array<FoodRow, church::kFoodRows> m_rows;
    CKestrelButton m_donate, m_minus, m_plus;
    CNumericEditBox m_gold;
    CListValue m_goldValue;
    mutable CFormattedText m_text;
    std::array<int, 3> m_donateOffset{};
    church::FoodRows m_available{};
    int32_t m_weight = 0;
    int32_t m_redecorationAmount = 0;
    int32_t m_extensionAmount = 0;
    uint8_t m_thanksLevel = 0;
    uint8_t m_status = 0;
    uint8_t m_donationLevel = 0;
    std::array<bool, kDecorations> m_decorationOn{};
    bool m_giftPending = false;
    bool m_loaded = false;
};

} // namespace velmora
