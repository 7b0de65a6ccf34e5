// The guilds' auctions of ships and buildings.

#include "rules/Auctions.h"

#include "rules/EventDispatch.h"
#include "rules/MerchantDecide.h"
#include "rules/MerchantEstate.h"
#include "rules/ShipLife.h"
#include "rules/Shipyard.h"
#include "rules/TownBuildings.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "common/Cp1252.h"
#include "world/LeagueVoters.h"
#include "world/Town.h"
#include "world/TownGrid.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace velmora {

namespace {

using F = AuctionField;

// Letters of the knock-down.
constexpr uint8_t kLetterShipSold = 44;          // to the seller
constexpr uint8_t kLetterShipSoldToSelf = 45;    // the seller bought it back
constexpr uint8_t kLetterShipKept = 46;          // nobody bid
constexpr uint8_t kLetterShipBought = 93;        // to the buyer
constexpr uint8_t kLetterHouseSold = 118;
constexpr uint8_t kLetterHouseBoughtBack = 125;
constexpr uint8_t kLetterHouseKept = 126;
constexpr uint8_t kLetterHouseBought = 127;

// Planned auctions keep this far apart, in days; the search looks this far.
constexpr uint32_t kAuctionSpacingDays = 6;
// Days counted from today. The three limits fit together: an auction at most 379 days off marks
// days up to 384, and a candidate of at most 394 reads days up to 399, the last index of a 400-day
// map. Change one and the other two must be checked, or FindAuctionDelay reads past its array.
constexpr uint32_t kAuctionMapDays = 400;
constexpr uint32_t kAuctionBlockHorizonDays = 380;
constexpr uint32_t kAuctionLastCandidateDay = 394;
// The delay lives in 16 bits of ticks: days beyond this do not fit.
constexpr uint32_t kAuctionLongestDelayDays = 255;
// The notice kind that tells a player an auction begins.
constexpr int kAuctionNewsKind = 1;

// One row per ship class. GetShipAuctionPrice multiplies weight by the ship's level, adds a share
// of its capacity and compares the sum with lo and hi to choose one of the three base prices;
// upgrade is the money added per level.
struct ShipPriceRow {
    int32_t weight, upgrade, baseLow, lo, hi, baseMid, baseHigh;
};
constexpr std::array<ShipPriceRow, 4> kShipPriceRows = {{
    {3, 2700, 11414, 19, 22, 12074, 12784},
    {5, 4500, 24450, 31, 33, 25010, 26290},
    {8, 7200, 22296, 48, 51, 22346, 23446},
    {10, 9000, 34442, 59, 64, 34679, 36644},
}};

// The town kind given to the league's Hanseatic towns besides the league
// bit: their guilds hold auctions too.
constexpr uint32_t kHanseaticKind = 0x80;

// Ships and buildings share one event layout and one handler, so code that needs either kind asks
// here, and code that must tell them apart compares the type itself.
bool IsAuctionType(uint16_t type) { return type == EREIGNIS_VERSTEIGERUNG || type == EREIGNIS_HAUS_VERSTEIGERUNG; }

// The three articles lie as consecutive 16-bit words from kArticle0, so i must be 0 to 2. Callers
// with an unchecked index go through AuctionArticle.
uint16_t Article(const CEvent& ev, int i) { return ev.U16At(F::kArticle0 + 2 * static_cast<size_t>(i)); }
void SetArticle(CEvent& ev, int i, uint16_t v) { ev.SetU16At(F::kArticle0 + 2 * static_cast<size_t>(i), v); }

// Prices and steps are stored in 16-bit fields of the event. Clamping before the cast keeps a
// large value from wrapping to a small one, and a negative one from turning large.
int32_t CapAuctionPrice(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, F::kPriceCap)); }

// An article may have vanished between the offer and the sale, so it is looked up afresh each
// time: a ship's record must still be in use, a building's kind must not be free. An event type
// other than the ship auction is read as a building auction; IsAuctionArticleValid checks the type
// first for outside callers.
bool ArticleValid(const CGameState& state, const CEvent& ev, uint16_t article) {
    if (article == F::kEmpty) return false;
    if (ev.type == EREIGNIS_VERSTEIGERUNG) {
        const CShip* s = state.ships.GetShip(article);
        return s && s->IsUsed();
    }
    const CTown* t = state.world.GetTown(ev.U8At(F::kTown));
    const CTownBuilding* b = t ? t->GetBuilding(article & F::kItemMask) : nullptr;
    return b && b->kind != kKindFree;
}

// Moves valid articles to the front; false when none is left.
bool CompactArticles(const CGameState& state, CEvent& ev) {
    // Order is kept while gaps close: {gone, 12, empty} becomes {12, empty, empty}. The bidding
    // stages work on place 0 alone, so this must run before an article is opened. The result goes
    // to a separate array first, since the places are still being read.
    std::array<uint16_t, 3> kept = {F::kEmpty, F::kEmpty, F::kEmpty};
    size_t n = 0;
    for (int i = 0; i < 3; ++i)
        if (ArticleValid(state, ev, Article(ev, i))) kept[n++] = Article(ev, i);
    for (int i = 0; i < 3; ++i) SetArticle(ev, i, kept[static_cast<size_t>(i)]);
    return n > 0;
}

