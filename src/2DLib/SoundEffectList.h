#pragma once
// The short interface sounds of the drawables (hover and press): a fixed
// table of 20 files, up to ten kept in memory, played on four voices of the
// sound manager's output.

#include "2DLib/Drawable.h"
#include "platform/audio/Ail.h"

#include <array>
#include <deque>

namespace velmora {

class CSoundEffectList : public IUiSoundPlayer {
public:
    static constexpr int kSoundCount = 20;
    static constexpr int kCacheLimit = 10;
    static constexpr int kVoiceCount = 4;

    CSoundEffectList();
    ~CSoundEffectList() override;
    const char* GetClassName() const { return "CSoundEffectList"; }

    void Reinit();
    void Clear();
    void Play(int id);
    // Loads an id's file into memory; false when nothing was loaded.
    bool Load(int id);
    void SetVolume(int percent);
    void SetMasterVolume(int percent);
    int GetCount() const { return kSoundCount; }
    static const char* GetName(int id);

    // Drawables play their state sounds through the list.
    void PlayUiSound(int number) override { Play(number); }

    bool IsLoaded(int id) const { return id >= 0 && id < kSoundCount && m_images[id].data; }
    const std::deque<int>& LoadOrder() const { return m_order; }
    HSAMPLE Voice(int i) const { return i >= 0 && i < kVoiceCount ? m_voices[i] : nullptr; }

private:
    struct Image {
        void* data = nullptr;
        uint32_t size = 0;
    };
    std::array<HSAMPLE, kVoiceCount> m_voices{};
    std::array<int, kVoiceCount> m_voiceSound{};
    std::array<Image, kSoundCount> m_images{};
    std::deque<int> m_order; // oldest first
};

extern CSoundEffectList* g_pSoundEffectList;

} // namespace velmora
