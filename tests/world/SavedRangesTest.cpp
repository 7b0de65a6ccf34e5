// Values read from a damaged save: a save whose numbers are out of every range
// the game gives them (a ship's cargo at INT_MAX, a price paid of NaN, a
// town unit with 65,535 workers) either is refused with a message, or loads
// and runs its days without an overflow or an out-of-range conversion: the
// sanitizers of the test build turn an overflow into a failure, and the rows
// check that a spoiled float is brought into range before any day reads it.
//
// The sweep spoils one field at a time through the record's own field list;
// the table keeps the smallest case of each family of fields it found.

#include "TownDayKit.h"

#include "common/ByteStream.h"
#include "kit/TestSession.h"
#include "rules/Tick.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// How a field is spoiled: the top or bottom of its stored width, the middle
// (the sign bit of an unsigned field, -1 of a signed one), or for a float a
// huge finite value. Floats take +inf, -inf and NaN for High, Low and Mid.
enum class Extreme { High, Low, Mid, Huge };

// Walks a record's field list as the writer does and spoils the field
// numbered `target`; counts the fields on the way.
class FieldPoker {
public:
    static constexpr bool kReading = false;
    const uint32_t version = kSaveVersion;

    FieldPoker(int target, Extreme extreme) : m_target(target), m_extreme(extreme) {}

    template <class T> void U8(T&& v) { Int<uint8_t>(v); }
    template <class T> void I8(T&& v) { Int<int8_t>(v); }
    template <class T> void U16(T&& v) { Int<uint16_t>(v); }
    template <class T> void I16(T&& v) { Int<int16_t>(v); }
    template <class T> void U32(T&& v) { Int<uint32_t>(v); }
    template <class T> void I32(T&& v) { Int<int32_t>(v); }
    template <class T> void U16BE(T&& v) { Int<uint16_t>(v); }
    template <class T> void F32(T&& v) { Float<float>(v); }
    template <class T> void F64(T&& v) { Float<double>(v); }
    template <class T> void Bool8(T&&) { Hit(); }
    void Bytes(void* p, size_t n) {
        if (!Hit() || n == 0 || m_extreme == Extreme::Huge || m_extreme == Extreme::Low) return;
        std::memset(p, m_extreme == Extreme::High ? 0xFF : 0x80, n);
        poked = true;
    }
    void Bytes(const void*, size_t) { Hit(); }
    void Reserved(size_t) {}
    void FixedString(std::string&, size_t) { Hit(); }
    void FixedString(const std::string&, size_t) { Hit(); }
    bool Ok() const { return true; }
    void Fail() {}

    int fields = 0;
    bool poked = false;

private:
    bool Hit() { return fields++ == m_target; }
    template <class W, class T> void Int(T& field) {
        if (!Hit()) return;
        if constexpr (!std::is_const_v<T>) {
            W value;
            switch (m_extreme) {
            case Extreme::High: value = std::numeric_limits<W>::max(); break;
            case Extreme::Low:
                if (!std::is_signed_v<W>) return;
                value = std::numeric_limits<W>::min();
                break;
            case Extreme::Mid:
                value = std::is_signed_v<W> ? static_cast<W>(-1) : static_cast<W>(std::numeric_limits<W>::max() / 2 + 1);
                break;
            default: return;
            }
            field = static_cast<std::remove_reference_t<T>>(value);
            poked = true;
        }
    }
    template <class W, class T> void Float(T& field) {
        if (!Hit()) return;
        if constexpr (!std::is_const_v<T>) {
            switch (m_extreme) {
            case Extreme::High: field = std::numeric_limits<W>::infinity(); break;
            case Extreme::Low: field = -std::numeric_limits<W>::infinity(); break;
            case Extreme::Mid: field = std::numeric_limits<W>::quiet_NaN(); break;
            case Extreme::Huge: field = static_cast<W>(3.0e38f); break;
            }
            poked = true;
        }
    }

    int m_target;
    Extreme m_extreme;
};

// The records a row may spoil, each as its field list over the running game.
using RecordList = std::function<void(CGameState&, FieldPoker&)>;

struct Record {
    const char* name;
    RecordList list;
};

