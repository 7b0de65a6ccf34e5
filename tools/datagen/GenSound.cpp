// The game's sounds and music, made by code: interface clicks, the letter
// bell, the hawk over the sea chart, harbour noises, and short pieces of
// music in a late-medieval manner (a drone on the fifth, a plucked lute and a
// recorder playing in the Dorian mode). Samples are 16-bit WAV, music is Ogg
// Vorbis. Every random draw comes from one seeded generator, so the output is
// the same on every run.
#include "DataGen.h"
#include "SoundKit.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;

class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed) {}
    float Next() {  // -1..1
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<float>((m_state >> 8) & 0xFFFF) / 32768.0f - 1.0f;
    }

private:
    uint32_t m_state;
};

using namespace datagen::sound;


float Envelope(size_t i, size_t n, float attack, float decayRate) {
    const float t = static_cast<float>(i) / kSampleRate;
    const float a = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
    const float fade = std::min(1.0f, static_cast<float>(n - i) / (0.01f * kSampleRate));
    return a * std::exp(-decayRate * t) * fade;
}





// Ogg Vorbis, mono, with a fixed stream serial so that the bytes never change.
bool ToOgg(const Buffer& b, std::vector<uint8_t>& out) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kSampleRate, 0.3f) != 0) return false;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "Velmora");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x56454C4D);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    auto put = [&] { out.insert(out.end(), page.header, page.header + page.header_len);
                     out.insert(out.end(), page.body, page.body + page.body_len); };
    while (ogg_stream_flush(&os, &page)) put();
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        const size_t n = std::min<size_t>(1024, b.size() - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::copy(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos + n), buffer[0]);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &page)) {
                    put();
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &page)) {
                put();
                if (ogg_page_eos(&page)) eos = true;
            }
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return !out.empty();
}

// --- Instruments ---------------------------------------------------------

// A plucked string (Karplus-Strong): the lute.
Buffer Pluck(float freq, float seconds, uint32_t seed) {
    Noise noise(seed);
    const size_t period = std::max<size_t>(2, static_cast<size_t>(kSampleRate / freq));
    std::vector<float> ring(period);
    for (float& x : ring) x = noise.Next() * 0.6f;
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    size_t p = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const size_t q = (p + 1) % period;
        const float v = 0.498f * (ring[p] + ring[q]);
        b[i] = ring[p];
        ring[p] = v;
        p = q;
    }
    for (size_t i = 0; i < b.size(); ++i) b[i] *= Envelope(i, b.size(), 0.002f, 1.2f);
    return b;
}

// A recorder: a soft tone with a slow vibrato and a breath of noise.
Buffer Recorder(float freq, float seconds, uint32_t seed) {
    Noise noise(seed);
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float f = freq * (1.0f + 0.004f * std::sin(2 * kPi * 5.0f * t));
        phase += 2 * kPi * f / kSampleRate;
        const float tone = std::sin(phase) + 0.25f * std::sin(2 * phase) + 0.1f * std::sin(3 * phase);
        const float attack = std::min(1.0f, t / 0.06f);
        const float release = std::min(1.0f, (seconds - t) / 0.08f);
        b[i] = (tone + 0.04f * noise.Next()) * attack * std::max(0.0f, release) * 0.5f;
    }
    return b;
}

// A drone of root and fifth, like a hurdy-gurdy held under the tune.
Buffer Drone(float root, float seconds) {
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    float p1 = 0, p2 = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        p1 += 2 * kPi * root / kSampleRate;
        p2 += 2 * kPi * root * 1.5f / kSampleRate;
        float saw = 0;
        for (int h = 1; h <= 6; ++h) saw += std::sin(h * p1) / h + 0.6f * std::sin(h * p2) / h;
        const float swell = 0.8f + 0.2f * std::sin(2 * kPi * 0.25f * t);
        b[i] = saw * swell * std::min(1.0f, t / 1.0f) * std::min(1.0f, (seconds - t) / 1.5f) * 0.12f;
    }
    LowPass(b, 900.0f);
    return b;
}

float Dorian(int degree, float tonic) {
    static const int steps[7] = {0, 2, 3, 5, 7, 9, 10};
    const int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    const int d = degree - octave * 7;
    return tonic * std::pow(2.0f, (steps[d] + 12 * octave) / 12.0f);
}

