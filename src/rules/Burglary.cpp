/*
 * Settles two crimes against trading offices, each in a single run of its event. OnEinbrecher
 * turns the record's stored draw, the office's size and its guards into one outcome number, and
 * that number picks the ending: a trial and a letter to the victim, a loss of cash and goods, or a
 * letter of failure to the client. OnNormaleinbruch moves listed goods from the office to the
 * town's market and reports them to the owner. Both handlers return false, so their records are
 * not kept.
 */
#include "rules/Burglary.h"

#include "common/Goods.h"
#include "common/Saturating.h"
#include "rules/EventDispatch.h"
#include "rules/Trials.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmora {

namespace {

// How the burglary turns out: at most burglary::kCaughtOutcome the burglar is caught,
// above burglary::kNoOfficeOutcome he gets in.
int64_t BurglaryOutcome(const CMerchant& victim, const CKontor* office, uint16_t draw) {
    if (!office) return burglary::kNoOfficeOutcome;
    int64_t h = (int32_t{office->capacity} - burglary::kBaseCapacity) / burglary::kCapacityStep + 1;
    if (victim.IsComputer()) h = std::max(h, burglary::kComputerLeastSteps);
    // Guards and size both keep a burglar out; an office without either
    // (h = 1, no guards) gives 0: he is always caught.
    const int64_t divisor = int64_t{office->guards} + h;
    // With capacity 250, h is 2: without guards a draw of 1023 gives 1 * 1023 / 2 = 511 and the
    // burglar gets in, while one guard makes it 1023 / 3 = 341, which is neither caught nor
    // successful.
    return divisor > 0 ? (h - 1) * (draw & burglary::kDrawMask) / divisor : 0;
}

void ScheduleBurglarTrial(CGameState& state, const CEvent& ev, uint8_t client, int64_t outcome) {
    const CMerchant& accused = *state.world.GetMerchant(client);
    const uint16_t draw = ev.U16At(burglary::kDraw);
    // An outcome of 0 puts the trial 512 ticks after the burglary, the highest caught outcome of
    // 102 puts it 2144 ticks after. A null result drops the trial only; the victim's letter is
    // still posted.
    CEvent* e = state.events.Schedule(ev.dueTick + static_cast<uint32_t>((outcome + 32) * 16));
    if (!e) return;
    e->type = EREIGNIS_ANKLAGE;
    e->params = {};
    e->SetU8At(trial::kAccused, client);
    e->SetU8At(trial::kSecondTown, ev.U8At(burglary::kTown));
    e->SetU8At(trial::kPlaintiff, ev.U8At(burglary::kVictim));
    e->SetU8At(trial::kCourtTown, accused.homeTown);
    e->SetU32At(trial::kOffenceTick, ev.dueTick);
    e->SetU8At(trial::kKind, trial::kKindBurglary);
    e->SetU8At(trial::kStage, trial::kAnnounced);
    // Both trial draws come from the burglary's own draw and tick, not from a random generator:
    // 0x1234 is swapped to 0x3412 here, and the next one keeps the low 16 bits of a product.
    e->SetU16At(trial::kDrawA, static_cast<uint16_t>((draw >> 8) | (draw << 8)));
    e->SetU16At(trial::kDrawB, static_cast<uint16_t>(draw * (ev.dueTick & 0xFFFF)));
    e->SetU16At(trial::kValue, 0xFFFF);
}

uint8_t RankAtHome(const CMerchant& m) { return m.homeTown < kMaxTowns ? m.townRank[m.homeTown] : 0; }

void BurglarCaught(CGameState& state, const CEvent& ev, uint8_t client, const CKontor& office, int64_t outcome) {
    const uint8_t victim = ev.U8At(burglary::kVictim);
    ScheduleBurglarTrial(state, ev, client, outcome);
    const CMerchant& v = *state.world.GetMerchant(victim);
    const CMerchant& c = *state.world.GetMerchant(client);
    // The low byte is the rank in the home town; bit 8 tells the letter that the office had
    // guards.
    const uint16_t victimRank = static_cast<uint16_t>(RankAtHome(v) | (office.guards > 0 ? 0x100 : 0));
    const uint16_t clientRank = static_cast<uint16_t>(c.GetRankValue() * 256 + RankAtHome(c));
    state.letters.PostLetter(victim, CLetter::OfWords(kLetterBurglarCaught, ev.U8At(burglary::kTown), MerchantNameWord(state, victim),
                                                    victimRank, MerchantNameWord(state, client), clientRank));
}

// What the burglar carries off: a share of the cash and of the stocks of
// goods 0..15. A client of no merchant (an unknown burglar) takes the loot
// away with him.
void BurglarGetsIn(CGameState& state, const CEvent& ev, CKontor& office, int64_t outcome, bool clientKnown) {
    CWorld& world = state.world;
    const uint8_t client = ev.U8At(burglary::kClient), victim = ev.U8At(burglary::kVictim), town = ev.U8At(burglary::kTown);
    CMerchant& v = *world.GetMerchant(victim);

    // The cash is taken in 64 bits: a full purse times ten passes 32 bits.
    int64_t money = 0;
    if (v.cash > burglary::kLootLeastCash) {
        // An outcome of 411 has 3 in its low bits and takes 6 percent; low bits of 5 or more are
        // held at 8 percent. From 20000 in cash, 6 percent is 1200, of which a known client gets
        // 600.
        const int64_t percent = std::min<int64_t>((outcome & 7) + 3, 8);
        money = std::min<int64_t>(int64_t{v.cash} * percent / 100, burglary::kLootMost);
        v.cash -= static_cast<int32_t>(money);
        AddSaturated(v.accounts[kAccOtherPayments], money);
        if (clientKnown) world.GetMerchant(client)->AddCash(static_cast<int32_t>(money / 2), kAccOtherIncome);
    }

    CRandom goodsDraw(world.tick);
    // One draw serves all goods: each good with at least a barrel in stock reads the low five bits
    // and then shifts by two, so neighbours share bits. Goods skipped for low stock use none up.
    uint32_t v32 = goodsDraw.Next();
    uint16_t mask = 0;
    int64_t total = 0;
    for (int g = 0; g < burglary::kLootGoods; ++g) {
        const int64_t s = office.stock[g];
        if (s < kBarrelUnits) continue;
        // The share is 15 to 46 percent. For a barrel good, a stock of 10000 with low bits of 5
        // gives 20 * 100 = 2000 units, or 10 pieces of 200.
        int64_t t = ((v32 & 31) + 15) * (s / 100);
        // Load goods are taken in whole loads, each counted as ten barrels, so that the letter and
        // the stock below use one unit.
        t = IsLoadGood(g) ? (t / kLoadUnits) * 10 : t / kBarrelUnits;
        t = std::min(t, burglary::kLootPiecesMost);
        if (t > 0) {
            office.stock[g] = static_cast<int32_t>(s - t * kBarrelUnits);
            mask = static_cast<uint16_t>(mask | (1u << g));
            total += t;
        }
        v32 >>= 2;
    }

    const uint16_t name = MerchantNameWord(state, victim);
    const uint16_t pieces = static_cast<uint16_t>(std::min<int64_t>(total, 0xFFFF));
    state.letters.PostLetter(victim, CLetter::OfWords(kLetterBurgled, town, name, mask, pieces, uint16_t(money)));
    if (clientKnown)
        state.letters.PostLetter(client,
                                 CLetter::OfWords(kLetterBurglaryDone, town, name, mask, pieces, uint16_t(money / 2)));
}

} // namespace

