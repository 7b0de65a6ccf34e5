// The commands of the tavern's persons: the informant's news and map pieces,
// the travelling trader, the pirate captain, the thief, the arms dealer,
// supply deliveries, travellers, mission contacts and the end of a talk.
//
// Shady dealings raise the merchant's notoriety, and a talk with the arms
// dealer, the thief or a pirate may be reported: an accusation falls due
// two days later. Every check reads only; a merchant deals only for
// himself, with his own ships, offices and money.

#include "common/Saturating.h"
#include "rules/GameCommand.h"
#include "rules/InformantNews.h"
#include "rules/MissionLetters.h"
#include "rules/ShipLife.h"
#include "rules/Tavern.h"
#include "rules/TavernCommands.h"
#include "rules/TavernDeals.h"
#include "rules/TavernOffers.h"
#include "rules/TavernShadyDeals.h"
#include "rules/Travellers.h"
#include "ships/Captain.h"
#include "ships/Convoy.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velmora {

namespace {

// A tavern person's slot: 0 away, 255 free, otherwise the merchant he
// talks to; a thief at work holds 1.
constexpr uint8_t kPersonAway = 0;
constexpr uint8_t kPersonFree = 255;
constexpr uint8_t kThiefAtWork = 1;
// The merchant's control word: this bit keeps him out of thieves' and
// pirates' reach.
constexpr uint16_t kTavernUntouchable = 0x4;
// Notoriety each shady dealing adds.
constexpr int32_t kPirateNotoriety = 256;
constexpr int32_t kThiefNotoriety = 256;
constexpr int32_t kArmsNotoriety = 25;
// A reported talk is judged two days on, at a tick past noon; one report
// per page and town in that time.
constexpr uint32_t kReportDelay = 2 * kTicksPerDay;
constexpr uint32_t kReportTickBit = 0x80;
constexpr uint32_t kReportSpacing = 2 * kTicksPerDay;
// The sender's draw: below 102 of 1024 the talk is reported.
constexpr uint32_t kReportDrawMask = 1023;
constexpr uint32_t kReportedBelow = 102;
// Towns whose flag bits spare an arms dealer's client.
constexpr uint32_t kArmsSpareFlags = 0xE10;
// The pages of the tavern window.
enum TavernPage : int32_t {
    kPageTrader = 1,
    kPageCaptain = 3,
    kPageTraveller = 5,
    kPageArmsDealer = 6,
    kPageThief = 7,
    kPagePirate = 8,
    kPageMission = 9,
    kPageLeave = 10,
};
// The pirate serves from 180 days to 359.
constexpr uint32_t kPirateLeastService = 180 * kTicksPerDay;
constexpr uint32_t kPirateServiceDays = 180;
// The thief works at this tick of his day, at least three days on.
constexpr uint32_t kBurglaryTick = 250;
constexpr uint32_t kBurglaryLeastDays = 3;
// A traveller boards four ticks after the deal; a town whose harbour is
// closed to large ships is reached only on one below this class.
constexpr uint32_t kTravellerBoarding = 4;
constexpr uint8_t kTravellerLeastClass = 2;
constexpr uint8_t kMostTravellers = 126;
constexpr uint8_t kLetterTravellerStart = 23;
// A piece of arms is ten units.
constexpr int32_t kArmsPiece = 10;
constexpr int kArmsWeapons = 4;

bool TavernMerchantFor(const CGameState& state, int32_t slot, int64_t merchant) {
    return IsMerchant(state, merchant) && SenderActsFor(state, slot, static_cast<uint32_t>(merchant));
}

bool TavernMoney(int64_t amount) { return amount >= 0 && amount <= kMaxCommandAmount; }

void RaiseNotoriety(CMerchant& m, int32_t by) {
    m.notoriety = static_cast<int16_t>(std::min<int32_t>(m.notoriety + by, INT16_MAX));
}

// A ship of the merchant lying at the town's quay: where a dealer in the
// tavern can hand goods over.
bool OwnShipAtQuay(const CShip& s, uint16_t merchant, uint8_t town) {
    return s.owner == merchant && s.town == town && s.state < kFirstShipStateOffQuay;
}

// An accusation of the merchant for a tavern dealing in the town; the
// plaintiff (255 none) is named in it.
void ScheduleTavernAccusation(CGameState& state, uint8_t merchant, uint8_t town, uint8_t plaintiff) {
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m) return;
    const uint32_t now = state.world.tick;
    CEvent* ev = state.events.Schedule((now + kReportDelay) | kReportTickBit);
    if (!ev) return;
    ev->type = EREIGNIS_ANKLAGE;
    ev->params = {};
    ev->SetU8At(8, merchant);
    ev->SetU8At(9, town);
    ev->SetU8At(10, plaintiff);
    ev->SetU8At(11, m->homeTown);
    ev->SetU32At(12, now);
}