// The price of the article in place 0, computed when its bidding opens and not when it was
// offered, so a ship damaged in between opens lower. A missing ship gives 0, and a negative
// building price is raised to 0.
int32_t OpeningPrice(const CGameState& state, const CEvent& ev) {
    const uint16_t article = Article(ev, 0);
    if (ev.type == EREIGNIS_VERSTEIGERUNG) {
        const CShip* s = state.ships.GetShip(article);
        return s ? GetShipAuctionPrice(*s) : 0;
    }
    return std::max(0, BuildingAuctionPrice(state.world, ev.U8At(F::kTown), article & F::kItemMask,
                                            (article & F::kTopCell) != 0));
}

// What merchant m would pay at most for the open article.
int32_t BidLimit(const CGameState& state, const CEvent& ev, uint16_t m) {
    // A missing ship or building yields 0. The bidding stage compares this limit with price plus
    // step, which is above 0, so nobody can bid for something that is gone.
    const uint8_t town = ev.U8At(F::kTown);
    const uint16_t article = Article(ev, 0);
    if (ev.type == EREIGNIS_VERSTEIGERUNG) {
        const CShip* s = state.ships.GetShip(article);
        return s ? BidForShip(state, m, *s, town) : 0;
    }
    const CTown* t = state.world.GetTown(town);
    const CTownBuilding* b = t ? t->GetBuilding(article & F::kItemMask) : nullptr;
    return b ? BidForBuilding(state, m, town, article & F::kItemMask, b->owner) : 0;
}

// The first day from `firstDay` on with six free days, kept within what
// the delay's 16 bits hold.
uint32_t FindAuctionDelay(const CGameState& state, uint32_t firstDay) {
    // Each auction already planned blocks its own day and the five after it, and a candidate needs
    // six unblocked days from itself on. Together the two keep the spacing both to the auction
    // before and to the one after.
    const uint32_t now = state.world.tick;
    const uint32_t today = now / kTicksPerDay;
    std::array<bool, kAuctionMapDays> blocked{};
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent* e = state.events.GetEvent(i);
        if (!e || !IsAuctionType(e->type)) continue;
        const uint32_t day = AuctionDay(*e) / kTicksPerDay;
        // Auctions whose day is past are skipped before day - today is used as an index; the
        // subtraction is unsigned and would wrap to a huge number.
        if (day < today || day - today >= kAuctionBlockHorizonDays) continue;
        for (uint32_t d = day - today; d < day - today + kAuctionSpacingDays && d < kAuctionMapDays; ++d)
            blocked[d] = true;
    }
    // With an auction on day 16, days 16 to 21 are blocked. Starting at 14, the window 14 to 19
    // has its last blocked day at 19, so the candidate jumps to 20; the window 20 to 25 ends its
    // block at 21, so it jumps to 22, where 22 to 27 are free. kAuctionMapDays in lastBlocked
    // means that no day in the window was blocked.
    uint32_t candidate = firstDay;
    while (candidate <= kAuctionLastCandidateDay) {
        uint32_t lastBlocked = kAuctionMapDays;
        for (uint32_t d = candidate; d < candidate + kAuctionSpacingDays; ++d)
            if (blocked[d]) lastBlocked = d;
        if (lastBlocked == kAuctionMapDays) break;
        candidate = lastBlocked + 1;
    }
    return std::min(candidate, kAuctionLongestDelayDays) * kTicksPerDay;
}

// The event starts in stage 1, due on the next tick, and carries its delay in the price field
// until that stage turns it into a due date. The delay is searched before the event is created, so
// the new auction cannot block days for itself.
void PlanAuction(CGameState& state, uint16_t type, uint8_t town, uint16_t article, uint32_t firstDay) {
    const uint32_t delay = FindAuctionDelay(state, firstDay);
    CEvent* ev = state.events.Schedule(state.world.tick + 1);
    if (!ev) return;
    ev->type = type;
    ev->params.fill(0);
    SetArticle(*ev, 0, article);
    SetArticle(*ev, 1, F::kEmpty);
    SetArticle(*ev, 2, F::kEmpty);
    // The cast loses nothing because FindAuctionDelay caps the delay at kAuctionLongestDelayDays.
    ev->SetU16At(F::kPrice, static_cast<uint16_t>(delay));
    ev->SetU8At(F::kStage, 1);
    ev->SetU8At(F::kTown, town);
    ev->SetU8At(F::kBidder, F::kNoBidder);
}

// A pending auction of the town in `stage` due before `before` with a free
// place takes the article; false when none does.
bool JoinAuction(CGameState& state, uint16_t type, uint8_t town, uint16_t article, uint8_t stage, uint32_t before) {
    // The first pending auction that fits takes the article in its first empty place, so at most
    // three articles share one auction. Type, town and stage must all match: a ship cannot join a
    // building auction, and one where bidding has begun takes no more when callers ask for stage 1
    // or 2.
    for (uint16_t i : state.events.PendingIndices()) {
        CEvent* e = state.events.GetEvent(i);
        if (!e || e->type != type || e->U8At(F::kTown) != town || e->U8At(F::kStage) != stage) continue;
        if (e->dueTick >= before) continue;
        for (int a = 0; a < 3; ++a)
            if (Article(*e, a) == F::kEmpty) {
                SetArticle(*e, a, article);
                return true;
            }
    }
    return false;
}

