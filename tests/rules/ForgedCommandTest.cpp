// Every command of the game's table against forged orders: another
// merchant's ship, convoy or office, indices -1, 0xFFFF and one past the end,
// negative and huge amounts, a host command from a client slot. A forged
// order is refused by its check and leaves the whole game as it was.
//
// The orders are real ones of the player on client slot 1 (merchant 1) in a
// small game where merchant 2 has ships (one stranded at sea), a convoy and
// an office as well. Each runs on a game of its own, put first where the
// command applies (a letter to answer, a battle under way...), and its
// honest form must change the game: a check that refused everything, or a
// handler that did nothing, would otherwise pass every forgery.

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "battles/TownGuard.h"
#include "kit/SmallGame.h"
#include "kit/StateHash.h"
#include "rules/AldermanTaskCommands.h"
#include "rules/AldermanTasks.h"
#include "rules/AnswerCommands.h"
#include "rules/AutoRouteCommands.h"
#include "rules/AutoRoutes.h"
#include "rules/BankCommands.h"
#include "rules/BattleCommands.h"
#include "rules/BuildingCommands.h"
#include "rules/ChurchCommands.h"
#include "rules/CouncilSessions.h"
#include "rules/CompanyShares.h"
#include "rules/ConvoyCommands.h"
#include "rules/CrewCommands.h"
#include "rules/Elections.h"
#include "rules/Encounters.h"
#include "rules/GameCommand.h"
#include "rules/HappeningCommands.h"
#include "rules/InformantNews.h"
#include "rules/LetterCommands.h"
#include "rules/MarketCommands.h"
#include "rules/MerchantCommands.h"
#include "rules/MerchantEstate.h"
#include "rules/MerchantOffers.h"
#include "rules/OfficeCommands.h"
#include "rules/OfficeFigures.h"
#include "rules/PrinceCommands.h"
#include "rules/PrinceDealings.h"
#include "rules/SailCommands.h"
#include "rules/TavernCommands.h"
#include "rules/TavernOffers.h"
#include "rules/Shipyard.h"
#include "rules/ShipyardCommands.h"
#include "rules/TownBuildings.h"
#include "rules/TownFounding.h"
#include "rules/TownOfficeCommands.h"
#include "rules/TownWorks.h"
#include "rules/WeaponCommands.h"
#include "session/GameSession.h"
#include "ships/Captain.h"
#include "ships/RouteStops.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/BuildingKinds.h"
#include "world/Event.h"
#include "world/FestivalTerms.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/LetterPool.h"
#include "world/MerchantOffer.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <algorithm>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

using Cmd = CGameCommand;

constexpr int32_t kSlot = 1;
constexpr uint16_t kMine = 1;
constexpr uint16_t kOther = 2;
constexpr uint8_t kMyTown = 1;
constexpr uint8_t kOtherTown = 3;
constexpr int kBeer = 3;
constexpr int kTraderWine = 7; // a good the tavern's trader deals in
constexpr int32_t kOfferKey = 3;
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// Both masks of a battle order full: every actor of its group.
constexpr uint32_t kAllActors = ~0u;

// A part of a command's arguments: argument 1..4, its bit offset and width;
// or, made by In(), a member of the command's struct.
struct Field {
    int arg = 0;
    int shift = 0;
    int width = 0;
    std::function<void(Cmd&, int32_t)> put = {};
};
Field A(int arg) { return {arg, 0, 32}; }
Field Lo(int arg) { return {arg, 0, 16}; }
Field Hi(int arg) { return {arg, 16, 16}; }
Field B(int arg, int n) { return {arg, 8 * n, 8}; }

// The member of command C's struct: forged by reading the record as C,
// setting the member to the value cast to its type (a byte keeps the low 8
// bits, as a narrow argument part does) and writing the record back, its id
// and sender as they were. A member of a base struct that several commands
// share names its command: In<cmd::X>(&cmd::Base::member).
template <class C = void, class T, class M> Field In(T M::*member) {
    using Command = std::conditional_t<std::is_void_v<C>, M, C>;
    return {0, 0, 0, [member](Cmd& record, int32_t value) {
                Command fields = CommandAs<Command>(record);
                fields.*member = static_cast<T>(value);
                record.SetArgBytes(ToCommand(fields).ArgBytes());
            }};
}

void Put(Cmd& cmd, const Field& f, int32_t value) {
    if (f.put) {
        f.put(cmd, value);
        return;
    }
    int32_t& a = cmd.Arg(f.arg);
    if (f.width == 32) {
        a = value;
        return;
    }
    const uint32_t mask = ((1u << f.width) - 1u) << f.shift;
    a = static_cast<int32_t>((static_cast<uint32_t>(a) & ~mask) | ((static_cast<uint32_t>(value) << f.shift) & mask));
}

// The record with the fields of its struct C changed by `change`.
template <class C, class F> Cmd Retyped(const Cmd& record, F change) {
    C c = CommandAs<C>(record);
    change(c);
    Cmd out = ToCommand(c);
    out.sender = record.sender;
    return out;
}

// What a field holds, and so how it is forged.
enum class Kind {
    Index,     // -1, 0xFFFF, one past the end, and `other` when set
    Amount,    // negative and huge
    Magnitude, // only huge (the sign gives a direction)
};

struct Part {
    const char* name;
    Field field;
    Kind kind;
    int32_t end = 0;    // one past the last index
    int32_t other = -1; // another merchant's ship, convoy, office or merchant; -1 none
};

// Puts the world where an order applies (a ship in port with goods, a
// letter to answer, a battle under way...) and fills into the order the
// indices of what it made.
using OrderSetUp = std::function<void(CGameState&, Cmd&)>;

struct Order {
    Cmd cmd;
    int32_t slot;
    std::vector<Part> parts;
    OrderSetUp setUp = {};
    // False only where the honest order changes what is never saved (the
    // way points the chart lays out); its id has another order that does
    // change the game.
    bool changesGame = true;
};

struct Forgery {
    std::string what;
    Cmd cmd;
    int32_t slot;
};

class ForgedCommands : public ::testing::Test {
protected:
    void SetUp() override { MakeWorld(); }

    // The small game with everything the orders need; on a fresh session, so
    // that one order's effects never reach the next.
    void MakeWorld() {
        session = std::make_unique<CGameSession>();
        MakeSmallGame(*session);
        CGameState& s = State();
        CWorld& world = s.world;
        world.FindKontor(kMine, kMyTown, true)->stock[kBeer] = 4000;
        world.FindKontor(kMine, kMyTown, false)->weaponStock[0] = 8000;
        world.FindKontor(kOther, kOtherTown, false)->stock[kBeer] = 4000;
        world.GetTown(kMyTown)->mayor = kMine;
        // A citizen asks for 1000 over 2 weeks: the loan the player grants.
        world.GetTown(kMyTown)->borrowerRequests[0].bytes = {0, 1, 2, 2, 0xE8, 0x03};
        world.GetTown(kOtherTown)->mayor = kOther;
        // Ground for a workshop where the player orders one by kind.
        CTownGrid& ground = world.GetTown(kMyTown)->grid;
        if (!ground.InGrid(10, 10)) ground.Resize(std::max(ground.rows, 20), std::max(ground.cols, 20));
        ground.SetCell(10, 10, 0x30);
        // Two players on the network: both merchants are human.
        for (uint16_t m : {kMine, kOther}) {
            world.GetMerchant(m)->computerFlags = 0;
            world.GetMerchant(m)->cash = 100000;
        }
        for (CTown* t : {world.GetTown(kMyTown), world.GetTown(kOtherTown)}) {
            t->stock[kBeer] = 10000;
            t->citizens[3] = 50;
        }
        // Wine far above need: the tavern's trader offers it.
        world.GetTown(kMyTown)->stock[kTraderWine] = world.GetTown(kMyTown)->thresholds[kTraderWine][1] + 100000;
        mine = NewShip(kMine, kMyTown, true);
        mine2 = NewShip(kMine, kMyTown, false);
        myEscort = NewShip(kMine, kMyTown, true);
        other = NewShip(kOther, kOtherTown, true);
        other2 = NewShip(kOther, kOtherTown, false);
        stranded = NewShip(kMine, kMyTown, true);
        otherStranded = NewShip(kOther, kOtherTown, true);
        for (uint16_t i : {stranded, otherStranded}) s.ships.GetShip(i)->state = kShipAtSea;
        wreck = NewShip(kMine, kMyTown, false);
        s.ships.GetShip(wreck)->state = kShipLost;
        myConvoy = s.ships.FormConvoy(world, mine, true, 0, kMyTown);
        otherConvoy = s.ships.FormConvoy(world, other, true, 0, kOtherTown);
        ASSERT_NE(myConvoy, 0xFFFF);
        ASSERT_NE(otherConvoy, 0xFFFF);
        tavernCaptain = s.ships.AllocCaptain(world, false);
        s.ships.GetPerson(tavernCaptain)->next = world.GetTown(kMyTown)->tavernPersons;
        world.GetTown(kMyTown)->tavernPersons = tavernCaptain;
        CLetter letter;
        letter.type = 14;
        letter.key = kMyTown;
        s.letters.PostLetter(kMine, letter);
        myLetter = world.GetMerchant(kMine)->letterHead;
        s.letters.PostLetter(kOther, letter);
        otherLetter = world.GetMerchant(kOther)->letterHead;
        ASSERT_NE(myLetter, 0xFFFF);
        ASSERT_NE(otherLetter, 0xFFFF);
        s.slotMerchant.fill(kNoSlotMerchant);
        s.slotMerchant[kSlot] = kMine;
        // The other merchant offers money to the player.
        ASSERT_TRUE(CreateOffer(s, {kOfferKey, 100, kOther, kMine, kOtherTown, CMerchantOffer::kMoney, 500}));
        // The bank's and the builders' business: a loan the player owes and
        // one the other owes, an auction taking bids, a building of the
        // player's office, a guard unit in his town.
        for (uint16_t debtor : {kMine, kOther}) {
            const uint16_t i = s.events.ScheduleIndex(world.tick + 5000);
            CEvent& loanEvent = *s.events.GetEvent(i);
            loanEvent.type = EREIGNIS_KREDITE;
            loanEvent.params.fill(0);
            loanEvent.SetI32At(8, 1000);
            loanEvent.SetU8At(16, 255);
            loanEvent.SetU8At(17, static_cast<uint8_t>(debtor));
            (debtor == kMine ? myLoan : otherLoan) = i;
        }
        auction = s.events.ScheduleIndex(world.tick + 5);
        CEvent& sale = *s.events.GetEvent(auction);
        sale.type = EREIGNIS_VERSTEIGERUNG;
        sale.params.fill(0);
        sale.SetU16At(8, 0xFFFF);
        sale.SetU16At(10, 0xFFFF);
        sale.SetU16At(12, 0xFFFF);
        sale.SetU16At(14, 100);
        sale.SetU8At(20, 5);
        sale.SetU8At(21, kMyTown);
        sale.SetU8At(23, 255);
        world.GetMerchant(kMine)->guildMask |= 1u << kMyTown;
        CTown& myTown = *world.GetTown(kMyTown);
        myBuilding = myTown.AllocBuildingItem();
        ASSERT_NE(myBuilding, kNoBuilding);
        CTownBuilding& b = myTown.buildings[myBuilding];
        b.row = b.col = 5;
        b.kind = 6;
        b.owner = kMine;
        b.workLeft = 0;
        b.variant = 32;
        CKontor& myOffice = *world.FindKontor(kMine, kMyTown, true);
        b.next = myOffice.firstBuilding;
        myOffice.firstBuilding = myBuilding;
        myTown.guards[0] = 1;
        myTown.production[0].workers = 10;
        // The town hall's offer the player takes up: 4 barrels of beer at
        // 30 each to his town, met by its first official; the town trusts him.
        CTown& offerTown = *world.GetTown(kMyTown);
        offerTown.officialFirstName[0] = 0;
        offerTown.officialFamilyName[0] = 1;
        const uint32_t until = world.tick + 5000;
        const uint8_t offer[12] = {kMyTown, kBeer, 0, 4, static_cast<uint8_t>(until), static_cast<uint8_t>(until >> 8),
                                   static_cast<uint8_t>(until >> 16), static_cast<uint8_t>(until >> 24), 30, 0, 0, 0};
        std::copy(std::begin(offer), std::end(offer), world.townRequests[0].bytes);
        world.GetMerchant(kMine)->esteem = 20;
        // A ship of each merchant on the open sea, and a battle between
        // them whose question is still open.
        mySea = NewShip(kMine, kMyTown, true);
        otherSea = NewShip(kOther, kOtherTown, true);
        for (uint16_t i : {mySea, otherSea}) {
            s.ships.RemoveFromPortList(i);
            s.ships.GetShip(i)->state = kShipAtSea;
            s.ships.GetShip(i)->town = 255;
            s.ships.PushSeaList(i);
        }
        s.battles.openSlots = 1;
        CSeaBattle& battle = *s.battles.Battle(s.battles.NewSeaBattle());
        battle.participantCount = 2;
        battle.participantMerchant[0] = kMine;
        battle.participantMerchant[1] = kOther;
        battle.participantSide[1] = 1;
        battle.questionCountdown[0] = battle.questionCountdown[1] = CSeaBattle::kQuestionSteps;
    }

