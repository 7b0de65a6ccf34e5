// The noises of a sea battle, made by code: the broadside's boom, the
// crack of a hit, a weapon shot away and a ship breaking up, a ball falling
// into the sea or onto land, hulls grinding on hulls, reefs and rocks, the
// clash of a boarding and the bell of a ship that strikes its flag. Each is
// a 16-bit mono WAV in the battle's sound lists; every random draw comes
// from one seeded generator.
#include "DataGen.h"
#include "SoundKit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace datagen::sound;

constexpr float kBattlePi = 3.14159265f;

class BattleNoise {
public:
    explicit BattleNoise(uint32_t seed) : m_state(seed) {}
    float Next() {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<float>((m_state >> 8) & 0xFFFF) / 32768.0f - 1.0f;
    }

private:
    uint32_t m_state;
};

// A burst of noise through a low pass with an attack and an exponential
// decay: booms, cracks, splashes and thuds differ by these four.
Buffer Burst(float seconds, float cutoff, float decay, float attack, uint32_t seed) {
    BattleNoise noise(seed);
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        b[i] = noise.Next() * std::exp(-decay * t) * std::min(1.0f, t / attack);
    }
    LowPass(b, cutoff);
    Normalise(b, 0.8f);
    return b;
}

// A cannon: a deep boom with a low thump under it.
Buffer Broadside(uint32_t seed) {
    Buffer b = Burst(1.6f, 420.0f, 3.2f, 0.004f, seed);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        b[i] += 0.6f * std::sin(2 * kBattlePi * 55.0f * t) * std::exp(-5.0f * t);
    }
    Normalise(b, 0.85f);
    return b;
}

// Wood that cracks and splinters.
Buffer Splinter(uint32_t seed, int cracks) {
    Buffer b = Burst(0.8f, 2600.0f, 7.0f, 0.001f, seed);
    BattleNoise at(seed + 7);
    for (int k = 0; k < cracks; ++k)
        Mix(b, Burst(0.15f, 4200.0f, 30.0f, 0.0005f, seed + 11 + k), 0.05f + 0.3f * (0.5f + 0.5f * at.Next()), 0.5f);
    Normalise(b, 0.8f);
    return b;
}

// A long grinding of one body along another.
Buffer Grind(uint32_t seed, float cutoff, float seconds) {
    BattleNoise noise(seed);
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float wobble = 0.6f + 0.4f * std::sin(2 * kBattlePi * 7.0f * t);
        b[i] = noise.Next() * wobble * std::min(1.0f, t / 0.08f) * std::min(1.0f, (seconds - t) / 0.2f);
    }
    LowPass(b, cutoff);
    Normalise(b, 0.7f);
    return b;
}

// Blades meeting: bright rings at uneven times.
Buffer Clash(uint32_t seed) {
    BattleNoise at(seed);
    Buffer b = Silence(1.6f);
    for (int k = 0; k < 7; ++k) {
        Buffer ring(static_cast<size_t>(0.3f * kSampleRate));
        const float pitch = 1800.0f + 600.0f * at.Next();
        for (size_t i = 0; i < ring.size(); ++i) {
            const float t = static_cast<float>(i) / kSampleRate;
            ring[i] = (std::sin(2 * kBattlePi * pitch * t) + 0.4f * std::sin(2 * kBattlePi * pitch * 2.7f * t)) *
                      std::exp(-14.0f * t);
        }
        Mix(b, ring, 0.2f * k + 0.05f * (0.5f + 0.5f * at.Next()), 0.4f);
    }
    Mix(b, Burst(1.6f, 900.0f, 1.5f, 0.2f, seed + 3), 0.0f, 0.3f);
    Normalise(b, 0.75f);
    return b;
}

// A ship's bell rung three times.
Buffer StrikeBell() {
    Buffer b = Silence(2.4f);
    for (int k = 0; k < 3; ++k) {
        Buffer ring(static_cast<size_t>(1.2f * kSampleRate));
        for (size_t i = 0; i < ring.size(); ++i) {
            const float t = static_cast<float>(i) / kSampleRate;
            ring[i] = (std::sin(2 * kBattlePi * 880.0f * t) + 0.5f * std::sin(2 * kBattlePi * 2210.0f * t)) *
                      std::exp(-4.0f * t);
        }
        Mix(b, ring, 0.45f * k, 0.5f);
    }
    Normalise(b, 0.7f);
    return b;
}

// A bowstring let go: a plucked tone that drops and dies quickly, with the
// whoosh of what it sends.
Buffer Twang(uint32_t seed, float pitch, float decay) {
    Buffer b(static_cast<size_t>(0.5f * kSampleRate));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float f = pitch * (1.0f - 0.3f * std::min(1.0f, t * 8.0f));
        b[i] = (std::sin(2 * kBattlePi * f * t) + 0.3f * std::sin(2 * kBattlePi * f * 3.0f * t)) * std::exp(-decay * t);
    }
    Mix(b, Burst(0.35f, 3000.0f, 9.0f, 0.03f, seed), 0.02f, 0.25f);
    Normalise(b, 0.7f);
    return b;
}

