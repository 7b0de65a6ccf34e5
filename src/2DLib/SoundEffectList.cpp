#include "2DLib/SoundEffectList.h"

#include "2DLib/SoundManager.h"

#include <algorithm>

namespace velmora {

CSoundEffectList* g_pSoundEffectList = nullptr;

namespace {
const char* const kFiles[CSoundEffectList::kSoundCount] = {
    "musik\\MenueSounds\\okbottun_menu.WAV",
    "musik\\MenueSounds\\alleButtons.WAV",
    "musik\\SeekarteWaves\\hawk.wav",
    "musik\\SeekarteWaves\\hawk.wav",
    "musik\\SeekarteWaves\\hawk.wav",
    "musik\\SeekarteWaves\\hawk.wav",
    "musik\\SeekarteWaves\\hawk.wav",
    "sound/sound02.wav",
    "sound/sound03.wav",
    "sound/sound04.wav",
    "sound/sound05.wav",
    "sound/sound06.wav",
    "sound/sound07.wav",
    "sound/sound08.wav",
    "sound/sound09.wav",
    "sound/sound10.wav",
    "sound/sound11.wav",
    "sound/sound12.wav",
    "sound/sound13.wav",
    "sound/sound14.wav",
};
} // namespace

const char* CSoundEffectList::GetName(int id) { return id >= 0 && id < kSoundCount ? kFiles[id] : ""; }

CSoundEffectList::CSoundEffectList() {
    m_voiceSound.fill(-1);
    Reinit();
    SetUiSoundPlayer(this);
}

CSoundEffectList::~CSoundEffectList() {
    if (GetUiSoundPlayer() == this) SetUiSoundPlayer(nullptr);
    Clear();
}

void CSoundEffectList::Reinit() {
    Clear();
    if (!g_hDigDriver) return;
    for (auto& v : m_voices) {
        v = AIL_allocate_sample_handle(g_hDigDriver);
        AIL_init_sample(v);
        AIL_set_sample_volume(v, 127);
    }
    for (int id = 0; id < kCacheLimit; ++id) Load(id);
}

void CSoundEffectList::Clear() {
    for (auto& v : m_voices) {
        if (!v) continue;
        AIL_end_sample(v);
        AIL_release_sample_handle(v);
        v = nullptr;
    }
    m_voiceSound.fill(-1);
    for (auto& img : m_images) {
        AIL_mem_free_lock(img.data);
        img = Image{};
    }
    m_order.clear();
}

void CSoundEffectList::Play(int id) {
    if (id < 0 || id >= kSoundCount) return;
    int v = 0;
    while (v < kVoiceCount && (!m_voices[v] || AIL_sample_status(m_voices[v]) != SMP_DONE)) ++v;
    if (v == kVoiceCount) return;
    if (std::find(m_order.begin(), m_order.end(), id) == m_order.end()) Load(id);
    if (!m_images[id].data) return;
    if (AIL_set_named_sample_file(m_voices[v], kFiles[id], m_images[id].data, m_images[id].size, 1)) {
        m_voiceSound[v] = id;
        AIL_start_sample(m_voices[v]);
    }
}

bool CSoundEffectList::Load(int id) {
    if (id < 0 || id >= kSoundCount) return false;
    if (std::find(m_order.begin(), m_order.end(), id) != m_order.end()) return false;
    if (static_cast<int>(m_order.size()) >= kCacheLimit) {
        // The oldest image goes; a voice that plays it is ended first, so
        // nothing reads freed memory.
        const int oldest = m_order.front();
        m_order.pop_front();
        for (int v = 0; v < kVoiceCount; ++v)
            if (m_voiceSound[v] == oldest) {
                AIL_end_sample(m_voices[v]);
                m_voiceSound[v] = -1;
            }
        AIL_mem_free_lock(m_images[oldest].data);
        m_images[oldest] = Image{};
    }
    if (!*kFiles[id]) return false;
    uint32_t size = 0;
    void* data = AIL_file_read(kFiles[id], &size);
    m_images[id] = {data, size};
    m_order.push_back(id);
    return data != nullptr;
}

void CSoundEffectList::SetVolume(int percent) {
    for (HSAMPLE v : m_voices)
        if (v) AIL_set_sample_volume(v, percent * 127 / 100);
}

void CSoundEffectList::SetMasterVolume(int percent) {
    if (g_hDigDriver) AIL_set_digital_master_volume(g_hDigDriver, percent * 127 / 100);
}

} // namespace velmora
