/*
 * Stands in for the game behind `IShipWorld`, so ship code can run with the answers a test has
 * chosen. Constructing a `FakeShipWorld` makes it the current link; the ship manager and navigator
 * then reach it through the interface. A test sets the public fields or calls the set-up helpers,
 * runs ship code, and reads the results. Getters answer from those fields, while requests such as
 * letters, escorts and route commands are only recorded in vectors in call order. The manager and
 * navigator are shared globals, so worlds in one process must be nested, not interleaved.
 */
#pragma once
// A small world for the ship tests: a few towns with chart places, merchants
// with fleet lists, ship names and a clock, installed as the ships' link for
// the test's lifetime. The ship manager and navigator are emptied on entry
// and exit so that no test sees another's records.

#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "ships/ShipWorld.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace velmora::test {

// `firstShip` heads a list linked through each ship's `nextOfOwner`, and 0xFFFF stands for an
// empty list. `shipCount` is stored separately and isn't derived from that list.
struct FakeMerchant {
    int32_t cash = 0;
    uint16_t firstShip = 0xFFFF;
    int32_t shipCount = 0;
    bool human = false;
    uint8_t homeTown = 0;
    uint32_t guildMask = 0;
    uint8_t markedSite = 255;
};

struct FakeCommand {
    uint16_t ship;
    uint8_t town;
    int16_t x, y;
};

class FakeShipWorld : public IShipWorld {
public:
    // The link is set before the two `Clear` calls, so anything they ask of the ship world is
    // answered here and not by the previous world.
    FakeShipWorld() {
        m_previous = SetShipWorld(this);
        g_ShipManager.Clear();
        g_SeaNavigator.Clear();
        for (uint32_t e = 0; e < kChartTowns; ++e) {
            // Far away from everything unless a test places the town.
            places[e] = {30000, 30000, 30000, 30000};
        }
        for (auto& d : deliveries) d.fill(0);
    }
    // Runs in this order so that the clearing still happens with this world installed and its
    // members alive; only then does the previous link return.
    ~FakeShipWorld() override {
        g_ShipManager.Clear();
        g_SeaNavigator.Clear();
        SetShipWorld(m_previous);
    }
    // The global link holds this object's address, and a copy's destructor would clear the shared
    // records and reset the link a second time.
    FakeShipWorld(const FakeShipWorld&) = delete;
    FakeShipWorld& operator=(const FakeShipWorld&) = delete;

    // A town in play at table entry `t` with its approach point and symbol box.
    void PlaceTown(uint32_t t, int ax, int ay, int sx, int sy) {
        // `towns` is a count that only grows here: placing entry 5 first gives 6 towns, with
        // entries 0 to 4 in play too but still at 30000 until placed.
        places[t] = {ax, ay, sx, sy};
        if (t + 1 > towns) towns = t + 1;
    }
    uint16_t AddMerchant(bool human, uint8_t home = 0) {
        FakeMerchant m;
        m.human = human;
        m.homeTown = home;
        merchants.push_back(m);
        return static_cast<uint16_t>(merchants.size() - 1);
    }
    // Inserts at the head: adding ships 4 and then 7 gives 7, 4, 0xFFFF. The ship must exist and
    // not be in a list yet, since adding the head again would link it to itself. `shipCount` stays
    // as it was, so a test that needs it sets it.
    void AddToFleet(uint16_t merchant, uint16_t ship) {
        CShip* s = g_ShipManager.GetShip(ship);
        s->owner = static_cast<uint8_t>(merchant);
        s->nextOfOwner = merchants[merchant].firstShip;
        merchants[merchant].firstShip = ship;
    }