// A tune: {scale degree, beats}; -100 is a rest.
struct Note {
    int degree;
    float beats;
};

Buffer Piece(const std::vector<Note>& tune, float tonic, float beat, uint32_t seed, bool recorder) {
    float length = 0;
    for (const Note& n : tune) length += n.beats * beat;
    Buffer out = Drone(tonic / 2, length + 2.0f);
    float at = 0.5f;
    uint32_t s = seed;
    for (const Note& n : tune) {
        if (n.degree != -100) {
            const float f = Dorian(n.degree, tonic);
            if (recorder)
                Mix(out, Recorder(f * 2, n.beats * beat * 0.95f, ++s), at, 0.35f);
            Mix(out, Pluck(f, std::max(0.6f, n.beats * beat * 1.5f), ++s), at, 0.5f);
            // The lute doubles the first beat of each phrase an octave low.
            if (n.beats >= 2) Mix(out, Pluck(f / 2, 1.5f, ++s), at, 0.3f);
        }
        at += n.beats * beat;
    }
    Normalise(out, 0.8f);
    return out;
}

// The modes of the game's music, as semitone steps of the seven degrees:
// Dorian, Mixolydian, Aeolian, Phrygian, Ionian and Lydian.
constexpr int kModes[6][7] = {{0, 2, 3, 5, 7, 9, 10}, {0, 2, 4, 5, 7, 9, 10}, {0, 2, 3, 5, 7, 8, 10},
                              {0, 1, 3, 5, 7, 8, 10}, {0, 2, 4, 5, 7, 9, 11}, {0, 2, 4, 6, 7, 9, 11}};

float Modal(const int (&steps)[7], int degree, float tonic) {
    const int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    const int d = degree - octave * 7;
    return tonic * std::pow(2.0f, (steps[d] + 12 * octave) / 12.0f);
}

// A tune of about `seconds`: four-bar phrases that walk the mode by steps
// with a leap now and then, each ending on the tonic or the fifth, and a
// rest between phrases.
std::vector<Note> Tune(uint32_t seed, float seconds, float beat) {
    Noise noise(seed);
    std::vector<Note> tune;
    float length = 0;
    int degree = 0;
    while (length < seconds - 6 * beat) {
        for (int n = 0; n < 7; ++n) {
            const float draw = noise.Next();
            const int step = draw > 0.7f ? 3 : draw > 0.1f ? 1 : draw > -0.5f ? -1 : -2;
            degree = std::clamp(degree + step, -3, 9);
            const float beats = noise.Next() > 0.3f ? 2.0f : 1.0f;
            tune.push_back({degree, beats});
            length += beats * beat;
        }
        degree = noise.Next() > 0 ? 0 : 4;
        tune.push_back({degree, 3});
        tune.push_back({-100, 1});
        length += 4 * beat;
    }
    return tune;
}

// A modal piece over its drone: the lute, and the recorder when asked.
Buffer ModalPiece(const std::vector<Note>& tune, const int (&mode)[7], float tonic, float beat, uint32_t seed,
                  bool recorder) {
    float length = 0;
    for (const Note& n : tune) length += n.beats * beat;
    Buffer out = Drone(tonic / 2, length + 2.0f);
    float at = 0.5f;
    uint32_t s = seed;
    for (const Note& n : tune) {
        if (n.degree != -100) {
            const float f = Modal(mode, n.degree, tonic);
            if (recorder) Mix(out, Recorder(f * 2, n.beats * beat * 0.95f, ++s), at, 0.3f);
            Mix(out, Pluck(f, std::max(0.6f, n.beats * beat * 1.5f), ++s), at, 0.5f);
        }
        at += n.beats * beat;
    }
    Normalise(out, 0.75f);
    return out;
}

// --- Effects -------------------------------------------------------------

Buffer Click(float pitch, uint32_t seed) {
    Noise noise(seed);
    Buffer b(static_cast<size_t>(0.06f * kSampleRate));
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        phase += 2 * kPi * pitch / kSampleRate;
        b[i] = (0.7f * std::sin(phase) + 0.3f * noise.Next()) * Envelope(i, b.size(), 0.0f, 70.0f);
    }
    LowPass(b, 3000.0f);
    Normalise(b, 0.7f);
    return b;
}