const std::vector<Record>& Records() {
    static const std::vector<Record> records = {
        {"ship",
         [](CGameState& s, FieldPoker& p) {
             // A ship in port has no path; the list walks one when its
             // stored-path mark is spoiled.
             CShip& ship = *s.ships.GetShip(0);
             ShipPath path = ship.path;
             if (!ship.path) ship.path = std::make_shared<SeaRoute>();
             SavedPath saved;
             ship.ReadWrite(p, saved);
             ship.path = path;
         }},
        {"captain", [](CGameState& s, FieldPoker& p) { s.ships.GetPerson(0)->ReadWrite(p); }},
        {"convoy", [](CGameState& s, FieldPoker& p) { s.ships.GetConvoy(0)->ReadWrite(p); }},
        {"town", [](CGameState& s, FieldPoker& p) { s.world.GetTown(1)->ReadWrite(p); }},
        {"office", [](CGameState& s, FieldPoker& p) { s.world.GetKontor(0)->ReadWrite(p); }},
        {"business", [](CGameState& s, FieldPoker& p) { s.world.GetBusiness(0)->ReadWrite(p); }},
        {"computer merchant", [](CGameState& s, FieldPoker& p) { s.world.GetMerchant(1)->ReadWrite(p); }},
        {"human merchant", [](CGameState& s, FieldPoker& p) { s.world.GetMerchant(0)->ReadWrite(p); }},
    };
    return records;
}

// Three towns with working units and workshops, three merchants (offices
// with businesses for the two computer ones), a ship in port with cargo,
// guns and a captain, and a second ship leading a convoy of its own.
void MakeGame() {
    TestSession().Reset();
    TestSession().OpenLocalGame(kSessionSingle | kSessionRunning);
    TestSession().ResetGameState();
    CGameState& state = TestState();
    state.settings = CGameSettings{};
    state.jobRequests.Clear();
    MakeTownWorld(state, 3, 3);
    CShipManager& sm = state.ships;
    for (uint16_t owner : {uint16_t{1}, uint16_t{2}}) {
        uint16_t index = 0;
        CShip& s = *sm.AllocShip(state.world, state.townTable, &index, 1, ShipKind::InPort);
        s.owner = static_cast<uint8_t>(owner);
        s.shipClass = 2;
        s.level = 1;
        s.capacity = 120000;
        s.maxHull = s.hull = 30000;
        s.crew = 30;
        s.armedSailors = 10;
        s.missionLoads = 1;
        s.InitEquipment();
        s.weapons[0] = 2;
        s.weapons[1] = kSlotSecondHalf;
        s.cargo[0] = 8000;
        s.avgPrice[0] = 31.5f;
        s.cargo[3] = 600;
        s.avgPrice[3] = 2.75f;
        s.cargo[20] = 50;
        s.avgPrice[20] = 90.0f;
        s.captain = sm.AllocCaptain(state.world, false);
        CMerchant& m = *state.world.GetMerchant(owner);
        s.nextOfOwner = m.firstShip;
        m.firstShip = index;
        s.RecountCargo();
        if (owner == 2) {
            sm.RemoveFromPortList(index);
            sm.NewConvoy(sm.convoyList, index);
        }
    }
    TestSession().localMerchant = 0;
}

std::vector<uint8_t> Image() {
    ByteWriter w;
    TestSession().SaveGameState(TestState(), w);
    return w.Take();
}

// Loads the image into a new state as the session's load does, then runs
// `days` days of it. False with `error` when the load refused the image.
bool LoadAndRun(const std::vector<uint8_t>& image, int days, std::string* error,
                const std::function<void(const CGameState&)>& check = {}) {
    CGameState loaded(TestState().seat);
    loaded.navigator = TestState().navigator;
    loaded.townTable = TestState().townTable;
    loaded.settings = TestState().settings;
    loaded.names = TestState().names;
    loaded.statistics.Clear();
    loaded.world.Clear(0);
    loaded.ships.Clear();
    loaded.letters.Clear();
    loaded.events.Clear();
    loaded.names.Load();
    ByteReader r(image);
    if (!TestSession().LoadGameState(loaded, r, false, error)) return false;
    if (check) check(loaded);
    AdvanceTime(loaded, loaded.world.tick + static_cast<uint32_t>(days) * kTicksPerDay);
    return true;
}

const char* ExtremeName(Extreme e) {
    switch (e) {
    case Extreme::High: return "high";
    case Extreme::Low: return "low";
    case Extreme::Mid: return "mid";
    case Extreme::Huge: return "huge";
    }
    return "?";
}