// Other merchants get no letter, so the knock-down code can call this for buyer and seller alike
// without asking who is human.
void PostAuctionLetter(CGameState& state, uint8_t merchant, CLetter letter) {
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (m && m->IsHuman()) state.letters.PostLetter(merchant, letter);
}

CLetter AuctionLetter(uint8_t type, uint8_t town) {
    CLetter l;
    l.type = type;
    l.key = town;
    return l;
}

// Settles a ship sale by the bidder in the event. If that index names a merchant, the ship changes
// hands and the letters go out; otherwise the ship returns to idle with its owner. A ship without
// a merchant as owner can be sold too, and then the seller's letter is left out.
void KnockDownShip(CGameState& state, const CEvent& ev, uint16_t shipIndex) {
    CShip* ship = state.ships.GetShip(shipIndex);
    if (!ship) return;
    const uint8_t town = ev.U8At(F::kTown);
    const uint8_t bidder = ev.U8At(F::kBidder);
    const int32_t price = ev.U16At(F::kPrice);
    const CMerchant* buyer = state.world.GetMerchant(bidder);
    const CMerchant* seller = state.world.GetMerchant(ship->owner);
    if (buyer) {
        if (seller) {
            CLetter l = AuctionLetter(bidder == ship->owner ? kLetterShipSoldToSelf : kLetterShipSold, town);
            l.SetU8At(8, buyer->firstNameIndex);
            l.SetU8At(9, buyer->familyNameIndex);
            l.SetU16At(10, ship->nameIndex);
            // The seller is told his nine tenths and the tenth kept back. Both divisions round
            // down, so they can fall one short of the price: 1999 gives 1799 and 199.
            l.SetU16At(12, static_cast<uint16_t>(price * 9 / 10));
            l.SetU16At(14, static_cast<uint16_t>(price / 10));
            PostAuctionLetter(state, ship->owner, l);
        }
        if (bidder != ship->owner) {
            CLetter l = AuctionLetter(kLetterShipBought, town);
            const uint32_t now = state.world.tick;
            // Without a merchant as seller the buyer's letter still needs two names, so both are
            // drawn from the tick and the ship's index, each from 0 to 63. On tick 1000 with ship
            // 7 they are 47 and 15, packed as 47 * 256 + 15 = 12047. The same state gives the same
            // names.
            const uint16_t names = seller ? static_cast<uint16_t>(seller->firstNameIndex * 256 + seller->familyNameIndex)
                                          : static_cast<uint16_t>(((now + shipIndex) & 63) * 256 + ((now >> 6) & 63));
            l.SetU16At(8, names);
            l.SetU16At(10, ship->nameIndex);
            l.SetU16At(12, static_cast<uint16_t>(ship->shipClass % 4));
            l.SetU16At(14, static_cast<uint16_t>(price / 10));
            PostAuctionLetter(state, bidder, l);
        }
        // Stays after the letters: they tell a sale from a buy-back by comparing the bidder with
        // ship->owner, which must still be the old owner at that point.
        TransferShip(state, shipIndex, bidder, price * 9 / 10, price, town);
    } else {
        if (seller) {
            CLetter l = AuctionLetter(kLetterShipKept, town);
            l.SetU16At(8, seller->firstNameIndex);
            l.SetU16At(10, seller->familyNameIndex);
            l.SetU16At(12, ship->nameIndex);
            PostAuctionLetter(state, ship->owner, l);
        }
        // OfferShipForAuction laid the ship up for the sale; without this an unsold ship would
        // stay laid up.
        ship->state = kShipIdle;
        ship->changeFlags |= kShipChangedState;
    }
}

void KnockDownHouse(CGameState& state, const CEvent& ev, uint16_t article) {
    const uint8_t townIndex = ev.U8At(F::kTown);
    CTown* town = state.world.GetTown(townIndex);
    const uint16_t item = article & F::kItemMask;
    CTownBuilding* b = town ? town->GetBuilding(item) : nullptr;
    if (!b) return;
    const uint8_t bidder = ev.U8At(F::kBidder);
    const int32_t price = ev.U16At(F::kPrice);
    // Owner and kind are copied before TransferBuilding runs, because the letters written
    // afterwards must still name the old owner and the kind that was sold.
    const uint8_t owner = b->owner;
    const uint8_t kind = b->kind;
    const CMerchant* buyer = state.world.GetMerchant(bidder);
    const CMerchant* seller = state.world.GetMerchant(owner);
    // The letters tell of a sale only once the building has changed hands;
    // one that cannot (its owner's office no longer holds it) stays his.
    if (buyer && TransferBuilding(state, *town, item, bidder, price, price * 9 / 10)) {
        if (seller) {
            CLetter l = AuctionLetter(bidder == owner ? kLetterHouseBoughtBack : kLetterHouseSold, townIndex);
            l.SetU8At(8, seller->firstNameIndex);
            l.SetU8At(9, seller->familyNameIndex);
            if (bidder != owner) {
                l.SetU8At(10, buyer->firstNameIndex);
                l.SetU8At(11, buyer->familyNameIndex);
            }
            l.SetU8At(13, kind);
            // The letter holds the price in hundreds, rounded down, so 12350 is stored as 123.
            l.SetU16At(14, static_cast<uint16_t>(price / 100));
            PostAuctionLetter(state, owner, l);
        }
        if (bidder != owner) {
            CLetter l = AuctionLetter(kLetterHouseBought, townIndex);
            l.SetU8At(8, buyer->firstNameIndex);
            l.SetU8At(9, buyer->familyNameIndex);
            if (seller) {
                l.SetU8At(10, seller->firstNameIndex);
                l.SetU8At(11, seller->familyNameIndex);
            }
            l.SetU8At(13, kind);
            l.SetU16At(14, static_cast<uint16_t>(price / 100));
            PostAuctionLetter(state, bidder, l);
        }
    } else if (seller) {
        CLetter l = AuctionLetter(kLetterHouseKept, townIndex);
        l.SetU8At(8, seller->firstNameIndex);
        l.SetU8At(9, seller->familyNameIndex);
        PostAuctionLetter(state, owner, l);
    }
}

