// Save games: the image of every game object in one fixed order, compressed
// into a ".vlm" file with the statistics in a ".pst" beside it; the header
// read for the load list; the reset before every load and new game; the
// record of a won game.

#include "common/Cp1252.h"
#include "common/Refusal.h"
#include "platform/base/DataFiles.h"
#include "platform/base/FilePath.h"
#include "rules/PlayerCommands.h"
#include "world/EventQueue.h"
#include "world/LetterPool.h"
#include "session/Compressor.h"
#include "session/GameSession.h"
#include "world/GameSettings.h"
#include "session/SaveBlocks.h"
#include "session/SaveSlots.h"
#include "session/Transport.h"
#include "world/Statistics.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/NameLists.h"
#include "world/PriceModel.h"
#include "world/Random.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace velmora {

namespace {

constexpr size_t kSaveNameLength = 12;
// The fixed part of an image: version word, settings, three speeds, and
// eight separators.
constexpr size_t kImageOverhead = 4 + CGameSettings::kSize + 12 + 4 * (1 + kSaveBlockCount);
// Header layouts of older images.
constexpr uint32_t kVersionShortHeader = 118; // 40 bytes before
constexpr uint32_t kVersionFullHeader = 122;  // 60 bytes before
constexpr size_t kShortHeader = 40;
constexpr size_t kMiddleHeader = 60;
constexpr uint32_t kVersionPreviousSpeed = 95;
constexpr uint32_t kDefaultMsPerTick = 234;
constexpr uint32_t kDefaultFastMsPerTick = 25;
// A full game's image (40 towns, 45 merchants with their offices, 300 ships,
// 400 events) unpacks to under 1 MB. A block announcing more than eight times
// that is damaged, and is refused before anything is allocated or unpacked.
constexpr uint32_t kMaxImageSize = 8u << 20;
// The statistics of a full world take about 2 MB for their daily, weekly and
// monthly lists and 25 KB for every year played; 16 MB holds more than five
// centuries of play.
constexpr uint32_t kMaxStatisticsSize = 16u << 20;
// Humans from this index on were players of the game's set-up that nobody
// plays after a load; the computer takes them over.
constexpr uint16_t kFirstTakenOverMerchant = 20;
constexpr uint16_t kComputerRun = kFreeSeat | 0x0001;

bool IsSafeNameByte(uint8_t c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c == ' ' || c == '-' || c == '_' || c == '+') return true;
    // The letters of CP1252 (accented capitals and small letters), not the
    // multiplication and division signs among them.
    return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

// Reads a whole file of ours and unpacks its block, which may hold at most
// `maxRaw` bytes.
bool ReadBlockFile(const std::string& path, uint32_t maxRaw, std::vector<uint8_t>& raw, std::vector<uint8_t>* keep,
                   std::string* error) {
    std::vector<uint8_t> file;
    if (!ReadDataFile(path, file)) return Refuse(error, "The file " + path + " cannot be read.");
    if (keep) *keep = file;
    CCompressor compressor;
    std::string why;
    if (!compressor.Decompress(file, raw, maxRaw, &why))
        return Refuse(error, "The file " + path + " is damaged: " + why);
    return true;
}

bool WriteBlockFile(const std::string& path, const std::vector<uint8_t>& raw) {
    CCompressor compressor;
    std::vector<uint8_t> block = compressor.Compress(raw);
    return WriteFileAtomic(ResolvePath(path), block.data(), block.size());
}

// Reads the settings header of an image whose version word was read.
bool ReadHeader(ByteReader& r, uint32_t version, CGameSettings& out) {
    const size_t length = version < kVersionShortHeader  ? kShortHeader
                          : version < kVersionFullHeader ? kMiddleHeader
                                                         : CGameSettings::kSize;
    std::vector<uint8_t> bytes(length);
    if (!r.Bytes(bytes.data(), length)) return false;
    out.Read(bytes.data(), length);
    if (version < kVersionShortHeader) {
        out.homeTownName.fill(0);
        std::memcpy(out.homeTownName.data(), "???", 3);
    }
    if (version < kVersionFullHeader) out.playerFlags = 0;
    out.reserved60.fill(0);
    // The header comes from a file: every field into its range (a target
    // beyond 14 only counts for the population goal).
    out.Clamp();
    return true;
}

// Reads the version word; refuses what is not a save image of ours.
bool ReadVersion(ByteReader& r, uint32_t& version, std::string* error) {
    const uint32_t word = r.U32();
    if (!r.Ok() || (word & 0xFFFF) != CGameSession::kImageMarker)
        return Refuse(error, "The file is not a saved game.");
    version = word >> 16;
    if (version > kSaveVersion) return Refuse(error, "The game was saved by a newer version of the game.");
    return true;
}

} // namespace

