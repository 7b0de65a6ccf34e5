// Feeds arbitrary bytes to the command packets a network game receives: the
// first byte picks the connection (a client slot, or the host's packet with
// its sender tag), the rest is the packet; with its top bit set, the rest is
// only the 20-byte records, so that mutations reach the checks rather than
// the packet's length test. Every command decoded is checked
// by the command table against a small two-player game; those it accepts
// are then executed, in order, on a fresh copy of that game loaded from its
// save image. A packet must never reach past what the game holds.
//
// Nor may it change what its sender does not own. A command from a client
// slot that plays nobody leaves the whole game as it was. One from a slot
// that plays a merchant changes only what he owns (his record, ships and
// convoys, offices, the stops of his routes, his letters), and of what the
// others hold only the parts its rule says it changes. Any other change is a
// finding: the target stops with the command and the parts it changed.
#include "CommandGame.h"
#include "common/Archive.h"
#include "common/ByteStream.h"
#include "common/Hash.h"
#include "rules/GameCommand.h"
#include "session/CommandBlock.h"
#include "session/GameSession.h"
#include "session/SaveBlocks.h"
#include "ships/RouteStops.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velmora;

struct Game {
    CGameSession session;
    std::vector<uint8_t> image;
    Game() {
        fuzz::MakeCommandGame(session);
        ByteWriter w;
        session.SaveGameState(session.MutableState(), w);
        image = w.Data();
    }
};

// --- What the others hold, in parts -------------------------------------------------

enum Holding : uint32_t {
    kOtherMerchants = 1u << 0, // the other merchants' records, their letter heads aside
    kOtherShips = 1u << 1,     // what the others' ships and convoys are and carry
    kOtherOffices = 1u << 2,   // the others' offices and their businesses
    kOtherStops = 1u << 3,     // the stops of the others' routes
    kOtherLetters = 1u << 4,   // the others' letters and the global list
    kTowns = 1u << 5,          // the towns
    kShared = 1u << 6,         // events, persons, names, statistics, the calendar, rand
    kAnything = (1u << 7) - 1,
};
constexpr int kHoldings = 7;
constexpr const char* kHoldingNames[kHoldings] = {
    "the other merchants' records", "the others' ships", "the others' offices", "the stops of the others' routes",
    "the others' letters",          "the towns",         "the shared records"};

struct Hasher {
    ByteWriter w;
    template <class Record> void Fields(const Record& r) { r.Save(w); }
    uint64_t Done() { return HashBytes(w.Data()); }
};

// What a ship is and carries; its places in the lists of the town and the
// sea belong to the lists, which any ship's move relinks.
void HashShip(ByteWriter& w, uint16_t index, const CShip& s) {
    w.U16(index);
    for (uint32_t v : {uint32_t{s.owner}, uint32_t{s.state}, uint32_t{s.town}, uint32_t{s.destTown},
                       uint32_t{s.convoy}, uint32_t{s.shipClass}, uint32_t{s.level}, uint32_t{s.crew},
                       uint32_t{s.captain}, uint32_t{s.armedSailors}, uint32_t{s.routeStop}, uint32_t{s.autoFlags}})
        w.U32(v);
    for (int32_t v : {s.hull, s.maxHull, s.capacity}) w.I32(v);
    for (int32_t c : s.cargo) w.I32(c);
    w.Bytes(s.weapons, sizeof s.weapons);
    w.Bytes(s.name, sizeof s.name);
}

using Digest = std::array<uint64_t, kHoldings>;