    CGameState& State() { return session->MutableState(); }

    // A sea battle under way between the player's ship and the other
    // merchant's on the open sea; its index.
    uint8_t BattleAtSea(CGameState& st) {
        st.battles.openSlots = 8;
        EXPECT_TRUE(StartSeaBattle(st, mySea, otherSea));
        for (int i = 0; i < CSeaBattleList::kMaxBattles; ++i)
            if (const CSeaBattle* b = st.battles.Battle(static_cast<uint8_t>(i)); b && b->actorCount > 0)
                return static_cast<uint8_t>(i);
        ADD_FAILURE() << "no battle at sea";
        return 0;
    }
    // The slot of the first actor of the merchant in the battle.
    static uint16_t ActorOf(const CSeaBattle& b, uint16_t merchant) {
        for (uint16_t i = 0; i < b.actors.size(); ++i)
            if (const CShipActor* a = b.Actor(i); a && b.participantMerchant[a->participant] == merchant) return i;
        ADD_FAILURE() << "no actor of merchant " << merchant;
        return 0;
    }

    // A pending event of `type` in a day, its parameters cleared; its index.
    static uint16_t PendingEvent(CGameState& st, uint8_t type) {
        const uint16_t i = st.events.ScheduleIndex(st.world.tick + kTicksPerDay);
        CEvent& ev = *st.events.GetEvent(i);
        ev.type = type;
        ev.params.fill(0);
        return i;
    }
    // A vote of `type` that falls due at the end of today, every human
    // voter still to cast his; its index.
    static uint16_t VoteToday(CGameState& st, uint8_t type) {
        const uint16_t i = st.events.ScheduleIndex((st.world.tick & ~0xFFu) | 0xFF);
        CEvent& ev = *st.events.GetEvent(i);
        ev.type = type;
        ev.params.fill(0);
        return i;
    }
    // A letter of `type` posted to the player; its index.
    static uint16_t LetterOf(CGameState& st, uint8_t type) {
        CLetter l;
        l.type = type;
        l.key = kMyTown;
        st.letters.PostLetter(kMine, l);
        return st.world.GetMerchant(kMine)->letterHead;
    }
    // A mission letter of `type` to the player about the pending mission
    // event `mission` and its answer `answer`, still open.
    static uint16_t MissionLetter(CGameState& st, uint8_t type, uint16_t mission, uint8_t answer) {
        CLetter l;
        l.type = type;
        l.key = kMyTown;
        std::array<uint8_t, CLetter::kMissionHeaderSize> header{};
        header[4] = 1;
        header[8] = static_cast<uint8_t>(mission);
        header[9] = static_cast<uint8_t>(mission >> 8);
        header[10] = answer;
        l.SetMission(header, "A task");
        st.letters.PostLetter(kMine, l);
        return st.world.GetMerchant(kMine)->letterHead;
    }
    // The league's land-route task between the two towns, held by `holder`.
    static uint16_t LandRouteTask(CGameState& st, uint8_t holder) {
        const uint16_t i = PendingEvent(st, EREIGNIS_ELDERMANNAUFGABE);
        CEvent& ev = *st.events.GetEvent(i);
        ev.SetU32At(task::kDeadline, st.world.tick + 100 * kTicksPerDay);
        ev.SetU8At(task::kKind, task::kLandRoute);
        ev.SetU8At(task::kHolder, holder);
        ev.SetU8At(16, kMyTown);
        ev.SetU8At(17, kOtherTown);
        ev.SetU8At(18, 1);
        return i;
    }

    // A route of three stops in the player's town for his ship `mine2`;
    // its stops in ring order.
    std::vector<uint16_t> MyRoute(CGameState& st) {
        MakeRoute(st, mine2, kMyTown, 3);
        std::vector<uint16_t> ring = st.ships.Routes().Ring(st.ships.GetShip(mine2)->routeStop);
        EXPECT_EQ(ring.size(), 3u);
        ring.resize(3, 0);
        return ring;
    }

    uint16_t NewShip(uint16_t owner, uint8_t town, bool captain) {
        CGameState& s = State();
        uint16_t index = 0xFFFF;
        CShip* ship = s.ships.AllocShip(s.world, s.townTable, &index, town, ShipKind::InPort);
        EXPECT_NE(ship, nullptr);
        ship->owner = owner;
        ship->town = town;
        ship->state = kShipIdle;
        ship->capacity = 80000;
        ship->maxHull = ship->hull = 10000;
        ship->crew = 30;
        ship->armedSailors = 4;
        ship->supplies = 1000; // days of food aboard: fit to put to sea
        ship->cargo[kBeer] = 2000;
        if (captain) ship->captain = s.ships.AllocCaptain(s.world, false);
        ship->RecountCargo();
        ship->strength = 100; // strong enough to lead a convoy
        return index;
    }

