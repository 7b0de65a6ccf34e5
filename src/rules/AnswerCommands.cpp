// What a player does with the letters that ask him something, and with the
// offers merchants make each other: an offer made and closed, the marriage
// broker's fee, a mission's answer and a tavern mission taken, and the
// seizure (or the forgiving) of a townsman's unpaid loan. Each acts only on
// what its sender's merchant owns: his offer, his letter, his loan.

#include "common/Goods.h"
#include "rules/GameCommand.h"
#include "rules/MerchantDecide.h"
#include "rules/MerchantOffers.h"
#include "rules/TownsmanLoan.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/MerchantOffer.h"
#include "world/World.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

using C = CGameCommand;

// The broker's too-late letter.
constexpr uint8_t kBrokerTooLateLetter = 43;
// The broker's first letter: its fee and its answer word (the last day of
// the year on which it may be answered; 0 once answered).
constexpr size_t kBrokerFeeAt = 12;
constexpr size_t kBrokerAnswerAt = 14;
// The candidate's letter comes after a day for every eight of distance,
// two at least and eight at most.
constexpr uint32_t kCandidateLeastDays = 2;
constexpr uint32_t kCandidateMostDays = 8;
// The mission header: the event (u16 at 8), the answer (byte at 10), and the
// value that marks the letter as still open (u32 at 4).
constexpr size_t kMissionEventAt = 8;
constexpr size_t kMissionAnswerAt = 10;
constexpr size_t kMissionOpenAt = 4;
// The loan letter's answer word: the loan's index, 0xFFFF once answered.
constexpr size_t kLoanLetterAnswerAt = 10;
// The loan record: creditor, debtor, the notice byte (0 once the creditor has
// been told) and the amount.
constexpr size_t kAnsweredLoanCreditorAt = 16;
constexpr size_t kAnsweredLoanDebtorAt = 17;
constexpr size_t kAnsweredLoanNoticeAt = 18;
constexpr size_t kAnsweredLoanTownAt = 20;
constexpr uint8_t kLoanNobody = 255;

bool IsAnswerMerchant(const CGameState& state, int64_t merchant) {
    return merchant >= 0 && merchant < state.world.GetMerchantCount();
}

bool ActsForMerchant(const CGameState& state, int32_t slot, int64_t merchant) {
    return IsAnswerMerchant(state, merchant) && SenderActsFor(state, slot, static_cast<uint32_t>(merchant));
}

bool LetterInListOf(const CGameState& state, int owner, int64_t letter) {
    if (letter < 0 || letter >= state.letters.Capacity()) return false;
    const std::vector<uint16_t> list = state.letters.ListOf(owner);
    return std::find(list.begin(), list.end(), static_cast<uint16_t>(letter)) != list.end();
}

// The merchant whose list holds the letter, or -1.
int LetterHolder(const CGameState& state, int64_t letter) {
    if (letter < 0 || letter >= state.letters.Capacity()) return -1;
    for (uint16_t m = 0; m < state.world.GetMerchantCount(); ++m)
        if (LetterInListOf(state, m, letter)) return m;
    return -1;
}

const CLetter* AnsweredLetterOfType(const CGameState& state, int64_t letter, uint8_t type) {
    if (letter < 0 || letter >= state.letters.Capacity()) return nullptr;
    const CLetter* l = state.letters.GetLetter(static_cast<uint32_t>(letter));
    return l && l->type == type ? l : nullptr;
}

bool IsPendingMission(const CGameState& state, int64_t index) {
    if (index < 0) return false;
    const CEvent* ev = state.events.GetEvent(static_cast<uint32_t>(index));
    return ev && ev->type == EREIGNIS_MISSION;
}

bool IsMissionLetterType(uint8_t type) {
    return type >= BRIEFSINN_MISSION_OEFFENTLICH && type <= BRIEFSINN_MISSION_UNSICHTBARE;
}

// ---------------------------------------------------------------------------
// 95 and 117: offers between merchants.

CMerchantOffer OfferOf(const C& cmd) {
    CMerchantOffer o;
    o.key = cmd.a1;
    o.price = cmd.a2;
    o.seller = C::Byte(cmd.a3, 0);
    o.buyer = C::Byte(cmd.a3, 1);
    o.town = C::Byte(cmd.a3, 2);
    o.kind = C::Byte(cmd.a3, 3);
    o.value = cmd.a4;
    return o;
}

