#pragma once
// A 3D object of the graphics library shown as a pointer or marker: the
// library draws it in its 3D pass; the drawable turns it, points it and
// redraws the whole screen with it. Only a class that says how it loads can
// be made.

#include "2DLib/Drawable.h"
#include "2DLib/Rotation3D.h"

namespace velmora {

class C3DCursor : public CDrawable {
public:
    C3DCursor() : CDrawable("C3DCursor") {}
    ~C3DCursor() override = default;
    C3DCursor(const C3DCursor&) = delete;
    C3DCursor& operator=(const C3DCursor&) = delete;

    std::string GetClassName() const override { return "C3DCursor"; }
    bool Load(std::string file, int section) override = 0;
    bool LoadExtra(std::string text) override = 0;
    void HandleMouseEvent(Point3, int) override {}
    int OnKeyDown(int, int, int) override { return 0; }
    // The object's size on the screen: (0, 0, 0) while hidden or without a
    // record; at depth 0 the stored size.
    void GetSize3(Point3& size) const override;
    bool SetSize3(Point3) override { return true; }
    // The library places the object: there is no position to tell or set.
    void GetPos3(Point3&) const override {}
    bool SetPos3(Point3) override { return true; }
    using CDrawable::Draw;
    void Draw(RenderTarget, Point3) override {}
    void AddClipRect(Point3 origin) override;
    bool SetVisible(bool visible) override;

    // A record becomes the cursor's object, its flags the cursor mark alone
    // (axis order 0, shown).
    void SetObject(RdxObject* object);
    void ClearObject() { m_object = nullptr; }
    RdxObject* GetObject() const { return m_object; }
    void Rotate(float a, float b, float c);
    void PointAt(int x, int y, int z);

private:
    RdxObject* m_object = nullptr; // the library's, not owned
};

} // namespace velmora
