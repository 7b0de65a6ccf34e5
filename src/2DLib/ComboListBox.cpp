#include "2DLib/ComboListBox.h"

namespace velmora {

CComboListBox::CComboListBox() : CKestrelListBox("CComboListBox") { Reset(); }

CComboListBox::CComboListBox(const char* className) : CKestrelListBox(className) { Reset(); }

CComboListBox::~CComboListBox() { Reset(); }

void CComboListBox::Reset() {
    CKestrelListBox::Reset();
    m_frame.Reset();
    m_frame.SetFillColor(CFilledRect::kFillTexture1);
    m_frame.SetFrameThickness(2);
    m_frame.SetFrameWordAt(0, 0x2222); // black on all four edges
}

bool CComboListBox::Load(std::string file, int section) {
    const bool loaded = CKestrelListBox::Load(std::move(file), section);
    if (loaded) AttachChild(&m_frame);
    return loaded;
}

bool CComboListBox::SetSize3(Point3 size) {
    m_frame.SetSize3(size);
    return CKestrelListBox::SetSize3(size);
}

bool CComboListBox::SetPos3(Point3 pos) {
    m_frame.SetPos3(pos);
    CKestrelListBox::SetPos3(pos);
    return true;
}

void CComboListBox::DrawBackground(RenderTarget frame, Point3 origin) {
    // The frame stands where the list stands: it is drawn from the list's
    // origin, its own place already being the list's.
    if (GetAttachedChild() == &m_frame) m_frame.Draw(frame, origin);
    else CKestrelListBox::DrawBackground(frame, origin);
}

} // namespace velmora