// Clearing the low bits rounds down to the day's first tick, which works only while kTicksPerDay
// is a power of two.
uint32_t StartOfDay(uint32_t tick) { return tick & ~(kTicksPerDay - 1); }

// Human merchants who asked to hear of the auction: at one shared machine
// each gets a notice; otherwise the player here reads it in the news.
void TellInterestedBidders(const CGameState& state, const CEvent& ev, const CTown& town) {
    // Each human merchant has one bit in this mask, the one HumanVoterBit gives him;
    // IsLocalBidderOfAuction reads the same bits. An empty mask saves the walk through the
    // merchants.
    const uint8_t mask = ev.U8At(F::kInterested);
    if (mask == 0) return;
    const CWorld& world = state.world;
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
        if ((HumanVoterBit(world, m) & mask) == 0) continue;
        if (state.seat.severalPlayers != 0) {
            GameView().InterruptForEvent(m, 0, 0, town.index, kAuctionNewsKind, town.index);
        } else if (m == state.seat.localMerchant) {
            char line[96];
            // The std::string copy guarantees the terminating zero that %s needs; snprintf cuts
            // the line if a long name would overrun the buffer.
            const std::string name(state.names.GetTownName(town.index));
            std::snprintf(line, sizeof line, "Una subasta comienza en %s."_cp.data(), name.c_str());
            GameView().AddNews(line);
        }
    }
}

} // namespace

// Picks a base price by size, adds the levels, takes off hull damage (300 for each 2800 points
// missing), then keeps seven tenths, rounded down to full hundreds and not below 0. An undamaged
// ship of class 0, level 1 and capacity 30000 has k = 15 + 3 = 18, under lo = 19, so 11414 + 2700
// = 14114; seven tenths is 9880, and the price 9800.
int32_t GetShipAuctionPrice(const CShip& ship) {
    const ShipPriceRow& row = kShipPriceRows[ship.shipClass % 4];
    const int32_t k = ship.capacity / 2000 + ship.level * row.weight;
    const int32_t base = k < row.lo ? row.baseLow : k <= row.hi ? row.baseMid : row.baseHigh;
    const int64_t value =
        int64_t{base} + int64_t{ship.level} * row.upgrade - (int64_t{ship.maxHull} - ship.hull) * 300 / 2800;
    const float scaled = static_cast<float>(value) * 0.7f + 0.5f;
    const int64_t price = static_cast<int64_t>(scaled);
    return static_cast<int32_t>(std::max<int64_t>(0, price - price % 100));
}

// The raise for one bid, fixed from the opening price. It starts at 100 for each begun 5000 and
// grows until it is at least a 25th of the price. For 9800 it starts at 200; a 25th is 392, so it
// doubles to 400 and stops. A price of 0 gives 100, so a bid still raises it.
int32_t AuctionStep(int32_t price) {
    int64_t step = (int64_t{price} / 5000 + 1) * 100;
    int phase = 0;  // 0: double (x2.5 next below 20000), 1: x2.5, 2: double, back to 0
    while (step < price / 25) {
        if (phase == 1) {
            step = step * 5 / 2;
            phase = 2;
        } else {
            step *= 2;
            phase = phase == 0 && step < 20000 ? 1 : 0;
        }
    }
    return CapAuctionPrice(step);
}

// Estimates, in ticks despite the name, when the auction takes place, from whatever stage the
// event is in. In stage 1 the price field still holds the delay, so it is added; from stage 3 on
// the due tick itself is returned. Callers divide by kTicksPerDay to get a day.
uint32_t AuctionDay(const CEvent& ev) {
    switch (ev.U8At(F::kStage)) {
    case 0: return ev.dueTick + 8192;
    case 1: return ev.dueTick + ev.U16At(F::kPrice) + 512;
    case 2: return ev.dueTick + 512;
    default: return ev.dueTick;
    }
}

