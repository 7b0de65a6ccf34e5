#pragma once
// The picture of a building's inside that hangs over the town view while
// the building's side menu is open. One panel serves every building: it
// holds one picture set per interior (the set number is the building's),
// each with a background picture and a few small animations that the
// menus start, chain and stop. A menu that shows text over the picture
// lays a paper cover on it: below the cover line the picture is washed
// with paper so that the text reads, with a soft edge above the line.
//
// The panel hangs on two chains from the town view's top edge and sits in
// a carved frame of eight pieces.

#include "2DLib/Drawable.h"
#include "ui/WindowRegistry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CPackedTexture;

class CInteriorPanel : public CDrawable {
public:
    static constexpr const char* kScript = "./scripts/animation.ini";
    // The texture list of the pictures in that script.
    static constexpr int kResourceList = 36000;
    static constexpr int kWidth = 451;
    static constexpr int kHeight = 537;
    // The picture area lies this far inside the panel's top-left corner.
    static constexpr int kInset = 12;
    static constexpr int kPictureWidth = 425;
    static constexpr int kPictureHeight = 510;
    // The cover's paper over the picture, and the rows of its soft edge.
    static constexpr uint32_t kCoverAlpha = 0xA0;
    static constexpr int kCoverFade = 160;
    // The frame's pieces: corners, then the top and bottom edges, then the
    // right and left ones, laid this many times along the picture.
    static constexpr int kFramePieces = 8;
    static constexpr int kFrameAcross = 17;
    static constexpr int kFrameDown = 34;

    CInteriorPanel();
    ~CInteriorPanel() override;

    std::string GetClassName() const override { return "CInteriorPanel"; }
    // Reads the sets and their animations from the script (the section
    // number has no effect) and loads the script's pictures. True.
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    int OnKeyDown(int, int, int) override { return 0; }
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    // The panel's whole area joins the clip region once per frame, where it
    // draws: in the screen's pixels, as the town view it hangs over.
    void AddClipRect(Point3) override { AddWholeAreaClipRect(Point3{}); }

    // Centres the picture area in the town view's area, takes the cover off
    // and forgets the hole; the panel does not show yet.
    void Open();
    void Close();
    // Chooses a building's set, takes the cover off and shows the panel.
    void SelectSet(int set);
    void StartAnimation(int animation, bool pingPong);
    void StopAnimation(int animation);
    void StopAfterLoop(int animation);
    // Every animation of the current set.
    void StopAllAnimations();
    // When `animation` ends its cycle, `next` starts and it stops.
    void ChainAnimation(int animation, int next);
    // Lays the cover on the picture below the cover line.
    void ShowCover();
    // The rows of the picture left clear above the cover.
    void SetCoverOffset(uint16_t rows);
    // The part of the picture left out (picture pixels) so that a portrait
    // shows through; Open empties it.
    void SetHole(const Rect& hole) { m_hole = hole; }
    // The panel's place for a town view at `view`.
    static Point3 PlaceFor(const Rect& view);
    // Draws a picture's first frame at (x, y); with a hole (left, top,
    // right, bottom in picture pixels) only the four strips around it, so an
    // animation inside the hole is not drawn over.
    static void DrawFramedPicture(const CPackedTexture* picture, const Rect& hole, int x, int y);

    // The options' detail level 0..3: animations show from 2 on and step
    // at 3, or at 2 while the picture is uncovered; -1 follows the game's
    // options.
    void SetDetailLevel(int details) { m_details = details; }
    // The columns of the two chains from the town view's top edge down to
    // the panel.
    Rect LeftChainStrip() const;
    Rect RightChainStrip() const;

    bool IsAnimationRunning(int animation) const;
    int GetAnimationFrame(int animation) const;
    bool IsAnimationForward(int animation) const;
    int GetCurrentSet() const { return m_set; }
    int GetSetCount() const { return static_cast<int>(m_sets.size()); }
    uint16_t GetCoverOffset() const { return m_coverOffset; }
    bool IsUncovered() const { return m_uncovered != 0; }
    // Frees the script's pictures; the panel keeps its sets.
    void ReleaseTextures();

private:
    struct Animation {
        int texture = 0;  // resource id
        int x = 0, y = 0, width = 0, height = 0;
        int32_t cycleMs = 0;
        int32_t frames = 0;
        int32_t frame = 0;
        uint32_t start = 0;
        int32_t chained = -1;
        bool running = false;
        bool stopAfterCycle = false;
        bool pingPong = false;
        bool forward = true;
        // A cycle shorter than its frames, or no frames: never stepped or drawn.
        bool refused = false;
    };
    struct Set {
        int background = 0;  // resource id
        std::vector<Animation> animations;
    };

    Animation* Anim(int animation);
    const Animation* Anim(int animation) const;
    Rect PictureRect() const;
    void InvalidateAnimation(const Animation& a);
    void InvalidateAll();
    void Step(Animation& a, uint32_t now);
    int Details() const;
    int ViewTop() const;
    int ChainWidth() const;
    Rect ChainStrip(int left) const;
    void InvalidateChains();
    void DrawCover(int px, int py) const;
    void DrawChains(int x, int y) const;
    void DrawFrame(int x, int y) const;

    std::vector<Set> m_sets;
    std::string m_file;
    bool m_listLoaded = false;
    int m_set = 0;
    uint16_t m_coverOffset = 0;
    uint8_t m_uncovered = 1;
    bool m_showPicture = true;
    int m_details = -1;
    int m_backTexture = 0;   // resource id of the cover's paper
    int m_chainTexture = 0;  // resource id of the chain piece
    int m_frameTexture = 0;  // resource id of the frame's pieces
    // Left out of the background so that a scene can show through.
    Rect m_hole;
};

// The running game's panel, or null; the game screen makes it.

} // namespace velmora
