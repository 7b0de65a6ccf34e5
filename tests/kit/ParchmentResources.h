#pragma once
// What the pixel tests of parchments draw with: the data set's parchment
// pictures and background and, where asked for, the shared buttons, with
// the whole screen as the parchments' view area; all let go when it goes.
// Declare it after the data-set screen and before the parchments it draws,
// so that they are gone before their pictures are.

#include "2DLib/rdx2d/Rdx2d.h"
#include "kit/GraphicsLibrary.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogBG.h"
#include "parchments/DialogParchment.h"
#include "parchments/ParchmentBase.h"
#include "parchments/ParchmentPainter.h"

namespace velmora::test {

class ParchmentResources {
public:
    ParchmentResources() = default;
    ParchmentResources(const ParchmentResources&) = delete;
    ParchmentResources& operator=(const ParchmentResources&) = delete;
    ~ParchmentResources() {
        if (m_buttons) SharedButtonTemplates().Clear();
        if (m_loaded) CParchmentBase::FreeResources();
    }

    // False when the pictures or the buttons cannot be had.
    bool Load(int width, int height, bool buttons = true) {
        m_loaded = CParchmentBase::LoadResources();
        if (!m_loaded) return false;
        CDialogBG::LoadBackground(CParchmentBase::kScript, 0);
        if (buttons && !(m_buttons = SharedButtonTemplates().Load())) return false;
        CDialogParchment::SetViewArea(Rect{0, 0, width, height});
        return true;
    }

private:
    bool m_loaded = false, m_buttons = false;
};

// The back buffer as the stand-in screen under the parchments: clipped to
// the whole screen and filled with sea, the constant colour white again.
inline void FillWithSea(int width, int height) {
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetClipRect(0, 0, width, height);
    rdx_SetConstantColor(kSea);
    rdx_FillSolidRect(0, 0, width, height);
    rdx_SetConstantColor(kOpaqueWhite);
}

} // namespace velmora::test
