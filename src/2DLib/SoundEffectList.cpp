/*
 * Plays numbered sound effects through a small set of Miles sample voices that share a limited
 * store of loaded file images. Play picks a finished voice, has Load fetch the image if it is
 * absent, and notes in m_voiceIds which sound the voice uses. Load relies on that note to stop the
 * right voices before it frees an old image.
 */
#include "2DLib/SoundEffectList.h"

#include "2DLib/rdx2d/DataArchives.h"
#include "platform/archive/Archive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velmora {

CSoundEffectList::CSoundEffectList(HDIGDRIVER driver) : CNamedObject("CSoundEffectList"), m_driver(driver) {
    Reinit();
}

CSoundEffectList::~CSoundEffectList() {
    // Another list may have registered itself since; only its own entry is withdrawn.
    if (GetUiSoundPlayer() == this) SetUiSoundPlayer(nullptr);
    Clear();
}

std::string CSoundEffectList::GetName(int id) {
    if (id == 0) return "musik\\MenueSounds\\okbottun_menu.WAV";
    if (id == 1) return "musik\\MenueSounds\\alleButtons.WAV";
    if (id >= 2 && id <= 6) return "musik\\SeekarteWaves\\hawk.wav";
    // Numbers in the file names run five behind the ids: id 7 gives sound02.wav.
    if (id >= 7 && id < kSounds) {
        char name[32];
        std::snprintf(name, sizeof name, "sound/sound%02d.wav", id - 5);
        return name;
    }
    return {};
}

void CSoundEffectList::Reinit() {
    Clear();
    // Without a driver there are no voices, so Play finds no free slot and drops each request.
    if (!m_driver) return;
    for (HSAMPLE& v : m_voices) {
        v = AIL_allocate_sample_handle(m_driver);
        AIL_init_sample(v);
    }
    for (int id = 0; id < static_cast<int>(kMaxLoaded); ++id) Load(id);
    for (HSAMPLE v : m_voices) AIL_set_sample_volume(v, 127);
    SetUiSoundPlayer(this);
}

// Voices are ended before the images are freed, since a playing voice reads straight from its
// image.
void CSoundEffectList::Clear() {
    for (HSAMPLE& v : m_voices) {
        if (!v) continue;
        AIL_end_sample(v);
        AIL_release_sample_handle(v);
        v = nullptr;
    }
    for (void*& image : m_images) {
        AIL_mem_free_lock(image);
        image = nullptr;
    }
    m_loadOrder.clear();
}

void CSoundEffectList::Play(int id) {
    if (id < 0 || id >= kSounds) return;
    int slot = -1;
    for (int i = 0; i < kVoices && slot < 0; ++i)
        if (m_voices[i] && AIL_sample_status(m_voices[i]) == SMP_DONE) slot = i;
    if (slot < 0) return;  // all four busy: dropped
    if (!m_images[id]) Load(id);
    if (m_images[id] && AIL_set_sample_file(m_voices[slot], m_images[id], 1)) {
        m_voiceIds[slot] = id;
        AIL_start_sample(m_voices[slot]);
    }
}

int CSoundEffectList::Load(int id) {
    if (id < 0 || id >= kSounds) return 0;
    if (std::find(m_loadOrder.begin(), m_loadOrder.end(), id) != m_loadOrder.end()) return 0;
    // The store is full: the image loaded longest ago makes room, however recently it was played.
    if (m_loadOrder.size() >= kMaxLoaded) {
        const int oldest = m_loadOrder.front();
        if (oldest != id) {
            // A voice may still play the image: stop it before the memory goes.
            for (int i = 0; i < kVoices; ++i)
                if (m_voices[i] && m_voiceIds[i] == oldest) AIL_end_sample(m_voices[i]);
            m_loadOrder.pop_front();
            AIL_mem_free_lock(m_images[oldest]);
            m_images[oldest] = nullptr;
        }
    }
    const std::string name = GetName(id);
    if (name.empty()) return 0;
    void* image = nullptr;
    std::vector<uint8_t> bytes;
    if (arc_ReadEntry(GetDataArchive(), name, bytes) && !bytes.empty()) {
        // The copy uses the Miles allocator because images from either source are later released
        // with AIL_mem_free_lock.
        image = AIL_mem_alloc_lock(static_cast<uint32_t>(bytes.size()));
        if (image) std::memcpy(image, bytes.data(), bytes.size());
    }
    if (!image) image = AIL_file_read(name.c_str(), nullptr);
    m_images[id] = image;
    // A failed load is listed as well, so later calls do not search for the file again until the
    // entry is pushed out or Clear runs.
    m_loadOrder.push_back(id);
    return image ? 1 : 0;
}

void CSoundEffectList::SetVolume(int percent) {
    // Percent is scaled to the 0 to 127 range in whole numbers: 50 gives 6350 / 100 = 63. Reinit
    // puts the voices back to 127.
    for (HSAMPLE v : m_voices)
        if (v) AIL_set_sample_volume(v, percent * 127 / 100);
}

void CSoundEffectList::SetMasterVolume(int percent) { AIL_set_digital_master_volume(m_driver, percent * 127 / 100); }

} // namespace velmora
