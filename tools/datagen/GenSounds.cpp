// Sounds and music, synthesised: the interface clicks, gulls, bells, waves
// and coins of the sound list and the interface sound table, two pieces of
// music in a late-medieval manner (a plucked melody in a church mode over a
// drone, with a frame drum), two building tracks, and "scripts/sound.ini".
#include "DataGen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Synthesises mono clips as vectors of doubles, nominally between -1 and 1, turns them into WAV
// bytes and writes them through the generator context. The one-shot voices return a buffer of
// their own, while the plucked string and the drum add into a buffer that the tune builder has
// already sized and filled with its drone. Noise sources start from a fixed seed and advance with
// each draw, so the order of draws is part of the result. A closing settings block refers by path
// to some of the files written before it.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A fixed noise source so every build writes the same bytes.
struct Noise {
    // Must not be zero: the shifts and XORs below would then give zero for good.
    uint32_t state = 0x2468ACE1u;
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Keeps the low 24 bits and maps them to -1 up to just under 1: 0 gives -1, 0x800000 gives
        // 0.
        return (state & 0xFFFFFF) / 8388608.0 - 1.0;
    }
};

std::vector<uint8_t> Wav(const std::vector<double>& samples) {
    std::vector<uint8_t> out;
    // Shifts out the lowest byte first, so the file is little-endian whatever the host's byte
    // order.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 4 bytes of "WAVE", 24 of the format chunk
    // and 8 of the data header make 36. Half a second is 11025 samples, so 22050 data bytes and a
    // size of 22086.
    u32(36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    // Format 1 is plain PCM, followed by one channel. The rate, byte rate, block size and bit
    // depth below must agree with the 16-bit mono samples written at the end.
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (double s : samples) {
        // Overlapping notes are simply summed and may pass 1. Clamping first keeps the scaled
        // value within 30000 either way, which fits 16 bits; a larger one could wrap round to the
        // opposite sign.
        double c = std::max(-1.0, std::min(1.0, s));
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 30000.0))));
    }
    return out;
}

std::vector<double> Silence(double seconds) { return std::vector<double>(static_cast<size_t>(seconds * kRate), 0.0); }

// A struck wooden knock: a short noise burst over a falling low tone.
std::vector<double> Knock(double pitch, double seconds, double gain) {
    Noise n;
    auto out = Silence(seconds);
    double low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = std::exp(-t * 60.0);
        // A one-pole low-pass: moving a fifth of the way to each new noise value dulls the hiss to
        // a thud.
        low += 0.2 * (n.Next() - low);
        // The factor (1 - t) bends the phase, so the heard frequency is pitch * (1 - 2t): a 520 Hz
        // knock has sunk to about 395 Hz after 0.12 s.
        out[i] = gain * env * (0.6 * std::sin(2 * kPi * pitch * t * (1.0 - t)) + 0.5 * low);
    }
    return out;
}

// A bell: inharmonic partials with long, partial-dependent decays.
std::vector<double> Bell(double pitch, double seconds, double gain) {
    // Each row holds a frequency ratio to the pitch, a level and a decay rate per second; higher
    // partials die away sooner.
    const double partials[][3] = {{0.5, 0.5, 1.2}, {1.0, 1.0, 1.6}, {1.19, 0.6, 2.2}, {1.56, 0.4, 2.8},
                                  {2.0, 0.35, 3.5}, {2.74, 0.25, 4.5}, {3.76, 0.15, 6.0}};
    auto out = Silence(seconds);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate, v = 0;
        for (const auto& p : partials) v += p[1] * std::exp(-t * p[2]) * std::sin(2 * kPi * pitch * p[0] * t);
        // The gain ramps up over the first 2.5 ms (1/400 s), which avoids a click at the start.
        out[i] = gain * v * std::min(1.0, t * 400.0) / 2.5;
    }
    return out;
}

// A gull's cry: a swept, warbling tone with a breathy edge.
std::vector<double> Gull(double seconds) {
    Noise n;
    auto out = Silence(seconds);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate, u = t / seconds;
        double f = 1500.0 - 700.0 * u + 60.0 * std::sin(2 * kPi * 23.0 * t);
        // The phase is accumulated because the frequency changes with each sample; sin(2 * pi * f
        // * t) with a moving f would distort the sweep.
        phase += 2 * kPi * f / kRate;
        double env = std::sin(kPi * u) * (0.6 + 0.4 * std::sin(2 * kPi * 7.0 * t));
        out[i] = 0.5 * env * (std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.08 * n.Next());
    }
    return out;
}

