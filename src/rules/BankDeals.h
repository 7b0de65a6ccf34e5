#pragma once
// The bank's and the stables' deals that a command starts: a loan between
// two parties (a merchant, or nobody: the town's money lender or one of its
// citizens), a loan settled before its day, and a land convoy sent off at
// once. Each is a pending event whose own run does the rest.

#include <cstddef>
#include <cstdint>

namespace velmora {

class CGameState;
namespace cmd {
struct GrantLoan;
struct SendLandConvoy;
} // namespace cmd

// The loan event's fields, as the loan's run reads them.
namespace loan {
inline constexpr size_t kRepayment = 8; // i32, the sum to repay
inline constexpr size_t kGranted = 12;  // u32, the grant's tick; its low byte the default mark
inline constexpr size_t kLender = 16;
inline constexpr size_t kDebtor = 17;
inline constexpr size_t kNotice = 18;
inline constexpr size_t kWeeks = 19;
inline constexpr size_t kTown = 20;
inline constexpr size_t kTerms = 21; // three bytes of terms the letters quote
// A party byte of nobody; a settled loan has both parties so.
inline constexpr uint8_t kNobody = 255;
// The town's offer slots: three loans on offer, then three citizens asking.
inline constexpr int kOfferSlots = 6;
// The highest interest class; the lender's standing grows less the higher it is.
inline constexpr int kTopInterestClass = 4;
// The town's lender lends to a player who owes fewer debts than this; the
// bank window and the command refuse the next one alike.
inline constexpr int kMostDebts = 3;
} // namespace loan

// A loan granted, its check passed: the event keeps the sum to repay, the
// four bytes of terms, the term, the default mark (a citizen who will not
// repay), the parties and the town; the sum lent is paid out now and the
// offer slot taken. A lender who is a merchant must have the sum; he pays it, and the town
// esteems him the more the lower his interest. Nothing happens when the
// queue is full.
void GrantLoan(CGameState& state, const cmd::GrantLoan& terms);

// Command 42: the debtor pays the loan event off before its day; the
// lender, when a merchant, receives it. Both party bytes become nobody, so
// the loan's day finds nobody to charge. False, with nothing changed, when
// the record is no loan of that debtor.
bool SettleLoanEarly(CGameState& state, uint16_t event, uint16_t debtor);

// A land convoy's wagon, scheduled for now and sent on its way at once
// (the amount not 0). A first-of-series wagon is not told of again while a
// wagon of the same town still waits at its gate. What robbers take is the
// game's draw at the gate (rules/LandWagons.cpp), never the command's.
void SendLandConvoy(CGameState& state, const cmd::SendLandConvoy& order);

} // namespace velmora
