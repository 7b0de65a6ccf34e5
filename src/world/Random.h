#pragma once
// The game's pseudo-random generators.
//
// `CRandom` is the model's own generator. Everything that draws inside the
// model on every machine of a session creates one on the spot and seeds it
// from simulation state (a tick, a town's figure, a command's argument), so
// that all machines draw the same numbers. It is never seeded from the clock
// and there is no shared instance.
//
// `CRand` is the process-wide "rand" of the game: a linear congruential
// generator (state x 214013 + 2531011, value (state >> 16) & 0x7FFF). The
// session seeds it when a game starts or is loaded. Host-side decisions draw
// from it and carry the drawn values to every machine inside commands; a few
// steps that run on every machine (ship names resolved at load) draw from it
// too, so every machine must seed it alike. The C library's rand() differs
// between platforms and is never used.
//
// The screens draw their decoration (figures, weather, sounds) from a
// generator of their own, `InterfaceRand`, so nothing a screen does on one
// machine shifts the session's sequence.

#include <cstdint>

namespace velmora {

class CRandom {
public:
    static constexpr uint32_t kDefaultSeed = 1234567890u;

    CRandom() = default;
    explicit CRandom(uint32_t seed) : m_state(seed) {}

    void Seed(uint32_t seed) { m_state = seed; }
    // Advances the state and returns it.
    uint32_t Next() {
        uint32_t s = 0xA205B063u - m_state * 0x44BF19B3u;
        m_state = (s >> 1) | (s << 31);
        return m_state;
    }
    // Advances the state and returns state % n. n = 0 has no meaning; it
    // still advances the state and gives 0, the same on every machine,
    // instead of dividing by zero.
    uint32_t NextBelow(uint32_t n) {
        uint32_t v = Next();
        return n ? v % n : 0;
    }
    uint32_t State() const { return m_state; }

private:
    uint32_t m_state = kDefaultSeed;
    // A second word that the generator carries and never uses; kept so that
    // the object has the size callers expect when they embed it.
    [[maybe_unused]] uint32_t m_spare = 0;
};

class CRand {
public:
    static constexpr int kMax = 0x7FFF;

    void Seed(uint32_t seed) { m_state = seed; }
    // A value 0..32767.
    int Next() {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }
    uint32_t State() const { return m_state; }

private:
    // The C runtime's generator starts from 1 before it is first seeded.
    uint32_t m_state = 1;
};

// The screens' decoration generator; never read by the model.
CRand& InterfaceRand();

} // namespace velmora