Digest TakeDigest(const CGameState& state, uint16_t player) {
    const CWorld& world = state.world;
    const CShipManager& ships = state.ships;
    Digest d{};

    Hasher merchants;
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
        if (m == player) continue;
        CMerchant copy = *world.GetMerchant(m);
        copy.letterHead = 0;
        merchants.w.U16(m);
        merchants.Fields(copy);
    }
    d[0] = merchants.Done();

    Hasher fleet;
    for (uint16_t i = 0; i < ships.ShipCount(); ++i) {
        const CShip& s = *ships.GetShip(i);
        if (s.IsUsed() && s.owner != player) HashShip(fleet.w, i, s);
    }
    for (uint16_t i = 0; i < ships.ConvoyCount(); ++i) {
        const CConvoy& c = *ships.GetConvoy(i);
        if (!c.IsUsed() || c.owner == player) continue;
        fleet.w.U16(i);
        fleet.w.U8(c.owner);
        fleet.w.U16(c.lead);
        fleet.w.U16(c.state);
        fleet.w.U16(c.firstShip);
    }
    d[1] = fleet.Done();

    Hasher offices;
    for (uint16_t i = 0; i < world.GetKontorCapacity(); ++i) {
        const CKontor& k = *world.GetKontor(i);
        if (k.IsFree() || k.owner == player) continue;
        CKontor copy = k;
        copy.nextOfOwner = copy.nextInTown = 0;
        offices.w.U16(i);
        offices.Fields(copy);
        world.Businesses().ForEachInChain(k.firstBusiness, &CBusiness::next, [&](uint16_t b, const CBusiness& r) {
            offices.w.U16(b);
            offices.Fields(r);
        });
    }
    d[2] = offices.Done();

    Hasher stops;
    const CRouteStops& routes = ships.Routes();
    for (uint16_t i = 0; i < ships.ShipCount(); ++i) {
        const CShip& s = *ships.GetShip(i);
        if (!s.IsUsed() || s.owner == player || !routes.IsStop(s.routeStop)) continue;
        for (uint16_t stop : routes.Ring(s.routeStop)) {
            stops.w.U16(stop);
            SaveFields(*routes.Get(stop), stops.w, 0);
        }
    }
    d[3] = stops.Done();

    Hasher letters;
    std::vector<int> lists = {kToGlobalList};
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m)
        if (m != player) lists.push_back(m);
    for (int list : lists) {
        letters.w.I32(list);
        for (uint16_t i : state.letters.ListOf(list)) {
            letters.w.U16(i);
            letters.Fields(*state.letters.GetLetter(i));
        }
    }
    d[4] = letters.Done();

    Hasher towns;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        towns.Fields(*world.GetTown(t));
        towns.Fields(*world.GetTownGuard(t));
    }
    d[5] = towns.Done();

    Hasher shared;
    state.events.Save(shared.w);
    state.names.Save(shared.w);
    state.statistics.Save(shared.w);
    for (uint16_t i = 0; i < ships.PersonCount(); ++i) SaveFields(*ships.GetPerson(i), shared.w, kSaveVersion);
    shared.w.U32(world.tick);
    shared.w.U32(state.rand.State());
    for (uint32_t v : {uint32_t{world.aldermanMerchant}, uint32_t{world.aldermanTown}, uint32_t{world.markedTown},
                       uint32_t{world.setupPhase}, uint32_t{world.startLevel}})
        shared.w.U32(v);
    d[6] = shared.Done();
    return d;
}