bool OfferShipForAuction(CGameState& state, uint16_t shipIndex) {
    CShip* ship = state.ships.GetShip(shipIndex);
    // Refused unless the ship is in use, outside a convoy (0xFFFF) and in a state no higher than
    // kShipEntering.
    if (!ship || !ship->IsUsed() || ship->convoy != 0xFFFF || ship->state > kShipEntering) return false;
    const uint8_t town = ship->town;
    const CMerchant* owner = state.world.GetMerchant(ship->owner);
    // The owner must belong to the guild of the town where the ship lies, one bit per town in
    // guildMask. The town index is checked first because ship->town may name no town.
    if (!owner || town >= state.world.GetTownCount() || !((owner->guildMask >> (town & 31)) & 1u)) return false;
    const uint32_t now = state.world.tick;
    // Filling a free place in an auction already planned comes before planning a new one. In a
    // hotseat game one still in stage 1 may be joined if it is due soon; in any game one in stage
    // 2 due within 12800 ticks.
    const bool joined =
        (state.settings.gameType == CGameSettings::kHotseat &&
         JoinAuction(state, EREIGNIS_VERSTEIGERUNG, town, shipIndex, 1, StartOfDay(now) + kTicksPerDay + 769)) ||
        JoinAuction(state, EREIGNIS_VERSTEIGERUNG, town, shipIndex, 2, now + 12800);
    if (!joined)
        PlanAuction(state, EREIGNIS_VERSTEIGERUNG, town, shipIndex, now / kTicksPerDay % 4 + shipIndex % 4 + 14);
    ship->state = kShipLaidUp;
    ship->changeFlags |= kShipChangedState;
    return true;
}

bool OfferHouseForAuction(CGameState& state, uint8_t townIndex, uint16_t item) {
    CTown* town = state.world.GetTown(townIndex);
    const CTownBuilding* b = town ? town->GetBuilding(item & F::kItemMask) : nullptr;
    // Unlike a ship, a building gets no state that marks it as offered, so the pending auctions
    // are asked whether it is already in one.
    if (!b || b->kind == kKindFree || BuildingInHouseAuction(state, townIndex, item & F::kItemMask))
        return false;
    const CMerchant* owner = state.world.GetMerchant(b->owner);
    if (!owner || !((owner->guildMask >> (townIndex & 31)) & 1u)) return false;
    // A building on a cell with the top bit fetches the better price.
    const bool topCell = (town->grid.Cell(b->row, b->col) & grid::kOccupied) != 0;
    // The article packs the building's index and the top-cell flag into one word. The flag is
    // fixed here and priced later, so whoever reads an article must mask with kItemMask before
    // using it as an index.
    const uint16_t article = static_cast<uint16_t>((item & F::kItemMask) | (topCell ? F::kTopCell : 0));
    const uint32_t now = state.world.tick;
    const bool joined =
        (state.settings.gameType == CGameSettings::kHotseat &&
         JoinAuction(state, EREIGNIS_HAUS_VERSTEIGERUNG, townIndex, article, 1,
                     StartOfDay(now) + kTicksPerDay + 769)) ||
        JoinAuction(state, EREIGNIS_HAUS_VERSTEIGERUNG, townIndex, article, 2, now + 12800);
    if (!joined)
        PlanAuction(state, EREIGNIS_HAUS_VERSTEIGERUNG, townIndex, article, now / kTicksPerDay % 4 + item % 4 + 14);
    return true;
}

