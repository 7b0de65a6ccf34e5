#pragma once
// One trouble of the town on show (plague, siege, blockade, boycott,
// pirates, famine, fire, frozen harbour) as a small picture near the top
// right of the game screen, with a sentence as its tooltip. The town view
// makes eight of them, one per trouble, and shows each exactly while the
// shown town's situation word has its bit; the icon itself only knows its
// bit, its picture and its sentence.

#include "2DLib/Drawable.h"
#include "2DLib/PackedTexture/PackedTexture.h"

#include <cstdint>
#include <string>

namespace velmora {

class CTownStatusIcon : public CDrawable {
public:
    // The status of an icon that shows no trouble.
    static constexpr int32_t kNoStatus = -1;

    CTownStatusIcon();
    ~CTownStatusIcon() override;
    CTownStatusIcon(const CTownStatusIcon&) = delete;
    CTownStatusIcon& operator=(const CTownStatusIcon&) = delete;

    // The icon reads nothing of its own.
    bool Load(std::string file, int section) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    using CDrawable::GetToolTipText;
    std::string GetToolTipText() override;
    // The drawable's reset, no status and hidden.
    virtual void Reset();

    // Takes a situation bit; the icon is as large as its picture (0 x 0
    // without one).
    void SetStatus(int32_t status);
    int32_t GetStatus() const { return m_status; }
    // The texture and rectangle of the status's picture; false, and nothing
    // written, for another status or a town-status picture without that
    // sub-image.
    bool GetPicture(int* texture, FrameRect& rect) const;

    // The sub-image of the town-status picture that shows a status (-1 for
    // a status without one), and the status's sentence (empty for none).
    static int SubImageOf(int32_t status);
    static std::string ToolTipOf(int32_t status);
    // The sea chart hands over the resource id of its town-status picture
    // when it loads; the icons look the picture up each time, so a picture
    // released with the resource table is never drawn.
    static void SetPictureID(int id);
    static int GetPictureID();

private:
    int32_t m_status = kNoStatus;
};

} // namespace velmora
