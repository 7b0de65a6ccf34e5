// The background music of a running game: tracks chosen at random from the
// group of the place the player looks at (a town's region, the places that
// are not towns, or the sea while the chart, the options or fast time are
// in front), with an atmosphere loop fading in shortly before a track ends
// and filling the pause until the next one. The times are frame time; the
// draws come from the screens' own generator, never the game's.
#include "gamescreen/GameScreen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "battles/BattleList.h"
#include "gamescreen/NavMap.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "ui/Session.h"
#include "ui/WindowRegistry.h"
#include "world/Random.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// An atmosphere fades in this long before the track ends.
constexpr uint32_t kAtmoLeadMs = 5000;
// A track that would repeat the last one is tried again this much later.
constexpr uint32_t kRepeatRetryMs = 20000;
// The pause after a track: 40 to 55 seconds.
constexpr uint32_t kPauseMs = 40000;
constexpr uint32_t kPauseSpreadMs = 15000;
// After a change of place the next track comes 15 to 20 seconds later, or
// 10 to 20 seconds after the running one.
constexpr uint32_t kPlaceWaitMs = 15000;
constexpr uint32_t kPlaceWaitSpreadMs = 5000;
constexpr uint32_t kRunningWaitMs = 10000;
constexpr uint32_t kRunningWaitSpreadMs = 10000;
// The sea atmosphere turns wintry from November.
constexpr uint8_t kLastAutumnMonth = 10;
// Snow lies in the town at these winter levels.
constexpr int32_t kFirstSnowLevel = 2;
constexpr int32_t kLastSnowLevel = 5;
// Track indices are kept in a byte.
constexpr int kMaxTracks = 255;
// An atmosphere start is drawn again at most this often before it starts
// from the beginning.
constexpr int kStartDraws = 64;

float MusicDraw() { return static_cast<float>(InterfaceRand().Next()) / 32768.0f; }

// A frame time is due once the clock has passed it; the clock may wrap.
bool Passed(uint32_t due, uint32_t now) { return static_cast<int32_t>(now - due) > 0; }

uint32_t Spread(uint32_t base, uint32_t spread, float r) {
    return base + static_cast<uint32_t>(static_cast<float>(spread) * r);
}

CLightningView* ShownTownView() {
    CLightningView* view = FindWindow<CLightningView>();
    return view && view->IsVisible() ? view : nullptr;
}

// Where the player looks at the sea: the chart, or a screen in front of the
// game that shows none of it.
bool SeaInFront() {
    const CScreen* top = g_ScreenList.GetTopScreen();
    if (top) {
        const std::string name = top->GetClassName();
        if (name == "COptionsScreen" || name == "CFastForwardScreen") return true;
    }
    const CNavMap* chart = FindWindow<CNavMap>();
    return chart && chart->IsVisible();
}

void ReadTitles(const std::string& section, int count, std::vector<std::string>& titles,
                std::vector<uint8_t>& loudness) {
    titles.clear();
    loudness.clear();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        titles.push_back(g_ScriptCache.GetString(section, "Titel" + n, "", CGameScreen::kMusicScript));
        loudness.push_back(static_cast<uint8_t>(
            g_ScriptCache.GetInt(section, "Loudness" + n, 100, CGameScreen::kMusicScript)));
    }
}

} // namespace

void CGameScreen::ReadMusicTables() {
    const int regions = std::clamp(g_ScriptCache.GetInt("Region", "Titel", 0, kMusicScript), 0, kMaxTracks);
    ReadTitles("Region", regions, m_RegionTitles, m_RegionLoudness);
    for (int g = 0; g < kRegionGroups; ++g)
        m_RegionGroupSizes[static_cast<size_t>(g)] =
            static_cast<uint8_t>(g_ScriptCache.GetInt("Region", "Region" + std::to_string(g), 0, kMusicScript));
    std::vector<std::string> titles;
    std::vector<uint8_t> loudness;
    ReadTitles("TownMapAtmo", 3, titles, loudness);
    std::copy(titles.begin(), titles.end(), m_TownAtmoTitles.begin());
    std::copy(loudness.begin(), loudness.end(), m_TownAtmoLoudness.begin());
    m_SeaTrackCount = static_cast<uint8_t>(g_ScriptCache.GetInt("SeaMap", "Titel", 0, kMusicScript));
    ReadTitles("SeaMap", m_SeaTrackCount, m_SeaTitles, m_SeaLoudness);
    ReadTitles("SeaMapAtmo", 2, titles, loudness);
    std::copy(titles.begin(), titles.end(), m_SeaAtmoTitles.begin());
    std::copy(loudness.begin(), loudness.end(), m_SeaAtmoLoudness.begin());
    ReadTitles("SeeschlachtAtmo", 1, titles, loudness);
    m_BattleAtmoTitle = titles[0];
    m_BattleAtmoLoudness = loudness[0];
}

void CGameScreen::FreeMusicTables() {
    m_RegionTitles.clear();
    m_RegionLoudness.clear();
    m_SeaTitles.clear();
    m_SeaLoudness.clear();
    m_SeaTrackCount = 0;
    m_RegionGroupSizes.fill(0);
}