// The tick of a page's last report in the town: the side words the town
// keeps for its tavern pages.
uint32_t& LastReport(CTown& town, int32_t page) {
    return town.uiWords[static_cast<size_t>(page - kPageArmsDealer)];
}

// A date as letters carry it: the day, plus 32 for every month from January
// of this year.
uint16_t TavernLetterDate(const CWorld& world, uint32_t tick) {
    uint8_t day = 0, month = 1;
    uint16_t year = world.year;
    TicksToDate(tick, &day, &month, &year);
    const int32_t months = (int32_t{year} - world.year) * 12 + month - 1;
    return static_cast<uint16_t>(day + 32 * std::max(months, 0));
}

// Whether the person waits in the town's tavern.
bool InTavern(const CGameState& state, const CTown& town, uint16_t person) {
    bool found = false;
    state.ships.Persons().ForEachInChain(town.tavernPersons, &CCaptain::next, [&](uint16_t i, const CCaptain&) {
        found = i == person;
        return found ? Walk::Stop : Walk::Next;
    });
    return found;
}

// The ship and, in a convoy, the convoy's other ships of the same owner.
std::vector<uint16_t> ShipAndConvoy(CGameState& state, uint16_t first) {
    std::vector<uint16_t> out{first};
    const CShip* s = state.ships.GetShip(first);
    const CConvoy* c = s ? state.ships.GetConvoy(s->convoy) : nullptr;
    if (!c || !c->IsUsed()) return out;
    state.ships.Ships().ForEachInChain(c->firstShip, &CShip::next, [&](uint16_t i, CShip& member) {
        if (i != first && member.owner == s->owner && member.IsUsed()) out.push_back(i);
        return Walk::Next;
    });
    return out;
}

// ---------------------------------------------------------------------------
// 76 and 85: the informant. The towns in the command may be "none" (the
// informant stays, no region is told).

// A map piece costs 300 for each step of the buyer's rank in his home town
// and up to 100 more, as the informant draws it.
constexpr int32_t kMapPieceStep = 300;
constexpr int32_t kMapPieceSpread = 100;

// News is bought from an informant where the buyer is, at the price the
// game asks him; only an informant who told no town's news leaves.
bool CheckBuyNews(const CGameState& state, const cmd::BuyNews& c, int32_t slot) {
    return TavernMerchantFor(state, slot, c.merchant) && TavernMoney(c.price) && IsInformantNewsOffer(state, c);
}

void OnBuyNews(CGameState& state, const cmd::BuyNews& c) {
    CWorld& world = state.world;
    const auto merchant = static_cast<uint16_t>(c.merchant);
    CMerchant& m = *world.GetMerchant(merchant);
    AddSaturated(m.cash, -int64_t{c.price});
    AddSaturated(m.accounts[kAccOtherPayments], c.price);
    if (IsTown(state, c.regionTown)) {
        const uint8_t region = state.townTable.Get(world.GetTown(static_cast<uint32_t>(c.regionTown))->tableId).region;
        for (uint32_t t = 0; t < world.GetTownCount(); ++t)
            if (state.townTable.Get(world.GetTown(t)->tableId).region == region)
                world.history.MarkTownVisited(world, t, merchant);
    }
    if (IsTown(state, c.leavingTown)) world.GetTown(static_cast<uint32_t>(c.leavingTown))->informantTown = 255;
}

bool CheckBuyMapFragment(const CGameState& state, const cmd::BuyMapFragment& c, int32_t slot) {
    if (!TavernMerchantFor(state, slot, c.merchant) || !TavernMoney(c.price) || !IsTown(state, c.Town())) return false;
    const CMerchant& buyer = *state.world.GetMerchant(static_cast<uint16_t>(c.merchant));
    const int32_t least = kMapPieceStep * (int32_t{buyer.GetHomeTownLevel()} + 1);
    if (c.price < least || c.price > least + kMapPieceSpread) return false;
    if (c.letter < 0 || c.letter >= state.letters.Capacity()) return false;
    const CLetter* l = state.letters.GetLetter(static_cast<uint32_t>(c.letter));
    if (!l || (l->type != BRIEFSINN_MISSIONSKARTENEU && l->type != BRIEFSINN_MISSIONSKARTE)) return false;
    const std::vector<uint16_t> list = state.letters.ListOf(c.merchant);
    return std::find(list.begin(), list.end(), static_cast<uint16_t>(c.letter)) != list.end();
}