// --- Names and folders ---

std::string CGameSession::SafeSaveName(std::string_view name) {
    std::string safe;
    for (char ch : name) {
        if (ch == 0 || safe.size() >= kSaveNameLength) break;
        safe.push_back(IsSafeNameByte(static_cast<uint8_t>(ch)) ? ch : '_');
    }
    // A name of blanks and separators alone names nothing.
    if (safe.find_first_not_of(" _-") == std::string::npos) return {};
    return safe;
}

std::string CGameSession::SaveFolder(uint8_t gameType) {
    switch (gameType) {
    case CGameSettings::kCampaign: return "Save/Kam";
    case CGameSettings::kHotseat:
    case CGameSettings::kLanGame:
    case CGameSettings::kInternetGame: return "Save/Mehr";
    // One-player games, and any other kind (which has no folder of its own
    // and must not write to the file system's root).
    default: return "Save/Ein";
    }
}

std::string CGameSession::LoadFolder(uint8_t loadType) {
    switch (loadType) {
    case kLoadCampaign: return "Save/Kam";
    case kLoadSingle: return "Save/Ein";
    case kLoadSeveral:
    case 1:
    case 2: return "Save/Mehr";
    case kLoadMission: return "MISSAV";
    default: return ".";
    }
}

std::string CGameSession::SavePath(std::string_view folder, std::string_view name, std::string_view extension) {
    return std::string(folder) + "/" + Cp1252ToUtf8(SafeSaveName(name)) + std::string(extension);
}

// --- The image ---

size_t CGameSession::GetGameSaveSize(const CGameState& state) {
    size_t size = kImageOverhead;
    for (const SaveBlock& b : SaveBlocks()) size += b.size(state);
    return size;
}

void CGameSession::SaveGameState(CGameState& state, ByteWriter& w) {
    w.U32((kSaveVersion << 16) | kImageMarker);
    // The header tells the load list when and as whom the game was saved.
    CGameSettings& s = state.settings;
    s.saveDay = state.world.day;
    s.saveMonth = static_cast<uint8_t>(state.world.month + 1);
    s.saveYear = state.world.year;
    if (const CMerchant* m = state.world.GetMerchant(static_cast<uint16_t>(localMerchant))) {
        s.homeTown = IsNetwork() ? 0 : m->homeTown;
        s.homeTownName.fill(0);
        std::string_view town =
            m->homeTown < state.world.GetTownCount() ? state.names.GetTownName(m->homeTown) : "";
        std::copy_n(town.begin(), std::min(town.size(), s.homeTownName.size() - 1), s.homeTownName.begin());
        const uint8_t rank = m->homeTown < m->townRank.size() ? m->townRank[m->homeTown] : 0;
        s.playerFlags = static_cast<uint8_t>((m->isMale ? 0x80 : 0) | (rank & 0x7F));
    }
    s.reserved60.fill(0);
    s.Write(w);
    w.U32(msPerTick);
    w.U32(fastMsPerTick);
    w.U32(previousMsPerTick);
    w.U32(kSeparator);
    for (const SaveBlock& b : SaveBlocks()) {
        b.save(state, w);
        w.U32(kSeparator);
    }
}