Buffer Bell(float freq, float seconds) {
    static const float partials[] = {0.5f, 1.0f, 1.19f, 1.5f, 2.0f, 2.74f, 3.0f, 4.07f};
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        float v = 0;
        for (int k = 0; k < 8; ++k) v += std::sin(2 * kPi * freq * partials[k] * t) * std::exp(-t * (1.0f + k * 0.8f)) / (1 + k);
        b[i] = v * std::min(1.0f, t / 0.002f);
    }
    Normalise(b, 0.7f);
    return b;
}

Buffer Cry(float from, float to, float seconds, uint32_t seed) {
    Noise noise(seed);
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / seconds / kSampleRate;
        const float f = from + (to - from) * t + 60.0f * std::sin(2 * kPi * 9.0f * t * seconds);
        phase += 2 * kPi * f / kSampleRate;
        b[i] = (std::sin(phase) + 0.3f * std::sin(2 * phase) + 0.05f * noise.Next()) * std::sin(kPi * t);
    }
    Normalise(b, 0.6f);
    return b;
}

Buffer Surf(float seconds, uint32_t seed) {
    Noise noise(seed);
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        b[i] = noise.Next() * (0.3f + 0.7f * std::pow(std::sin(kPi * t / seconds * 2), 2.0f));
    }
    LowPass(b, 600.0f);
    Normalise(b, 0.6f);
    return b;
}

Buffer Knock(int count, float pitch, uint32_t seed) {
    Buffer b = Silence(0.2f * count + 0.2f);
    for (int k = 0; k < count; ++k) Mix(b, Click(pitch, seed + k), 0.2f * k, 1.0f);
    Normalise(b, 0.7f);
    return b;
}

Buffer Coins(uint32_t seed) {
    Noise noise(seed);
    Buffer b = Silence(0.6f);
    for (int k = 0; k < 6; ++k) Mix(b, Bell(1800.0f + 400.0f * noise.Next(), 0.15f), 0.07f * k, 0.5f);
    Normalise(b, 0.6f);
    return b;
}

// Water poured from a bucket into a wooden tub: a hiss of falling water,
// low and full as it starts, with bubbles that rise in pitch as the tub
// fills, and a last splash trailing off.
Buffer Pour(float seconds, uint32_t seed) {
    Noise noise(seed);
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate / seconds;
        const float swell = std::min(t * 8.0f, 1.0f) * std::pow(1.0f - t, 0.6f);
        b[i] = noise.Next() * swell;
    }
    LowPass(b, 1800.0f);
    for (int k = 0; k < 70; ++k) {
        const float at = seconds * 0.9f * static_cast<float>(k) / 70.0f + 0.02f * noise.Next();
        const float fill = at / seconds;
        const float pitch = 300.0f + 500.0f * fill + 120.0f * noise.Next();
        Buffer bubble(static_cast<size_t>(0.03f * kSampleRate));
        float phase = 0;
        for (size_t i = 0; i < bubble.size(); ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(bubble.size());
            phase += 2 * kPi * pitch * (1.0f + 0.8f * u) / kSampleRate;
            bubble[i] = std::sin(phase) * std::exp(-5.0f * u);
        }
        Mix(b, bubble, std::max(at, 0.0f), 0.25f * (1.0f - fill * 0.5f));
    }
    Normalise(b, 0.6f);
    return b;
}

// Wind: noise, darkened, rising and falling slowly.
Buffer Wind(float seconds, uint32_t seed) {
    Noise noise(seed);
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float gust = 0.5f + 0.5f * std::sin(2 * kPi * t / 7.0f) * std::sin(2 * kPi * t / 3.1f);
        b[i] = noise.Next() * (0.3f + 0.7f * gust * gust);
    }
    LowPass(b, 500.0f);
    return b;
}

// A cannon far off, or thunder: a low thump that rolls away.
Buffer Boom(float seconds, uint32_t seed) {
    Noise noise(seed);
    Buffer b(static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        b[i] = (noise.Next() + 0.8f * std::sin(2 * kPi * 48.0f * t)) * std::exp(-3.5f * t / seconds * 2);
    }
    LowPass(b, 260.0f);
    return b;
}

bool Write(datagen::DataGenContext& ctx, const std::string& rel, const Buffer& b) { return ctx.WriteBinary(rel, ToWav(b)); }

