// What a player does with the letters that ask him something, and with the
// offers merchants make each other: an offer made and closed, the marriage
// broker's fee, a mission's answer and a tavern mission taken, and the
// seizure (or the forgiving) of a townsman's unpaid loan. Each acts only on
// what its sender's merchant owns: his offer, his letter, his loan.

#include "common/Goods.h"
#include "rules/AnswerCommands.h"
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

CMerchantOffer OfferOf(const cmd::MakeOffer& c) {
    CMerchantOffer o;
    o.key = c.key;
    o.price = c.price;
    o.seller = c.seller;
    o.buyer = c.buyer;
    o.town = c.town;
    o.kind = c.kind;
    o.value = c.value;
    return o;
}

bool CheckMakeOffer(const CGameState& state, const cmd::MakeOffer& c, int32_t slot) {
    const CMerchantOffer o = OfferOf(c);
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

void OnMakeOffer(CGameState& state, const cmd::MakeOffer& c) { CreateOffer(state, OfferOf(c)); }

bool CheckCloseOffer(const CGameState& state, const cmd::CloseOffer& c, int32_t slot) {
    if (!IsAnswerMerchant(state, c.seller) || !IsAnswerMerchant(state, c.buyer)) return false;
    if (!state.world.offers.HasOffer(c.key, static_cast<uint8_t>(c.seller), static_cast<uint8_t>(c.buyer))) return false;
    // Only the receiver accepts; either side may take the offer back.
    if (c.Accepted()) return ActsForMerchant(state, slot, c.buyer);
    return ActsForMerchant(state, slot, c.seller) || ActsForMerchant(state, slot, c.buyer);
}

// The first letter of the type in the merchant's list about the offer.
uint16_t OfferLetterOf(const CGameState& state, uint8_t owner, uint8_t type, const cmd::CloseOffer& c) {
    for (uint16_t i : state.letters.ListOf(owner)) {
        const CLetter* l = state.letters.GetLetter(i);
        if (l && l->type == type && static_cast<int32_t>(l->U32At(8)) == c.key && l->U16At(12) == c.seller &&
            l->U16At(14) == c.buyer)
            return i;
    }
    return kNoLetter;
}

void OnCloseOffer(CGameState& state, const cmd::CloseOffer& c) {
    const uint8_t seller = static_cast<uint8_t>(c.seller), buyer = static_cast<uint8_t>(c.buyer);
    // A buyer short of the price gets nothing; the offer closes all the same.
    if (c.Accepted()) AcceptOffer(state, c.key, seller, buyer);
    // Goods that find no room with the seller stay in the offer, and so do
    // both letters, so that nothing is lost and he may close it later.
    if (!WithdrawOffer(state, c.key, seller, buyer)) return;
    const uint16_t from = OfferLetterOf(state, seller, BRIEFSINN_SPIELERANGEBOTVON, c);
    if (from != kNoLetter) state.letters.DeleteLetter(seller, from);
    const uint16_t to = OfferLetterOf(state, buyer, BRIEFSINN_SPIELERANGEBOTAN, c);
    if (to != kNoLetter) state.letters.DeleteLetter(buyer, to);
}

// ---------------------------------------------------------------------------
// 114: the broker's fee. The fee and the letter answered are the letter's
// own; the broker takes his fee once.

bool CheckPayBroker(const CGameState& state, const cmd::PayBroker& c, int32_t slot) {
    const uint8_t merchant = c.merchant;
    if (!ActsForMerchant(state, slot, merchant) || !IsTown(state, c.town)) return false;
    const uint16_t letter = c.letter;
    const CLetter* l = AnsweredLetterOfType(state, letter, BRIEFSINN_WERBER_1STBRIEF);
    return l && LetterInListOf(state, merchant, letter) && l->U16At(kBrokerAnswerAt) != 0 &&
           l->U16At(kBrokerFeeAt) == c.fee;
}

void OnPayBroker(CGameState& state, const cmd::PayBroker& c) {
    CWorld& world = state.world;
    const uint8_t merchant = c.merchant;
    CMerchant& m = *world.GetMerchant(merchant);
    const uint16_t fee = c.fee;
    m.cash -= fee;
    m.accounts[kAccOtherPayments] += fee;
    CLetter& broker = *state.letters.GetLetter(c.letter);
    // The offer stands while the sender says so and the letter's last day
    // has not passed.
    const uint64_t lastTick = (uint64_t{world.year} * kDaysPerYear + broker.U16At(kBrokerAnswerAt)) * kTicksPerDay + 255;
    const uint8_t bride = c.town;
    if (c.inTime != 0 && lastTick >= world.tick) {
        const uint32_t d = IsTown(state, m.homeTown) ? world.GetTownDistance(m.homeTown, bride) : 0;
        const uint32_t days = std::min(d / 8 + kCandidateLeastDays, kCandidateMostDays);
        if (CEvent* ev = state.events.Schedule(world.tick + days * kTicksPerDay)) {
            ev->type = EREIGNIS_NEUEBRAUT;
            ev->params = ToCommand(c).ArgBytes();
        }
    } else {
        CLetter l;
        l.type = kBrokerTooLateLetter;
        l.key = bride;
        l.SetU16At(8, c.passedA);
        l.SetU16At(10, c.passedB);
        l.SetU16At(12, fee);
        state.letters.PostLetter(merchant, l);
    }
    broker.SetU16At(kBrokerAnswerAt, 0);
}

// ---------------------------------------------------------------------------
// 116 and 118: a mission's answers. The letter answered must be the
// sender's and name the mission and the answer it sets.

bool CheckSetMissionVariable(const CGameState& state, const cmd::SetMissionVariable& c, int32_t slot) {
    if (!IsPendingMission(state, c.mission) || c.letter < 0 || c.letter >= state.letters.Capacity()) return false;
    const CLetter* l = state.letters.GetLetter(static_cast<uint32_t>(c.letter));
    if (!l || !IsMissionLetterType(l->type)) return false;
    if (l->HeaderU16(kMissionEventAt) != c.mission || l->HeaderU8(kMissionAnswerAt) != c.variable) return false;
    return ActsForMerchant(state, slot, LetterHolder(state, c.letter));
}

void OnSetMissionVariable(CGameState& state, const cmd::SetMissionVariable& c) {
    std::vector<int32_t>* vars = state.events.MissionVariables(static_cast<uint16_t>(c.mission));
    if (vars && c.variable >= 0 && static_cast<size_t>(c.variable) < vars->size())
        (*vars)[static_cast<size_t>(c.variable)] = c.value;
    CLetter& l = *state.letters.GetLetter(static_cast<uint32_t>(c.letter));
    l.SetHeaderU32(kMissionOpenAt, 0);
}

bool HasTavernMissionLetter(const CGameState& state, const cmd::AcceptMission& c) {
    for (uint16_t i : state.letters.ListOf(c.merchant)) {
        const CLetter* l = state.letters.GetLetter(i);
        if (l && l->type == BRIEFSINN_MISSION_KNEIPENTYP && l->HeaderU16(kMissionEventAt) == c.MissionEvent() &&
            l->HeaderU8(kMissionAnswerAt) == c.answerVariable)
            return true;
    }
    return false;
}

bool CheckAcceptMission(const CGameState& state, const cmd::AcceptMission& c, int32_t slot) {
    return ActsForMerchant(state, slot, c.merchant) && IsPendingMission(state, c.mission) &&
           HasTavernMissionLetter(state, c);
}

void OnAcceptMission(CGameState& state, const cmd::AcceptMission& c) {
    if (!state.letters.TakeTavernMissionLetter(c.merchant, c.MissionEvent(), c.answerVariable)) return;
    std::vector<int32_t>* vars = state.events.MissionVariables(c.MissionEvent());
    if (!vars) return;
    const size_t who = c.takerVariable, answer = c.answerVariable;
    if (who < vars->size()) {
        // Somebody else took the mission first; his own seat at the
        // contact's table (the back room's reservation) is no hindrance.
        if (IsAnswerMerchant(state, (*vars)[who]) && (*vars)[who] != c.merchant) return;
        (*vars)[who] = c.merchant;
    }
    if (answer < vars->size()) (*vars)[answer] = c.value;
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

int LoanAnswerOwner(const CGameState& state, const cmd::SettleTownsmanLoan& c) {
    if (AnsweredLetterOfType(state, c.letter, BRIEFSINN_KREDIT_PFAENDEN)) {
        const int holder = LetterHolder(state, c.letter);
        if (holder >= 0) return holder;
    }
    const CEvent* loan = OpenTownsmanLoan(state, c.loan);
    return loan ? loan->U8At(kAnsweredLoanCreditorAt) : -1;
}

bool CheckSettleTownsmanLoan(const CGameState& state, const cmd::SettleTownsmanLoan& c, int32_t slot) {
    return ActsForMerchant(state, slot, LoanAnswerOwner(state, c));
}

void OnSettleTownsmanLoan(CGameState& state, const cmd::SettleTownsmanLoan& c) {
    const int owner = LoanAnswerOwner(state, c);
    if (owner >= 0 && LetterInListOf(state, owner, c.letter))
        if (CLetter* l = state.letters.GetLetter(static_cast<uint32_t>(c.letter));
            l && l->type == BRIEFSINN_KREDIT_PFAENDEN)
            l->SetU16At(kLoanLetterAnswerAt, 0xFFFF);
    const CEvent* open = OpenTownsmanLoan(state, c.loan);
    if (!open || open->U8At(kAnsweredLoanCreditorAt) != owner) return;
    CEvent& loan = *state.events.GetEvent(static_cast<uint32_t>(c.loan));
    if (c.forgive != 0) {
        // Forgiven: the town thanks him for it.
        const int32_t amount = static_cast<int32_t>(std::min<uint32_t>(loan.U32At(8), INT32_MAX));
        state.world.GetMerchant(static_cast<uint16_t>(owner))->CreditTownSupport(loan.U8At(kAnsweredLoanTownAt), amount);
        loan.SetU8At(kAnsweredLoanCreditorAt, kLoanNobody);
        return;
    }
    SeizeLoan(state, static_cast<uint16_t>(c.loan));
}

constexpr CommandEntry kAnswerCommands[] = {
    Handles<cmd::MakeOffer, CheckMakeOffer, OnMakeOffer>(),
    Handles<cmd::PayBroker, CheckPayBroker, OnPayBroker>(),
    Handles<cmd::SetMissionVariable, CheckSetMissionVariable, OnSetMissionVariable>(),
    Handles<cmd::CloseOffer, CheckCloseOffer, OnCloseOffer>(),
    Handles<cmd::AcceptMission, CheckAcceptMission, OnAcceptMission>(),
    Handles<cmd::SettleTownsmanLoan, CheckSettleTownsmanLoan, OnSettleTownsmanLoan>(),
};

} // namespace

void RegisterAnswerCommands(CCommandTable& table) { table.Register(kAnswerCommands); }

} // namespace velmora