class SavedRanges : public ::testing::Test {
protected:
    void SetUp() override { MakeGame(); }
    void TearDown() override {
        TestSession().ResetGameState();
        TestSession().Reset();
        TestState().world.Clear(0);
        TestState().statistics.Clear();
        TestState().jobRequests.Clear();
    }
};

} // namespace

// Every field of every record at each extreme, one case at a time, each in a
// child process so that the first fault of a case does not hide the others.
// A finding tool: run it by hand with --gtest_also_run_disabled_tests and
// VELMORA_SWEEP=<record name> to choose a record.
TEST_F(SavedRanges, DISABLED_EveryFieldAtEveryExtreme) {
    const char* only = std::getenv("VELMORA_SWEEP");
    const int days = 4;
    int faults = 0;
    for (const Record& record : Records()) {
        if (only && record.name != std::string(only)) continue;
        FieldPoker counter(-1, Extreme::High);
        record.list(TestState(), counter);
        for (int field = 0; field < counter.fields; ++field) {
            for (Extreme e : {Extreme::High, Extreme::Low, Extreme::Mid, Extreme::Huge}) {
                MakeGame();
                FieldPoker poker(field, e);
                record.list(TestState(), poker);
                if (!poker.poked) continue;
                const std::vector<uint8_t> image = Image();
                std::fflush(nullptr);
                const pid_t child = fork();
                if (child == 0) {
                    std::string error;
                    LoadAndRun(image, days, &error);
                    std::fflush(nullptr);
                    _exit(0);
                }
                int status = 0;
                waitpid(child, &status, 0);
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                    ++faults;
                    std::fprintf(stderr, "FAULT %s field %d %s\n", record.name, field, ExtremeName(e));
                }
            }
        }
    }
    EXPECT_EQ(faults, 0);
}

namespace {

constexpr int32_t kHigh = std::numeric_limits<int32_t>::max();
constexpr int32_t kLow = std::numeric_limits<int32_t>::min();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Spoiled {
    const char* what;
    std::function<void(CGameState&)> spoil;
    // What the loaded game holds instead, when it is loaded.
    std::function<void(const CGameState&)> check;
};

CShip& Ship(CGameState& s) { return *s.ships.GetShip(0); }
const CShip& Ship(const CGameState& s) { return *s.ships.GetShip(0); }
CTown& Town(CGameState& s) { return *s.world.GetTown(1); }
const CTown& Town(const CGameState& s) { return *s.world.GetTown(1); }
// The town whose units and offices the rows spoil works every trade.
CTownUnit& Unit(CGameState& s, int type) { return Town(s).production[static_cast<size_t>(type)]; }

} // namespace

