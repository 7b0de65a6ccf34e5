#pragma once
// The construction and fire state of the town view's buildings. A building
// going up shows its site with the built part rising out of it; a burning one
// shows the shared flames and smoke over its site's four anchors.

#include "townview/SpritePartTable.h"

#include <algorithm>
#include <cstdint>

namespace velmora {

class CStdObj;

class CBuildState {
public:
    // Steps the state by a command from the simulation: build progress out
    // of total, and whether the building burns.
    void Apply(CStdObj& obj, int value, int total, int x, int y, int fireFlag);
    // Draws a strip of a building going up or burning; false while it stands built.
    bool DrawStrip(CStdObj& obj, int x, int y, int strip);
    bool DrawFogStrip(CStdObj& obj, int x, int y, int strip);
    // Runs the site and flame animation; false while the building stands built.
    bool Animate(CStdObj& obj, int x, int y, int strip);

    // 1 while going up, plus 1 while burning.
    int Status() const { return (m_Progress != m_Total ? 1 : 0) + (m_Flames != kFlamesOff ? 1 : 0); }
    // The image height that shows: all of it when no construction is under way.
    uint16_t VisibleHeight(uint16_t height) const {
        return m_Total > 0 ? uint16_t(uint32_t(height) * std::min(m_Progress, m_Total) / m_Total) : height;
    }

    static constexpr uint8_t kFlamesOff = 0;

private:
    uint32_t m_Progress = 0, m_Total = 0;
    uint8_t m_Flames = kFlamesOff;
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
