#include "parchments/TownStatusIcon.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "common/Cp1252.h"

#include <array>
#include <string_view>

namespace velmora {

namespace {

// Each trouble: its bit of the town's situation word, its sub-image of the
// town-status picture and its sentence. Four sentences end without a full
// stop, as the town hall writes them.
struct TownTrouble {
    int32_t status;
    int subImage;
    std::string_view toolTip;
};
constexpr std::array<TownTrouble, 8> kTownTroubles = {{
    {0x8, 10, "Hay una epidemia de peste en la ciudad."_cp},
    {0x10, 8, "La ciudad está siendo asediada."_cp},
    {0x200, 12, "El puerto está bloqueado"_cp},
    {0x400, 13, "La ciudad está sufriendo un boicot"_cp},
    {0x800, 9, "La ciudad está siendo atacada por piratas."_cp},
    {0x1000, 6, "Hay hambruna en la ciudad"_cp},
    {0x8000, 11, "Hay un incendio en la ciudad."_cp},
    {0x4000000, 14, "Las aguas del puerto están completamente heladas"_cp},
}};

const TownTrouble* TroubleOf(int32_t status) {
    for (const TownTrouble& t : kTownTroubles)
        if (t.status == status) return &t;
    return nullptr;
}

int g_TownStatusPictureID = 0;

} // namespace

CTownStatusIcon::CTownStatusIcon() { Reset(); }

CTownStatusIcon::~CTownStatusIcon() = default;

bool CTownStatusIcon::Load(std::string, int) { return true; }

void CTownStatusIcon::Reset() {
    CDrawable::Reset();
    m_status = kNoStatus;
    SetVisible(false);
}

int CTownStatusIcon::SubImageOf(int32_t status) {
    const TownTrouble* t = TroubleOf(status);
    return t ? t->subImage : -1;
}

std::string CTownStatusIcon::ToolTipOf(int32_t status) {
    const TownTrouble* t = TroubleOf(status);
    return t ? std::string(t->toolTip) : std::string();
}

void CTownStatusIcon::SetPictureID(int id) { g_TownStatusPictureID = id; }

int CTownStatusIcon::GetPictureID() { return g_TownStatusPictureID; }

bool CTownStatusIcon::GetPicture(int* texture, FrameRect& rect) const {
    const int sub = SubImageOf(m_status);
    const CPackedTexture* picture = g_ResourceTable.FindByID(g_TownStatusPictureID);
    if (sub < 0 || !picture) return false;
    // GetFrame writes nothing for a sub-image the picture lacks.
    return picture->GetFrame(sub, texture, rect);
}

void CTownStatusIcon::SetStatus(int32_t status) {
    m_status = status;
    int texture = 0;
    FrameRect rect;
    // Without its picture the icon takes no room and draws nothing.
    if (!GetPicture(&texture, rect)) rect = {};
    CDrawable::SetSize(rect.width, rect.height, 0);
}

std::string CTownStatusIcon::GetToolTipText() { return ToolTipOf(m_status); }

void CTownStatusIcon::Draw(RenderTarget frame, Point3) {
    if (!IsVisible()) return;
    int texture = 0;
    FrameRect rect;
    if (!GetPicture(&texture, rect) || texture == 0) return;
    // The icons stand on the screen itself: the origin handed down is not
    // added.
    Point3 pos;
    GetPos3(pos);
    const int oldDest = rdx_SetRenderDest(frame);
    const uint32_t oldColour = rdx_SetConstantColor(0xFFFFFFFF);
    rdx_SetRenderSource(texture);
    rdx_DrawBitmapRect(rect.x, rect.y, pos.x, pos.y, rect.width, rect.height);
    rdx_SetConstantColor(oldColour);
    rdx_SetRenderDest(oldDest);
}

} // namespace velmora
