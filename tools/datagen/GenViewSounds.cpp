// The town view's noises, made by code: the church's bell strokes and its
// half-hour chime, the work of the craftsmen (hammers, saws, the armourer's
// anvil, the weavers' looms), the ships' bells as they leave and arrive, a
// house falling in, and the knock that answers a ship's selection. Each is a
// 16-bit mono WAV; every random draw comes from one seeded generator.
#include "DataGen.h"
#include "SoundKit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;

// The first sound list of the buildings and the sounds each type may have
// (the iso script's GebaeudeSoundListBase and SoundsProGebaeude).
constexpr int kBuildingListBase = 10000;
constexpr int kListsPerBuilding = 5;
constexpr int kCollapseList = 6900;
constexpr int kShipSelectSound = 6950;
constexpr int kShipInOutList = 6960;
constexpr int kChurchList = 6970;

using namespace datagen::sound;

class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed) {}
    float Next() {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<float>((m_state >> 8) & 0xFFFF) / 32768.0f - 1.0f;
    }

private:
    uint32_t m_state;
};






// A struck bell: inharmonic partials, the higher ones dying first.
Buffer Bell(float freq, float seconds, float damping) {
    static const float partials[] = {0.5f, 1.0f, 1.2f, 1.5f, 2.0f, 2.51f, 2.66f, 3.01f, 4.1f};
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        float v = 0;
        for (int k = 0; k < 9; ++k)
            v += std::sin(2 * kPi * freq * partials[k] * t) * std::exp(-t * damping * (0.4f + k * 0.5f)) / (1 + 0.6f * k);
        const float fade = std::min(1.0f, (seconds - t) / 0.05f);
        b[i] = v * std::min(1.0f, t / 0.003f) * fade;
    }
    Normalise(b, 0.75f);
    return b;
}

// A short knock of wood or iron: a pitched ping over a burst of noise.
Buffer Knock(float pitch, float ring, float decay, uint32_t seed) {
    Noise noise(seed);
    Buffer b(static_cast<size_t>(0.25f * kSampleRate));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float tone = std::sin(2 * kPi * pitch * t) + 0.5f * std::sin(2 * kPi * pitch * 2.76f * t);
        b[i] = (ring * tone + (1 - ring) * noise.Next()) * std::exp(-decay * t);
    }
    return b;
}

Buffer Hammering(uint32_t seed) {
    Noise jitter(seed);
    Buffer b = Silence(2.2f);
    for (int k = 0; k < 6; ++k)
        Mix(b, Knock(420.0f + 40.0f * jitter.Next(), 0.5f, 38.0f, seed + k), 0.35f * k + 0.03f * jitter.Next() + 0.05f,
            0.9f);
    LowPass(b, 4000.0f);
    Normalise(b, 0.7f);
    return b;
}

// A two-man saw: rasping noise that swells with each stroke.
Buffer Sawing(uint32_t seed) {
    Noise noise(seed);
    const float seconds = 2.4f;
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    float hp = 0, last = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float stroke = std::pow(std::fabs(std::sin(kPi * t / 0.6f)), 1.5f);
        const float raw = noise.Next();
        hp = 0.85f * (hp + raw - last);  // keep the rasp, lose the rumble
        last = raw;
        const float teeth = 0.6f + 0.4f * std::sin(2 * kPi * 90.0f * t);
        b[i] = hp * stroke * teeth;
    }
    LowPass(b, 5000.0f);
    Normalise(b, 0.55f);
    return b;
}

Buffer Anvil(uint32_t seed) {
    Buffer b = Silence(2.0f);
    for (int k = 0; k < 4; ++k) {
        Buffer strike = Bell(1250.0f, 0.45f, 9.0f);
        Mix(strike, Knock(900.0f, 0.2f, 60.0f, seed + k), 0.0f, 0.4f);
        Mix(b, strike, 0.45f * k, k == 3 ? 0.6f : 1.0f);
    }
    Normalise(b, 0.65f);
    return b;
}

// A loom: the shuttle's rush and the beater's double clack.
Buffer Loom(uint32_t seed) {
    Noise noise(seed);
    Buffer b = Silence(2.4f);
    for (int k = 0; k < 3; ++k) {
        const float at = 0.8f * k;
        Buffer rush(static_cast<size_t>(0.3f * kSampleRate));
        for (size_t i = 0; i < rush.size(); ++i)
            rush[i] = noise.Next() * std::sin(kPi * static_cast<float>(i) / static_cast<float>(rush.size()));
        LowPass(rush, 1500.0f);
        Mix(b, rush, at, 0.4f);
        Mix(b, Knock(260.0f, 0.4f, 45.0f, seed + 10 + k), at + 0.35f, 1.0f);
        Mix(b, Knock(240.0f, 0.4f, 45.0f, seed + 20 + k), at + 0.47f, 0.8f);
    }
    Normalise(b, 0.6f);
    return b;
}

