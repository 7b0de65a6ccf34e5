/*
 * Carries an accusation record through two runs of one handler. The first tells a human accused,
 * fixes the court's date and takes two random draws, which in a network game come from the host by
 * command. The second counts bribed councillors, acquits or convicts with the help of those draws,
 * lowers esteem and picks the penalty from a table by kind of offence. A money fine or a ban
 * reuses the same record under another event type, while an acquittal or a fine in goods ends it.
 */
#include "rules/Trials.h"

#include "common/Goods.h"
#include "rules/Burglary.h"
#include "rules/EventDispatch.h"
#include "rules/HappeningCommands.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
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

// What a conviction for each kind of offence costs: the penalty figure p
// (b mod `spread` + `base`, or for a ban (b AND 7) + 10 weeks) and the towns
// whose esteem for him falls.
struct TrialSentence {
    // The modulus for the draw, so it must not be 0: p runs from base to base + spread - 1, and 21
    // with 30 gives 30 to 50. The ban row's spread is not read, since TryAccused masks the draw
    // with 7 instead.
    uint16_t spread;
    uint16_t base;
    bool courtTown;
    bool secondTown;
    bool homeTown;
};

// Rows are picked by the offence kind itself, so their order is fixed. OnAnklage drops kinds past
// the end before the table is read.
constexpr std::array<TrialSentence, trial::kKindCount> kTrialSentences = {{
    {11, 10, true, true, false},   // 0
    {21, 30, true, false, false},  // 1
    {7, 2, true, false, false},    // 2
    {21, 60, true, true, false},   // 3
    {21, 60, true, false, false},  // 4
    {7, 2, false, false, false},   // 5
    {7, 2, false, false, false},   // 6
    {7, 2, false, false, false},   // 7
    {21, 30, true, false, true},   // 8
    {11, 10, true, false, false},  // 9
    {11, 10, true, false, false},  // 10
    {21, 30, true, false, false},  // 11
    {21, 60, true, false, false},  // 12
    {11, 10, true, true, false},   // 13
    {21, 60, true, true, false},   // 14
    {8, 10, true, true, false},    // 15: a ban of (b AND 7) + 10 weeks
}};

void PostAccusationNotice(CGameState& state, const CEvent& ev, const CMerchant& accused) {
    const uint8_t kind = ev.U8At(trial::kKind);
    CLetter l;
    l.key = ev.U8At(trial::kCourtTown);
    // These four kinds use a letter type that holds names and kind as 16-bit words; the other type
    // packs them into single bytes from 8 on.
    if (kind >= 5 && kind <= 8) {
        l.type = kLetterAccusationText;
        l.SetU16At(8, accused.firstNameIndex);
        l.SetU16At(10, accused.familyNameIndex);
        l.SetU16At(12, kind);
    } else {
        l.type = kLetterAccusation;
        l.SetU8At(8, accused.firstNameIndex);
        l.SetU8At(9, accused.familyNameIndex);
        l.SetU8At(10, kind);
        const bool namesCourt = kind == 2 || (kind >= 9 && kind <= 12);
        l.SetU8At(11, ev.U8At(namesCourt ? trial::kCourtTown : trial::kSecondTown));
        // Bytes 12 and 13 serve either the plaintiff's two names or one 16-bit value, never both.
        // Kinds 0, 1 and 4 leave them unset.
        if (kind == trial::kKindBurglary) {
            const CMerchant* plaintiff = state.world.GetMerchant(ev.U8At(trial::kPlaintiff));
            l.SetU8At(12, plaintiff ? plaintiff->firstNameIndex : 0);
            l.SetU8At(13, plaintiff ? plaintiff->familyNameIndex : 0);
        } else if (kind > 1 && kind != 4) {
            l.SetU16At(12, ev.U16At(trial::kValue));
        }
    }
    state.letters.PostLetter(ev.U8At(trial::kAccused), l);
}

