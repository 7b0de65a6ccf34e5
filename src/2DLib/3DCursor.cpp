/*
 * Lets an object of the 3D graphics library act as a cursor drawable. SetObject attaches it, after
 * which turning, pointing and visibility calls pass to the library, while the base class keeps the
 * visible flag and the redraw area. Without an object these calls skip the library.
 */
#include "2DLib/3DCursor.h"

#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"

namespace velmora {

void C3DCursor::GetSize3(Point3& size) const {
    if (!IsVisible() || !m_object) {
        size = {};
        return;
    }
    const float z = m_object->view[2];
    RdxProjectionData projection{};
    if (z == 0 || !rdx_GetProjectionData(&projection)) {
        size = m_size;
        return;
    }
    // The diameter seen at that depth, a square.
    const int side = static_cast<int>(projection.hScale * 2 * m_object->radius / z);
    // With hScale 400, radius 3 and depth 12, the side is 400 * 2 * 3 / 12 = 200.
    size = {side, side, 0};
}

void C3DCursor::AddClipRect(Point3 origin) {
    // The library may draw the object anywhere: every frame redraws it all.
    m_updateRect = {0, 0, g_ScreenWidth, g_ScreenHeight};
    CDrawable::AddClipRect(origin);
}

bool C3DCursor::SetVisible(bool visible) {
    if (m_object) ShowObject(*m_object, visible);
    return CDrawable::SetVisible(visible);
}

void C3DCursor::SetObject(RdxObject* object) {
    if (object) object->flags = kRdxObjectCursor;
    m_object = object;
}

void C3DCursor::Rotate(float a, float b, float c) {
    if (m_object) RotateObject(*m_object, a, b, c);
}

void C3DCursor::PointAt(int x, int y, int z) {
    if (m_object) PointObjectAt(*m_object, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

} // namespace velmora
