// The town view's noises, made by code: the church's bell strokes and its
// half-hour chime, a fire, the work of the craftsmen (hammers, saws, the
// armourer's anvil, the weavers' looms, kilns, cauldrons, the forge) and the
// beasts and bees of the farms, the ships' bells as they leave and arrive, a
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

// A fire: the roar of the flames and the crack of timbers bursting.
Buffer FireCrackle(uint32_t seed) {
    Noise noise(seed);
    const float seconds = 2.8f;
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        b[i] = noise.Next() * (0.6f + 0.4f * std::sin(2 * kPi * 0.7f * t) * std::sin(2 * kPi * 1.3f * t));
    }
    LowPass(b, 420.0f);
    Noise pops(seed + 1);
    for (int k = 0; k < 22; ++k) {
        const float at = 2.6f * (0.5f + 0.5f * pops.Next());
        Mix(b, Knock(900.0f + 700.0f * pops.Next(), 0.15f, 140.0f, seed + 2 + k), at, 0.25f + 0.2f * pops.Next());
    }
    Normalise(b, 0.7f);
    return b;
}

// A voice of the pasture: a tone sliding from `from` to `to` Hz with a
// bleating tremolo (`tremolo` Hz, 0 none), its harmonics dulled.
Buffer Call(float from, float to, float seconds, float tremolo, float bright) {
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate, u = t / seconds;
        phase += 2 * kPi * (from + (to - from) * u) / kSampleRate;
        float v = 0;
        for (int k = 1; k <= 6; ++k) v += std::sin(phase * k) * std::pow(bright, float(k - 1));
        const float trem = tremolo > 0 ? 0.65f + 0.35f * std::sin(2 * kPi * tremolo * t) : 1.0f;
        b[i] = v * trem * std::min(1.0f, t / 0.06f) * std::min(1.0f, (seconds - t) / 0.15f);
    }
    LowPass(b, 3000.0f);
    return b;
}

Buffer Bleating() {
    Buffer b = Silence(2.2f);
    Mix(b, Call(430.0f, 380.0f, 0.7f, 7.0f, 0.55f), 0.1f, 1.0f);
    Mix(b, Call(520.0f, 470.0f, 0.55f, 8.0f, 0.5f), 1.2f, 0.7f);
    Normalise(b, 0.5f);
    return b;
}

Buffer Lowing() {
    Buffer b = Silence(2.0f);
    Mix(b, Call(125.0f, 98.0f, 1.5f, 0.0f, 0.7f), 0.1f, 1.0f);
    LowPass(b, 900.0f);
    Normalise(b, 0.6f);
    return b;
}

// Bees: a hum that rises and falls, with a wing-beat roughness.
Buffer Buzzing(uint32_t seed) {
    Noise noise(seed);
    const float seconds = 2.5f;
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        phase += 2 * kPi * (225.0f + 20.0f * std::sin(2 * kPi * 0.8f * t)) / kSampleRate;
        const float saw = std::fmod(phase / (2 * kPi), 1.0f) * 2 - 1;
        b[i] = (saw + 0.3f * noise.Next()) * (0.6f + 0.4f * std::sin(2 * kPi * 0.5f * t)) *
               std::min(1.0f, t / 0.3f) * std::min(1.0f, (seconds - t) / 0.3f);
    }
    LowPass(b, 1800.0f);
    Normalise(b, 0.35f);
    return b;
}

// Gulls over the nets: three falling cries.
Buffer Gulls() {
    Buffer b = Silence(2.4f);
    for (int k = 0; k < 3; ++k) Mix(b, Call(1700.0f - 80.0f * k, 1150.0f, 0.32f, 0.0f, 0.35f), 0.2f + 0.55f * k, 1.0f - 0.2f * k);
    Normalise(b, 0.45f);
    return b;
}

// A cauldron or a brew kettle: bubbles bursting over a low seethe.
Buffer Bubbling(uint32_t seed, float pitch) {
    Noise noise(seed);
    Buffer b(static_cast<size_t>(2.4f * kSampleRate));
    for (float& v : b) v = noise.Next();
    LowPass(b, 250.0f);
    Noise when(seed + 1);
    for (int k = 0; k < 18; ++k) {
        const float start = pitch * (1.0f + 0.4f * when.Next());
        Buffer pop(static_cast<size_t>(0.06f * kSampleRate));
        for (size_t i = 0; i < pop.size(); ++i) {
            const float t = static_cast<float>(i) / kSampleRate;
            pop[i] = std::sin(2 * kPi * start * (1 + 8 * t) * t) * std::exp(-60.0f * t);
        }
        Mix(b, pop, 2.2f * (0.5f + 0.5f * when.Next()), 0.8f);
    }
    Normalise(b, 0.5f);
    return b;
}