// One auction's life in stages: 0 builds a ship to sell, 1 waits out the delay, 2 claims the
// town's auction room, 3 opens an article, 4 to 6 take bids, 7 knocks down, 8 closes. Each call
// does one stage and sets the next due tick. True keeps the event; false ends it, as happens at
// once for a stage above 8 or an unknown town. After 7 the stages return to 3 while articles
// remain.
bool OnVersteigerung(CGameState& state, uint16_t index, CEvent& ev) {
    const uint8_t stage = ev.U8At(F::kStage);
    // A stage 0 event may come without a valid town; one is then derived from its due tick. With
    // 24 towns, tick 70005 gives 4469 % 24 = 5. The test for zero towns guards the division.
    if (stage == 0 && ev.U8At(F::kTown) >= state.world.GetTownCount() && state.world.GetTownCount() > 0)
        ev.SetU8At(F::kTown, static_cast<uint8_t>((ev.dueTick & 0xFFFF) % state.world.GetTownCount()));
    const uint8_t townIndex = ev.U8At(F::kTown);
    CTown* town = state.world.GetTown(townIndex);
    if (stage > 8 || !town) return false;
    switch (stage) {
    case 0: {
        // A new ship of the town's yard goes up for auction in two weeks.
        const uint32_t now = state.world.tick;
        uint16_t shipIndex = F::kEmpty;
        CShip* ship = state.ships.AllocShip(state.world, state.townTable, &shipIndex, townIndex, ShipKind::LaidUp);
        if (!ship) return false;
        InitNewShip(*town, *ship, static_cast<int>((town->situation & 0x1u) ? now % 2 : now % 4));
        ship->InitEquipment();
        ship->RecountCargo();
        ship->changeFlags |= kShipChangedHands;
        ship->owner = 255;
        // A hull between 129/256 of the maximum, just over half, and the full maximum. On tick
        // 1000 the factor is 1003 % 128 + 129 = 236, so a maximum of 2800 gives 2581. The product
        // is taken in 64 bits to avoid overflow.
        ship->hull = static_cast<int32_t>(int64_t{(now + now / 256) % 128 + 129} * ship->maxHull / 256);
        state.ships.NameNewShip(*ship);
        SetArticle(ev, 0, shipIndex);
        SetArticle(ev, 1, F::kEmpty);
        SetArticle(ev, 2, F::kEmpty);
        // Here the price field is the delay, which stage 1 reads one tick later.
        ev.SetU16At(F::kPrice, 14 * kTicksPerDay);
        ev.SetU8At(F::kStage, 1);
        ev.SetU8At(F::kInterested, 0);
        ev.dueTick += 1;
        return true;
    }
    case 1:
        // The delay must be read before the field is cleared for its later use as a price.
        // Rounding to the start of a day keeps stage 2 on day boundaries.
        ev.dueTick = StartOfDay(ev.dueTick + ev.U16At(F::kPrice));
        ev.SetU16At(F::kPrice, 0);
        ev.SetU8At(F::kStage, 2);
        return true;
    case 2:
        // If each article has gone in the meantime, the auction ends before it claims the town.
        if (!CompactArticles(state, ev)) return false;
        // tailIndex names the auction that holds the town, 0xFFFF for none. While another live
        // event holds it, this one tries again at the start of the next day, so ship and building
        // auctions of one town do not overlap. An index whose event is free no longer counts.
        if (town->tailIndex != 0xFFFF && town->tailIndex != index && state.events.GetEvent(town->tailIndex) &&
            !state.events.GetEvent(town->tailIndex)->IsFree()) {
            ev.dueTick = StartOfDay(ev.dueTick + kTicksPerDay);
            return true;
        }
        town->tailIndex = index;
        TellInterestedBidders(state, ev, *town);
        ev.SetU8At(F::kStage, 3);
        ev.dueTick = StartOfDay(ev.dueTick + kTicksPerDay);
        GameView().AuctionStateReset();
        return true;
    case 3: {
        // Run anew for each article. Price, step, silence and bidder are all reset, or the next
        // article would inherit the last one's winner. The step stays the same until the next
        // article opens.
        const int32_t price = CapAuctionPrice(OpeningPrice(state, ev));
        ev.SetU16At(F::kSilence, 0);
        ev.SetU16At(F::kPrice, static_cast<uint16_t>(price));
        ev.SetU16At(F::kStep, static_cast<uint16_t>(AuctionStep(price)));
        // Nobody holds a bid yet: 255, never a town index that could read
        // as a merchant's.
        ev.SetU8At(F::kBidder, F::kNoBidder);
        ev.SetU8At(F::kStage, 4);
        ev.dueTick += 1;
        GameView().RefreshAuctionRoom();
        return true;
    }
    case 4:
    case 5:
    case 6: {
        // Each tick gives one merchant the turn, chosen by the due tick, so they come round in
        // order. The first bid is already one step above the opening price: 9800 with step 400
        // goes to 10200, then 10600. A merchant does not outbid himself.
        const uint16_t merchants = state.world.GetMerchantCount();
        const int32_t candidate = ev.U16At(F::kPrice) + ev.U16At(F::kStep);
        const uint16_t m = merchants ? static_cast<uint16_t>(ev.dueTick % merchants) : 0xFFFF;
        ev.dueTick += 1;
        if (m != 0xFFFF && m != ev.U8At(F::kBidder) && candidate <= F::kPriceCap &&
            BidLimit(state, ev, m) >= candidate) {
            ev.SetU16At(F::kPrice, static_cast<uint16_t>(candidate));
            ev.SetU8At(F::kBidder, static_cast<uint8_t>(m));
            ev.SetU16At(F::kSilence, 0);
            // A new bid restarts the count from stage 4, however near the knock-down was.
            ev.SetU8At(F::kStage, 4);
            GameView().RefreshAuctionRoom();
            return true;
        }
        // Each of the three stages ends once its silent turns exceed kSilentRound, so the hammer
        // falls after three silent rounds in a row, each kSilentRound + 1 turns long.
        const uint16_t silence = static_cast<uint16_t>(ev.U16At(F::kSilence) + 1);
        if (silence > F::kSilentRound) {
            ev.SetU8At(F::kStage, static_cast<uint8_t>(stage + 1));
            ev.SetU16At(F::kSilence, 0);
        } else {
            ev.SetU16At(F::kSilence, silence);
        }
        return true;
    }
    case 7: {
        const uint16_t article = Article(ev, 0);
        // The place is emptied before the sale, so CompactArticles below brings up the next
        // article even when this one was invalid or found no buyer. The local copy serves the rest
        // of the stage.
        SetArticle(ev, 0, F::kEmpty);
        if (ArticleValid(state, ev, article)) {
            if (ev.type == EREIGNIS_VERSTEIGERUNG) KnockDownShip(state, ev, article);
            else KnockDownHouse(state, ev, article);
        }
        const uint8_t bidder = ev.U8At(F::kBidder);
        GameView().AddAuctionLine(bidder, article, ev.U16At(F::kPrice), townIndex,
                                  ev.type == EREIGNIS_VERSTEIGERUNG ? 0 : 1);
        GameView().RefreshAuctionRoom();
        if (CompactArticles(state, ev)) {
            ev.SetU8At(F::kStage, 3);
            ev.dueTick += 25;
        } else {
            // With nothing left to sell the event waits for the last tick of the day; the town
            // stays claimed until stage 8 has run.
            ev.SetU8At(F::kStage, 8);
            ev.dueTick = StartOfDay(ev.dueTick) + kTicksPerDay - 1;
        }
        return true;
    }
    default:
        // Releases the town for the next auction, but only if this event still holds it.
        if (town->tailIndex == index) town->tailIndex = 0xFFFF;
        GameView().OnAuctionItemSold();
        return false;
    }
}

