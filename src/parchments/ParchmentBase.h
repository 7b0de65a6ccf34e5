#pragma once
// The base of every popup window of a running game (trade window, building
// windows, letters, questions, selection lists, the chat line). A parchment
// is a drawable child of the game screen, drawn over the town view or the
// sea chart while the game runs on; the base keeps the one list of the
// parchments that are open, in the order they were opened, and the rules the
// game screen applies to it: which one Escape and the right button close,
// whether all may be closed at once, and which part of the view below must
// not be drawn under them.

#include "2DLib/Drawable.h"

#include <string>
#include <vector>

namespace velmora {

class CParchmentBase : public CDrawable {
public:
    // The parchment textures: the texture list of this script, ids from
    // kResourceList on.
    static constexpr const char* kScript = "./scripts/parchment.ini";
    static constexpr int kResourceList = 16000;
    // The sample played when a parchment refuses to close.
    static constexpr int kRefusedSample = 8001;

    CParchmentBase();
    explicit CParchmentBase(const char* className);
    // A parchment destroyed while open leaves the list, so the list never
    // holds a dangling pointer.
    ~CParchmentBase() override;
    CParchmentBase(const CParchmentBase&) = delete;
    CParchmentBase& operator=(const CParchmentBase&) = delete;

    std::string GetClassName() const override { return "CParchmentBase"; }
    bool Load(std::string file, int section) override = 0;
    bool LoadExtra(std::string text) override = 0;

    // Takes the parchment off the screen: its area is redrawn, it leaves the
    // open list, the view below redraws. Hiding it and removing it from the
    // game screen's children is the subclass's own Close.
    virtual void Close();
    // Whether the parchment agrees to be closed by the player or by a
    // close-all that is not forced; a parchment that refuses is modal.
    virtual bool CanClose();
    // Puts the parchment on the open list (once, however often it is called).
    virtual void Open();
    // Removes the parchment's opaque area from the clip region, so that the
    // view below does not draw there.
    virtual void ExcludeFromClip() = 0;

    bool IsOpen() const;

    // Closes every open parchment that agrees (all when forced); true when
    // none refused. Nothing open: false, and no sound.
    static bool CloseAll(bool force);
    // Closes the top parchment if it agrees; true when it closed.
    static bool CloseTop();
    // Every open parchment's ExcludeFromClip, the last opened first.
    static void ExcludeAllFromClip();
    static bool IsAnyOpen();
    static CParchmentBase* GetTop();
    static void PlayRefusedSound();
    static bool LoadResources();
    static bool FreeResources();
    // The open parchments, the first opened first.
    static const std::vector<CParchmentBase*>& GetOpenList();
};

} // namespace velmora