void OnBuyMapFragment(CGameState& state, const cmd::BuyMapFragment& c) {
    if (!state.letters.AddMapFragment(static_cast<uint16_t>(c.merchant), static_cast<uint16_t>(c.letter), c.price,
                                      c.Piece()))
        return;
    state.world.GetTown(static_cast<uint32_t>(c.Town()))->informantTown = 255;
}

// ---------------------------------------------------------------------------
// 77: the travelling trader's goods.

bool CheckTraderDeal(const CGameState& state, const cmd::TraderDeal& c, int32_t slot) {
    const CTraderOffer deal = c.Offer();
    if (!TavernMerchantFor(state, slot, deal.buyer) || deal.good >= kFirstWeaponGood || !IsTown(state, deal.town))
        return false;
    // No goods, no price to divide; a negative price would pay the buyer.
    if (deal.units == 0 || !TavernMoney(int64_t{deal.price})) return false;
    // The trader sells what the town has over, at his own price: the offer
    // of that good is made again here, and a deal for more, for less money
    // a unit or from someone else was never his.
    const std::optional<CTraderOffer> now =
        BuildTraderOfferOf(state, *state.world.GetTown(deal.town), deal.buyer, deal.good);
    if (!now || deal.seller != now->seller || deal.units > now->units) return false;
    if (int64_t{deal.price} * now->units < int64_t{now->price} * deal.units) return false;
    if (const CShip* s = UsedShip(state, deal.destination)) return OwnShipAtQuay(*s, deal.buyer, deal.town);
    return state.world.FindKontor(deal.buyer, deal.town) != nullptr;
}

void OnTraderDeal(CGameState& state, const cmd::TraderDeal& c) {
    TraderDeal(state, c.buyer, c.seller, c.good, c.town, static_cast<int32_t>(c.price), c.units, c.destination);
}

// ---------------------------------------------------------------------------
// 78: a pirate captain takes over one of the merchant's ships.

bool CheckHirePirate(const CGameState& state, const cmd::HirePirate& c, int32_t slot) {
    const CShip* s = UsedShip(state, c.ship);
    if (!s || !TavernMerchantFor(state, slot, s->owner) || !IsTown(state, s->town) || !IsTown(state, c.home))
        return false;
    if (!TavernMoney(c.henchmen) || (s->state != kShipIdle && s->state != kShipWaiting) || s->captain != 0xFFFF)
        return false;
    if (state.world.GetMerchant(s->owner)->computerFlags & kTavernUntouchable) return false;
    // The pirates will not sail a wreck.
    if (!IsFitForPirates(*s)) return false;
    return InTavern(state, *state.world.GetTown(s->town), c.person);
}

void OnHirePirate(CGameState& state, const cmd::HirePirate& c) {
    CShipManager& ships = state.ships;
    const auto index = static_cast<uint16_t>(c.ship);
    CShip& s = *ships.GetShip(index);
    const uint8_t town = s.town;
    const uint16_t person = c.person;
    if (!state.world.GetTown(town)->RemoveTavernPerson(ships, person)) return;
    s.captain = person;
    RaiseNotoriety(*state.world.GetMerchant(s.owner), kPirateNotoriety);
    TransferShip(state, index, 255, 0, 0, town);
    s.crew =
        static_cast<uint16_t>(s.crew + std::min<int64_t>(int64_t{c.henchmen} + 1, std::max(s.GetHireableCrew(), 0)));
    s.RecountCargo();
    s.SetPirateHomeTown(state.world, static_cast<uint32_t>(c.home));
    // Every machine draws the same service from the tick.
    const uint32_t now = state.world.tick;
    CRandom random(now);
    s.spareAccount = now + kPirateLeastService + random.NextBelow(kPirateServiceDays) * kTicksPerDay;
}

// ---------------------------------------------------------------------------
// 79: the thief hired against another merchant's office.

bool CheckThiefDeal(const CGameState& state, const cmd::ThiefDeal& c, int32_t slot) {
    if (!IsTown(state, c.town) || !TavernMerchantFor(state, slot, c.client) || !TavernMoney(c.price)) return false;
    // The thief's price follows the rival's company value; a rival who is
    // no merchant lets the handler send the thief away.
    const CMerchant* rival = IsMerchant(state, c.victim) ? state.world.GetMerchant(c.victim) : nullptr;
    return !rival || c.price >= ThiefPrice(rival->companyValue);
}

