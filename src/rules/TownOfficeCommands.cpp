// The commands of a merchant's public life: the bath house (a bath, a
// councillor bribed or talked round), the town hall (a supply contract, the
// treasury, the mayor's candidacy and appointment, tax proposals and council
// votes), his move to another town, and the league (the alderman's election
// and the diet the alderman calls).
//
// Votes and sessions are pending events whose bytes the commands add to;
// the events count them when they fall due. Every check reads only; what it
// lets through changes nothing but what the sender's merchant owns or may
// decide.

#include "rules/DebugSteps.h"
#include "rules/Council.h"
#include "rules/CouncilSessions.h"
#include "rules/Elections.h"
#include "rules/GameCommand.h"
#include "rules/MerchantDay.h"
#include "rules/OfficeFigures.h"
#include "rules/SpiceAndRequests.h"
#include "rules/TownDevelopment.h"
#include "rules/TownGuardDay.h"
#include "rules/TownOffice.h"
#include "rules/TownOfficeCommands.h"
#include "battles/TownGuard.h"
#include "common/Saturating.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/LeagueVoters.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdint>

namespace velmora {

namespace {

using C = CGameCommand;

constexpr uint8_t kOfficeNobody = 255;
// The merchant's control word: this bit keeps him where he is, out of
// reach of moves, thieves and pirate deals.
constexpr uint16_t kOfficeUntouchable = 0x4;
// The town's flag byte: merchants live only in league towns; a town of
// any of the high kinds has a mayor's office; from 32 up it has a council.
constexpr uint32_t kOfficeResidentTown = TownSituation::kLeagueTown;
constexpr uint32_t kOfficeMayorKinds = 0xE0;
constexpr uint32_t kOfficeCouncilFrom = 32;
// The mayor's seat keeps this rank while nobody holds it.
constexpr uint8_t kOfficeVacantMayorRank = 6;
// A merchant sits in a town's council from this rank there on.
constexpr uint8_t kOfficeCouncillorRank = 4;
// The highest tax per inhabitant, and the largest extra tax, a proposal
// may ask for.
constexpr uint8_t kOfficeMostTaxRate = 20;
constexpr int32_t kOfficeMostExtraTax = 999999;
// A merchant may be mayor from this rank in his home town on.
constexpr uint8_t kOfficeMayorRank = 5;
constexpr int kOfficeSeats = 4;
// The town ledger's kinds for money a merchant pays in and takes out.
constexpr uint32_t kOfficePaidIn = 3;
constexpr uint32_t kOfficeTakenOut = 9;
// A tax proposal's kinds without a council.
constexpr uint8_t kOfficeLevyKind = councilvote::kLevy;
constexpr uint8_t kOfficeTaxKind = councilvote::kTaxRate;
// The diet is called a week ahead at the soonest.
constexpr uint32_t kOfficeDietNotice = 7 * kTicksPerDay;
// The choice that drops a grievance instead of calling the diet.
constexpr uint8_t kOfficeDropReason = diet::kNoMotion;
// Grievance kinds whose dropping costs the alderman nothing.
constexpr uint8_t kOfficeFreeDropKindA = 5;
constexpr uint8_t kOfficeFreeDropKindB = 6;
// Nobody plans a meeting, a diet or a bath further ahead than a year.
constexpr int64_t kOfficeFurthestAhead = kTicksPerYear;
// Letters of the town hall and the league.
constexpr uint8_t kLetterHomeMoved = 14;
constexpr uint8_t kLetterSupplyContract = 26;
constexpr uint8_t kLetterDietCalled = 120;
// A supply contract's due tick and its contractor, as its event keeps them.
constexpr size_t kContractContractorAt = 22;

bool OfficeMerchantFor(const CGameState& state, int32_t slot, int64_t merchant) {
    return IsMerchant(state, merchant) && SenderActsFor(state, slot, static_cast<uint32_t>(merchant));
}

CMerchant& OfficeMerchant(CGameState& state, int64_t merchant) {
    return *state.world.GetMerchant(static_cast<uint16_t>(merchant));
}

CTown& OfficeTown(CGameState& state, int64_t town) { return *state.world.GetTown(static_cast<uint32_t>(town)); }

uint32_t FlagByte(const CTown& town) { return town.situation & 0xFF; }

// A money amount a player may give: nothing or more, never a negative that
// would turn a payment into income.
bool OfficeMoney(int32_t amount) { return amount >= 0 && amount <= kMaxCommandAmount; }

// A tick the command plans for: not before the game began and at most a
// year ahead.
bool OfficePlannedTick(const CGameState& state, int32_t tick) {
    return tick >= 0 && int64_t{tick} <= int64_t{state.world.tick} + kOfficeFurthestAhead;
}

// A date as letters carry it: the day, plus 32 for every month from January
// of this year.
uint16_t OfficeLetterDate(const CWorld& world, uint32_t tick) {
    uint8_t day = 0, month = 1;
    uint16_t year = world.year;
    TicksToDate(tick, &day, &month, &year);
    const int32_t months = (int32_t{year} - world.year) * 12 + month - 1;
    return static_cast<uint16_t>(day + 32 * std::max(months, 0));
}

// Money he pays whether he has it or not, booked as another expense.
void OfficePay(CMerchant& m, int32_t amount) {
    AddSaturated(m.cash, -int64_t{amount});
    AddSaturated(m.accounts[kAccOtherPayments], amount);
}

uint8_t AddToVoteByte(uint8_t byte, int32_t votes) {
    return static_cast<uint8_t>(std::clamp<int32_t>(byte + votes, 0, 255));
}

// ---------------------------------------------------------------------------
// 57: the bath. The bath house's window sends the tick it was drawn at; the
// merchant's spare person word keeps it.

bool CheckTakeBath(const CGameState& state, const cmd::TakeBath& c, int32_t slot) {
    return OfficeMerchantFor(state, slot, c.merchant) && c.tick >= 0 && static_cast<uint32_t>(c.tick) <= state.world.tick;
}

void OnTakeBath(CGameState& state, const cmd::TakeBath& c) { OfficeMerchant(state, c.merchant).personSpare = c.tick; }

// ---------------------------------------------------------------------------
// 61: a supply contract taken at the town hall. The event keeps the
// command's bytes: the town, the good, the shown number, the due tick, the
// amount, the price, the contractor and how he is paid.

// The offer of the world's table the command takes up, as the town hall
// sent it: its town, good, amount in both halves, due day, price and
// whether it pays a bonus. Nothing the sender chose himself passes.
bool MatchesTownRequest(const CGameState& state, const cmd::AcceptDeliveryContract& c) {
    for (size_t i = 0; i < state.world.townRequests.size(); ++i) {
        const TownRequestEntry e = ReadTownRequest(state, i);
        if (!IsOpenTownRequest(state, e) || e.town != c.town || e.good != c.good) continue;
        if (c.units == e.units && c.unitsOwed == e.units && static_cast<uint32_t>(c.dueTick) == RequestContractDueTick(e) &&
            c.price == RequestContractPrice(e) && c.bonus == (e.flag != 0 ? 1 : 0))
            return true;
    }
    return false;
}

// The contact the town hall sends him to: one of the offer town's four
// officials.
bool IsTownContact(const CTown& t, uint8_t firstName, uint8_t familyName) {
    for (size_t i = 0; i < t.officialFirstName.size(); ++i)
        if (t.officialFirstName[i] == firstName && t.officialFamilyName[i] == familyName) return true;
    return false;
}

bool CheckAcceptDeliveryContract(const CGameState& state, const cmd::AcceptDeliveryContract& c, int32_t slot) {
    if (!IsTown(state, c.town) || c.good >= kGoodsCount || !OfficeMerchantFor(state, slot, c.merchant)) return false;
    if (c.dueTick < 0 || static_cast<uint32_t>(c.dueTick) <= state.world.tick || !OfficePlannedTick(state, c.dueTick))
        return false;
    // An amount to deliver; the price is the offer's.
    if (c.units == 0) return false;
    // The town trusts only a merchant of good name with its supplies.
    if (state.world.GetMerchant(c.merchant)->esteem < requests::kLeastTrust) return false;
    const CTown& t = *state.world.GetTown(c.town);
    if (!MatchesTownRequest(state, c) || !IsTownContact(t, c.contactFirst, c.contactFamily)) return false;
    return std::find(t.supplyEvents.begin(), t.supplyEvents.end(), kNoEvent) != t.supplyEvents.end();
}

void OnAcceptDeliveryContract(CGameState& state, const cmd::AcceptDeliveryContract& c) {
    CWorld& world = state.world;
    CTown& t = OfficeTown(state, c.town);
    auto slot = std::find(t.supplyEvents.begin(), t.supplyEvents.end(), kNoEvent);
    const uint16_t index = state.events.ScheduleIndex(static_cast<uint32_t>(c.dueTick));
    CEvent* ev = state.events.GetEvent(index);
    if (!ev) return;
    *slot = index;
    ev->type = EREIGNIS_LIEFERUNG;
    ev->params = ToCommand(c).ArgBytes();
    const uint8_t merchant = ev->U8At(kContractContractorAt);
    state.letters.PostLetter(merchant, CLetter::OfWords(kLetterSupplyContract, c.town,
                                                        static_cast<uint16_t>(c.contactFirst * 256 + c.contactFamily),
                                                        c.good, c.price, OfficeLetterDate(world, static_cast<uint32_t>(c.dueTick))));
    // The town's offers of supplies are taken up with it.
    for (TownRequest& r : world.townRequests)
        if (r.bytes[0] == c.town) {
            r.bytes[0] = 255;
            r.bytes[1] = 255;
            r.bytes[3] = 0;
        }
}

// ---------------------------------------------------------------------------
// 62: a new home.

bool CheckMoveHome(const CGameState& state, const cmd::MoveHome& c, int32_t slot) {
    if (!OfficeMerchantFor(state, slot, c.merchant) || !IsTown(state, c.town) || !OfficeMoney(c.cost)) return false;
    const CMerchant& m = *state.world.GetMerchant(static_cast<uint16_t>(c.merchant));
    const CTown& to = *state.world.GetTown(static_cast<uint32_t>(c.town));
    // The price is the game's, not the sender's: a cost that differs from
    // the one the records give is refused on every machine alike.
    return c.cost == RelocationCost(m) && m.homeTown != c.town && (m.computerFlags & kOfficeUntouchable) == 0 && (to.situation & kOfficeResidentTown);
}

void OnMoveHome(CGameState& state, const cmd::MoveHome& c) {
    MoveHome(state, static_cast<uint16_t>(c.merchant), static_cast<uint8_t>(c.town), c.cost);
}

// ---------------------------------------------------------------------------
// 63: a human merchant's vote in the alderman's election or at the diet,
// once, with his rank's weight and the council seats that favour him.

bool CheckAldermanElectionVote(const CGameState& state, const cmd::AldermanElectionVote& c, int32_t slot) {
    if (!OfficeMerchantFor(state, slot, c.merchant) || c.choice < 0 || c.choice >= kOfficeSeats) return false;
    const CWorld& world = state.world;
    const auto voter = static_cast<uint32_t>(c.merchant);
    if (!IsLeagueVoter(world, voter)) return false;
    const CEvent* vote = state.events.GetEvent(state.events.FindLeagueVoteToday(world.tick));
    if (!vote) return false;
    const size_t mask = vote->type == EREIGNIS_AELDERMANNWAHL ? aldermanvote::kVoterMask : diet::kVoterMask;
    return (vote->U8At(mask) & HumanVoterBit(world, voter)) != 0;
}

void OnAldermanElectionVote(CGameState& state, const cmd::AldermanElectionVote& c) {
    const CWorld& world = state.world;
    const auto voter = static_cast<uint32_t>(c.merchant);
    CEvent& vote = *state.events.GetEvent(state.events.FindLeagueVoteToday(world.tick));
    const int32_t weight = LeagueVotesOf(world, voter);
    const int32_t seats = CouncilSeatsOf(world, voter);
    const uint8_t bit = HumanVoterBit(world, voter);
    const auto choice = static_cast<size_t>(c.choice);
    if (vote.type == EREIGNIS_AELDERMANNWAHL) {
        vote.SetU8At(aldermanvote::kVoterMask, static_cast<uint8_t>(vote.U8At(aldermanvote::kVoterMask) & ~bit));
        // A vote never divides by an empty count of seats.
        if (vote.U8At(aldermanvote::kSeatsHeld) == 0) vote.SetU8At(aldermanvote::kSeatsHeld, 1);
        const uint8_t tally = vote.U8At(aldermanvote::kTallies + choice), pool = vote.U8At(aldermanvote::kPools + choice);
        const int32_t share = std::min(seats * vote.U8At(aldermanvote::kSeatShare) / vote.U8At(aldermanvote::kSeatsHeld), 255 - tally - pool);
        vote.SetU8At(aldermanvote::kPools + choice, AddToVoteByte(pool, std::max(share, 0)));
        vote.SetU8At(aldermanvote::kTallies + choice, AddToVoteByte(tally, weight));
        return;
    }
    vote.SetU8At(diet::kVoterMask, static_cast<uint8_t>(vote.U8At(diet::kVoterMask) & ~bit));
    if (choice < 2) {
        vote.SetU8At(diet::kTallies + choice, AddToVoteByte(vote.U8At(diet::kTallies + choice), weight));
        vote.SetU8At(diet::kPools + choice, AddToVoteByte(vote.U8At(diet::kPools + choice), seats));
    } else {
        vote.SetU8At(diet::kAbstentions, AddToVoteByte(vote.U8At(diet::kAbstentions), weight));
        vote.SetU8At(diet::kAbstentionPool, static_cast<uint8_t>(std::min(vote.U8At(diet::kAbstentionPool) + seats, 250)));
    }
}

// ---------------------------------------------------------------------------
// 66 and 67: a councillor bought or talked round.

template <class Seat> bool CheckCouncillor(const CGameState& state, const Seat& c, int32_t slot) {
    return c.seat >= 0 && c.seat < kOfficeSeats && OfficeMerchantFor(state, slot, c.merchant) && IsTown(state, c.town);
}

// The sum is the sender's to choose, but never less than the councillor's
// lowest price (his whim at its least, doubled for a seat already won) and
// never more than the merchant holds.
bool CheckBribeCouncillor(const CGameState& state, const cmd::BribeCouncillor& c, int32_t slot) {
    if (!CheckCouncillor(state, c, slot) || !OfficeMoney(c.amount)) return false;
    const CWorld& world = state.world;
    const auto merchant = static_cast<uint16_t>(c.merchant);
    const uint32_t lowest = GetCouncillorBribe(world, *world.GetTown(static_cast<uint32_t>(c.town)), merchant,
                                               static_cast<uint8_t>(c.seat), 0);
    return lowest != kNoBribe && static_cast<uint32_t>(c.amount) >= lowest &&
           c.amount <= world.GetMerchant(merchant)->cash;
}

void OnBribeCouncillor(CGameState& state, const cmd::BribeCouncillor& c) {
    BribeCouncillor(state, static_cast<uint8_t>(c.seat), static_cast<uint16_t>(c.merchant), c.amount,
                    static_cast<uint8_t>(c.town));
}

void OnWinCouncillor(CGameState& state, const cmd::WinCouncillor& c) {
    const auto merchant = static_cast<uint16_t>(c.merchant);
    CTown& town = OfficeTown(state, c.town);
    OfficeMerchant(state, merchant).LoseTownTrust(town.index);
    // A councillor another merchant has won stays with him.
    uint8_t& mark = town.councilMarks[static_cast<size_t>(c.seat)];
    if (mark >= state.world.GetMerchantCount() || mark == merchant) mark = static_cast<uint8_t>(merchant);
}

// ---------------------------------------------------------------------------
// 69 and 70: the mayor's candidacy and appointment.

bool CheckSetMayorCandidate(const CGameState& state, const cmd::SetMayorCandidate& c, int32_t slot) {
    return OfficeMerchantFor(state, slot, c.merchant);
}

void OnSetMayorCandidate(CGameState& state, const cmd::SetMayorCandidate& c) {
    OfficeMerchant(state, c.merchant).SetMayorCandidate(c.standing);
}

bool CheckAppointMayor(const CGameState& state, const cmd::AppointMayor& c, int32_t slot) {
    if (!OfficeMerchantFor(state, slot, c.merchant) || !IsTown(state, c.town)) return false;
    // A merchant's office is taken; one of the town's own residents in it
    // makes way (the mayor byte names a resident from the merchant count on).
    if (state.world.GetTown(static_cast<uint32_t>(c.town))->mayor < state.world.GetMerchantCount()) return false;
    // The simulation's own appointment of a new town's mayor asks for no
    // rank; only the host's actors may send it that way.
    if (slot == kHostSlot && c.marker == kSettleMayorMarker) return true;
    if (c.marker == kDebugMayorMarker && state.settings.debugGame == 1) return true;
    return state.world.GetMerchant(static_cast<uint16_t>(c.merchant))->GetHomeTownLevel() >= kOfficeMayorRank;
}

void OnAppointMayor(CGameState& state, const cmd::AppointMayor& c) {
    AppointMayor(state, static_cast<uint16_t>(c.merchant), static_cast<uint8_t>(c.town));
}

// ---------------------------------------------------------------------------
// 71: the treasury is the mayor's to keep. He gives it no more than he
// holds; he takes no more than it holds, and nothing while an army lies
// before the town.

bool CheckTownTreasury(const CGameState& state, const cmd::TownTreasury& c, int32_t slot) {
    if (!OfficeMerchantFor(state, slot, c.merchant) || !IsTown(state, c.town) || !OfficeMoney(c.amount)) return false;
    if (c.paying != 0 && c.paying != 1) return false;
    const auto town = static_cast<uint32_t>(c.town);
    const CTown& t = *state.world.GetTown(town);
    if (t.mayor != c.merchant) return false;
    if (c.paying == 1) return c.amount <= state.world.GetMerchant(static_cast<uint16_t>(c.merchant))->cash;
    const CTownGuard* guard = state.world.GetTownGuard(town);
    return c.amount <= t.treasury && !(guard && guard->IsSiegeActive());
}

void OnTownTreasury(CGameState& state, const cmd::TownTreasury& c) {
    CMerchant& m = OfficeMerchant(state, c.merchant);
    CTown& town = OfficeTown(state, c.town);
    const uint32_t now = state.world.tick;
    if (c.paying != 0) {
        town.AddIncome(c.amount, kOfficePaidIn, now);
        OfficePay(m, c.amount);
        return;
    }
    const int32_t amount = std::clamp(c.amount, 0, std::max(town.treasury, 0));
    town.AddIncome(amount, kOfficeTakenOut, now);
    AddSaturated(m.cash, amount);
    AddSaturated(m.accounts[kAccOtherIncome], amount);
}

// ---------------------------------------------------------------------------
// 72: a proposal on the town's taxes, levy, walls or guards: the council
// votes on it in session; a town without one decides at once.

bool CheckTaxProposal(const CGameState& state, const cmd::TaxProposal& c, int32_t slot) {
    const uint8_t town = c.town;
    if (!IsTown(state, town) || !OfficePlannedTick(state, c.tick) || !OfficeMoney(c.amount)) return false;
    // No town taxes above a fifth, nor levies more than the hall's box takes.
    if (c.rate > kOfficeMostTaxRate || c.amount > kOfficeMostExtraTax) return false;
    const uint8_t by = c.proposer;
    // The town's own proposals come from the host's actors.
    if (by == kTownOwner) return slot == kHostSlot;
    if (!OfficeMerchantFor(state, slot, by)) return false;
    // A town without council follows its mayor alone; in a council town
    // any councillor may bring a matter before it.
    const CTown& t = *state.world.GetTown(town);
    if (FlagByte(t) < kOfficeCouncilFrom) return t.mayor == by;
    return state.world.GetMerchant(by)->townRank[town] >= kOfficeCouncillorRank;
}

void OnTaxProposal(CGameState& state, const cmd::TaxProposal& c) {
    const uint8_t town = c.town, kind = c.kind;
    CTown& t = OfficeTown(state, town);
    if (FlagByte(t) < kOfficeCouncilFrom) {
        if (kind == kOfficeLevyKind) {
            if (CEvent* ev = state.events.Schedule(state.world.tick + 1)) {
                ev->type = EREIGNIS_BESONDERESTEUER;
                ev->params = {};
                ev->SetI32At(speciallevy::kAmount, c.amount);
                ev->SetU8At(speciallevy::kTown, town);
            }
        } else if (kind == kOfficeTaxKind) {
            t.SetTaxRate(c.rate);
        }
        return;
    }
    uint32_t tick = static_cast<uint32_t>(c.tick);
    state.events.FindFreeMeetingDay(tick, town);
    CEvent* ev = state.events.Schedule(tick);
    if (!ev) return;
    ev->type = EREIGNIS_STADTRATSSITZUNG;
    ev->params = {};
    ev->SetI32At(councilvote::kAmount, c.amount);
    ev->SetU8At(councilvote::kTown, town);
    ev->SetU8At(councilvote::kSubject, kind);
    ev->SetU8At(councilvote::kProposedRate, c.rate);
    ev->SetU8At(councilvote::kWallPressing, c.wallPressing);
    ev->SetU8At(councilvote::kProposer, c.proposer);
}

// ---------------------------------------------------------------------------
// 73: a human merchant's vote in today's council session, once.

bool CheckCouncilVote(const CGameState& state, const cmd::CouncilVote& c, int32_t slot) {
    if (!OfficeMerchantFor(state, slot, c.merchant) || !IsTown(state, c.town)) return false;
    uint16_t index = kNoEvent;
    bool pending = false;
    state.events.FindCouncilSessionToday(index, pending, static_cast<uint8_t>(c.town), static_cast<uint32_t>(c.merchant),
                                         state.world, state.world.tick);
    return index != kNoEvent && pending;
}

void OnCouncilVote(CGameState& state, const cmd::CouncilVote& c) {
    const auto merchant = static_cast<uint32_t>(c.merchant);
    const auto town = static_cast<uint8_t>(c.town);
    uint16_t index = kNoEvent;
    bool pending = false;
    state.events.FindCouncilSessionToday(index, pending, town, merchant, state.world, state.world.tick);
    CEvent& session = *state.events.GetEvent(index);
    const uint8_t rank = state.world.GetMerchant(static_cast<uint16_t>(merchant))->townRank[town];
    const int32_t weight = rank < 5 ? 1 : rank < 7 ? 2 : 3;
    const size_t own = c.choice == 0 ? councilvote::kYes : c.choice == 1 ? councilvote::kNo : councilvote::kAbstentions;
    const size_t councillors = c.choice == 0 ? councilvote::kYesToCome : c.choice == 1 ? councilvote::kNoToCome : councilvote::kAbstentions;
    session.SetU8At(own, AddToVoteByte(session.U8At(own), weight));
    session.SetU8At(councilvote::kVoterMask,
                    static_cast<uint8_t>(session.U8At(councilvote::kVoterMask) & ~HumanVoterBit(state.world, merchant)));
    for (uint8_t mark : OfficeTown(state, town).councilMarks)
        if (mark == merchant) session.SetU8At(councillors, AddToVoteByte(session.U8At(councillors), 1));
}

// ---------------------------------------------------------------------------
// 74: the alderman calls the diet on a grievance, or drops it.

const CEvent* OpenGrievance(const CGameState& state, int32_t index) {
    if (index < 0) return nullptr;
    const CEvent* ev = state.events.GetEvent(static_cast<uint32_t>(index));
    if (!ev || ev->type != EREIGNIS_HANSETAGGRUND || ev->U32At(grievance::kStart) == 0) return nullptr;
    // Only a record still waiting in the queue.
    bool pending = false;
    state.events.WalkPending([&](uint16_t i, const CEvent&) { return pending = i == index; });
    return pending ? ev : nullptr;
}

bool CheckLeagueVote(const CGameState& state, const cmd::LeagueVote& c, int32_t slot) {
    if (!OpenGrievance(state, c.grievance) || !OfficePlannedTick(state, c.tick)) return false;
    // The motion is one byte; nothing may stand above it.
    if (c.motion < 0 || c.motion > kOfficeDropReason) return false;
    const uint8_t alderman = state.world.aldermanMerchant;
    // Without an alderman only the league itself (the host) decides.
    if (!IsMerchant(state, alderman)) return slot == kHostSlot;
    return SenderActsFor(state, slot, alderman);
}

void OnLeagueVote(CGameState& state, const cmd::LeagueVote& c) {
    CWorld& world = state.world;
    CEvent& reason = *state.events.GetEvent(static_cast<uint32_t>(c.grievance));
    const auto choice = static_cast<uint8_t>(c.motion);
    CMerchant* alderman = world.GetMerchant(world.aldermanMerchant);
    if (choice == kOfficeDropReason) {
        const uint8_t kind = reason.U8At(grievance::kKind);
        if (reason.U8At(grievance::kMotion) != kOfficeDropReason && kind != kOfficeFreeDropKindA &&
            kind != kOfficeFreeDropKindB && alderman && alderman->IsHuman())
            alderman->LoseLeagueReputation(world);
        reason.SetU32At(grievance::kStart, 0);
        return;
    }
    const uint32_t soonest = world.tick + kOfficeDietNotice;
    const uint32_t due = std::max(static_cast<uint32_t>(c.tick), soonest) & ~(kTicksPerDay - 1);
    const uint8_t seat = world.aldermanTown;
    if (CEvent* ev = state.events.Schedule(due)) {
        ev->type = EREIGNIS_HANSETAG;
        ev->params = {};
        ev->SetU8At(diet::kMeetingTown, seat);
        ev->SetU8At(diet::kTown, reason.U8At(grievance::kAccused));
        ev->SetU8At(diet::kReason, reason.U8At(grievance::kKind));
        ev->SetU8At(diet::kReason + 1, reason.U8At(grievance::kMotion));
        ev->SetU8At(diet::kReason + 2, reason.U8At(grievance::kFirstParameter));
        ev->SetU8At(diet::kReason + 3, reason.U8At(grievance::kSecondParameter));
        ev->SetU8At(diet::kMotion, choice);
    }
    reason.SetU32At(grievance::kStart, 0);
    // Who calls it: the alderman, or the seat's leading councillor.
    CLetter letter;
    letter.type = kLetterDietCalled;
    letter.key = seat;
    if (alderman) {
        letter.SetU8At(8, alderman->firstNameIndex);
        letter.SetU8At(9, alderman->familyNameIndex);
        letter.SetU8At(10, alderman->GetRankValue());
    } else if (const CTown* t = world.GetTown(seat)) {
        letter.SetU8At(8, t->councilFirstName[0]);
        letter.SetU8At(9, t->councilFamilyName[0]);
        letter.SetU8At(10, t->councilRankValue[0]);
    }
    letter.SetU8At(11, reason.U8At(grievance::kAccused));
    letter.SetU16At(12, OfficeLetterDate(world, due));
    letter.SetU8At(14, static_cast<uint8_t>(reason.U8At(grievance::kKind) + 16 * choice));
    letter.SetU8At(15, reason.U8At(grievance::kKind) == 0 ? reason.U8At(grievance::kFirstParameter) : 0);
    state.letters.PostLetter(kToEveryMerchant, letter);
}

constexpr CommandEntry kTownOfficeCommands[] = {
    Handles<cmd::TakeBath, CheckTakeBath, OnTakeBath>(),
    Handles<cmd::AcceptDeliveryContract, CheckAcceptDeliveryContract, OnAcceptDeliveryContract>(),
    Handles<cmd::MoveHome, CheckMoveHome, OnMoveHome>(),
    Handles<cmd::AldermanElectionVote, CheckAldermanElectionVote, OnAldermanElectionVote>(),
    Handles<cmd::BribeCouncillor, CheckBribeCouncillor, OnBribeCouncillor>(),
    Handles<cmd::WinCouncillor, CheckCouncillor<cmd::WinCouncillor>, OnWinCouncillor>(),
    Handles<cmd::SetMayorCandidate, CheckSetMayorCandidate, OnSetMayorCandidate>(),
    Handles<cmd::AppointMayor, CheckAppointMayor, OnAppointMayor>(),
    Handles<cmd::TownTreasury, CheckTownTreasury, OnTownTreasury>(),
    Handles<cmd::TaxProposal, CheckTaxProposal, OnTaxProposal>(),
    Handles<cmd::CouncilVote, CheckCouncilVote, OnCouncilVote>(),
    Handles<cmd::LeagueVote, CheckLeagueVote, OnLeagueVote>(),
};

} // namespace

void MoveHome(CGameState& state, uint16_t merchant, uint8_t town, int32_t cost) {
    CWorld& world = state.world;
    CMerchant* m = world.GetMerchant(merchant);
    if (!m || !world.GetTown(town)) return;
    const uint8_t old = m->homeTown;
    state.letters.PostLetter(kToGlobalList, CLetter::OfWords(kLetterHomeMoved, town, merchant, old,
                                                             m->GetRankValue()));
    m->homeTown = town;
    if (CTown* left = world.GetTown(old); left && left->mayor == merchant && (left->situation & kOfficeMayorKinds)) {
        left->mayor = kOfficeNobody;
        left->councilRank[0] = kOfficeVacantMayorRank;
        UpdateCareerRank(state, merchant, old);
    }
    OfficePay(*m, cost);
    // The prince's goodwill follows the towns the human merchants live in.
    if (m->IsHuman()) {
        OnResidentChange(state, old, 0);
        OnResidentChange(state, town, 1);
    }
    if (world.aldermanMerchant == merchant && world.aldermanTown == old) world.aldermanTown = town;
}

void AppointMayor(CGameState& state, uint16_t merchant, uint8_t town) {
    if (CTown* t = state.world.GetTown(town); t && state.world.GetMerchant(merchant))
        t->mayor = static_cast<uint8_t>(merchant);
}

void BribeCouncillor(CGameState& state, uint8_t seat, uint16_t merchant, int32_t money, uint8_t town) {
    CMerchant* m = state.world.GetMerchant(merchant);
    CTown* t = state.world.GetTown(town);
    if (!m || !t || seat >= kOfficeSeats || money < 0) return;
    OfficePay(*m, money);
    m->CreditTownGift(town, money);
    t->councilMarks[seat] = static_cast<uint8_t>(merchant);
}

void RegisterTownOfficeCommands(CCommandTable& table) { table.Register(kTownOfficeCommands); }

} // namespace velmora
