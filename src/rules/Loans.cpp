#include "rules/Loans.h"

#include "common/Saturating.h"
#include "rules/EventDispatch.h"
#include "rules/MerchantDecide.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// Loan event fields.
constexpr size_t kAmount = 8;
constexpr size_t kKind = 12;
constexpr size_t kStart = 12; // the whole word, read as a tick, dates the loan
constexpr size_t kCreditor = 16;
constexpr size_t kDebtor = 17;
constexpr size_t kNotice = 18;
constexpr size_t kWeeks = 19;
constexpr size_t kTown = 20;
constexpr size_t kTermsA = 21;
constexpr size_t kTermsC = 23;

// After the notice, and after every collection that left a rest.
constexpr uint32_t kCollectionDelay = 10 * kTicksPerDay;

// A party byte: a merchant, or nobody (255, or any byte past the merchants).
CMerchant* Party(CGameState& state, uint8_t byte) {
    return byte < state.world.GetMerchantCount() ? state.world.GetMerchant(byte) : nullptr;
}

CLetter DueLetter(uint8_t type, const CEvent& ev) {
    CLetter l;
    l.type = type;
    l.key = ev.U8At(kTown);
    l.SetU16At(8, static_cast<uint16_t>(ev.U32At(kAmount)));
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(ev.U32At(kStart), &day, &month, &year);
    l.SetU16At(10, year);
    l.SetU16At(12, month);
    l.SetU16At(14, day);
    return l;
}

bool GiveNotice(CGameState& state, uint16_t index, CEvent& ev, CMerchant* creditor, CMerchant* debtor) {
    const uint32_t amount = ev.U32At(kAmount);
    if (debtor) {
        if (debtor->IsHuman()) state.letters.PostLetter(ev.U8At(kDebtor), DueLetter(BRIEFSINN_SCHULDENREPAY, ev));
    } else if (ev.U8At(kKind) == 0) {
        // Money put out with nobody comes back whole.
        if (creditor->IsHuman()) state.letters.PostLetter(ev.U8At(kCreditor), DueLetter(BRIEFSINN_RUECKZAHLUNG, ev));
        AddSaturated(creditor->cash, amount);
        AddSaturated(creditor->accounts[kAccOtherIncome], amount);
        return false;
    } else if (creditor->IsHuman()) {
        // A citizen's loan: the lender decides whether to have it seized.
        CLetter l;
        l.type = BRIEFSINN_KREDIT_PFAENDEN;
        l.key = ev.U8At(kTown);
        l.SetU16At(8, static_cast<uint16_t>(amount));
        l.SetU16At(10, index);
        l.SetU8At(12, static_cast<uint8_t>(((amount >> 10) & 0xC0) | ev.U8At(kTermsA)));
        l.SetU8At(13, ev.U8At(kTermsC));
        l.SetU8At(14, creditor->firstNameIndex);
        l.SetU8At(15, creditor->familyNameIndex);
        state.letters.PostLetter(ev.U8At(kCreditor), l);
    }
    ev.SetU8At(kNotice, 0);
    ev.dueTick += kCollectionDelay;
    return true;
}

bool Collect(CGameState& state, CEvent& ev, CMerchant* creditor, CMerchant* debtor) {
    if (!debtor) return false;
    const uint8_t debtorIndex = ev.U8At(kDebtor);
    const int64_t amount = std::min<uint32_t>(ev.U32At(kAmount), INT32_MAX);
    int32_t rest = static_cast<int32_t>(amount);
    // A loan's repayment is the debtor's payment from the day it falls due,
    // as a levy is from the day the town charges it: booked once, in full,
    // when its collection begins, however long the rest stays owed.
    if (ev.U8At(kWeeks) != 0) AddSaturated(debtor->accounts[kAccOtherPayments], amount);
    ev.SetU8At(kWeeks, 0);
    const uint8_t town = ev.U8At(kTown);
    SeizeForDebt(state, debtorIndex, rest, town);
    // Less than a tenth found where the loan was made: his home town pays.
    if (town != debtor->homeTown && int64_t{rest} * 10 > amount * 9)
        SeizeForDebt(state, debtorIndex, rest, debtor->homeTown);
    if (creditor) {
        AddSaturated(creditor->cash, amount - rest);
        AddSaturated(creditor->accounts[kAccOtherIncome], amount - rest);
    }
    if (rest <= 0) return false;
    // Nobody waits for what a computer merchant cannot pay the town.
    if (!creditor && debtor->IsComputer()) return false;
    ev.SetU32At(kAmount, static_cast<uint32_t>(rest));
    ev.dueTick += kCollectionDelay;
    return true;
}

} // namespace

bool OnKredite(CGameState& state, uint16_t index, CEvent& ev) {
    CMerchant* creditor = Party(state, ev.U8At(kCreditor));
    CMerchant* debtor = Party(state, ev.U8At(kDebtor));
    if (ev.U32At(kAmount) == 0 || (!creditor && !debtor)) return false;
    if (ev.U8At(kNotice) != 0) return GiveNotice(state, index, ev, creditor, debtor);
    return Collect(state, ev, creditor, debtor);
}

void RegisterLoanEvents(CEventHandlerTable& table) { table.SetHandler(EREIGNIS_KREDITE, OnKredite); }

} // namespace velmora
