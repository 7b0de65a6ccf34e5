// Command 184 and its reports, command 189. The detail reports (185..188,
// 190) are commands that change nothing when executed: they carry a
// machine's figures record by record for whoever compares two worlds by
// hand.

#include "rules/SyncCheck.h"

#include "common/Cp1252.h"
#include "rules/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

// Report kinds of 184's first argument.
constexpr int32_t kSyncShipsReport = 1;
constexpr int32_t kSyncTownsReport = 2;
constexpr int32_t kSyncListsReport = 3;
constexpr int32_t kSyncMerchantsReport = 4;
constexpr int32_t kSyncNoReport = 5;
// The mask keeps 22 bits, 0 to 4194303. It is applied to each stock amount before adding, not to
// the finished sum.
constexpr uint32_t kSyncStockBits = 0x3FFFFF;
constexpr uint32_t kSyncStandingBits = 0x3FFFFFFF;

// Negative figures become their two's complement word, -1 giving 0xFFFFFFFF, so the sums wrap in
// unsigned arithmetic instead of overflowing a signed int.
uint32_t SyncWord(int32_t v) { return static_cast<uint32_t>(v); }
int32_t SyncArg(uint32_t v) { return static_cast<int32_t>(v); }

// Calls fn(index, ship) for every ship of a fleet list.
template <typename Fn> void ForSyncFleet(const CGameState& state, uint16_t head, Fn fn) {
    state.ships.Ships().ForEachInChain(head, &CShip::nextOfOwner, [&](uint16_t i, const CShip& s) { fn(i, s); });
}

// Every ship of every merchant, last merchant first; the pirate settlements'
// fleets only when `withNests`.
template <typename Fn> void ForSyncShips(const CGameState& state, bool withNests, Fn fn) {
    const CWorld& world = state.world;
    // The test compares before it decrements, so the unsigned index stops cleanly: a count of 3
    // visits 2, 1, 0 and a count of 0 visits nothing.
    for (uint16_t m = world.GetMerchantCount(); m-- > 0;) ForSyncFleet(state, world.GetMerchant(m)->firstShip, fn);
    if (!withNests) return;
    for (int n = 0; n < CShipManager::kNestSlots; ++n)
        if (const CPirateNest* nest = state.ships.Nest(n)) ForSyncFleet(state, nest->fleet, fn);
}

uint32_t SyncSumOf(const auto& values) {
    uint32_t sum = 0;
    // Each element is widened to 32 bits unsigned before it is added, so negative amounts and
    // large totals wrap and the order of the elements does not matter.
    for (const auto v : values) sum += static_cast<uint32_t>(v);
    return sum;
}

// The seven list heads of the pools: events (free, list), the ship
// manager's port and sea lists, convoys, held ships and free ships, and
// the letters' free head.
std::array<uint16_t, 8> SyncPoolHeads(const CGameState& state) {
    const CShipManager& sm = state.ships;
    // The positions matter to both callers: the totals report adds entries 0 to 6, and the lists
    // report packs all eight in neighbouring pairs. The letters' free head therefore has to stay
    // last.
    return {state.events.FreeHead(), state.events.Head(), sm.portList,    sm.seaList,
            sm.convoyList,           sm.heldShips,        sm.Ships().FreeHead(), state.letters.FreeHead()};
}

void QueueSyncShipReports(CGameState& state) {
    const uint16_t count = state.ships.ShipCount();
    for (uint16_t i = 0; i < count; ++i) {
        const CShip* s = state.ships.GetShip(i);
        // Free slots send nothing, so the slot number travels with each record to tell which ship
        // it describes.
        if (!s || s->state == kShipFree) continue;
        state.outbox.push_back(CGameCommand(kSyncDetailShips, CGameCommand::Pack16(i, s->pathIndex), s->posX,
                                            s->posY, s->hull));
    }
}

