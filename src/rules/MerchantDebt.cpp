// A computer merchant's fresh start, a debt collected from a debtor's cash,
// office and ships, and goods taken from a merchant's ships in a town.

#include "rules/MerchantDecide.h"
#include "common/RankTitles.h"
#include "common/InterfaceTexts.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/Cp1252.h"
#include "common/Goods.h"
#include "rules/ShipLife.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

// Loan events: lender at 16, debtor at 17, town at 20.
constexpr int kLoanLender = 16;
constexpr int kLoanDebtor = 17;
constexpr int kLoanTown = 20;
// Marks an empty place: a loan without a lender or debtor, or a town without a mayor.
constexpr uint8_t kNobody = 255;

constexpr int32_t kFreshTarget = 800000;
constexpr float kFreshFactor = 2.0f;
constexpr uint8_t kFreshLetterKeep = 5;

constexpr uint8_t kSeizureLetter = 19;
// What was seized: cash, office goods, a ship's cargo.
enum SeizedFrom : uint8_t { kFromCash = 0, kFromOffice = 1, kFromShip = 2 };
constexpr int kSeizureInterrupt = 21;
// A ship's seizure stops short of this sum.
constexpr int64_t kShipSeizureLimit = 65000;

// Tells the debtor what was taken and whether that settled the debt. Callers must lower the debt
// first, as they derive the settled flag from what is left, and the sum is clamped to fit the
// letter's unsigned field.
void PostSeizure(CGameState& state, uint16_t debtor, uint32_t town, SeizedFrom from, uint16_t ship, int64_t amount,
                 bool settled) {
    CLetter l;
    l.type = kSeizureLetter;
    l.key = static_cast<uint8_t>(town);
    l.SetU16At(8, ship);
    l.SetU8At(10, from);
    l.SetU8At(11, settled ? 1 : 0);
    l.SetU32At(12, static_cast<uint32_t>(std::clamp<int64_t>(amount, 0, UINT32_MAX)));
    state.letters.PostLetter(debtor, l);
}

// A surplus of the last sale goes back to his cash.
void ReturnSurplus(CMerchant& m, int32_t& owed, int64_t& collected) {
    // A negative debt means the last sale brought too much. With 300 owed and a sale of 450, owed
    // is -150: his cash gains 150, collected drops from 450 to 300 and the debt ends at zero.
    if (owed >= 0) return;
    m.cash -= owed;
    collected += owed;
    owed = 0;
}

} // namespace

// Puts a computer merchant back to a starting state under a new name, while his index stays the
// same. What others hold against that index, such as loans and the mayor's seat, must therefore be
// released, or the newcomer would inherit it. Human merchants are left alone.
void ResetComputerMerchant(CGameState& state, uint16_t merchant) {
    CWorld& world = state.world;
    CMerchant* mp = world.GetMerchant(merchant);
    if (!mp || mp->IsHuman()) return;
    CMerchant& m = *mp;
    for (uint16_t i : state.events.PendingIndices()) {
        CEvent& ev = *state.events.GetEvent(i);
        if (ev.type != EREIGNIS_KREDITE) continue;
        // The loan event itself stays pending; only his side of it is emptied. For a debtor the
        // town goes too.
        if (ev.U8At(kLoanLender) == merchant) ev.SetU8At(kLoanLender, kNobody);
        if (ev.U8At(kLoanDebtor) == merchant) {
            ev.SetU8At(kLoanDebtor, kNobody);
            ev.SetU8At(kLoanTown, kNobody);
        }
    }
    state.statistics.RemoveMerchant(world, merchant);
    state.statistics.GetMerchantHistory(world, merchant);

    // The low byte of the tick supplies the variety, so no random number is drawn. The delay wraps
    // within a byte: a tick byte of 100 gives 700, stored as 188.
    const uint8_t t = static_cast<uint8_t>(world.tick);
    m.targetCapacity = kFreshTarget;
    m.voyageLoadSum = 0.0f;
    m.voyageCount = 0;
    m.banMask = 0;
    m.boldness = t;
    m.decisionDelay = static_cast<uint8_t>(t * 7);
    for (auto* limits : {&m.priceLimits, &m.priceLimitsSecond})
        for (auto& pair : *limits) pair = {0, 0};
    m.ClearStatistics();
    m.repFactor = kFreshFactor;
    m.discovery = CDiscoveryRecord{};
    m.cash = kMerchantStartCash;

    m.InitPerson(world.tick, world.tick & 3, merchant, false, true);
    m.letterNotify = 0;
    m.letterKeep.fill(kFreshLetterKeep);
    for (uint16_t letter : state.letters.ListOf(merchant)) state.letters.DeleteLetter(merchant, letter);

    const uint16_t males = state.names.MaleCount();
    const uint16_t families = state.names.FamilyCount();
    // The count is tested first because a modulo by an empty name list would divide by zero.
    if (males > 0) m.firstNameIndex = static_cast<uint8_t>(world.dayOfYear % males);
    if (families > 0) {
        // The search starts at a name picked by the day and steps on, wrapping at the end. With 5
        // families, a start at 3, and 3 and 4 borne by others, he gets 0. When all are borne, it
        // comes back round to the start and that name is shared.
        uint32_t family = (uint32_t(state.ships.nameIndex) + world.dayOfYear) % families;
        // A family name no other merchant bears, when there is one.
        for (uint32_t tries = 0; tries < families; ++tries) {
            bool used = false;
            for (uint16_t o = 0; o < world.GetMerchantCount() && !used; ++o)
                used = o != merchant && world.GetMerchant(o)->familyNameIndex == family;
            if (!used) break;
            family = (family + 1) % families;
        }
        m.familyNameIndex = static_cast<uint8_t>(family);
    }
    // The newcomer does not take over the seat of mayor in the home town.
    if (CTown* home = world.GetTown(m.homeTown); home && home->mayor == merchant) home->mayor = kNobody;
}

