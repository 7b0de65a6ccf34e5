// The guard record's own arithmetic: goodwill, wanted goods, the request and
// contract lists, and the save record.

#include "battles/TownGuard.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// Good indices of the siege supplies.
constexpr int kSupplyGrain = 0;
constexpr int kSupplyBeer = 3;
constexpr int kSupplyTimber = 11;
constexpr int kSupplyTools = 12;
constexpr int kSupplyPitch = 15;
// A credit this large, in barrels, fills the prince's goodwill at once.
constexpr int64_t kCreditForTop = 1000;

} // namespace

int64_t CSupplyContract::Value() const {
    auto part = [](int units, int good) {
        return static_cast<double>(units) * GoodTradeUnit(good) * static_cast<double>(GoodBasePrice(good));
    };
    const double v = part(timber, kSupplyTimber) + part(grain, kSupplyGrain) + part(tools, kSupplyTools) +
                     part(pitch, kSupplyPitch) + part(beer, kSupplyBeer);
    // The sum stays a double until here and is cut once, so fractions of several goods can still
    // add up to a whole.
    return static_cast<int64_t>(v);
}

void CTownGuard::Clear() {
    // The arrays start out as 0, which is a real good index (grain), so the constructor needs this
    // fill. Town, goodwill, stance, countdown and last plunder keep their values.
    wantedGoods.fill(kNoWantedGood);
    wantLevels.fill(0);
    requests.clear();
    contracts.clear();
    army.reset();
}

// ---- Goodwill ----

void CTownGuard::RaiseGoodwill(int64_t amount) {
    // The second test protects a value above the top: the minimum in the next line would otherwise
    // pull it down.
    if (amount <= 0 || goodwill > kGoodwillTop) return;
    goodwill = static_cast<uint16_t>(std::min<int64_t>(int64_t{goodwill} + amount, kGoodwillTop));
}

void CTownGuard::RaiseGoodwillToTop() {
    if (goodwill < kGoodwillTop) goodwill = kGoodwillTop;
}

void CTownGuard::LowerGoodwill() {
    // The test includes 410 itself, so 410 and 411 both end at 1; anything smaller would wrap
    // round in the unsigned type.
    goodwill = goodwill <= kGoodwillPenalty ? uint16_t(1) : static_cast<uint16_t>(goodwill - kGoodwillPenalty);
}

void CTownGuard::AddGoodsCredit(int good, int64_t units) {
    if (units <= 0) return;
    const int64_t credit = IsLoadGood(good) ? 5 * units : units;
    // A barrel is worth 512 / 25 points, multiplied first to keep the fraction: 10 barrels give
    // 5120 / 25 = 204. At 1000 the formula would give 20480, one past the top, so the shortcut
    // agrees with it even from a goodwill of 0.
    if (credit >= kCreditForTop)
        RaiseGoodwillToTop();
    else
        RaiseGoodwill(credit * 512 / 25);
}

int32_t CTownGuard::DailyFall(int32_t population, uint8_t countdown, uint8_t difficulty) {
    // 801 people give (4121 - 2045) / 50 = 41, 4000 give (4121 - 409) / 50 = 74. The test on 800
    // also keeps a population of 0 out of the division.
    int32_t f = 41;
    // The fall grows from 41 toward 82 with the town, where a human lives.
    if (countdown != kNoResidentCountdown && population > 800) f = (4121 - 1638400 / population) / 50;
    // Seven tenths to the nearest, or one and a half times rounded up: 41 becomes 292 / 10 = 29 or
    // 124 / 2 = 62.
    if (difficulty == 0) return (7 * f + 5) / 10;
    if (difficulty == 2) return (3 * f + 1) / 2;
    return f;
}

// ---- Wanted goods ----

void CTownGuard::ChooseWantedGoods(const std::array<int64_t, kGoodsCount>& values) {
    const bool first = std::all_of(wantedGoods.begin(), wantedGoods.end(), [](uint8_t g) { return g == kNoWantedGood; });
    std::array<int, kGoodsCount> order{};
    for (int g = 0; g < kGoodsCount; ++g) order[g] = g;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return values[a] > values[b]; });

    // Levels follow the good, not the slot, so the old pairs are set aside first. A good at level
    // 2 in slot 3 may return in slot 0 at level 3; one that missed a choice starts again at 1.
    const auto oldGoods = wantedGoods;
    const auto oldLevels = wantLevels;
    wantedGoods.fill(kNoWantedGood);
    wantLevels.fill(0);
    size_t slot = 0;
    for (int g : order) {
        if (slot == kWantedGoodCount) break;
        if (IsWeaponGood(g)) continue;
        // Slot 0 of a first choice takes the best good whatever its value.
        if (values[g] <= 255 && !(first && slot == 0)) break;
        wantedGoods[slot] = static_cast<uint8_t>(g);
        uint8_t level = 1;
        for (size_t i = 0; i < kWantedGoodCount; ++i)
            if (oldGoods[i] == g) level = static_cast<uint8_t>(std::min<int>(oldLevels[i] + 1, kMaxWantLevel));
        wantLevels[slot] = level;
        ++slot;
    }
}

