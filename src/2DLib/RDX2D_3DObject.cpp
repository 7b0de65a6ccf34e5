/*
 * Ties a 2D drawable to a 3D object of the graphics library that it does not own. Calls that show,
 * place or turn the object pass through to the record given to SetObject and skip it while there
 * is none. GetScreenPos goes the other way and projects the object's view position onto the
 * screen.
 */
#include "2DLib/RDX2D_3DObject.h"

#include "2DLib/rdx2d/Rdx2d.h"

namespace velmora {

CRDX2D_3DObject::CRDX2D_3DObject() : CDrawable("CRDX2D_3DObject") { CRDX2D_3DObject::Reset(); }

void CRDX2D_3DObject::Reset() {
    CDrawable::Reset();
    m_object = nullptr;
}

void CRDX2D_3DObject::GetLocalRect(Rect& rect) const { rect = {0, 0, m_size.x, m_size.y}; }

bool CRDX2D_3DObject::SetSize(int width, int height, int depth) {
    m_size = {width, height, depth};
    return true;
}

bool CRDX2D_3DObject::SetSize(const Rect& rect) { return SetSize(rect.right, rect.bottom, 0); }

// Reaches only the object held now; one set later does not take over this visibility.
bool CRDX2D_3DObject::SetVisible(bool visible) {
    if (m_object) ShowObject(*m_object, visible);
    return CDrawable::SetVisible(visible);
}

void CRDX2D_3DObject::GetScreenPos(Vector3& pos) const {
    RdxProjectionData projection{};
    if (IsVisible() && m_object && m_object->view[2] != 0 && rdx_GetProjectionData(&projection)) {
        const float z = m_object->view[2];
        // With hScale 400, view x 1, depth 4, hCenter 320 and width 64 this gives 100 + 320 - 32 =
        // 388.
        pos.x = projection.hScale * m_object->view[0] / z + projection.hCenter - static_cast<float>(GetWidth() / 2);
        pos.y = projection.vScale * m_object->view[1] / z + projection.vCenter - static_cast<float>(GetHeight() / 2);
        pos.z = 0;
        return;
    }
    Point3 own;
    GetPos3(own);
    pos = {static_cast<float>(own.x), static_cast<float>(own.y), static_cast<float>(own.z)};
}

bool CRDX2D_3DObject::SetWorldPos(float x, float y, float z) {
    if (!m_object) return false;
    m_object->world[0] = x;
    m_object->world[1] = y;
    m_object->world[2] = z;
    return true;
}

void CRDX2D_3DObject::Rotate(float a, float b, float c) {
    if (m_object) RotateObject(*m_object, a, b, c);
}

void CRDX2D_3DObject::PointAt(float x, float y, float z) {
    if (m_object) PointObjectAt(*m_object, x, y, z);
}

} // namespace velmora
