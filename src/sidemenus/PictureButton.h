#pragma once
// A button that is only a picture: a piece of a texture of the button's own
// size, drawn where the button stands. Windows lay it over their other
// controls as a mask, so that a control scrolled out of its area is covered
// by paper instead of showing over the window's edge.

#include "2DLib/KestrelButton.h"

namespace velmora {

class CPackedTexture;

class CPictureButton : public CKestrelButton {
public:
    CPictureButton();
    ~CPictureButton() override;

    std::string GetClassName() const override { return "CPictureButton"; }
    using CKestrelButton::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;

    // The texture (not owned) and the point of its sub-image whose piece of
    // the button's size is drawn.
    void SetPicture(const CPackedTexture* texture, int frame);
    void SetSource(Point3 source) { m_source = source; }
    const CPackedTexture* GetTexture() const { return m_texture; }
    Point3 GetSource() const { return m_source; }

private:
    const CPackedTexture* m_texture = nullptr;
    int m_frame = 0;
    Point3 m_source{};
};

} // namespace velmora