    // Real orders of the player on slot 1, and of the host for the host
    // commands, with the parts a forger would change.
    std::vector<Order> Orders() {
        const CGameState& s = State();
        const int32_t ships = s.ships.ShipCount();
        const int32_t convoys = s.ships.ConvoyCount();
        const int32_t merchants = s.world.GetMerchantCount();
        const int32_t towns = static_cast<int32_t>(s.world.GetTownCount());
        const int32_t persons = s.ships.PersonCount();
        const int32_t letters = s.letters.Capacity();
        const int32_t events = s.events.Capacity();
        const int32_t buildings = s.world.GetTown(kMyTown)->Capacity();
        const uint32_t now = s.world.tick;
        const int32_t myCaptain = s.ships.GetShip(mine)->captain;
        const Part good{"good", Lo(2), Kind::Index, kGoodsCount};
        // The trader's deal is his offer as the town makes it.
        std::optional<CTraderOffer> offer = BuildTraderOfferOf(s, *s.world.GetTown(kMyTown), kMine, kTraderWine);
        EXPECT_TRUE(offer.has_value());
        if (!offer) offer.emplace();
        offer->buyer = kMine;
        offer->town = kMyTown;
        offer->destination = mine2;
        const Cmd traderDeal = ToCommand(cmd::TraderDeal::Of(*offer));
        const int32_t offices = s.world.Kontors().Size();
        const int32_t myOffice = s.world.Kontors().IndexOf(s.world.FindKontor(kMine, kMyTown));
        const int32_t otherOffice = s.world.Kontors().IndexOf(s.world.FindKontor(kOther, kOtherTown));
        auto ship = [&](const char* name, Field f) { return Part{name, f, Kind::Index, ships, other}; };
        auto town = [&](Field f, int32_t otherTown = -1) { return Part{"town", f, Kind::Index, towns, otherTown}; };
        auto merchant = [&](Field f) { return Part{"merchant", f, Kind::Index, merchants, kOther}; };
        auto amount = [](Field f) { return Part{"amount", f, Kind::Amount}; };
        auto magnitude = [](Field f) { return Part{"amount", f, Kind::Magnitude}; };
        auto convoy = [&](Field f) { return Part{"convoy", f, Kind::Index, convoys, otherConvoy}; };
        // The chart's far corner, one past the last place a ship may go.
        auto chartX = [](Field f) { return Part{"x", f, Kind::Index, 2401}; };
        auto chartY = [](Field f) { return Part{"y", f, Kind::Index, 1801}; };
        const Part convoyHi{"convoy", Hi(2), Kind::Index, convoys, otherConvoy};
        const Part convoyLo{"convoy", Lo(2), Kind::Index, convoys, otherConvoy};
        const Part letter{"letter", A(2), Kind::Index, letters, otherLetter};
        // What the town pays for two pieces of item 0 today.
        const int32_t festivalPrice = FestivalCost(s.world.GetTown(kMyTown)->population);
        const int32_t arsenalPrice = 2 * (s.world.GetTown(kMyTown)->GetWeaponPrice(0, s.world.dayOfYear) / 2);
        // The player's town with a ship on the slipway and every material a
        // ship takes, and the player rich enough to pay the yard.
        const OrderSetUp yard = [](CGameState& st, Cmd&) {
            CTown& t = *st.world.GetTown(kMyTown);
            t.buildingFlags |= TownBuildings::kShipOnSlipway;
            for (int good : kShipyardMaterialGoods) t.stock[static_cast<size_t>(good)] = 1'000'000;
            st.world.GetMerchant(kMine)->cash = 10'000'000;
        };
        // Both towns with every building material in the market and room
        // for streets, the player and the towns rich enough to build.
        const OrderSetUp builders = [](CGameState& st, Cmd&) {
            for (uint8_t t : {kMyTown, kOtherTown}) {
                CTown& town = *st.world.GetTown(t);
                for (int good : kBuildMaterialGoods) town.stock[static_cast<size_t>(good)] = 1'000'000;
                town.treasury = 10'000'000;
                town.streetLimit = static_cast<decltype(town.streetLimit)>(town.streets + 10);
            }
            st.world.GetMerchant(kMine)->cash = 10'000'000;
        };
        // The battle of an order, the byte of the first argument.
        auto battle = [](Field f) { return Part{"battle", f, Kind::Index, CSeaBattleList::kMaxBattles}; };
        // A battle at sea under way, named in byte `at` of the order.
        auto steer = [this](int at) {
            return [this, at](CGameState& st, Cmd& c) {
                const uint8_t b = BattleAtSea(st);
                Put(c, B(1, at), b);
            };
        };
        // The player's town has its first wall ring laid out, one piece
        // of it still to build; the town rich enough to pay for it.
        const OrderSetUp wallPlanned = [builders](CGameState& st, Cmd& c) {
            builders(st, c);
            CTown& t = *st.world.GetTown(kMyTown);
            const uint16_t item = t.AllocBuildingItem();
            ASSERT_NE(item, kNoBuilding);
            CTownBuilding& piece = t.buildings[item];
            piece.row = piece.col = 12;
            piece.owner = static_cast<uint8_t>(~0u); // the first ring
            piece.kind = kKindWallPiece;
            piece.workLeft = 10;
            piece.variant = 0;
            piece.next = t.wallPlanHead;
            t.wallPlanHead = item;
        };
        // The prince's supply contract for the siege of the other town,
        // offered to the player in his town; `accepted` once he took it up,
        // its goods then in his office.
        auto contract = [](bool accepted) {
            return [accepted](CGameState& st, Cmd&) {
                CSupplyContract c;
                c.beer = c.tools = c.pitch = 1;
                c.timber = c.grain = 1;
                c.merchant = kMine;
                c.besiegedTown = kOtherTown;
                c.accepted = accepted ? 1 : 0;
                c.dueTick = st.world.tick + 20 * kTicksPerDay;
                ASSERT_TRUE(st.world.GetTownGuard(kMyTown)->InsertContract(c));
                CKontor& office = *st.world.FindKontor(kMine, kMyTown, false);
                for (int good : {0, 11, 12, 15}) office.stock[static_cast<size_t>(good)] = 10000;
            };
        };

        return {
            {ToCommand(cmd::SailShip{stranded, kMyTown}), kSlot, {Part{"ship", A(1), Kind::Index, ships, otherStranded}}},
            {ToCommand(cmd::SailShip{mine2, 255, 500, 500}), kSlot, {chartX(A(3)), chartY(A(4))}},
            {ToCommand(cmd::SailConvoy{myConvoy, 0, kOtherTown}), kSlot, {convoy(Lo(1))}},
            {ToCommand(cmd::SailTo{mine2, 0, 100, 100}), kSlot, {ship("ship", A(1)), chartX(A(3)), chartY(A(4))}, {}, false},
            // The way points laid out, sailed.
            {ToCommand(cmd::SailTo{mine2, -1}), kSlot, {ship("ship", A(1))},
             [](CGameState& st, Cmd&) { st.world.GetMerchant(kMine)->wayPoints.assign(1, {500, 500}); }},
            {ToCommand(cmd::SetPirateFlag{stranded, 1}), kSlot,
             {Part{"ship", A(1), Kind::Index, ships, otherStranded}, Part{"flag", A(2), Kind::Index, 2}}},
            {ToCommand(cmd::ChaseShip{stranded, otherStranded}), kSlot,
             {Part{"chaser", A(1), Kind::Index, ships, otherStranded}, Part{"target", A(2), Kind::Index, ships}},
             // The other merchant's ship flies the pirate flag beside his.
             [this](CGameState& st, Cmd&) {
                 CShip& chaser = *st.ships.GetShip(stranded);
                 CShip& target = *st.ships.GetShip(otherStranded);
                 target.hostile = 1;
                 target.posX = chaser.posX;
                 target.posY = chaser.posY;
             }},
            {ToCommand(cmd::RepairShip{mine2}), kSlot, {ship("ship", A(1))}},
            {ToCommand(cmd::RemoveShip{wreck, kMine}), kSlot, {ship("ship", A(1)), merchant(A(2))}},
            {ToCommand(cmd::UpgradeShip{mine2, 1}), kSlot, {ship("ship", A(1)), amount(A(2))}, yard},
            {ToCommand(cmd::CreateConvoy{myEscort, 0, 2, kOtherTown}), kSlot, {ship("ship", A(1)), town(A(4))}},
            {ToCommand(cmd::DissolveConvoy{myConvoy}), kSlot, {convoy(A(1))}},
            {ToCommand(cmd::LeaveConvoy{mine}), kSlot, {ship("ship", A(1))}},
            {ToCommand(cmd::JoinConvoy{mine, mine2}), kSlot,
             {Part{"convoy's ship", A(1), Kind::Index, ships}, ship("ship", A(2))}},
            {ToCommand(cmd::RepairConvoy{myConvoy}), kSlot, {convoy(A(1))}},
            {ToCommand(cmd::StartExpedition{500, myConvoy, 0, 20}), kSlot,
             {magnitude(A(1)), convoy(Lo(2)), Part{"expedition", Hi(2), Kind::Index, 3}}},
            {ToCommand(cmd::SetExpeditionOrder{myConvoy, 1, 300, 140, 3}), kSlot,
             {convoy(Lo(1)), Part{"order", Hi(1), Kind::Index, 4}, Part{"map x", Lo(2), Kind::Index, 400},
              Part{"map y", Hi(2), Kind::Index, 150}, Part{"switches", A(3), Kind::Index, 4}}},
            {ToCommand(cmd::ScheduleConvoyDeparture{myConvoy, kOtherTown, 2}), kSlot,
             {convoy(A(1)), town(A(2)), Part{"days", A(3), Kind::Index, 256}},
             // The convoy lies in port with no day to sail set.
             [this](CGameState& st, Cmd&) { st.ships.GetConvoy(myConvoy)->state = kShipIdle; }},
            {ToCommand(cmd::OrderShip{0, kMine, kMyTown}), kSlot, {merchant(B(2, 0)), town(A(3))}, yard},
            {ToCommand(cmd::NameShipFirst{{"Kog", mine2}}), kSlot, {ship("ship", A(4))}},
            {ToCommand(cmd::NameShipMore{{"ge", mine2}}), kSlot, {ship("ship", A(4))}},
            {ToCommand(cmd::CancelShipOrder{kMine, kMyTown, mine2}), kSlot,
             {merchant(A(1)), town(A(2)), ship("ship", A(3))},
             // A ship the player ordered at the yard, not begun yet.
             [yard](CGameState& st, Cmd& c) {
                 yard(st, c);
                 uint16_t ordered = kNoIndex;
                 ASSERT_TRUE(OrderShip(st, *st.world.GetTown(kMyTown), kMine, 0, false, &ordered));
                 c.a3 = ordered;
             }},
            {ToCommand(cmd::SellFromShip{500, kBeer, mine2, kMine, kMyTown}), kSlot,
             {amount(A(1)), good, ship("ship", Hi(2)), town(Hi(3), kOtherTown)}},
            {ToCommand(cmd::BuyToShip{500, kBeer, mine2, kMine, kMyTown}), kSlot,
             {amount(A(1)), good, ship("ship", Hi(2)), town(Hi(3), kOtherTown)}},
            {ToCommand(cmd::TransferOfficeGoods{500, mine2, kBeer, 0, 1}), kSlot,
             {magnitude(A(1)), ship("ship", Lo(2)), Part{"good", Hi(2), Kind::Index, kGoodsCount}}},
            {ToCommand(cmd::ConvoyTradeSell{500, kBeer, myConvoy, kMine, kMyTown}), kSlot,
             {amount(A(1)), good, convoyHi, merchant(Lo(3)), town(Hi(3), kOtherTown)}},
            {ToCommand(cmd::ConvoyTradeBuy{500, kBeer, myConvoy, kMine, kMyTown}), kSlot,
             {amount(A(1)), good, convoyHi, merchant(Lo(3)), town(Hi(3), kOtherTown)}},
            {ToCommand(cmd::TransferConvoyGoods{500, myConvoy, kBeer, kMine, 1}), kSlot,
             {magnitude(A(1)), convoyLo, Part{"good", Hi(2), Kind::Index, kGoodsCount}, merchant(Lo(3))}},
            {ToCommand(cmd::HireSailors{mine2, 5}), kSlot, {ship("ship", A(1)), amount(A(2))}},
            {ToCommand(cmd::DismissSailors{mine2, 5}), kSlot, {ship("ship", A(1)), amount(A(2))}},
            {ToCommand(cmd::HireCaptain{tavernCaptain, mine2, kMyTown}), kSlot,
             {Part{"person", Lo(1), Kind::Index, persons}, ship("ship", A(2)), town(A(3), kOtherTown)}},
            {ToCommand(cmd::DismissCaptain{mine}), kSlot, {ship("ship", A(1))}},
            {ToCommand(cmd::SwapCaptains{mine, mine2}), kSlot, {ship("first ship", A(1)), ship("second ship", A(2))}},
            {ToCommand(cmd::MoveSailors{mine, mine2, 3}), kSlot,
             {ship("from", A(1)), ship("to", A(2)), amount(A(3))}},
            {ToCommand(cmd::MoveWeapons{mine, mine2, 2}), kSlot,
             {ship("from", A(1)), ship("to", A(2)), amount(A(3))}},
            {ToCommand(cmd::TrainCaptain{mine, 3, 3}), kHostSlot, {ship("ship", A(1))}},
            {ToCommand(cmd::CaptainLeaves{mine, myCaptain}), kHostSlot,
             {ship("ship", A(1)), Part{"person", A(2), Kind::Index, persons}}},
            // Cutlasses from the office to the ship.
            {ToCommand(cmd::TransferOfficeWeapons{kWeaponKinds, kMyTown, 0, mine2, 2}), kSlot,
             {town(B(2, 0), kOtherTown), ship("ship", A(3)), amount(A(4))},
             [](CGameState& st, Cmd&) { st.world.FindKontor(kMine, kMyTown, false)->cutlassStock = 10; }},
            {ToCommand(cmd::SmithyTrade{kMine, 0, 400, kMyTown}), kSlot, {merchant(A(1)), town(B(4, 0))},
             [](CGameState& st, Cmd&) { st.world.GetTown(kMyTown)->weaponStock[0] = 3000; }},
            {ToCommand(cmd::SetSmithyPriority{kMyTown, kFirstWeaponGood}), kSlot, {town(A(1), kOtherTown)}},
            {ToCommand(cmd::DonateGoods{.merchant = kMine, .town = kMyTown, .weight = 20, .beer = 10}), kSlot,
             {merchant(B(1, 0)), town(B(1, 1))}},
            {ToCommand(cmd::DonateMoney{kMine, kMyTown, 500}), kSlot, {merchant(A(1)), town(A(2)), amount(A(3))}},
            {ToCommand(cmd::FundProject{kMine, kMyTown, 500}), kSlot, {merchant(A(1)), town(A(2)), amount(A(3))}},
            {ToCommand(cmd::SellFromOffice{2000, kBeer, kMine, kMine, kMyTown}), kSlot,
             {good, Part{"merchant", Hi(2), Kind::Index, merchants, kOther}, Part{"town", Hi(3), Kind::Index, towns,
                                                                                  kOtherTown},
              amount(A(1))}},
            {ToCommand(cmd::SetOfficeOrder{2000, 300, myOffice, kBeer}), kSlot,
             {Part{"office", A(3), Kind::Index, offices, otherOffice}, Part{"good", A(4), Kind::Index, kGoodsCount}},
             // The office has an administrator to carry the order out.
             [](CGameState& st, Cmd&) {
                 st.world.FindKontor(kMine, kMyTown, false)->administrator = st.ships.AllocCaptain(st.world, false);
             }},
            {ToCommand(cmd::TradeArsenal{arsenalPrice, kMine, kMyTown, 0, 2, 0}), kSlot,
             {merchant(Lo(2)), town(Hi(2), kOtherTown), amount(A(1))}},
            {ToCommand(cmd::HireAdministrator{kMine, kMyTown, 0}), kSlot, {merchant(A(1)), town(A(2), kOtherTown)}},
            // A captained ship with a route of three stops set on it.
            {ToCommand(cmd::SetRouteActive{myEscort, 1}), kSlot, {ship("ship", A(1))},
             [this](CGameState& st, Cmd&) {
                 MakeRoute(st, myEscort, kMyTown, 3);
                 // Its first stop sells the beer aboard.
                 CRouteStop& first = *st.ships.Routes().Get(st.ships.GetShip(myEscort)->routeStop);
                 first.limit[kBeer] = 1;
                 first.amount[kBeer] = 2000;
             }},
            {ToCommand(cmd::MarkLetterRead{kMine, myLetter}), kSlot, {merchant(A(1)), letter}},
            {ToCommand(cmd::DeleteLetter{kMine, myLetter}), kSlot, {merchant(A(1)), letter}},
            {ToCommand(cmd::SetLetterSettings{kMine, {1, 2, 3}}), kSlot,
             {merchant(Lo(1)), Part{"keeping choice", B(1, 2), Kind::Index, CLetterPool::kDoNotReceive + 1}}},
            {ToCommand(cmd::NewRoute{mine2, kMyTown, 3}), kSlot, {ship("ship", A(1)), town(A(2)), amount(A(3))}},
            // A letter kept past its time.
            {ToCommand(cmd::ApplyLetterSettings{kMine, 0}), kSlot, {merchant(A(1))},
             [](CGameState& st, Cmd&) {
                 // The month's tax bill, kept a week only.
                 CLetter& old = *st.letters.GetLetter(LetterOf(st, BRIEFSINN_MONATSTEUERN));
                 old.year = static_cast<uint16_t>(st.world.year - 1);
                 old.month = 0;
                 old.day = 1;
             }},
            {ToCommand(cmd::SetShipGroup{.merchantByte = 0x80 | kMine, .groupByte = 1,
                                         .ships = {static_cast<uint8_t>(mine)}}),
             kSlot,
             {Part{"merchant", B(1, 0), Kind::Index, 0x80 | merchants, 0x80 | kOther},
              Part{"group", B(1, 1), Kind::Index, CMerchant::kShipGroups}}},
            {ToCommand(cmd::MakeOffer{4, 500, kMine, kOther, kMyTown, CMerchantOffer::kMoney, 1000}), kSlot,
             {merchant(B(3, 0)), Part{"buyer", B(3, 1), Kind::Index, merchants}, town(B(3, 2)), amount(A(4))}},
            {ToCommand(cmd::CloseOffer{kOfferKey, kOther, kMine, 0}), kSlot,
             {Part{"offerer", A(2), Kind::Index, merchants}, Part{"receiver", A(3), Kind::Index, merchants, kOther}}},
            {ToCommand(cmd::HoldFestival{kMine, now + 512, kMyTown, festivalPrice}), kSlot,
             {merchant(A(1)), town(A(3)), amount(A(4))}},
            {ToCommand(cmd::FixWeddingDate{now + 5000, 0x2710, 0x21, 9, 12, 13, kMyTown, 4, 1, kMine}), kSlot,
             {merchant(B(4, 1)), town(B(3, 2))}},
            {ToCommand(cmd::Accuse{kOther, 5, 300, kMyTown}), kHostSlot, {merchant(A(1)), town(B(4, 0))}},
            {ToCommand(cmd::FreezeTowns{{kMyTown, kOtherTown, 0}, now + 900}), kHostSlot,
             {Part{"thaw tick", A(4), Kind::Index, static_cast<int32_t>(now)}}},
            {ToCommand(cmd::AddTraveller{kMyTown, kOtherTown, now + 3000, 100}), kHostSlot, {town(A(1)), town(A(2))}},
            {ToCommand(cmd::LevySiegeTax{.base = 1000, .town = kMyTown}), kHostSlot, {town(B(4, 0))}},
            {ToCommand(cmd::BattleTimeStep{28}), kHostSlot, {Part{"steps", A(1), Kind::Index, 21601}},
             // A battle at sea whose question both sides have answered.
             [this](CGameState& st, Cmd&) {
                 CSeaBattle& b = *st.battles.Battle(BattleAtSea(st));
                 b.questionCountdown[0] = b.questionCountdown[1] = 0;
             }},
            {ToCommand(cmd::BattleDecision{0, kMine, 1}), kSlot,
             {Part{"battle", A(1), Kind::Index, CSeaBattleList::kMaxBattles}, merchant(A(2))}},
            {ToCommand(cmd::AttackShip{mySea, otherSea}), kSlot,
             {ship("attacker", A(1)), Part{"target", A(2), Kind::Index, ships, mySea}},
             // Room for a battle beside the one under way.
             [](CGameState& st, Cmd&) { st.battles.openSlots = 8; }},
            {ToCommand(cmd::BattleWitnesses{0, 2}), kSlot,
             {Part{"battle", A(1), Kind::Index, CSeaBattleList::kMaxBattles},
              Part{"count", A(2), Kind::Index, ships + 1}}},
            {ToCommand(cmd::FoundTown{0x20, 0x3, 0, 5, 5, static_cast<uint8_t>(towns), 0}), kHostSlot,
             {Part{"table entry", In(&cmd::FoundTown::tableEntry), Kind::Index, kTownTableSize},
              Part{"slot", In(&cmd::FoundTown::slot), Kind::Index, kMaxTowns}}},
            // The town hall, the bath house and the tavern.
            {ToCommand(cmd::TakeBath{kMine, static_cast<int32_t>(now)}), kSlot, {merchant(In(&cmd::TakeBath::merchant))}},
            {ToCommand(cmd::AcceptDeliveryContract{kMyTown, kBeer, 0, 1, static_cast<int32_t>((now + 5000) | 0xFF), 4, 4,
                                                   30, kMine, 0}),
             kSlot,
             {town(In(&cmd::AcceptDeliveryContract::town)),
              Part{"good", In(&cmd::AcceptDeliveryContract::good), Kind::Index, kGoodsCount},
              merchant(In(&cmd::AcceptDeliveryContract::merchant))}},
            {ToCommand(cmd::BribeCouncillor{{0, kMine, 80000, kMyTown}}), kSlot,
             {Part{"seat", In<cmd::BribeCouncillor>(&cmd::Councillor::seat), Kind::Index, 4},
              merchant(In<cmd::BribeCouncillor>(&cmd::Councillor::merchant)),
              magnitude(In<cmd::BribeCouncillor>(&cmd::Councillor::amount)),
              town(In<cmd::BribeCouncillor>(&cmd::Councillor::town))}},
            {ToCommand(cmd::WinCouncillor{{0, kMine, 0, kMyTown}}), kSlot,
             {Part{"seat", In<cmd::WinCouncillor>(&cmd::Councillor::seat), Kind::Index, 4},
              merchant(In<cmd::WinCouncillor>(&cmd::Councillor::merchant)),
              town(In<cmd::WinCouncillor>(&cmd::Councillor::town))}},
            {ToCommand(cmd::SetMayorCandidate{kMine, 0}), kSlot, {merchant(In(&cmd::SetMayorCandidate::merchant))}},
            {ToCommand(cmd::TownTreasury{kMine, kMyTown, 1, 500}), kSlot,
             {merchant(In(&cmd::TownTreasury::merchant)), town(In(&cmd::TownTreasury::town), kOtherTown),
              magnitude(In(&cmd::TownTreasury::amount))}},
            {ToCommand(cmd::TaxProposal{static_cast<int32_t>(now + 512), 1000, kMyTown, 3, 5, 0, kMine}), kSlot,
             {town(In(&cmd::TaxProposal::town), kOtherTown), magnitude(In(&cmd::TaxProposal::amount)),
              merchant(In(&cmd::TaxProposal::proposer))}},
            // The informant in the player's town, at his own price.
            {ToCommand(cmd::BuyNews{kMine, kMyTown, 100, kMyTown}), kSlot, {merchant(A(1)), magnitude(A(3))},
             [](CGameState& st, Cmd& c) {
                 st.world.GetTown(kMyTown)->informantTown = 1;
                 CInformantOffer news;
                 ASSERT_TRUE(ComposeNewsOffer(st, kMyTown, kMine, news, [] { return 0; }));
                 c = news.command;
             }},
            {traderDeal, kSlot,
             {magnitude(A(2)), Part{"buyer", B(4, 1), Kind::Index, merchants, kOther},
              Part{"good", B(4, 2), Kind::Index, kFirstWeaponGood}, town(B(4, 3))}},
            {ToCommand(cmd::HirePirate{tavernCaptain, mine2, 3, kOtherTown}), kSlot,
             {Part{"person", Lo(1), Kind::Index, persons}, ship("ship", A(2)), magnitude(A(3)), town(A(4))}},
            // Against the other merchant's office in his town.
            {ToCommand(cmd::ThiefDeal{65000, 1, kOtherTown, kMine, kOther}), kSlot,
             {magnitude(A(1)), town(Hi(2)), Part{"client", Lo(3), Kind::Index, merchants, kOther}},
             // A thief sits in that town's tavern, free to hire.
             [](CGameState& st, Cmd&) { st.world.GetTown(kOtherTown)->thief = 255; }},
            {ToCommand(cmd::ArmsDealerDeal{50, 2, kMyTown, kMine, 0, 0, mine2}), kSlot,
             {amount(A(1)), amount(A(2)), town(B(3, 0), kOtherTown), merchant(B(3, 1)),
              Part{"weapon", B(3, 2), Kind::Index, 4}}},
            {ToCommand(cmd::TavernPersonDone{500, kMine, kMyTown, 6}), kSlot,
             {merchant(A(2)), town(A(3)), Part{"page", A(4), Kind::Index, 11}}},
            // The prince's dealings: the mayor's present and answer at the
            // city gate, a merchant's sale and request at no more than the
            // gate's prices, his contract's settlement within its weeks.
            {ToCommand(cmd::GivePresent{kMyTown, 1000}), kSlot, {town(A(1), kOtherTown), amount(A(2))}},
            // The prince wants beer at the city gate, at his own price.
            {ToCommand(cmd::SellGoodsToPrince{5, 30, kBeer, kMine, kMyTown}), kSlot,
             {amount(A(1)), Part{"price", A(2), Kind::Index, 46}, Part{"good", B(3, 0), Kind::Index, kGoodsCount},
              merchant(B(3, 1)), town(B(3, 2))},
             [](CGameState& st, Cmd& c) {
                 st.world.GetTownGuard(kMyTown)->wantedGoods = {kBeer, kNoWantedGood, kNoWantedGood, kNoWantedGood};
                 const int32_t price = PrinceSalePrice(st, kMyTown, kBeer);
                 ASSERT_GT(price, 0);
                 c = ToCommand(cmd::SellGoodsToPrince{5, price, kBeer, kMine, kMyTown});
             }},
            {ToCommand(cmd::AddRequest{5, 30, kBeer, kMine, kMyTown, 1}), kSlot,
             {amount(A(1)),
              Part{"price", A(2), Kind::Index, static_cast<int32_t>(PrinceTopPrice(kBeer, kRequestTopTenths) + 1)},
              Part{"good", B(3, 0), Kind::Index, kGoodsCount}, merchant(B(3, 1)), town(B(3, 2))}},
            {ToCommand(cmd::AcceptContract{kMyTown, kMine, kOtherTown, myLetter}), kSlot, {town(A(1)), merchant(A(2))},
             contract(false)},
            {ToCommand(cmd::DeliverContract{kMyTown, kMine, kOtherTown, (now + 11000) / 256 * 256}), kSlot,
             {town(A(1)), merchant(A(2)),
              Part{"settlement", A(4), Kind::Index, static_cast<int32_t>(now / 256 * 256 + 10752 + 7168 + 512)}},
             contract(true)},
            {ToCommand(cmd::StartSiege{kMyTown, 0, 100, 1}), kHostSlot,
             {town(A(1)), Part{"army kind", A(2), Kind::Index, 3}, Part{"strength", A(3), Kind::Index, 256}},
             // A walled town with three gates standing, its guard at ease.
             [](CGameState& st, Cmd&) {
                 st.world.GetTownGuard(kMyTown)->stance = 0;
                 CTown& t = *st.world.GetTown(kMyTown);
                 t.buildingFlags |= TownBuildings::kTownWall;
                 for (uint8_t n = 0; n < 3; ++n) {
                     const uint16_t item = t.AllocBuildingItem();
                     ASSERT_NE(item, kNoBuilding);
                     CTownBuilding& gate = t.buildings[item];
                     gate.row = static_cast<uint8_t>(14 + n);
                     gate.col = 14;
                     gate.owner = 255;
                     gate.kind = kKindWallPiece + 1;
                     gate.workLeft = 0;
                     gate.next = t.defenceHead;
                     t.defenceHead = item;
                 }
             }},
            {ToCommand(cmd::AnswerSiege{0, kMyTown, 1}), kSlot,
             {Part{"ransom", A(1), Kind::Index, 1}, town(B(2, 0), kOtherTown)}},
            {ToCommand(cmd::GrantLoan{1200, 0, 0, 0, 0, 1000, 2, 0, kMine, 255, kMyTown, 0x32}), kSlot,
             {magnitude(A(1)), merchant(B(4, 0)), town(B(4, 2))}},
            {ToCommand(cmd::SettleLoan{kMine, myLoan}), kSlot, {merchant(A(1)), Part{"loan", A(2), Kind::Index, events, otherLoan}}},
            {ToCommand(cmd::TradeShares{kOther, 1, 255, kMine, 500}), kSlot,
             {Part{"company", B(1, 0), Kind::Index, merchants}, merchant(B(1, 3))},
             // Ten of the other merchant's shares on the market.
             [](CGameState& st, Cmd&) {
                 CEvent& market = *st.events.GetEvent(PendingEvent(st, EREIGNIS_ANTEILE));
                 market.SetU32At(kShareRefValue, static_cast<uint32_t>(st.world.GetMerchant(kOther)->companyValue));
                 market.SetU8At(kShareCompany, kOther);
                 market.SetU8At(kShareHolder, kShareMarket);
                 market.SetU8At(kShareCount, 10);
                 market.SetU8At(kShareAvailable, 10);
             }},
            {ToCommand(cmd::BidAtAuction{kMine, auction, 500}), kSlot,
             {merchant(A(1)), Part{"auction", A(2), Kind::Index, events}, amount(A(3))}},
            {ToCommand(cmd::JoinAuction{kMine, auction, 1}), kSlot, {merchant(A(1)), Part{"auction", A(2), Kind::Index, events}}},
            {ToCommand(cmd::PlaceHotseatBid{500, auction, 0, kMine}), kSlot,
             {merchant(B(4, 0)), Part{"auction", Lo(2), Kind::Index, events}}},
            {ToCommand(cmd::AuctionShip{mine2}), kSlot, {ship("ship", A(1))}},
            {ToCommand(cmd::SendLandConvoy{kMyTown, kOtherTown, kMine, 1, 10, 50, 0, kBeer, 0}), kSlot,
             {town(B(1, 0)), town(B(1, 1)), merchant(B(1, 2)), Part{"good", B(3, 2), Kind::Index, kGoodsCount},
              Part{"escort", B(3, 3), Kind::Index, 3}}},
            {ToCommand(cmd::AuctionBuilding{kMyTown, myBuilding}), kSlot,
             {town(B(1, 0)), Part{"building", Lo(2), Kind::Index, buildings}}},
            {ToCommand(cmd::OrderBuildingByKind{kMine, kMyTown, 10, 10, 6, 32}), kSlot,
             {merchant(B(1, 0)), town(B(1, 1)), Part{"kind", B(2, 0), Kind::Index, 58}}},
            // The same workshop, ordered by its type.
            {ToCommand(cmd::OrderBuildingByType{kMine, kMyTown, 10, 10,
                                                static_cast<uint8_t>(BuildingKind(6).viewType), 32}),
             kSlot,
             {merchant(B(1, 0)), town(B(1, 1))}, builders},
            {ToCommand(cmd::ExtendWalls{kMine, kMyTown, 0}), kSlot,
             {merchant(A(1)), town(A(2)), Part{"gate", A(3), Kind::Index, 2}}, wallPlanned},
            {ToCommand(cmd::StartTownProject{kMyTown, kMine}), kSlot, {town(A(1)), merchant(A(2))}, builders},
            {ToCommand(cmd::DemolishBuilding{kMyTown, kMine, 5, 5}), kSlot,
             {town(A(1), kOtherTown), merchant(A(2)), Part{"row", A(3), Kind::Index, 256},
              Part{"col", A(4), Kind::Index, 256}}},
            {ToCommand(cmd::SellBuilding{kMyTown, kMine, 5, 5}), kSlot,
             {town(A(1)), merchant(A(2)), Part{"row", A(3), Kind::Index, 256}, Part{"col", A(4), Kind::Index, 256}}},
            {ToCommand(cmd::DisbandGuardUnit{0, kMyTown}), kSlot,
             {Part{"kind", A(1), Kind::Index, kGuardKinds}, town(A(2), kOtherTown)}},
            // Walls to keep guards behind, the weapons for them in the
            // mayor's office.
            {ToCommand(cmd::FormGuardUnit{0, kMyTown}), kSlot,
             {Part{"kind", A(1), Kind::Index, kGuardKinds}, town(A(2), kOtherTown)},
             [wallPlanned](CGameState& st, Cmd& c) {
                 wallPlanned(st, c);
                 st.world.GetTown(kMyTown)->guardLimit = 100;
                 st.world.FindKontor(kMine, kMyTown, false)->stock[kFirstWeaponGood] = 1000;
             }},
            {ToCommand(cmd::OfferPatrolShip{kMyTown, myEscort, PatrolTermsOf(s, kMyTown).pay}), kSlot,
             {town(A(1), kOtherTown), ship("ship", A(2)), magnitude(A(3))}},
            // The office's own business.
            {ToCommand(cmd::BuyToOffice{2000, kBeer, kMine, kMine, kMyTown}), kSlot,
             {good, Part{"merchant", Hi(2), Kind::Index, merchants, kOther}, town(Hi(3), kOtherTown), amount(A(1))}},
            {ToCommand(cmd::BuildOffice{kMine, kOtherTown}), kSlot, {merchant(A(1)), town(A(2))}, builders},
            {ToCommand(cmd::SetHouseRent{kMine, kMyTown, 1, 1}), kSlot,
             {merchant(A(1)), town(A(2), kOtherTown), Part{"rent", A(3), Kind::Index, CKontor::kRentLevels},
              Part{"house kind", A(4), Kind::Index, 3}}},
            {ToCommand(cmd::SetOfficeGuards{kMine, kMyTown, 1}), kSlot, {merchant(A(1)), town(A(2), kOtherTown)},
             [](CGameState& st, Cmd& c) {
                 c.a3 = std::max(MaxOfficeGuards(*st.world.FindKontor(kMine, kMyTown, false)), 1);
             }},
            {ToCommand(cmd::SetOfficeGoodSwitch{kBeer, kMine, kMyTown, 1}), kSlot,
             {Part{"good", A(1), Kind::Index, kGoodsCount}, merchant(A(2)), town(A(3), kOtherTown)}},
            {ToCommand(cmd::SetAdministratorPay{0, kMine, kMyTown, 3}), kSlot,
             {Part{"administrator", A(1), Kind::Index, persons, myCaptain}, merchant(A(2)), town(A(3), kOtherTown)},
             [](CGameState& st, Cmd& c) {
                 const uint16_t clerk = st.ships.AllocCaptain(st.world, false);
                 st.world.FindKontor(kMine, kMyTown, false)->administrator = clerk;
                 c.a1 = clerk;
             }},
            {ToCommand(cmd::GuildMembership{kMine, kOtherTown, 0}), kSlot, {merchant(A(1)), town(A(2))},
             [](CGameState& st, Cmd& c) {
                 c.a3 = GuildFee(*st.world.GetTown(kOtherTown), kOtherTown, *st.world.GetMerchant(kMine));
             }},
            // A new home in a league town.
            {ToCommand(cmd::MoveHome{kMine, kOtherTown, 0}), kSlot,
             {merchant(In(&cmd::MoveHome::merchant)), town(In(&cmd::MoveHome::town))},
             [](CGameState& st, Cmd& c) {
                 st.world.GetTown(kOtherTown)->situation |= TownSituation::kLeagueTown;
                 CMerchant& m = *st.world.GetMerchant(kMine);
                 if (m.homeTown == kOtherTown) m.homeTown = kMyTown;
                 c = ToCommand(cmd::MoveHome{kMine, kOtherTown, RelocationCost(m)});
             }},
            // The player's route of three stops in his town.
            {ToCommand(cmd::SetStopOrder{0, kMine, kBeer, 24, 2000, -300}), kSlot, {},
             [this](CGameState& st, Cmd& c) {
                 c = Retyped<cmd::SetStopOrder>(c, [&](cmd::SetStopOrder& o) { o.stop = MyRoute(st)[0]; });
             }},
            {ToCommand(cmd::SetStopFlags{0, CRouteStop::kSkip}), kSlot, {},
             [this](CGameState& st, Cmd& c) {
                 c = Retyped<cmd::SetStopFlags>(c, [&](cmd::SetStopFlags& o) { o.stop = MyRoute(st)[1]; });
             }},
            {ToCommand(cmd::EditRouteStop{mine2, 0, 0, 0}), kSlot, {ship("ship", A(1))},
             [this](CGameState& st, Cmd& c) {
                 const std::vector<uint16_t> ring = MyRoute(st);
                 c = Retyped<cmd::EditRouteStop>(c, [&](cmd::EditRouteStop& o) {
                     o.moved = ring[2];
                     o.after = ring[0];
                 });
             }},
            {ToCommand(cmd::AddRouteStop{0, 1, kOtherTown, mine2}), kSlot,
             {town(A(3)), Part{"ship", A(4), Kind::Index, ships, other2}},
             [this](CGameState& st, Cmd& c) {
                 c = Retyped<cmd::AddRouteStop>(c, [&](cmd::AddRouteStop& o) { o.stop = MyRoute(st)[0]; });
             }},
            // The orders of a battle the player steers: every actor of the
            // first group is masked, the player's own take them.
            // Guns in every place of his ship, loaded on both sides.
            {ToCommand(cmd::FireBroadsides{0, 1, 0, kAllActors, kAllActors}), kSlot, {battle(B(1, 0))},
             [this](CGameState& st, Cmd& c) {
                 std::fill(std::begin(st.ships.GetShip(mySea)->weapons), std::end(st.ships.GetShip(mySea)->weapons),
                           uint8_t{0});
                 const uint8_t b = BattleAtSea(st);
                 CShipActor& own = *st.battles.Battle(b)->Actor(ActorOf(*st.battles.Battle(b), kMine));
                 own.portReload = own.starboardReload = 0;
                 c = ToCommand(cmd::FireBroadsides{b, 1, 0, kAllActors, kAllActors});
             }},
            {ToCommand(cmd::OrderAttack{0, 0, 0, kAllActors, kAllActors}), kSlot, {battle(B(1, 0))},
             [this](CGameState& st, Cmd& c) {
                 const uint8_t b = BattleAtSea(st);
                 const uint16_t enemy = ActorOf(*st.battles.Battle(b), kOther);
                 c = ToCommand(cmd::OrderAttack{b, 0, static_cast<int16_t>(enemy), kAllActors, kAllActors});
             }},
            {ToCommand(cmd::OrderMove{0, 0, 300, 200, kAllActors, kAllActors}), kSlot, {battle(B(1, 0))}, steer(0)},
            {ToCommand(cmd::OrderBoard{0, 1, 1, 0, kAllActors, kAllActors}), kSlot, {battle(B(1, 0))}, steer(0)},
            {ToCommand(cmd::OrderSails{0, 1, 0, kAllActors, kAllActors}), kSlot,
             {battle(B(1, 0)), Part{"sails", B(1, 1), Kind::Index, kHighestOrderedSails + 1}}, steer(0)},
            {ToCommand(cmd::OrderStrike{0, 0, kAllActors, kAllActors}), kSlot, {battle(B(1, 0))}, steer(0)},
            {ToCommand(cmd::OrderFlee{0, 1, 0, kAllActors, kAllActors}), kSlot, {battle(B(1, 0))}, steer(0)},
            // The enemy flees: the player may end the battle.
            {ToCommand(cmd::EndBattle{0, kMine}), kSlot,
             {Part{"battle", A(1), Kind::Index, CSeaBattleList::kMaxBattles}, merchant(B(2, 0))},
             [this](CGameState& st, Cmd& c) {
                 const uint8_t b = BattleAtSea(st);
                 CSeaBattle& battle = *st.battles.Battle(b);
                 for (uint16_t i = 0; i < battle.actors.size(); ++i)
                     if (CShipActor* a = battle.Actor(i); a && battle.participantMerchant[a->participant] != kMine)
                         a->flags |= kActorFleeing;
                 c = ToCommand(cmd::EndBattle{b, kMine});
             }},
            // A townsman's unpaid loan of the player's: he forgives it.
            {ToCommand(cmd::SettleTownsmanLoan{0, -1, 1}), kSlot, {Part{"loan", A(1), Kind::Index, events, otherLoan}},
             [](CGameState& st, Cmd& c) {
                 const uint16_t i = PendingEvent(st, EREIGNIS_KREDITE);
                 CEvent& loan = *st.events.GetEvent(i);
                 loan.SetU32At(8, 1000);
                 loan.SetU8At(16, kMine);
                 loan.SetU8At(17, 255);
                 loan.SetU8At(20, kMyTown);
                 c.a1 = i;
             }},
            // The league's open task, for a candidate to the alderman's office.
            {ToCommand(cmd::AcceptAldermanTask{kMine, 0}), kSlot,
             {merchant(In(&cmd::AcceptAldermanTask::merchant)),
              Part{"task", In(&cmd::AcceptAldermanTask::task), Kind::Index, events, myLoan}},
             [](CGameState& st, Cmd& c) {
                 st.world.GetMerchant(kMine)->aldermanCandidate = 1;
                 c = ToCommand(cmd::AcceptAldermanTask{kMine, LandRouteTask(st, task::kNobody)});
             }},
            // Timber for the land route the player took on, from his office.
            {ToCommand(cmd::DeliverTaskGoods{0, 0, kMyTown, kMine, 11}), kSlot,
             {town(In(&cmd::DeliverTaskGoods::town)), merchant(In(&cmd::DeliverTaskGoods::merchant)),
              Part{"task", In(&cmd::DeliverTaskGoods::task), Kind::Index, events, myLoan}},
             [](CGameState& st, Cmd& c) {
                 st.world.FindKontor(kMine, kMyTown, false)->stock[11] = 10000;
                 c = ToCommand(cmd::DeliverTaskGoods{LandRouteTask(st, kMine), 2, kMyTown, kMine, 11});
             }},
            // The other town has no mayor; the player ranks high enough at home.
            {ToCommand(cmd::AppointMayor{kMine, kOtherTown, 0}), kSlot,
             {merchant(In(&cmd::AppointMayor::merchant)), town(In(&cmd::AppointMayor::town), kMyTown)},
             [](CGameState& st, Cmd&) {
                 st.world.GetTown(kOtherTown)->mayor = 255;
                 CMerchant& m = *st.world.GetMerchant(kMine);
                 m.townRank[m.homeTown] = 5;
             }},
            // The player is alderman; a grievance waits for his word.
            {ToCommand(cmd::LeagueVote{static_cast<int32_t>(now + 10 * kTicksPerDay), 0, 0}), kSlot,
             {Part{"grievance", In(&cmd::LeagueVote::grievance), Kind::Index, events, myLoan},
              Part{"motion", In(&cmd::LeagueVote::motion), Kind::Index, diet::kNoMotion + 1}},
             [now](CGameState& st, Cmd& c) {
                 st.world.aldermanMerchant = kMine;
                 const uint16_t i = PendingEvent(st, EREIGNIS_HANSETAGGRUND);
                 st.events.GetEvent(i)->SetU32At(grievance::kStart, st.world.tick);
                 st.events.GetEvent(i)->SetU8At(grievance::kAccused, kOtherTown);
                 c = ToCommand(cmd::LeagueVote{static_cast<int32_t>(now + 10 * kTicksPerDay), i, 0});
             }},
            // The marriage broker's letter, answered with his fee.
            {ToCommand(cmd::PayBroker{.merchant = kMine, .town = kMyTown, .inTime = 1}), kSlot,
             {Part{"client", B(3, 3), Kind::Index, merchants, kOther}, town(B(4, 0))},
             [](CGameState& st, Cmd& c) {
                 const uint16_t l = LetterOf(st, BRIEFSINN_WERBER_1STBRIEF);
                 st.letters.GetLetter(l)->SetU16At(12, 500);
                 st.letters.GetLetter(l)->SetU16At(14, 364);
                 cmd::PayBroker fee = CommandAs<cmd::PayBroker>(c);
                 fee.fee = 500;
                 fee.letter = l;
                 c = ToCommand(fee);
             }},
            // A piece of the mission map the informant offers.
            {ToCommand(cmd::BuyMapFragment{kMine, 0, 0, kMyTown | (1 << 5)}), kSlot,
             {merchant(A(1)), magnitude(A(3))},
             [](CGameState& st, Cmd& c) {
                 c = ToCommand(cmd::BuyMapFragment{kMine, LetterOf(st, BRIEFSINN_MISSIONSKARTENEU),
                                                   300 * (st.world.GetMerchant(kMine)->GetHomeTownLevel() + 1),
                                                   kMyTown | (1 << 5)});
             }},
            // The prince's contract for the siege of a town of the player's
            // region, offered by the player in his home town.
            {ToCommand(cmd::AddContract{20, 20, 40, 40}), kSlot, {merchant(B(2, 2))},
             [](CGameState& st, Cmd& c) {
                 CMerchant& m = *st.world.GetMerchant(kMine);
                 m.homeTown = kMyTown;
                 m.townRank[kMyTown] = 5;
                 const uint8_t region = st.townTable.Get(st.world.GetTown(kMyTown)->tableId).region;
                 uint8_t besieged = 255;
                 for (uint8_t t = 0; t < st.world.GetTownCount(); ++t)
                     if (t != kMyTown && st.townTable.Get(st.world.GetTown(t)->tableId).region == region) besieged = t;
                 ASSERT_NE(besieged, 255);
                 c = ToCommand(cmd::AddContract{20, 20, 40, 40, 40, kMyTown, kMine, besieged,
                                                (st.world.tick / kTicksPerDay + 20) * kTicksPerDay});
             }},
            // Beer brought for the supply contract the player took at the
            // town hall.
            {ToCommand(cmd::DeliverSupplies{kMine, 0, 4}), kSlot,
             {merchant(A(1)), Part{"contract", A(3), Kind::Index, events, myLoan}, amount(A(4))},
             [now](CGameState& st, Cmd& c) {
                 Cmd take = ToCommand(cmd::AcceptDeliveryContract{
                     kMyTown, kBeer, 0, 1, static_cast<int32_t>((now + 5000) | 0xFF), 4, 4, 30, kMine, 0});
                 take.sender = kSlot;
                 GameCommandTable().Execute(st, take);
                 const uint16_t contract = st.world.GetTown(kMyTown)->supplyEvents[0];
                 ASSERT_NE(contract, kNoEvent);
                 c = ToCommand(cmd::DeliverSupplies{kMine, contract, 4});
             }},
            // A traveller in the tavern wants passage to the other town.
            {ToCommand(cmd::TravellerDeal{mine2, 200, now + 10 * kTicksPerDay, kMyTown, kOtherTown}), kSlot, {ship("ship", Lo(1)), town(B(3, 0), kOtherTown)},
             [now](CGameState& st, Cmd&) {
                 CTown& t = *st.world.GetTown(kMyTown);
                 t.traveller = 255;
                 t.travellerTown = kOtherTown;
                 t.travellerFare = 200;
                 t.travellerTick = now + 10 * kTicksPerDay;
             }},
            // A mission's traveller waits for the player's ship.
            {ToCommand(cmd::ReplyTavernMission{mine2, kMyTown, kOtherTown, 7}), kSlot,
             {ship("ship", Lo(1)), town(B(3, 0)), town(B(3, 1))},
             [](CGameState& st, Cmd&) {
                 const uint16_t l = LetterOf(st, BRIEFSINN_MISSIONSREISENDER);
                 st.letters.GetLetter(l)->SetU16At(8, 7);
                 st.letters.GetLetter(l)->SetU16At(12, 0);
             }},
            // A mission under way asks the player; he answers its letter.
            {ToCommand(cmd::SetMissionVariable{0, 0, 7, 0}), kSlot,
             {Part{"mission", A(1), Kind::Index, events, myLoan},
              Part{"letter", A(4), Kind::Index, letters, otherLetter}},
             [](CGameState& st, Cmd& c) {
                 const uint16_t mission = PendingEvent(st, EREIGNIS_MISSION);
                 const uint16_t answered = MissionLetter(st, BRIEFSINN_MISSION_OEFFENTLICH, mission, 0);
                 c = ToCommand(cmd::SetMissionVariable{mission, 0, 7, answered});
             }},
            // A mission offered in the tavern, taken up.
            {ToCommand(cmd::AcceptMission{0, 0, 1, 7, kMine}), kSlot,
             {Part{"mission", Lo(1), Kind::Index, events, myLoan}, merchant(A(4))},
             [](CGameState& st, Cmd& c) {
                 const uint16_t mission = PendingEvent(st, EREIGNIS_MISSION);
                 c = ToCommand(cmd::AcceptMission{mission, 0, 1, 7, kMine});
                 MissionLetter(st, BRIEFSINN_MISSION_KNEIPENTYP, mission, 0);
             }},
            // A workshop of the office's, staffed at half.
            {ToCommand(cmd::SetBusinessProductivity{kMine, kMyTown, 3, 50}), kSlot,
             {merchant(A(1)), town(A(2), kOtherTown), Part{"staffing", A(4), Kind::Index, 101}},
             [](CGameState& st, Cmd&) {
                 CKontor& office = *st.world.FindKontor(kMine, kMyTown, false);
                 const uint16_t i = st.world.AllocBusiness();
                 ASSERT_NE(i, 0xFFFF);
                 CBusiness& b = *st.world.GetBusiness(i);
                 b.Init(st.world, kMyTown, 3, 1);
                 b.next = office.firstBusiness;
                 office.firstBusiness = i;
             }},
            // The league elects its alderman today; the player ranks high
            // enough at home to vote.
            {ToCommand(cmd::AldermanElectionVote{kMine, 1}), kSlot,
             {merchant(In(&cmd::AldermanElectionVote::merchant)),
              Part{"choice", In(&cmd::AldermanElectionVote::choice), Kind::Index, 4}},
             [](CGameState& st, Cmd&) {
                 CMerchant& m = *st.world.GetMerchant(kMine);
                 m.townRank[m.homeTown] = 6;
                 CEvent& vote = *st.events.GetEvent(VoteToday(st, EREIGNIS_AELDERMANNWAHL));
                 vote.SetU8At(aldermanvote::kVoterMask, 0xFF);
                 vote.SetU8At(aldermanvote::kSeatShare, 1);
                 vote.SetU8At(aldermanvote::kSeatsHeld, 1);
             }},
            // The player's town council sits today.
            {ToCommand(cmd::CouncilVote{kMine, kMyTown, 0}), kSlot,
             {merchant(In(&cmd::CouncilVote::merchant)), town(In(&cmd::CouncilVote::town), kOtherTown)},
             [](CGameState& st, Cmd&) {
                 CEvent& session = *st.events.GetEvent(VoteToday(st, EREIGNIS_STADTRATSSITZUNG));
                 session.SetU8At(councilvote::kTown, kMyTown);
                 session.SetU8At(councilvote::kVoterMask, 0xFF);
             }},
            // The second ring's anchor lies on the town's ground.
            {ToCommand(cmd::LayOutWallRing{1, kMyTown}), kHostSlot, {Part{"ring", A(1), Kind::Index, 4}, town(A(2))},
             [](CGameState& st, Cmd&) { st.world.GetTown(kMyTown)->grid.points[1] = GridPoint{4, 4}; }},
            {ToCommand(cmd::SupplyBuildingMaterials{kMyTown, 0, 10, 10, 10}), kHostSlot,
             {town(B(1, 0)), magnitude(A(2))}},
            {ToCommand(cmd::ScheduleAuction{static_cast<int32_t>(now + 20000), kMyTown}), kHostSlot,
             {Part{"tick", A(1), Kind::Index, static_cast<int32_t>(now + 10239)}, town(A(2))}},
        };
    }