void OnThiefDeal(CGameState& state, const cmd::ThiefDeal& c) {
    CWorld& world = state.world;
    const uint8_t town = static_cast<uint8_t>(c.town);
    const uint16_t client = c.client, victim = c.victim;
    CTown& t = *world.GetTown(town);
    const CMerchant* target = world.GetMerchant(victim);
    if (!target || (target->computerFlags & kTavernUntouchable)) {
        if (t.thief != client) t.thief = kPersonFree;
        return;
    }
    if (t.thief != client && t.thief != kPersonFree) return;
    if (!world.FindKontor(victim, town)) {
        t.thief = kPersonFree;
        return;
    }
    CMerchant& m = *world.GetMerchant(client);
    AddSaturated(m.cash, -int64_t{c.price});
    AddSaturated(m.accounts[kAccOtherPayments], c.price);
    t.thief = kThiefAtWork;
    RaiseNotoriety(m, kThiefNotoriety);
    const uint32_t days = std::max<uint32_t>(c.job & 7, kBurglaryLeastDays);
    const uint32_t due = ((world.tick + days * kTicksPerDay) & ~(kTicksPerDay - 1)) | kBurglaryTick;
    if (CEvent* ev = state.events.Schedule(due)) {
        ev->type = EREIGNIS_EINBRECHER;
        ev->params = {};
        ev->SetU16At(8, c.job);
        ev->SetU8At(10, static_cast<uint8_t>(client));
        ev->SetU8At(11, town);
        ev->SetU8At(12, static_cast<uint8_t>(victim));
    }
    RaiseNotoriety(m, kThiefNotoriety);
    if (c.reported != 0)
        ScheduleTavernAccusation(state, static_cast<uint8_t>(client), town, static_cast<uint8_t>(victim));
}

// ---------------------------------------------------------------------------
// 80: the arms dealer.

// The lowest price one piece of a hand weapon sells for in the town: the
// weapons master's of the day (or of the day before, for a purchase sent
// just before midnight) or the arms dealer's for a single piece, when he
// has any to sell. The sender names the price; a purchase below both was
// never offered.
int32_t LowestHandWeaponOffer(const CGameState& state, const CTown& town, uint8_t weapon, const ArmsQuote& dealer) {
    const uint32_t day = state.world.tick / kTicksPerDay;
    int32_t lowest = town.GetHandWeaponPrice(weapon, day);
    if (day > 0) lowest = std::min(lowest, town.GetHandWeaponPrice(weapon, day - 1));
    if (const int32_t one = dealer.purchase[weapon]; one > 0) lowest = std::min(lowest, one);
    return lowest;
}

bool CheckArmsDealerDeal(const CGameState& state, const cmd::ArmsDealerDeal& c, int32_t slot) {
    const uint8_t town = c.town, merchant = c.merchant, weapon = c.weapon;
    // No price or no pieces would divide by nothing or trade for free.
    if (c.price < 1 || c.price > kMaxCommandAmount || !SaneAmount(c.pieces)) return false;
    if (!IsTown(state, town) || !TavernMerchantFor(state, slot, merchant) || weapon >= kArmsWeapons) return false;
    // His prices for one piece bound every step's: more pieces cost more
    // a piece and fetch less.
    const CTown& t = *state.world.GetTown(town);
    const ArmsQuote onePiece = QuoteArms(t, 0, {});
    const bool buys = c.buys != 0;
    if (buys && c.price < LowestHandWeaponOffer(state, t, weapon, onePiece)) return false;
    if (!buys && c.price > onePiece.sale[weapon]) return false;
    const CShip* s = UsedShip(state, c.ship);
    return !s || OwnShipAtQuay(*s, merchant, town);
}

void OnArmsDealerDeal(CGameState& state, const cmd::ArmsDealerDeal& c) {
    ArmsDealerDeal(state, c.price, c.pieces, c.town, c.merchant, c.weapon, c.buys != 0, c.ship);
}

// ---------------------------------------------------------------------------
// 81: goods brought for the merchant's supply contract in the town.

const CEvent* OwnContract(const CGameState& state, int64_t index, int64_t merchant) {
    if (index < 0 || index >= state.events.Capacity()) return nullptr;
    const CEvent* ev = state.events.GetEvent(static_cast<uint32_t>(index));
    if (!ev || ev->type != EREIGNIS_LIEFERUNG || ev->U8At(contract::kContractor) != merchant) return nullptr;
    if (!IsTown(state, ev->U8At(contract::kTown)) || ev->U8At(contract::kGood) >= kFirstWeaponGood) return nullptr;
    bool pending = false;
    state.events.WalkPending([&](uint16_t i, const CEvent&) { return pending = i == index; });
    return pending ? ev : nullptr;
}

