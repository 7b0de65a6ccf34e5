#include "rules/BankDeals.h"

#include "common/Saturating.h"
#include "rules/EventDispatch.h"
#include "rules/LandWagons.h"
#include "sim/GameCommand.h"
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

using Cmd = CGameCommand;

CMerchant* LoanParty(CGameState& state, uint8_t byte) {
    return byte < state.world.GetMerchantCount() ? state.world.GetMerchant(byte) : nullptr;
}

// A wagon that waits at the gate of the town, not yet far on its wait.
constexpr uint8_t kWagonFreshWait = 9;

} // namespace

void GrantLoan(CGameState& state, const CGameCommand& cmd) {
    const uint8_t lender = Cmd::Byte(cmd.a4, 0), debtor = Cmd::Byte(cmd.a4, 1), townIndex = Cmd::Byte(cmd.a4, 2);
    const uint8_t slot = Cmd::Byte(cmd.a4, 3) >> 4;
    const int interestClass = std::min<int>(Cmd::Byte(cmd.a4, 3) & 0x0F, loan::kTopInterestClass);
    const int32_t sum = Cmd::Lo(cmd.a3);
    const uint8_t weeks = Cmd::Byte(cmd.a3, 2);
    CTown* town = state.world.GetTown(townIndex);
    CMerchant* from = LoanParty(state, lender);
    CMerchant* to = LoanParty(state, debtor);
    if (!town || (from && from->cash < sum)) return;

    const uint32_t now = state.world.tick;
    CEvent* ev = state.events.Schedule(now + uint32_t{weeks} * kTicksPerWeek);
    if (!ev) return;
    ev->type = EREIGNIS_KREDITE;
    ev->SetI32At(loan::kRepayment, cmd.a1);
    ev->SetU32At(loan::kGranted, (now & ~0xFFu) | Cmd::Byte(cmd.a3, 3));
    ev->SetU8At(loan::kLender, lender);
    ev->SetU8At(loan::kDebtor, debtor);
    ev->SetU8At(loan::kNotice, Cmd::Byte(cmd.a2, 0));
    ev->SetU8At(loan::kWeeks, weeks);
    ev->SetU8At(loan::kTown, townIndex);
    for (int i = 0; i < 3; ++i) ev->SetU8At(loan::kTerms + static_cast<size_t>(i), Cmd::Byte(cmd.a2, i + 1));

    // The offer is taken: its amount goes to nothing.
    if (slot < loan::kOfferSlots) {
        LenderSlot& taken = slot < 3 ? town->creditOffers[slot] : town->borrowerRequests[slot - 3u];
        taken.bytes[4] = taken.bytes[5] = 0;
    }
    if (to) AddSaturated(to->cash, sum);
    if (from) from->LendMoney(townIndex, interestClass, sum);
}

bool SettleLoanEarly(CGameState& state, uint16_t event, uint16_t debtor) {
    CEvent* ev = state.events.GetEvent(event);
    if (!ev || ev->type != EREIGNIS_KREDITE || debtor >= state.world.GetMerchantCount() ||
        ev->U8At(loan::kDebtor) != debtor)
        return false;
    const int64_t owed = ev->I32At(loan::kRepayment);
    CMerchant& payer = *state.world.GetMerchant(debtor);
    AddSaturated(payer.cash, -owed);
    ev->SetU8At(loan::kDebtor, loan::kNobody);
    if (CMerchant* lender = LoanParty(state, ev->U8At(loan::kLender))) {
        AddSaturated(lender->cash, owed);
        ev->SetU8At(loan::kLender, loan::kNobody);
    }
    return true;
}

void SendLandConvoy(CGameState& state, const CGameCommand& cmd) {
    const uint16_t amount = Cmd::Lo(cmd.a2);
    if (amount == 0) return;
    const uint16_t lost = Cmd::Lo(cmd.a3);
    const bool first = Cmd::Byte(cmd.a1, 3) != 0;
    const uint32_t now = state.world.tick;
    CEvent* ev = state.events.Schedule(now);
    if (!ev) return;
    ev->type = EREIGNIS_GEBURTSTAG;
    ev->SetU8At(wagon::kOrigin, Cmd::Byte(cmd.a1, 0));
    ev->SetU8At(wagon::kDestination, Cmd::Byte(cmd.a1, 1));
    ev->SetU8At(wagon::kOwner, Cmd::Byte(cmd.a1, 2));
    // Twice the share robbers take, in the bits above the owner's notice.
    const uint32_t share = std::min<uint32_t>(uint32_t{lost} * 200u / amount, 0xFEu);
    ev->SetU8At(wagon::kNotice, static_cast<uint8_t>((share & 0xFEu) | (first ? wagon::kTold : 0u)));
    ev->SetU32At(wagon::kPrice, 0);
    ev->SetU16At(wagon::kCost, Cmd::Hi(cmd.a2));
    ev->SetU16At(wagon::kAmount, amount);
    ev->SetU8At(wagon::kGood, Cmd::Byte(cmd.a3, 2));
    ev->SetU8At(wagon::kStage, wagon::kLoading);
    ev->SetU8At(wagon::kCountdown, 0);
    ev->SetU8At(wagon::kEscort, Cmd::Byte(cmd.a3, 3));

    // One notice for a series: a wagon of the town still at its gate told
    // the owner already.
    if (first && lost == 0) {
        const uint8_t origin = Cmd::Byte(cmd.a1, 0);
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
