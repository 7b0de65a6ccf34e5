/*
 * Draws a texture chosen by the button's display state beneath the button's own drawing, and makes
 * stretched copies of picture files. Each state's entry holds a texture, whether the button must
 * free it, and an anchor with alignments from which UpdateOffset derives the drawing offset.
 * Clearing, setting or loading a texture resets the whole entry, so set the alignment and anchor
 * afterwards. The stretch source and copy live apart from the entries and survive Reset.
 */
#include "2DLib/DirectTextureBtn.h"

#include "2DLib/ResStrings.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"

namespace velmora {

namespace {
// The message texts: a picture file that cannot be loaded, a texture that
// cannot be made.
constexpr int kTextCannotLoad = 21000;
constexpr int kTextCannotCreate = 21002;
} // namespace

CDirectTextureBtn::CDirectTextureBtn() : CKestrelButton("CDirectTextureBtn") { CDirectTextureBtn::Reset(); }

CDirectTextureBtn::~CDirectTextureBtn() {
    for (int s = 0; s < 4; ++s) ClearTexture(s);
    // Stretched copies are handed out; their source is the button's alone.
    if (m_stretchSource) rdx_FreeMemoryTexture(m_stretchSource);
}

void CDirectTextureBtn::Reset() {
    CKestrelButton::Reset();
    for (int s = 0; s < 4; ++s) ClearTexture(s);
}

bool CDirectTextureBtn::ClearTexture(int state) {
    if (!ValidState(state)) return false;
    Entry& e = m_entries[static_cast<size_t>(state)];
    // Only textures from LoadTexture are freed here; a handle given to SetTexture stays with
    // whoever made it.
    if (e.owned && e.texture) rdx_FreeMemoryTexture(e.texture);
    e = Entry{};
    return true;
}

bool CDirectTextureBtn::SetTexture(int state, int texture) {
    if (!ClearTexture(state)) return false;
    m_entries[static_cast<size_t>(state)].texture = texture;
    Invalidate();
    return true;
}

bool CDirectTextureBtn::LoadTexture(int state, const std::string& file, unsigned flags) {
    if (!ValidState(state)) return false;
    // The new picture is loaded before the old one is cleared, so a failed load leaves the entry
    // as it was.
    const int texture = LoadTextureFromArchive(file.c_str(), flags);
    if (!texture) return false;
    ClearTexture(state);
    Entry& e = m_entries[static_cast<size_t>(state)];
    e.texture = texture;
    e.owned = true;
    return true;
}

int CDirectTextureBtn::GetTexture(int state) const {
    return ValidState(state) ? m_entries[static_cast<size_t>(state)].texture : 0;
}

void CDirectTextureBtn::UpdateOffset(Entry& e) {
    RdxTextureInfo info{};
    // A missing texture counts as 0 by 0, which puts the offset on the anchor itself.
    if (!e.texture || !rdx_GetTextureInfo(e.texture, &info)) info.width = info.height = 0;
    // With the anchor at x 100 and a texture 40 wide, left gives 100, right 60 and centre 80; the
    // vertical alignments work the same way.
    e.offset.x = e.hAlign == kAlignLeft ? e.anchor.x
                 : e.hAlign == kAlignRight ? e.anchor.x - info.width
                                           : e.anchor.x - info.width / 2;
    e.offset.y = e.vAlign == kAlignTop ? e.anchor.y
                 : e.vAlign == kAlignBottom ? e.anchor.y - info.height
                                            : e.anchor.y - info.height / 2;
    e.offset.z = e.anchor.z;
}

bool CDirectTextureBtn::SetHAlign(int state, int align) {
    // The range test relies on the three horizontal values being consecutive; the vertical ones
    // have their own range, 4 to 6, and are refused here.
    if (!ValidState(state) || align < kAlignLeft || align > kAlignCentre) return false;
    Entry& e = m_entries[static_cast<size_t>(state)];
    e.hAlign = align;
    UpdateOffset(e);
    return true;
}

bool CDirectTextureBtn::SetVAlign(int state, int align) {
    if (!ValidState(state) || align < kAlignTop || align > kAlignMiddle) return false;
    Entry& e = m_entries[static_cast<size_t>(state)];
    e.vAlign = align;
    UpdateOffset(e);
    return true;
}

int CDirectTextureBtn::GetHAlign(int state) const {
    return ValidState(state) ? m_entries[static_cast<size_t>(state)].hAlign : -1;
}

int CDirectTextureBtn::GetVAlign(int state) const {
    return ValidState(state) ? m_entries[static_cast<size_t>(state)].vAlign : -1;
}

bool CDirectTextureBtn::SetAnchor(int state, int x, int y, int z) {
    if (!ValidState(state)) return false;
    Entry& e = m_entries[static_cast<size_t>(state)];
    e.anchor = {x, y, z};
    UpdateOffset(e);
    return true;
}

Point3 CDirectTextureBtn::GetAnchor(int state) const {
    // An index outside 0 to 3 falls back to state 0, as in GetTextureOffset and Draw.
    return m_entries[static_cast<size_t>(ValidState(state) ? state : 0)].anchor;
}

Point3 CDirectTextureBtn::GetTextureOffset(int state) const {
    return m_entries[static_cast<size_t>(ValidState(state) ? state : 0)].offset;
}

void CDirectTextureBtn::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    const int state = GetDisplayState();
    const Entry& e = m_entries[static_cast<size_t>(ValidState(state) ? state : 0)];
    RdxTextureInfo info{};
    if (e.texture && rdx_GetTextureInfo(e.texture, &info)) {
        Point3 pos;
        GetPos3(pos);
        const Point3 at = origin + pos + e.offset;
        // The library's drawing state is shared: each value is saved and put back in reverse
        // order, so that other drawing is not disturbed.
        const int oldDest = rdx_SetRenderDest(frame);
        const int oldSource = rdx_SetRenderSource(e.texture);
        const uint32_t oldColor = rdx_SetConstantColor(0xFFFFFFFF);
        rdx_DrawBitmapRect(0, 0, at.x, at.y, info.width, info.height);
        rdx_SetConstantColor(oldColor);
        rdx_SetRenderSource(oldSource);
        rdx_SetRenderDest(oldDest);
    }
    // Runs with or without a texture, and last, so the button's own drawing lands on top.
    CKestrelButton::Draw(frame, origin);
}