bool AnnounceAccusation(CGameState& state, uint16_t index, CEvent& ev, const CMerchant& accused) {
    // The stage moves on first, so that the next run of this record goes to TryAccused rather than
    // announcing again.
    ev.SetU8At(trial::kStage, trial::kAwaitingTrial);
    const uint8_t court = ev.U8At(trial::kCourtTown);
    if (accused.IsHuman()) {
        PostAccusationNotice(state, ev, accused);
        GameView().InterruptForEvent(ev.U8At(trial::kAccused), 1, 0, court, trial::kAnnouncedNews, court);
    }
    if (state.seat.IsNetwork()) {
        // The host's draws reach every machine in its command; until then
        // both stand at their pending value.
        if (state.seat.IsHost()) {
            // Only the host draws, and the command names the record by its index. While the draws
            // are still pending, 0xFFFF lies above kOneBribeLimit, so a single bribe would not
            // acquit.
            const int32_t a = state.rand.Next();
            const int32_t b = state.rand.Next();
            state.outbox.push_back(ToCommand(
                cmd::SetAccusationDraw{index, static_cast<uint32_t>(a), static_cast<uint32_t>(b)}));
        }
        ev.SetU16At(trial::kDrawA, trial::kDrawPending);
        ev.SetU16At(trial::kDrawB, trial::kDrawPending);
    } else {
        const int a = state.rand.Next();
        ev.SetU16At(trial::kDrawA, static_cast<uint16_t>(a));
        ev.SetU16At(trial::kDrawB, static_cast<uint16_t>(state.rand.Next()));
    }
    // The court sits 8 to 15 days later, in the second half of a day.
    const uint32_t due = ev.dueTick + ((ev.dueTick & 7) + 8) * kTicksPerDay;
    ev.dueTick = due | 0x80;
    return true;
}

// Councillors of the town bribed by the accused; their bribes are spent.
int SpendCouncilBribes(CTown* town, uint8_t accused) {
    if (!town) return 0;
    int found = 0;
    for (uint8_t& mark : town->councilMarks)
        if (mark == accused) {
            mark = trial::kNoMark;
            ++found;
        }
    return found;
}

void PostTrialAcquittal(CGameState& state, const CEvent& ev) {
    const uint8_t kind = ev.U8At(trial::kKind);
    CLetter l;
    l.type = kLetterAcquitted;
    l.key = ev.U8At(trial::kCourtTown);
    l.SetU16At(8, MerchantNameWord(state, ev.U8At(trial::kAccused)));
    l.SetU16At(10, kind == trial::kKindBurglary ? MerchantNameWord(state, ev.U8At(trial::kPlaintiff)) : 0);
    l.SetU16At(12, ev.U8At(trial::kSecondTown));
    // Kinds from 9 up are all sent as 2, lower ones as they are: 12 becomes 2, 8 stays 8.
    l.SetU16At(14, kind >= 9 ? 2 : kind);
    state.letters.PostLetter(ev.U8At(trial::kAccused), l);
}

// The fine in goods: the good the accused's home town lacks, worth the fine
// at its base price, taken from his office in the court town when it holds
// enough. Returns the units taken (0 when the fine stays in money).
int64_t TakeFineInGoods(CGameState& state, const CEvent& ev, const CMerchant& accused, int64_t fine, uint8_t& good) {
    const CTown* home = state.world.GetTown(accused.homeTown);
    if (!home || !(home->situation & TownSituation::kShortage)) return 0;
    // The shortage flag and the good share one word; the good is a five-bit number, which can
    // exceed the valid goods and is therefore checked.
    const uint32_t g = (home->situation >> TownSituation::kShortageGoodShift) & 0x1F;
    if (!IsValidGood(static_cast<int>(g))) return 0;
    const int32_t unit = GoodTradeUnit(static_cast<int>(g));
    // The quantity is cut to whole trade units: a fine of 1000 at a base price of 3 and a unit of
    // 10 gives 333, then 330, and 33 is returned. The remainder is not charged.
    const int64_t amount =
        static_cast<int64_t>(static_cast<float>(fine) / GoodBasePrice(static_cast<int>(g))) / unit * unit;
    // A fine worth less than one unit of the good is paid in money.
    if (amount <= 0) return 0;
    CKontor* office = state.world.FindKontor(ev.U8At(trial::kAccused), ev.U8At(trial::kCourtTown), false);
    // The goods are taken whole or not at all; an office that holds too little leaves the fine in
    // money and `good` untouched.
    if (!office || office->stock[g] < amount) return 0;
    office->stock[g] = static_cast<int32_t>(office->stock[g] - amount);
    good = static_cast<uint8_t>(g);
    return amount / unit;
}