    // Every forged variant of an order.
    static std::vector<Forgery> Forge(const Order& order) {
        std::vector<Forgery> out;
        const std::string id = std::string(GameCommandName(order.cmd.id)) + " ";
        auto add = [&](const Part& p, int32_t value, const char* what) {
            Cmd c = order.cmd;
            Put(c, p.field, value);
            c.sender = order.slot;
            out.push_back({id + p.name + " " + what, c, order.slot});
        };
        for (const Part& p : order.parts) {
            switch (p.kind) {
            case Kind::Index:
                add(p, -1, "-1");
                add(p, 0xFFFF, "0xFFFF");
                add(p, p.end, "one past the end");
                if (p.other >= 0 && order.slot != kHostSlot) add(p, p.other, "of another merchant");
                break;
            case Kind::Amount:
                add(p, 0, "zero");
                add(p, -1, "negative");
                add(p, kMin, "most negative");
                add(p, kMaxCommandAmount + 1, "huge");
                add(p, kMax, "largest");
                break;
            case Kind::Magnitude:
                add(p, kMin, "most negative");
                add(p, -kMaxCommandAmount - 1, "huge negative");
                add(p, kMaxCommandAmount + 1, "huge");
                add(p, kMax, "largest");
                break;
            }
        }
        return out;
    }