void WithdrawHouseFromAuction(CGameState& state, uint8_t town, uint16_t item) {
    for (uint16_t i : state.events.PendingIndices()) {
        CEvent* e = state.events.GetEvent(i);
        if (!e || e->type != EREIGNIS_HAUS_VERSTEIGERUNG || e->U8At(F::kTown) != town) continue;
        // The other articles move up in order and the freed place becomes empty at the end.
        // Indices are compared without the top-cell flag, so item may come with or without it. The
        // search stops at the first auction that held the building.
        std::array<uint16_t, 3> kept = {F::kEmpty, F::kEmpty, F::kEmpty};
        size_t n = 0;
        bool found = false;
        for (int a = 0; a < 3; ++a) {
            const uint16_t article = Article(*e, a);
            if (article != F::kEmpty && (article & F::kItemMask) == (item & F::kItemMask)) found = true;
            else kept[n++] = article;
        }
        if (!found) continue;
        for (int a = 0; a < 3; ++a) SetArticle(*e, a, kept[static_cast<size_t>(a)]);
        if (std::all_of(kept.begin(), kept.end(), [](uint16_t v) { return v == F::kEmpty; })) {
            CTown* t = state.world.GetTown(town);
            // Stage 9 ends the event before the closing stage can release the town, so the claim
            // must be dropped here, or it would go on naming this event.
            if (t && t->tailIndex == i) t->tailIndex = 0xFFFF;
            // Unreachable stage: the record is freed when it next runs.
            e->SetU8At(F::kStage, 9);
        }
        return;
    }
}

// Goes by who owns the building now, read from the town, since the auction event does not store
// the seller.
bool HasHouseInAuction(const CGameState& state, uint16_t merchant) {
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent* e = state.events.GetEvent(i);
        if (!e || e->type != EREIGNIS_HAUS_VERSTEIGERUNG) continue;
        const CTown* t = state.world.GetTown(e->U8At(F::kTown));
        for (int a = 0; t && a < 3; ++a) {
            const uint16_t article = Article(*e, a);
            const CTownBuilding* b = article == F::kEmpty ? nullptr : t->GetBuilding(article & F::kItemMask);
            if (b && b->owner == merchant) return true;
        }
    }
    return false;
}

// Gives the price in any case, 0 for an unknown ship, and the start in ticks, or -1 when no
// auction holds the ship. In stage 1 the delay counts too: due at 1000 with a delay of 3584 gives
// 1000 + 256 + 3584 + 256 = 5096.
void FindShipAuction(const CGameState& state, uint16_t shipIndex, int32_t& price, int32_t& start) {
    const CShip* ship = state.ships.GetShip(shipIndex);
    price = ship ? GetShipAuctionPrice(*ship) : 0;
    start = -1;
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent* e = state.events.GetEvent(i);
        if (!e || e->type != EREIGNIS_VERSTEIGERUNG) continue;
        for (int a = 0; a < 3; ++a)
            if (Article(*e, a) == shipIndex) {
                const uint8_t stage = e->U8At(F::kStage);
                uint32_t day = e->dueTick;
                if (stage <= 2) day += 256;
                if (stage == 1) day += e->U16At(F::kPrice) + 256u;
                start = static_cast<int32_t>(day);
                return;
            }
    }
}

void FindHouseAuction(const CGameState& state, uint8_t townIndex, uint16_t item, int32_t& price, int32_t& start) {
    price = 0;
    start = -1;
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent* e = state.events.GetEvent(i);
        if (!e || e->type != EREIGNIS_HAUS_VERSTEIGERUNG || e->U8At(F::kTown) != townIndex) continue;
        for (int a = 0; a < 3; ++a) {
            const uint16_t article = Article(*e, a);
            if (article == F::kEmpty || (article & F::kItemMask) != (item & F::kItemMask)) continue;
            // For a building on offer the flag stored in the article decides the price, as it will
            // when bidding opens. The fallback below reads the town grid instead, because there is
            // no article yet. An unknown building leaves the price at 0.
            price = BuildingAuctionPrice(state.world, townIndex, article & F::kItemMask, (article & F::kTopCell) != 0);
            const uint8_t stage = e->U8At(F::kStage);
            uint32_t day = e->dueTick;
            if (stage <= 2) day += 256;
            if (stage == 1) day += e->U16At(F::kPrice) + 256u;
            start = static_cast<int32_t>(day);
            return;
        }
    }
    // Not in an auction: what it would fetch there.
    const CTown* town = state.world.GetTown(townIndex);
    const CTownBuilding* b = town ? town->GetBuilding(item & F::kItemMask) : nullptr;
    if (b) {
        const bool topCell = (town->grid.Cell(b->row, b->col) & grid::kOccupied) != 0;
        price = BuildingAuctionPrice(state.world, townIndex, item & F::kItemMask, topCell);
    }
}

uint16_t AuctionArticle(const CEvent& auction, int i) { return i >= 0 && i < 3 ? Article(auction, i) : F::kEmpty; }

bool IsAuctionArticleValid(const CGameState& state, const CEvent& auction, uint16_t article) {
    return IsAuctionType(auction.type) && ArticleValid(state, auction, article);
}