// Surf: filtered noise rising and falling like a wave on the shore.
std::vector<double> Waves(double seconds) {
    Noise n;
    auto out = Silence(seconds);
    double a = 0, b = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        a += 0.05 * (n.Next() - a);
        b += 0.3 * (n.Next() - b);
        // Zero at both ends and full in the middle, so a clip holds exactly one swell whatever its
        // length.
        double swell = 0.5 - 0.5 * std::cos(2 * kPi * t / seconds);
        out[i] = swell * (1.2 * a + 0.25 * b);
    }
    return out;
}

// Coins dropped on a table: a few bright, quickly damped pings.
std::vector<double> Coins() {
    auto out = Silence(0.5);
    const double hits[][2] = {{0.0, 3100}, {0.07, 3550}, {0.12, 2900}, {0.21, 3800}, {0.3, 3300}};
    for (const auto& h : hits) {
        // At half the listed pitch the bell's 2.0 partial lands on the listed one. The highest
        // partial of the 3800 hit is then 3.76 * 1900 = 7144 Hz, below the 11025 Hz limit of this
        // sample rate.
        auto ping = Bell(h[1] / 2.0, 0.2, 0.35);
        size_t at = static_cast<size_t>(h[0] * kRate);
        for (size_t i = 0; i < ping.size() && at + i < out.size(); ++i) out[at + i] += ping[i];
    }
    return out;
}

// A plucked string (Karplus-Strong), the voice of the music.
void Pluck(std::vector<double>& out, double start, double pitch, double seconds, double gain, Noise& n) {
    // Whole samples only, so pitch is rounded: 440 Hz gives 50 samples, which sounds at 441 Hz.
    // The steps grow coarser for higher notes.
    size_t period = static_cast<size_t>(kRate / pitch);
    if (period < 2) return;
    std::vector<double> ring(period);
    for (auto& r : ring) r = n.Next();
    size_t at = static_cast<size_t>(start * kRate), len = static_cast<size_t>(seconds * kRate);
    for (size_t i = 0; i < len && at + i < out.size(); ++i) {
        // The ring is read and rewritten in place. Averaging neighbours wears down the high
        // frequencies first, and the 0.996 makes the whole note fade.
        size_t k = i % period, k2 = (i + 1) % period;
        double v = ring[k];
        ring[k] = 0.996 * 0.5 * (ring[k] + ring[k2]);
        out[at + i] += gain * v;
    }
}

void Drum(std::vector<double>& out, double start, double gain, Noise& n) {
    size_t at = static_cast<size_t>(start * kRate);
    for (size_t i = 0; i < static_cast<size_t>(0.25 * kRate) && at + i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        out[at + i] += gain * std::exp(-t * 18.0) * (std::sin(2 * kPi * 90.0 * t) + 0.15 * n.Next());
    }
}

// A tune: scale degrees of a mode (semitones above the final), one note per
// beat, over a drone of the final and its fifth.
std::vector<double> Tune(double final, const std::vector<int>& mode, const std::vector<int>& melody, double beat,
                         int repeats, bool drum) {
    Noise n;
    // The two extra seconds hold the last note, which rings 0.8 of a beat past the melody, and the
    // drone's fade-out.
    const double seconds = beat * static_cast<double>(melody.size()) * repeats + 2.0;
    auto out = Silence(seconds);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double swell = std::min(1.0, t / 2.0) * std::min(1.0, (seconds - t) / 2.0);
        // The drone lies an octave below the final, with that low note's fifth at 0.75 of the
        // final: 73.4 and 110.1 Hz for a final of 146.83.
        out[i] += swell * 0.08 * (std::sin(2 * kPi * final / 2 * t) + 0.6 * std::sin(2 * kPi * final * 0.75 * t));
    }
    double time = 0;
    for (int r = 0; r < repeats; ++r)
        for (int degree : melody) {
            // A negative degree is a rest: no pluck, but the drum and the clock below still run.
            if (degree >= 0) {
                int octave = degree / static_cast<int>(mode.size());
                int step = degree % static_cast<int>(mode.size());
                // Degrees past the end of the mode climb into the next octave. In Dorian, degree 4
                // is 7 semitones up, so 146.83 becomes about 220 Hz; degree 7 is step 0 an octave
                // higher.
                double pitch = final * std::pow(2.0, (mode[step] + 12 * octave) / 12.0);
                Pluck(out, time, pitch, beat * 1.8, 0.35, n);
            }
            // Adding up beats leaves small floating-point errors, so the beat number is rounded,
            // not truncated, before taking every fourth.
            if (drum && static_cast<int>(std::lround(time / beat)) % 4 == 0) Drum(out, time, 0.3, n);
            time += beat;
        }
    return out;
}

