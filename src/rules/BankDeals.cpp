#include "rules/BankDeals.h"

#include "common/Saturating.h"
#include "rules/BankCommands.h"
#include "rules/EventDispatch.h"
#include "rules/LandWagons.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <climits>

namespace velmora {

namespace {

CMerchant* LoanParty(CGameState& state, uint8_t byte) {
    return byte < state.world.GetMerchantCount() ? state.world.GetMerchant(byte) : nullptr;
}

// A wagon that waits at the gate of the town, not yet far on its wait.
constexpr uint8_t kWagonFreshWait = 9;

} // namespace

void GrantLoan(CGameState& state, const cmd::GrantLoan& c) {
    const uint8_t lender = c.lender, debtor = c.debtor, townIndex = c.town;
    const uint8_t slot = static_cast<uint8_t>(c.Slot());
    const int interestClass = std::min<int>(c.Level(), loan::kTopInterestClass);
    const int32_t sum = c.amount;
    const uint8_t weeks = c.weeks;
    CTown* town = state.world.GetTown(townIndex);
    CMerchant* from = LoanParty(state, lender);
    CMerchant* to = LoanParty(state, debtor);
    if (!town || (from && from->cash < sum)) return;

    const uint32_t now = state.world.tick;
    CEvent* ev = state.events.Schedule(now + uint32_t{weeks} * kTicksPerWeek);
    if (!ev) return;
    ev->type = EREIGNIS_KREDITE;
    ev->SetI32At(loan::kRepayment, c.repayment);
    ev->SetU32At(loan::kGranted, (now & ~0xFFu) | c.defaultMark);
    ev->SetU8At(loan::kLender, lender);
    ev->SetU8At(loan::kDebtor, debtor);
    ev->SetU8At(loan::kNotice, c.rate);
    ev->SetU8At(loan::kWeeks, weeks);
    ev->SetU8At(loan::kTown, townIndex);
    const uint8_t terms[3] = {c.rankOrRisk, c.firstName, c.familyName};
    for (size_t i = 0; i < 3; ++i) ev->SetU8At(loan::kTerms + i, terms[i]);

    // The offer is taken: its amount goes to nothing.
    if (slot < loan::kOfferSlots) {
        LenderSlot& taken = slot < 3 ? town->creditOffers[slot] : town->borrowerRequests[slot - 3u];
        taken.bytes[4] = taken.bytes[5] = 0;
    }
    // The books show the loan: what the debtor receives is his other
    // income, what a merchant lends out his other payments.
    if (to) {
        AddSaturated(to->cash, sum);
        AddSaturated(to->accounts[kAccOtherIncome], sum);
    }
    if (from) {
        from->LendMoney(townIndex, interestClass, sum);
        AddSaturated(from->accounts[kAccOtherPayments], sum);
    }
}

bool SettleLoanEarly(CGameState& state, uint16_t event, uint16_t debtor) {
    CEvent* ev = state.events.GetEvent(event);
    if (!ev || ev->type != EREIGNIS_KREDITE || debtor >= state.world.GetMerchantCount() ||
        ev->U8At(loan::kDebtor) != debtor)
        return false;
    const int64_t owed = ev->I32At(loan::kRepayment);
    CMerchant& payer = *state.world.GetMerchant(debtor);
    AddSaturated(payer.cash, -owed);
    // A loan still in its term is booked as paid now; a debt whose
    // collection began was booked when it fell due, and a levy when the
    // town charged it.
    if (ev->U8At(loan::kWeeks) != 0) AddSaturated(payer.accounts[kAccOtherPayments], owed);
    ev->SetU8At(loan::kDebtor, loan::kNobody);
    if (CMerchant* lender = LoanParty(state, ev->U8At(loan::kLender))) {
        AddSaturated(lender->cash, owed);
        AddSaturated(lender->accounts[kAccOtherIncome], owed);
        ev->SetU8At(loan::kLender, loan::kNobody);
    }
    return true;
}

void SendLandConvoy(CGameState& state, const cmd::SendLandConvoy& c) {
    const uint16_t amount = c.amount;
    if (amount == 0) return;
    const bool first = c.first != 0;
    const uint32_t now = state.world.tick;
    CEvent* ev = state.events.Schedule(now);
    if (!ev) return;
    ev->type = EREIGNIS_GEBURTSTAG;
    ev->SetU8At(wagon::kOrigin, c.from);
    ev->SetU8At(wagon::kDestination, c.to);
    ev->SetU8At(wagon::kOwner, c.merchant);
    // No share for robbers yet: the game draws it when the convoy reaches
    // the gate, whatever the command says.
    ev->SetU8At(wagon::kNotice, first ? wagon::kTold : 0u);
    ev->SetU32At(wagon::kPrice, 0);
    ev->SetU16At(wagon::kCost, c.cost);
    ev->SetU16At(wagon::kAmount, amount);
    ev->SetU8At(wagon::kGood, c.good);
    ev->SetU8At(wagon::kStage, wagon::kLoading);
    ev->SetU8At(wagon::kCountdown, 0);
    ev->SetU8At(wagon::kEscort, c.escort);

    // One notice for a series: a wagon of the town still at its gate told
    // the owner already.
    if (first) {
        const uint8_t origin = c.from;
        bool waiting = false;
        state.events.WalkPending([&](uint16_t, const CEvent& e) {
            waiting = &e != ev && e.type == EREIGNIS_GEBURTSTAG && e.U8At(wagon::kOrigin) == origin &&
                      e.U8At(wagon::kStage) == wagon::kAtGate && e.U8At(wagon::kCountdown) < kWagonFreshWait;
            return waiting;
        });
        if (waiting) ev->SetU8At(wagon::kNotice, static_cast<uint8_t>(ev->U8At(wagon::kNotice) & ~wagon::kTold));
    }
    // The wagon sets out in the same pass; inside a pass of the queue the
    // pass itself reaches it.
    if (!state.events.Dispatching()) DispatchEvents(state, now);
}

} // namespace velmora