// A ship's bell rung in pairs: two pairs as she leaves, one as she arrives.
Buffer ShipBell(int pairs) {
    Buffer b = Silence(0.9f * pairs + 1.2f);
    for (int p = 0; p < pairs; ++p) {
        Mix(b, Bell(1480.0f, 1.2f, 3.0f), 0.9f * p, 1.0f);
        Mix(b, Bell(1480.0f, 1.2f, 3.0f), 0.9f * p + 0.28f, 0.9f);
    }
    Normalise(b, 0.6f);
    return b;
}

// Timbers and stone coming down: a rumble that breaks into falling pieces.
Buffer Collapse(uint32_t seed) {
    Noise noise(seed);
    const float seconds = 2.6f;
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        b[i] = noise.Next() * std::exp(-1.4f * t) * std::min(1.0f, t / 0.05f);
    }
    LowPass(b, 350.0f);
    Noise pieces(seed + 1);
    for (int k = 0; k < 14; ++k) {
        const float at = 0.2f + 1.8f * (0.5f + 0.5f * pieces.Next());
        Mix(b, Knock(160.0f + 120.0f * pieces.Next(), 0.3f, 30.0f, seed + 2 + k), at, 0.08f);
    }
    Normalise(b, 0.75f);
    return b;
}

// The church's hour: one deep stroke. The half hour: a falling chime of four.
Buffer ChurchStroke() { return Bell(196.0f, 3.5f, 1.1f); }

Buffer HalfHourChime() {
    const float notes[4] = {392.0f, 349.23f, 329.63f, 261.63f};
    Buffer b = Silence(4.5f);
    for (int k = 0; k < 4; ++k) Mix(b, Bell(notes[k], 2.5f, 1.6f), 0.6f * k, 1.0f);
    Normalise(b, 0.7f);
    return b;
}

struct ListSound {
    int id;
    const char* file;
    int loudness;
    Buffer sound;
};

// One sound list: its section, and a section per sample, ids counting up
// from the list's number so that list + a draw picks one of them.
std::string ListSections(int list, const std::vector<ListSound>& sounds) {
    std::string ids;
    for (const ListSound& s : sounds) ids += (ids.empty() ? "" : " ") + std::to_string(s.id);
    std::string text = "[SoundList" + std::to_string(list) + "]\r\nCount=" + std::to_string(sounds.size()) +
                       "\r\nFiles=musik\\stadt\r\nIDs=" + ids + "\r\n";
    for (const ListSound& s : sounds)
        text += "[SAMPLE" + std::to_string(s.id) + "]\r\nSampleFile=musik\\stadt\\" + s.file +
                "\r\nLoudness=" + std::to_string(s.loudness) + "\r\n";
    return text;
}

bool GenerateViewSounds(datagen::DataGenContext& ctx) {
    auto building = [](int type) { return kBuildingListBase + type * kListsPerBuilding; };
    // Building types by their object type code: construction and fire (0),
    // the shipyard (1), the armourer (8), the weaving mill (90), the workshop
    // (91), the sawmill (100).
    const std::vector<std::pair<int, std::vector<ListSound>>> lists = {
        {kChurchList, {{kChurchList, "glocke.wav", 100, ChurchStroke()},
                       {kChurchList + 1, "halbestunde.wav", 90, HalfHourChime()}}},
        {kShipInOutList, {{kShipInOutList, "schiff_ab.wav", 80, ShipBell(2)},
                          {kShipInOutList + 1, "schiff_an.wav", 80, ShipBell(1)}}},
        {kCollapseList, {{kCollapseList, "einsturz.wav", 100, Collapse(40)}}},
        {kShipSelectSound, {{kShipSelectSound, "schiffwahl.wav", 70, Knock(700.0f, 0.7f, 30.0f, 41)}}},
        {building(0), {{building(0), "bau_hammer.wav", 70, Hammering(50)},
                       {building(0) + 1, "bau_saege.wav", 60, Sawing(51)}}},
        {building(1), {{building(1), "werft_hammer.wav", 75, Hammering(52)},
                       {building(1) + 1, "werft_saege.wav", 65, Sawing(53)}}},
        {building(8), {{building(8), "amboss.wav", 70, Anvil(54)}}},
        {building(90), {{building(90), "webstuhl.wav", 60, Loom(55)}}},
        {building(91), {{building(91), "werkstatt.wav", 65, Hammering(56)}}},
        {building(100), {{building(100), "saegewerk.wav", 65, Sawing(57)}}},
    };
    bool ok = true;
    std::string ini;
    for (const auto& [list, sounds] : lists) {
        for (const ListSound& s : sounds) ok &= ctx.WriteBinary(std::string("musik/stadt/") + s.file, ToWav(s.sound));
        ini += ListSections(list, sounds);
    }
    ctx.AddToFile("scripts/sound.ini", ini);
    return ok;
}

} // namespace

VELMORA_DATAGEN("viewsounds", 41, GenerateViewSounds);