uint8_t CTownGuard::PickWantedGood(uint8_t month) const {
    uint8_t picked = kNoWantedGood;
    unsigned n = 0;
    for (size_t i = 0; i < kWantedGoodCount; ++i) {
        if (wantLevels[i] != kMaxWantLevel || wantedGoods[i] == kNoWantedGood) continue;
        ++n;
        // The last candidate whose number divides town + month wins. The first always divides, so
        // a candidate is found whenever there is one. Of three, a sum of 6 takes the third, 4 the
        // second and 7 the first.
        if ((unsigned{town} + month) % n == 0) picked = wantedGoods[i];
    }
    return picked;
}

// ---- Requests and contracts ----

CPrinceRequest* CTownGuard::FindRequest(uint8_t merchant) {
    for (CPrinceRequest& q : requests)
        if (q.merchant == merchant) return &q;
    return nullptr;
}

const CPrinceRequest* CTownGuard::FindRequest(uint8_t merchant) const {
    return const_cast<CTownGuard*>(this)->FindRequest(merchant);
}

bool CTownGuard::AddRequest(const CPrinceRequest& request) {
    if (FindRequest(request.merchant) || requests.size() >= kMaxGuardListSize) return false;
    requests.insert(requests.begin(), request);
    return true;
}

bool CTownGuard::InsertContract(const CSupplyContract& contract) {
    if (contracts.size() >= kMaxGuardListSize) return false;
    // Among equal due ticks the new contract goes first: 20 put into 10, 20, 30 lands at index 1.
    // Load insists on this order.
    auto at = std::find_if(contracts.begin(), contracts.end(),
                           [&](const CSupplyContract& c) { return c.dueTick >= contract.dueTick; });
    contracts.insert(at, contract);
    return true;
}

const CSupplyContract* CTownGuard::FindActiveContract(uint8_t merchant) const {
    for (const CSupplyContract& c : contracts)
        if (c.merchant == merchant && c.accepted && !c.delivered) return &c;
    return nullptr;
}

// `after` is matched by address, so it must point into this list; a copy gives null. Unlike in
// FindActiveContract, delivered contracts count.
const CSupplyContract* CTownGuard::NextContract(uint8_t merchant, const CSupplyContract* after) const {
    bool started = after == nullptr;
    for (const CSupplyContract& c : contracts) {
        if (!started) {
            started = &c == after;
            continue;
        }
        if (c.merchant == merchant && c.accepted) return &c;
    }
    return nullptr;
}

void CTownGuard::MarkSiegeBonus(uint8_t besieged) {
    for (CSupplyContract& c : contracts)
        if (c.besiegedTown == besieged) c.siegeBonus = 1;
}

bool CTownGuard::ContractsInOrder() const {
    return std::is_sorted(contracts.begin(), contracts.end(),
                          [](const CSupplyContract& a, const CSupplyContract& b) { return a.dueTick < b.dueTick; });
}

// ---- Save record ----

bool CTownGuard::Load(ByteReader& r, uint32_t version, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    // A fresh record takes the data, so a failure leaves this one untouched. Its town is set
    // beforehand because saves older than the guard record hold none, and the comparison below
    // must still pass.
    CTownGuard loaded;
    loaded.town = town;
    if (!LoadFields(loaded, r, version)) {
        r.Fail();
        return fail(loaded.army ? "A saved town guard's besieging army is damaged."
                                : "A saved town guard is damaged.");
    }
    if (loaded.town != town) return fail("A saved town guard belongs to another town.");
    if (loaded.army) loaded.army->town = town;
    *this = std::move(loaded);
    return true;
}

// ---- Text ----

std::string FormatGoodsAmountList(int beer, int tools, int timber, int pitch, int grain) {
    struct Item {
        int amount;
        int good;
    };
    // Built from the last item backwards, so the list reads beer first.
    const Item items[] = {{grain, kSupplyGrain}, {pitch, kSupplyPitch}, {timber, kSupplyTimber},
                          {tools, kSupplyTools}, {beer, kSupplyBeer}};
    std::string text;
    int listed = 0;
    for (const Item& item : items) {
        if (item.amount == 0) continue;
        const char* unit = IsLoadGood(item.good) ? "\\L" : "\\B";
        std::string entry = std::to_string(item.amount) + unit + " " + std::string(GoodName(item.good));
        // Entries go in front of the text, so " y " comes with the second one found and commas
        // with those after: grain, pitch and beer read as beer, pitch y grain.
        if (listed == 0)
            text = entry;
        else
            text = entry + (listed == 1 ? " y " : ", ") + text;
        ++listed;
    }
    return text;
}

} // namespace velmora