// Tries cash first, then the office in the town, then the ships lying there, and lowers owed by
// what each brings. Goods come from one place per call: after a sale from the office or from one
// ship it returns, even if a debt is left. The caller finds the rest in owed.
void SeizeForDebt(CGameState& state, uint16_t debtor, int32_t& owed, uint32_t town) {
    CWorld& world = state.world;
    CMerchant* mp = world.GetMerchant(debtor);
    if (!mp || owed <= 0) return;
    CMerchant& m = *mp;
    int64_t collected = 0;
    bool paidCash = false;

    if (m.cash > 0) {
        // Enough cash settles everything at once, and no goods are touched.
        if (m.cash >= owed) {
            m.cash -= owed;
            PostSeizure(state, debtor, town, kFromCash, 0, owed, true);
            owed = 0;
            return;
        }
        collected = static_cast<uint16_t>(m.cash);
        owed -= m.cash;
        m.cash = 0;
        // The letter about a part payment has to wait: if goods are sold below, the letter about
        // them goes out instead.
        paidCash = true;
    }

    if (CKontor* k = world.FindKontor(debtor, static_cast<uint16_t>(town), false); k && world.GetTown(town)) {
        CTown& t = *world.GetTown(town);
        bool sold = false;
        // Goods are sold from the last to the first until the debt is covered. A good goes with
        // its whole stock even if less would do, and ReturnSurplus gives back the excess.
        for (int g = kGoodsCount - 1; g >= 0 && owed > 0; --g) {
            if (k->stock[g] <= 0) continue;
            // The revenue is asked for before the goods join the town's stock, so they are priced
            // against the stock as it was.
            const int32_t revenue = state.prices.GetSaleRevenue(world, g, static_cast<int>(town), k->stock[g]);
            t.stock[g] += k->stock[g];
            k->stock[g] = 0;
            collected += revenue;
            owed -= revenue;
            sold = true;
        }
        if (sold) {
            // This must come before the letter, since only a debt brought back to exactly zero is
            // reported as settled.
            ReturnSurplus(m, owed, collected);
            if (m.IsHuman()) {
                PostSeizure(state, debtor, town, kFromOffice, 0, collected, owed == 0);
                GameView().InterruptForEvent(debtor, 0, 0, static_cast<int>(town), kSeizureInterrupt, 0xFFFF);
            }
            // The ships are spared once the office has sold something, however little. An office
            // with no stock falls through to them.
            return;
        }
    }

    uint16_t i = m.firstShip;
    for (int guard = 0; guard < state.ships.ShipCount() && i != 0xFFFF; ++guard) {
        CShip* s = state.ships.GetShip(i);
        if (!s) break;
        i = s->nextOfOwner;
        // Only ships lying in this town can be reached; those elsewhere or out of town are passed
        // over.
        if (s->town != town || s->state >= kFirstShipStateOutOfTown) continue;
        bool sold = false;
        for (int g = kGoodsCount - 1; g >= 0 && owed > 0; --g) {
            if (s->cargo[g] <= 0) continue;
            const int32_t revenue = state.prices.GetSaleRevenue(world, g, static_cast<int>(town), s->cargo[g]);
            // A sale that would reach the limit is skipped, not cut down, and a smaller one may
            // still follow: at 60000 collected, 6000 is refused but 4000 is taken.
            if (collected + revenue >= kShipSeizureLimit) continue;
            if (CTown* t = world.GetTown(town)) t->stock[g] += s->cargo[g];
            s->cargo[g] = 0;
            collected += revenue;
            owed -= revenue;
            sold = true;
        }
        // A ship that yielded nothing does not end the search; the next one is tried.
        if (!sold) continue;
        ReturnSurplus(m, owed, collected);
        PostSeizure(state, debtor, town, kFromShip, s->nameIndex, collected, owed == 0);
        // The cargo was changed directly, so the ship's own count has to be renewed and the change
        // flagged.
        s->RecountCargo();
        s->changeFlags |= kShipChangedCargo;
        return;
    }
    // Reached only when neither office nor ships yielded anything, so the cash already taken is
    // reported with the debt still open.
    if (paidCash && m.IsHuman()) {
        PostSeizure(state, debtor, town, kFromCash, 0, collected, false);
        GameView().InterruptForEvent(debtor, 0, 0, static_cast<int>(town), kSeizureInterrupt, 0xFFFF);
    }
}