uint8_t CGameScreen::MusicVolume() const { return TheSession().State().settings.musicVolume; }

bool CGameScreen::RegionTrack(int32_t place, float r, uint8_t& index) const {
    const CGameState& state = TheSession().State();
    if (place < 0 || static_cast<uint32_t>(place) >= state.world.GetTownCount()) return OtherPlaceTrack(r, index);
    const uint8_t kind = state.townTable.Get(state.world.townTableIndex[static_cast<size_t>(place)]).region;
    int first = 0, size = 0;
    if (kind < kOtherPlaceGroup) {
        for (int g = 0; g < kind; ++g) first += m_RegionGroupSizes[static_cast<size_t>(g)];
        size = m_RegionGroupSizes[kind];
    }
    // The group sizes are the script's word: a group reaching past the
    // list plays the list's last track.
    if (m_RegionTitles.empty()) return false;
    index = static_cast<uint8_t>(std::min<int>(first + static_cast<int>(r * static_cast<float>(size)),
                                               static_cast<int>(m_RegionTitles.size()) - 1));
    return true;
}

bool CGameScreen::OtherPlaceTrack(float r, uint8_t& index) const {
    if (m_RegionTitles.empty()) return false;
    int first = 0;
    for (int g = 0; g < kOtherPlaceGroup; ++g) first += m_RegionGroupSizes[static_cast<size_t>(g)];
    const int size = m_RegionGroupSizes[kOtherPlaceGroup];
    index = static_cast<uint8_t>(std::min<int>(first + static_cast<int>(r * static_cast<float>(size)),
                                               static_cast<int>(m_RegionTitles.size()) - 1));
    return true;
}

CGameScreen::Atmosphere CGameScreen::SeaAtmosphere() const {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(TheSession().State().world.tick, &day, &month, &year);
    const size_t which = month > kLastAutumnMonth ? 1 : 0;
    return {m_SeaAtmoTitles[which], m_SeaAtmoLoudness[which]};
}

CGameScreen::Atmosphere CGameScreen::ChooseAtmosphere(bool withBattle) const {
    const CLightningView* view = ShownTownView();
    if (!view) return SeaAtmosphere();
    const CSeaBattleList& battles = TheSession().State().battles;
    if (withBattle && battles.shownBattle != CSeaBattleList::kNoBattle)
        return {m_BattleAtmoTitle, m_BattleAtmoLoudness};
    if (view->HasTownFlagAndOption()) return {m_TownAtmoTitles[2], m_TownAtmoLoudness[2]};
    const int32_t winter = view->GetWinterLevel();
    if (winter >= kFirstSnowLevel && winter <= kLastSnowLevel) return {m_TownAtmoTitles[1], m_TownAtmoLoudness[1]};
    if (view->GetWeatherState() == CLightningView::kClearWeather) return {m_TownAtmoTitles[0], m_TownAtmoLoudness[0]};
    return {};
}

uint32_t CGameScreen::AtmosphereStart(uint32_t length, uint32_t wanted) const {
    // An atmosphere shorter than the wait starts from its beginning: no
    // start in it leaves enough.
    if (length <= wanted) return 0;
    for (int i = 0; i < kStartDraws; ++i) {
        const uint32_t start = static_cast<uint32_t>(MusicDraw() * static_cast<float>(length));
        if (length - start >= wanted) return start;
    }
    return 0;
}

void CGameScreen::UpdateMusic() {
    CSoundManager* sound = g_SoundManager;
    if (!sound) return;
    if (sound->GetInterruptStream()) {
        sound->CheckInterruptDone();
        return;
    }
    sound->UpdateFades();
    const uint32_t now = g_FrameClock.frameTime;
    if (MusicVolume() != 0 && Passed(m_NextMusicTime, now)) {
        uint8_t index = 0;
        const std::vector<std::string>* titles = &m_RegionTitles;
        const std::vector<uint8_t>* loudness = &m_RegionLoudness;
        bool found = false;
        const float r = MusicDraw();
        if (SeaInFront()) {
            titles = &m_SeaTitles;
            loudness = &m_SeaLoudness;
            found = !m_SeaTitles.empty();
            if (found)
                index = static_cast<uint8_t>(std::min<int>(static_cast<int>(r * static_cast<float>(m_SeaTrackCount)),
                                                           static_cast<int>(m_SeaTitles.size()) - 1));
        } else {
            const CLightningView* view = FindWindow<CLightningView>();
            found = RegionTrack(view ? view->GetTown() : -1, r, index);
        }
        if (found) {
            if (index == m_LastTrack) {
                m_NextMusicTime = now + kRepeatRetryMs;
                m_NextAtmoTime = now - 1;
                return;
            }
            const uint32_t length = sound->PlayMusic((*titles)[index].c_str(), (*loudness)[index], false, false, false);
            m_NextAtmoTime = now + length - kAtmoLeadMs;
            m_NextMusicTime = now + length + Spread(kPauseMs, kPauseSpreadMs, MusicDraw());
            m_LastTrack = index;
        }
    }
    if (!Passed(m_NextAtmoTime, now)) return;
    const int remaining = sound->GetMusicRemainingMs();
    if (remaining > static_cast<int>(kAtmoLeadMs)) {
        m_NextAtmoTime += static_cast<uint32_t>(remaining) - kAtmoLeadMs;
        return;
    }
    const Atmosphere atmo = ChooseAtmosphere(true);
    m_AtmoDuration = atmo.title.empty() ? 0 : sound->GetStreamDurationMs(atmo.title.c_str());
    if (m_AtmoDuration == 0) return;
    m_AtmoStart = MusicVolume() != 0 ? static_cast<uint32_t>(MusicDraw() * static_cast<float>(m_AtmoDuration)) : 0;
    const uint32_t left = sound->PlayBuildingStream(atmo.title.c_str(), m_AtmoStart, atmo.loudness);
    m_NextAtmoTime = now + left - kAtmoLeadMs;
}

