#include "ships/Captain.h"

#include "world/World.h"

#include <bit>
#include <utility>

namespace velmora {

namespace {
// The lowest byte of the single-precision bit pattern of v x k. The operand is
// the 32-bit unsigned value (negative differences wrap) converted to float;
// the product is rounded to single precision. This scramble is part of the
// lockstep: every machine must make the same person.
uint8_t FloatByte(uint32_t v, float k) {
    const float product = static_cast<float>(v) * k;
    return static_cast<uint8_t>(std::bit_cast<uint32_t>(product) & 0xFF);
}

constexpr uint32_t kTicksPerYearPart = 46720; // half a year
} // namespace

void CCaptain::InitPerson(const CWorld& world, uint32_t seed, bool noWage, PersonNameCounts names) {
    const uint32_t tick = world.tick;
    const uint32_t c = world.dayOfYear;
    const uint32_t d = tick & 0xFF;
    const uint32_t w = world.day;

    const uint32_t firstCount = names.first, familyCount = names.family;
    firstName = static_cast<uint8_t>(firstCount ? (d + c + seed) % firstCount : 0);
    familyName = static_cast<uint8_t>(familyCount ? (w + d + seed / 2 + c) % familyCount : 0);

    // The age draws on a town's middle class so that it varies with the world;
    // a town that is not in play counts no citizens.
    const uint32_t ageTown = c % 16;
    const uint32_t citizens =
        ageTown < world.GetTownCount() ? static_cast<uint32_t>(world.GetTown(ageTown)->citizens[2]) : 0;
    const uint32_t k = ((citizens + w + d + c) & 31) + 48;
    const uint32_t m = (w + c + seed) & 31;
    const uint32_t age = k * kTicksPerYearPart + m * kTicksPerWeek;
    birthTick = age < tick ? tick - age : 0;

    skills[0] = FloatByte(d + seed, 0.13579f);
    uint32_t s1 = FloatByte(seed - d, 2468.12f);
    if (s1 > 600u - skills[0]) s1 = 600u - skills[0];
    skills[1] = static_cast<uint8_t>(s1);
    uint32_t s2 = FloatByte(c - seed, 12345.2f);
    const uint32_t cap2 = 600u - skills[0] - skills[1];
    if (s2 > cap2) s2 = cap2;
    skills[2] = static_cast<uint8_t>(s2);
    kind = FloatByte(d + seed, 0.12345f);

    reservedFor = 255;
    busy = 0;
    if (noWage) {
        wage = 0;
        kind = static_cast<uint8_t>(kind % 11);
    } else {
        ComputeWage();
    }
}

uint16_t CCaptain::ComputeWage() {
    wage = static_cast<uint16_t>((skills[0] + skills[1] + skills[2]) / 50 + kind % 11 + 10);
    return wage;
}

uint16_t CCaptain::SetPirateWage() {
    wage = static_cast<uint16_t>(skills[1] / 43 * 20 + 10);
    return wage;
}

void CCaptain::FillFree() {
    next = 0xFFFF;
    firstName = familyName = 0xFF;
    birthTick = 0xFFFFFFFF;
    kind = 0xFF;
    skills[0] = skills[1] = skills[2] = 0xFF;
    wage = 0xFFFF;
    busy = 0xFF;
    reservedFor = 0xFF;
}

} // namespace velmora
