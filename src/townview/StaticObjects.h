#pragma once
// Ground pieces and town furniture (CStdObjGeneric, one file each), the
// dwelling houses (CWohnhaus: three kinds, three variants, two facings, five
// region styles) and the mine with its two facings.

#include "townview/StdObjAnim.h"

#include <array>

namespace velmora {

class CStdObjGeneric : public CStdObj {
public:
    CStdObjData* GetSpriteSet() override { return &m_Data; }
    void RenderStrip(CRenderBuffer& target, int x, int y, int strip) override;

protected:
    CStdObjData m_Data;
};

class CWohnhaus : public CStdObjAnim {
public:
    static constexpr int kLooks = 90;
    static constexpr int kStyles = 5;

    CStdObjData* GetSpriteSet() override { return &s_Looks[m_Look]; }
    bool Load(const char* fileName) override;
    bool ReadChunk(ByteReader& cursor, CStdObjData& data) override;
    void OnCommand(int value, int total, int x, int y, int flag) override;
    void DrawStripBeforeWholeFog(int x, int y, int s) override;

    // The look of a house placed during a game: kind by type, variant v,
    // facing f (224 the mirrored house); a region style whose look was
    // never loaded falls back to style 2.
    void SetLook(int type, int v, int f);
    // The variant, 255 when the look is no house's.
    uint8_t GetKey() const;
    // 224 for the mirrored houses, else 32.
    uint8_t GetFacing() const { return m_Look % 18 > 8 ? 224 : 32; }
    uint8_t GetLook() const { return m_Look; }

    // 0, 3, 6 for the three kinds; -1 for other types.
    static int KindBase(int type);
    static CStdObjData& Look(int look) { return s_Looks[size_t(look)]; }
    static void ClearLooks();

private:
    uint8_t m_Look = 0;
    static std::array<CStdObjData, kLooks> s_Looks;
};

class CMine : public CStdObjAnim {
public:
    CStdObjData* GetSpriteSet() override { return &s_Facings[m_Facing]; }
    bool Load(const char* fileName) override;
    bool IsFogged() override { return false; }
    // From the low byte of a direction: 96 gives facing 0, anything else 1.
    void SetFacing(uint32_t param) { m_Facing = (param & 0xFF) == 96 ? 0 : 1; }
    uint8_t GetFacing() const { return m_Facing == 1 ? 160 : 96; }
    uint8_t GetFacingIndex() const { return m_Facing; }

    static CStdObjData& Facing(int f) { return s_Facings[size_t(f)]; }

private:
    uint8_t m_Facing = 0;
    static std::array<CStdObjData, 2> s_Facings;
};

} // namespace velmora