bool CGameSession::LoadGameState(CGameState& state, ByteReader& r, bool missionFlag, std::string* error) {
    syncRecord = CGameCommand(0, 0, 0, 0, 0);
    uint32_t version = 0;
    if (!ReadVersion(r, version, error)) return false;
    if (!ReadHeader(r, version, state.settings)) return Refuse(error, "The saved game ends inside its header.");
    state.prices.SetDifficulty(state.settings.tradeDifficulty);

    msPerTick = r.U32();
    // The fast tick length comes back as it was saved (the old reader turned
    // every value above 4 into 2, which made fast time after a load run twelve
    // times faster than before it, and changed the next save).
    fastMsPerTick = r.U32();
    if (fastMsPerTick == 0) fastMsPerTick = kDefaultFastMsPerTick;
    previousMsPerTick = version >= kVersionPreviousSpeed ? r.U32() : kDefaultMsPerTick;
    if (!r.Ok()) return Refuse(error, "The saved game ends inside its header.");

    // The separators are checked: a block that read more or less than it
    // wrote shows up at the next one.
    auto separator = [&](const char* after) {
        if (r.U32() == kSeparator && r.Ok()) return true;
        return Refuse(error, std::string("The saved game is damaged after its ") + after + ".");
    };
    if (!separator("header")) return false;
    for (const SaveBlock& b : SaveBlocks()) {
        std::string why;
        if (!b.load(state, r, version, &why))
            return Refuse(error, std::string("The saved ") + b.name + " cannot be loaded: " + why);
        if (!separator(b.name)) return false;
    }
    AfterLoadBlocks(state, missionFlag);
    return true;
}

// --- Saving ---

bool CGameSession::SaveGame(const CGameCommand& record, std::string* error) {
    const cmd::SaveGameMsg request = CommandAs<cmd::SaveGameMsg>(record);
    if (request.slot < 0) {
        if (!automaticSaves) return true;
    } else if (!saveOnEveryMachine && request.slot != ownSlot) {
        return true;
    }
    // Letters that expired are dropped by the letter pool's own day, never by
    // a save: a save runs on some machines only, and must not change the game.
    // The name may come from another machine: one outside the name set is
    // refused whole, never bent into another file's name.
    WriteSaveFiles(SaveFolder(State().settings.gameType), request.name, error);
    return false;
}

bool CGameSession::WriteSaveFiles(std::string_view folder, std::string_view name, std::string* error) {
    if (!IsSaveName(name))
        return Refuse(error, "The save is refused: its name must have 1 to 12 letters, digits, blanks, '-' or '+'.");
    const std::string where(folder);
    if (!MakeDirectories(ResolvePath(where))) return Refuse(error, "The folder " + where + " cannot be made.");
    CGameState& state = MutableState();
    ByteWriter image;
    SaveGameState(state, image);
    if (!WriteBlockFile(SavePath(where, name, ".vlm"), image.Data()))
        return Refuse(error, "The game cannot be written to " + SavePath(where, name, ".vlm") + ".");
    // The statistics follow only a good save; their own failure is ignored.
    ByteWriter statistics;
    state.statistics.Save(statistics);
    WriteBlockFile(SavePath(where, name, ".pst"), statistics.Data());
    return true;
}

void CGameSession::WriteLastWon() {
    const CGameState& state = State();
    const CMerchant* m = state.world.GetMerchant(static_cast<uint16_t>(localMerchant));
    if (!m) return;
    ByteWriter w;
    w.U32(state.world.tick - state.world.startTick);
    m->Save(w);
    if (const CMerchantHistory* h = state.statistics.FindMerchantHistory(static_cast<uint16_t>(localMerchant)))
        CStatistics::SaveHistory(*h, w);
    WriteBlockFile("LastWon.eld", w.Data());
}

// --- Loading ---

namespace {

// Empties the game objects a save fills; the chart and the tables stay.
void ClearGame(CGameState& state) {
    state.statistics.Clear();
    state.world.Clear(0);
    state.ships.Clear();
    state.letters.Clear();
    state.events.Clear();
    state.battles.Clear();
    state.names.Load();
}

} // namespace

