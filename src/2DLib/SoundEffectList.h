#pragma once
// The interface sounds of the drawables: a fixed table of 20 sound files, up
// to ten of them held in memory, played on four voices. A drawable entering
// its hover or pressed state plays its sound through it.

#include "2DLib/Drawable.h"
#include "2DLib/NamedObject.h"
#include "platform/audio/Ail.h"

#include <array>
#include <deque>
#include <string>

namespace velmora {

class CSoundEffectList : public CNamedObject, public IUiSoundPlayer {
public:
    static constexpr int kSounds = 20;
    static constexpr int kVoices = 4;
    static constexpr size_t kMaxLoaded = 10;

    // Sets up on the output `driver` (none: silent).
    explicit CSoundEffectList(HDIGDRIVER driver);
    ~CSoundEffectList() override;
    CSoundEffectList(const CSoundEffectList&) = delete;
    CSoundEffectList& operator=(const CSoundEffectList&) = delete;

    std::string GetClassName() const override { return "CSoundEffectList"; }

    void Reinit();
    void Clear();
    void Play(int id);
    int Load(int id);
    void SetVolume(int percent);
    void SetMasterVolume(int percent);
    int GetCount() const { return kSounds; }
    static std::string GetName(int id);

    void PlayUiSound(int number) override { Play(number); }

    bool IsLoaded(int id) const { return id >= 0 && id < kSounds && m_images[id] != nullptr; }
    HSAMPLE GetVoice(int i) const { return m_voices[i]; }
    const std::deque<int>& GetLoadOrder() const { return m_loadOrder; }

private:
    HDIGDRIVER m_driver;
    std::array<HSAMPLE, kVoices> m_voices{};
    std::array<void*, kSounds> m_images{};
    std::array<int, kVoices> m_voiceIds{-1, -1, -1, -1};  // the sound each voice was given last
    std::deque<int> m_loadOrder;  // oldest first
};

} // namespace velmora
