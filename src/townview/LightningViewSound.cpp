// The town view's noises: buildings near the middle of the view, one-shot
// sounds at a point, sounds that may run only once at a time, the harbour's
// ships and the church bells. Buildings and figures only ask; the view hands
// out its few channels and follows the scroll with pan and volume.
#include "townview/LightningView.h"

#include "2DLib/FrameClock.h"
#include "2DLib/SoundManager.h"
#include "world/Random.h"

#include <algorithm>
#include <ctime>

namespace velmora {

namespace {

// Pan runs from 0 to 127 here, so 64 is the middle, and a full volume of 127 is the loudest value
// handed to the manager.
constexpr int kCentrePan = 64;
constexpr int kFullVolume = 127;

int RandomDraw() { return InterfaceRand().Next(); }

// Stands in when no m_LocalClock is set, so the bells then follow the computer's own time.
LocalClockTime ComputerLocalTime() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_hour, local.tm_min};
}

} // namespace

// Floored at 0, because a negative difference cast to unsigned would push a slot's end time far
// into the future.
uint32_t CLightningView::RemainingMs(HSAMPLE sample) {
    int total = 0, current = 0;
    AIL_sample_ms_position(sample, &total, &current);
    return uint32_t(std::max(0, total - current));
}

// Takes map pixels and measures from the middle of the view. Pan is linear: with a pan distance of
// 400, a point 200 to the right gives 32 + 64 = 96. Volume falls with the square of the distance:
// with a volume distance of 400, a point 200 away loses 31 and plays at 96, and from 400 on it is
// silent.
void CLightningView::GetPanVolume(int32_t x, int32_t y, int32_t* pan, int32_t* volume) const {
    const int64_t dx = int64_t(x) - (m_ScrollX + GetWidth() / 2);
    const int64_t dy = int64_t(y) - (m_ScrollY + GetHeight() / 2);
    // The settings loader refuses a pan or volume distance of 0.
    const int64_t panDist = std::max(1, m_PanDist), volDist = std::max(1, m_VolDist);
    *pan = int32_t(std::clamp<int64_t>(dx * 64 / panDist + kCentrePan, 0, 127));
    const int64_t v = (dx * dx + dy * dy) * kFullVolume / (volDist * volDist);
    *volume = v < kFullVolume ? int32_t(kFullVolume - v) : 0;
}

// Only reserves a slot; StartBuildingSounds gives it a voice. Here x and y are screen positions,
// unlike the map pixels GetPanVolume takes. A reservation sets no end time, so the start has to
// come before the next UpdateSounds, which wipes slots still without a voice.
void CLightningView::RequestBuildingSound(int32_t x, int32_t y, uint16_t type) {
    if (!g_SoundManager || type >= kObjectTypeCount) return;
    if (g_SoundManager->FindListSample(m_BuildingSoundListBase + type * m_SoundsPerBuilding) <= 0) return;
    // With the town flag the last slot is kept for construction and fire.
    const int usable = (m_TownFlag && type != 0) ? kBuildingSoundSlots - 1 : kBuildingSoundSlots;
    if (GetGameClock() < m_TypeLockUntil[type]) return;
    bool allInUse = true;
    for (int i = 0; i < kBuildingSoundSlots; ++i) allInUse &= m_SoundSlots[i].inUse != 0;
    if (allInUse) return;

    const int64_t dx = x - GetWidth() / 2, dy = int64_t(y) - GetY() - GetHeight() / 2;
    const int64_t d = dx * dx + dy * dy;
    if (d > int64_t(m_BuildingMinDist) * m_BuildingMinDist) return;
    // The distance stays squared, which is enough for comparing, and is capped to fit the slot's
    // 32 bits.
    const uint32_t dist = uint32_t(std::min<int64_t>(d, 0xFFFFFFFF));
    auto reserve = [&](ViewSoundSlot& s) {
        // Stored as map pixels, so that pan and volume can be worked out again after the view has
        // scrolled.
        s.x = x + m_ScrollX;
        s.y = y + m_ScrollY - GetY();
        s.distance = dist;
        s.sound = type;
        s.inUse = 1;
    };
    // Ordinary buildings thus have at most one request waiting, and the nearest wins: with 900
    // waiting, a squared distance of 400 replaces it and 1600 is dropped. Type 0 skips this and
    // may wait beside another.
    if (type != 0) {
        // A building already waiting gives way only to a nearer one.
        for (int i = 0; i < usable; ++i) {
            ViewSoundSlot& s = m_SoundSlots[i];
            if (s.inUse && !s.sample) {
                if (dist < s.distance) reserve(s);
                return;
            }
        }
    }
    for (int i = 0; i < usable; ++i)
        if (!m_SoundSlots[i].inUse && !m_SoundSlots[i].sample) {
            reserve(m_SoundSlots[i]);
            return;
        }
    // Only type 0 can find a match here, since an ordinary type has already returned if a slot was
    // waiting. It pushes out a waiting request that lies farther off.
    for (int i = 0; i < usable; ++i)
        if (!m_SoundSlots[i].sample && m_SoundSlots[i].distance > dist) {
            reserve(m_SoundSlots[i]);
            return;
        }
}