void CGameSession::ResetSeatAndSpeeds() {
    localMerchant = 0xFFFF;
    timeRuns = 0;
    severalPlayersMode = 0;
    msPerTick = previousMsPerTick = kSpeedMsPerTick[0];
    syncRecord = CGameCommand();
}

void CGameSession::EndCommandTraffic() {
    Transport().EndNetworkSession();
    {
        std::lock_guard<std::mutex> lock(outgoingMutex);
        outgoing.FreeChain();
        outgoing.Reset();
    }
    {
        std::lock_guard<std::mutex> lock(batchMutex);
        incoming.SetCount(0);
        // What the game's own ticks queued and no pass has sent yet is the
        // ended game's too: left here, the next game would run it.
        MutableState().outbox.clear();
    }
}

void CGameSession::ResetGameState() {
    ResetSeatAndSpeeds();
    EndCommandTraffic();
    ClearGame(MutableState());
    // No slot plays a merchant of the game that ended: in the next game the
    // same index is another merchant, or none, and a peer of that slot would
    // act for him. A load keeps the column (it is the session's, not the
    // save's); a reset is the end of the session's game.
    MutableState().slotMerchant.fill(kNoSlotMerchant);
}

std::unique_ptr<CGameState> CGameSession::StateForLoad() {
    // The chart and the tables come with the program, not with a save, and
    // every load reads them here if the program has not yet: the title
    // screen's load, the headless runner and a client that joined from the
    // lobby come before any new game read them. A game loaded without them
    // has no sea routes and no town sites, and plays another world.
    LoadChartTables();
    const CGameState& running = State();
    std::unique_ptr<CGameState> state = NewState();
    // The settings header is read over the settings in force. The price
    // model's difficulty and the rand are set by the load itself.
    TakeProgramTables(running, *state);
    state->settings = running.settings;
    state->slotMerchant = running.slotMerchant;
    state->lobby = running.lobby;
    ClearGame(*state);
    return state;
}

bool CGameSession::LoadGame(std::string_view name, uint32_t expectedTick, bool keepCopies, uint8_t loadType,
                            uint32_t clock, std::string* error, LoadAcceptance accept) {
    if (loadType == kLoadNothing) return Refuse(error, "This entry cannot be loaded.");
    return LoadGameFile(SavePath(LoadFolder(loadType), name, ".vlm"), expectedTick, keepCopies,
                        loadType == kLoadMission, clock, error, accept);
}

bool CGameSession::LoadGameFile(const std::string& path, uint32_t expectedTick, bool keepCopies, bool missionFlag,
                                uint32_t clock, std::string* error, LoadAcceptance accept) {
    std::vector<uint8_t> raw, file;
    if (!ReadBlockFile(path, kMaxImageSize, raw, keepCopies ? &file : nullptr, error)) return false;
    if (!AdoptGameImage(raw, expectedTick, missionFlag, true, error, accept)) return false;
    CGameState& state = MutableState();
    if (keepCopies) saveImage = std::move(file);

    GameView().GameLoaded();

    // A missing or damaged statistics file only empties the statistics.
    std::vector<uint8_t> statistics, statisticsFile;
    state.statistics.Clear();
    const std::string statisticsPath = std::filesystem::path(path).replace_extension(".pst").string();
    if (ReadBlockFile(statisticsPath, kMaxStatisticsSize, statistics, keepCopies ? &statisticsFile : nullptr,
                      nullptr)) {
        ByteReader sr(statistics);
        if (!state.statistics.Load(sr)) state.statistics.Clear();
    }
    if (keepCopies) statisticsImage = std::move(statisticsFile);

    modeFlags |= kSessionRunning;
    nextAutosave = clock + GetAutosaveInterval();
    return true;
}