void PostTrialVerdict(CGameState& state, const CEvent& ev, const CMerchant& accused, uint8_t stage, int64_t fine,
                 uint8_t good, int64_t units, uint16_t p) {
    const uint8_t kind = ev.U8At(trial::kKind);
    const CMerchant* plaintiff = state.world.GetMerchant(ev.U8At(trial::kPlaintiff));
    CLetter l;
    l.type = kLetterVerdict;
    l.key = ev.U8At(trial::kCourtTown);
    l.SetU8At(8, static_cast<uint8_t>(stage - 1));
    switch (stage) {
    // Sent in steps of 500 so that it fits 16 bits: the highest fine, 32750000, becomes 65500.
    case trial::kAwaitingTrial: l.SetU16At(10, static_cast<uint16_t>(fine / trial::kFineStep)); break;
    case trial::kFinedInGoods:
        l.SetU8At(10, good);
        // The letter has one byte for the units; more than it holds shows as
        // its largest value.
        l.SetU8At(11, static_cast<uint8_t>(std::min<int64_t>(units, 255)));
        break;
    default:
        l.SetU8At(10, ev.U8At(trial::kSecondTown));
        l.SetU8At(11, static_cast<uint8_t>(p));
        break;
    }
    l.SetU8At(12, kind);
    l.SetU8At(13, accused.firstNameIndex);
    l.SetU8At(14, accused.familyNameIndex);
    if (kind <= 1) {
        l.SetU8At(15, ev.U8At(trial::kSecondTown));
    } else if (kind == trial::kKindBurglary) {
        // The plaintiff's names are split over bytes 9 and 15, because the penalty fills 10 and 11
        // and the kind and the accused's names fill 12 to 14.
        l.SetU8At(9, plaintiff ? plaintiff->firstNameIndex : 0);
        l.SetU8At(15, plaintiff ? plaintiff->familyNameIndex : 0);
    }
    state.letters.PostLetter(ev.U8At(trial::kAccused), l);
}