bool CheckDeliverSupplies(const CGameState& state, const cmd::DeliverSupplies& c, int32_t slot) {
    return TavernMerchantFor(state, slot, c.merchant) && OwnContract(state, c.contract, c.merchant) &&
           SaneAmount(c.units);
}

void OnDeliverSupplies(CGameState& state, const cmd::DeliverSupplies& c) {
    using namespace contract;
    CWorld& world = state.world;
    const auto merchant = static_cast<uint16_t>(c.merchant);
    const auto index = static_cast<uint16_t>(c.contract);
    CEvent& ev = *state.events.GetEvent(index);
    const uint8_t town = ev.U8At(kTown), good = ev.U8At(kGood);
    const int32_t unit = GoodTradeUnit(good);
    const int32_t wanted = std::min<int32_t>(c.units, ev.U16At(kMissing));
    int32_t left = wanted;
    CMerchant& m = *world.GetMerchant(merchant);
    state.ships.Ships().ForEachInChain(m.firstShip, &CShip::nextOfOwner, [&](uint16_t, CShip& s) {
        if (left <= 0) return Walk::Stop;
        // The ships the contact counted: a ship kept out of trade keeps its hold.
        if (!IsSupplyShip(s, town) || s.cargo[good] < unit) return Walk::Next;
        const int32_t units = std::min(left, s.cargo[good] / unit);
        s.cargo[good] -= units * unit;
        left -= units;
        s.RecountCargo();
        s.SetChangedFlags(state.ships, kShipChangedCargo);
        return Walk::Next;
    });
    if (CKontor* office = world.FindKontor(merchant, town, false); office && left > 0) {
        const int32_t units = std::min(left, std::max(office->stock[good], 0) / unit);
        office->stock[good] -= units * unit;
        left -= units;
    }
    const int32_t given = wanted - left;
    const auto missing = static_cast<uint16_t>(ev.U16At(kMissing) - given);
    ev.SetU16At(kMissing, missing);
    if (ev.U8At(kPaid) == 0) {
        const int64_t money = int64_t{given} * ev.U16At(kPrice);
        AddSaturated(m.cash, money);
        AddSaturated(m.accounts[kAccOwnSales], money);
    }
    if (missing == 0)
        for (uint16_t& slot : world.GetTown(town)->supplyEvents)
            if (slot == index) slot = kNoEvent;
}

// ---------------------------------------------------------------------------
// 82: the end of a talk with a tavern person.

// A mission's contact slots are its variables: a slot holds the merchant
// who sits with the contact or took the mission up, or a value that is no
// merchant while the contact waits for anyone.
constexpr int32_t kFreeContactSlot = -1;

std::vector<int32_t>* MissionSlots(CGameState& state, uint16_t mission) {
    const CEvent* ev = state.events.GetEvent(mission);
    return ev && ev->type == EREIGNIS_MISSION ? state.events.MissionVariables(mission) : nullptr;
}

bool HoldsMerchant(const CGameState& state, int32_t value) {
    return value >= 0 && static_cast<uint32_t>(value) < state.world.GetMerchantCount();
}

// Whether the merchant still holds a back-room letter of the mission that
// points to the slot (in the town, or in any town for 0xFFFF). Answering
// the contact takes the letter, so a slot whose holder still has it is a
// seat at the table, not a mission taken up.
bool HoldsContactLetter(const CGameState& state, uint16_t merchant, uint16_t mission, uint16_t slot,
                        uint16_t town = 0xFFFF) {
    for (uint16_t i : state.letters.ListOf(merchant)) {
        const CLetter* l = state.letters.GetLetter(i);
        if (l && l->type == BRIEFSINN_MISSION_KNEIPENTYP && (town == 0xFFFF || l->key == town) &&
            l->HeaderU16(mission::kHeadEvent) == mission && l->HeaderU8(mission::kHeadRecipient) == slot)
            return true;
    }
    return false;
}

void TakeMissionContactSlot(CGameState& state, uint16_t mission, uint16_t slot, uint16_t merchant) {
    std::vector<int32_t>* vars = MissionSlots(state, mission);
    if (!vars || slot >= vars->size()) return;
    int32_t& held = (*vars)[slot];
    if (HoldsMerchant(state, merchant)) {
        if (!HoldsMerchant(state, held)) held = merchant;
        return;
    }
    if (HoldsMerchant(state, held) &&
        HoldsContactLetter(state, static_cast<uint16_t>(held), mission, slot))
        held = kFreeContactSlot;
}

