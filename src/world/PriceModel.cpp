#include "world/PriceModel.h"

#include "common/Saturating.h"
#include "common/FloatToInt.h"
#include "common/Goods.h"

#include <algorithm>

namespace velmora {

namespace {

// Factor values at the thresholds 0, T0, T1, T2, T3 (flat beyond T3).
constexpr float kSaleAtT[4] = {1.4f, 1.0f, 0.7f, 0.5f};
constexpr float kBuyAtZero = 4.0f;
constexpr float kBuyAtT[4] = {1.5f, 1.0f, 0.8f, 0.6f};
constexpr float kScarceFactor = 1.15f;

float BasePrice(int good) { return IsValidGood(good) ? kGoodBasePrice[good] : 0.0f; }

// Thresholds that coincide make a segment of zero width. A stock never lies
// inside such a segment, but a walk may pass its ends; a zero divisor gives a
// flat line there instead of a NaN that would poison the whole sum.
float Slope(float rise, float width) { return width != 0.0f ? rise / width : 0.0f; }

// The segment a stock lies in: 0 below T0, k below T(k), 4 from T3 on.
int SegmentOf(const MarketGood& m, int32_t x) {
    if (x < m.thresholds[0]) return 0;
    for (int k = 1; k <= 3; ++k)
        if (x < m.thresholds[k]) return k;
    return 4;
}

// The area under a factor curve, from stock `from` (in segment `seg`) to
// stock `to`: the curve runs straight from `atZero` at 0 through `atT` at the
// four thresholds and stays flat beyond T3. The float steps keep their order:
// the game's prices depend on every rounding.
float CurveArea(const MarketGood& m, int seg, int32_t from, int32_t to, float atZero, const float (&atT)[4]) {
    const float t[4] = {static_cast<float>(m.thresholds[0]), static_cast<float>(m.thresholds[1]),
                        static_cast<float>(m.thresholds[2]), static_cast<float>(m.thresholds[3])};
    float sum = 0.0f;
    int32_t d = from;
    for (;;) {
        float h, l;
        if (seg == 0) {
            h = Slope(atT[0] - atZero, t[0]);
            l = atZero;
        } else if (seg <= 3) {
            h = Slope(atT[seg] - atT[seg - 1], t[seg] - t[seg - 1]);
            l = atT[seg - 1] - t[seg - 1] * h;
        } else {
            h = 0.0f;
            l = atT[3];
        }
        int32_t f = seg <= 3 ? std::min(m.thresholds[seg], to) : to;
        if (f > d) {
            const float fd = static_cast<float>(d), ff = static_cast<float>(f);
            float width = ff - fd;
            float mid = fd + ff;
            mid = mid * h;
            mid = mid * 0.5f;
            mid = mid + l;
            float piece = width * mid;
            sum = sum + piece;
            d = f;
        }
        if (d >= to) break;
        ++seg;
    }
    return sum;
}

int64_t Ratio(int64_t num, int64_t den) { return den != 0 ? num / den : 0; }


bool CarryEnds(const MarketGood& from, const MarketGood& to, int32_t days, int64_t& h, int64_t& l) {
    return MayCarryFrom(from.stock, from.thresholds, &h) &&
           MayCarryTo(to.stock, to.deliveries, to.demandToday, to.consumedToday, to.producedToday, days, to.thresholds,
                      &l);
}

// The last steps of the carry estimate, shared by its float and integer
// forms: with the source stock `e`, the expected destination stock `l`, the
// surplus `u` already counted and the source midpoint `h`, fill the
// destination to three eighths of its way from T0 to T1, then take a share of
// what is left in proportion to the room on both sides.
int32_t CarryShare(const MarketGood& from, const MarketGood& to, int64_t e, int64_t l, int64_t u, int64_t h) {
    const auto& S = from.thresholds;
    const auto& D = to.thresholds;
    int64_t o = D[0] + 3 * ((int64_t(D[1]) - D[0]) / 8);
    if (o - l >= 0) {
        if (o - l >= e - h) return Saturate32(u + (e - h));
        e -= o - l;
        u += o - l;
        l = o;
    }
    // The products can pass 32 bits with large stocks; a zero divisor adds
    // nothing.
    o += Ratio((l + e - o - h) * (int64_t(D[1]) - o), int64_t(D[1]) + S[1] - o - h);
    return Saturate32(o < l ? u : o + u - l);
}

} // namespace

void CPriceModel::SetDifficulty(uint8_t level) {
    m_topSaleFactor = level == 0 ? 2.2f : level == 1 ? 2.0f : 1.8f;
}

int32_t CPriceModel::GetSaleRevenue(int good, const MarketGood& m, int32_t amount) const {
    if (!m.open || amount < 1 || !IsValidGood(good)) return 0;
    const float base = BasePrice(good);
    const int32_t start = std::max(m.stock, 0);
    const int64_t end64 = int64_t(m.stock) + amount;
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(end64, INT32_MAX));
    if (end <= start) return 0;
    int seg = SegmentOf(m, start);
    if (seg == 4) {
        float units = static_cast<float>(end - start);
        float money = units * 0.5f;
        money = money * base;
        return TruncSaturated(money);
    }
    const float sum = CurveArea(m, seg, start, end, m_topSaleFactor, kSaleAtT);
    float money = sum * base;
    return TruncSaturated(money);
}