uint16_t MerchantNameWord(const CGameState& state, uint32_t merchant) {
    const CMerchant* m = merchant < state.world.GetMerchantCount() ? state.world.GetMerchant(uint16_t(merchant)) : nullptr;
    return m ? static_cast<uint16_t>(m->firstNameIndex * 256 + m->familyNameIndex) : 0;
}

bool OnEinbrecher(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    CWorld& world = state.world;
    const uint8_t townIndex = ev.U8At(burglary::kTown), victim = ev.U8At(burglary::kVictim), client = ev.U8At(burglary::kClient);
    CTown* town = world.GetTown(townIndex);
    CMerchant* v = world.GetMerchant(victim);
    if (!town || !v || client == victim) return false;
    // Cleared before the outcome is known, so that it is reset whichever ending follows.
    town->thief = 0;

    CKontor* office = world.FindKontor(victim, townIndex, false);
    const int64_t outcome = BurglaryOutcome(*v, office, ev.U16At(burglary::kDraw));
    // A burglar no merchant hired is never caught, and no merchant hears
    // from him or shares his loot.
    const bool clientKnown = client < world.GetMerchantCount();
    if (office && outcome <= burglary::kCaughtOutcome && clientKnown) {
        BurglarCaught(state, ev, client, *office, outcome);
    } else if (office && outcome > burglary::kNoOfficeOutcome) {
        BurglarGetsIn(state, ev, *office, outcome, clientKnown);
    } else if (clientKnown) {
        CLetter l;
        l.type = kLetterBurglaryFailed;
        l.key = townIndex;
        l.SetU16At(8, v->firstNameIndex);
        l.SetU16At(10, v->familyNameIndex);
        state.letters.PostLetter(client, l);
    }
    return false;
}