    // Runs the forged command through the game's table: it must be refused
    // and leave the game as it was.
    void ExpectRefused(const Forgery& f) {
        const uint64_t before = HashState(State());
        EXPECT_FALSE(GameCommandTable().Accepts(State(), f.cmd)) << f.what;
        GameCommandTable().Execute(State(), f.cmd);
        EXPECT_EQ(HashState(State()), before) << f.what << " changed the game";
    }

    std::unique_ptr<CGameSession> session = std::make_unique<CGameSession>();
    uint16_t mine = 0xFFFF, mine2 = 0xFFFF, other = 0xFFFF, other2 = 0xFFFF;
    // A captained ship of the player idle in his town, fit to patrol it.
    uint16_t myEscort = 0xFFFF;
    uint16_t stranded = 0xFFFF, otherStranded = 0xFFFF; // at sea without a path
    uint16_t wreck = 0xFFFF;
    uint16_t mySea = 0xFFFF, otherSea = 0xFFFF; // on the open sea
    uint16_t myConvoy = 0xFFFF, otherConvoy = 0xFFFF;
    uint16_t tavernCaptain = 0xFFFF, myLetter = 0xFFFF, otherLetter = 0xFFFF;
    uint16_t myLoan = 0xFFFF, otherLoan = 0xFFFF, auction = 0xFFFF, myBuilding = 0xFFFF;
};