// What a player's command may change of what others hold, as its rule says.
// Ids not listed change only what the sender owns.
uint32_t MayChange(int32_t id) {
    switch (id) {
    // Trade with a town's market or its arsenal and weapons master.
    case kSellFromShip:
    case kBuyToShip:
    case kConvoyTradeSell:
    case kConvoyTradeBuy:
    case kSellFromOffice:
    case kBuyToOffice:
    case kTradeArsenal:
    case kSmithyTrade:
        return kTowns | kShared;
    // The town's mayor chooses what its weapon workshops make first.
    case kSetSmithyPriority:
        return kTowns;
    // Sailors and captains come from the town and go back to it.
    case kHireSailors:
    case kDismissSailors:
    case kHireCaptain:
    case kDismissCaptain:
    case kSwapCaptains:
    case kMoveSailors:
        return kTowns | kShared;
    // An office takes its materials from the town; its administrator is a
    // person of the game.
    case kBuildOffice:
    case kHireAdministrator:
    case kSetAdministratorPay:
        return kTowns | kShared;
    // Public convoys carry the others' ships; leaving or dissolving one
    // releases them and settles the escort.
    case kCreateConvoy:
    case kDissolveConvoy:
    case kLeaveConvoy:
    case kJoinConvoy:
        return kOtherShips | kOtherMerchants | kTowns | kShared;
    // Ships sail from and to the towns' harbours and yards.
    case kSailShip:
    case kSailTo:
    case kSailConvoy:
    case kRepairShip:
    case kRepairConvoy:
    case kRemoveShip:
    case kUpgradeShip:
    case kOrderShip:
    case kCancelShipOrder:
    case kSetRouteActive:
    case kStartExpedition:
    case kScheduleConvoyDeparture:
        return kTowns | kShared;
    // Ship and merchant names go into the game's name tables.
    case kNameShipFirst:
    case kNameShipMore:
    case kAppendFirstName:
    case kAppendFamilyName:
    case kRegisterCustomNames:
        return kShared;
    // The town gets the gift; a join is told to everyone.
    case kDonateGoods:
    case kDonateMoney:
    case kFundProject:
        return kTowns | kShared;
    case kGuildMembership:
        return kOtherLetters | kShared;
    // A loan pays the other party and takes the town's offer; shares are
    // bought from or sold to another's company; bids, places and offers at
    // the guild's auctions are events of the game.
    case kGrantLoan:
        return kOtherMerchants | kTowns | kShared;
    case kSettleLoan:
    case kTradeShares:
        return kOtherMerchants | kShared;
    case kBidAtAuction:
    case kJoinAuction:
    case kPlaceHotseatBid:
    case kAuctionShip:
        return kShared;
    // A land convoy sets out at once from the town's gate.
    case kSendLandConvoy:
        return kTowns | kShared;
    // Buildings are the town's ground and lists; a sale is the guild's event.
    case kAuctionBuilding:
    case kSellBuilding:
    case kOrderBuildingByType:
    case kOrderBuildingByKind:
    case kExtendWalls:
    case kStartTownProject:
    case kDemolishBuilding:
        return kTowns | kShared;
    // The mayor's guard is the town's.
    case kDisbandGuardUnit:
    case kFormGuardUnit:
        return kTowns;
    // A new patrol ship sends another's home.
    case kOfferPatrolShip:
        return kOtherShips | kTowns;
    // An offer tells the other side by letter; closing it pays the offerer,
    // or gives back to him what he offered, and takes both letters away.
    case kMakeOffer:
        return kOtherLetters | kShared;
    case kCloseOffer:
        return kOtherMerchants | kOtherShips | kOtherOffices | kOtherLetters | kShared;
    // Answers to letters and a festival schedule their events or tell a
    // mission; a seized loan brings a new ship into the game.
    case kFixWeddingDate:
    case kHoldFestival:
    case kPayBroker:
    case kSetMissionVariable:
    case kAcceptMission:
        return kShared;
    case kSettleTownsmanLoan:
        return kTowns | kShared;
    // The town hall's and the bath house's business is the town's; votes
    // and sessions are events; a move or a diet is told to everyone.
    case kBribeCouncillor:
    case kWinCouncillor:
    case kAppointMayor:
    case kTownTreasury:
    case kBuyMapFragment:
        return kTowns;
    case kAcceptDeliveryContract:
    case kTaxProposal:
        return kTowns | kShared;
    case kAldermanElectionVote:
    case kCouncilVote:
    case kReplyTavernMission:
        return kShared;
    case kMoveHome:
    case kLeagueVote:
        return kOtherLetters | kTowns | kShared;
    // The tavern's persons deal with the town's market, its tavern and
    // the events they start; the trader pays his seller, a pirate takes
    // the ship to the pirates.
    case kBuyNews:
    case kThiefDeal:
    case kArmsDealerDeal:
    case kDeliverSupplies:
    case kTavernPersonDone:
    case kTravellerDeal:
        return kTowns | kShared;
    case kTraderDeal:
        return kOtherMerchants | kTowns | kShared;
    case kHirePirate:
        return kOtherShips | kTowns | kShared;
    // Dealings with the prince move his goodwill toward a town and the
    // requests and contracts its guard keeps; a present or a ransom comes
    // from the town's treasury.
    case kGivePresent:
    case kSellGoodsToPrince:
    case kAddRequest:
    case kAddContract:
    case kAcceptContract:
    case kDeliverContract:
    case kAnswerSiege:
        return kTowns;
    // A slot joining the game makes or takes its merchant.
    case kCreatePlayerMerchant:
    case kChooseSlotMerchant:
        return kAnything;
    default:
        return 0;
    }
}