// Takes the good from one ship after another and counts amount down, without paying the owner.
// What is left in amount afterwards could not be found. For 50 wanted, holds of 30 and 40 give 30
// and 20.
void TakeGoodsFromShips(CGameState& state, uint16_t merchant, int good, uint32_t town, int32_t& amount) {
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m || good < 0 || good >= kGoodsCount) return;
    uint16_t i = m->firstShip;
    for (int guard = 0; guard < state.ships.ShipCount() && i != 0xFFFF && amount > 0; ++guard) {
        CShip* s = state.ships.GetShip(i);
        if (!s) break;
        i = s->nextOfOwner;
        // The ship must lie in the town and not be leaving or in one of the states from
        // kShipToYard on.
        if (s->town != town || s->state >= kShipToYard || s->state == kShipLeaving || s->cargo[good] <= 0) continue;
        const int32_t take = std::min(s->cargo[good], amount);
        s->cargo[good] -= take;
        amount -= take;
        s->RecountCargo();
        s->changeFlags |= kShipChangedCargo;
    }
}

namespace {

// The loan record's fields as the seizure reads them.
constexpr size_t kSeizedAmountAt = 8;
// The interest is a share in 256ths of the amount, so 64 means a quarter.
constexpr size_t kSeizedInterestAt = 12;
constexpr size_t kSeizedTownAt = 20;
constexpr size_t kSeizedRankAt = 21;
constexpr size_t kSeizedFirstNameAt = 22;
constexpr size_t kSeizedFamilyNameAt = 23;

// A ship is seized above the first sum, a larger one above the second; each
// counts for its sum.
constexpr int64_t kSmallShipWorth = 15000;
constexpr int64_t kLargeShipWorth = 20000;
// A seized ship waits at least this long in port, at most the second.
constexpr uint32_t kSeizedShipWait = 750;
constexpr uint32_t kSeizedShipLongestWait = 1792;

// The goods of a townsman's trade: three rows of three by his rank's bits 1
// and 2, the first chosen by the town and the day.
constexpr std::array<int, 12> kTownsmanGoods = {0, 2, 11, 3, 1, 14, 7, 9, 8, 6, 9, 5};

// The cap keeps the rank within the titles up to 7.
std::string_view SeizureTitle(uint32_t rank) { return RankTitle(static_cast<int>(std::min<uint32_t>(rank, 7))); }

// Whole trade units of the good that `money` buys at the base price.
int64_t UnitsWorth(int64_t money, int good) {
    // The price covers a whole trade unit, and the result is rounded down. At a base price of 50
    // and 10 pieces to the unit, 1200 buys 2 units.
    const double unitPrice = static_cast<double>(GoodBasePrice(good)) * GoodTradeUnit(good);
    return money > 0 ? static_cast<int64_t>(static_cast<double>(money) / unitPrice) : 0;
}

int64_t WorthOf(int64_t amount, int good) {
    // The amount here is in single pieces, unlike the result of UnitsWorth, so it must be
    // multiplied by the trade unit first.
    return static_cast<int64_t>(static_cast<double>(amount) * GoodBasePrice(good));
}

// The most whole units of the good that fit in the ship's free room.
int32_t FitInShip(CShip& s, int good, int64_t amount) {
    const int32_t unit = GoodTradeUnit(good);
    // Room is rounded down to whole trade units: 57 free at 10 to the unit leaves 50. An
    // overloaded ship has a negative value, which counts as no room.
    const int64_t room = std::max(0, s.RecountLoad()) / unit * unit;
    return static_cast<int32_t>(std::clamp<int64_t>(amount, 0, room));
}

// The seized ship: a new one of the town's class, lying in the port for its
// new owner, worn by the townsman's use.
CShip* SeizeShip(CGameState& state, uint16_t creditor, uint8_t town, int shipClass) {
    const uint16_t index = CreateShipInTown(state, shipClass, 0, town, creditor);
    CShip* s = state.ships.GetShip(index);
    if (!s) return nullptr;
    // The tick's low bits vary the ship without a random draw: five of them set the hull, from 1
    // to 31 thirty-seconds of the full one, and eight lengthen the wait in port.
    const uint32_t now = state.world.tick;
    // Never a wreck of no hull, which would sink as it sets out.
    s->hull = s->maxHull / 32 * static_cast<int32_t>(std::max<uint32_t>(now & 31, 1));
    s->crew = static_cast<uint16_t>(ShipClass(s->shipClass).minCrew);
    // With a tick byte of 100 and ship index 40 the wait is 100 + 40 + 750 = 890.
    s->timer = static_cast<uint16_t>(std::min<uint32_t>((now & 255) + index + kSeizedShipWait, kSeizedShipLongestWait));
    s->state = kShipEntering;
    s->changeFlags |= kShipChangedHands | kShipChangedState | kShipChangedHull;
    return s;
}

} // namespace