// The commands a player sends before a game starts: the lobby's slots, chat
// and names, the players' merchants. Their orders start from the lobby.
bool IsLobbyCommand(int32_t id) { return id >= kSetLobbySlotInfo && id <= kNewGameStart; }

} // namespace

TEST_F(ForgedCommands, EveryOrderIsAcceptedAsSentAndRefusedForged) {
    // Each order on a game of its own, so that what one changes never makes
    // the next one's forgeries fail or pass for the wrong reason.
    const size_t count = Orders().size();
    for (size_t i = 0; i < count; ++i) {
        MakeWorld();
        Order order = Orders()[i];
        if (order.setUp) order.setUp(State(), order.cmd);
        Cmd real = order.cmd;
        real.sender = order.slot;
        const std::string name = std::string(GameCommandName(real.id)) + " (order " + std::to_string(i) + ")";
        EXPECT_TRUE(GameCommandTable().Accepts(State(), real)) << name << " as the player sends it";
        for (const Forgery& f : Forge(order)) ExpectRefused(f);
        // The honest order does what the player asked: a handler that takes
        // it and changes nothing would let its forgeries pass unnoticed.
        if (!order.changesGame) continue;
        const uint64_t before = HashState(State());
        GameCommandTable().Execute(State(), real);
        EXPECT_NE(HashState(State()), before) << name << " as the player sends it changed nothing";
    }
}

