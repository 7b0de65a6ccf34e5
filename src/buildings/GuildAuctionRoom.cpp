/*
 * Turns auction records into what the auction room shows: the bounds for bids, the list of
 * finished sales and the sentences in Spanish. The free functions look up towns, buildings, ships
 * and merchants in the game state by index on each call and keep nothing between calls. The
 * results list is the one piece of state, and its lines hold indices and a price, not names. A
 * lookup that finds nothing mostly gives an empty string, so a caller has to expect empty text.
 */
#include "buildings/GuildAuctionRoom.h"

#include "buildings/BuildingTexts.h"
#include "buildings/GuildAuctionTexts.h"
#include "common/Cp1252.h"
#include "rules/Auctions.h"
#include "rules/MerchantEstate.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownGrid.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// Formats into a fixed buffer, so a sentence longer than 511 characters is cut there instead of
// overrunning. The arguments pass through C varargs, which is why callers turn string views into
// std::string and hand over c_str(); those temporaries live until the call's full expression ends.
std::string GuildPrintf(const char* format, auto... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// A ship's hold in tons as the guild announces it.
int GuildTons(const CShip& ship) { return ship.capacity / 2000; }

// The article number carries the top-cell flag beside the building index, so the mask has to come
// off before the lookup. Gives null for an unknown town.
const CTownBuilding* AuctionBuilding(const CGameState& state, uint8_t town, uint16_t item) {
    const CTown* t = state.world.GetTown(town);
    return t ? t->GetBuilding(item & AuctionField::kItemMask) : nullptr;
}

GuildBuildingWords WordsOfBuilding(const CGameState& state, uint8_t town, uint16_t item) {
    const CTownBuilding* b = AuctionBuilding(state, town, item);
    return b ? BuildingTypeWords(b->kind) : GuildBuildingWords{};
}

} // namespace

// --- Results ---

void CAuctionResults::Add(uint8_t buyer, uint16_t item, int32_t price, uint8_t town, bool house) {
    // The house flag and the town are kept once for the whole list, so lines of two towns can't
    // stand together.
    if (town != m_town) m_count = 0;
    if (m_count == kMaxLines) {
        // With four lines A, B, C, D a fifth sale E drops A and leaves B, C, D, E. The ranges
        // overlap, which std::move allows here because it copies towards the front.
        std::move(m_lines.begin() + 1, m_lines.end(), m_lines.begin());
        --m_count;
    }
    m_lines[m_count++] = {buyer, item, price};
    m_town = town;
    m_house = house;
}

// The old lines stay in the array; the count of zero is what hides them.
void CAuctionResults::Clear() {
    m_count = 0;
    m_town = kNoTown;
    m_house = false;
}

// --- The room's rules ---

int ValidAuctionItems(const CGameState& state, const CEvent& auction) {
    // Counting stops at the first article that no longer holds: if 0 and 2 are valid but 1 is not,
    // the result is 1. The test of n comes first, so no article past index 2 is asked for.
    int n = 0;
    while (n < 3 && IsAuctionArticleValid(state, auction, AuctionArticle(auction, n))) ++n;
    return n;
}

int CycleAuctionItem(int selected, int count, bool forward) {
    if (count <= 0) return 0;
    // A selection left over from a longer list is pulled back into range before it moves.
    const int at = std::clamp(selected, 0, count - 1);
    // Adding count before subtracting keeps the left side of the remainder from going negative:
    // with 3 articles, back from 0 gives (0 + 3 - 1) % 3 = 2, and forward from 2 gives 0.
    return forward ? (at + 1) % count : (at + count - 1) % count;
}

// Both fields are widened to 32 bits before the addition, so a sum above 65535 stays intact for
// the cap test in CanBidLive.
int32_t LiveBidAmount(const CEvent& auction) {
    return int32_t{auction.U16At(AuctionField::kPrice)} + int32_t{auction.U16At(AuctionField::kStep)};
}

// All conditions must hold: the merchant exists, his cash covers price plus step, the sum stays
// within the cap, and he isn't already the highest bidder. Cash equal to the bid is enough.
bool CanBidLive(const CGameState& state, const CEvent& auction, uint16_t merchant) {
    const CMerchant* m = state.world.GetMerchant(merchant);
    const int32_t bid = LiveBidAmount(auction);
    return m && bid <= m->cash && bid <= AuctionField::kPriceCap && auction.U8At(AuctionField::kBidder) != merchant;
}

// Negative cash gives 0, so the upper bound never falls below zero.
int32_t SealedBidMaximum(int32_t cash) { return std::clamp(cash, 0, AuctionField::kPriceCap); }

std::string_view AuctionCallText(uint8_t phase) {
    switch (phase) {
    case 5: return "A la una";
    case 6: return "A la dos";
    case 7: return "A las tres, adjudicado";
    default: return {};
    }
}

// --- Sentences ---

std::string MerchantFullName(const CGameState& state, uint8_t merchant) {
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m) return {};
    return std::string(m->GetFirstName(state.names)) + " " + std::string(m->GetFamilyName(state.names));
}

// The low bit of isMale picks the form of the title. The check for a missing merchant comes before
// the rank is read from his record.
std::string MerchantTitledName(const CGameState& state, uint8_t merchant) {
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m) return {};
    return std::string(RankTitle(m->GetHomeTownLevel(), (m->isMale & 1) != 0)) + " " +
           MerchantFullName(state, merchant);
}

std::string AuctionHeading(const CGameState& state, uint8_t town, uint32_t day) {
    uint8_t d = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(day, &d, &month, &year);
    return GuildPrintf("Subasta en %s el %i de %s de %i", std::string(state.names.GetTownName(town)).c_str(), int{d},
                  std::string(ShortMonthName(month)).c_str(), int{year});
}