// Timber that creaks under a load before it thumps.
Buffer CreakAndThump(uint32_t seed) {
    Buffer b = Grind(seed, 500.0f, 0.9f);
    Mix(b, Burst(0.8f, 300.0f, 6.0f, 0.004f, seed + 1), 0.7f, 0.9f);
    Normalise(b, 0.8f);
    return b;
}

struct BattleSound {
    const char* file;
    int loudness;
    Buffer sound;
};

// One sound list with its samples, ids counting up from the list's number
// so that the list plus a draw picks one of them.
std::string BattleListSections(int list, const std::vector<BattleSound>& sounds) {
    std::string ids;
    for (size_t k = 0; k < sounds.size(); ++k) ids += (k ? " " : "") + std::to_string(list + static_cast<int>(k));
    std::string text = "[SoundList" + std::to_string(list) + "]\r\nCount=" + std::to_string(sounds.size()) +
                       "\r\nFiles=musik\\kampf\r\nIDs=" + ids + "\r\n";
    for (size_t k = 0; k < sounds.size(); ++k)
        text += "[SAMPLE" + std::to_string(list + static_cast<int>(k)) + "]\r\nSampleFile=musik\\kampf\\" +
                sounds[k].file + "\r\nLoudness=" + std::to_string(sounds[k].loudness) + "\r\n";
    return text;
}

bool GenerateBattleSounds(datagen::DataGenContext& ctx) {
    const std::vector<std::pair<int, std::vector<BattleSound>>> lists = {
        {60000, {{"breitseite1.wav", 100, Broadside(101)}, {"breitseite2.wav", 95, Broadside(102)}}},
        {60010, {{"treffer1.wav", 90, Splinter(111, 2)}, {"treffer2.wav", 90, Splinter(112, 3)}}},
        {60030, {{"waffe_weg.wav", 90, Splinter(131, 5)}}},
        {60040, {{"sinkt.wav", 100, Splinter(141, 8)}}},
        {60050, {{"platsch1.wav", 70, Burst(0.9f, 1800.0f, 4.5f, 0.02f, 151)},
                 {"platsch2.wav", 70, Burst(0.7f, 2200.0f, 5.5f, 0.02f, 152)}}},
        {60060, {{"rumpf.wav", 85, Grind(161, 700.0f, 1.4f)}}},
        {60070, {{"riff.wav", 85, Grind(171, 1200.0f, 1.2f)}}},
        {60080, {{"fels.wav", 90, Grind(181, 450.0f, 1.0f)}}},
        {60090, {{"entern.wav", 85, Clash(191)}}},
        {60100, {{"flagge.wav", 80, StrikeBell()}}},
        // The gate guns of a besieged town and the harbour's guns in a town
        // attack; then a ball striking a gun, and a gun blown apart.
        // The siege's soldiers: a man falling, the crossbow, the trebuchet,
        // the bow, the ram, the musket and swords.
        {61000, {{"fall1.wav", 75, Burst(0.5f, 600.0f, 8.0f, 0.01f, 1001)},
                 {"fall2.wav", 75, Burst(0.6f, 500.0f, 7.0f, 0.01f, 1002)}}},
        {61010, {{"armbrust1.wav", 80, Twang(1011, 220.0f, 14.0f)}, {"armbrust2.wav", 80, Twang(1012, 240.0f, 14.0f)}}},
        {61030, {{"blide.wav", 95, CreakAndThump(1031)}}},
        {61040, {{"bogen1.wav", 70, Twang(1041, 330.0f, 10.0f)}, {"bogen2.wav", 70, Twang(1042, 360.0f, 10.0f)}}},
        {61050, {{"ramme1.wav", 95, Burst(0.9f, 250.0f, 5.0f, 0.003f, 1051)},
                 {"ramme2.wav", 95, Burst(0.9f, 220.0f, 5.0f, 0.003f, 1052)}}},
        {61060, {{"muskete1.wav", 90, Burst(0.7f, 3200.0f, 8.0f, 0.001f, 1061)},
                 {"muskete2.wav", 90, Burst(0.7f, 2800.0f, 8.0f, 0.001f, 1062)}}},
        {61070, {{"schwert1.wav", 75, Clash(1071)}, {"schwert2.wav", 75, Clash(1072)}}},
        {61020, {{"kanone1.wav", 95, Broadside(1021)}, {"kanone2.wav", 90, Broadside(1022)}}},
        {61080, {{"einschlag.wav", 80, Burst(0.6f, 800.0f, 9.0f, 0.002f, 1081)}}},
        {61090, {{"kanone_treffer.wav", 90, Splinter(1091, 3)}}},
        {61100, {{"kanone_weg.wav", 100, Splinter(1101, 7)}}},
    };
    bool ok = true;
    std::string ini;
    for (const auto& [list, sounds] : lists) {
        for (const BattleSound& s : sounds) ok &= ctx.WriteBinary(std::string("musik/kampf/") + s.file, ToWav(s.sound));
        ini += BattleListSections(list, sounds);
    }
    ctx.AddToFile("scripts/sound.ini", ini);
    return ok;
}

} // namespace

VELMORA_DATAGEN("battlesounds", 43, GenerateBattleSounds);