bool CGameSession::AdoptGameImage(std::span<const uint8_t> raw, uint32_t expectedTick, bool missionFlag,
                                  bool endTraffic, std::string* error, LoadAcceptance accept) {
    // The file is read into a new state, which replaces the running one only
    // when all of it is good: a damaged file leaves the running game as it
    // was. The seat and the speeds are the session's own and read by the
    // load, so they are kept aside instead.
    struct Scalars {
        uint32_t modeFlags, localMerchant, timeRuns, severalPlayersMode, timeMode, timeOutstanding;
        uint32_t msPerTick, fastMsPerTick, previousMsPerTick;
        CGameCommand syncRecord;
    } const kept{modeFlags, localMerchant, timeRuns, severalPlayersMode, timeMode, timeOutstanding,
                 msPerTick, fastMsPerTick, previousMsPerTick, syncRecord};
    ResetSeatAndSpeeds();
    std::unique_ptr<CGameState> loaded = StateForLoad();
    ByteReader r(raw);
    std::string why;
    bool ok = LoadGameState(*loaded, r, missionFlag, &why);
    if (ok && expectedTick != 0 && expectedTick != loaded->world.tick) {
        ok = false;
        why = "The saved game is not the one expected (another tick).";
    }
    if (ok) {
        for (uint16_t i = kFirstTakenOverMerchant; i < loaded->world.GetMerchantCount(); ++i) {
            CMerchant* m = loaded->world.GetMerchant(i);
            if (m->IsHuman()) m->computerFlags = kComputerRun;
        }
        if (accept && !accept(*loaded)) {
            ok = false;
            why = "The saved game has no place for this player.";
        }
    }
    if (!ok) {
        modeFlags = kept.modeFlags;
        localMerchant = kept.localMerchant;
        timeRuns = kept.timeRuns;
        severalPlayersMode = kept.severalPlayersMode;
        timeMode = kept.timeMode;
        timeOutstanding = kept.timeOutstanding;
        msPerTick = kept.msPerTick;
        fastMsPerTick = kept.fastMsPerTick;
        previousMsPerTick = kept.previousMsPerTick;
        syncRecord = kept.syncRecord;
        return Refuse(error, why);
    }
    if (endTraffic) {
        EndCommandTraffic();
    } else {
        // A game received in the lobby keeps its network session, and its
        // seat: the slot and the mode stay what the join made them.
        modeFlags = kept.modeFlags;
        localMerchant = kept.localMerchant;
    }
    m_state = std::move(loaded);
    timeOutstanding = 0;
    return true;
}

bool CGameSession::LoadReceivedGame(std::span<const uint8_t> file, std::string* error) {
    std::vector<uint8_t> raw;
    CCompressor compressor;
    std::string why;
    if (!compressor.Decompress(file, raw, kMaxImageSize, &why))
        return Refuse(error, "The game received from the host is damaged: " + why);
    if (!AdoptGameImage(raw, 0, false, false, error, nullptr)) return false;
    MutableState().statistics.Clear();
    GameView().GameLoaded();
    return true;
}

void CGameSession::LoadReceivedStatistics(std::span<const uint8_t> file) {
    CStatistics& statistics = MutableState().statistics;
    statistics.Clear();
    if (file.empty()) return;
    std::vector<uint8_t> raw;
    CCompressor compressor;
    if (!compressor.Decompress(file, raw, kMaxStatisticsSize, nullptr)) return;
    ByteReader r(raw);
    if (!statistics.Load(r)) statistics.Clear();
}

bool CGameSession::ReadSaveHeader(std::string_view name, CGameSettings& out, uint8_t loadType) {
    if (loadType == kLoadNothing) return false;
    std::vector<uint8_t> raw;
    if (!ReadBlockFile(SavePath(LoadFolder(loadType), name, ".vlm"), kMaxImageSize, raw, nullptr, nullptr))
        return false;
    ByteReader r(raw);
    uint32_t version = 0;
    if (!ReadVersion(r, version, nullptr)) return false;
    CGameSettings header = out;
    if (!ReadHeader(r, version, header)) return false;
    out = header;
    return true;
}

} // namespace velmora