int32_t CPriceModel::GetPurchaseCost(int good, const MarketGood& m, int32_t amount) const {
    // A negative amount would price a sale as a purchase; nothing is bought.
    if (!m.open || amount < 1 || !IsValidGood(good)) return 0;
    if (m.stock < GoodTradeUnit(good)) return 0;
    const float base = BasePrice(good);
    int32_t n = static_cast<int32_t>(std::max<int64_t>(int64_t(m.stock) - amount, INT32_MIN));
    float extra = 0.0f;
    if (n < 0) {
        // What the market does not hold is bought at the empty-stock factor.
        extra = static_cast<float>(-static_cast<int64_t>(n)) * kBuyAtZero;
        n = 0;
    }
    int seg = SegmentOf(m, n);
    if (seg == 4) {
        float money = static_cast<float>(m.stock - n) * base;
        money = money * kBuyAtT[3];
        return TruncSaturated(money);
    }
    const float sum = CurveArea(m, seg, n, m.stock, kBuyAtZero, kBuyAtT);
    float money = sum + extra;
    money = money * base;
    if (m.scarce) money = money * kScarceFactor;
    return TruncSaturated(money);
}

float CPriceModel::GetUnitBuyPrice(int good, const MarketGood& m) const {
    const float base = BasePrice(good);
    const int32_t x = m.stock;
    const auto& t = m.thresholds;
    float factor;
    if (x <= 0) {
        factor = kBuyAtZero;
    } else if (x <= t[0]) {
        factor = kBuyAtZero - Slope(2.5f * static_cast<float>(x), static_cast<float>(t[0]));
    } else if (x < t[1]) {
        factor = 1.5f - Slope(0.5f * static_cast<float>(x - t[0]), static_cast<float>(t[1] - t[0]));
    } else if (x < t[2]) {
        factor = 1.0f - Slope(0.2f * static_cast<float>(x - t[1]), static_cast<float>(t[2] - t[1]));
    } else if (x < t[3]) {
        factor = 0.8f - Slope(0.2f * static_cast<float>(x - t[2]), static_cast<float>(t[3] - t[2]));
    } else {
        factor = 0.6f;
    }
    return factor * base;
}