TEST_F(ForgedCommands, EveryPlayerCommandHasAnOrder) {
    std::set<int32_t> ordered;
    for (const Order& order : Orders())
        if (order.changesGame) ordered.insert(order.cmd.id);
    const CCommandTable& table = GameCommandTable();
    for (int32_t id : table.Ids())
        if (table.Origin(id) == CommandOrigin::Player && !IsLobbyCommand(id)) {
            EXPECT_TRUE(ordered.count(id)) << GameCommandName(id) << " (" << id << ") has no honest order";
        }
}

TEST_F(ForgedCommands, EveryIdRefusesRubbishFromEverySlot) {
    const CCommandTable& table = GameCommandTable();
    for (int32_t id : table.Ids()) {
        for (int32_t slot : {kHostSlot, kSlot, 7}) {
            for (int32_t v : {-1, 0xFFFF, kMax}) {
                Cmd c(id, v, v, v, v);
                c.sender = slot;
                ExpectRefused({std::string(GameCommandName(id)) + " all " + std::to_string(v) + " from slot " +
                                   std::to_string(slot),
                               c, slot});
            }
        }
    }
}

TEST_F(ForgedCommands, HostCommandsFromAClientSlotAreRefused) {
    // The orders the host sends for the tick's actors, as if a client sent
    // them; each client slot plays some other merchant.
    const CCommandTable& table = GameCommandTable();
    std::vector<Cmd> hostOrders;
    for (const Order& order : Orders())
        if (order.slot == kHostSlot) hostOrders.push_back(order.cmd);
    for (int32_t id : table.Ids())
        if (table.Origin(id) == CommandOrigin::Host) hostOrders.push_back(Cmd(id, kMine, 0, 0, 0));
    ASSERT_FALSE(hostOrders.empty());
    for (int32_t slot = 1; slot < kSlotCount; ++slot) {
        State().slotMerchant[static_cast<size_t>(slot)] = static_cast<uint16_t>(slot % 2 == 0 ? kOther : kMine);
        for (Cmd c : hostOrders) {
            c.sender = slot;
            ExpectRefused({std::string(GameCommandName(c.id)) + " from slot " + std::to_string(slot), c, slot});
        }
    }
}

