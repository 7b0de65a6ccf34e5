#pragma once
// The small blinking sign the town view keeps over a building for as long
// as it keeps asking for it: each update the view touches the sign of every
// tile it still warns of, and a sign that went a whole frame step untouched
// goes at its next step. Its colour tells the level: red for nothing at
// hand, through orange to yellow for almost enough. All signs are kept in
// one list of the class; they stand in no tile chain and are drawn after
// the town, over everything.

#include "townview/Creature.h"
#include "townview/CreatureVars.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CLightningView;

class CWarnZeichen : public CCreature {
public:
    static constexpr int kTypeCode = 34;
    // A sign's kind before the view first touches it.
    static constexpr uint8_t kNoKind = 255;

    CWarnZeichen() = default;
    ~CWarnZeichen() override;

    // The one class data of the signs and the list of every sign standing.
    static CCreatureVars& ClassData();
    static const std::vector<CWarnZeichen*>& Signs();

    // The first sign on the tile takes the kind and is asked for again;
    // false when no sign stands there.
    static bool Touch(int32_t x, int32_t y, uint8_t kind);
    // Every sign of the view draws itself.
    static void DrawAll(const CLightningView& view);
    // Every sign of the view steps; one that has ended leaves through the
    // creature table.
    static void UpdateAll(const CLightningView& view);
    // Enters the class's steps in the view.
    static void EnterViewSteps();

    const CCreatureVars* GetClassData() const override { return &ClassData(); }
    // A file without frames in its first direction is refused by name.
    bool Load(const std::string& path) override;
    // Releases the class data and forgets every sign.
    void ReleaseClassData() override;
    // (x, y) in 16.16 world pixels; `param` the direction, `tile` the tile
    // key: the column in the low half, the row in the high half.
    bool Spawn(int32_t x, int32_t y, uint32_t param, uint16_t slot, uint32_t tile) override;
    // The creature table's step leaves the signs alone: they step in
    // UpdateAll, after the view has touched those it still wants.
    bool Update() override { return false; }
    // The sign's own step: false when it went a whole frame untouched.
    bool Step();
    void Draw(int slot) override;
    void DrawShadow(int) override {}
    bool IsPickable() const override { return false; }

    // The sign takes a kind; a new one shows at once.
    void TakeKind(uint8_t kind);
    int32_t GetTileX() const { return m_tileX; }
    int32_t GetTileY() const { return m_tileY; }
    uint8_t GetKind() const { return m_kind; }
    bool IsUntouched() const { return m_touched != 0; }
    // The constant colour a kind is drawn with.
    static uint32_t KindColour(uint8_t kind) { return 0xFFFF0000u | uint32_t(kind) << 8; }

private:
    int32_t m_tileX = 0, m_tileY = 0;
    uint8_t m_kind = kNoKind;
    // Set at each frame step, cleared by every touch.
    uint8_t m_touched = 0;
    uint32_t m_nextFrameTime = 0;
};

} // namespace velmora
