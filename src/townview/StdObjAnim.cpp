/*
 * Draws and animates buildings strip by strip, asking m_Build first: a strip it handles skips the
 * static picture and the animation tracks. AllocTimer has to run before any track can move,
 * because it makes the controllers that Animate advances and that DrawStrip and Invalidate read.
 * The sprite set behind all this comes from GetSpriteSet, which CStdObjVariant answers with an
 * index into its variant list; without a set the tracks are skipped.
 */
#include "townview/StdObjAnim.h"

#include "2DLib/rdx2d/Rdx2d.h"
#include "townview/AnimControllers.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"

namespace velmora {

namespace {
// Gives every track the controller its first sequence's parameter count
// asks for; an empty track or another count stands still.
void FillTrackControllers(const CStdObjData& data, std::vector<std::unique_ptr<IAnimController>>& owned,
                          std::vector<IAnimController*>& controllers) {
    for (size_t i = 0; i < data.tracks.size() && i < controllers.size(); ++i) {
        if (data.tracks[i].empty()) continue;
        // Only the first sequence is asked, so one controller serves all sequences of its track.
        auto c = MakeAnimController(data.tracks[i][0]->Parameters().size());
        if (!c) continue;
        // Slot i belongs to track i, while the owning list has no gaps, so the two lists can't be
        // indexed alike.
        controllers[i] = c.get();
        owned.push_back(std::move(c));
    }
}
} // namespace

CStdObjAnim::~CStdObjAnim() = default;

void CStdObjAnim::DrawStrip(int x, int y, int s) {
    // The constant colour is the library's shared state, so it is put back even when m_Build drew
    // the strip.
    const uint32_t old = rdx_GetConstantColor();
    if (IsFogged()) rdx_SetConstantColor(kFogColour);
    if (!m_Build.DrawStrip(*this, x, y, s)) {
        CStdObj::DrawStrip(x, y, s);
        if (const CStdObjData* d = GetSpriteSet()) DrawAnimationTracks(x, y, s, *d, m_Controllers);
    }
    rdx_SetConstantColor(old);
}

void CStdObjAnim::DrawFogStrip(int x, int y, int s) {
    const CStdObjData* d = GetSpriteSet();
    // Leaves before the colour is touched, so there is nothing to restore here.
    if (!d || !d->fogTexture) return;
    const uint32_t old = rdx_GetConstantColor();
    if (IsFogged()) rdx_SetConstantColor(kFogColour);
    if (!m_Build.DrawFogStrip(*this, x, y, s)) CStdObj::DrawFogStrip(x, y, s);
    rdx_SetConstantColor(old);
}

void CStdObjAnim::Invalidate(int x, int y) {
    CStdObj::Invalidate(x, y);
    const CStdObjData* d = GetSpriteSet();
    if (!d || m_Controllers.empty()) return;
    const int anchor = d->footprintLeft - 1;
    for (size_t i = 0; i < std::min(m_Controllers.size(), d->tracks.size()); ++i) {
        const IAnimController* c = m_Controllers[i];
        if (!c) continue;
        // The track state holds more than the sequence number; the mask keeps only that, and a
        // number past the track's sequences is skipped.
        const size_t s = c->TrackState() & kTrackSequenceMask;
        if (s < d->tracks[i].size())
            CSpritePartTable::InvalidateSequenceFrame(x, y, anchor, *d, *d->tracks[i][s], c->CurrentFrame());
    }
}

void CStdObjAnim::Animate(int x, int y, int s) {
    // A running building is heard; the view picks the nearest ones.
    if (AnimateTracks(x, y, s))
        if (auto* view = FindWindow<CLightningView>()) view->RequestBuildingSound(x, y, GetType());
}

bool CStdObjAnim::AnimateTracks(int x, int y, int s) {
    // While m_Build handles the strip the tracks rest, and the false result also keeps Animate
    // from asking for a sound.
    if (m_Build.Animate(*this, x, y, s)) return false;
    const CStdObjData* d = GetSpriteSet();
    if (!d || s < 0 || s >= int(d->strips.size())) return false;
    const bool run = IsAnimationOn();
    // Called even with animation off; the run flag tells the tracks so.
    RunAnimationTracks(x, y, d->strips[size_t(s)], *d, m_Controllers, run);
    return run;
}

int CStdObjAnim::GetSiteFrame(SiteFrameInfo* out) {
    const CStdObjData* d = GetSpriteSet();
    return d ? d->GetSiteFrame(out) : 0;
}

void CStdObjAnim::OnCommand(int value, int total, int x, int y, int flag) {
    m_Build.Apply(*this, value, total, x, y, flag);
}

void CStdObjAnim::AllocTimer(CStdObjData* data) {
    m_Owned.clear();
    m_Controllers.clear();
    if (!data) return;
    // Starts with null in every slot, so a track that gets no controller stands still.
    m_Controllers.assign(data->tracks.size(), nullptr);
    FillTrackControllers(*data, m_Owned, m_Controllers);
}

void CStdObjAnim::FreeTimer(CStdObjData*) {
    // The plain pointers go first, so none outlives the controller it points to.
    m_Controllers.clear();
    while (!m_Owned.empty()) m_Owned.pop_back(); // last track first
}

bool CStdObjAnim::IsAnimationOn() { return g_ObjectView.animateObjects != 0; }

bool CStdObjAnim::IsFogged() {
    return g_ObjectView.fogMode != 0 && g_ObjectView.drawCellOwner != g_ObjectView.localPlayer;
}

CStdObjData* CStdObjVariant::GetSpriteSet() {
    VariantList& list = GetVariantList();
    // Null before a look is chosen, and also when the list has since become shorter than the
    // index.
    return m_Variant != kNoVariant && m_Variant < list.size() ? list[m_Variant].get() : nullptr;
}

void CStdObjVariant::Init(uint32_t param) {
    const size_t count = GetVariantList().size();
    // With 4 looks, parameter 10 gives 10 % 3 + 1 = 2, so the result runs from 1 to 3. The count
    // test also keeps the divisor above zero.
    if (param < g_ObjectView.tileArea && count > 1)
        m_Variant = uint8_t(param % (count - 1) + 1);
    else
        m_Variant = 0;
}

bool CStdObjVariant::Load(const char* fileName) {
    int32_t type = 0;
    std::vector<int32_t> values;
    if (!ReadObjectHeader(fileName, type, values)) return false;
    VariantList& list = GetVariantList();
    if (values.size() > 2 && values[2] != 0) {
        // Stops at 255 entries, so the highest index is 254 and never meets kNoVariant.
        if (list.size() >= kNoVariant) return RefuseObjectFile(fileName, "its class has no room for another look");
        // Another look loaded into an empty list makes two entries: slot 0 stays reserved for the
        // base look and this one takes slot 1.
        list.resize(std::max<size_t>(list.size() + 1, 2));
        for (auto& e : list)
            if (!e) e = std::make_unique<CStdObjData>();
        m_Variant = uint8_t(list.size() - 1);
    } else {
        m_Variant = 0;
        if (list.empty()) list.push_back(std::make_unique<CStdObjData>());
    }
    return LoadObjectFile(fileName, *list[m_Variant]);
}

void CStdObjVariant::ReleaseData() {
    if (CStdObjData* d = GetSpriteSet()) d->Clear();
    VariantList& list = GetVariantList();
    // One entry with a non-zero index keeps the whole list, as other looks may still be in use.
    for (const auto& e : list)
        if (e && e->index != 0) return;
    list.clear();
}

} // namespace velmora