void LeaveMissionContactSlots(CGameState& state, uint8_t town, uint16_t merchant) {
    for (uint16_t i : state.letters.ListOf(merchant)) {
        const CLetter* l = state.letters.GetLetter(i);
        if (!l || l->type != BRIEFSINN_MISSION_KNEIPENTYP || l->key != town) continue;
        std::vector<int32_t>* vars = MissionSlots(state, l->HeaderU16(mission::kHeadEvent));
        const uint8_t slot = l->HeaderU8(mission::kHeadRecipient);
        if (vars && slot < vars->size() && (*vars)[slot] == merchant) (*vars)[slot] = kFreeContactSlot;
    }
}

bool CheckTavernPersonDone(const CGameState& state, const cmd::TavernPersonDone& c, int32_t slot) {
    if (!IsTown(state, c.town) || c.page < kPageTrader || c.page > kPageLeave) return false;
    // Only the host lets a person go for nobody.
    if (!IsMerchant(state, c.merchant)) return slot == kHostSlot && c.page != kPageLeave;
    if (!SenderActsFor(state, slot, static_cast<uint32_t>(c.merchant))) return false;
    if (c.page == kPageCaptain || c.page == kPagePirate) {
        const CCaptain* p = state.ships.GetPerson(c.Low());
        return p && !state.ships.IsPersonFree(c.Low());
    }
    // Only a letter of his own seats him at a mission's contact.
    if (c.page == kPageMission)
        return HoldsContactLetter(state, static_cast<uint16_t>(c.merchant), c.Low(), c.High(),
                                  static_cast<uint16_t>(c.town));
    return true;
}

uint8_t* PersonSlot(CTown& town, int32_t page) {
    switch (page) {
    case kPageTrader: return &town.trader;
    case kPageTraveller: return &town.traveller;
    case kPageArmsDealer: return &town.armsDealer;
    case kPageThief: return &town.thief;
    default: return nullptr;
    }
}

void OnTavernPersonDone(CGameState& state, const cmd::TavernPersonDone& c) {
    CWorld& world = state.world;
    CTown& town = *world.GetTown(static_cast<uint32_t>(c.town));
    const int32_t page = c.page;
    const bool merchant = IsMerchant(state, c.merchant);
    const auto who = static_cast<uint8_t>(c.merchant);
    bool taken = false;
    uint32_t draw = c.Whole();
    if (uint8_t* s = PersonSlot(town, page)) {
        if (merchant && *s == kPersonFree) {
            *s = who;
            taken = true;
        } else if (!merchant && !((page == kPageTrader || page == kPageTraveller) && *s == kPersonAway)) {
            *s = kPersonFree;
        }
    } else if (page == kPageCaptain || page == kPagePirate) {
        CCaptain& p = *state.ships.GetPerson(c.Low());
        if (merchant && p.reservedFor == kPersonFree) {
            p.reservedFor = who;
            taken = true;
        } else if (!merchant) {
            p.reservedFor = kPersonFree;
        }
        draw = c.High();
    } else if (page == kPageMission) {
        TakeMissionContactSlot(state, c.Low(), c.High(), merchant ? who : 0xFFFF);
    } else if (page == kPageLeave) {
        for (uint8_t* s : {&town.trader, &town.traveller, &town.armsDealer, &town.thief})
            if (*s == who) *s = kPersonFree;
        state.ships.Persons().ForEachInChain(town.tavernPersons, &CCaptain::next, [&](uint16_t, CCaptain& p) {
            if (p.reservedFor == who) p.reservedFor = kPersonFree;
            return Walk::Next;
        });
        LeaveMissionContactSlots(state, town.index, who);
    }
    if (!taken || page < kPageArmsDealer || page > kPagePirate || (draw & kReportDrawMask) >= kReportedBelow) return;
    if (page == kPageArmsDealer &&
        (who == world.aldermanMerchant || who == town.mayor || (town.situation & kArmsSpareFlags) != 0))
        return;
    uint32_t& last = LastReport(town, page);
    const uint32_t now = world.tick;
    if (last != 0 && now - last < kReportSpacing) return;
    last = now;
    ScheduleTavernAccusation(state, who, town.index, 255);
}

// ---------------------------------------------------------------------------
// 83: a traveller takes passage on the merchant's ship. The fare, the
// destination and the deadline are the traveller's own, as the town shows
// him.

bool CheckTravellerDeal(const CGameState& state, const cmd::TravellerDeal& c, int32_t slot) {
    const uint8_t town = c.town;
    if (!IsTown(state, town)) return false;
    const CShip* s = UsedShip(state, c.ship);
    // Only the host sends the traveller away without a ship.
    if (!s) return slot == kHostSlot;
    if (!TavernMerchantFor(state, slot, s->owner) || s->town != town) return false;
    const CTown& t = *state.world.GetTown(town);
    if (!IsTravellerAvailable(t, s->owner)) return false;
    return c.fare == t.travellerFare && c.destination == t.travellerTown && c.deadline == t.travellerTick;
}

