#pragma once
// The construction and fire state of the town view's buildings. A building
// going up shows its site with the built part rising out of it; a burning one
// shows the shared flames and smoke over its site's four anchors.

#include "townview/SpritePartTable.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmora {

class CStdObj;

class CBuildState {
public:
    CBuildState() { m_Flame.fill(kFlamesOff); }

    // Steps the state by a command from the simulation: build progress out
    // of total, and whether the building burns (a fire's value falls while
    // it burns; 0 burns the building down).
    void Apply(CStdObj& obj, int value, int total, int x, int y, int fireFlag);
    // Draws a strip of a building going up or burning; false while it stands
    // whole or has no site to show. (x, y) is the cell's point.
    bool DrawStrip(CStdObj& obj, int x, int y, int strip);
    bool DrawFogStrip(CStdObj& obj, int x, int y, int strip);
    // Runs the flames, sparks and the fire's crackle; true while the
    // building's own animations must stand still. (x, y) is the strip's left edge.
    bool Animate(CStdObj& obj, int x, int y, int strip);
    // Redraws the places of the used flames at strip `strip` standing at (x, y).
    void InvalidateFlames(int x, int y, int strip, const CStdObjData& data);

    // 1 while going up, plus 1 while burning or burnt down.
    int Status() const { return (m_Progress != m_Total ? 1 : 0) + (FlamesOff() ? 0 : 1); }
    // The image height that shows; all of it for a total of 0.
    uint16_t VisibleHeight(uint16_t height) const {
        return m_Total > 0 ? uint16_t(uint32_t(height) * std::min(m_Progress, m_Total) / m_Total) : height;
    }
    bool Burning() const { return m_Flame[2] >= 0; }
    bool BurntDown() const { return m_Flame[2] == kBurntDown; }
    bool FlamesOff() const { return m_Flame[2] < kBurntDown; }
    uint16_t Progress() const { return m_Progress; }
    uint16_t Total() const { return m_Total; }
    int8_t Flame(int i) const { return m_Flame[size_t(i)]; }

    static constexpr int8_t kFlamesOff = -2, kBurntDown = -1;
    // The fire's total; a command at or above it starts the flames afresh.
    static constexpr int kFireTotal = 50;
    // Rows over the standing part that fade out.
    static constexpr int kFadeRows = 22;
    // The site's colour while the building burns (alpha kept).
    static constexpr uint32_t kCharred = 0x282828;

private:
    uint16_t m_Progress = 0;
    uint16_t m_Total = 0;
    uint32_t m_FlameTime = 0; // clock of the next flame step
    std::array<int8_t, 4> m_Flame{};
};

// The flames and smoke every burning building shares; the houses' object
// files bring them (the last file read wins).
CSpritePartTable* FireTable();
CSpritePartTable* SmokeTable();
// Loads one of them from a chunk's part table (the cursor behind its type).
bool LoadFlameTable(bool smoke, ByteReader& cursor, int defaultTexture);
// Drops the two flame tables that every burning building shares.
void ClearFlameTables();

} // namespace velmora
