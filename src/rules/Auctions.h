#pragma once
// The guilds' auctions of ships and buildings. One event carries one auction
// of up to three articles through nine stages: planned, waiting for its day,
// the day begun (waiting for the town's auction room), an article opened,
// three rounds of bidding, the knock-down, and the close.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;
class CShip;

// Where an auction event keeps its fields.
struct AuctionField {
    static constexpr size_t kArticle0 = 8;  // three u16 articles at 8, 10, 12
    static constexpr size_t kPrice = 14;    // the delay while planned, then the price
    static constexpr size_t kStep = 16;
    static constexpr size_t kSilence = 18;
    static constexpr size_t kStage = 20;
    static constexpr size_t kTown = 21;
    static constexpr size_t kInterested = 22;
    static constexpr size_t kBidder = 23;
    static constexpr uint16_t kEmpty = 0xFFFF;
    static constexpr uint16_t kItemMask = 0x7FFF;
    static constexpr uint16_t kTopCell = 0x8000;
    static constexpr uint8_t kNoBidder = 255;
    // Prices and steps live in 16 bits: nothing rises beyond this.
    static constexpr int32_t kPriceCap = 65500;
    // A silent round ends after this many asked merchants without a bid.
    static constexpr uint16_t kSilentRound = 16;
    static constexpr size_t kListedAuctions = 3;
    static constexpr uint8_t kHouseListing = 255;
};

// A ship's auction price by its class, level and hull, in whole hundreds.
int32_t GetShipAuctionPrice(const CShip& ship);
// The bid increment for an opening price: from a hundred per started five
// thousand, grown along 1-2-5 until it reaches a 25th of the price.
int32_t AuctionStep(int32_t price);
// The day of a pending auction's bidding (its record's due tick, planned
// stages moved on by their waits).
uint32_t AuctionDay(const CEvent& ev);

// A merchant's ship or building goes to the guild's auction (false when it
// may not); a ship offered in the same town soon after another shares its
// auction.
bool OfferShipForAuction(CGameState& state, uint16_t ship);
bool OfferHouseForAuction(CGameState& state, uint8_t town, uint16_t item);

// Takes a building out of its house auction (it burnt or fell): the other
// articles move up, and an auction left empty is freed.
void WithdrawHouseFromAuction(CGameState& state, uint8_t town, uint16_t item);
// Whether a pending house auction holds a building of the merchant.
bool HasHouseInAuction(const CGameState& state, uint16_t merchant);
// The ship's auction price, and the day of the pending auction that holds
// it (-1 when none).
void FindShipAuction(const CGameState& state, uint16_t ship, int32_t& price, int32_t& start);
// The same for a building in a house auction of the town (its price by the
// article's top-cell mark).
void FindHouseAuction(const CGameState& state, uint8_t town, uint16_t item, int32_t& price, int32_t& start);

// One line of the guild's schedule page.
struct AuctionListing {
    uint32_t day = 0;                                 // the auction day's tick
    std::array<uint16_t, 3> articles{};               // 0xFFFF for an empty or gone article
    uint16_t town = 0;
    uint32_t event = 0;
    // A ship auction: its articles of each class; a house auction: 255 first.
    std::array<uint8_t, 4> classes{};
};
// The next auctions (at most three, soonest first) of league and Hanseatic
// kind towns whose day has come near: stage 2 or 3, or planned (stage 1)
// in a game of several players at one machine.
std::vector<AuctionListing> ListAuctions(const CGameState& state);
// Whether the local player asked to be told when the auction begins.
bool IsLocalBidderOfAuction(const CGameState& state, uint16_t event);

// The pending standing bid of the bidder for the article at the town's
// auction and its limit; 0xFFFF and 0 when none.
uint16_t FindHotseatBid(const CGameState& state, uint8_t town, uint8_t bidder, uint16_t article, uint32_t& limit);

// Article i (0..2) of an auction, and whether it is still there: a ship in
// use, or a standing building of the auction's town.
uint16_t AuctionArticle(const CEvent& auction, int i);
bool IsAuctionArticleValid(const CGameState& state, const CEvent& auction, uint16_t article);

// The auction event's run (types 10 and 54): true keeps the record.
bool OnVersteigerung(CGameState& state, uint16_t index, CEvent& ev);
// A player's standing bid (type 45): raises for him up to his limit while
// the article is open; true keeps the record.
bool OnHotseatgebot(CGameState& state, uint16_t index, CEvent& ev);

void RegisterAuctionEvents(CEventHandlerTable& table);

} // namespace velmora