void CLightningView::StartBuildingSounds() {
    if (!g_SoundManager) return;
    const uint32_t now = GetGameClock();
    for (int i = 0; i < kBuildingSoundSlots; ++i) {
        ViewSoundSlot& s = m_SoundSlots[i];
        if (!s.inUse || s.sample) continue;
        const int group = m_BuildingSoundListBase + s.sound * m_SoundsPerBuilding;
        const int n = g_SoundManager->FindListSample(group);
        // With several samples in the building's group one is drawn at random: 3 samples give
        // group + 0 to group + 2.
        const int pick = n >= 2 ? RandomDraw() % n : 0;
        int32_t pan = kCentrePan, volume = 0;
        GetPanVolume(s.x, s.y, &pan, &volume);
        HSAMPLE* voice = g_SoundManager->PlaySample(group + pick, true, true, volume, pan, false, false);
        // Without a voice the slot is freed at once and the type is not locked, so the building
        // can ask again.
        if (!voice || !*voice) {
            s = {};
            continue;
        }
        s.sample = *voice;
        const uint32_t length = RemainingMs(s.sample);
        s.endTime = now + length;
        // The channel stays taken after the sample ends, for half to one and a half times the lock
        // time: 1000 gives 500 to 1499. Type 0 gets neither this pause nor a type lock.
        if (s.sound != 0) {
            // Both lock times are checked above 0 when the settings load.
            s.endTime += uint32_t(RandomDraw() % m_BuildingChannelLockTime + m_BuildingChannelLockTime / 2);
            m_TypeLockUntil[s.sound] =
                now + length + uint32_t(RandomDraw() % m_BuildingTypeLockTime + m_BuildingTypeLockTime / 2);
        }
    }
}

// Both the end time and the sample's status must agree before a slot is freed, so a voice running
// longer than reckoned keeps its slot. The manager is told before the handle is wiped.
void CLightningView::EndFinished(ViewSoundSlot* slots, int count, uint32_t now) {
    for (int i = 0; i < count; ++i) {
        ViewSoundSlot& s = slots[i];
        if (!s.inUse || now < s.endTime) continue;
        // A reservation that never got a voice has nothing left to wait for.
        if (s.sample && AIL_sample_status(s.sample) != SMP_DONE) continue;
        if (s.sample && g_SoundManager) g_SoundManager->ForgetSample(s.sample);
        s = {};
    }
}

void CLightningView::UpdateSounds() {
    const uint32_t now = GetGameClock();
    EndFinished(m_SoundSlots, kSoundSlotCount, now);
    // This must run before the drawn row and column catch up with the scroll, or running voices
    // would keep their old pan and volume.
    if ((m_TopRow != m_DrawnTopRow || m_LeftCol != m_DrawnLeftCol) && g_SoundManager) {
        for (ViewSoundSlot& s : m_SoundSlots) {
            if (!s.sample) continue;
            int32_t pan = kCentrePan, volume = 0;
            GetPanVolume(s.x, s.y, &pan, &volume);
            g_SoundManager->SetSampleVolume(s.sample, volume);
            g_SoundManager->SetSamplePan(s.sample, pan);
        }
    }
    EndFinished(m_UniqueSounds, kUniqueSoundSlots, now);
}

// True does not mean that something was heard: a point out of earshot or a sample that fails to
// start also counts as dealt with. False means a hidden view, no free slot, or a unique sound
// refused.
bool CLightningView::PlaySoundAt(int32_t x, int32_t y, uint16_t group) {
    if (!IsVisible()) return false;
    if (group >= kFirstUniqueSoundGroup && group <= kLastUniqueSoundGroup) return PlayUniqueSound(group);
    int32_t pan = kCentrePan, volume = 0;
    GetPanVolume(x, y, &pan, &volume);
    if (volume == 0) return true;
    ViewSoundSlot* slot = nullptr;
    for (int i = kFirstPointSoundSlot; i < kFirstShipSoundSlot && !slot; ++i)
        if (!m_SoundSlots[i].inUse) slot = &m_SoundSlots[i];
    if (!slot) return false;
    if (!g_SoundManager) return true;
    HSAMPLE* voice = g_SoundManager->PlaySample(group, false, true, volume, pan, false, false);
    if (!voice || !*voice) return true;
    *slot = {};
    slot->x = x;
    slot->y = y;
    slot->sample = *voice;
    slot->endTime = GetGameClock() + RemainingMs(*voice);
    slot->sound = group;
    slot->inUse = 1;
    return true;
}