// Lists auctions in the order of the pending events, not by date, and stops at kListedAuctions.
// Stage 1 shows only in hotseat games, the one mode where OfferShipForAuction and
// OfferHouseForAuction let articles join that early.
std::vector<AuctionListing> ListAuctions(const CGameState& state) {
    std::vector<AuctionListing> out;
    const bool hotseat = state.settings.gameType == CGameSettings::kHotseat;
    for (uint16_t i : state.events.PendingIndices()) {
        if (out.size() >= F::kListedAuctions) break;
        const CEvent* e = state.events.GetEvent(i);
        if (!e || !IsAuctionType(e->type)) continue;
        const CTown* town = state.world.GetTown(e->U8At(F::kTown));
        const uint8_t stage = e->U8At(F::kStage);
        if (!town || (town->situation & (TownSituation::kLeagueTown | kHanseaticKind)) == 0) continue;
        if (stage != 2 && stage != 3 && !(stage == 1 && hotseat)) continue;
        AuctionListing l;
        l.day = AuctionDay(*e);
        l.town = town->index;
        l.event = i;
        for (int a = 0; a < 3; ++a) {
            const uint16_t article = Article(*e, a);
            const bool valid = ArticleValid(state, *e, article);
            // Invalid articles are blanked in the copy alone; the event keeps them until
            // CompactArticles runs. For ships, classes counts the valid ones per class, while a
            // building auction marks classes[0] instead.
            l.articles[static_cast<size_t>(a)] = valid ? article : F::kEmpty;
            if (valid && e->type == EREIGNIS_VERSTEIGERUNG)
                ++l.classes[state.ships.GetShip(article)->shipClass % 4];
        }
        if (e->type == EREIGNIS_HAUS_VERSTEIGERUNG) l.classes[0] = F::kHouseListing;
        out.push_back(l);
    }
    return out;
}

bool IsLocalBidderOfAuction(const CGameState& state, uint16_t event) {
    const CEvent* e = state.events.GetEvent(event);
    if (!e || !IsAuctionType(e->type)) return false;
    return (HumanVoterBit(state.world, state.seat.localMerchant) & e->U8At(F::kInterested)) != 0;
}

// Finds a merchant's standing bid for an article. In such an event the limit lies at 8, the
// auction's event index at 12, the article at 14, the bidder at 16 and the town at 17;
// OnHotseatgebot reads the same places. Returns 0xFFFF and a limit of 0 when there is none.
uint16_t FindHotseatBid(const CGameState& state, uint8_t town, uint8_t bidder, uint16_t article, uint32_t& limit) {
    limit = 0;
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent* e = state.events.GetEvent(i);
        if (e && e->type == EREIGNIS_HOTSEATGEBOT && e->U8At(17) == town && e->U8At(16) == bidder &&
            e->U16At(14) == article) {
            limit = e->U32At(8);
            return i;
        }
    }
    return 0xFFFF;
}

// A standing bid that runs beside its auction and raises for the player up to his limit. Returning
// true keeps it alive for another look, false ends it.
bool OnHotseatgebot(CGameState& state, uint16_t, CEvent& ev) {
    const uint32_t now = state.world.tick;
    const uint8_t bidder = ev.U8At(16);
    CEvent* auction = state.events.GetEvent(ev.U16At(12));
    // The bid holds just an index, so type and town are compared to make sure that it still names
    // the same auction. A finished auction, stage above 7, ends the bid.
    if (!auction || !IsAuctionType(auction->type) || auction->U8At(F::kTown) != ev.U8At(17) ||
        auction->dueTick < now || auction->U8At(F::kStage) > 7 || bidder >= state.world.GetMerchantCount())
        return false;
    const uint8_t stage = auction->U8At(F::kStage);
    if (stage <= 3) {
        ev.dueTick = auction->dueTick + 1;
        return true;
    }
    // Another article is open, so the bid looks again three ticks later. If its own article has
    // already been sold, it goes on like this until the auction closes.
    if (Article(*auction, 0) != ev.U16At(14)) {
        ev.dueTick += 3;
        return true;
    }
    const int64_t candidate = int64_t{auction->U16At(F::kPrice)} + auction->U16At(F::kStep);
    // A bid beyond the limit, or beyond what the price field holds, ends it.
    if (candidate > ev.U32At(8) || candidate > F::kPriceCap) return false;
    // Acts on the auction just as a bid in OnVersteigerung does, returning it to stage 4 with no
    // silence. In stage 7 the hammer has fallen and raising is barred.
    if (auction->U8At(F::kBidder) != bidder && stage != 7) {
        auction->SetU16At(F::kPrice, static_cast<uint16_t>(candidate));
        auction->SetU8At(F::kBidder, bidder);
        auction->SetU8At(F::kStage, 4);
        auction->SetU16At(F::kSilence, 0);
        GameView().RefreshAuctionRoom();
    }
    ev.dueTick += 1;
    return true;
}

void RegisterAuctionEvents(CEventHandlerTable& table) {
    // Both auction types run through one handler, which tells them apart by ev.type.
    table.SetHandler(EREIGNIS_VERSTEIGERUNG, OnVersteigerung);
    table.SetHandler(EREIGNIS_HAUS_VERSTEIGERUNG, OnVersteigerung);
    table.SetHandler(EREIGNIS_HOTSEATGEBOT, OnHotseatgebot);
}

} // namespace velmora
