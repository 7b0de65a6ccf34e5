#pragma once
// A small world for the world's tests, and hooks that record the tick plan.

#include "common/Hash.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "world/World.h"

#include <string>
#include <vector>

namespace velmora::test {

// Records every step the clock runs as "<tick>:<step>[:<record>]".
class RecordingHooks : public WorldHooks {
public:
    std::vector<std::string> log;
    std::vector<int32_t> weeklyTax;
    bool festivalPending = false;
    struct Festival {
        uint16_t merchant;
        uint32_t due;
        uint8_t town;
    };
    std::vector<Festival> festivals;

    void Add(const CWorld& w, const char* what, int record = -1) {
        std::string s = std::to_string(w.tick) + ":" + what;
        if (record >= 0) s.append(":").append(std::to_string(record));
        log.push_back(s);
    }
    void TownMonthly(CWorld& w, uint8_t t) override { Add(w, "month", t); }
    void KontorDaily(CWorld& w, uint16_t k) override { Add(w, "kontor", k); }
    void KontorWeekly(CWorld& w, uint16_t k) override { Add(w, "kontorweek", k); }
    void TownWeeklyTax(CWorld& w, uint8_t t, int32_t amount) override {
        Add(w, "tax", t);
        weeklyTax.push_back(amount);
    }
    void StatisticsSample(CWorld& w) override { Add(w, "stats"); }
    void HistoryDaily(CWorld& w) override { Add(w, "history"); }
    void MerchantDaily(CWorld& w, uint16_t m) override { Add(w, "merchant", m); }
    void TownDaily(CWorld& w, uint8_t t) override { Add(w, "town", t); }
    void TownGuardDaily(CWorld& w, uint8_t t) override { Add(w, "guard", t); }
    void ForeignPlaceDaily(CWorld& w, uint8_t p) override { Add(w, "place", p); }
    void ShipManagerTick(CWorld& w, uint32_t) override { Add(w, "ships"); }
    void EventQueueDispatch(CWorld& w, uint32_t) override { Add(w, "events"); }
    void HarbourTrafficTick(CWorld& w) override { Add(w, "harbour"); }
    void BattleListTick(CWorld& w) override { Add(w, "battles"); }
    void TownGuardTick(CWorld& w, uint8_t t) override { Add(w, "guardtick", t); }
    bool FestivalPending(CWorld&, uint8_t) override { return festivalPending; }
    void QueueFestival(CWorld&, uint16_t m, uint32_t due, uint8_t town, int32_t) override {
        festivals.push_back({m, due, town});
    }

    std::vector<std::string> At(uint32_t tick) const {
        std::vector<std::string> out;
        std::string prefix = std::to_string(tick) + ":";
        for (const std::string& s : log)
            if (s.rfind(prefix, 0) == 0) out.push_back(s.substr(prefix.size()));
        return out;
    }
};

// A world of `towns` towns and `merchants` merchants, the first one human,
// starting at the first tick of a day.
inline void MakeWorld(CWorld& w, int towns, int merchants, uint32_t start = 1250 * kTicksPerYear) {
    w.Clear(start);
    for (int i = 0; i < towns; ++i) w.AppendTown(static_cast<uint8_t>(i), static_cast<uint8_t>(i % 7));
    for (int i = 0; i < merchants; ++i)
        w.AddMerchant(static_cast<uint8_t>(i % (towns ? towns : 1)), i == 0 ? 0 : 1, 3, 4);
}

// Opens every town's market with stock thresholds 10,000 / 20,000 / 30,000 /
// 40,000 for every good, so trading tests read round prices.
inline void OpenMarkets(CWorld& w) {
    for (uint32_t i = 0; i < w.GetTownCount(); ++i) {
        CTown& t = *w.GetTown(i);
        t.buildingFlags |= TownBuildings::kMarketOpen;
        for (auto& th : t.thresholds) th = {10000, 20000, 30000, 40000};
    }
}

// An empty, sound ship of merchant `owner` lying in `town`, with room for
// 40,000; its index.
inline uint16_t NewShipInPort(uint16_t owner, uint8_t town) {
    uint16_t index = 0xFFFF;
    CShip* s = g_ShipManager.AllocShip(&index, town, ShipKind::InPort);
    if (!s) return index;
    s->owner = owner;
    s->town = town;
    s->state = 0;
    s->capacity = 40000;
    s->maxHull = s->hull = 10000;
    s->RecountCargo();
    return index;
}

inline uint64_t WorldHash(const CWorld& w) {
    ByteWriter out;
    w.Save(out);
    return HashBytes(out.Data());
}

inline std::vector<uint8_t> WorldBytes(const CWorld& w) {
    ByteWriter out;
    w.Save(out);
    return out.Take();
}

// Restores the session state the world reads.
// A one-player game at this machine, with no local merchant.
struct SessionReset {
    SessionReset() {
        g_Session.Reset();
        g_Session.OpenLocalGame(kSessionSingle);
    }
    ~SessionReset() { g_Session.Reset(); }
};

} // namespace velmora::test