[[noreturn]] void Finding(const CGameCommand& cmd, const char* what) {
    std::fprintf(stderr, "command %d (%s) from slot %d with %d %d %d %d %s\n", cmd.id,
                 std::string(GameCommandName(cmd.id)).c_str(), cmd.sender, cmd.a1, cmd.a2, cmd.a3, cmd.a4, what);
    std::abort();
}

// Executes one command and holds it to what its sender may change.
void ExecuteHeld(CGameState& state, const CGameCommand& cmd) {
    const int32_t slot = cmd.sender;
    const bool client = slot > kHostSlot && slot < kSlotCount;
    const uint16_t player = client ? state.slotMerchant[static_cast<size_t>(slot)] : kNoSlotMerchant;
    const uint32_t allowed = MayChange(cmd.id);
    if (!client || allowed == kAnything) {
        ExecuteCommand(state, cmd);
    } else if (player == kNoSlotMerchant) {
        const uint64_t before = HashGameState(state);
        ExecuteCommand(state, cmd);
        if (HashGameState(state) != before) Finding(cmd, "changed the game, though its slot plays nobody");
    } else {
        const Digest before = TakeDigest(state, player);
        ExecuteCommand(state, cmd);
        const Digest after = TakeDigest(state, player);
        for (int h = 0; h < kHoldings; ++h)
            if (before[static_cast<size_t>(h)] != after[static_cast<size_t>(h)] && !(allowed & (1u << h))) {
                const std::string what = "changed " + std::string(kHoldingNames[h]) +
                                         ", though its slot plays merchant " + std::to_string(player);
                Finding(cmd, what.c_str());
            }
    }
    state.outbox.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static Game* game = new Game;
    static CGameSession* scratch = new CGameSession;
    CCommandBlock block;
    const std::span<const uint8_t> packet(data + 1, size - 1);
    const int32_t slot = (data[0] & 0x7F) % (kSlotCount + 1);
    if (data[0] & 0x80) {
        ByteReader r(packet);
        for (size_t i = 0; i < CCommandBlock::kCapacity && r.Remaining() >= CGameCommand::kWireSize; ++i) {
            CGameCommand cmd;
            if (!cmd.Read(r)) std::abort();
            cmd.sender = slot % kSlotCount;
            block.Append(cmd);
        }
    } else if (!(slot == kSlotCount ? block.ReadHostPacket(packet) : block.ReadClientPacket(packet, slot))) {
        return 0;
    }
    const CCommandTable& table = GameCommandTable();
    bool any = false;
    for (const CGameCommand& cmd : block.Commands()) any |= table.Accepts(game->session.State(), cmd);
    if (!any) return 0;
    scratch->ResetGameState();
    CGameState& state = scratch->MutableState();
    ByteReader r(game->image);
    std::string error;
    if (!scratch->LoadGameState(state, r, false, &error)) std::abort();
    fuzz::SeatPlayers(state);
    for (const CGameCommand& cmd : block.Commands()) ExecuteHeld(state, cmd);
    return 0;
}