bool CheckMakeOffer(const CGameState& state, const C& cmd, int32_t slot) {
    const CMerchantOffer o = OfferOf(cmd);
    if (!ActsForMerchant(state, slot, o.seller) || !IsAnswerMerchant(state, o.buyer) || o.seller == o.buyer) return false;
    // Offers go between players: a computer trader has nobody to answer them.
    if (state.world.GetMerchant(o.buyer)->IsComputer()) return false;
    if (!IsTown(state, o.town) || o.key < 1) return false;
    // A price below nothing would make the seller pay for his own offer.
    if (o.price < 0 || o.price > kMaxCommandAmount) return false;
    // Only what the seller has in the offer's town may be offered.
    switch (o.kind) {
    case CMerchantOffer::kGoods:
        return IsValidGood(o.Good()) && o.Amount() > 0 &&
               int64_t{o.Amount()} * GoodTradeUnit(o.Good()) <= OfferableGoodsUnits(state, o.seller, o.town, o.Good());
    case CMerchantOffer::kMoney: return SaneAmount(o.value) && o.value <= state.world.GetMerchant(o.seller)->cash;
    case CMerchantOffer::kShip:
        return static_cast<uint32_t>(o.value) <= 0xFFFF &&
               IsOfferableShip(state, o.seller, o.town, static_cast<uint16_t>(o.value));
    default: return false;
    }
}

void OnMakeOffer(CGameState& state, const C& cmd) { CreateOffer(state, OfferOf(cmd)); }

bool CheckCloseOffer(const CGameState& state, const C& cmd, int32_t slot) {
    if (!IsAnswerMerchant(state, cmd.a2) || !IsAnswerMerchant(state, cmd.a3)) return false;
    if (!state.world.offers.HasOffer(cmd.a1, static_cast<uint8_t>(cmd.a2), static_cast<uint8_t>(cmd.a3))) return false;
    // Only the receiver accepts; either side may take the offer back.
    if (cmd.a4 == 0) return ActsForMerchant(state, slot, cmd.a3);
    return ActsForMerchant(state, slot, cmd.a2) || ActsForMerchant(state, slot, cmd.a3);
}

// The first letter of the type in the merchant's list about the offer.
uint16_t OfferLetterOf(const CGameState& state, uint8_t owner, uint8_t type, const C& cmd) {
    for (uint16_t i : state.letters.ListOf(owner)) {
        const CLetter* l = state.letters.GetLetter(i);
        if (l && l->type == type && static_cast<int32_t>(l->U32At(8)) == cmd.a1 && l->U16At(12) == cmd.a2 &&
            l->U16At(14) == cmd.a3)
            return i;
    }
    return kNoLetter;
}

void OnCloseOffer(CGameState& state, const C& cmd) {
    const uint8_t seller = static_cast<uint8_t>(cmd.a2), buyer = static_cast<uint8_t>(cmd.a3);
    // A buyer short of the price gets nothing; the offer closes all the same.
    if (cmd.a4 == 0) AcceptOffer(state, cmd.a1, seller, buyer);
    // Goods that find no room with the seller stay in the offer, and so do
    // both letters, so that nothing is lost and he may close it later.
    if (!WithdrawOffer(state, cmd.a1, seller, buyer)) return;
    const uint16_t from = OfferLetterOf(state, seller, BRIEFSINN_SPIELERANGEBOTVON, cmd);
    if (from != kNoLetter) state.letters.DeleteLetter(seller, from);
    const uint16_t to = OfferLetterOf(state, buyer, BRIEFSINN_SPIELERANGEBOTAN, cmd);
    if (to != kNoLetter) state.letters.DeleteLetter(buyer, to);
}

// ---------------------------------------------------------------------------
// 114: the broker's fee. The fee and the letter answered are the letter's
// own; the broker takes his fee once.

uint8_t BrokerClient(const C& cmd) { return C::Byte(cmd.a3, 3); }

bool CheckPayBroker(const CGameState& state, const C& cmd, int32_t slot) {
    const uint8_t merchant = BrokerClient(cmd);
    if (!ActsForMerchant(state, slot, merchant) || !IsTown(state, C::Byte(cmd.a4, 0))) return false;
    const uint16_t letter = C::Hi(cmd.a1);
    const CLetter* l = AnsweredLetterOfType(state, letter, BRIEFSINN_WERBER_1STBRIEF);
    return l && LetterInListOf(state, merchant, letter) && l->U16At(kBrokerAnswerAt) != 0 &&
           l->U16At(kBrokerFeeAt) == C::Lo(cmd.a1);
}