void OnTravellerDeal(CGameState& state, const cmd::TravellerDeal& c) {
    CWorld& world = state.world;
    const uint8_t town = c.town, to = c.destination;
    CTown& t = *world.GetTown(town);
    const uint16_t index = c.ship;
    CShip* s = state.ships.GetShip(index);
    const CTown* dest = world.GetTown(to);
    if (!UsedShip(state, index) || !dest) {
        t.traveller = kPersonFree;
        return;
    }
    // A harbour closed to large ships takes the traveller only on a small one.
    if ((dest->situation & TownSituation::kNoLargeShips) && s->shipClass >= kTravellerLeastClass) return;
    if (CEvent* ev = state.events.Schedule(world.tick + kTravellerBoarding)) {
        ev->type = EREIGNIS_REISENDER;
        ev->params = {};
        ev->SetU16At(traveller::kShip, index);
        ev->SetU8At(traveller::kFrom, town);
        ev->SetU8At(traveller::kTo, to);
        ev->SetU16At(traveller::kFare, c.fare);
        ev->SetU32At(traveller::kDeadline, c.deadline);
    }
    t.traveller = kPersonAway;
    state.letters.PostLetter(s->owner, CLetter::OfWords(kLetterTravellerStart, town,
                                                        TavernLetterDate(world, c.deadline), to, c.fare, index));
    s->travellers = s->travellers >= kMostTravellers ? 0 : static_cast<uint8_t>(s->travellers + 1);
    s->SetChangedFlags(state.ships, kShipChangedCargo);
}

// ---------------------------------------------------------------------------
// 84: the merchant answers a mission's contact with a ship.

void PutShipInMissionList(CGameState& state, uint16_t mission, uint16_t slot, uint16_t ship) {
    std::vector<int32_t>* vars = MissionSlots(state, mission);
    if (vars && slot < vars->size()) (*vars)[slot] = ship;
}

bool CheckReplyTavernMission(const CGameState& state, const cmd::ReplyTavernMission& c, int32_t slot) {
    const CShip* s = UsedShip(state, c.ship);
    return s && TavernMerchantFor(state, slot, s->owner) && IsTown(state, c.town) && IsTown(state, c.destination);
}

void OnReplyTavernMission(CGameState& state, const cmd::ReplyTavernMission& c) {
    const uint16_t ship = c.ship, mission = c.mission;
    const uint8_t owner = state.ships.GetShip(ship)->owner;
    const uint16_t slot = state.letters.TakeTravellerLetter(owner, c.town, mission);
    if (slot != 0xFFFF) PutShipInMissionList(state, mission, slot, ship);
}

constexpr CommandEntry kTavernCommands[] = {
    Handles<cmd::BuyNews, CheckBuyNews, OnBuyNews>(),
    Handles<cmd::TraderDeal, CheckTraderDeal, OnTraderDeal>(),
    Handles<cmd::HirePirate, CheckHirePirate, OnHirePirate>(),
    Handles<cmd::ThiefDeal, CheckThiefDeal, OnThiefDeal>(),
    Handles<cmd::ArmsDealerDeal, CheckArmsDealerDeal, OnArmsDealerDeal>(),
    Handles<cmd::DeliverSupplies, CheckDeliverSupplies, OnDeliverSupplies>(),
    Handles<cmd::TavernPersonDone, CheckTavernPersonDone, OnTavernPersonDone>(),
    Handles<cmd::TravellerDeal, CheckTravellerDeal, OnTravellerDeal>(),
    Handles<cmd::ReplyTavernMission, CheckReplyTavernMission, OnReplyTavernMission>(),
    Handles<cmd::BuyMapFragment, CheckBuyMapFragment, OnBuyMapFragment>(),
};

} // namespace

