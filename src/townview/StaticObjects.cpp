/*
 * Draws ground pieces strip by strip and loads houses and mines into static tables, so objects of
 * one look share their data. Houses and mines first peek at their file's header values to pick a
 * table slot, and only then let the base loader fill it. A house slot is kind base + variant + 9
 * when mirrored + 18 per region style; GetKey and OnCommand take that number apart again with
 * remainders.
 */
#include "townview/StaticObjects.h"

#include "townview/RenderBuffer.h"
#include "townview/SpritePartTable.h"

#include <string>

namespace velmora {

std::array<CStdObjData, CWohnhaus::kLooks> CWohnhaus::s_Looks;
std::array<CStdObjData, 2> CMine::s_Facings;

void CStdObjGeneric::RenderStrip(CRenderBuffer& target, int x, int y, int s) {
    if (s < 0 || s >= int(m_Data.strips.size())) return;
    const SpriteFrame& r = m_Data.strips[size_t(s)];
    target.Draw(m_Data.mainTexture, m_Data.StripLeft(s, x), y - r.height, r.x, r.y, r.width, r.height);
}

int CWohnhaus::KindBase(int type) {
    switch (type) {
    case 42: return 0;
    case 80: return 3;
    case 81: return 6;
    default: return -1;
    }
}

void CWohnhaus::ClearLooks() {
    for (CStdObjData& d : s_Looks) d.Clear();
}

// Type 80, v 1, f 224 and region style 2 give 3 + 1 + 9 + 36 = 49. An unknown type counts as kind
// 0 and a v outside 0..2 as variant 0, so the look stays within 0..89.
void CWohnhaus::SetLook(int type, int v, int f) {
    const int base = KindBase(type);
    int look = (base < 0 ? 0 : base) + (v >= 0 && v <= 2 ? v : 0) + (f == 224 ? 9 : 0);
    uint32_t style = g_ObjectView.regionStyle;
    if (style >= uint32_t(kStyles) || s_Looks[size_t(look) + 18 * style].strips.empty()) style = 2;
    m_Look = uint8_t(look + 18 * int(style));
}

// The kind comes from the loaded type, so an empty slot, whose type is 0, gives 255. Look 49
// holding type 80 gives 49 % 9 - 3 = 1.
uint8_t CWohnhaus::GetKey() const {
    const int base = KindBase(s_Looks[m_Look].type);
    return base < 0 ? 255 : uint8_t(m_Look % 9 - base);
}

bool CWohnhaus::Load(const char* fileName) {
    int32_t type = 0;
    std::vector<int32_t> values;
    if (!ReadObjectHeader(fileName, type, values)) return false;
    const int base = KindBase(type);
    const std::string name = fileName;
    if (base < 0) return RefuseObjectFile(name, "it is no house");
    const int32_t variant = values.size() > 1 ? (values[1] & 0xFF) : 0;
    const int32_t style = values.size() >= 4 ? values[3] : 2;
    if (variant > 2 || style < 0 || style >= kStyles) return RefuseObjectFile(name, "its look is outside 0..89");
    m_Look = uint8_t(base + variant + (values.size() > 2 && values[2] == 224 ? 9 : 0) + 18 * style);
    return LoadObjectFile(fileName, s_Looks[m_Look]);
}

bool CWohnhaus::ReadChunk(ByteReader& cursor, CStdObjData& data) {
    const size_t start = cursor.Pos();
    const int32_t type = cursor.I32();
    if ((type == 3 || type == 4) && LoadFlameTable(type == 4, cursor, data.mainTexture)) return true;
    // A declined chunk must leave the cursor on its type again, since the caller steps over it
    // from there.
    cursor.Seek(start);
    return false;
}

void CWohnhaus::DrawStripBeforeWholeFog(int x, int y, int s) {
    // A house of the player's own, standing whole, is laid again through its
    // mask as it is drawn here: where the mask is full over all of the
    // strip, only the tracks, which may reach beyond it, are drawn now.
    const CStdObjData* d = GetSpriteSet();
    if (!d || IsFogged() || m_Build.Status() != 0 || !d->FogMaskCoversStrip(s)) return DrawStrip(x, y, s);
    DrawAnimationTracks(x, y, s, *d, Controllers());
}

void CWohnhaus::OnCommand(int value, int total, int x, int y, int flag) {
    if (flag) {
        const int variant = m_Look % 9 % 3;
        CStdObjData& own = s_Looks[m_Look];
        const CStdObjData& first = s_Looks[size_t(m_Look - variant)];
        // Later variants take the flame anchors of the kind's first look,
        // lifted by the difference in height; without one the house shows
        // no fire.
        if (!own.site && variant != 0 && first.site) {
            // The table goes into the shared look, so it is made once for all houses of that look.
            own.site = std::make_unique<CSpritePartTable>();
            own.site->CopyFrom(*first.site);
            own.site->SetOffset(first.site->OffsetX(),
                                int16_t(first.site->OffsetY() + (int(own.height) - int(first.height))));
        }
        if (value <= 44 && variant != 0) {
            // Invalidate measures the current look, so the old image's area must be reported
            // before m_Look changes.
            Invalidate(x, y);
            m_Look = uint8_t(m_Look - variant);
        }
    }
    CStdObjAnim::OnCommand(value, total, x, y, flag);
}

bool CMine::Load(const char* fileName) {
    int32_t type = 0;
    std::vector<int32_t> values;
    if (!ReadObjectHeader(fileName, type, values)) return false;
    // The facing picks the slot filled below. Without a second header value it is set from 0,
    // which gives facing 1.
    SetFacing(values.size() > 1 ? uint32_t(values[1]) : 0);
    return LoadObjectFile(fileName, s_Facings[m_Facing]);
}

} // namespace velmora
