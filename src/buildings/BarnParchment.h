#pragma once
// The stables' window ("Comercio terrestre con ..."): the player loads a
// land convoy from his office in this town for his office in the town at
// the other end of the land route. Page 0 picks goods and amounts, page 1
// the escort, shows carts and cost and sends the convoy. A weaker escort
// than the goods' value asks for risks part of them; the game draws the
// robbery when the convoy sets out, from the goods it loaded. The convoy
// leaves as one command 58 per good, the first carrying the cost. The
// window changes nothing itself: the wagons are events of the game once the
// commands have run.

#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"
#include "buildings/BuildingParchment.h"
#include "common/Goods.h"
#include "sim/GameCommand.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CKontor;
class CTown;

class CBarnParchment : public CBuildingParchment {
public:
    static constexpr const char* kButtonScript = "./scripts/buttons.ini";
    static constexpr int kGoodsPage = 0;
    static constexpr int kEscortPage = 1;
    static constexpr int kRows = kTradeGoodsCount;
    static constexpr int kSteps = 4;
    static constexpr std::array<int32_t, kSteps> kStepSizes = {1, 5, 50, 2147483647};
    // The row and escort buttons' section of the button script.
    static constexpr int kSmallButtonSection = 1;
    // The table's rows, below the window's top, 19 pixels apart.
    static constexpr int kRowsTop = 68;
    static constexpr int kRowStep = 19;
    static constexpr int kMainTop = 480;
    static constexpr int kEscortTop = 432;
    static constexpr int kEscortGap = 20;
    static constexpr int kStepsAboveClose = 24;
    static constexpr int kStepGap = 2;
    // The picture stays clear above these lines.
    static constexpr int kVeilWithOffices = 0;
    static constexpr int kVeilNoOffice = 464;
    static constexpr int kVeilEscort = 288;
    static constexpr int kVeilSent = 448;
    // The stables' picture set; its first scene is the cart.
    static constexpr int kInteriorSet = 11;
    static constexpr int kCartScene = 0;
    static constexpr uint32_t kAmbientPause = 8000;
    static constexpr uint32_t kAmbientSpread = 5000;
    static constexpr uint32_t kInk = 0xFF000000;
    static constexpr uint32_t kWarningRed = 0xFFFF0000;

    CBarnParchment();
    ~CBarnParchment() override;

    std::string GetClassName() const override { return "CBarnParchment"; }
    // The row and escort buttons (repeating, "<", ">", "-", "+"); reads no
    // key of the section.
    bool Load(std::string file, int section) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    void Open() override;
    void Close() override;
    // 0 goods, 1 escort, anything else nothing (the land route changed).
    void SetPage(int page) override;
    void ReleaseControls() override;

    // ---- The rules of the convoy ----
    // The escort level (0 low, 1 medium, 2 high) the goods' value asks for.
    static int RecommendedEscort(int32_t goodsValue, int cartLoad);
    static int32_t CartsFor(int cartLoad);
    static int32_t Cost(int cartLoad, int escort);
    // The commands that send a convoy, one per loaded good in good order.
    static std::vector<CGameCommand> ConvoyCommands(uint8_t from, uint8_t to, uint8_t player,
                                                    const std::array<uint8_t, kRows>& amounts, int escort);

    // ---- What the window shows, for its menu and the tests ----
    uint8_t GetPartner() const { return m_partner; }
    bool HasBothOffices() const { return m_bothOffices; }
    bool IsSent() const { return m_sent; }
    int GetAmount(int good) const { return m_amounts[static_cast<size_t>(good)]; }
    int32_t GetStockShown(int good) const { return m_stockShown[static_cast<size_t>(good)]; }
    int GetCartLoad() const { return m_cartLoad; }
    int32_t GetGoodsValue() const { return m_goodsValue; }
    int32_t GetCost() const { return m_cost; }
    int GetEscort() const { return m_escort; }
    int GetRecommendedEscort() const { return m_recommended; }
    int GetTravelDays() const { return m_travelDays; }
    int GetStep() const { return m_step; }
    CKestrelButton& GetMainButton() { return m_main; }
    CKestrelButton& GetBackButton() { return m_back; }
    CKestrelButton& GetEscortDown() { return m_escortDown; }
    CKestrelButton& GetEscortUp() { return m_escortUp; }
    CKestrelButton& GetLoadButton(int good) { return m_load[static_cast<size_t>(good)]; }
    CKestrelButton& GetUnloadButton(int good) { return m_unload[static_cast<size_t>(good)]; }
    CKestrelButton& GetStepButton(int step) { return m_stepButtons[static_cast<size_t>(step)]; }
    // The texts the current page draws, in order (what a player reads).
    std::vector<std::string> PageTexts() const;

private:
    const CKontor* Office(int town) const;
    int32_t Cash() const;
    uint8_t ReadPartner() const;
    void HideControls();
    void SetVeil(int line) const;
    void UpdateGoodsPage();
    void UpdateEscortPage();
    void UpdateAmbient();
    void MoveGoods(int good, bool load, int32_t step);
    void RecountConvoy();
    void SendLandConvoy();

    struct Line {
        std::string text;
        int x, y, width;
        uint32_t colour;
    };
    std::vector<Line> PageLines() const;

    CKestrelButton m_main, m_back, m_escortDown, m_escortUp;
    std::array<CKestrelButton, kRows> m_load, m_unload;
    std::array<CKestrelButton, kSteps> m_stepButtons;
    std::array<CListValue, kSteps> m_stepValues;
    std::array<uint8_t, kRows> m_amounts{};
    std::array<int32_t, kRows> m_stockShown{};
    uint8_t m_step = 0;
    uint8_t m_partner = 255;
    int32_t m_cost = 0;
    uint8_t m_escort = 0;
    uint8_t m_recommended = 0;
    uint8_t m_cartLoad = 0;
    uint8_t m_travelDays = 0;
    int32_t m_goodsValue = 0;
    bool m_sent = false;
    bool m_bothOffices = false;
    uint32_t m_nextAmbient = 0;
    int32_t m_lastCash = 0;
    bool m_repaint = false;
    int32_t m_runningLoad = 0;
    bool m_loaded = false;
};

} // namespace velmora