// Judges the accused and applies the sentence; true keeps the record alive in its new form. The
// court town's bribes are spent first, and the second town's are touched only when fewer than two
// were found. If both are the same town, the second count finds nothing, as the marks are already
// cleared.
bool TryAccused(CGameState& state, CEvent& ev, CMerchant& accused) {
    CWorld& world = state.world;
    const uint8_t accusedIndex = ev.U8At(trial::kAccused);
    const uint8_t court = ev.U8At(trial::kCourtTown), second = ev.U8At(trial::kSecondTown);
    int bribes = SpendCouncilBribes(world.GetTown(court), accusedIndex);
    if (bribes < 2) bribes += SpendCouncilBribes(world.GetTown(second), accusedIndex);
    // No bribe convicts and two or more acquit. With one, a first draw of 20000 still acquits and
    // 20001 convicts.
    const bool convicted = bribes == 0 || (bribes == 1 && ev.U16At(trial::kDrawA) > trial::kOneBribeLimit);
    if (!convicted) {
        if (accused.IsHuman()) PostTrialAcquittal(state, ev);
        return false;
    }

    const uint8_t kind = ev.U8At(trial::kKind);
    const TrialSentence& s = kTrialSentences[kind];
    const uint16_t b = ev.U16At(trial::kDrawB);
    uint8_t stage = trial::kAwaitingTrial;
    uint16_t p;
    if (kind == trial::kKindBan) {
        p = static_cast<uint16_t>((b & 7) + s.base);
        stage = trial::kBanned;
    } else {
        // For burglary, with spread 21 and base 60, a draw of 100 gives 100 % 21 + 60 = 76.
        p = static_cast<uint16_t>(b % s.spread + s.base);
    }
    // Each town loses its esteem for him once, however many roles it plays.
    std::array<uint8_t, 3> towns{};
    size_t townCount = 0;
    auto lose = [&](bool listed, uint8_t town) {
        if (!listed || std::find(towns.begin(), towns.begin() + townCount, town) != towns.begin() + townCount) return;
        towns[townCount++] = town;
        accused.PenaliseAccusation(town, kind);
    };
    lose(s.courtTown, court);
    lose(s.secondTown, second);
    lose(s.homeTown, accused.homeTown);

    // Worked out for a ban as well, though the ban neither charges it nor shows it in the letter.
    int64_t fine = TrialFine(accused.companyValue, p);
    uint8_t good = 0;
    int64_t units = 0;
    if (stage == trial::kAwaitingTrial) {
        units = TakeFineInGoods(state, ev, accused, fine, good);
        if (units > 0) stage = trial::kFinedInGoods;
    }
    ev.SetU8At(trial::kStage, stage);
    if (accused.IsHuman()) {
        // The letter has to be posted before the switch below, which overwrites the record's
        // fields that it reads.
        PostTrialVerdict(state, ev, accused, stage, fine, good, units, p);
        GameView().InterruptForEvent(accusedIndex, 1, 0, court, trial::kVerdictNews, court);
    }

    switch (stage) {
    case trial::kAwaitingTrial: {
        // A debt to the town's treasury, collected like any loan.
        const uint32_t now = world.tick;
        ev.type = EREIGNIS_KREDITE;
        // The accusation's fields must not linger in the loan record; the accused and the court
        // were copied to locals earlier. The start tick below is rounded down to a multiple of
        // 256, so 1000 becomes 768.
        ev.params = {};
        ev.SetU32At(8, static_cast<uint32_t>(fine) & 0x7FFFFFFFu);
        ev.SetU32At(12, now & ~0xFFu);
        ev.SetU8At(16, 0xFF);
        ev.SetU8At(17, accusedIndex);
        ev.SetU8At(20, court);
        ev.dueTick += trial::kFineDebtDelay;
        return true;
    }
    case trial::kBanned:
        // The mask has one bit per town number, and the remainder keeps the shift inside 32 bits.
        // The record then holds the town and the merchant for the event that ends the ban, p weeks
        // on.
        accused.banMask |= 1u << (second % 32);
        ev.type = EREIGNIS_STADTSTRAFE_ENDE;
        ev.SetU32At(8, second);
        ev.SetU32At(12, accusedIndex);
        ev.dueTick += uint32_t{p} * kTicksPerWeek;
        return true;
    default: return false;
    }
}

} // namespace

int64_t TrialFine(int32_t companyValue, int64_t p) {
    // A company worth 100000 with p = 40 gives 8 steps, plus one, so 4500. The added step keeps
    // the smallest fine at 500: a value of 5000 with p = 40 divides to 0.
    const int64_t steps = std::max<int64_t>(companyValue, trial::kLeastValue) * p / trial::kValuePerStep + 1;
    return std::min(steps * trial::kFineStep, trial::kMostFine);
}

bool OnAnklage(CGameState& state, uint16_t index, CEvent& ev) {
    CWorld& world = state.world;
    CMerchant* accused = world.GetMerchant(ev.U8At(trial::kAccused));
    // The plaintiff is not required here; the letters cope with his absence by writing 0 for his
    // names.
    if (!accused || !world.GetTown(ev.U8At(trial::kCourtTown)) || !world.GetTown(ev.U8At(trial::kSecondTown))) return false;
    // An offence the court knows no sentence for (a damaged record) is
    // dropped.
    if (ev.U8At(trial::kKind) >= trial::kKindCount) return false;
    if (ev.U8At(trial::kStage) == trial::kAnnounced) return AnnounceAccusation(state, index, ev, *accused);
    return TryAccused(state, ev, *accused);
}

void RegisterTrialEvents(CEventHandlerTable& table) { table.SetHandler(EREIGNIS_ANKLAGE, OnAnklage); }

} // namespace velmora