float CPriceModel::GetSupplyLevel(const MarketGood& m) const {
    const float x = static_cast<float>(m.stock);
    const auto& t = m.thresholds;
    const float t0 = static_cast<float>(t[0]), t1 = static_cast<float>(t[1]), t2 = static_cast<float>(t[2]),
                t3 = static_cast<float>(t[3]);
    if (m.stock < t[0]) return Slope(x, t0);
    if (m.stock < t[1]) return 1.0f + Slope(x - t0, t1 - t0);
    if (m.stock < t[2]) return 2.0f + Slope(x - t1, t2 - t1);
    if (m.stock < t[3]) return 3.0f + Slope(x - t2, t3 - t2);
    return 3.0f + Slope(x, t3);
}

int32_t CPriceModel::GetSellStockLimit(int good, const MarketGood& m, int32_t price) const {
    if (!m.open) return price <= 0 ? kNoLimit : 0;
    const float unit = static_cast<float>(GoodTradeUnit(good));
    const float perUnit = BasePrice(good) * unit;
    if (perUnit <= 0.0f) return kNoLimit;
    const float d = (static_cast<float>(price) - 0.9f) / perUnit;
    const auto& t = m.thresholds;
    const float t0 = static_cast<float>(t[0]), t1 = static_cast<float>(t[1]), t2 = static_cast<float>(t[2]),
                t3 = static_cast<float>(t[3]);
    if (d <= 0.5f) return kNoLimit;
    if (d < 0.7f) return TruncSaturated(t2 + (0.7f - d) * (t3 - t2) / 0.2f);
    if (d < 1.0f) return TruncSaturated(t1 + (1.0f - d) * (t2 - t1) / 0.3f);
    if (d < 1.4f) return TruncSaturated(t0 + (1.4f - d) * (t1 - t0) / 0.4f);
    if (d < m_topSaleFactor) return TruncSaturated((m_topSaleFactor - d) * t0 / (m_topSaleFactor - 1.4f));
    return 0;
}

int32_t CPriceModel::GetBuyStockLimit(int good, const MarketGood& m, int32_t price, uint8_t allowance) const {
    if (!m.open) return m.stock;
    const float unit = static_cast<float>(GoodTradeUnit(good));
    const float perUnit = BasePrice(good) * unit;
    if (perUnit <= 0.0f) return kNoLimit;
    float d = (static_cast<float>(price) + 0.9f) / perUnit;
    if (allowance > 0) d = 2560.0f / static_cast<float>(2560 - allowance) * d;
    if (m.scarce) d = d * kScarceFactor;
    const auto& t = m.thresholds;
    const float t0 = static_cast<float>(t[0]), t1 = static_cast<float>(t[1]), t2 = static_cast<float>(t[2]),
                t3 = static_cast<float>(t[3]);
    if (d <= 0.6f) return kNoLimit;
    if (d < 0.8f) return TruncSaturated(t2 + (0.8f - d) * (t3 - t2) / 0.2f);
    if (d < 1.0f) return TruncSaturated(t1 + (1.0f - d) * (t2 - t1) / 0.2f);
    if (d < 1.5f) return TruncSaturated(t0 + (1.5f - d) * (t1 - t0) / 0.5f);
    if (d < 4.0f) return TruncSaturated((4.0f - d) * t0 / 2.5f);
    return 0;
}

void CPriceModel::FitPurchaseToMoney(int good, const MarketGood& m, int32_t money, int32_t* cost,
                                     int32_t* amount) const {
    const int32_t wanted = *amount;
    const int32_t entryCost = *cost;
    const int32_t unit = GoodTradeUnit(good);
    *cost = 0;
    *amount = 0;
    // Without money, a wish or a known price there is nothing to scale by.
    if (money <= 0 || wanted < unit || entryCost <= 0) return;

    int32_t a = wanted;
    int32_t c;
    for (bool first = true;; first = false) {
        int64_t scaled = int64_t(a) * money / entryCost;
        // The scaled amount never rises above the wish, and every further
        // round must shrink it, or a caller's wrong entry cost would loop.
        scaled = std::min<int64_t>(scaled, first ? wanted : a - unit);
        int32_t next = static_cast<int32_t>(scaled - scaled % unit);
        if (next <= 0) return;
        a = next;
        c = GetPurchaseCost(good, m, a);
        if (c <= money) break;
    }
    // Grow by whole units while the next one stays strictly below the money.
    while (a + unit <= wanted) {
        int32_t more = GetPurchaseCost(good, m, a + unit);
        if (more >= money) break;
        a += unit;
        c = more;
    }
    *cost = c;
    *amount = a;
}