void QueueSyncTownReports(CGameState& state) {
    const CWorld& world = state.world;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        const CTown& town = *world.GetTown(t);
        // Two six-bit fields, bits 7 to 12 and bits 0 to 5, are added, leaving bit 6 out. A
        // situation of 0x83 gives 1 + 3 = 4. The sum is at most 126 and fits its byte, but
        // different situations can share a sum: 0x81 and 0x02 both give 2.
        const uint32_t flags = ((town.situation >> 7) & 0x3F) + (town.situation & 0x3F);
        const uint16_t people = static_cast<uint16_t>(SyncSumOf(town.citizens));
        // Town in the low byte, flags in the next, people in the upper half: town 5 with flags 4
        // and 300 people gives 0x012C0405. The head count was cut to 16 bits above, so it wraps
        // past 65535.
        const uint32_t a1 = (t & 0xFF) | (flags & 0xFF) << 8 | static_cast<uint32_t>(people) << 16;
        state.outbox.push_back(CGameCommand(kSyncDetailTowns, SyncArg(a1), SyncArg(SyncSumOf(town.consumedToday)),
                                            SyncArg(SyncSumOf(town.stock)), SyncArg(SyncSumOf(town.producedToday))));
    }
}

void QueueSyncTotalsReport(CGameState& state) {
    const CWorld& world = state.world;
    uint32_t merchants = 0;
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
        const CMerchant& merchant = *world.GetMerchant(m);
        // Esteem is shifted up by 100 and then cut to 16 bits: -30 adds 70, while a value below
        // -100 wraps to the top of the 16-bit range.
        merchants += SyncWord(merchant.cash) + SyncWord(merchant.companyValue) +
                     static_cast<uint16_t>(static_cast<uint32_t>(merchant.esteem) + 100u);
        // Masking inside the loop gives the same result as masking once at the end, because
        // dropping high bits does not disturb the low 30 bits of a wrapping sum.
        merchants &= kSyncStandingBits;
    }
    uint32_t firstClass = 0;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) firstClass += SyncWord(world.GetTown(t)->citizens[0]);
    const auto heads = SyncPoolHeads(state);
    uint32_t headSum = 0;
    // The loop ends before entry 7, so the letters' free head shows up in the lists report only.
    for (size_t i = 0; i < 7; ++i) headSum += heads[i];
    state.outbox.push_back(
        CGameCommand(kSyncDetailTotals, SyncArg(world.tick), SyncArg(merchants), SyncArg(firstClass), SyncArg(headSum)));
}

void QueueSyncListsReport(CGameState& state) {
    const auto h = SyncPoolHeads(state);
    state.outbox.push_back(CGameCommand(kSyncDetailLists, CGameCommand::Pack16(h[0], h[1]),
                                        CGameCommand::Pack16(h[2], h[3]), CGameCommand::Pack16(h[4], h[5]),
                                        CGameCommand::Pack16(h[6], h[7])));
}

void QueueSyncMerchantReports(CGameState& state) {
    const CWorld& world = state.world;
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
        const CMerchant& merchant = *world.GetMerchant(m);
        // The merchant's number goes in the last word here, whereas the ship and town reports
        // carry theirs in the first.
        state.outbox.push_back(CGameCommand(kSyncDetailMerchants, merchant.cash, merchant.companyValue,
                                            merchant.esteem, m));
    }
}

// A known report kind, the totals asked for or not; the notice carries
// nothing.
bool CheckSyncRequest(const CGameState&, const cmd::RequestSyncCheck& c, int32_t) {
    // The totals flag is accepted beside any report kind, though only report 0 reads it.
    return c.report >= 0 && c.report <= kSyncNoReport && (c.totals == 0 || c.totals == 1);
}
bool CheckSyncFailure(const CGameState&, const cmd::ReportSyncFailure& c, int32_t) {
    return c.blank == std::array<uint32_t, 4>{};
}

