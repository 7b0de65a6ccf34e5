#include "townview/BuildState.h"

#include <memory>

namespace velmora {

namespace {
std::unique_ptr<CSpritePartTable> s_Fire, s_Smoke;
// Flames and smoke take the palette's light rows as they are in every season.
constexpr int kFlameLoadFlags = 0x3000000;
} // namespace

// TODO: construction rises and flames start and die here by the command's values.
void CBuildState::Apply(CStdObj&, int, int, int, int, int) {}

// TODO: the site with the built part over it, or the flames over the strip.
bool CBuildState::DrawStrip(CStdObj&, int, int, int) { return false; }

// TODO: the same through the fog mask.
bool CBuildState::DrawFogStrip(CStdObj&, int, int, int) { return false; }

// TODO: site workers and the flame frames advance here.
bool CBuildState::Animate(CStdObj&, int, int, int) { return false; }

CSpritePartTable* FireTable() { return s_Fire.get(); }
CSpritePartTable* SmokeTable() { return s_Smoke.get(); }

bool LoadFlameTable(bool smoke, ByteReader& cursor, int defaultTexture) {
    auto table = std::make_unique<CSpritePartTable>();
    if (!table->Load(cursor, defaultTexture, kFlameLoadFlags)) return false;
    (smoke ? s_Smoke : s_Fire) = std::move(table);
    return true;
}

void ClearFlameTables() {
    s_Fire.reset();
    s_Smoke.reset();
}

} // namespace velmora
