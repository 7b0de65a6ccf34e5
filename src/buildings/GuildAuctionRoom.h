#pragma once
// The rules of the guild's auction room that the window follows each frame:
// the results of the articles sold, which articles still count, the live
// bid a player may offer, the sealed bid's bounds, the auctioneer's calls,
// and the room's sentences. Only reads the records.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class CEvent;
class CGameState;
class CShip;

// The articles sold since the last auction opened, as the results page
// lists them: of one town only (a sale in another town starts the list
// afresh) and the last four at most.
class CAuctionResults {
public:
    static constexpr size_t kMaxLines = 4;
    static constexpr uint8_t kNoTown = 255;
    struct Line {
        uint8_t buyer = 255;
        uint16_t item = 0xFFFF;
        int32_t price = 0;
    };

    void Add(uint8_t buyer, uint16_t item, int32_t price, uint8_t town, bool house);
    void Clear();

    size_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    const Line& At(size_t i) const { return m_lines[i]; }
    const Line& Last() const { return m_lines[m_count - 1]; }
    uint8_t Town() const { return m_town; }
    bool IsHouse() const { return m_house; }

private:
    std::array<Line, kMaxLines> m_lines{};
    size_t m_count = 0;
    uint8_t m_town = kNoTown;
    bool m_house = false;
};

// The leading articles that are still there (0 to 3).
int ValidAuctionItems(const CGameState& state, const CEvent& auction);
// The next or previous of `count` articles, wrapping; 0 without any.
int CycleAuctionItem(int selected, int count, bool forward);

// The live bid on offer: the price and the step; what the merchant may bid
// (never beyond what the room's 16-bit price holds, never against himself).
int32_t LiveBidAmount(const CEvent& auction);
bool CanBidLive(const CGameState& state, const CEvent& auction, uint16_t merchant);
// The sealed bid box's top: his cash, at most what the price holds.
int32_t SealedBidMaximum(int32_t cash);
// The sealed bid box's step.
inline constexpr int32_t kSealedBidStep = 500;

// "A la una", "A la dos", "A las tres, adjudicado" for phases 5 to 7;
// nothing in the other phases.
std::string_view AuctionCallText(uint8_t phase);

// The room's sentences (CP1252, the parchments' markup).
// "Subasta en Lübeck el 3 de may. de 1302".
std::string AuctionHeading(const CGameState& state, uint8_t town, uint32_t day);
// "nao "Santa Ana", carga 150 ton." and, for an upgraded ship, its level.
std::string AuctionShipDescription(const CShip& ship);
// "En un estado aceptable. Puja mínima: 4200" (the money symbol follows).
std::string AuctionShipCondition(const CShip& ship);
// "\f1_La puja actual es de 4200\C".
std::string AuctionBidText(int32_t price);
// "Ofrecida por Hinrich Castorp".
std::string AuctionBidderText(const CGameState& state, uint8_t bidder);
// "Precio de salida: 4200" of a building article.
std::string AuctionHousePrice(const CGameState& state, uint8_t town, uint16_t item);
// "Se ofrece una Casa de piedra." of a building article.
std::string AuctionHouseOffer(const CGameState& state, uint8_t town, uint16_t item);
// Whether the building's cell lies inside the town's walls.
bool AuctionHouseInsideWalls(const CGameState& state, uint8_t town, uint16_t item);
// The knock-down of the last article: "\f1_El barco ha sido adquirido por
// ..." or "\f1_El edificio ha sido vendido por ..."; empty without a buyer.
std::string AuctionSoldText(const CGameState& state, const CAuctionResults::Line& line, bool house);
// One line of the results page.
std::string AuctionResultText(const CGameState& state, const CAuctionResults::Line& line, uint8_t town, bool house);
// The consigned ship's auction: "\f1_La subasta de la nao "..." tendrá
// lugar el ... en Lübeck. La puja mínima es de 4200\C."
std::string ConsignedShipText(const CGameState& state, uint16_t ship, uint8_t town);
// "Nombre Apellido" of a merchant; empty for none.
std::string MerchantFullName(const CGameState& state, uint8_t merchant);
// "mercader Nombre Apellido": the title by his rank in his home town.
std::string MerchantTitledName(const CGameState& state, uint8_t merchant);

} // namespace velmora