bool WriteOgg(datagen::DataGenContext& ctx, const std::string& rel, const Buffer& b) {
    std::vector<uint8_t> bytes;
    if (!ToOgg(b, bytes)) {
        ctx.Error("cannot encode " + rel);
        return false;
    }
    return ctx.WriteBinary(rel, bytes);
}

// Every building's inside (tunes 0 to 11, one per interior picture set)
// plays the quiet air until it has a tune of its own.
std::string InteriorTunes() {
    std::string keys;
    for (int t = 0; t < 12; ++t) keys += "Titel" + std::to_string(t) + "=musik\\gebaeude0.ogg\r\n";
    return keys;
}

// The music of a running game: two tracks for each of the five town regions
// (the first the one the town table names for the region's towns), two for
// the places that are not towns and two for the open sea, each about a
// minute in a mode of its own; and the atmospheres that fill the pauses.
bool GenerateGameMusic(datagen::DataGenContext& ctx) {
    constexpr float kTrackSeconds = 60.0f;
    struct Track {
        const char* file;
        int mode;
        float tonic, beat;
        bool recorder;
    };
    static const Track kRegionTracks[] = {
        {"music/stadt0.ogg", 0, 293.66f, 0.42f, true},  {"music/region0.ogg", 0, 261.63f, 0.5f, false},
        {"music/stadt1.ogg", 1, 392.0f, 0.38f, true},   {"music/region1.ogg", 1, 349.23f, 0.46f, false},
        {"music/stadt2.ogg", 2, 220.0f, 0.5f, true},    {"music/region2.ogg", 2, 246.94f, 0.44f, false},
        {"music/stadt3.ogg", 3, 329.63f, 0.48f, true},  {"music/region3.ogg", 3, 293.66f, 0.4f, false},
        {"music/stadt4.ogg", 4, 261.63f, 0.36f, true},  {"music/region4.ogg", 4, 293.66f, 0.44f, false},
        {"music/ort0.ogg", 2, 196.0f, 0.6f, false},     {"music/ort1.ogg", 3, 220.0f, 0.56f, true},
    };
    static const Track kSeaTracks[] = {{"music/see0.ogg", 5, 261.63f, 0.55f, true},
                                       {"music/see1.ogg", 0, 220.0f, 0.6f, false}};
    bool ok = true;
    uint32_t seed = 500;
    std::string ini = "[Region]\r\nTitel=" + std::to_string(std::size(kRegionTracks)) +
                      "\r\nRegion0=2\r\nRegion1=2\r\nRegion2=2\r\nRegion3=2\r\nRegion4=2\r\nRegion5=2\r\nRegion6=0\r\n";
    auto track = [&](const Track& t, size_t i, std::string& keys) {
        seed += 50;
        const float beat = t.beat;
        ok &= WriteOgg(ctx, t.file, ModalPiece(Tune(seed, kTrackSeconds, beat), kModes[t.mode], t.tonic, beat, seed,
                                               t.recorder));
        std::string name = t.file;
        std::replace(name.begin(), name.end(), '/', '\\');
        keys += "Titel" + std::to_string(i) + "=" + name + "\r\nLoudness" + std::to_string(i) + "=70\r\n";
    };
    for (size_t i = 0; i < std::size(kRegionTracks); ++i) track(kRegionTracks[i], i, ini);
    ini += "[SeaMap]\r\nTitel=" + std::to_string(std::size(kSeaTracks)) + "\r\n";
    for (size_t i = 0; i < std::size(kSeaTracks); ++i) track(kSeaTracks[i], i, ini);

    // The atmospheres loop: a harbour, a town in snow, a feast day's bells,
    // the waves, a wintry sea and a sea battle.
    constexpr float kAtmoSeconds = 24.0f;
    Buffer harbour = Surf(kAtmoSeconds, 600);
    for (int k = 0; k < 6; ++k) Mix(harbour, Cry(1500.0f + 200.0f * k, 900.0f, 0.5f, 610 + k), 2.0f + 3.7f * k, 0.25f);
    for (int k = 0; k < 4; ++k) Mix(harbour, Knock(1 + k % 2, 220.0f, 620 + k), 3.0f + 5.5f * k, 0.3f);
    Buffer winterTown = Wind(kAtmoSeconds, 630);
    Mix(winterTown, Bell(392.0f, 3.0f), 9.0f, 0.15f);
    Buffer feast = Surf(kAtmoSeconds, 640);
    for (int k = 0; k < 8; ++k) Mix(feast, Bell(k % 2 ? 523.25f : 659.25f, 2.5f), 1.0f + 2.6f * k, 0.35f);
    Buffer waves = Surf(kAtmoSeconds, 650);
    Buffer winterSea = Wind(kAtmoSeconds, 660);
    Mix(winterSea, Surf(kAtmoSeconds, 661), 0.0f, 0.5f);
    Buffer battle = Surf(kAtmoSeconds, 670);
    for (int k = 0; k < 7; ++k) Mix(battle, Boom(2.5f, 680 + k), 1.5f + 3.1f * k, 0.9f);
    const std::pair<const char*, Buffer*> atmos[] = {
        {"music/atmo/hafen.ogg", &harbour}, {"music/atmo/winterstadt.ogg", &winterTown},
        {"music/atmo/festtag.ogg", &feast}, {"music/atmo/wellen.ogg", &waves},
        {"music/atmo/wintersee.ogg", &winterSea}, {"music/atmo/seeschlacht.ogg", &battle}};
    for (const auto& [file, buffer] : atmos) {
        Normalise(*buffer, 0.7f);
        ok &= WriteOgg(ctx, file, *buffer);
    }
    ini += "[TownMapAtmo]\r\nTitel0=music\\atmo\\hafen.ogg\r\nLoudness0=60\r\n"
           "Titel1=music\\atmo\\winterstadt.ogg\r\nLoudness1=60\r\nTitel2=music\\atmo\\festtag.ogg\r\nLoudness2=60\r\n"
           "[SeaMapAtmo]\r\nTitel0=music\\atmo\\wellen.ogg\r\nLoudness0=60\r\n"
           "Titel1=music\\atmo\\wintersee.ogg\r\nLoudness1=60\r\n"
           "[SeeschlachtAtmo]\r\nTitel0=music\\atmo\\seeschlacht.ogg\r\nLoudness0=80\r\n";
    ctx.AddToFile("scripts/sound.ini", ini);
    return ok;
}

