// The 21 production rules. Each rule plans its output from the workers W and
// the efficiency E, books the planned flows in the store, cuts the output to
// what the inputs allow, moves the goods and writes the day's output into the
// store's reserve slot; it also adds the output that the full workforce (the
// tally A) would make to the town's expected output, which the town's price
// thresholds read.
//
// The arithmetic is integer, in the order the rules give it; 64-bit
// intermediates keep large workforces from overflowing without changing any
// result that fits in 32 bits.
#include <algorithm>

#include "common/FloatToInt.h"
#include "common/Saturating.h"
#include "world/Business.h"
#include "world/Town.h"

namespace velmora {

namespace {

// Goods by name, as the rules use them.
enum : int {
    // These numbers index the goods arrays of both the store and the town. The weapons, 20 to 23,
    // are used by number.
    kGrain = 0, kMeat = 1, kFish = 2, kBeer = 3, kSalt = 4, kHoney = 5, kWine = 7, kCloth = 8, kSkins = 9,
    kOil = 10, kTimber = 11, kTools = 12, kLeather = 13, kWool = 14, kPitch = 15, kIron = 16, kHemp = 17,
    kPottery = 18, kBricks = 19
};

using i64 = int64_t;

// The tally's products are unsigned before the shift.
int32_t TallyShift(i64 v, int shift) { return static_cast<int32_t>(static_cast<uint32_t>(v) >> shift); }
// A stock below zero counts as empty.
int32_t Have(const CMarketGroup& s, int good) { return std::max(s.stock[good], 0); }
// x scaled by have / need, rounded up.
int32_t ScaleUp(int32_t x, int32_t have, int32_t need) {
    if (need <= 0) return x;
    if (have <= 0 || x <= 0) return 0;
    // Adding need - 1 rounds up: 10 scaled by 3 / 4 gives 33 / 4 = 8.
    return Saturate32((i64(x) * have + need - 1) / need);
}

// The working state of one rule run. A rule first books its wishes with Plan and Need, then cuts
// them to the stock, then moves goods with Take and Make, while r collects what really happened.
// Store, town and input are held by reference, so they must outlive the object.
class Rule {
public:
    Rule(const ProductionInput& in, CMarketGroup& store, CTown& town)
        : W(in.workers), E(in.efficiency), A(in.tally), in_(in), s_(store), t_(town) {}