// Turns an unpaid loan into property for the lender: a ship with cargo if the loan is large
// enough, otherwise goods for his office in the town, and cash for whatever value is left. The
// letter's text grows alongside the transfers, so each passage is added where its branch is taken.
void SeizeLoan(CGameState& state, uint16_t loan) {
    CWorld& world = state.world;
    CEvent* ev = state.events.GetEvent(loan);
    if (!ev || ev->type != EREIGNIS_KREDITE) return;
    const uint8_t creditorIndex = ev->U8At(kLoanLender);
    CMerchant* creditor = world.GetMerchant(creditorIndex);
    const uint8_t town = ev->U8At(kSeizedTownAt);
    if (!creditor || !world.GetTown(town)) return;
    const CNameLists& names = state.names;
    // Capped so that the amount can later be negated and narrowed to a signed 32-bit number.
    const int64_t amount = std::min<uint32_t>(ev->U32At(kSeizedAmountAt), INT32_MAX);
    const uint8_t rank = ev->U8At(kSeizedRankAt);
    const std::string townName(names.GetTownName(town));

    std::string text = "Honorable ";
    text += StandingAdjective(creditor->GetRankValue());
    text += ' ';
    text += SeizureTitle(creditor->homeTown < kMaxTowns ? creditor->townRank[creditor->homeTown] : 0);
    text += ' ';
    text += creditor->GetFirstName(names);
    text += ' ';
    text += creditor->GetFamilyName(names);
    text += ",\n\nel embargo de  ";
    text += SeizureTitle(rank & 7);
    text += ' ';
    text += names.GetFirstName(ev->U8At(kSeizedFirstNameAt));
    text += ' ';
    text += names.GetFamilyName(ev->U8At(kSeizedFamilyNameAt));
    text += " en " + townName + " fue llevado a cabo.";

    // The creditor's books take the loan back; what is seized is worth the
    // loan less its interest.
    creditor->CreditTownSupport(town, static_cast<int32_t>(-amount));
    // A loan of 20000 with interest 26 is worth 20000 * 230 / 256 = 17968. That is enough for the
    // smaller ship and leaves 2968 for goods.
    int64_t value = amount * (256 - ev->U8At(kSeizedInterestAt)) / 256;
    ev->SetU32At(kSeizedAmountAt, static_cast<uint32_t>(value));

    CShip* ship = nullptr;
    if (value > kSmallShipWorth) {
        const bool large = value > kLargeShipWorth;
        ship = SeizeShip(state, creditorIndex, town, large ? 1 : 0);
        // The ship's sum is deducted only if one was really created. Otherwise the full value
        // passes on to the office or the cash.
        if (ship) {
            const std::string shipName(ship->name);
            if (large)
                text += std::string("Como compensación por el préstamo impagado, recibirás la carabela "_cp) +
                        shipName + std::string(" y las mercancías que lleva a bordo. Puedes recoger el barco en el puerto de "_cp) +
                        townName + ".";
            else
                text += std::string("Debido al embargo, la goleta "_cp) + shipName +
                        std::string(", y las mercancías que lleva a bordo, son ahora de tu propiedad. Encontrarás el barco atracado en el puerto de "_cp) +
                        townName + ".\n";
            value -= large ? kLargeShipWorth : kSmallShipWorth;
        }
    }
    // The office is looked for only when there is no ship. With neither, the goods are skipped and
    // the whole value is paid in cash.
    CKontor* office = ship ? nullptr : world.FindKontor(creditorIndex, town, false);
    if (office)
        text += std::string("\nLas siguientes mercancías fueron embargadas y entregadas en tu oficina comercial de "_cp) +
                townName + ":\n\\c";

    if (ship || office) {
        // Bits 1 and 2 of the rank select a row of three goods, and the second good is the next in
        // that row, wrapping at its end. Rank 5 in town 4 on day 30 gives row 2 and pick 1, so
        // goods 9 and 8.
        const size_t row = static_cast<size_t>((rank >> 1) & 3);
        const size_t pick = (town + world.dayOfYear) % 3;
        const std::array<int, 2> goods = {kTownsmanGoods[3 * row + pick],
                                          kTownsmanGoods[3 * row + (pick == 2 ? 0 : pick + 1)]};
        for (size_t k = 0; k < goods.size(); ++k) {
            const int g = goods[k];
            const int32_t unit = GoodTradeUnit(g);
            // The first good may use half the value, the second all that then remains, including
            // what rounding left over from the first.
            int64_t units = UnitsWorth(k == 0 ? value / 2 : value, g);
            int32_t moved = static_cast<int32_t>(std::min<int64_t>(units * unit, kMaxShipUnits));
            if (ship) {
                // The hold may take less than the money would buy. The free room is worked out
                // anew for each good, so the second gets what the first has left.
                moved = FitInShip(*ship, g, moved);
                if (k == 0 && ship->cargo[g] == 0) ship->avgPrice[g] = GoodBasePrice(g);
                ship->cargo[g] += moved;
                if (k == 1) ship->RecountCargo();
                ship->changeFlags |= kShipChangedCargo;
            } else if (k == 0) {
                office->AddGoodsForCost(g, moved, static_cast<int32_t>(WorthOf(moved, g)));
            } else {
                office->stock[static_cast<size_t>(g)] += moved;
            }
            // Only goods really moved are charged, so value that did not fit in the hold stays for
            // the cash payment below.
            value -= WorthOf(moved, g);
            // Quantities are listed for the office alone; the ship's passage mentions its cargo
            // without numbers.
            if (!ship) {
                text += std::to_string(units) + "\\";
                text += IsLoadGood(g) ? 'L' : 'B';
                text += ' ';
                text += GoodName(g);
                text += "\n";
            }
        }
    }
    if (value > 0) {
        // The addition runs in 64 bits and is capped, so a very rich lender's cash cannot wrap to
        // a negative sum.
        creditor->cash = static_cast<int32_t>(std::min<int64_t>(int64_t{creditor->cash} + value, INT32_MAX));
        creditor->accounts[kAccOtherIncome] += static_cast<int32_t>(value);
    }
    text += "\n\\lEl prestamista de " + townName;

    CLetter l;
    l.type = BRIEFSINN_KIPFAENDUNG;
    l.key = town;
    l.SetTextBlock(text);
    state.letters.PostLetter(creditorIndex, l);
    // The lender is removed last, once he has been paid and told. The event stays behind with the
    // same empty mark that ResetComputerMerchant uses.
    ev->SetU8At(kLoanLender, kNobody);
}

} // namespace velmora
