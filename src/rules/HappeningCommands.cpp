// The commands that carry the world's happenings. Whatever draws a random
// number or follows one player's choice is decided on one machine, which
// sends every drawn value; every machine then schedules the same event or
// makes the same change. Apart from the wedding date and the festival, which
// a player may order, only the host sends these.

#include "rules/GameCommand.h"
#include "rules/HappeningCommands.h"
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

bool CheckFixWeddingDate(const CGameState& state, const cmd::FixWeddingDate& c, int32_t slot) {
    return IsHappeningMerchant(state, c.merchant) && SenderActsFor(state, slot, c.merchant) &&
           IsComingTick(state, c.dueTick) && IsHappeningTown(state, c.town);
}

void OnFixWeddingDate(CGameState& state, const cmd::FixWeddingDate& c) {
    const uint32_t day = c.dueTick & ~0xFFu;
    // The wedding keeps the command as it came, the day put back to the
    // day's start: the candidate's age and then her eight bytes, up to the
    // merchant.
    cmd::FixWeddingDate wedding = c;
    wedding.dueTick = day;
    ScheduleHappening(state, day, EREIGNIS_SPIELERHEIRAT, ToCommand(wedding).ArgBytes());

    const uint8_t merchant = c.merchant;
    CMerchant& m = *state.world.GetMerchant(merchant);
    // The broker's letters of his list can no longer be answered.
    if (m.letterHead != kNoLetter) state.letters.CloseBrokerLetters(m.letterHead);
    uint8_t dd = 0, mm = 0;
    uint16_t yy = 0;
    TicksToDate(day, &dd, &mm, &yy);
    CLetter l;
    l.type = kWeddingDateLetter;
    l.key = c.town;
    l.SetU16At(8, m.homeTown);
    l.SetU16At(10, static_cast<uint16_t>(c.firstName * 256 + c.familyName));
    l.SetU16At(12, static_cast<uint16_t>(dd * 256 + (mm - 1)));
    l.SetU16At(14, yy);
    state.letters.PostLetter(merchant, l);
}

// ---------------------------------------------------------------------------
// 97: a festival, ordered by a player in the market or drawn by the host
// for a computer merchant (at no cost).

bool CheckHoldFestival(const CGameState& state, const cmd::HoldFestival& c, int32_t slot) {
    if (!IsHappeningMerchant(state, c.merchant) || !SenderActsFor(state, slot, c.merchant)) return false;
    if (!IsHappeningTown(state, c.town)) return false;
    // A festival is announced at most a month ahead, never for a past day.
    const uint32_t due = c.dueTick;
    if (due < HappeningTick(state) || int64_t{due} - HappeningTick(state) > kLongestFestivalLead) return false;
    // A negative cost would pay him for his guests; a merchant in debt
    // cannot pay for a feast (his negative cash read unsigned would look
    // like a fortune). Only the host's draw for a computer merchant's feast
    // comes free; a player pays at least the town's price.
    if (c.cost < 0 || c.cost > kMaxCommandAmount) return false;
    if (c.cost == 0) return slot == kHostSlot;
    if (c.cost < FestivalCost(state.world.GetTown(c.town)->population)) return false;
    return state.world.GetMerchant(static_cast<uint16_t>(c.merchant))->cash >= c.cost;
}

