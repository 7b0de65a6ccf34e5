#pragma once
// The weather over the town view: clouds drifting with a wind and casting a
// shadow, fog banks drifting right across the map, snowflakes drawn as short
// streaks and sprite particles that fall, may settle and fade. None of them
// is pickable or stands in the tile chains: the view draws them in its own
// passes. The view keeps the falling ones (snowflakes and particles) itself
// and reuses them, so the creature table never deletes them.

#include "townview/Creature.h"

#include <cstdint>
#include <string>

namespace velmora {

class CWolke : public CCreature {
public:
    static constexpr int kTypeCode = 20;
    // The shadow lies this far right and down, drawn from this detail level.
    static constexpr int32_t kShadowDx = 30, kShadowDy = 150;
    static constexpr int kShadowDetail = 2;

    static CCreatureVarsList& Variants();
    // The wind packed as the spawn's second value: x low, y high (signed).
    static constexpr uint32_t Wind(int16_t wx, int16_t wy) { return uint32_t(uint16_t(wx)) | uint32_t(uint16_t(wy)) << 16; }

    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    const CCreatureVars* GetClassData() const override { return Variants().At(m_variant); }
    uint8_t GetClassFlags() const override { return kTypeCode; }
    bool Load(const std::string& path) override;
    bool Spawn(int32_t x, int32_t y, uint32_t direction, uint16_t slot, uint32_t wind) override;
    bool Update() override;
    void DrawShadow(int slot) override;
    bool IsPickable() const override { return false; }
    void OnRemove() override {}
    void Reposition(int32_t, int32_t, uint8_t) override {}

    // The area the cloud wraps round in (world pixels); the view's map when
    // none is given.
    void SetWrapArea(uint16_t width, uint16_t height) {
        m_wrapW = width;
        m_wrapH = height;
    }
    uint8_t GetVariant() const { return m_variant; }
    int32_t GetVelocityX() const { return m_vx; }
    int32_t GetVelocityY() const { return m_vy; }

private:
    void NewVelocity();
    void InvalidateWithShadow() const;

    uint8_t m_variant = 255;
    int32_t m_vx = 0, m_vy = 0;
    int32_t m_windX = 0, m_windY = 0;
    uint16_t m_wrapW = 0, m_wrapH = 0;
};

class CNebelWolke : public CCreature {
public:
    static constexpr int kTypeCode = 28;

    static CCreatureVarsList& Variants();
    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    const CCreatureVars* GetClassData() const override { return Variants().At(m_variant); }
    uint8_t GetClassFlags() const override { return kTypeCode; }
    bool Load(const std::string& path) override;
    bool Spawn(int32_t x, int32_t y, uint32_t direction, uint16_t slot, uint32_t second) override;
    bool Update() override;
    bool IsPickable() const override { return false; }
    void OnRemove() override {}
    void Reposition(int32_t, int32_t, uint8_t) override {}

private:
    uint8_t m_variant = 255;
};

class CSchneeFlocke : public CCreature {
public:
    static constexpr int kTypeCode = 33;
    // The streak's colour: grey, as opaque as the flake is long.
    static uint32_t ColourOf(int8_t dy);

    uint8_t GetClassFlags() const override { return kTypeCode; }
    int GetTexture() const override { return 0; }
    uint32_t GetSortKey() const override { return 0; }
    int32_t GetHeight() const override { return 0; }
    bool DeleteOnRemove() const override { return false; }
    bool IsPickable() const override { return false; }
    // The streak as a frame: as wide and high as it reaches, its corner
    // where it starts on the side it points to.
    bool GetCurrentFrame(CreatureFrame& frame) const override;
    bool IsVisible() const override;
    void Invalidate() const override;
    void Draw(int slot) override;
    void DrawShadow(int) override {}
    // The second value carries the streak: bits 16..23 across, 24..31 down.
    bool Spawn(int32_t x, int32_t y, uint32_t direction, uint16_t slot, uint32_t streak) override;
    bool Update() override;
    void OnRemove() override { Invalidate(); }
    void Reposition(int32_t x, int32_t y, uint8_t direction) override;

    int8_t GetDx() const { return int8_t(uint16_t(m_dx) >> 8); }
    int8_t GetDy() const { return int8_t(uint16_t(m_dy) >> 8); }

private:
    // The streak on the screen, one pixel larger than the line.
    Rect StreakRect() const;

    // 8.8 fixed point: the high byte is the streak's reach and its speed.
    int16_t m_dx = 0, m_dy = 0;
};

class CWeatherParticle : public CCreature {
public:
    static constexpr int kTypeCode = 29;
    // A settled particle's dx; its dy then holds its alpha.
    static constexpr int8_t kSettled = int8_t(0x80);
    // The words of a variant's record in its class chunk.
    static constexpr size_t kRecordWords = 2;
    // The view height a landing divisor of 1 stands for.
    static constexpr uint32_t kLandingScale = 558;

    static CCreatureVarsList& Variants();
    static uint32_t LandingDivisor(const CCreatureVars& vars) { return vars.classWords.size() > 0 ? vars.classWords[0] : 0; }
    static uint32_t FadeStep(const CCreatureVars& vars) { return vars.classWords.size() > 1 ? vars.classWords[1] : 0; }

    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    const CCreatureVars* GetClassData() const override { return Variants().At(m_variant); }
    uint8_t GetClassFlags() const override { return kTypeCode; }
    bool DeleteOnRemove() const override { return false; }
    bool IsPickable() const override { return false; }
    // A file whose class chunk lacks the record is refused by name.
    bool Load(const std::string& path) override;
    bool Spawn(int32_t x, int32_t y, uint32_t direction, uint16_t slot, uint32_t drift) override;
    bool Update() override;
    void Draw(int slot) override;
    void DrawShadow(int) override {}
    void OnRemove() override { Invalidate(); }
    void Reposition(int32_t x, int32_t y, uint8_t direction) override;

    bool IsSettled() const { return m_dx == kSettled; }
    uint8_t GetAlpha() const { return IsSettled() ? uint8_t(m_dy) : 255; }
    int8_t GetDx() const { return m_dx; }
    int8_t GetDy() const { return m_dy; }
    uint8_t GetVariant() const { return m_variant; }

private:
    // Whether it settles at this frame: one chance in the view's height
    // times the landing divisor over 558.
    bool Lands(const CCreatureVars& vars) const;

    uint32_t m_nextFrameTime = 0;
    uint8_t m_variant = 255;
    int8_t m_dx = 0, m_dy = 0;
};

} // namespace velmora