void OnPayBroker(CGameState& state, const C& cmd) {
    CWorld& world = state.world;
    const uint8_t merchant = BrokerClient(cmd);
    CMerchant& m = *world.GetMerchant(merchant);
    const uint16_t fee = C::Lo(cmd.a1);
    m.cash -= fee;
    m.accounts[kAccOtherPayments] += fee;
    CLetter& broker = *state.letters.GetLetter(C::Hi(cmd.a1));
    // The offer stands while the sender says so and the letter's last day
    // has not passed.
    const uint64_t lastTick = (uint64_t{world.year} * kDaysPerYear + broker.U16At(kBrokerAnswerAt)) * kTicksPerDay + 255;
    const uint8_t bride = C::Byte(cmd.a4, 0);
    if (C::Byte(cmd.a4, 3) != 0 && lastTick >= world.tick) {
        const uint32_t d = IsTown(state, m.homeTown) ? world.GetTownDistance(m.homeTown, bride) : 0;
        const uint32_t days = std::min(d / 8 + kCandidateLeastDays, kCandidateMostDays);
        if (CEvent* ev = state.events.Schedule(world.tick + days * kTicksPerDay)) {
            ev->type = EREIGNIS_NEUEBRAUT;
            ev->params = cmd.ArgBytes();
        }
    } else {
        CLetter l;
        l.type = kBrokerTooLateLetter;
        l.key = bride;
        l.SetU16At(8, C::Byte(cmd.a4, 1));
        l.SetU16At(10, C::Byte(cmd.a4, 2));
        l.SetU16At(12, fee);
        state.letters.PostLetter(merchant, l);
    }
    broker.SetU16At(kBrokerAnswerAt, 0);
}

// ---------------------------------------------------------------------------
// 116 and 118: a mission's answers. The letter answered must be the
// sender's and name the mission and the answer it sets.

bool CheckSetMissionVariable(const CGameState& state, const C& cmd, int32_t slot) {
    if (!IsPendingMission(state, cmd.a1) || cmd.a4 < 0 || cmd.a4 >= state.letters.Capacity()) return false;
    const CLetter* l = state.letters.GetLetter(static_cast<uint32_t>(cmd.a4));
    if (!l || !IsMissionLetterType(l->type)) return false;
    if (l->HeaderU16(kMissionEventAt) != cmd.a1 || l->HeaderU8(kMissionAnswerAt) != cmd.a2) return false;
    return ActsForMerchant(state, slot, LetterHolder(state, cmd.a4));
}

void OnSetMissionVariable(CGameState& state, const C& cmd) {
    std::vector<int32_t>* vars = state.events.MissionVariables(static_cast<uint16_t>(cmd.a1));
    if (vars && cmd.a2 >= 0 && static_cast<size_t>(cmd.a2) < vars->size()) (*vars)[static_cast<size_t>(cmd.a2)] = cmd.a3;
    CLetter& l = *state.letters.GetLetter(static_cast<uint32_t>(cmd.a4));
    l.SetHeaderU32(kMissionOpenAt, 0);
}

bool HasTavernMissionLetter(const CGameState& state, const C& cmd) {
    for (uint16_t i : state.letters.ListOf(cmd.a4)) {
        const CLetter* l = state.letters.GetLetter(i);
        if (l && l->type == BRIEFSINN_MISSION_KNEIPENTYP && l->HeaderU16(kMissionEventAt) == C::Lo(cmd.a1) &&
            l->HeaderU8(kMissionAnswerAt) == C::Byte(cmd.a2, 0))
            return true;
    }
    return false;
}

bool CheckAcceptMission(const CGameState& state, const C& cmd, int32_t slot) {
    return ActsForMerchant(state, slot, cmd.a4) && IsPendingMission(state, cmd.a1) && HasTavernMissionLetter(state, cmd);
}