// Levels are stored from zero but announced from one, so level 1 reads "3" only after a further
// step: stored 1 prints "2" and stored 2 prints "3". Any other level adds no words.
std::string AuctionShipDescription(const CShip& ship) {
    std::string text = GuildPrintf("%s \"%s\", carga %i ton.", std::string(ShipClassName(ship.shipClass)).c_str(),
                              GuildShipName(ship).c_str(), GuildTons(ship));
    if (ship.level == 1 || ship.level == 2) text += GuildPrintf(" , nivel de mejora %s,", ship.level == 1 ? "2" : "3");
    return text;
}

std::string AuctionShipCondition(const CShip& ship) {
    // The product is taken in 64 bits so that a large hull value can't overflow. A hull of 350 out
    // of 500 gives 70, which reads "aceptable"; a maximum of zero counts as 0 percent.
    const int percent = ship.maxHull > 0 ? static_cast<int>(int64_t{ship.hull} * 100 / ship.maxHull) : 0;
    return GuildPrintf(std::string("En un estado %s. Puja mínima: %i"_cp).c_str(),
                  std::string(ShipConditionWord(percent)).c_str(), GetShipAuctionPrice(ship));
}

std::string AuctionBidText(int32_t price) { return GuildPrintf("\\f1_La puja actual es de %i\\C", price); }

std::string AuctionBidderText(const CGameState& state, uint8_t bidder) {
    return "Ofrecida por " + MerchantFullName(state, bidder);
}

// The building index and the top-cell flag travel in one number and are split here into two
// arguments. Without a building the price shown is 0.
std::string AuctionHousePrice(const CGameState& state, uint8_t town, uint16_t item) {
    const int32_t price = AuctionBuilding(state, town, item)
                              ? BuildingAuctionPrice(state.world, town, item & AuctionField::kItemMask, (item & AuctionField::kTopCell) != 0)
                              : 0;
    return GuildPrintf("Precio de salida: %i", price);
}

std::string AuctionHouseOffer(const CGameState& state, uint8_t town, uint16_t item) {
    const GuildBuildingWords w = WordsOfBuilding(state, town, item);
    return GuildPrintf("Se ofrece %s %s.", std::string(w.article).c_str(), std::string(w.singular).c_str());
}

bool AuctionHouseInsideWalls(const CGameState& state, uint8_t town, uint16_t item) {
    const CTown* t = state.world.GetTown(town);
    const CTownBuilding* b = t ? t->GetBuilding(item & AuctionField::kItemMask) : nullptr;
    // The answer is the kOccupied bit of the grid cell at the building's row and column. A
    // building found implies a town found, so t needs no second test.
    return b && (t->grid.Cell(b->row, b->col) & grid::kOccupied) != 0;
}

std::string AuctionSoldText(const CGameState& state, const CAuctionResults::Line& line, bool house) {
    // A line's buyer is 255 by default; without this test the sentence would end with no name.
    if (!state.world.GetMerchant(line.buyer)) return {};
    const std::string buyer = MerchantTitledName(state, line.buyer);
    if (house) return GuildPrintf("\\f1_El edificio ha sido vendido por %i\\C al %s.", line.price, buyer.c_str());
    return GuildPrintf("\\f1_El barco ha sido adquirido por %i\\C por el %s.", line.price, buyer.c_str());
}

std::string AuctionResultText(const CGameState& state, const CAuctionResults::Line& line, uint8_t town, bool house) {
    // A line without a buyer tells of no sale.
    if (!state.world.GetMerchant(line.buyer)) return {};
    const std::string buyer = MerchantTitledName(state, line.buyer);
    if (house) {
        const GuildBuildingWords w = WordsOfBuilding(state, town, line.item);
        return GuildPrintf("\\f1_%s %s ha sido vendido por  %i\\C al %s.", std::string(w.article).c_str(),
                      std::string(w.singular).c_str(), line.price, buyer.c_str());
    }
    // The line holds just the ship's index, so class, tonnage and name are read from the ship's
    // present record, and a ship that is gone yields no text.
    const CShip* ship = state.ships.GetShip(line.item);
    if (!ship) return {};
    return GuildPrintf("\\f1_%s de %i ton. \"%s\" ha sido adquirido por %i\\C por el %s.",
                  std::string(ShipClassName(ship->shipClass)).c_str(), GuildTons(*ship), GuildShipName(*ship).c_str(),
                  line.price, buyer.c_str());
}

std::string ConsignedShipText(const CGameState& state, uint16_t shipIndex, uint8_t town) {
    const CShip* ship = state.ships.GetShip(shipIndex);
    // The start of -1 marks "no auction found": if the search leaves it negative, the function
    // returns empty text before the value is cast to an unsigned tick.
    int32_t price = 0, start = -1;
    FindShipAuction(state, shipIndex, price, start);
    if (!ship || start < 0) return {};
    uint8_t d = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(static_cast<uint32_t>(start), &d, &month, &year);
    return GuildPrintf(std::string("\\f1_La subasta %s %s %s tendrá lugar el %i de %s de %i en %s. La puja mínima es de "
                              "%i\\C."_cp)
                      .c_str(),
                  "de la", std::string(ShipClassName(ship->shipClass)).c_str(), GuildShipName(*ship).c_str(), int{d},
                  std::string(ShortMonthName(month)).c_str(), int{year},
                  std::string(state.names.GetTownName(town)).c_str(), price);
}

} // namespace velmora