void CGameScreen::StartMusic(uint8_t kind, bool stopEffects, bool force) {
    CSoundManager* sound = g_SoundManager;
    if (!sound) return;
    if (stopEffects) sound->StopAllSamples();
    const uint32_t now = g_FrameClock.frameTime;
    const float r = MusicDraw();
    if (kind == kPlaceMusic) {
        uint8_t index = 0;
        if (!OtherPlaceTrack(r, index)) return;
        const uint32_t length = sound->PlayMusic(m_RegionTitles[index].c_str(), m_RegionLoudness[index], true, false, false);
        m_NextAtmoTime = now + length - kAtmoLeadMs;
        m_LastTrack = index;
        m_NextMusicTime = now + length + Spread(kPlaceWaitMs, kPlaceWaitSpreadMs, r);
        return;
    }
    const bool playing = sound->HasMusic();
    const int remaining = playing ? sound->GetMusicRemainingMs() : 0;
    if (kind == kSeaMusic) {
        const Atmosphere atmo = SeaAtmosphere();
        m_AtmoDuration = atmo.title.empty() ? 0 : sound->GetStreamDurationMs(atmo.title.c_str());
        const CLightningView* view = FindWindow<CLightningView>();
        const int32_t place = view ? view->GetTown() : -1;
        const bool noTown = place < 0 || static_cast<uint32_t>(place) > TheSession().State().world.GetTownCount();
        if (!playing || noTown || force) {
            m_NextMusicTime = now + Spread(kPlaceWaitMs, kPlaceWaitSpreadMs, r);
            if (m_AtmoDuration == 0) return;
            m_AtmoStart = AtmosphereStart(m_AtmoDuration, m_NextMusicTime - now);
            m_NextAtmoTime = now + sound->PlayBuildingStream(atmo.title.c_str(), m_AtmoStart, atmo.loudness);
            return;
        }
        m_NextAtmoTime = now + static_cast<uint32_t>(remaining) - kAtmoLeadMs;
        m_NextMusicTime = now + static_cast<uint32_t>(remaining) + Spread(kRunningWaitMs, kRunningWaitSpreadMs, r);
        return;
    }
    if (playing && !force) {
        m_NextAtmoTime = now + static_cast<uint32_t>(remaining) - kAtmoLeadMs;
        m_NextMusicTime = now + static_cast<uint32_t>(remaining) + Spread(kRunningWaitMs, kRunningWaitSpreadMs, r);
        return;
    }
    m_NextMusicTime = now + Spread(kPlaceWaitMs, kPlaceWaitSpreadMs, r);
    const Atmosphere atmo = ChooseAtmosphere(false);
    m_AtmoDuration = atmo.title.empty() ? 0 : sound->GetStreamDurationMs(atmo.title.c_str());
    if (m_AtmoDuration == 0) {
        // No atmosphere here: the one that plays fades out.
        sound->PlayBuildingStream("", 0, 100);
        return;
    }
    m_AtmoStart = MusicVolume() != 0 ? AtmosphereStart(m_AtmoDuration, m_NextMusicTime - now) : 0;
    m_NextAtmoTime = now + sound->PlayBuildingStream(atmo.title.c_str(), m_AtmoStart, atmo.loudness) - kAtmoLeadMs;
}

void CGameScreen::PlayTownMusic(uint8_t town) {
    CSoundManager* sound = g_SoundManager;
    const CGameState& state = TheSession().State();
    if (!sound || town >= state.world.GetTownCount()) return;
    const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[town]);
    const uint32_t now = g_FrameClock.frameTime;
    const uint32_t length = sound->PlayMusic(e.music.c_str(), e.musicVolume, false, false, false);
    m_NextAtmoTime = now + length - kAtmoLeadMs;
    m_NextMusicTime = now + length + Spread(kPlaceWaitMs, kPlaceWaitSpreadMs, MusicDraw());
}

void CGameScreen::RestartMusic(bool silenced) {
    constexpr uint32_t kSilencedLeadMs = 1000;
    const uint32_t now = g_FrameClock.frameTime;
    m_NextMusicTime = now;
    m_NextAtmoTime = silenced ? now - kSilencedLeadMs : now;
}

} // namespace velmora