// Strokes of wood or clay at an even pace: an axe, bricks set down, pots
// knocked.
Buffer Strokes(float pitch, float ring, int count, float pace, uint32_t seed) {
    Buffer b = Silence(pace * count + 0.4f);
    Noise jitter(seed);
    for (int k = 0; k < count; ++k)
        Mix(b, Knock(pitch * (1 + 0.05f * jitter.Next()), ring, 30.0f, seed + k), pace * k + 0.03f * jitter.Next() + 0.05f, 1.0f);
    LowPass(b, 4500.0f);
    Normalise(b, 0.6f);
    return b;
}

// The ironworks: the bellows' breath and the hammer on the bloom.
Buffer Forge(uint32_t seed) {
    Noise noise(seed);
    Buffer b(static_cast<size_t>(2.4f * kSampleRate));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        b[i] = noise.Next() * 0.5f * std::pow(std::fabs(std::sin(kPi * t / 1.2f)), 2.0f);
    }
    LowPass(b, 600.0f);
    Mix(b, Anvil(seed + 1), 0.3f, 0.8f);
    Normalise(b, 0.65f);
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
    // Building types by their object type code: a burning building (0), the
    // shipyard (1), the armourer (8), and the farms and workshops (85 to
    // 100) that are heard while they work; the grain and hemp farms are
    // silent.
    const std::vector<std::pair<int, std::vector<ListSound>>> lists = {
        {kChurchList, {{kChurchList, "glocke.wav", 100, ChurchStroke()},
                       {kChurchList + 1, "halbestunde.wav", 90, HalfHourChime()}}},
        {kShipInOutList, {{kShipInOutList, "schiff_ab.wav", 80, ShipBell(2)},
                          {kShipInOutList + 1, "schiff_an.wav", 80, ShipBell(1)}}},
        {kCollapseList, {{kCollapseList, "einsturz.wav", 100, Collapse(40)}}},
        {kShipSelectSound, {{kShipSelectSound, "schiffwahl.wav", 70, Knock(700.0f, 0.7f, 30.0f, 41)}}},
        {building(0), {{building(0), "feuer.wav", 85, FireCrackle(50)},
                       {building(0) + 1, "feuer2.wav", 80, FireCrackle(51)}}},
        {building(1), {{building(1), "werft_hammer.wav", 75, Hammering(52)},
                       {building(1) + 1, "werft_saege.wav", 65, Sawing(53)}}},
        {building(8), {{building(8), "amboss.wav", 70, Anvil(54)}}},
        {building(90), {{building(90), "webstuhl.wav", 60, Loom(55)}}},
        {building(91), {{building(91), "werkstatt.wav", 65, Hammering(56)}}},
        {building(100), {{building(100), "saegewerk.wav", 65, Sawing(57)}}},
        {building(85), {{building(85), "schafe.wav", 55, Bleating()}}},
        {building(86), {{building(86), "rinder.wav", 55, Lowing()}}},
        {building(87), {{building(87), "moewen.wav", 50, Gulls()}}},
        {building(88), {{building(88), "brauerei.wav", 55, Bubbling(58, 180.0f)}}},
        {building(89), {{building(89), "bienen.wav", 45, Buzzing(59)}}},
        {building(92), {{building(92), "weinberg.wav", 45, Strokes(2100.0f, 0.6f, 4, 0.45f, 60)}}},
        {building(93), {{building(93), "jagdhuette.wav", 60, Strokes(170.0f, 0.3f, 4, 0.55f, 61)}}},
        {building(94), {{building(94), "saline.wav", 50, Bubbling(62, 320.0f)}}},
        {building(96), {{building(96), "eisenhuette.wav", 70, Forge(63)}}},
        {building(97), {{building(97), "pechsiederei.wav", 55, Bubbling(64, 120.0f)}}},
        {building(98), {{building(98), "ziegelei.wav", 55, Strokes(900.0f, 0.55f, 5, 0.4f, 65)}}},
        {building(99), {{building(99), "toepferei.wav", 55, Strokes(1300.0f, 0.7f, 3, 0.6f, 66)}}},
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
