/*
 * Keeps one list of open parchments, shared by the whole class, and answers every question about
 * open windows from it. Open appends to the list, while Close and the destructor take the
 * parchment out, so the back of the list is the one opened last. The static methods walk the list
 * or act on its back, and ask CanClose before any close that is not forced.
 */
#include "parchments/ParchmentBase.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/SoundManager.h"
#include "sim/GameView.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int kCentrePan = 64;

// Being local to the function, the list is built on first use, whichever caller comes first.
std::vector<CParchmentBase*>& OpenList() {
    static std::vector<CParchmentBase*> list;
    return list;
}

bool Contains(const CParchmentBase* parchment) {
    const auto& list = OpenList();
    return std::find(list.begin(), list.end(), parchment) != list.end();
}

// Edges that merely touch do not count: spans 0 to 10 and 10 to 20 fail the test, as 10 < 10 is
// false.
bool Intersects(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

CParchmentBase::CParchmentBase() : CDrawable("CParchmentBase") {}

CParchmentBase::CParchmentBase(const char* className) : CDrawable(className) {}

CParchmentBase::~CParchmentBase() {
    auto& list = OpenList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool CParchmentBase::IsOpen() const { return Contains(this); }

void CParchmentBase::Open() {
    // Opening a parchment that is already open keeps its old place; it does not rise to the top.
    if (!Contains(this)) OpenList().push_back(this);
    // A tooltip of the game screen under the new parchment would stand on
    // top of it: the screen hides it.
    CScreen* screen = g_ScreenList.GetGameScreen();
    if (!screen || !screen->IsToolTipShown()) return;
    const Rect area = ScreenArea();
    if (Intersects(area, screen->GetToolTipRect())) screen->UpdateToolTip(false);
}

void CParchmentBase::Close() {
    g_ScreenList.InvalidateRect(ScreenArea());
    auto& list = OpenList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    GameView().RedrawTownView();
    GameView().ClearChartDrag();
}

bool CParchmentBase::CanClose() { return true; }

bool CParchmentBase::CloseAll(bool force) {
    if (OpenList().empty()) return false;
    // A Close may close other parchments too (a side menu closes its
    // parchment): the walk goes over the list as it was, and skips the ones
    // that are gone by the time their turn comes.
    const std::vector<CParchmentBase*> snapshot = OpenList();
    bool refused = false;
    for (CParchmentBase* parchment : snapshot) {
        if (OpenList().empty()) break;
        // The pointer is only compared here, not followed, so an entry destroyed by an earlier
        // Close is skipped without being touched.
        if (!Contains(parchment)) continue;
        // When forced, CanClose is not even asked, so nothing can refuse.
        if (force || parchment->CanClose()) parchment->Close();
        else refused = true;
    }
    // The sound plays once, however many parchments refused.
    if (refused) PlayRefusedSound();
    return !refused;
}

bool CParchmentBase::CloseTop() {
    CParchmentBase* top = GetTop();
    if (!top) return false;
    // A refusing top ends the attempt; the parchments below it are not tried.
    if (!top->CanClose()) {
        PlayRefusedSound();
        return false;
    }
    top->Close();
    return true;
}

void CParchmentBase::ExcludeAllFromClip() {
    const std::vector<CParchmentBase*> snapshot = OpenList();
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        if (Contains(*it)) (*it)->ExcludeFromClip();
}

bool CParchmentBase::IsAnyOpen() { return !OpenList().empty(); }

CParchmentBase* CParchmentBase::GetTop() { return OpenList().empty() ? nullptr : OpenList().back(); }

void CParchmentBase::PlayRefusedSound() {
    if (g_SoundManager) g_SoundManager->PlaySample(kRefusedSample, false, false, -1, kCentrePan, false, false);
}

bool CParchmentBase::LoadResources() { return g_ResourceTable.LoadTexList(kScript, kResourceList); }

bool CParchmentBase::FreeResources() { return g_ResourceTable.ReleaseTexList(kScript, kResourceList); }

// This is the live list, not a copy: a caller that opens or closes parchments while walking it
// invalidates its iterators.
const std::vector<CParchmentBase*>& CParchmentBase::GetOpenList() { return OpenList(); }

} // namespace velmora