// The two modes differ only in the sixth step, 9 semitones here against 8 below.
const std::vector<int> kDorian = {0, 2, 3, 5, 7, 9, 10};
const std::vector<int> kAeolian = {0, 2, 3, 5, 7, 8, 10};

bool GenerateSounds(datagen::DataGenContext& ctx) {
    bool ok = true;
    // Using &= lets the remaining files be attempted after a failed write, while the result still
    // reports it.
    ok &= ctx.WriteBinary("musik/MenueSounds/okbottun_menu.WAV", Wav(Knock(520, 0.12, 0.9)));
    ok &= ctx.WriteBinary("musik/MenueSounds/alleButtons.WAV", Wav(Knock(780, 0.08, 0.6)));
    ok &= ctx.WriteBinary("musik/SeekarteWaves/hawk.wav", Wav(Gull(0.7)));
    // sound02..sound14: bells, surf, coins, knocks and gulls at varied pitches.
    for (int i = 2; i <= 14; ++i) {
        std::vector<double> s;
        // Numbers 5 and 10 are bells at 530 and 730 Hz. Coins take no parameter, so sounds 2, 7
        // and 12 are identical.
        switch (i % 5) {
        case 0: s = Bell(330.0 + 40.0 * i, 1.2, 0.7); break;
        case 1: s = Waves(2.5 + 0.1 * i); break;
        case 2: s = Coins(); break;
        case 3: s = Knock(300.0 + 30.0 * i, 0.15, 0.8); break;
        default: s = Gull(0.5 + 0.03 * i); break;
        }
        char name[32];
        std::snprintf(name, sizeof name, "sound/sound%02d.wav", i);
        ok &= ctx.WriteBinary(name, Wav(s));
    }
    ok &= ctx.WriteBinary("sound/letterbell.wav", Wav(Bell(660, 1.5, 0.8)));
    ok &= ctx.WriteBinary("sound/surf.wav", Wav(Waves(8.0)));

    // Title music: a Dorian dance tune; game over: a slow Aeolian lament.
    const std::vector<int> dance = {0, 2, 4, 3, 2, 1, 0, -1, 4, 5, 4, 2, 3, 1, 0, -1,
                                    7, 6, 4, 5, 4, 3, 2, -1, 4, 3, 2, 1, 2, 1, 0, -1};
    const std::vector<int> lament = {4, 3, 2, 3, 1, 0, -1, -1, 2, 3, 4, 5, 4, 3, 2, -1};
    ok &= ctx.WriteBinary("musik/titel.wav", Wav(Tune(146.83, kDorian, dance, 0.32, 2, true)));
    ok &= ctx.WriteBinary("musik/gameover.wav", Wav(Tune(110.0, kAeolian, lament, 0.6, 2, false)));
    // The building tracks swap the pairing: the lament's degrees in Dorian, the dance's in
    // Aeolian, once through and without drum.
    ok &= ctx.WriteBinary("musik/gebaeude0.wav", Wav(Tune(196.0, kDorian, lament, 0.45, 1, false)));
    ok &= ctx.WriteBinary("musik/gebaeude1.wav", Wav(Tune(174.61, kAeolian, dance, 0.4, 1, false)));

    // These paths repeat names written above, with backslashes, so renaming a file means changing
    // both places.
    ctx.AddToFile("scripts/sound.ini",
                  "; Sample lists, building tracks and the title music.\r\n"
                  "[SoundList8000]\r\nCount=1\r\nFiles=menu\r\nIDs=8000\r\n\r\n"
                  "[SoundList6000]\r\nCount=1\r\nFiles=letters\r\nIDs=6000\r\n\r\n"
                  "[SAMPLE8000]\r\nSampleFile=musik\\MenueSounds\\okbottun_menu.WAV\r\nLoudness=100\r\n\r\n"
                  "[SAMPLE6000]\r\nSampleFile=sound\\letterbell.wav\r\nLoudness=90\r\n\r\n"
                  "[Gebaeude]\r\nTitel=2\r\nTitel0=musik\\gebaeude0.wav\r\nTitel1=musik\\gebaeude1.wav\r\n"
                  "m_BMusicVolumeInBuildings=20\r\n\r\n"
                  "[Hauptmenu]\r\nTitel0=musik\\titel.wav\r\nTitel1=musik\\gameover.wav\r\n\r\n");
    return ok;
}

} // namespace

VELMORA_DATAGEN("sounds", 30, GenerateSounds);