void OnAcceptMission(CGameState& state, const C& cmd) {
    if (!state.letters.TakeTavernMissionLetter(cmd.a4, C::Lo(cmd.a1), C::Byte(cmd.a2, 0))) return;
    std::vector<int32_t>* vars = state.events.MissionVariables(static_cast<uint16_t>(cmd.a1));
    if (!vars) return;
    const size_t who = C::Byte(cmd.a2, 1), answer = C::Byte(cmd.a2, 0);
    if (who < vars->size()) {
        // Somebody else took the mission first.
        if (IsAnswerMerchant(state, (*vars)[who])) return;
        (*vars)[who] = cmd.a4;
    }
    if (answer < vars->size()) (*vars)[answer] = cmd.a3;
}

// ---------------------------------------------------------------------------
// 119: the creditor's answer about a townsman's unpaid loan. The command
// belongs to the merchant who holds the letter (or, with the letter gone,
// to the loan's creditor); the loan is touched only when it is his.

} // namespace

const CEvent* OpenTownsmanLoan(const CGameState& state, int64_t index) {
    if (index < 0) return nullptr;
    const CEvent* ev = state.events.GetEvent(static_cast<uint32_t>(index));
    if (!ev || ev->type != EREIGNIS_KREDITE || ev->U8At(kAnsweredLoanNoticeAt) != 0) return nullptr;
    const uint16_t merchants = state.world.GetMerchantCount();
    if (ev->U8At(kAnsweredLoanDebtorAt) < merchants || ev->U8At(kAnsweredLoanCreditorAt) >= merchants) return nullptr;
    return IsTown(state, ev->U8At(kAnsweredLoanTownAt)) ? ev : nullptr;
}

namespace {

int LoanAnswerOwner(const CGameState& state, const C& cmd) {
    if (AnsweredLetterOfType(state, cmd.a2, BRIEFSINN_KREDIT_PFAENDEN)) {
        const int holder = LetterHolder(state, cmd.a2);
        if (holder >= 0) return holder;
    }
    const CEvent* loan = OpenTownsmanLoan(state, cmd.a1);
    return loan ? loan->U8At(kAnsweredLoanCreditorAt) : -1;
}

bool CheckSettleTownsmanLoan(const CGameState& state, const C& cmd, int32_t slot) {
    return ActsForMerchant(state, slot, LoanAnswerOwner(state, cmd));
}

void OnSettleTownsmanLoan(CGameState& state, const C& cmd) {
    const int owner = LoanAnswerOwner(state, cmd);
    if (owner >= 0 && LetterInListOf(state, owner, cmd.a2))
        if (CLetter* l = state.letters.GetLetter(static_cast<uint32_t>(cmd.a2));
            l && l->type == BRIEFSINN_KREDIT_PFAENDEN)
            l->SetU16At(kLoanLetterAnswerAt, 0xFFFF);
    const CEvent* open = OpenTownsmanLoan(state, cmd.a1);
    if (!open || open->U8At(kAnsweredLoanCreditorAt) != owner) return;
    CEvent& loan = *state.events.GetEvent(static_cast<uint32_t>(cmd.a1));
    if (cmd.a3 != 0) {
        // Forgiven: the town thanks him for it.
        const int32_t amount = static_cast<int32_t>(std::min<uint32_t>(loan.U32At(8), INT32_MAX));
        state.world.GetMerchant(static_cast<uint16_t>(owner))->CreditTownSupport(loan.U8At(kAnsweredLoanTownAt), amount);
        loan.SetU8At(kAnsweredLoanCreditorAt, kLoanNobody);
        return;
    }
    SeizeLoan(state, static_cast<uint16_t>(cmd.a1));
}

constexpr CommandEntry kAnswerCommands[] = {
    {kMakeOffer, CommandOrigin::Player, CheckMakeOffer, OnMakeOffer},
    {kPayBroker, CommandOrigin::Player, CheckPayBroker, OnPayBroker},
    {kSetMissionVariable, CommandOrigin::Player, CheckSetMissionVariable, OnSetMissionVariable},
    {kCloseOffer, CommandOrigin::Player, CheckCloseOffer, OnCloseOffer},
    {kAcceptMission, CommandOrigin::Player, CheckAcceptMission, OnAcceptMission},
    {kSettleTownsmanLoan, CommandOrigin::Player, CheckSettleTownsmanLoan, OnSettleTownsmanLoan},
};

} // namespace

void RegisterAnswerCommands(CCommandTable& table) { table.Register(kAnswerCommands); }

} // namespace velmora