TEST_F(ForgedCommands, OnlyTheHostDeletesFromTheGlobalList) {
    const std::vector<uint16_t> global = State().letters.ListOf(kToGlobalList);
    ASSERT_FALSE(global.empty());
    for (int32_t slot = 1; slot < kSlotCount; ++slot) {
        Cmd c = ToCommand(cmd::DeleteLetter{-1, global.front()});
        c.sender = slot;
        ExpectRefused({"a global letter deleted from slot " + std::to_string(slot), c, slot});
    }
    Cmd host = ToCommand(cmd::DeleteLetter{-1, global.front()});
    host.sender = kHostSlot;
    EXPECT_TRUE(GameCommandTable().Accepts(State(), host));
}

TEST_F(ForgedCommands, ACaptainNoLongerInTheTavernIsNotHired) {
    // Another captain, in use but never in the tavern.
    const uint16_t elsewhere = State().ships.AllocCaptain(State().world, false);
    Cmd c = ToCommand(cmd::HireCaptain{elsewhere, mine2, kMyTown});
    c.sender = kSlot;
    ExpectRefused({"a captain who is not in the tavern", c, kSlot});
}

// The commands whose packet names a stop, a fee, a price or a town slot that
// the game can work out itself: each forged variant is refused and leaves
// the game as it was; the honest one still does what the player asked.
TEST_F(ForgedCommands, StopsFeesPricesAndSlotsAreTheGamesOwn) {
    CGameState& s = State();
    CWorld& world = s.world;
    constexpr uint16_t kComputer = 3;
    constexpr int32_t kNobody = 3; // a client slot that plays no merchant
    MakeRoute(s, mine2, kMyTown, 3);
    MakeRoute(s, other2, kOtherTown, 2);
    const std::vector<uint16_t> myRing = s.ships.Routes().Ring(s.ships.GetShip(mine2)->routeStop);
    const uint16_t theirStop = s.ships.GetShip(other2)->routeStop;
    ASSERT_EQ(myRing.size(), 3u);
    ASSERT_NE(theirStop, kNoIndex);
    const int32_t stops = s.ships.Routes().Capacity();

    world.GetMerchant(kMine)->cash = 1'000'000;
    world.GetMerchant(kComputer)->cash = 1'000'000;
    ASSERT_TRUE(world.GetMerchant(kComputer)->IsComputer());
    const int32_t fee = GuildFee(*world.GetTown(kMyTown), kMyTown, *world.GetMerchant(kMine));
    const int32_t computerFullFee = GuildFee(*world.GetTown(kMyTown), kMyTown, *world.GetMerchant(kComputer));

    world.GetTown(kMyTown)->weaponStock[0] = 3000;
    const int32_t piece = world.GetTown(kMyTown)->GetWeaponPrice(0, world.dayOfYear);
    auto buyArsenal = [](int32_t price) {
        return ToCommand(cmd::TradeArsenal{price, kMine, kMyTown, 0, 1, 1});
    };
    const int32_t weaponsBefore = world.FindKontor(kMine, kMyTown)->weaponStock[0];

    const auto towns = static_cast<uint8_t>(world.GetTownCount());
    auto found = [](uint8_t slot) { return ToCommand(cmd::FoundTown{0x20, 0x3, 0, 5, 5, slot, 0}); };
    auto from = [](Cmd c, int32_t slot) {
        c.sender = slot;
        return c;
    };

    struct Case {
        const char* what;
        std::vector<Cmd> forged;
        Cmd honest;
        std::function<bool()> done;
    };
    // The informant in the player's town and the prince's wish for beer
    // there: their prices are the game's.
    world.GetTown(kMyTown)->informantTown = 1;
    CInformantOffer informant;
    ASSERT_TRUE(ComposeNewsOffer(s, kMyTown, kMine, informant, [] { return 0; }));
    const Cmd news = informant.command;
    auto newsWith = [&](int n, int32_t v) {
        Cmd c = news;
        c.Arg(n) = v;
        return c;
    };
    world.GetTownGuard(kMyTown)->wantedGoods = {kBeer, kNoWantedGood, kNoWantedGood, kNoWantedGood};
    const int32_t princePays = PrinceSalePrice(s, kMyTown, kBeer);
    ASSERT_GT(princePays, 0);
    auto sale = [](int good, int32_t price) {
        return ToCommand(cmd::SellGoodsToPrince{5, price, static_cast<uint8_t>(good), kMine, kMyTown});
    };
    const int32_t officeBeer = world.FindKontor(kMine, kMyTown)->stock[kBeer];

    const Case cases[] = {
        {"news bought from the informant",
         {from(newsWith(3, news.a3 - 10), kSlot), from(newsWith(3, news.a3 + 10), kSlot),
          from(newsWith(4, kMyTown), kSlot), from(newsWith(2, kOtherTown), kSlot), from(news, kNobody)},
         from(news, kSlot), [&] { return world.GetMerchant(kMine)->cash == 1'000'000 - news.a3; }},
        {"goods sold to the prince",
         {from(sale(kBeer, princePays + 1), kSlot), from(sale(kBeer, princePays - 1), kSlot),
          from(sale(kTraderWine, princePays), kSlot),
          from(sale(kBeer, princePays), kNobody)},
         from(sale(kBeer, princePays), kSlot),
         [&] { return world.FindKontor(kMine, kMyTown)->stock[kBeer] == officeBeer - 5 * 200; }},
        {"stop flags",
         {from(ToCommand(cmd::SetStopFlags{theirStop, CRouteStop::kSkip}), kSlot),
          from(ToCommand(cmd::SetStopFlags{myRing[1], CRouteStop::kSkip}), kNobody)},
         from(ToCommand(cmd::SetStopFlags{myRing[1], CRouteStop::kSkip}), kSlot),
         [&] { return s.ships.Routes().Get(myRing[1])->flags == CRouteStop::kSkip; }},
        {"a stop's order",
         {from(ToCommand(cmd::SetStopOrder{theirStop, kMine, kBeer, 24, 2000, -300}), kSlot),
          from(ToCommand(cmd::SetStopOrder{myRing[0], kOther, kBeer, 24, 2000, -300}), kSlot),
          from(ToCommand(cmd::SetStopOrder{myRing[0], 0x7777, kBeer, 24, 2000, -300}), kHostSlot),
          from(ToCommand(cmd::SetStopOrder{myRing[0], kMine, kBeer, 24, 2000, -300}), kNobody)},
         from(ToCommand(cmd::SetStopOrder{myRing[0], kMine, kBeer, 24, 2000, -300}), kSlot),
         [&] { return s.ships.Routes().Get(myRing[0])->amount[kBeer] == 2000; }},
        {"a stop moved in its ring",
         {from(ToCommand(cmd::EditRouteStop{mine2, myRing[2], stops, 0}), kSlot),
          from(ToCommand(cmd::EditRouteStop{mine2, myRing[2], 0xFFFF, 0}), kSlot),
          from(ToCommand(cmd::EditRouteStop{mine2, myRing[2], theirStop, 0}), kSlot),
          from(ToCommand(cmd::EditRouteStop{mine2, theirStop, theirStop, 1}), kSlot)},
         from(ToCommand(cmd::EditRouteStop{mine2, myRing[2], myRing[0], 0}), kSlot),
         [&] { return s.ships.Routes().Get(myRing[0])->next == myRing[2]; }},
        {"the guild joined",
         {from(ToCommand(cmd::GuildMembership{kMine, kMyTown, fee - 1}), kSlot),
          from(ToCommand(cmd::GuildMembership{kMine, kMyTown, fee / 2}), kSlot),
          from(ToCommand(cmd::GuildMembership{kMine, kMyTown, 0}), kSlot),
          from(ToCommand(cmd::GuildMembership{kComputer, kMyTown, computerFullFee}), kHostSlot),
          from(ToCommand(cmd::GuildMembership{kComputer, kMyTown, 0}), kHostSlot)},
         from(ToCommand(cmd::GuildMembership{kMine, kMyTown, fee}), kSlot),
         [&] { return (world.GetMerchant(kMine)->guildMask >> kMyTown) & 1; }},
        {"a computer merchant's join, at half the fee", {},
         from(ToCommand(cmd::GuildMembership{kComputer, kMyTown, computerFullFee / 2}), kHostSlot),
         [&] { return (world.GetMerchant(kComputer)->guildMask >> kMyTown) & 1; }},
        {"a weapon bought from the arsenal",
         {from(buyArsenal(piece - 1), kSlot), from(buyArsenal(0), kSlot), from(buyArsenal(piece / 2), kSlot),
          from(buyArsenal(piece), kNobody)},
         from(buyArsenal(piece), kSlot),
         [&] { return world.FindKontor(kMine, kMyTown)->weaponStock[0] == weaponsBefore + 1000; }},
        {"a town founded",
         {from(found(static_cast<uint8_t>(towns + 1)), kHostSlot), from(found(0), kHostSlot),
          from(found(towns), kSlot)},
         from(found(towns), kHostSlot), [&] { return world.GetTownCount() == towns + 1u; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Cmd& f : c.forged) ExpectRefused({std::string(c.what) + " forged", f, f.sender});
        ASSERT_TRUE(GameCommandTable().Accepts(s, c.honest));
        GameCommandTable().Execute(s, c.honest);
        EXPECT_TRUE(c.done());
    }
}

