#pragma once
// A 3D object of the graphics library inside the 2D interface: the drawable
// keeps the library's record, hides and shows it, places and turns it and
// tells where it stands on the screen; the library draws it in its 3D pass.

#include "2DLib/Drawable.h"
#include "2DLib/Rotation3D.h"

namespace velmora {

class CRDX2D_3DObject : public CDrawable {
public:
    CRDX2D_3DObject();
    ~CRDX2D_3DObject() override = default;
    CRDX2D_3DObject(const CRDX2D_3DObject&) = delete;
    CRDX2D_3DObject& operator=(const CRDX2D_3DObject&) = delete;

    std::string GetClassName() const override { return "CRDX2D_3DObject"; }
    bool Load(std::string, int) override { return false; }
    bool LoadExtra(std::string) override { return false; }
    void GetLocalRect(Rect& rect) const override;
    bool SetSize(int width, int height, int depth) override;
    bool SetSize(const Rect& rect) override;
    using CDrawable::Draw;
    void Draw(RenderTarget, Point3) override {}
    bool SetVisible(bool visible) override;

    virtual void Reset();
    // Where the object's centre is projected, less half the drawable's size:
    // the top-left corner of a drawable laid over it. Without a record, while
    // hidden or at depth 0, the drawable's own position.
    virtual void GetScreenPos(Vector3& pos) const;
    virtual bool SetWorldPos(float x, float y, float z);

    void SetObject(RdxObject* object) { m_object = object; }
    RdxObject* GetObject() const { return m_object; }
    void Rotate(float a, float b, float c);
    void PointAt(float x, float y, float z);

private:
    RdxObject* m_object = nullptr; // the library's, not owned
};

} // namespace velmora
