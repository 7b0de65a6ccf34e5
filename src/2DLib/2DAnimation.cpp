/*
 * Builds an animation from a script section and draws whichever of its sequences the timer
 * currently points at. Loading fills a table of sequences, each a list of texture pieces, and sets
 * up one timer; sizing, drawing and redraw checks then all derive the current sequence from that
 * timer. Drawing records the index it showed, and the clip pass compares that record with the
 * current index to decide on a redraw. Pieces hold texture ids, not pointers, so textures are
 * looked up again at each use.
 */
#include "2DLib/2DAnimation.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/ScriptText.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <cstdio>
#include <cstring>

namespace velmora {

namespace {
// The colours of a missing picture's outline: light on the left and top,
// dark on the right and bottom.
constexpr uint32_t kOutlineLight = 0xFFAAAAAA;
constexpr uint32_t kOutlineDark = 0xFF000000;
} // namespace

C2DAnimation::C2DAnimation() : CDrawable("C2DAnimation") { Clear(); }

// The last drawn index goes back to -1, which the current sequence can never equal, so the next
// clip pass asks for a redraw.
void C2DAnimation::Clear() {
    Reset();
    m_sequences.clear();
    m_timer.Reset();
    m_lastDrawn = -1;
    Enable(false);
    SetTag(-1);
}

// On any failure the animation ends up cleared and hidden, even if sequences had already been read
// when the timer settings were rejected.
bool C2DAnimation::Load(std::string file, int section) {
    Clear();
    bool valid = section >= 0;
    char name[32];
    std::snprintf(name, sizeof name, "ANIM%d", section);
    int count = valid ? g_ScriptCache.GetInt(name, "Count", -1, file) : -1;
    if (count < 0 || count > kMaxSequences) valid = false;

    if (valid) {
        m_sequences.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            char key[32];
            std::snprintf(key, sizeof key, "FrameCount%d", i);
            int pieces = g_ScriptCache.GetInt(name, key, 0, file);
            // A skipped sequence stays in the table as an empty entry, so later ones keep the
            // numbers the script gave them.
            if (pieces <= 0) continue;
            if (pieces > kMaxPieces) pieces = kMaxPieces;
            std::snprintf(key, sizeof key, "Frame%d", i);
            std::string text = g_ScriptCache.GetString(name, key, "0 0 0 0 0 0 0 0", file).substr(0, 8191);
            auto& seq = m_sequences[static_cast<size_t>(i)];
            size_t pos = 0;
            // The declared count is only an upper limit: reading also stops where the text ends,
            // and blank stretches between commas are not counted.
            while (static_cast<int>(seq.size()) < pieces && pos < text.size()) {
                size_t comma = text.find(',', pos);
                if (comma == std::string::npos) comma = text.size();
                std::string pieceText = text.substr(pos, comma - pos);
                pos = comma + 1;
                if (pieceText.find_first_not_of(" \t") == std::string::npos) continue;
                Piece p;
                // The fifth and eighth numbers are read past. "12 3 10 20 0 64 32 0" gives texture
                // 12, frame 3, at 10,20 with size 64 x 32. A piece cut short keeps its initial
                // values for the rest.
                std::sscanf(pieceText.c_str(), "%d %d %d %d %*d %d %d %*d", &p.textureId, &p.frame, &p.rect.x,
                            &p.rect.y, &p.rect.width, &p.rect.height);
                seq.push_back(p);
            }
        }
        // The timer count only has to be there: an animation has one timer.
        int timerCount = g_ScriptCache.GetInt(name, "TimerCount", -1, file);
        std::string timers = g_ScriptCache.GetString(name, "Timers", "1", file);
        std::string timerIds = g_ScriptCache.GetString(name, "TimerIDs", "0", file);
        int timerId = 0;
        if (timerCount == -1 || timers.empty() || timerIds.empty() || std::sscanf(timerIds.c_str(), "%d", &timerId) != 1)
            valid = false;
        else
            valid = m_timer.Load(FirstWord(timers), timerId);
    }

    int x = 1, y = 1;
    std::string pos = g_ScriptCache.GetString(name, "Pos", "0 0", file);
    std::sscanf(pos.c_str(), "%d %d", &x, &y);
    SetOffset3(Point3{x, y, 0});

    if (valid) {
        SetTag(section);
        LoadSounds(file, name);
        LoadToolTips(file, name);
        SetVisible(true);
    } else {
        Clear();
        SetVisible(false);
    }
    return valid;
}

void C2DAnimation::Start(bool run, bool loop) { m_timer.Start(run, loop, -1.0f); }

int C2DAnimation::GetCurrentSequence() const {
    int count = GetSequenceCount();
    if (count < 2) return 0;
    int next = 1;
    float percent = 0.0f;
    m_timer.GetCurrent(next, percent);
    int keys = static_cast<int>(m_timer.GetKeyCount());
    if (keys == 0) keys = 1;
    // Scales the timer's key number to the table, rounding down. With 8 sequences and 4 keys, key
    // 3 gives index 6; while the timer runs and is less than halfway to that key, 5 is shown
    // instead.
    int index = static_cast<int>(static_cast<float>(next) * static_cast<float>(count) / static_cast<float>(keys));
    if (m_timer.IsRunning() && percent < 50.0f) --index;
    // A timer with more keys than sequences (or too few keys) gives indices
    // outside the table: show the nearest sequence instead.
    if (index < 0) index = 0;
    if (index >= count) index = count - 1;
    return index;
}

