// The commands that carry the world's happenings. Whatever draws a random
// number or follows one player's choice is decided on one machine, which
// sends every drawn value; every machine then schedules the same event or
// makes the same change. Apart from the wedding date and the festival, which
// a player may order, only the host sends these.

#include "rules/GameCommand.h"
#include "rules/PiratesAtSea.h"
#include "rules/SiegeTax.h"
#include "ships/Captain.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/FestivalTerms.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmora {

namespace {

using C = CGameCommand;

// Informant places are 0..19, or nobody.
constexpr uint8_t kInformantPlaces = 20;
constexpr uint8_t kNoInformant = 255;
// A spice delivery may have found no landing town.
constexpr uint8_t kSpiceNoTown = 255;
// An accusation falls due in the middle of the day after its delay.
constexpr uint32_t kAccusationDueOffset = 384;
constexpr uint8_t kMostSevereCharge = 7;
// Offsets in the accusation record of the accused and his charge, and of
// the trial's two drawn values.
constexpr size_t kAccusedAt = 8;
constexpr size_t kChargeAt = 16;
constexpr size_t kTrialDrawAt = 20;
// The wedding letter is keyed and dated for its merchant.
constexpr uint8_t kWeddingDateLetter = 51;
// The festival kind a merchant orders (offset 16 of the festival record).
constexpr uint32_t kOrderedFestival = 2;
// A league grievance falls due a day ahead at the soonest.
constexpr uint32_t kGrievanceLeadTicks = kTicksPerDay;
// Delays and spans a happening may carry: a year and a half is already
// longer than any the game draws.
constexpr int64_t kLongestHappeningDelay = 3 * kTicksPerYear / 2;

uint32_t HappeningTick(const CGameState& state) { return state.world.tick; }

bool IsHappeningTown(const CGameState& state, uint32_t town) { return town < state.world.GetTownCount(); }

bool IsHappeningMerchant(const CGameState& state, uint32_t merchant) {
    return merchant < state.world.GetMerchantCount();
}

// A pending event of the type at the index.
const CEvent* PendingEventOf(const CGameState& state, uint32_t index, uint16_t type) {
    const CEvent* ev = state.events.GetEvent(index);
    return ev && ev->type == type ? ev : nullptr;
}

// Schedules an event whose sixteen parameter bytes are given.
CEvent* ScheduleHappening(CGameState& state, uint32_t due, uint16_t type, const std::array<uint8_t, 16>& bytes) {
    CEvent* ev = state.events.Schedule(due);
    if (!ev) return nullptr;
    ev->type = type;
    ev->params = bytes;
    return ev;
}

// A due tick that lies ahead of now, but not absurdly far.
bool IsComingTick(const CGameState& state, uint32_t due) {
    return due > HappeningTick(state) && int64_t{due} - HappeningTick(state) <= kLongestHappeningDelay;
}

// ---------------------------------------------------------------------------
// 96: the wedding day the player chose; the host's machine draws nothing
// here, the answer to the candidate's letter carries it all.

uint8_t WeddingMerchant(const C& cmd) { return C::Byte(cmd.a4, 1); }

bool CheckFixWeddingDate(const CGameState& state, const C& cmd, int32_t slot) {
    const uint32_t merchant = WeddingMerchant(cmd);
    return IsHappeningMerchant(state, merchant) && SenderActsFor(state, slot, merchant) &&
           IsComingTick(state, static_cast<uint32_t>(cmd.a1)) && IsHappeningTown(state, C::Byte(cmd.a3, 2));
}

void OnFixWeddingDate(CGameState& state, const C& cmd) {
    const uint32_t day = static_cast<uint32_t>(cmd.a1) & ~0xFFu;
    std::array<uint8_t, 16> bytes{};
    const auto args = cmd.ArgBytes();
    for (size_t k = 0; k < 4; ++k) bytes[k] = static_cast<uint8_t>(day >> (8 * k));
    // The candidate's age and then her eight bytes, up to the merchant.
    std::copy(args.begin() + 4, args.begin() + 14, bytes.begin() + 4);
    ScheduleHappening(state, day, EREIGNIS_SPIELERHEIRAT, bytes);

    const uint8_t merchant = WeddingMerchant(cmd);
    CMerchant& m = *state.world.GetMerchant(merchant);
    // The broker's letters of his list can no longer be answered.
    if (m.letterHead != kNoLetter) state.letters.CloseBrokerLetters(m.letterHead);
    uint8_t dd = 0, mm = 0;
    uint16_t yy = 0;
    TicksToDate(day, &dd, &mm, &yy);
    CLetter l;
    l.type = kWeddingDateLetter;
    l.key = C::Byte(cmd.a3, 2);
    l.SetU16At(8, m.homeTown);
    l.SetU16At(10, static_cast<uint16_t>(C::Byte(cmd.a3, 0) * 256 + C::Byte(cmd.a3, 1)));
    l.SetU16At(12, static_cast<uint16_t>(dd * 256 + (mm - 1)));
    l.SetU16At(14, yy);
    state.letters.PostLetter(merchant, l);
}

// ---------------------------------------------------------------------------
// 97: a festival, ordered by a player in the market or drawn by the host
// for a computer merchant (at no cost).

bool CheckHoldFestival(const CGameState& state, const C& cmd, int32_t slot) {
    if (!IsHappeningMerchant(state, static_cast<uint32_t>(cmd.a1)) ||
        !SenderActsFor(state, slot, static_cast<uint32_t>(cmd.a1)))
        return false;
    if (!IsHappeningTown(state, static_cast<uint32_t>(cmd.a3))) return false;
    // A festival is announced at most a month ahead, never for a past day.
    const uint32_t due = static_cast<uint32_t>(cmd.a2);
    if (due < HappeningTick(state) || int64_t{due} - HappeningTick(state) > kLongestFestivalLead) return false;
    // A negative cost would pay him for his guests; a merchant in debt
    // cannot pay for a feast (his negative cash read unsigned would look
    // like a fortune). Only the host's draw for a computer merchant's feast
    // comes free; a player pays at least the town's price.
    if (cmd.a4 < 0 || cmd.a4 > kMaxCommandAmount) return false;
    if (cmd.a4 == 0) return slot == kHostSlot;
    if (cmd.a4 < FestivalCost(state.world.GetTown(static_cast<uint32_t>(cmd.a3))->population)) return false;
    return state.world.GetMerchant(static_cast<uint16_t>(cmd.a1))->cash >= cmd.a4;
}

void OnHoldFestival(CGameState& state, const C& cmd) {
    std::array<uint8_t, 16> bytes{};
    auto put32 = [&](size_t at, uint32_t v) {
        for (size_t k = 0; k < 4; ++k) bytes[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    put32(0, static_cast<uint32_t>(cmd.a1));
    put32(4, static_cast<uint32_t>(cmd.a3));
    put32(8, kOrderedFestival);
    ScheduleHappening(state, static_cast<uint32_t>(cmd.a2), EREIGNIS_STADTFEST, bytes);
    CMerchant& m = *state.world.GetMerchant(static_cast<uint16_t>(cmd.a1));
    m.cash -= cmd.a4;
    m.accounts[kAccOtherPayments] += cmd.a4;
}

// ---------------------------------------------------------------------------
// 100: thieves at an office; six goods (255 none), the merchant, the town,
// six amounts and the delay.

bool CheckScheduleBurglary(const CGameState& state, const C& cmd, int32_t) {
    const auto b = cmd.ArgBytes();
    if (!IsHappeningMerchant(state, b[6]) || !IsHappeningTown(state, b[7])) return false;
    if (!state.world.FindKontor(b[6], b[7])) return false;
    uint32_t seen = 0;
    for (size_t k = 0; k < 6; ++k) {
        if (b[k] == 255) continue;
        if (b[k] >= kGoodsCount || (seen & (1u << b[k]))) return false;
        seen |= 1u << b[k];
    }
    return seen != 0;
}

void OnScheduleBurglary(CGameState& state, const C& cmd) {
    ScheduleHappening(state, HappeningTick(state) + C::Hi(cmd.a4), EREIGNIS_NORMALEINBRUCH, cmd.ArgBytes());
}

// ---------------------------------------------------------------------------
// 121: the informants' taverns, eight (town, place) pairs.

bool CheckSetFeaturedGoods(const CGameState& state, const C& cmd, int32_t) {
    const auto b = cmd.ArgBytes();
    uint64_t named = 0;
    for (size_t k = 0; k < 16; k += 2) {
        const uint8_t town = b[k], place = b[k + 1];
        if (!IsHappeningTown(state, town)) continue;
        // One man per tavern and one word per town in a command.
        if ((place >= kInformantPlaces && place != kNoInformant) || (named & (uint64_t{1} << town))) return false;
        named |= uint64_t{1} << town;
    }
    return named != 0;
}

void OnSetFeaturedGoods(CGameState& state, const C& cmd) {
    const auto b = cmd.ArgBytes();
    for (size_t k = 0; k < 16; k += 2)
        if (CTown* t = state.world.GetTown(b[k])) t->informantTown = b[k + 1];
}

// ---------------------------------------------------------------------------
// 122: a traveller waiting in a tavern.

bool CheckAddTraveller(const CGameState& state, const C& cmd, int32_t) {
    return IsHappeningTown(state, static_cast<uint32_t>(cmd.a1)) &&
           IsHappeningTown(state, static_cast<uint32_t>(cmd.a2)) && cmd.a1 != cmd.a2;
}

void OnAddTraveller(CGameState& state, const C& cmd) {
    CTown& t = *state.world.GetTown(static_cast<uint32_t>(cmd.a1));
    // One who is already on his way with a merchant is not replaced.
    if (t.traveller > 0 && t.traveller < state.world.GetMerchantCount()) return;
    t.traveller = 255;
    t.travellerTick = static_cast<uint32_t>(cmd.a3);
    t.travellerFare = C::Lo(cmd.a4);
    t.travellerTown = C::Byte(cmd.a2, 0);
}

// ---------------------------------------------------------------------------
// 123: one of the money lender's six entries.

uint32_t CreditEntry(const C& cmd) { return (static_cast<uint32_t>(cmd.a4) >> 8) & 7u; }

bool CheckSetCreditOffer(const CGameState& state, const C& cmd, int32_t) {
    return IsHappeningTown(state, C::Byte(cmd.a4, 0)) && CreditEntry(cmd) < 6;
}

void OnSetCreditOffer(CGameState& state, const C& cmd) {
    CTown& t = *state.world.GetTown(C::Byte(cmd.a4, 0));
    const uint32_t e = CreditEntry(cmd);
    LenderSlot& slot = e < 3 ? t.creditOffers[e] : t.borrowerRequests[e - 3];
    const auto b = cmd.ArgBytes();
    std::copy(b.begin(), b.begin() + 6, slot.bytes.begin());
}

// ---------------------------------------------------------------------------
// 124 and 125: plague and fire, with the bytes the host drew.

bool CheckStartPlague(const CGameState& state, const C& cmd, int32_t) {
    return C::Lo(cmd.a4) < kDaysPerYear && IsHappeningTown(state, C::Hi(cmd.a4));
}

void OnStartPlague(CGameState& state, const C& cmd) {
    const CWorld& world = state.world;
    const uint16_t day = C::Lo(cmd.a4);
    // A day already past this year means the next day's start.
    const uint32_t due = day < world.dayOfYear ? (HappeningTick(state) | 0xFFu) + 1
                                               : (uint32_t{world.year} * kDaysPerYear + day) * kTicksPerDay;
    ScheduleHappening(state, due, EREIGNIS_SEUCHEINDERSTADT, cmd.ArgBytes());
}

bool CheckStartFire(const CGameState& state, const C& cmd, int32_t) {
    const CTown* t = state.world.GetTown(C::Byte(cmd.a3, 2));
    if (!t || C::Byte(cmd.a3, 0) >= t->grid.rows || C::Byte(cmd.a3, 1) >= t->grid.cols) return false;
    const uint32_t due = static_cast<uint32_t>(cmd.a1);
    return due <= HappeningTick(state) || int64_t{due} - HappeningTick(state) <= kLongestHappeningDelay;
}

void OnStartFire(CGameState& state, const C& cmd) {
    ScheduleHappening(state, std::max(HappeningTick(state), static_cast<uint32_t>(cmd.a1)), EREIGNIS_FEUERINDERSTADT,
                      cmd.ArgBytes());
}

// ---------------------------------------------------------------------------
// 127: ice closes up to three towns until the thaw.

bool CheckFreezeTowns(const CGameState& state, const C& cmd, int32_t) {
    if (!IsComingTick(state, static_cast<uint32_t>(cmd.a4))) return false;
    return IsHappeningTown(state, static_cast<uint32_t>(cmd.a1)) ||
           IsHappeningTown(state, static_cast<uint32_t>(cmd.a2)) ||
           IsHappeningTown(state, static_cast<uint32_t>(cmd.a3));
}

void OnFreezeTowns(CGameState& state, const C& cmd) {
    for (int32_t town : {cmd.a1, cmd.a2, cmd.a3}) {
        CTown* t = state.world.GetTown(static_cast<uint32_t>(town));
        if (!t) continue;
        t->situation |= TownSituation::kIce;
        std::array<uint8_t, 16> bytes{};
        bytes[0] = static_cast<uint8_t>(town);
        ScheduleHappening(state, static_cast<uint32_t>(cmd.a4), EREIGNIS_EISFELDENDE, bytes);
    }
}

// ---------------------------------------------------------------------------
// 128 and 129: accusations and the two values drawn for the trial. The
// trial names its accusation by the record's index, so the values land in
// that accusation and in no other record.

bool CheckSetAccusationDraw(const CGameState& state, const C& cmd, int32_t) {
    return cmd.a1 >= 0 && PendingEventOf(state, static_cast<uint32_t>(cmd.a1), EREIGNIS_ANKLAGE) != nullptr;
}

void OnSetAccusationDraw(CGameState& state, const C& cmd) {
    CEvent& ev = *state.events.GetEvent(static_cast<uint32_t>(cmd.a1));
    ev.SetU16At(kTrialDrawAt, C::Lo(cmd.a2));
    ev.SetU16At(kTrialDrawAt + 2, C::Lo(cmd.a3));
}

bool CheckAccuse(const CGameState& state, const C& cmd, int32_t) {
    if (!IsHappeningMerchant(state, static_cast<uint32_t>(cmd.a1))) return false;
    if (cmd.a3 < 0 || cmd.a3 > kLongestHappeningDelay) return false;
    return IsHappeningTown(state, C::Byte(cmd.a4, 0));
}

void OnAccuse(CGameState& state, const C& cmd) {
    const CMerchant& accused = *state.world.GetMerchant(static_cast<uint16_t>(cmd.a1));
    const uint32_t now = HappeningTick(state);
    std::array<uint8_t, 16> bytes{};
    bytes[kAccusedAt - 8] = C::Byte(cmd.a1, 0);
    bytes[1] = C::Byte(cmd.a4, 0);
    bytes[2] = 0;
    bytes[3] = accused.homeTown;
    for (size_t k = 0; k < 4; ++k) bytes[4 + k] = static_cast<uint8_t>(now >> (8 * k));
    bytes[kChargeAt - 8] = std::min(C::Byte(cmd.a2, 0), kMostSevereCharge);
    const uint32_t due = ((static_cast<uint32_t>(cmd.a3) + now) & ~0xFFu) + kAccusationDueOffset;
    ScheduleHappening(state, due, EREIGNIS_ANKLAGE, bytes);
}

// ---------------------------------------------------------------------------
// 130: a pirate a mission asks for, near a ship at sea or at the default
// point; its identity goes into a variable of the mission.

bool CheckSpawnMissionPirate(const CGameState& state, const C& cmd, int32_t) {
    if (!PendingEventOf(state, C::Lo(cmd.a2), EREIGNIS_MISSION)) return false;
    const CShip* near = state.ships.GetShip(C::Lo(cmd.a1));
    // A ship lying in a port or in a yard has no sea around it.
    return !near || !near->IsUsed() || near->state == kShipAtSea || near->state == kShipAtSeaHeld;
}

void OnSpawnMissionPirate(CGameState& state, const C& cmd) {
    const CShip* near = state.ships.GetShip(C::Lo(cmd.a1));
    const uint16_t nearIndex = near && near->IsUsed() ? C::Lo(cmd.a1) : kNoIndex;
    const uint16_t pirate = SpawnPirate(state, nearIndex, C::Byte(cmd.a2, 3));
    CShip* s = state.ships.GetShip(pirate);
    int32_t identity = -2;
    if (s) {
        if (CCaptain* c = state.ships.GetPerson(s->captain)) {
            c->firstName = C::Byte(cmd.a1, 2);
            c->familyName = C::Byte(cmd.a1, 3);
        }
        if (IsHappeningTown(state, C::Byte(cmd.a3, 0))) s->SetPirateHomeTown(state.world, C::Byte(cmd.a3, 0));
        s->autoFlags |= 0x80;
        identity = static_cast<int32_t>((static_cast<uint32_t>(C::Byte(cmd.a1, 2)) << 24) |
                                        (static_cast<uint32_t>(C::Byte(cmd.a1, 3)) << 16)) +
                   s->captain;
    }
    std::vector<int32_t>* vars = state.events.MissionVariables(C::Lo(cmd.a2));
    const uint8_t v = C::Byte(cmd.a2, 2);
    if (vars && v < vars->size()) (*vars)[v] = identity;
}

// ---------------------------------------------------------------------------
// 131 and 132: the pepper ship's next landing and a grievance for the
// league's diet.

bool CheckSchedulePepper(const CGameState& state, const C& cmd, int32_t) {
    const uint8_t town = C::Byte(cmd.a3, 0);
    return IsComingTick(state, static_cast<uint32_t>(cmd.a1)) && SaneAmount(cmd.a2) &&
           (IsHappeningTown(state, town) || town == kSpiceNoTown);
}

void OnSchedulePepper(CGameState& state, const C& cmd) {
    std::array<uint8_t, 16> bytes{};
    for (size_t k = 0; k < 4; ++k) {
        bytes[k] = C::Byte(cmd.a1, static_cast<int>(k));
        bytes[4 + k] = C::Byte(cmd.a2, static_cast<int>(k));
    }
    bytes[8] = C::Byte(cmd.a3, 0);
    ScheduleHappening(state, static_cast<uint32_t>(cmd.a1), EREIGNIS_PFEFFER, bytes);
}

bool CheckScheduleLeagueReason(const CGameState& state, const C& cmd, int32_t) {
    const uint32_t due = static_cast<uint32_t>(cmd.a1);
    if (due > HappeningTick(state) && int64_t{due} - HappeningTick(state) > kLongestHappeningDelay) return false;
    return IsHappeningTown(state, C::Byte(cmd.a2, 0)) && IsHappeningTown(state, C::Byte(cmd.a3, 3));
}

void OnScheduleLeagueReason(CGameState& state, const C& cmd) {
    const uint32_t now = HappeningTick(state);
    const auto args = cmd.ArgBytes();
    std::array<uint8_t, 16> bytes{};
    for (size_t k = 0; k < 4; ++k) bytes[k] = static_cast<uint8_t>(now >> (8 * k));
    std::copy(args.begin() + 8, args.begin() + 14, bytes.begin() + 4); // a3 and the low half of a4
    std::copy(args.begin() + 4, args.begin() + 8, bytes.begin() + 10); // the four bytes of a2
    ScheduleHappening(state, std::max(static_cast<uint32_t>(cmd.a1), now + kGrievanceLeadTicks),
                      EREIGNIS_HANSETAGGRUND, bytes);
}

// ---------------------------------------------------------------------------
// 143: the tax after a siege.

bool CheckLevySiegeTax(const CGameState& state, const C& cmd, int32_t) {
    return IsHappeningTown(state, C::Byte(cmd.a4, 0));
}

void OnLevySiegeTax(CGameState& state, const C& cmd) {
    LevySiegeTax(state, C::Byte(cmd.a4, 0), cmd.a1, {C::Lo(cmd.a3), C::Lo(cmd.a2), C::Hi(cmd.a2), C::Hi(cmd.a3)});
}

constexpr CommandEntry kHappeningCommands[] = {
    {kFixWeddingDate, CommandOrigin::Player, CheckFixWeddingDate, OnFixWeddingDate},
    {kHoldFestival, CommandOrigin::Player, CheckHoldFestival, OnHoldFestival},
    {kScheduleBurglary, CommandOrigin::Host, CheckScheduleBurglary, OnScheduleBurglary},
    {kSetFeaturedGoods, CommandOrigin::Host, CheckSetFeaturedGoods, OnSetFeaturedGoods},
    {kAddTraveller, CommandOrigin::Host, CheckAddTraveller, OnAddTraveller},
    {kSetCreditOffer, CommandOrigin::Host, CheckSetCreditOffer, OnSetCreditOffer},
    {kStartPlague, CommandOrigin::Host, CheckStartPlague, OnStartPlague},
    {kStartFire, CommandOrigin::Host, CheckStartFire, OnStartFire},
    {kFreezeTowns, CommandOrigin::Host, CheckFreezeTowns, OnFreezeTowns},
    {kSetAccusationDraw, CommandOrigin::Host, CheckSetAccusationDraw, OnSetAccusationDraw},
    {kAccuse, CommandOrigin::Host, CheckAccuse, OnAccuse},
    {kSpawnMissionPirate, CommandOrigin::Host, CheckSpawnMissionPirate, OnSpawnMissionPirate},
    {kSchedulePepper, CommandOrigin::Host, CheckSchedulePepper, OnSchedulePepper},
    {kScheduleLeagueReason, CommandOrigin::Host, CheckScheduleLeagueReason, OnScheduleLeagueReason},
    {kLevySiegeTax, CommandOrigin::Host, CheckLevySiegeTax, OnLevySiegeTax},
};

} // namespace

void RegisterHappeningCommands(CCommandTable& table) { table.Register(kHappeningCommands); }

} // namespace velmora