void CDirectTextureBtn::SetStretchSize(int width, int height) {
    m_stretchWidth = width;
    m_stretchHeight = height;
}

bool CDirectTextureBtn::LoadStretchSource(const std::string& file, unsigned flags) {
    if (m_stretchSource) rdx_FreeMemoryTexture(m_stretchSource);
    // A failed load stores 0, so the freed handle is not kept and the destructor cannot free it a
    // second time.
    m_stretchSource = rdx_LoadMemoryTexture(file.c_str(), flags);
    return m_stretchSource != 0;
}

void CDirectTextureBtn::Fail(int textNumber) {
    // The text stays for GetLastError until the next failure; success does not clear it.
    m_error = LoadResString(textNumber);
    rdx_MessageBox(m_error.c_str());
}

int CDirectTextureBtn::MakeStretchedTexture(const std::string& file, unsigned flags, int width, int height) {
    if (!LoadStretchSource(file, flags)) {
        Fail(kTextCannotLoad);
        return 0;
    }
    SetStretchSize(width, height);
    const int target = rdx_CreateMemoryTexture(width, height, flags);
    // m_stretchTarget changes only once the new texture exists, so after a failure
    // GetStretchedTexture still gives the earlier copy.
    if (!target) {
        Fail(kTextCannotCreate);
        return 0;
    }
    // An earlier copy is not freed: it was handed out and may be shown.
    m_stretchTarget = target;
    RdxTextureInfo source{};
    rdx_GetTextureInfo(m_stretchSource, &source);
    const int oldDest = rdx_SetRenderDest(m_stretchTarget);
    const int oldSource = rdx_SetRenderSource(m_stretchSource);
    const uint32_t oldColor = rdx_SetConstantColor(0xFFFFFFFF);
    rdx_StretchBitmapRect(0, 0, 0, 0, source.width, source.height, width, height);
    rdx_SetConstantColor(oldColor);
    rdx_SetRenderSource(oldSource);
    rdx_SetRenderDest(oldDest);
    return m_stretchTarget;
}

} // namespace velmora