int C2DAnimation::GetPieceCount(int sequence) const {
    if (sequence < 0 || sequence >= GetSequenceCount()) return 0;
    return static_cast<int>(m_sequences[static_cast<size_t>(sequence)].size());
}

// An invalid sequence has a piece count of 0, so the one range test rejects it too. The pointer
// leads into the table and lasts only until the table is next loaded, cleared or copied over.
const C2DAnimation::Piece* C2DAnimation::GetPieceData(int sequence, int piece) const {
    if (piece < 0 || piece >= GetPieceCount(sequence)) return nullptr;
    return &m_sequences[static_cast<size_t>(sequence)][static_cast<size_t>(piece)];
}

// The frame number is written even when the texture lookup finds nothing, but stays untouched when
// the piece itself does not exist.
CPackedTexture* C2DAnimation::GetPiece(int sequence, int piece, int& frame) const {
    const Piece* p = GetPieceData(sequence, piece);
    if (!p) return nullptr;
    frame = p->frame;
    return g_ResourceTable.FindByID(p->textureId);
}

// Only ever enlarges the size passed in, so the caller must zero it first. A piece at x 10 with
// width 64 needs a width of 74, since the extent is measured from the animation's origin.
bool C2DAnimation::GetSequenceExtent(int sequence, Point3& size) const {
    if (sequence < 0 || sequence >= GetSequenceCount()) return false;
    for (const auto& p : m_sequences[static_cast<size_t>(sequence)]) {
        if (size.x < p.rect.x + p.rect.width) size.x = p.rect.x + p.rect.width;
        if (size.y < p.rect.y + p.rect.height) size.y = p.rect.y + p.rect.height;
    }
    return true;
}

void C2DAnimation::GetSize3(Point3& size) const {
    size = Point3{};
    if (m_sequences.empty()) return;
    GetSequenceExtent(GetCurrentSequence(), size);
}

void C2DAnimation::Draw(RenderTarget frame, Point3 origin) {
    if (m_sequences.empty() || !IsVisible()) return;
    Point3 pos;
    GetPos3(pos);
    origin = origin + pos;
    int index = GetCurrentSequence();
    int oldDest = rdx_SetRenderDest(frame);
    uint32_t oldColor = rdx_SetConstantColor(0xFFFFFFFF);
    bool sourceSet = false;
    int oldSource = 0;
    for (const auto& p : m_sequences[static_cast<size_t>(index)]) {
        int texture = 0;
        FrameRect r;
        int left = origin.x + p.rect.x, top = origin.y + p.rect.y;
        if (g_ResourceTable.GetFrame(p.textureId, p.frame, &texture, r) && texture) {
            int previous = rdx_SetRenderSource(texture);
            // Only the first switch returns the caller's source; later ones return textures set by
            // this loop, so just the first is kept for restoring.
            if (!sourceSet) {
                oldSource = previous;
                sourceSet = true;
            }
            rdx_DrawBitmapRect(r.x, r.y, left, top, p.rect.width, p.rect.height);
            continue;
        }
        // A picture the table lacks shows as its outline, never as nothing.
        int oldBlend = rdx_SetBlendMode(1);
        // The far edges are inclusive: a piece at 10 with width 64 ends at pixel 73.
        int right = left + p.rect.width - 1, bottom = top + p.rect.height - 1;
        rdx_SetConstantColor(kOutlineLight);
        DrawScreenLine(left, top, left, bottom);
        rdx_SetConstantColor(kOutlineDark);
        DrawScreenLine(right, top, right, bottom);
        rdx_SetConstantColor(kOutlineLight);
        DrawScreenLine(left, top, right, top);
        rdx_SetConstantColor(kOutlineDark);
        DrawScreenLine(left, bottom, right, bottom);
        // Back to white, so that the pieces after an outline are not drawn with its dark colour.
        rdx_SetConstantColor(0xFFFFFFFF);
        rdx_SetBlendMode(oldBlend);
    }
    if (sourceSet) rdx_SetRenderSource(oldSource);
    rdx_SetConstantColor(oldColor);
    rdx_SetRenderDest(oldDest);
    m_lastDrawn = index;
}

void C2DAnimation::AddClipRect(Point3 origin) {
    // A running animation asks for a redraw exactly when its picture changes.
    if (GetCurrentSequence() != m_lastDrawn) Invalidate();
    CDrawable::AddClipRect(origin);
}

void C2DAnimation::CopyTo(C2DAnimation& target) const {
    CDrawable::CopyTo(target);
    m_timer.CopyTo(target.m_timer);
    target.m_sequences = m_sequences;
    target.m_lastDrawn = m_lastDrawn;
}

} // namespace velmora