// Built where it runs: the reports go to the host through the stream. Only
// the clients send the per-ship and per-town reports, for the host's
// figures are the reference.
void RequestSyncCheck(CGameState& state, const cmd::RequestSyncCheck& c) {
    // This test reads the local seat, so machines running the same command may queue different
    // reports. That is harmless to the shared world, since only the outbox changes.
    const bool client = state.seat.ownSlot != kHostSlot;
    switch (c.report) {
    case kSyncShipsReport:
        if (client) QueueSyncShipReports(state);
        return;
    case kSyncTownsReport:
        if (client) QueueSyncTownReports(state);
        return;
    case kSyncListsReport:
        QueueSyncListsReport(state);
        return;
    case kSyncMerchantsReport:
        QueueSyncMerchantReports(state);
        return;
    case kSyncNoReport:
        return;
    // The check lets through 0 to 5 only, so this branch means report 0. The totals, when asked
    // for, are queued ahead of the checksums, and both describe the same tick.
    default: // 0
        if (c.totals == 1) QueueSyncTotalsReport(state);
        state.outbox.push_back(SyncReportOf(state));
        return;
    }
}

// The state is left untouched; the notice is purely a matter of display.
void ReportSyncFailure(CGameState&, const cmd::ReportSyncFailure&) { GameView().ShowSyncFailure(SyncFailureText()); }

constexpr CommandEntry kSyncCheckCommands[] = {
    Handles<cmd::RequestSyncCheck, CheckSyncRequest, RequestSyncCheck>(CommandOrigin::Host),
    Handles<cmd::ReportSyncFailure, CheckSyncFailure, ReportSyncFailure>(CommandOrigin::Host),
};

} // namespace

std::array<uint32_t, 4> SyncChecksums(const CGameState& state) {
    // The braces zero all four words, which the additions below rely on.
    std::array<uint32_t, 4> sums{};
    const CWorld& world = state.world;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t)
        for (const int32_t amount : world.GetTown(t)->stock) sums[0] += SyncWord(amount) & kSyncStockBits;

    // A hazard counts only when it names a ship that can be found, so positions left in unused
    // entries do not affect the check value.
    uint32_t hazards = 0;
    for (const SeaHazard& h : state.ships.hazards)
        if (h.ship != 0xFFFF && state.ships.GetShip(h.ship) != nullptr) hazards += static_cast<uint32_t>(h.x) + h.y;
    // Only the low 16 bits of each part survive: tick 0x12345 with a hazard sum of 0x10007 gives
    // 0x00072345.
    sums[1] = (world.tick & 0xFFFFu) | (hazards & 0xFFFFu) << 16;

    // Two walks are needed because the sets differ: positions include the pirate settlements'
    // fleets, cargo leaves them out. Merging them would change the fourth value.
    ForSyncShips(state, true, [&](uint16_t, const CShip& s) { sums[2] += SyncWord(s.posX) + SyncWord(s.posY); });
    ForSyncShips(state, false, [&](uint16_t, const CShip& s) { sums[3] += SyncSumOf(s.cargo); });
    return sums;
}

CGameCommand SyncReportOf(const CGameState& state) {
    const auto sums = SyncChecksums(state);
    return CGameCommand(kSyncReport, SyncArg(sums[0]), SyncArg(sums[1]), SyncArg(sums[2]), SyncArg(sums[3]));
}

std::string SyncFailureText() {
    // Pieces with accents or the long dash go through the code page literal; the plain ones hold
    // ASCII only, which has the same bytes in CP1252. An accent added to a plain piece would need
    // the suffix too.
    std::string text("\n\\c\\f0_Fallo en la red\n\n\\l\\f1_Ha ocurrido un error de sincronización.\n"_cp);
    text += "Reinicia el juego y carga la partida guardada \"";
    text += kSyncSaveName;
    text += "\". Velmora – Marvantia guarda automáticamente la partida cuando se produce este error."_cp;
    return text;
}

void RegisterSyncCheckCommands(CCommandTable& table) { table.Register(kSyncCheckCommands); }

} // namespace velmora