// One row per family of fields; each spoils the smallest set of fields that
// showed the fault.
TEST_F(SavedRanges, SpoiledFiguresAreBroughtIntoRangeAndTheDaysRunClean) {
    const Spoiled rows[] = {
        {"a ship's hold of every good at the top",
         [](CGameState& s) { for (int32_t& c : Ship(s).cargo) c = kHigh; },
         [](const CGameState& s) {
             EXPECT_EQ(Ship(s).cargo[0], kMaxShipUnits);
             EXPECT_GT(Ship(s).load, 0);
         }},
        // A captain's sale can leave part of a unit until the next recount:
        // no spoil, so the load keeps it and counts it in.
        {"a ship's part unit", [](CGameState& s) { Ship(s).cargo[3] = 650; },
         [](const CGameState& s) {
             EXPECT_EQ(Ship(s).cargo[3], 650);
             // 8000 at 31.5, 650 at 2.75 and 50 at 90, each truncated.
             EXPECT_EQ(Ship(s).cargoValue, 252000 + 1787 + 4500);
         }},
        {"a ship's hold below nothing", [](CGameState& s) { Ship(s).cargo[3] = kLow; },
         [](const CGameState& s) { EXPECT_EQ(Ship(s).cargo[3], 0); }},
        {"a ship's prices paid not numbers",
         [](CGameState& s) {
             Ship(s).avgPrice[0] = kNaN;
             Ship(s).avgPrice[3] = kInf;
             Ship(s).avgPrice[20] = -kInf;
         },
         [](const CGameState& s) {
             EXPECT_EQ(Ship(s).avgPrice[0], 0.0f);
             EXPECT_EQ(Ship(s).avgPrice[3], kMaxShipUnitPrice);
             EXPECT_EQ(Ship(s).avgPrice[20], 0.0f);
         }},
        {"a ship's price paid huge", [](CGameState& s) { Ship(s).avgPrice[0] = 3.0e38f; },
         [](const CGameState& s) { EXPECT_GE(Ship(s).cargoValue, 0); }},
        {"a ship's load factors not a number",
         [](CGameState& s) {
             Ship(s).loadFactorSum = kNaN;
             Ship(s).voyages = 3;
         },
         [](const CGameState& s) {
             EXPECT_EQ(Ship(s).loadFactorSum, 0.0f);
             EXPECT_EQ(s.ships.GetFleetStatistics(s.world.GetMerchant(1)->firstShip).loadPercent, 0);
         }},
        {"a ship's capacity and hull at the ends",
         [](CGameState& s) {
             Ship(s).capacity = kLow;
             Ship(s).maxHull = kHigh;
             Ship(s).hull = kLow;
         },
         [](const CGameState& s) {
             EXPECT_EQ(Ship(s).capacity, 0);
             EXPECT_EQ(Ship(s).maxHull, kMaxShipUnits);
             EXPECT_EQ(Ship(s).hull, -kMaxShipUnits);
         }},
        {"a business's efficiency at the top", [](CGameState& s) { s.world.GetBusiness(0)->efficiency = kHigh; }, {}},
        {"a business's efficiency at the bottom", [](CGameState& s) { s.world.GetBusiness(0)->efficiency = kLow; }, {}},
        {"a business's staffing not a number",
         [](CGameState& s) {
             s.world.GetBusiness(0)->staffingRatio = kNaN;
             s.world.GetBusiness(1)->staffingRatio = kInf;
         },
         {}},
        {"an office's stock at the top",
         [](CGameState& s) { for (int32_t& v : s.world.GetKontor(0)->stock) v = kHigh; },
         [](const CGameState& s) { EXPECT_EQ(s.world.GetKontor(0)->stock[0], kMaxMarketAmount); }},
        {"an office's books at the top",
         [](CGameState& s) {
             for (auto& pair : s.world.GetKontor(0)->weekBooks) pair = {kHigh, kHigh};
             for (int32_t& a : s.world.GetMerchant(1)->accounts) a = kHigh;
         },
         {}},
        {"a town's stock and marks at the ends",
         [](CGameState& s) {
             for (int32_t& v : Town(s).stock) v = kHigh;
             for (int32_t& v : Town(s).stockMark) v = kLow;
         },
         [](const CGameState& s) {
             EXPECT_EQ(Town(s).stock[0], kMaxMarketAmount);
             EXPECT_EQ(Town(s).stockMark[0], -kMaxMarketAmount);
         }},
        {"a town's citizens at the ends",
         [](CGameState& s) {
             Town(s).citizens = {kHigh, kLow, kHigh, kHigh};
             Town(s).population = kHigh;
         },
         [](const CGameState& s) { EXPECT_EQ(Town(s).citizens[1], -kMaxMarketAmount); }},
        {"a town's shipyard rate not a number", [](CGameState& s) { Town(s).shipyardRate = kInf; }, {}},
        {"a town's shipyard rate below nothing", [](CGameState& s) { Town(s).shipyardRate = -kInf; }, {}},
        {"a town's treasury and books at the ends",
         [](CGameState& s) {
             Town(s).treasury = kLow;
             for (int32_t& v : Town(s).ledger) v = kHigh;
         },
         {}},
        {"a town unit's efficiency and workers at the top",
         [](CGameState& s) {
             for (CTownUnit& u : Town(s).production) {
                 u.efficiency = kHigh;
                 u.workers = u.waiting = 0xFFFF;
             }
         },
         {}},
        {"a town unit's carried fraction not a number",
         [](CGameState& s) {
             Unit(s, 9).releaseFraction = kInf;
             Unit(s, 9).waiting = 40;
         },
         [](const CGameState& s) { EXPECT_EQ(Town(s).production[9].releaseFraction, 0.0f); }},
        {"a workshop's rate and demand at the top",
         [](CGameState& s) {
             for (CTownWorkshop& w : Town(s).workshops) {
                 w.rate = w.capacity = 0xFFFF;
                 w.demand = w.lastOutput = kHigh;
             }
         },
         {}},
    };
    for (const Spoiled& row : rows) {
        SCOPED_TRACE(row.what);
        MakeGame();
        row.spoil(TestState());
        std::string error;
        if (!LoadAndRun(Image(), 4, &error, row.check)) {
            EXPECT_FALSE(error.empty());
        }
    }
}