int32_t CPriceModel::GetCarryAmount(const MarketGood& from, const MarketGood& to, int32_t days,
                                    float* margin) const {
    *margin = 0.0f;
    int64_t h = 0, l = 0;
    if (!CarryEnds(from, to, days, h, l)) return 0;
    return GetCarryAmount(from, to, h, l, margin);
}

int32_t CPriceModel::GetCarryAmount(const MarketGood& from, const MarketGood& to, int64_t h, int64_t l,
                                    float* margin) const {
    *margin = 0.0f;
    const auto& S = from.thresholds;
    const auto& D = to.thresholds;
    int64_t e = from.stock;

    const float lf = static_cast<float>(l);
    float v;
    if (l < D[0])
        v = m_topSaleFactor - Slope((m_topSaleFactor - 1.4f) * lf, static_cast<float>(D[0]));
    else
        v = 1.4f - Slope(0.4f * (lf - static_cast<float>(D[0])), static_cast<float>(D[1] - D[0]));

    int64_t u = e - S[1];
    if (u <= 0) {
        float rise = Slope(0.5f * static_cast<float>(S[1] - e), static_cast<float>(S[1] - S[0]));
        float m = v - (1.0f + rise);
        if (!(m > 0.0f)) return 0;
        *margin = m;
        u = 0;
    } else {
        const float ef = static_cast<float>(e);
        float a;
        if (e < S[2])
            a = 0.8f + Slope(0.2f * (static_cast<float>(S[2]) - ef), static_cast<float>(S[2] - S[1]));
        else if (e < S[3])
            a = 0.6f + Slope(0.2f * (static_cast<float>(S[3]) - ef), static_cast<float>(S[3] - S[2]));
        else
            a = 0.6f;
        *margin = v - a;
        if (D[1] - l < u) return static_cast<int32_t>(D[1] - l);
        l += u;
        e = S[1];
    }

    return CarryShare(from, to, e, l, u, h);
}

int32_t CPriceModel::EstimateTradeGain(const MarketGood& from, const MarketGood& to, int32_t days,
                                       int32_t* margin) const {
    // The carry estimate again, with the factors in thousandths, so the
    // debug window can show it without floating point.
    *margin = 0;
    const auto& S = from.thresholds;
    const auto& D = to.thresholds;
    int64_t e = from.stock, h = 0, l = 0;
    if (!CarryEnds(from, to, days, h, l)) return 0;

    const int64_t top = static_cast<int64_t>(m_topSaleFactor * 1000.0f + 0.5f);
    const int64_t v = l < D[0] ? top - Ratio((top - 1400) * l, D[0])
                               : 1400 - Ratio(400 * (l - D[0]), int64_t(D[1]) - D[0]);

    int64_t u = e - S[1];
    if (u <= 0) {
        const int64_t m = v - (1000 + Ratio(500 * (S[1] - e), int64_t(S[1]) - S[0]));
        if (m <= 0) return 0;
        *margin = Saturate32(m);
        u = 0;
    } else {
        int64_t a;
        if (e < S[2])
            a = 800 + Ratio(200 * (S[2] - e), int64_t(S[2]) - S[1]);
        else if (e < S[3])
            a = 600 + Ratio(200 * (S[3] - e), int64_t(S[3]) - S[2]);
        else
            a = 600;
        *margin = Saturate32(v - a);
        if (D[1] - l < u) return static_cast<int32_t>(D[1] - l);
        l += u;
        e = S[1];
    }
    return CarryShare(from, to, e, l, u, h);
}

} // namespace velmora
