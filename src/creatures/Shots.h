#pragma once
// The flying things of a siege or a harbour battle in the town view.
//
// A shot (arrows, bolts, musket balls, stones) flies from its shooter to a
// target tile on a parabola, splashes or strikes where it lands and tells
// the besieging army's picture where it hit. A splinter is debris thrown
// off a broken engine or ship: it flies straight along its direction in a
// low arc and lands with a splash or a thud. A cannon ball is a picture the
// sea battle moves itself. None of them can be picked, and the table
// deletes them when they go.

#include "creatures/ClassRecords.h"
#include "creatures/CreatureAnim.h"
#include "townview/Creature.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CLightningView;

// What a shot's class chunk holds: the projectile key and its arc.
struct SchussRecord {
    uint32_t key = 0, arcBase = 0, arcRange = 0;
    static SchussRecord From(const uint32_t* w) { return {w[0], w[1], w[2]}; }
};

// What a splinter's class chunk holds: its peak and its length.
struct SplinterRecord {
    uint32_t peakBase = 0, peakRange = 0, lengthBase = 0, lengthRange = 0;
    static SplinterRecord From(const uint32_t* w) { return {w[0], w[1], w[2], w[3]}; }
};

class CSchuss : public CCreature, public CClassRecords<CSchuss, 3, SchussRecord> {
public:
    static constexpr int kTypeCode = 23;
    // Projectile keys: what the shooter asks for.
    static constexpr uint8_t kArrow = 0, kBolt = 1, kMusketBall = 2, kStone = 3, kSecondArrow = 4, kSecondBolt = 5;
    // Ground objects a stone splashes into.
    static constexpr int32_t kWaterGround = 14, kShallowGround = 19;
    static constexpr uint16_t kSplashSounds = 60050, kStrikeSounds = 61080;
    // The one-shot animations of a stone's landing.
    static constexpr uint32_t kSplashAnim = 0, kStrikeAnim = 32;
    static constexpr uint8_t kImpactFacing = 32;
    static constexpr uint8_t kNoTown = 255;

    // The second spawn value: the target tile and the heights above the
    // ground at both ends.
    static constexpr uint32_t Target(uint8_t col, uint8_t row, uint8_t startHeight, uint8_t endHeight) {
        return uint32_t(col) << 24 | uint32_t(row) << 16 | uint32_t(startHeight) << 8 | endHeight;
    }

    using Record = SchussRecord;

    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    const CCreatureVars* GetClassData() const override;
    void ReleaseClassData() override { ReleaseVariants(); }
    // A file whose class chunk lacks the key and the arc is refused by name.
    bool Load(const std::string& path) override { return LoadVariant(*this, path); }

    // `key` is the projectile key (low byte), `target` as Target packs it.
    bool Spawn(int32_t x, int32_t y, uint32_t key, uint16_t slot, uint32_t target) override;
    // True once the shot has landed (or its class is gone).
    bool Update() override;
    void Draw(int slot) override;
    void DrawShadow(int slot) override;
    void OnRemove() override;
    void Reposition(int32_t, int32_t, uint8_t) override {}
    bool IsPickable() const override { return false; }

    // The shooter's town; a shot that was never told belongs to the town
    // the view shows.
    void SetTown(uint8_t town) { m_town = town; }
    uint8_t GetTown() const { return m_town; }
    uint8_t GetArcHeight() const { return m_arcHeight; }
    uint8_t GetPeak() const { return m_peak; }
    uint16_t GetLength() const { return m_length; }
    uint8_t GetVariant() const { return m_variant; }
    uint32_t GetTravelled() const { return m_travelled; }

private:
    class Player : public CCreatureAnim {
    public:
        void ChooseNext(const CCreatureVars&) override {}
    };
    // The height above the ground line after `f` of `length` pixels.
    uint8_t HeightAt(uint32_t travelled) const;
    void Land(CLightningView& view);

    Player m_anim;
    uint8_t m_town = kNoTown;
    uint8_t m_arcHeight = 0;
    uint8_t m_peak = 0;
    uint32_t m_travelled = 0;
    uint16_t m_length = 1;
    uint8_t m_variant = 255;
    uint16_t m_startX = 0, m_startY = 0, m_targetX = 0, m_targetY = 0;
    uint8_t m_startHeight = 0, m_endHeight = 0;
};

class CSplinter : public CCreature, public CClassRecords<CSplinter, 4, SplinterRecord> {
public:
    static constexpr int kTypeCode = 19;
    static constexpr uint32_t kSplashAnim = 2, kStrikeAnim = 0x80020;

    // The second spawn value of a splinter of a given variant and peak.
    static constexpr uint32_t Chosen(uint8_t variant, uint8_t peak) { return uint32_t(variant) << 16 | peak; }

    using Record = SplinterRecord;

    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    const CCreatureVars* GetClassData() const override;
    void ReleaseClassData() override { ReleaseVariants(); }
    // A file whose class chunk lacks the peak and length words is refused.
    bool Load(const std::string& path) override { return LoadVariant(*this, path); }

    // `dir` is the direction it flies; `chosen` 0 or as Chosen packs it.
    bool Spawn(int32_t x, int32_t y, uint32_t dir, uint16_t slot, uint32_t chosen) override;
    bool Update() override;
    void Draw(int slot) override;
    void DrawShadow(int slot) override;
    void OnRemove() override;
    void Reposition(int32_t, int32_t, uint8_t) override {}
    bool IsPickable() const override { return false; }

    uint8_t GetPeak() const { return m_peak; }
    uint8_t GetLength() const { return m_length; }
    uint8_t GetArcHeight() const { return m_arcHeight; }
    uint8_t GetVariant() const { return m_variant; }
    uint32_t GetTravelled() const { return m_travelled; }

private:
    class Player : public CCreatureAnim {
    public:
        void ChooseNext(const CCreatureVars&) override {}
    };
    void Land(CLightningView& view);

    Player m_anim;
    uint8_t m_peak = 0;
    uint8_t m_length = 1;
    uint32_t m_travelled = 0;
    uint8_t m_arcHeight = 0;
    uint8_t m_variant = 0;
};

class CCannonBall : public CCreature {
public:
    static constexpr int kTypeCode = 14;

    static CCreatureVars& ClassData();
    const CCreatureVars* GetClassData() const override { return &ClassData(); }

    // `dir` the direction, `height` how far above its point it is drawn.
    bool Spawn(int32_t x, int32_t y, uint32_t dir, uint16_t slot, uint32_t height) override;
    // A ball never ends by itself: the battle removes it.
    bool Update() override { return false; }
    void Draw(int slot) override;
    void OnRemove() override;
    bool IsPickable() const override { return false; }
    // Whole world pixels; nothing happens when nothing changes.
    void MoveTo(int32_t x, int32_t y, uint8_t dir, uint16_t height);
    uint16_t GetBallHeight() const { return m_height; }

private:
    void Leave();
    void Enter();
    uint16_t m_height = 0;
};

} // namespace velmora
