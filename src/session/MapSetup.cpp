/*
 * Loads and saves the map of a new game, deals out trades at random, and turns the finished map
 * into the commands that start the game. Load unpacks a file and hands the bytes to LoadRaw, which
 * fills a fresh setup and replaces the current one only after the last check; Save writes the same
 * layout through SaveRaw. Issue leaves the setup unchanged and draws from the session state's
 * generator, so the order of its draws is part of the result. A joining machine fills the fields
 * through ReceiveEntry and ReceiveTownName instead.
 */
#include "session/MapSetup.h"

#include "common/Cp1252.h"
#include "common/Refusal.h"
#include "platform/base/DataFiles.h"
#include "platform/base/FilePath.h"
#include "rules/GameCommand.h"
#include "rules/SyncCheck.h"
#include "rules/TownFounding.h"
#include "session/Compressor.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/GameSettings.h"
#include "world/NameLists.h"
#include "world/Random.h"
#include "world/TownTable.h"
#include "world/World.h"
#include "rules/NewGameCommands.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr uint16_t kOptionalHeader = 0xAFFE;
constexpr uint32_t kMaxMapSize = 1u << 20;
constexpr int kKinds = 21;
constexpr int kTownTypes = 5;
constexpr size_t kNamePiece = 13;

// Whether the bytes after the town count open a description block: the
// marker, with room for the block's length.
bool OpensDescription(std::span<const uint8_t> rest) {
    ByteReader r(rest);
    return rest.size() >= 4 && r.U16() == kOptionalHeader;
}