// The sea chart's sounds, two of each list: a ship chosen (a creak), a
// sighting (the ship's bell), storm, calm and ice, a ship at sea, a gull.
bool GenerateChartSounds(datagen::DataGenContext& ctx) {
    struct List {
        int id;
        Buffer a, b;
    };
    const List lists[] = {
        {1000, Knock(2, 200.0f, 700), Knock(1, 170.0f, 701)},
        {2000, Bell(587.33f, 1.4f), Bell(493.88f, 1.4f)},
        {3000, Boom(2.2f, 710), Boom(3.0f, 711)},
        {3100, Surf(2.0f, 720), Surf(2.6f, 721)},
        {3200, Knock(3, 90.0f, 730), Knock(2, 70.0f, 731)},
        {4000, Knock(1, 150.0f, 740), Surf(1.2f, 741)},
        {5000, Cry(2200.0f, 1400.0f, 0.6f, 750), Cry(1800.0f, 2400.0f, 0.5f, 751)},
    };
    bool ok = true;
    std::string ini;
    for (const List& l : lists) {
        const std::string n = std::to_string(l.id), m = std::to_string(l.id + 1);
        ok &= Write(ctx, "musik/SeekarteWaves/karte" + n + ".wav", l.a);
        ok &= Write(ctx, "musik/SeekarteWaves/karte" + m + ".wav", l.b);
        ini += "[SoundList" + n + "]\r\nCount=2\r\nFiles=musik\\SeekarteWaves\r\nIDs=" + n + " " + m + "\r\n";
        for (const std::string& id : {n, m})
            ini += "[SAMPLE" + id + "]\r\nSampleFile=musik\\SeekarteWaves\\karte" + id + ".wav\r\nLoudness=80\r\n";
    }
    ctx.AddToFile("scripts/sound.ini", ini);
    return ok;
}