void TraderDeal(CGameState& state, uint16_t buyer, uint8_t seller, uint8_t good, uint8_t town, int32_t price,
                uint16_t units, uint16_t firstShip) {
    CWorld& world = state.world;
    CMerchant* m = world.GetMerchant(buyer);
    CTown* t = world.GetTown(town);
    if (!m || !t || units == 0 || price < 0 || good >= kFirstWeaponGood) return;
    const int32_t unit = GoodTradeUnit(good);
    const int32_t amount = int32_t{units} * unit;
    const float unitPrice = static_cast<float>(price) / static_cast<float>(amount);
    int32_t left = amount;
    bool toOffice = false;
    if (const CShip* first = state.ships.GetShip(firstShip); first && first->IsUsed() && first->owner == buyer) {
        for (uint16_t i : ShipAndConvoy(state, firstShip)) {
            if (left <= 0) break;
            CShip& s = *state.ships.GetShip(i);
            const int32_t room = std::max(s.RecountLoad(), 0) / unit * unit;
            const int32_t take = std::min(left, room);
            if (take <= 0) continue;
            s.AddCargoAtPrice(state.ships, good, take, unitPrice);
            s.RecountCargo();
            left -= take;
        }
    } else {
        CKontor* office = world.FindKontor(buyer, town, false);
        if (!office) return;
        office->AddGoods(good, amount, unitPrice);
        toOffice = true;
    }
    AddSaturated(m->cash, -int64_t{price});
    AddSaturated(m->accounts[kAccOwnPurchases], price);
    // The market gives up what went into the office or was left over.
    t->stock[good] = std::max(t->stock[good] - (toOffice ? amount : left), 0);
    // The seller byte holds a merchant or the town's own index: only the
    // merchant whose ship lies here selling through the trader is paid, not
    // the one whose index happens to be the town's.
    const CShip* sellerShip = TraderShipInPort(state, *t);
    if (CMerchant* paid = world.GetMerchant(seller); paid && sellerShip && sellerShip->owner == seller) {
        AddSaturated(paid->cash, price);
        AddSaturated(paid->accounts[kAccOwnSales], price);
    }
    if (t->trader == buyer) t->trader = kPersonAway;
}

void ArmsDealerDeal(CGameState& state, int32_t price, int32_t pieces, uint8_t town, uint16_t merchant,
                    uint8_t weapon, bool buys, uint16_t ship) {
    CWorld& world = state.world;
    CMerchant* m = world.GetMerchant(merchant);
    CTown* t = world.GetTown(town);
    if (!m || !t || price < 1 || pieces < 1 || weapon >= kArmsWeapons) return;
    RaiseNotoriety(*m, kArmsNotoriety);
    const int good = kFirstWeaponGood + weapon;
    std::vector<uint16_t> ships;
    CKontor* office = nullptr;
    // An index that names no ship in use is the office: the tavern sends the
    // ship count, the smithy kTavernNoShip.
    const CShip* named = state.ships.GetShip(ship);
    if (!named || !named->IsUsed()) {
        office = world.FindKontor(merchant, town, false);
        if (!office) return;
    } else {
        if (named->owner != merchant) return;
        ships = ShipAndConvoy(state, ship);
    }
    int64_t left = pieces;
    // One container after the other: the ships, or the office alone.
    auto trade = [&](int32_t& held, float& avg, int64_t room) {
        if (buys) {
            int64_t n = std::min({left, room / kArmsPiece, std::max<int64_t>(m->cash, 0) / price});
            if (n <= 0) return true;
            int32_t given = static_cast<int32_t>(n * kArmsPiece);
            t->TakeWeapons(weapon, given);
            if (given <= 0) return false;
            const int64_t pay = int64_t{given} * price / kArmsPiece;
            AddSaturated(m->cash, -pay);
            AddSaturated(m->accounts[kAccOwnPurchases], pay);
            const float unitPrice = static_cast<float>(price) / kArmsPiece;
            avg = held > 0 ? (static_cast<float>(held) * avg + static_cast<float>(given) * unitPrice) /
                                 static_cast<float>(held + given)
                           : unitPrice;
            held += given;
            left -= n;
            return m->cash > 0;
        }
        const int64_t n = std::min<int64_t>(left, std::max(held, 0) / kArmsPiece);
        if (n <= 0) return true;
        held -= static_cast<int32_t>(n * kArmsPiece);
        AddSaturated(t->stock[good], n * kArmsPiece);
        AddSaturated(m->cash, n * price);
        AddSaturated(m->accounts[kAccOwnSales], n * price);
        left -= n;
        return true;
    };
    if (office) {
        trade(office->stock[good], office->avgPrice[good], INT64_MAX);
        return;
    }
    for (uint16_t i : ships) {
        if (left <= 0) break;
        CShip& s = *state.ships.GetShip(i);
        const int64_t room = std::max(s.RecountLoad(), 0);
        const bool goOn = trade(s.cargo[good], s.avgPrice[good], room);
        s.RecountCargo();
        s.SetChangedFlags(state.ships, kShipChangedCargo);
        if (!goOn) break;
    }
}

void RegisterTavernCommands(CCommandTable& table) { table.Register(kTavernCommands); }

} // namespace velmora