void OnHoldFestival(CGameState& state, const cmd::HoldFestival& c) {
    std::array<uint8_t, 16> bytes{};
    auto put32 = [&](size_t at, uint32_t v) {
        for (size_t k = 0; k < 4; ++k) bytes[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    put32(0, c.merchant);
    put32(4, c.town);
    put32(8, kOrderedFestival);
    ScheduleHappening(state, c.dueTick, EREIGNIS_STADTFEST, bytes);
    CMerchant& m = *state.world.GetMerchant(static_cast<uint16_t>(c.merchant));
    m.cash -= c.cost;
    m.accounts[kAccOtherPayments] += c.cost;
}

// ---------------------------------------------------------------------------
// 100: thieves at an office; six goods (255 none), the merchant, the town,
// six amounts and the delay.

bool CheckScheduleBurglary(const CGameState& state, const cmd::ScheduleBurglary& c, int32_t) {
    if (!IsHappeningMerchant(state, c.owner) || !IsHappeningTown(state, c.town)) return false;
    if (!state.world.FindKontor(c.owner, c.town)) return false;
    uint32_t seen = 0;
    for (uint8_t good : c.goods) {
        if (good == 255) continue;
        if (good >= kGoodsCount || (seen & (1u << good))) return false;
        seen |= 1u << good;
    }
    return seen != 0;
}

void OnScheduleBurglary(CGameState& state, const cmd::ScheduleBurglary& c) {
    ScheduleHappening(state, HappeningTick(state) + c.delay, EREIGNIS_NORMALEINBRUCH, ToCommand(c).ArgBytes());
}

// ---------------------------------------------------------------------------
// 121: the informants' taverns, eight (town, place) pairs.

bool CheckSetFeaturedGoods(const CGameState& state, const cmd::SetFeaturedGoods& c, int32_t) {
    uint64_t named = 0;
    for (size_t k = 0; k < c.kPairs; ++k) {
        const uint8_t town = c.town[k], place = c.place[k];
        if (!IsHappeningTown(state, town)) continue;
        // One man per tavern and one word per town in a command.
        if ((place >= kInformantPlaces && place != kNoInformant) || (named & (uint64_t{1} << town))) return false;
        named |= uint64_t{1} << town;
    }
    return named != 0;
}

void OnSetFeaturedGoods(CGameState& state, const cmd::SetFeaturedGoods& c) {
    for (size_t k = 0; k < c.kPairs; ++k)
        if (CTown* t = state.world.GetTown(c.town[k])) t->informantTown = c.place[k];
}

// ---------------------------------------------------------------------------
// 122: a traveller waiting in a tavern.

bool CheckAddTraveller(const CGameState& state, const cmd::AddTraveller& c, int32_t) {
    return IsHappeningTown(state, c.from) && IsHappeningTown(state, c.to) && c.from != c.to;
}

void OnAddTraveller(CGameState& state, const cmd::AddTraveller& c) {
    CTown& t = *state.world.GetTown(c.from);
    // One who is already on his way with a merchant is not replaced.
    if (t.traveller > 0 && t.traveller < state.world.GetMerchantCount()) return;
    t.traveller = 255;
    t.travellerTick = c.untilTick;
    t.travellerFare = static_cast<uint16_t>(c.fare);
    t.travellerTown = static_cast<uint8_t>(c.to);
}

// ---------------------------------------------------------------------------
// 123: one of the money lender's six entries.

bool CheckSetCreditOffer(const CGameState& state, const cmd::SetCreditOffer& c, int32_t) {
    return IsHappeningTown(state, c.town) && c.Entry() < 6;
}

void OnSetCreditOffer(CGameState& state, const cmd::SetCreditOffer& c) {
    CTown& t = *state.world.GetTown(c.town);
    const uint32_t e = c.Entry();
    LenderSlot& slot = e < 3 ? t.creditOffers[e] : t.borrowerRequests[e - 3];
    std::copy(c.bytes.begin(), c.bytes.end(), slot.bytes.begin());
}

// ---------------------------------------------------------------------------
// 124 and 125: plague and fire, with the bytes the host drew.

bool CheckStartPlague(const CGameState& state, const cmd::StartPlague& c, int32_t) {
    return c.startDay < kDaysPerYear && IsHappeningTown(state, c.town);
}

void OnStartPlague(CGameState& state, const cmd::StartPlague& c) {
    const CWorld& world = state.world;
    const uint16_t day = c.startDay;
    // A day already past this year means the next day's start.
    const uint32_t due = day < world.dayOfYear ? (HappeningTick(state) | 0xFFu) + 1
                                               : (uint32_t{world.year} * kDaysPerYear + day) * kTicksPerDay;
    ScheduleHappening(state, due, EREIGNIS_SEUCHEINDERSTADT, ToCommand(c).ArgBytes());
}

bool CheckStartFire(const CGameState& state, const cmd::StartFire& c, int32_t) {
    const CTown* t = state.world.GetTown(c.town);
    if (!t || c.row >= t->grid.rows || c.col >= t->grid.cols) return false;
    const uint32_t due = c.startTick;
    return due <= HappeningTick(state) || int64_t{due} - HappeningTick(state) <= kLongestHappeningDelay;
}

void OnStartFire(CGameState& state, const cmd::StartFire& c) {
    ScheduleHappening(state, std::max(HappeningTick(state), c.startTick), EREIGNIS_FEUERINDERSTADT,
                      ToCommand(c).ArgBytes());
}

// ---------------------------------------------------------------------------
// 127: ice closes up to three towns until the thaw.

bool CheckFreezeTowns(const CGameState& state, const cmd::FreezeTowns& c, int32_t) {
    if (!IsComingTick(state, c.thawTick)) return false;
    return std::any_of(c.towns.begin(), c.towns.end(), [&](uint32_t town) { return IsHappeningTown(state, town); });
}

void OnFreezeTowns(CGameState& state, const cmd::FreezeTowns& c) {
    for (uint32_t town : c.towns) {
        CTown* t = state.world.GetTown(town);
        if (!t) continue;
        t->situation |= TownSituation::kIce;
        std::array<uint8_t, 16> bytes{};
        bytes[0] = static_cast<uint8_t>(town);
        ScheduleHappening(state, c.thawTick, EREIGNIS_EISFELDENDE, bytes);
    }
}

// ---------------------------------------------------------------------------
// 128 and 129: accusations and the two values drawn for the trial. The
// trial names its accusation by the record's index, so the values land in
// that accusation and in no other record.

bool CheckSetAccusationDraw(const CGameState& state, const cmd::SetAccusationDraw& c, int32_t) {
    return c.accusation >= 0 && PendingEventOf(state, static_cast<uint32_t>(c.accusation), EREIGNIS_ANKLAGE) != nullptr;
}

void OnSetAccusationDraw(CGameState& state, const cmd::SetAccusationDraw& c) {
    CEvent& ev = *state.events.GetEvent(static_cast<uint32_t>(c.accusation));
    ev.SetU16At(kTrialDrawAt, static_cast<uint16_t>(c.drawA));
    ev.SetU16At(kTrialDrawAt + 2, static_cast<uint16_t>(c.drawB));
}

bool CheckAccuse(const CGameState& state, const cmd::Accuse& c, int32_t) {
    if (!IsHappeningMerchant(state, c.merchant)) return false;
    if (c.delay < 0 || c.delay > kLongestHappeningDelay) return false;
    return IsHappeningTown(state, c.town);
}

void OnAccuse(CGameState& state, const cmd::Accuse& c) {
    const CMerchant& accused = *state.world.GetMerchant(static_cast<uint16_t>(c.merchant));
    const uint32_t now = HappeningTick(state);
    std::array<uint8_t, 16> bytes{};
    bytes[kAccusedAt - 8] = static_cast<uint8_t>(c.merchant);
    bytes[1] = c.town;
    bytes[2] = 0;
    bytes[3] = accused.homeTown;
    for (size_t k = 0; k < 4; ++k) bytes[4 + k] = static_cast<uint8_t>(now >> (8 * k));
    bytes[kChargeAt - 8] = std::min(c.charge, kMostSevereCharge);
    const uint32_t due = ((static_cast<uint32_t>(c.delay) + now) & ~0xFFu) + kAccusationDueOffset;
    ScheduleHappening(state, due, EREIGNIS_ANKLAGE, bytes);
}

// ---------------------------------------------------------------------------
// 130: a pirate a mission asks for, near a ship at sea or at the default
// point; its identity goes into a variable of the mission.

bool CheckSpawnMissionPirate(const CGameState& state, const cmd::SpawnMissionPirate& c, int32_t) {
    if (!PendingEventOf(state, c.mission, EREIGNIS_MISSION)) return false;
    const CShip* near = state.ships.GetShip(c.nearShip);
    // A ship lying in a port or in a yard has no sea around it.
    return !near || !near->IsUsed() || near->state == kShipAtSea || near->state == kShipAtSeaHeld;
}

void OnSpawnMissionPirate(CGameState& state, const cmd::SpawnMissionPirate& c) {
    const CShip* near = state.ships.GetShip(c.nearShip);
    const uint16_t nearIndex = near && near->IsUsed() ? c.nearShip : kNoIndex;
    const uint16_t pirate = SpawnPirate(state, nearIndex, c.kind);
    CShip* s = state.ships.GetShip(pirate);
    int32_t identity = -2;
    if (s) {
        if (CCaptain* captain = state.ships.GetPerson(s->captain)) {
            captain->firstName = c.firstName;
            captain->familyName = c.familyName;
        }
        if (IsHappeningTown(state, c.town)) s->SetPirateHomeTown(state.world, c.town);
        s->autoFlags |= 0x80;
        identity = static_cast<int32_t>((static_cast<uint32_t>(c.firstName) << 24) |
                                        (static_cast<uint32_t>(c.familyName) << 16)) +
                   s->captain;
    }
    std::vector<int32_t>* vars = state.events.MissionVariables(c.mission);
    const uint8_t v = c.variable;
    if (vars && v < vars->size()) (*vars)[v] = identity;
}

// ---------------------------------------------------------------------------
// 131 and 132: the pepper ship's next landing and a grievance for the
// league's diet.

bool CheckSchedulePepper(const CGameState& state, const cmd::SchedulePepper& c, int32_t) {
    return IsComingTick(state, c.dueTick) && SaneAmount(c.amount) &&
           (IsHappeningTown(state, c.town) || c.town == kSpiceNoTown);
}

void OnSchedulePepper(CGameState& state, const cmd::SchedulePepper& c) {
    // The landing keeps the command's day, amount and town as they came.
    ScheduleHappening(state, c.dueTick, EREIGNIS_PFEFFER, ToCommand(c).ArgBytes());
}

bool CheckScheduleLeagueReason(const CGameState& state, const cmd::ScheduleLeagueReason& c, int32_t) {
    const uint32_t due = c.dueTick;
    if (due > HappeningTick(state) && int64_t{due} - HappeningTick(state) > kLongestHappeningDelay) return false;
    return IsHappeningTown(state, c.accusedTown) && IsHappeningTown(state, c.speakerTown);
}

void OnScheduleLeagueReason(CGameState& state, const cmd::ScheduleLeagueReason& c) {
    const uint32_t now = HappeningTick(state);
    // The event: when the grievance arose, the motion and the speaker, then
    // the accused town and the grievance.
    const std::array<uint8_t, 16> bytes = {
        static_cast<uint8_t>(now),       static_cast<uint8_t>(now >> 8), static_cast<uint8_t>(now >> 16),
        static_cast<uint8_t>(now >> 24), c.motion,                        c.speakerFirst,
        c.speakerFamily,                 c.speakerTown,                   c.standing,
        c.rank,                          c.accusedTown,                   c.kind,
        c.detailA,                       c.detailB,                       0,
        0};
    ScheduleHappening(state, std::max(c.dueTick, now + kGrievanceLeadTicks), EREIGNIS_HANSETAGGRUND, bytes);
}

// ---------------------------------------------------------------------------
// 143: the tax after a siege.

bool CheckLevySiegeTax(const CGameState& state, const cmd::LevySiegeTax& c, int32_t) {
    return IsHappeningTown(state, c.town);
}

void OnLevySiegeTax(CGameState& state, const cmd::LevySiegeTax& c) {
    LevySiegeTax(state, c.town, c.base, {c.end0, c.end1, c.end2, c.end3});
}

constexpr CommandEntry kHappeningCommands[] = {
    Handles<cmd::FixWeddingDate, CheckFixWeddingDate, OnFixWeddingDate>(),
    Handles<cmd::HoldFestival, CheckHoldFestival, OnHoldFestival>(),
    Handles<cmd::ScheduleBurglary, CheckScheduleBurglary, OnScheduleBurglary>(CommandOrigin::Host),
    Handles<cmd::SetFeaturedGoods, CheckSetFeaturedGoods, OnSetFeaturedGoods>(CommandOrigin::Host),
    Handles<cmd::AddTraveller, CheckAddTraveller, OnAddTraveller>(CommandOrigin::Host),
    Handles<cmd::SetCreditOffer, CheckSetCreditOffer, OnSetCreditOffer>(CommandOrigin::Host),
    Handles<cmd::StartPlague, CheckStartPlague, OnStartPlague>(CommandOrigin::Host),
    Handles<cmd::StartFire, CheckStartFire, OnStartFire>(CommandOrigin::Host),
    Handles<cmd::FreezeTowns, CheckFreezeTowns, OnFreezeTowns>(CommandOrigin::Host),
    Handles<cmd::SetAccusationDraw, CheckSetAccusationDraw, OnSetAccusationDraw>(CommandOrigin::Host),
    Handles<cmd::Accuse, CheckAccuse, OnAccuse>(CommandOrigin::Host),
    Handles<cmd::SpawnMissionPirate, CheckSpawnMissionPirate, OnSpawnMissionPirate>(CommandOrigin::Host),
    Handles<cmd::SchedulePepper, CheckSchedulePepper, OnSchedulePepper>(CommandOrigin::Host),
    Handles<cmd::ScheduleLeagueReason, CheckScheduleLeagueReason, OnScheduleLeagueReason>(CommandOrigin::Host),
    Handles<cmd::LevySiegeTax, CheckLevySiegeTax, OnLevySiegeTax>(CommandOrigin::Host),
};

} // namespace

void RegisterHappeningCommands(CCommandTable& table) { table.Register(kHappeningCommands); }

} // namespace velmora