    // The booking is added to the day's figure, so a caller who wants one business alone must zero
    // the figures first, as PlanDay does on its copy.
    void Plan(int good, int32_t amount) { AddSaturated(s_.producedToday[good], amount); }
    void Need(int good, int32_t amount) { AddSaturated(s_.consumedToday[good], amount); }
    // Sets the lower 16 bits to 1 and keeps the upper ones.
    void Short() { s_.marketHeader = (s_.marketHeader & 0xFFFF0000u) | 1u; }
    // An input whose stock is below the `need`: the business is short, the
    // other amounts shrink in proportion (rounded up) and the need becomes
    // the stock.
    template <class... Amounts>
    void CutToStock(int good, int32_t& need, Amounts&... others) {
        if (Stock(good) >= need) return;
        Short();
        const int32_t have = Stock(good);
        ((others = ScaleUp(others, have, need)), ...);
        // Must come last, because the scaling above divides by the old need. With need 20 and
        // stock 5, another amount of 100 becomes 25 and the need 5.
        need = have;
    }
    // Goes to the town even when the store is an office's.
    void Tally(int good, int32_t amount) { AddSaturated(t_.expectedOutput[good], amount); }
    // Does not stop at zero, so the rules cut the amount to the stock beforehand.
    void Take(int good, int32_t amount) {
        AddSaturated(s_.stock[good], -i64(amount));
        AddInput(good, amount);
    }
    // Takes at most what is there (the arsenal and quay floor at 0).
    void TakeFloored(int good, int32_t amount) {
        int32_t before = s_.stock[good];
        s_.stock[good] = Saturate32(std::max<i64>(i64(before) - amount, 0));
        // Counts only what was really there: 5 in stock and 8 wanted give 5. A negative stock is
        // lifted to 0 and counts as nothing.
        AddInput(good, std::max(before, 0) - s_.stock[good]);
    }
    void Make(int good, int32_t amount) {
        // The first good made takes slot 0, which CostProduction and PlanDay read as the main
        // product. The order of Make calls in a rule therefore matters.
        for (size_t i = 0; i < r.goods.size(); ++i) {
            if (r.goods[i] == -1 || r.goods[i] == good) {
                r.goods[i] = good;
                AddSaturated(r.made[i], amount);
                break;
            }
        }
        AddSaturated(s_.stock[good], amount);
        if (amount > 0) r.stockRose = true;
        // Each good has eight two-byte entries, one per day in turn: good 3 on day 13 uses entry
        // 5, at byte (24 + 5) * 2 = 58.
        const size_t at = (static_cast<size_t>(good) * 8 + (in_.day & 7)) * 2;
        const auto v = static_cast<uint16_t>(amount);
        // Stored low byte first, replacing the entry of eight days before. An output of 0 is
        // written too, which clears the old figure.
        s_.marketReserve[at] = static_cast<uint8_t>(v);
        s_.marketReserve[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    int32_t Stock(int good) const { return Have(s_, good); }
    uint32_t Flags() const { return t_.situation; }

    const int32_t W, E, A;
    const ProductionInput& in_;
    ProductionResult r;
    CMarketGroup& s_;
    CTown& t_;

private:
    void AddInput(int good, int32_t amount) {
        // Four slots suffice, since no rule takes more than four different inputs.
        for (size_t i = 0; i < r.inputGoods.size(); ++i) {
            if (r.inputGoods[i] == -1 || r.inputGoods[i] == good) {
                r.inputGoods[i] = good;
                AddSaturated(r.inputsTaken[i], amount);
                return;
            }
        }
    }
};

// Bits of the town's situation, which may be set together. Honey, grain and wine then apply each
// factor in turn, while hemp takes the first that fits.
constexpr uint32_t kWinter = 0x2, kSiege = 0x10, kBadHarvest = 0x2000, kGoodHarvest = 0x4000;

// One product made from one input at a fixed ratio (output / ratio of input),
// the output cut to what the input allows.
void SingleInput(Rule& x, int product, int input, int32_t planned, bool countAfterCut, int32_t inputPer,
                 int32_t outputPer, int32_t tally) {
    int32_t out = planned;
    // Rounded down, so 5 bricks at one timber for two need 2 timber.
    int32_t need = Saturate32(i64(out) * inputPer / outputPer);
    x.Need(input, need);
    // The flag decides whether the booked plan is the wish or what the input allows.
    if (!countAfterCut) x.Plan(product, planned);
    if (x.Stock(input) < need) {
        x.Short();
        // The ratio turned round: 3 timber give 6 bricks.
        out = Saturate32(i64(x.Stock(input)) * outputPer / inputPer);
        need = x.Stock(input);
    }
    if (countAfterCut) x.Plan(product, out);
    x.Take(input, need);
    x.Make(product, out);
    x.Tally(product, tally);
}

void WeaponSmith(Rule& x) {
    const int32_t W = x.W, E = x.E ? x.E : 1024;
    // Fifteen smiths at 1024 give 32 * 15 * 1024 >> 14 = 30 weapons a day with full inputs.
    const int32_t s = Saturate32((i64(32) * W * E) >> 14);
    const int32_t perGood[4] = {32, 40, 26, 20};
    // The plan is spread over all four weapons although one kind is made: the same fifteen smiths
    // book 7, 9, 6 and 4.
    for (int g = 0; g < 4; ++g) x.Plan(20 + g, Saturate32((i64(perGood[g]) * W * E) >> 16));
    const int inputs[4] = {kTimber, kLeather, kHemp, kTools};
    // Each weapon takes ten timber and one each of leather, hemp and tools.
    const int32_t needs[4] = {Saturate32(i64(s) * 10), s, s, s};
    float ratio = 1.0f;
    x.t_.spareByte = 0;
    for (int i = 0; i < 4; ++i) {
        x.Need(inputs[i], needs[i]);
        const int32_t have = x.s_.stock[inputs[i]];
        if (have <= 0 && needs[i] > 0) {
            ratio = 0.0f;
        } else if (have < needs[i]) {
            // The scarcest input sets the pace for all: 75 timber of 300 gives 0.25, hence 7
            // weapons out of 30.
            ratio = std::min(ratio, static_cast<float>(have) / static_cast<float>(needs[i]));
        }
        // Marks the short inputs by their place in the list: timber 1, leather 2, hemp 4, tools 8.
        if (have < needs[i]) x.t_.spareByte |= static_cast<uint8_t>(1u << i);
    }
    if (ratio < 1.0f) x.Short();
    const int32_t out = TruncSaturated(static_cast<float>(s) * ratio);
    for (int i = 0; i < 4; ++i) x.Take(inputs[i], TruncSaturated(static_cast<float>(needs[i]) * ratio));
    const int good = x.in_.weaponGood >= 20 && x.in_.weaponGood <= 23 ? x.in_.weaponGood : 20;
    x.Make(good, out);
    x.Tally(good, TallyShift(i64(32) * x.A * E, 14));
}

void Fishery(Rule& x) {
    const int32_t W = x.W, E = x.E;
    int32_t fish = Saturate32((i64(W) * E * 200 / 3) >> 10);
    // Oil depends on the fishing yield instead of the efficiency, so a town without fishing
    // grounds gets none.
    int32_t oil = Saturate32((i64(W) * x.t_.fishingYield * 27) >> 10);
    x.Plan(kFish, fish);
    x.Plan(kOil, oil);
    int32_t salt = fish / 5, hemp = fish / 10;
    x.Need(kSalt, salt);
    x.Need(kHemp, hemp);
    // The hemp cut works on amounts the salt cut has already shrunk. With 2000 fish planned, 400
    // salt and 200 hemp are needed; 200 salt in stock halve it all, and 50 hemp against the 100
    // still needed halve it again, to 500 fish.
    x.CutToStock(kSalt, salt, hemp, oil, fish);
    x.CutToStock(kHemp, hemp, salt, oil, fish);
    salt = std::min(salt, x.Stock(kSalt));
    x.Take(kSalt, salt);
    x.Take(kHemp, hemp);
    // Fish goes first so that it takes the main product's slot.
    x.Make(kFish, fish);
    if (!x.in_.townUnit || x.s_.stock[kOil] < x.t_.thresholds[kOil][2]) x.Make(kOil, oil);
    x.Tally(kFish, TallyShift(i64(x.A) * E * 200 / 3, 10));
    x.Tally(kOil, TallyShift(i64(x.A) * x.t_.fishingYield * 27, 10));
}

void Brewery(Rule& x) {
    int32_t beer = Saturate32((i64(x.E) * x.W * 47) >> 10);
    x.Plan(kBeer, beer);
    int32_t timber = beer / 10, grain = beer / 4;
    x.Need(kTimber, timber);
    x.Need(kGrain, grain);
    // A shortage recomputes the beer from the short input, then the other input from the beer. For
    // 1410 beer, 100 grain allow 400 with 40 timber; if only 30 timber are there, 300 beer with 75
    // grain remain.
    if (x.Stock(kGrain) < grain) {
        x.Short();
        beer = Saturate32(i64(x.Stock(kGrain)) * 4);
        grain = x.Stock(kGrain);
        timber = beer / 10;
    }
    if (x.Stock(kTimber) < timber) {
        x.Short();
        beer = Saturate32(i64(x.Stock(kTimber)) * 10);
        grain = beer / 4;
        timber = x.Stock(kTimber);
    }
    x.Take(kTimber, timber);
    x.Take(kGrain, grain);
    x.Make(kBeer, beer);
    x.Tally(kBeer, TallyShift(i64(x.E) * x.A * 47, 10));
}

void Workshop(Rule& x) {
    const int32_t g = Saturate32((i64(x.E) * x.W * 20) >> 10);
    x.Plan(kTools, g);
    x.Need(kTimber, g);
    x.Need(kIron, g);
    // One timber and one iron make one barrel of tools, so the smallest of the three amounts is
    // the output.
    int32_t out = std::min({g, x.Stock(kTimber), x.Stock(kIron)});
    if (out < g) x.Short();
    x.Take(kTimber, out);
    x.Take(kIron, out);
    x.Make(kTools, out);
    x.Tally(kTools, TallyShift(i64(x.E) * x.A * 20, 10));
}

void Hunters(Rule& x) {
    const i64 k = i64(x.E) * 20 / 3;
    // The added two thirds per worker make up for the fraction lost in k: 30 hunters at 1024 reach
    // exactly 200 skins, where k alone would give 199.
    int32_t skins = Saturate32((i64(k) * x.W + (2 * i64(x.W)) / 3) >> 10);
    x.Plan(kSkins, skins);
    // Rounded down, so fewer than 20 skins use no tools and no hemp.
    int32_t tools = skins / 20, hemp = tools;
    x.Need(kTools, tools);
    x.Need(kHemp, hemp);
    if (x.Stock(kTools) < tools) {
        x.Short();
        skins = Saturate32(20 * i64(x.Stock(kTools)));
        tools = hemp = skins / 20;
    }
    if (x.Stock(kHemp) < hemp) {
        x.Short();
        // Each cut leaves a multiple of 20, so the inputs used match the stock: 4 hemp allow 80
        // skins.
        skins = Saturate32(20 * i64(x.Stock(kHemp)));
        tools = hemp = skins / 20;
    }
    x.Take(kTools, tools);
    x.Take(kHemp, hemp);
    x.Make(kSkins, skins);
    x.Tally(kSkins, TallyShift(i64(k) * x.A, 10));
}

void Cattle(Rule& x) {
    const i64 meatRaw = i64(x.W) * x.E * 50 / 3;
    // Thirty workers at 1024 make 500 meat and 200 leather, which take 20 + 125 = 145 salt and 40
    // timber.
    int32_t meat = Saturate32(meatRaw >> 10);
    int32_t leather = Saturate32(i64(meat) * 40 / 100);
    x.Plan(kMeat, meat);
    x.Plan(kLeather, leather);
    int32_t salt = leather / 10 + meat / 4, timber = leather / 5;
    x.Need(kSalt, salt);
    x.Need(kTimber, timber);
    x.CutToStock(kSalt, salt, leather, timber, meat);
    x.CutToStock(kTimber, timber, leather, meat, salt);
    x.Take(kSalt, std::min(salt, x.Stock(kSalt)));
    x.Take(kTimber, std::min(timber, x.Stock(kTimber)));
    x.Make(kMeat, meat);
    x.Make(kLeather, leather);
    const uint32_t tally = static_cast<uint32_t>(i64(x.A) * x.E * 50 / 3);
    x.Tally(kMeat, static_cast<int32_t>(tally >> 10));
    // The 40 % is taken before the shift, whereas the day's leather is taken from the rounded
    // meat.
    x.Tally(kLeather, static_cast<int32_t>((static_cast<uint64_t>(tally) * 40 / 100) >> 10));
}

// Output without inputs: `calc` gives the output for a workforce.
template <typename F>
void NoInput(Rule& x, int product, F calc) {
    // The same formula serves the real workforce and the tally, so output and expectation differ
    // only by the staffing.
    const int32_t out = calc(x.W);
    x.Plan(product, out);
    x.Make(product, out);
    x.Tally(product, calc(x.A));
}

} // namespace

// Changes store and town in place; a caller who only wants the figures must pass copies.
ProductionResult RunProductionRule(const ProductionInput& in, CMarketGroup& store, CTown& town) {
    Rule x(in, store, town);
    const int32_t E = in.efficiency;
    const uint32_t flags = town.situation;
    switch (in.type) {
    case 0: {
        // Under siege the arsenal uses no beer and books no need.
        if (flags & kSiege) break;
        const int32_t beer = Saturate32((i64(x.W) * E * 60 / 100) >> 10);
        x.Need(kBeer, beer);
        x.TakeFloored(kBeer, beer);
        break;
    }
    case 1: {
        // A quay uses 67 pitch even without workers; 40 workers bring it to 88 + 67 = 155, and a
        // siege to 310.
        int32_t pitch = Saturate32((i64(x.W) * 71 >> 5) + 67);
        if (flags & kSiege) pitch = Saturate32(i64(pitch) * 2);
        x.Need(kPitch, pitch);
        x.TakeFloored(kPitch, pitch);
        // Does not depend on whether there was enough pitch.
        x.r.shipyardWork = Saturate32(i64(x.W) * 100);
        break;
    }
    case 2: x.r.constructionWork = x.W; break;
    case 3: WeaponSmith(x); break;
    case 4: Hunters(x); break;
    case 5: Fishery(x); break;
    case 6: Brewery(x); break;
    case 7: Workshop(x); break;
    case 8: {
        // Thirty workers at 1024 make 400 honey with d = 4. Winter together with a bad harvest
        // brings d down to 1.
        int32_t d = (flags & kWinter) ? 2 : 4;
        if (flags & kBadHarvest) d /= 2;
        if (flags & kGoodHarvest) d *= 3;
        NoInput(x, kHoney, [&](int32_t w) { return TallyShift(i64(w) * E * d * 40 / 3, 12); });
        break;
    }
    case 9: {
        // An unstaffed farm leaves before anything is booked, so neither the reserve entry nor the
        // expected output is touched.
        if (x.W == 0) break;
        int32_t c = (flags & kWinter) ? 4 : 6;
        if (flags & kBadHarvest) c /= 3;
        if (flags & kGoodHarvest) c *= 2;
        NoInput(x, kGrain, [&](int32_t w) {
            const i64 p = i64(c) * w * E;
            // Both branches use the same ratio, but large products divide first and may lose a
            // little to rounding. Thirty workers at 1024 with c = 6 give p = 184320 and 2000
            // grain.
            return Saturate32(p > 0x800000 ? p / 6144 * 200 / 3 : p * 200 / 18432);
        });
        break;
    }
    case 10: Cattle(x); break;
    case 11: NoInput(x, kTimber, [&](int32_t w) { return TallyShift(i64(E) * w * 400 / 3, 10); }); break;
    case 12: SingleInput(x, kCloth, kWool, Saturate32((i64(x.W) * E * 20) >> 10), false, 1, 1,
                         TallyShift(i64(x.A) * E * 20, 10)); break;
    case 13: {
        int32_t salt = Saturate32((i64(E) * 167 / 5 * x.W) >> 10);
        x.Plan(kSalt, salt);
        int32_t timber = Saturate32(i64(salt) * 8 / 10);
        x.Need(kTimber, timber);
        if (x.Stock(kTimber) < timber) {
            x.Short();
            timber = x.Stock(kTimber);
            // The inverse of the 8 / 10 above: 8 timber give 10 salt.
            salt = Saturate32((i64(timber) * 10) >> 3);
        }
        x.Take(kTimber, timber);
        x.Make(kSalt, salt);
        x.Tally(kSalt, TallyShift(i64(E) * 167 / 5 * x.A, 10));
        break;
    }
    // The division comes before the workforce is multiplied in, so 30 workers at 1024 make 999
    // iron, not 1000. Reordering the terms would change the results.
    case 14: NoInput(x, kIron, [&](int32_t w) { return TallyShift(i64(E) * 100 / 3 * w, 10); }); break;
    case 15: NoInput(x, kWool, [&](int32_t w) { return TallyShift(i64(w) * E * 167 / 5, 10); }); break;
    case 16: {
        int32_t v = (flags & kWinter) ? 2 : 4;
        if (flags & kBadHarvest) v /= 2;
        if (flags & kGoodHarvest) v *= 2;
        NoInput(x, kWine, [&](int32_t w) { return TallyShift(i64(w) * E * v * 67 / 5, 12); });
        break;
    }
    // Two pieces of pottery come from one timber, and the plan is booked after the cut.
    case 17: SingleInput(x, kPottery, kTimber, Saturate32((i64(E) * 67 / 5 * x.W) >> 10), true, 1, 2,
                         TallyShift(i64(E) * 67 / 5 * x.A, 10)); break;
    case 18: SingleInput(x, kBricks, kTimber, Saturate32((i64(x.W) * E * 134) >> 10), false, 1, 2,
                         TallyShift(i64(x.A) * E * 134, 10)); break;
    case 19: SingleInput(x, kPitch, kTimber, Saturate32((i64(E) * 67 / 5 * x.W) >> 10), true, 1, 1,
                         TallyShift(i64(E) * 67 / 5 * x.A, 10)); break;
    case 20: {
        int32_t d = 6;
        // Winter hides both harvest flags here. In a plain season 30 workers at 1024 make 500
        // hemp, in winter 250.
        if (flags & kWinter) d = 3;
        else if (flags & kBadHarvest) d = 4;
        else if (flags & kGoodHarvest) d = 9;
        NoInput(x, kHemp, [&](int32_t w) { return Saturate32(i64(d) * E * w * 50 / 18432); });
        break;
    }
    // An unknown type leaves store and town alone and returns a result with no goods.
    default: break;
    }
    return x.r;
}

} // namespace velmora
