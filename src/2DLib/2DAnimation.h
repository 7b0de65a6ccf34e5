#pragma once
// The drawable that shows a timed sequence of pictures: sequences of pieces
// cut from packed textures, the one to show picked by a frame timer on the
// game clock. Buttons, tickers, markers and screens use it for everything
// that moves.

#include "2DLib/Drawable.h"
#include "2DLib/FrameTimer.h"
#include "2DLib/PackedTexture/PackedTexture.h"

#include <string>
#include <vector>

namespace velmora {

class C2DAnimation : public CDrawable {
public:
    struct Piece {
        int textureId = 0;
        int frame = 0;
        FrameRect rect; // in the animation's coordinates
    };

    C2DAnimation();
    ~C2DAnimation() override = default;
    C2DAnimation(const C2DAnimation&) = default;
    C2DAnimation& operator=(const C2DAnimation&) = default;

    std::string GetClassName() const override { return "C2DAnimation"; }
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    void HandleMouseEvent(Point3, int) override {}
    int OnKeyDown(int, int, int) override { return 0; }
    void GetSize3(Point3& size) const override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void AddClipRect(Point3 origin) override;

    void Clear();
    void Start(bool run, bool loop);
    bool IsRunning() const { return m_timer.IsRunning(); }
    int GetCurrentSequence() const;
    int GetSequenceCount() const { return static_cast<int>(m_sequences.size()); }
    int GetPieceCount(int sequence) const;
    // The packed texture of a piece (null when the table lacks it) and its frame.
    CPackedTexture* GetPiece(int sequence, int piece, int& frame) const;
    const Piece* GetPieceData(int sequence, int piece) const;
    bool GetSequenceExtent(int sequence, Point3& size) const;
    void CopyTo(C2DAnimation& target) const;
    CFrameTimer& GetTimer() { return m_timer; }
    int GetLastDrawn() const { return m_lastDrawn; }

    // The most sequences, and pieces of a sequence, a section may declare.
    static constexpr int kMaxSequences = 4096;
    static constexpr int kMaxPieces = 1024;

private:
    std::vector<std::vector<Piece>> m_sequences;
    // The timing rule asks the timer, which remembers its last segment.
    mutable CFrameTimer m_timer;
    int m_lastDrawn = -1;
};

} // namespace velmora