bool OnNormaleinbruch(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    CWorld& world = state.world;
    const uint8_t owner = ev.U8At(theft::kOwner), townIndex = ev.U8At(theft::kTown);
    CKontor* office = world.FindKontor(owner, townIndex, false);
    CTown* town = world.GetTown(townIndex);
    if (!office || !town) return false;

    std::array<uint16_t, theft::kReported> reported;
    reported.fill(0xFFFF);
    int count = 0;
    // The loop ends at the third reported good, and entries after it take nothing from the office.
    for (int i = 0; i < theft::kEntries && count < theft::kReported; ++i) {
        const int good = ev.U8At(theft::kGoods + i);
        if (!IsValidGood(good)) continue;
        const int32_t unit = GoodTradeUnit(good);
        int64_t k = ev.U8At(theft::kAmounts + i);
        const int64_t wanted = k * unit;
        const int64_t held = office->stock[good];
        int64_t taken = wanted;
        if (held >= wanted) {
            office->stock[good] = static_cast<int32_t>(held - wanted);
        } else {
            // The thieves take what there is.
            taken = std::max<int64_t>(held, 0);
            // If 1000 units are wanted at 200 a unit and 700 are held, all 700 go to the market
            // and the letter says 3. Less than one whole unit is still moved but takes no place in
            // the letter.
            k = taken / unit;
            office->stock[good] = 0;
        }
        town->stock[good] = InMarketRange(Saturate32(int64_t{town->stock[good]} + taken));
        if (k > 0) reported[static_cast<size_t>(count++)] = static_cast<uint16_t>(good * 256 + k);
    }
    if (count == 0) return false;
    CLetter l;
    l.type = kLetterOfficeRobbed;
    l.key = townIndex;
    // Unused places keep 0xFFFF; the three words fill offsets 8 to 12, and the owner's name
    // follows at 14.
    for (int i = 0; i < theft::kReported; ++i) l.SetU16At(8 + 2 * static_cast<size_t>(i), reported[static_cast<size_t>(i)]);
    l.SetU16At(14, MerchantNameWord(state, owner));
    state.letters.PostLetter(owner, l);
    return false;
}

void RegisterBurglaryEvents(CEventHandlerTable& table) {
    table.SetHandler(EREIGNIS_EINBRECHER, OnEinbrecher);
    table.SetHandler(EREIGNIS_NORMALEINBRUCH, OnNormaleinbruch);
}

} // namespace velmora
