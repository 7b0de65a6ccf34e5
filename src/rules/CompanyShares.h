#pragma once
// Company shares: a merchant may sell up to 45 percent of his company. Every
// block of shares is one pending share event: one per company and holder,
// and one per company for the shares lying on the market. The trade moves
// shares between the market and the merchants; the block's own run pays the
// quarterly dividend and sets how many of its shares can be traded now.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;

// Share event fields (record offsets).
inline constexpr size_t kShareLastTrade = 8;
inline constexpr size_t kShareRefValue = 12;
inline constexpr size_t kShareCompany = 16;
inline constexpr size_t kShareHolder = 17;
inline constexpr size_t kShareCount = 18;
inline constexpr size_t kShareAvailable = 19;
// The holder byte of the block offered on the market.
inline constexpr uint8_t kShareMarket = 255;
// Shares of one company outside its owner's hands, at most.
inline constexpr int kSharesOutMax = 45;

// A trade of shares (the first eight bytes of the trade command), and with
// the stake one entry of the bank's share lists.
struct ShareTrade {
    uint8_t company = 0;
    uint8_t count = 0;
    uint8_t seller = kShareMarket; // a merchant, or the market
    uint8_t buyer = kShareMarket;  // a merchant, or the market
    uint32_t price = 0;
    uint32_t stake = 0; // lists only: the local player's present stake
};

// Carries out a trade: a purchase from the market (buyer a merchant) or a
// sale to it (buyer the market). The price is the game's own, worked out
// here from the company's value, never the one the command carried.
void TradeShares(CGameState& state, const ShareTrade& trade);

// The shares on the market the local player may buy, in run order.
std::vector<ShareTrade> ListSharesForSale(CGameState& state);
// The same for a window, which only reads: a stray block is passed over, not
// emptied, so that no machine's screen changes the game.
std::vector<ShareTrade> ListSharesForSale(const CGameState& state);
// The local player's own company (the shares he may issue now) and then his
// holdings, in run order.
std::vector<ShareTrade> ListLocalShareHoldings(const CGameState& state);

// The share block's run: the dividend on quarter days, else a new count of
// tradable shares. True keeps the record.
bool OnAnteile(CGameState& state, uint16_t index, CEvent& ev);

void RegisterShareEvents(CEventHandlerTable& table);

} // namespace velmora