bool CLightningView::PlayUniqueSound(uint16_t group) {
    ViewSoundSlot* free = nullptr;
    for (ViewSoundSlot& s : m_UniqueSounds) {
        // The search goes on past the first free slot, because the same group may still be running
        // in a later one. It counts as running until UpdateSounds frees its slot.
        if (s.inUse && s.sound == group) return false;
        if (!s.inUse && !free) free = &s;
    }
    if (!free) return false;
    if (!g_SoundManager) return true;
    HSAMPLE* voice = g_SoundManager->PlaySample(group, false, true, -1, kCentrePan, false, false);
    if (voice && *voice) {
        *free = {};
        free->sample = *voice;
        free->endTime = GetGameClock() + RemainingMs(*voice);
        free->sound = group;
        free->inUse = 1;
    }
    return true;
}

void CLightningView::PlayShipSound(int32_t x, int32_t y, uint16_t sound) {
    if (!IsVisible() || !g_SoundManager) return;
    int32_t pan = kCentrePan, volume = 0;
    GetPanVolume(x, y, &pan, &volume);
    if (volume == 0) return;
    const uint32_t now = GetGameClock();
    ViewSoundSlot* free = nullptr;
    for (int i = kFirstShipSoundSlot; i < kSoundSlotCount; ++i) {
        ViewSoundSlot& s = m_SoundSlots[i];
        // The same ship sound is not started twice while it runs. Slots hold the bare sound
        // number, without the list base added for playing.
        if (s.inUse && s.sound == sound && s.sample && now < s.endTime) return;
        if (!s.inUse) free = &s;
    }
    if (!free) return;
    HSAMPLE* voice = g_SoundManager->PlaySample(m_ShipInOutSoundList + sound, false, true, volume, pan, false, false);
    if (!voice || !*voice) return;
    *free = {};
    free->x = x;
    free->y = y;
    free->sample = *voice;
    free->endTime = now + RemainingMs(*voice);
    free->sound = sound;
    free->inUse = 1;
}

// Handles are dropped without telling the manager one by one. The type locks go too, so each
// building type may sound again at once.
void CLightningView::ClearSoundSlots() {
    std::fill(std::begin(m_TypeLockUntil), std::end(m_TypeLockUntil), 0u);
    std::fill(std::begin(m_SoundSlots), std::end(m_SoundSlots), ViewSoundSlot{});
    std::fill(std::begin(m_UniqueSounds), std::end(m_UniqueSounds), ViewSoundSlot{});
    // The manager stops every voice next, the bell's among them.
    m_ChurchSample = nullptr;
}

// Meant to be called repeatedly: the remembered hours keep a chime from repeating within its
// minute, and each call starts at most one stroke.
void CLightningView::RingChurchBells() {
    const LocalClockTime t = m_LocalClock ? m_LocalClock() : ComputerLocalTime();
    const bool town = IsTownShown();
    if (t.minute == 30 && t.hour != m_LastHalfHour) {
        if (town && g_SoundManager) g_SoundManager->PlaySample(m_ChurchSoundList + 1, false, false, -1, kCentrePan, false, false);
        // Noted even when no town is shown, so opening one later in the same minute does not ring
        // belatedly.
        m_LastHalfHour = uint8_t(t.hour);
    }
    if (t.minute == 0 && t.hour != m_LastFullHour) {
        m_LastFullHour = uint8_t(t.hour);
        // Strokes follow the twelve-hour dial: 15 o'clock gives 3.
        if (town) m_ChurchStrokes = int8_t(t.hour > 12 ? t.hour - 12 : t.hour);
    }
    if (m_ChurchStrokes > 0) {
        // The next stroke waits until the last has finished. It is counted off even if no voice
        // was found, so a failing sample cannot keep the bell trying for ever.
        if (!m_ChurchSample || AIL_sample_status(m_ChurchSample) == SMP_DONE) {
            if (m_ChurchSample && g_SoundManager) g_SoundManager->ForgetSample(m_ChurchSample);
            m_ChurchSample = nullptr;
            HSAMPLE* voice = g_SoundManager ? g_SoundManager->PlaySample(m_ChurchSoundList, false, true, -1, kCentrePan,
                                                                           false, false)
                                            : nullptr;
            m_ChurchSample = voice ? *voice : nullptr;
            --m_ChurchStrokes;
        }
    } else if (m_ChurchSample) {
        if (g_SoundManager) g_SoundManager->ForgetSample(m_ChurchSample);
        m_ChurchSample = nullptr;
    }
}

} // namespace velmora