    uint32_t Tick() const override { return tick; }
    uint16_t DayOfYear() const override { return dayOfYear; }
    uint8_t Day() const override { return day; }
    uint32_t TownCount() const override { return towns; }
    // The range check comes first, so an entry outside the game gives 255 even against itself. Any
    // two different towns are equally far apart.
    uint8_t TownDistance(uint32_t a, uint32_t b) const override {
        if (a >= towns || b >= towns) return 255;
        return a == b ? 0 : distance;
    }
    uint32_t TownSituation(uint32_t t) const override { return t < 40 ? situation[t] : 0; }
    int32_t TownCitizens(uint32_t, int) const override { return citizens; }
    // Hands out the row itself, so what ship code writes through the pointer is what the test
    // later reads in `deliveries`.
    int32_t* TownDeliveries(uint32_t t) override { return t < towns ? deliveries[t].data() : nullptr; }
    TownChartPlace TablePlace(uint32_t e) const override { return e < kChartTowns ? places[e] : TownChartPlace{}; }
    uint16_t MerchantCount() const override { return static_cast<uint16_t>(merchants.size()); }
    uint16_t MerchantFirstShip(uint16_t m) const override { return merchants[m].firstShip; }
    void SetMerchantFirstShip(uint16_t m, uint16_t s) override { merchants[m].firstShip = s; }
    void SetMerchantShipCount(uint16_t m, int32_t n) override { merchants[m].shipCount = n; }
    bool IsHumanMerchant(uint16_t m) const override { return merchants[m].human; }
    uint8_t MerchantHomeTown(uint16_t m) const override { return merchants[m].homeTown; }
    uint32_t MerchantGuildMask(uint16_t m) const override { return merchants[m].guildMask; }
    uint8_t MerchantMarkedSite(uint16_t m) const override { return merchants[m].markedSite; }
    uint16_t LocalMerchant() const override { return local; }
    uint32_t FirstNameCount() const override { return firstNames; }
    uint32_t FamilyNameCount() const override { return familyNames; }
    uint32_t ShipNameCount() const override { return static_cast<uint32_t>(shipNames.size()); }
    // The view points into `shipNames`, so changing that vector can leave an earlier result
    // dangling.
    std::string_view ShipName(uint32_t i) const override {
        return i < shipNames.size() ? std::string_view(shipNames[i]) : std::string_view();
    }
    uint8_t SessionSlot() const override { return slot; }
    // Nothing is executed: a test that wants the route to take effect must apply the recorded
    // command itself.
    void QueueRouteCommand(uint16_t ship, uint8_t town, int16_t x, int16_t y) override {
        commands.push_back({ship, town, x, y});
    }
    void InterruptForEvent(uint16_t merchant, int, int, int, int kind, uint16_t) override {
        interrupts.push_back({merchant, kind});
    }

    int32_t* TownGoodsReserve(uint32_t t) override { return t < towns ? reserve[t].data() : nullptr; }
    void MarkTownVisited(uint32_t t, uint16_t m) override { visits.push_back({t, m}); }
    // Updates the balance and logs the move, so a test can check both the total and the single
    // bookings. The balance may go below zero.
    void AddMerchantCash(uint16_t m, int32_t amount, int account) override {
        merchants[m].cash += amount;
        cashMoves.push_back({m, amount, account});
    }
    int32_t MerchantCash(uint16_t m) const override { return merchants[m].cash; }
    void PostConvoyLetter(int type, uint16_t m, uint8_t, uint16_t, int32_t amount, uint16_t) override {
        letters.push_back({type, m, amount});
    }
    void RecordEscort(uint16_t m, int ships, bool success) override { escorts.push_back({m, ships, success}); }
    // Calling an empty `std::function` throws, so without a handler the decision is skipped.
    void PortDecision(uint16_t ship) override {
        if (portDecision) portDecision(ship);
    }
    // Without a handler the answer is false, as if no convoy took the ship.
    bool JoinPublicConvoy(uint16_t ship) override { return joinPublicConvoy ? joinPublicConvoy(ship) : false; }

    struct CashMove {
        uint16_t merchant;
        int32_t amount;
        int account;
    };
    struct Letter {
        int type;
        uint16_t merchant;
        int32_t amount;
    };
    struct Escort {
        uint16_t merchant;
        int ships;
        bool success;
    };
    std::array<std::array<int32_t, 24>, 40> reserve{};
    std::vector<std::pair<uint32_t, uint16_t>> visits;
    std::vector<CashMove> cashMoves;
    std::vector<Letter> letters;
    std::vector<Escort> escorts;
    std::function<void(uint16_t)> portDecision;
    std::function<bool(uint16_t)> joinPublicConvoy;

    uint32_t tick = 0;
    uint16_t dayOfYear = 0;
    uint8_t day = 1;
    uint32_t towns = 0;
    uint8_t distance = 10;
    int32_t citizens = 0;
    std::array<uint32_t, 40> situation{};
    std::array<TownChartPlace, kChartTowns> places{};
    std::array<std::array<int32_t, 24>, 40> deliveries{};
    std::vector<FakeMerchant> merchants;
    uint16_t local = 0xFFFF;
    uint32_t firstNames = 80, familyNames = 86;
    std::vector<std::string> shipNames;
    uint8_t slot = 0;
    std::vector<FakeCommand> commands;
    std::vector<std::pair<uint16_t, int>> interrupts;

private:
    // The link that was current before this one, put back by the destructor; with nested worlds
    // the inner one must go first.
    IShipWorld* m_previous = nullptr;
};

} // namespace velmora::test