bool GenerateSound(datagen::DataGenContext& ctx) {
    bool ok = true;
    // The interface sounds, by the names the interface sound list uses.
    ok &= Write(ctx, "musik/MenueSounds/okbottun_menu.WAV", Click(520.0f, 1));
    ok &= Write(ctx, "musik/MenueSounds/alleButtons.WAV", Click(880.0f, 2));
    ok &= Write(ctx, "musik/SeekarteWaves/hawk.wav", Cry(2600.0f, 1500.0f, 0.7f, 3));
    const Buffer effects[13] = {
        Knock(1, 300.0f, 10), Knock(2, 240.0f, 11), Coins(12),         Bell(660.0f, 1.2f),
        Surf(2.0f, 13),       Cry(1400.0f, 900.0f, 0.5f, 14),  Knock(3, 180.0f, 15), Click(1200.0f, 16),
        Bell(440.0f, 2.0f),   Knock(1, 140.0f, 17), Coins(18),  Cry(900.0f, 1300.0f, 0.4f, 19), Surf(1.2f, 20)};
    for (int n = 2; n <= 14; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "sound/sound%02d.wav", n);
        ok &= Write(ctx, name, effects[n - 2]);
    }
    // Samples of the sound lists: the menu click and the letter bell.
    ok &= Write(ctx, "musik/samples/klick.wav", Click(640.0f, 30));
    ok &= Write(ctx, "musik/samples/briefglocke.wav", Bell(988.0f, 1.6f));
    ok &= Write(ctx, "musik/samples/wellen.wav", Surf(3.0f, 32));
    ok &= Write(ctx, "musik/samples/badewanne.wav", Pour(2.4f, 33));

    // Music. The title: a dance in D Dorian; the game's end: slow and low;
    // the building track: a quiet air.
    const std::vector<Note> title = {{0, 2}, {2, 1}, {3, 1}, {4, 2}, {3, 1}, {2, 1}, {1, 1}, {0, 1}, {1, 2},
                                     {-1, 2}, {0, 1}, {2, 1}, {4, 2}, {5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1},
                                     {2, 1}, {0, 4}, {4, 2}, {5, 1}, {6, 1}, {7, 2}, {6, 1}, {5, 1}, {4, 2},
                                     {3, 1}, {2, 1}, {1, 2}, {0, 4}};
    const std::vector<Note> ending = {{4, 2}, {3, 2}, {2, 3}, {1, 1}, {0, 4}, {-100, 1}, {2, 2},
                                      {1, 2}, {0, 2}, {-1, 2}, {-3, 2}, {-2, 2}, {0, 6}};
    const std::vector<Note> air = {{0, 3}, {2, 1}, {4, 2}, {2, 2}, {3, 3}, {1, 1}, {2, 4},
                                   {4, 3}, {5, 1}, {4, 2}, {2, 2}, {1, 3}, {-1, 1}, {0, 4}};
    ok &= WriteOgg(ctx, "musik/titel.ogg", Piece(title, 293.66f, 0.36f, 100, true));
    ok &= WriteOgg(ctx, "musik/spielende.ogg", Piece(ending, 220.0f, 0.6f, 200, true));
    ok &= WriteOgg(ctx, "musik/gebaeude0.ogg", Piece(air, 261.63f, 0.5f, 300, false));

    ok &= GenerateGameMusic(ctx);
    ok &= GenerateChartSounds(ctx);
    ctx.AddToFile("scripts/sound.ini",
                  "[SoundList8000]\r\nCount=1\r\nFiles=musik\\samples\r\nIDs=8000\r\n"
                  "[SAMPLE8000]\r\nSampleFile=musik\\samples\\klick.wav\r\nLoudness=100\r\n"
                  "[SoundList6000]\r\nCount=1\r\nFiles=musik\\samples\r\nIDs=6000\r\n"
                  "[SAMPLE6000]\r\nSampleFile=musik\\samples\\briefglocke.wav\r\nLoudness=90\r\n"
                  "[SoundList7000]\r\nCount=2\r\nFiles=musik\\samples\r\nIDs=7000 7100\r\n"
                  "[SAMPLE7000]\r\nSampleFile=musik\\samples\\badewanne.wav\r\nLoudness=70\r\n"
                  "[SAMPLE7100]\r\nSampleFile=musik\\samples\\wellen.wav\r\nLoudness=60\r\n"
                  "[Gebaeude]\r\nTitel=12\r\n" + InteriorTunes() + "m_BMusicVolumeInBuildings=2\r\n"
                  "[Hauptmenu]\r\nTitel0=musik\\titel.ogg\r\nTitel1=musik\\spielende.ogg\r\n");
    return ok;
}

} // namespace

VELMORA_DATAGEN("sound", 40, GenerateSound);