// How many towns of each town type may still receive kind k at the full and
// at the reduced level; kinds 0, 1, 2 and 16 have no quota.
struct Quota {
    uint8_t full[kTownTypes];
    uint8_t reduced[kTownTypes];
};
// Rows are kinds, columns are town types: towns of type 1 can take kind 3 six times at the full
// level and not once at the reduced one. GenerateRandom counts down a copy.
constexpr Quota kQuota[kKinds] = {
    {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, // 0
    {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, // 1
    {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, // 2
    {{4, 6, 5, 3, 3}, {0, 0, 0, 0, 0}}, // 3
    {{0, 1, 0, 0, 2}, {0, 1, 0, 1, 1}}, // 4
    {{2, 3, 0, 0, 0}, {2, 0, 2, 0, 0}}, // 5
    {{0, 0, 3, 0, 0}, {0, 0, 2, 3, 0}}, // 6
    {{3, 0, 2, 0, 0}, {0, 0, 0, 0, 0}}, // 7
    {{0, 0, 0, 2, 0}, {0, 0, 2, 0, 1}}, // 8
    {{0, 0, 2, 3, 0}, {0, 0, 3, 0, 3}}, // 9
    {{1, 3, 0, 0, 1}, {0, 3, 1, 3, 0}}, // 10
    {{0, 3, 0, 0, 3}, {2, 3, 3, 1, 0}}, // 11
    {{4, 0, 1, 0, 0}, {0, 0, 0, 0, 0}}, // 12
    {{3, 0, 3, 1, 0}, {0, 0, 0, 0, 0}}, // 13
    {{0, 3, 0, 0, 0}, {1, 3, 0, 0, 0}}, // 14
    {{1, 1, 0, 2, 0}, {1, 4, 0, 0, 1}}, // 15
    {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, // 16
    {{0, 0, 2, 1, 1}, {0, 0, 3, 1, 0}}, // 17
    {{1, 0, 2, 0, 0}, {1, 1, 4, 1, 1}}, // 18
    {{0, 3, 0, 0, 1}, {0, 2, 0, 1, 2}}, // 19
    {{1, 0, 1, 2, 1}, {2, 0, 2, 1, 2}}, // 20
};

uint16_t Rand16(CRand& rand) { return static_cast<uint16_t>(rand.Next()); }
// The two draws are separate statements so that the low half is always drawn first; as arguments
// of one call their order would be unspecified.
int32_t TwoRand16(CRand& rand) {
    uint16_t lo = Rand16(rand);
    uint16_t hi = Rand16(rand);
    return CGameCommand::Pack16(lo, hi);
}

} // namespace

// --- File ---

std::string CMapSetup::FilePath(std::string_view name) {
    // A name with nothing usable in it would give "maps/.gmf", so Load and Save test SafeSaveName
    // before they come here.
    return "maps/" + Cp1252ToUtf8(CGameSession::SafeSaveName(name)) + ".gmf";
}

bool CMapSetup::Load(std::string_view name, std::string* error) {
    std::vector<uint8_t> file, raw;
    if (CGameSession::SafeSaveName(name).empty()) return Refuse(error, "The map has no usable name.");
    if (!ReadDataFile(FilePath(name), file)) return Refuse(error, "The map file cannot be read.");
    CCompressor compressor;
    if (!compressor.Decompress(file, raw, kMaxMapSize, error)) return false;
    return LoadRaw(raw, error);
}

// Layout: the count, an optional description block, five columns of n values each, then 40
// zero-ended names whatever n is. Everything goes into a local setup that replaces this one at the
// very end, so a refusal at any point changes nothing.
bool CMapSetup::LoadRaw(std::span<const uint8_t> raw, std::string* error) {
    ByteReader r(raw);
    const int32_t n = r.I32();
    // The bound must hold before the columns are read, because n drives the loops over arrays of
    // 40. A map of no towns is accepted.
    if (!r.Ok() || n < 0 || n > kMaxEntries) return Refuse(error, "The map holds no valid number of towns.");
    CMapSetup loaded;
    loaded.count = n;
    if (OpensDescription(raw.subspan(r.Pos()))) {
        // The description is the text up to its first zero byte, at most
        // the block's length; a length past the file's end is damage.
        r.U16();
        const uint16_t length = r.U16();
        if (r.Remaining() < length) return Refuse(error, "The map's description is cut short.");
        std::string text(length, '\0');
        r.Bytes(text.data(), length);
        // Without a zero byte find returns npos, the largest size_t, and min falls back to the
        // length. With a length of 8 and a zero at position 5, five characters stay.
        text.resize(std::min<size_t>(text.find('\0'), length));
        loaded.description = std::move(text);
    }
    for (int i = 0; i < n; ++i) loaded.fullTrades[i] = r.U32();
    for (int i = 0; i < n; ++i) loaded.reducedTrades[i] = r.U32();
    for (int i = 0; i < n; ++i) loaded.flags[i] = r.U8();
    for (int i = 0; i < n; ++i) loaded.townIndex[i] = r.U8();
    for (int i = 0; i < n; ++i) loaded.secondIndex[i] = r.U8();
    // One check serves all five columns; it must come before the town numbers are judged, or a
    // short file would be reported as a wrong town.
    if (!r.Ok()) return Refuse(error, "The map file is cut short.");
    for (int i = 0; i < n; ++i)
        if (loaded.townIndex[i] >= kMaxEntries) return Refuse(error, "The map names a town outside the town table.");
    for (std::string& name : loaded.names) {
        for (;;) {
            uint8_t c = r.U8();
            // Tested on each byte, since a damaged file may end without the zero that would stop
            // this loop.
            if (!r.Ok()) return Refuse(error, "The map's town names are cut short.");
            if (c == 0) break;
            // Bytes past the 64th are dropped but still read, so that the next name starts at its
            // proper place.
            if (name.size() < kMaxNameLength) name.push_back(static_cast<char>(c));
        }
    }
    *this = std::move(loaded);
    return true;
}

// Writes what LoadRaw reads, in the same order. The body is built first because its opening bytes
// decide whether a description block is needed. Two towns without names or description take 4 + 2
// * 11 + 40 = 66 bytes.
std::vector<uint8_t> CMapSetup::SaveRaw() const {
    const int n = std::clamp<int32_t>(count, 0, kMaxEntries);
    ByteWriter body;
    for (int i = 0; i < n; ++i) body.U32(fullTrades[i]);
    for (int i = 0; i < n; ++i) body.U32(reducedTrades[i]);
    for (int i = 0; i < n; ++i) body.U8(flags[i]);
    for (int i = 0; i < n; ++i) body.U8(townIndex[i]);
    for (int i = 0; i < n; ++i) body.U8(secondIndex[i]);
    for (const std::string& name : names) {
        body.Bytes(name.data(), name.size());
        body.U8(0);
    }
    ByteWriter w;
    w.I32(n);
    // Only a map made with a description carries the block; the game's own
    // setups have none. A body that itself starts like the block (a first
    // trade or, in a map of no towns, a first name whose first two bytes are
    // the marker) gets an empty one, or the loader would take its start for
    // a description.
    const std::vector<uint8_t>& rest = body.Data();
    if (!description.empty() || OpensDescription(rest)) {
        // The length field has 16 bits, so a longer description is cut to 65535 bytes.
        const size_t length = std::min<size_t>(description.size(), 0xFFFF);
        w.U16(kOptionalHeader);
        w.U16(static_cast<uint16_t>(length));
        w.Bytes(description.data(), length);
    }
    w.Bytes(rest.data(), rest.size());
    return w.Take();
}

bool CMapSetup::Save(std::string_view name) const {
    if (CGameSession::SafeSaveName(name).empty()) return false;
    if (!MakeDirectories(ResolvePath("maps"))) return false;
    CCompressor compressor;
    std::vector<uint8_t> block = compressor.Compress(SaveRaw());
    return WriteFileAtomic(ResolvePath(FilePath(name)), block.data(), block.size());
}

// --- Queries ---

std::string_view CMapSetup::GetTownName(int i, const CNameLists* defaults) const {
    // Falls back to entry 0 even when count is 0; the arrays have a fixed size, so that entry can
    // still be read.
    if (i < 0 || i >= count) i = 0;
    const uint8_t slot = townIndex[i] % kMaxEntries;
    if (names[slot].empty() && defaults) return defaults->GetEntryName(slot);
    return names[slot];
}

int CMapSetup::NextHomeTown(int i) const {
    // Entry i itself is tried last, so a sole home town is its own successor. With a count of 0
    // the loop body, and its division, never runs.
    for (int step = 1; step <= count; ++step) {
        int e = ((i + step) % count + count) % count;
        if (flags[e] & kHomeTown) return e;
    }
    return -1;
}

int CMapSetup::PrevHomeTown(int i) const {
    for (int step = 1; step <= count; ++step) {
        // The remainder of a negative number is negative in C++, hence the added count: from entry
        // 0 of 5, the first step gives -1, then 4.
        int e = ((i - step) % count + count) % count;
        if (flags[e] & kHomeTown) return e;
    }
    return -1;
}

// --- Random distribution ---

void CMapSetup::GenerateRandom(CGameState& state, int n, const std::function<uint8_t(uint8_t)>& regionOf) {
    // At least one entry, because n is the divisor of the starting draw below.
    n = std::clamp(n, 1, int(kMaxEntries));
    Quota counters[kKinds];
    std::copy(std::begin(kQuota), std::end(kQuota), counters);
    count = n;
    for (int i = 0; i < kMaxEntries; ++i) {
        const bool offered = i <= 8 || (i >= 16 && i <= 18);
        const bool homeOfComputers = i == 9 || i == 12 || i == 14 || i == 15;
        // 0xE0 sets kInPlay, kHomeTown and kHumanHome; 0xA0 lacks kHomeTown, so NextHomeTown and
        // PrevHomeTown pass over those entries; 0x20 is kInPlay alone.
        flags[i] = offered ? 0xE0 : homeOfComputers ? 0xA0 : 0x20;
        // Bit 16 stands for kind 19 (19 - 3). Entry 16 gets it at the full level without using up
        // any quota.
        if (i == 16) fullTrades[i] |= 1u << 16;
        townIndex[i] = static_cast<uint8_t>(i);
        secondIndex[i] = static_cast<uint8_t>(i % 20);
        names[i].clear();
    }
    std::vector<bool> remaining(n, true);
    int left = n;
    int e = state.rand.Next() % n;
    // Entries take turns, one kind a turn, until each has had a turn that gave it nothing. This
    // ends because every gift lowers a counter. An entry struck off still takes its turns while
    // others remain.
    while (left > 0) {
        int t = state.rand.Next() % kKinds;
        const uint8_t region = regionOf ? regionOf(townIndex[e]) : state.townTable.Get(townIndex[e]).region;
        const int type = region % kTownTypes;
        bool given = false;
        for (int pass = 1; pass <= 2 && !given; ++pass) {
            // The first pass runs from the drawn kind up to 20, the second starts again at 4. Kind
            // 3 is therefore reached only by a draw of 0 to 3.
            for (int k = pass == 1 ? t : 4; k < kKinds && !given; ++k) {
                // Kinds 3 to 20 use bits 0 to 17. Kinds 0 to 2 would wrap to bits 29 to 31, but
                // having no quota they are never given.
                const uint32_t bit = 1u << ((k - 3) & 31);
                if ((fullTrades[e] | reducedTrades[e]) & bit) continue;
                // The full level is used up first; the reduced quota of the same kind is tried
                // before the search moves on to the next kind.
                if (counters[k].full[type] > 0) {
                    --counters[k].full[type];
                    fullTrades[e] |= bit;
                    given = true;
                } else if (counters[k].reduced[type] > 0) {
                    --counters[k].reduced[type];
                    reducedTrades[e] |= bit;
                    given = true;
                }
            }
        }
        if (!given && remaining[e]) {
            remaining[e] = false;
            --left;
        }
        e = e > 0 ? e - 1 : n - 1;
    }
}

// --- The game start as commands ---

void CMapSetup::Issue(CGameSession& session, const CGameSettings& s) const {
    const int n = std::clamp<int32_t>(count, 0, kMaxEntries);
    const uint32_t startYear = static_cast<uint32_t>(std::max(s.startYear, 1250));
    const uint32_t startTick = (startYear * kDaysPerYear + 59) * kTicksPerDay;
    CGameState& state = session.MutableState();
    CRand& rand = state.rand;

    // 183: the new game, the random words its set-up draws from, the price level.
    {
        const auto ships = static_cast<uint32_t>(TwoRand16(rand));
        const auto events = static_cast<uint32_t>(TwoRand16(rand));
        session.IssueCommand(ToCommand(cmd::NewGameStart{startTick, static_cast<uint16_t>(ships),
                                                         static_cast<uint16_t>(ships >> 16), static_cast<uint16_t>(events),
                                                         static_cast<uint16_t>(events >> 16), s.tradeDifficulty}));
    }
    // 175: the towns, the last entry first.
    for (int i = n - 1; i >= 0; --i) {
        // Each entry below the count is put in play, and a possible home town is also marked
        // kHumanHome: 0x40 becomes 0xE0.
        uint8_t f = static_cast<uint8_t>(flags[i] | kInPlay | ((flags[i] & kHomeTown) ? kHumanHome : 0));
        // The low ten bits of the draw land in bits 22 to 31, above the kind bits 0 to 17.
        const uint32_t reduced = reducedTrades[i] | (static_cast<uint32_t>(rand.Next()) << 22);
        session.IssueCommand(ToCommand(cmd::FoundTown{f, fullTrades[i], reduced, townIndex[i], secondIndex[i],
                                                      static_cast<uint8_t>(i), 1}));
    }
    // 176: names that differ from the town table's, in pieces of 13.
    for (int slot = 0; slot < kMaxEntries; ++slot) {
        const std::string& name = names[slot];
        if (name.empty() || name == state.names.GetEntryName(slot)) continue;
        // A name of 30 characters goes out at offsets 0, 13 and 26, the last piece holding 4; each
        // piece repeats the full length of 30.
        for (size_t offset = 0; offset < name.size(); offset += kNamePiece) {
            session.IssueCommand(ToCommand(cmd::SetTownNames{name.substr(offset, kNamePiece), static_cast<uint8_t>(slot),
                                                             static_cast<uint8_t>(name.size()),
                                                             static_cast<uint8_t>(offset)}));
        }
    }
    // 177: the computer merchants.
    {
        const auto seedA = static_cast<uint32_t>(TwoRand16(rand));
        const auto seedB = static_cast<uint32_t>(TwoRand16(rand));
        session.IssueCommand(
            ToCommand(cmd::CreateComputerMerchants{static_cast<uint16_t>(s.shipLevel), 750000, seedA, seedB}));
    }
    // 172: the goal and its target.
    session.IssueCommand(
        ToCommand(cmd::SetGameRules{static_cast<uint16_t>(s.goal), static_cast<uint16_t>(s.goalTarget), 2}));
    // 126: the town-logic event.
    {
        cmd::ScheduleTownLogic logic;
        for (int32_t& v : logic.draws) v = rand.Next();
        session.IssueCommand(ToCommand(logic));
    }
    // 173: two expedition targets in each of the six regions of the far map...
    for (int g = 0; g < 6; ++g) {
        int first = -1;
        for (int j = 0; j < 2; ++j) {
            // Region g owns entries 5g to 5g + 4. The second target is drawn again until it
            // differs from the first, so the number of draws can vary.
            int entry = 5 * g + rand.Next() % 5;
            while (entry == first) entry = 5 * g + rand.Next() % 5;
            if (j == 0) first = entry;
            uint8_t b5 = static_cast<uint8_t>(rand.Next() & 1);
            uint8_t b6 = static_cast<uint8_t>(rand.Next() % 3);
            uint8_t b7 = static_cast<uint8_t>(rand.Next() % 3);
            // Makes b7 differ from b6 without another draw: a pair of 0 gives 2, a pair of 1 gives
            // 0, a pair of 2 gives 1.
            if (b7 == b6) b7 = b7 == 0 ? 2 : static_cast<uint8_t>(b7 - 1);
            session.IssueCommand(ToCommand(cmd::SetupExpeditionTarget{
                {static_cast<uint8_t>(entry), b5, b6, b7}, static_cast<uint32_t>(2 * g + j)}));
        }
    }
    // ...and three more among entries 30..49, all different.
    {
        int drawn[3];
        for (int j = 0; j < 3; ++j) {
            int entry = 30 + rand.Next() % 20;
            // Looks only at the j values already stored; the rest of the array is not yet set.
            auto used = [&](int v) { return std::find(drawn, drawn + j, v) != drawn + j; };
            while (used(entry)) entry = entry == 49 ? 30 : entry + 1;
            drawn[j] = entry;
            // Targets 0 to 11 belong to the six regions, so these three are numbered 12 to 14.
            session.IssueCommand(ToCommand(cmd::SetupExpeditionTarget{{static_cast<uint8_t>(entry), 2, 0, 1},
                                                                      static_cast<uint32_t>(12 + j)}));
        }
    }
    // 180: the pirate settlements, more with more pirate activity.
    const int nests = std::min(2 * s.pirateActivity + 1, 5);
    // Activity 0 gives one settlement, 1 gives three, and 2 or more gives five; the highest index
    // is issued first.
    for (int i = nests - 1; i >= 0; --i) {
        const uint32_t seed = Rand16(rand);
        const auto flags = static_cast<uint32_t>(rand.Next());
        session.IssueCommand(
            ToCommand(cmd::CreatePirateNests{i, static_cast<uint32_t>(s.pirateActivity), seed, flags}));
    }
    // 179: the merchants beyond the towns' own.
    {
        const auto seedA = static_cast<uint32_t>(TwoRand16(rand));
        const auto seedB = static_cast<uint32_t>(TwoRand16(rand));
        session.IssueCommand(ToCommand(cmd::CreateExtraMerchants{static_cast<uint16_t>(s.computerMerchants),
                                                                 static_cast<uint16_t>(3 - s.shipLevel), 10000, seedA,
                                                                 seedB}));
    }
    // 196: the world runs 70 days, and a week more for every five years after
    // 1300, before play begins; it always travels in the stream.
    const uint32_t lead = s.startYear > 1300 ? kTicksPerWeek * static_cast<uint32_t>((s.startYear - 1300) / 5) : 0;
    // The division drops the remainder: a start in 1323 adds four weeks to the 70 days, a start in
    // 1300 or earlier adds none.
    session.QueueCommand(CGameCommand(kAdvanceTimeMsg, static_cast<int32_t>(startTick),
                                      static_cast<int32_t>(startTick + 70 * kTicksPerDay + lead), 0));
    if (session.IsNetwork()) session.QueueCommand(cmd::RequestSyncCheck{});
}

// --- Received from the host ---

void CMapSetup::ReceiveEntry(const CGameCommand& cmd, std::string* why) {
    const int32_t n = cmd.a1;
    // Read as a signed byte, so a value of 128 or more turns negative and is refused below.
    const int i = static_cast<int8_t>(CGameCommand::Byte(cmd.a2, 0));
    const uint8_t town = CGameCommand::Byte(cmd.a2, 1);
    if (n < 0 || n > kMaxEntries) {
        Refuse(why, "a map of " + std::to_string(n) + " towns");
        return;
    }
    if (i < 0 || i >= n) {
        Refuse(why, "map entry " + std::to_string(i) + " of " + std::to_string(n));
        return;
    }
    if (town >= kMaxEntries) {
        Refuse(why, "map entry of town " + std::to_string(town));
        return;
    }
    // Reached only after all three checks, so a refused entry leaves even the count alone. Each
    // entry carries the count again.
    count = n;
    townIndex[i] = town;
    secondIndex[i] = CGameCommand::Byte(cmd.a2, 2);
    flags[i] = CGameCommand::Byte(cmd.a2, 3);
    fullTrades[i] = static_cast<uint32_t>(cmd.a3);
    reducedTrades[i] = static_cast<uint32_t>(cmd.a4);
}

bool CMapSetup::ReceiveTownName(const CGameCommand& cmd, std::string* why) {
    const int8_t entry = static_cast<int8_t>(CGameCommand::Byte(cmd.a1, 0));
    const uint8_t piece = CGameCommand::Byte(cmd.a1, 1);
    if (entry < 0) return Refuse(why, "a town name of entry " + std::to_string(entry));
    // An index of 40 or more marks the end of the names.
    if (entry >= kMaxEntries) return true;
    std::string& name = names[static_cast<size_t>(entry)];
    // Piece 0 starts the name afresh, so a name sent again replaces the old one. Later pieces are
    // simply appended and must arrive in order.
    if (piece == 0) name.clear();
    std::string text = cmd.TextPiece(6, 14);
    // The inner min keeps the unsigned subtraction from wrapping. With 56 characters held, 8 of a
    // 14-character piece are kept; with 64 held, none.
    name += text.substr(0, kMaxNameLength - std::min(name.size(), kMaxNameLength));
    return false;
}

} // namespace velmora
