/*
 * Runs the side menus as one shared slot in which a single menu is current and another may wait to
 * follow it. Toggle records the wanted menu and rolls the current one up; Update moves the slide
 * by the game clock, and when the menu has closed, OnClosed hands the slot to the waiting one and
 * slides it in. While sliding, a menu is drawn from a cached picture of its open state; once open,
 * it is drawn live. The shared pictures, slide time and menu row come from LoadShared and are
 * given back by FreeShared.
 */
#include "parchments/MenuBase.h"

#include "2DLib/AnimButton.h"
#include "2DLib/FrameClock.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "parchments/ParchmentPainter.h"
#include "session/GameSession.h"
#include "sim/GameState.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace velmora {

namespace {

enum SharedPicture { kParchmentPic, kBackgroundPic, kShadowPic, kSeparatorPic, kPictureCount };
constexpr std::array<const char*, kPictureCount> kPictureKeys = {"ParchmentTexID", "BackgroundTexID",
                                                                 "ShadowTexID", "SeparatorTexID"};

// One set for all side menus.
struct Shared {
    CMenuBase* current = nullptr;
    CMenuBase* pending = nullptr;
    int cache = 0;  // the memory texture the sliding menus are drawn from
    int cacheWidth = 0, cacheHeight = 0;
    int scrollMS = 0;
    std::unique_ptr<CAnimButton> menuRow;
    // The screen the row was added to, kept so that FreeShared detaches it from that same screen
    // even if another is on top by then.
    CScreen* rowScreen = nullptr;
    std::array<std::unique_ptr<CPackedTexture>, kPictureCount> pictures;
    bool listLoaded = false;
    Point3 origin{};
    Point3 rowOffset{};
    Point3 rowPos{};
    int width = 0;
    // False only while CloseImmediately runs; RestoreShipSelection then bypasses the group
    // selector.
    bool reselect = true;
};

Shared& S() {
    static Shared s;
    return s;
}

std::function<void(int)>& GroupSelector() {
    static std::function<void(int)> select;
    return select;
}

// Source and target skip the same number of rows, so the picture stays in place and only its top
// is left out: from row 100, a picture 400 high draws its lower 300 rows at p.y + 100. A picture
// that is not loaded draws nothing.
void DrawFrame(SharedPicture which, Point3 p, int fromRow = 0) {
    const auto& picture = S().pictures[which];
    int texture = 0;
    FrameRect r;
    if (!picture || !picture->GetFrame(0, &texture, r) || fromRow >= r.height) return;
    ParchmentPainter().Picture(texture, r.x, r.y + fromRow, p.x, p.y + fromRow, r.width, r.height - fromRow,
                               kOpaqueWhite);
}

void ResetMenuRow() {
    if (S().menuRow) S().menuRow->SetSet(0);
}

void StartMenuRow() {
    if (S().menuRow) S().menuRow->PlayAnimation(0, 2 * S().scrollMS, 0, 1, true);
}

} // namespace

CMenuBase::CMenuBase() : CDrawable("CMenuBase") {}
CMenuBase::CMenuBase(const char* className) : CDrawable(className) {}

// The shared slot holds plain pointers, so a menu has to take itself out before it goes.
CMenuBase::~CMenuBase() {
    if (S().current == this) S().current = nullptr;
    if (S().pending == this) S().pending = nullptr;
}

// Gives the start time that lets a slide turn round without a jump. With 1000 ms, a start of 5000
// and now 5300, 300 ms have passed; the result is 4600, so the opposite slide counts 700 ms as
// already done and stands at the same height. A slide that has used up its time gives `now`, a
// full slide back.
uint32_t CMenuBase::ReversedStart(uint32_t now, uint32_t start) {
    const uint32_t ms = static_cast<uint32_t>(std::max(S().scrollMS, 0));
    if (now - start >= ms) return now;
    return 2 * now - start - ms;
}

void CMenuBase::ToggleSelf(Opener opener) { Toggle(this, opener); }

// Rolls up whoever the opener is; a menu already closing goes through Toggle and may unroll again.
void CMenuBase::ShowOrRollUp(Opener opener) {
    if (GetCurrent() == this && (m_slideState == kOpen || m_slideState == kOpening)) Toggle(nullptr, nullptr);
    else Toggle(this, opener);
}

void CMenuBase::Toggle(CMenuBase* menu, Opener opener) {
    Shared& s = S();
    CMenuBase* current = s.current;
    if (menu && menu == current && (current->m_slideState == kOpen || current->m_slideState == kOpening) &&
        current->m_opener == opener)
        return;
    if (menu) {
        Point3 pos;
        menu->GetPos3(pos);
        // OnMoved runs only when the position really changes.
        if (pos != GetOrigin()) {
            menu->SetPos3(GetOrigin());
            menu->OnMoved();
        }
    }
    // The same menu for the same opener rolling up unrolls again from where
    // it is; one that has closed opens anew below.
    if (menu && menu == current && current->m_opener == opener && current->m_slideState != kClosed) {
        if (current->m_slideState == kClosing) {
            current->m_slideState = kOpening;
            current->m_slideStart = ReversedStart(GetGameClock(), current->m_slideStart);
            // The menu stays: whatever was to follow it no longer does.
            s.pending = nullptr;
        }
        return;
    }
    // The latest request wins: a menu already rolling up just gets another successor, or none when
    // `menu` is null. The same menu asked for by another opener also waits here, so it rolls up
    // and comes back for the new one.
    s.pending = menu;
    if (!current && menu) {
        // Nothing shown yet: the asked menu takes the place of a closed one.
        s.current = current = menu;
        menu->m_slideState = kClosed;
        menu->m_slideOffset = 0;
    }
    if (current) {
        switch (current->m_slideState) {
        case kClosed:
            if (menu) {
                // A closed menu is treated as one whose roll-up has just run out, so the next
                // Update ends it and OnClosed brings in the pending menu. Opening from rest and
                // changing menus thus share one path.
                current->m_slideState = kClosing;
                current->m_slideStart = GetGameClock() - static_cast<uint32_t>(std::max(s.scrollMS, 0));
            }
            break;
        case kOpen:
        case kOpening:
            current->SlideOut();
            break;
        default:
            break;
        }
    }
    if (s.pending) s.pending->m_opener = opener;
}

void CMenuBase::SlideIn() {
    Shared& s = S();
    // The texture is made once, at the size of the first menu that slides, and then serves the
    // others too; Draw limits the slide to its height.
    if (!s.cache && GetWidth() > 0 && GetHeight() > 0) {
        s.cache = rdx_CreateMemoryTexture(GetWidth(), GetHeight(), kRdxFormatArgb32);
        s.cacheWidth = GetWidth();
        s.cacheHeight = GetHeight();
    }
    if (m_slideState != kClosed) return;
    RenderToCache();
    StartMenuRow();
    m_slideState = kOpening;
    m_slideStart = GetGameClock();
}

// An open menu is pictured afresh, since its content may have changed since it opened. One still
// opening keeps its picture and only turns its clock round. In the other states nothing happens.
void CMenuBase::SlideOut() {
    if (m_slideState == kOpen) {
        RenderToCache();
        StartMenuRow();
        m_slideState = kClosing;
        m_slideStart = GetGameClock();
    } else if (m_slideState == kOpening) {
        m_slideState = kClosing;
        m_slideStart = ReversedStart(GetGameClock(), m_slideStart);
    }
}

void CMenuBase::DrawOnCache(const std::function<void(int cache, Point3 shift)>& draw) {
    const int cache = S().cache;
    if (!cache) return;
    const int clipping = rdx_Get2dClippingMode();
    rdx_Set2dClippingMode(0);
    const int previous = rdx_SetRenderDest(cache);
    Point3 pos;
    GetPos3(pos);
    // The shift cancels the menu's position: a menu at (600, 150) gets (-600, -150), so its top
    // left corner lands on the texture's (0, 0).
    draw(cache, Point3{-pos.x, -pos.y, 0});
    if (previous) rdx_SetRenderDest(previous);
    rdx_Set2dClippingMode(clipping);
}

void CMenuBase::DrawOpenContent(RenderTarget frame, Point3 origin, const std::function<void(Point3 place)>& draw) {
    if (!IsVisible() || m_slideState != kOpen) return;
    Point3 pos;
    GetPos3(pos);
    const Point3 p = pos + origin;
    if (!ParchmentPainter().IsInClip(Rect{p.x, p.y, p.x + GetWidth(), p.y + GetHeight()})) return;
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    draw(p);
    if (previous) rdx_SetRenderDest(previous);
}

void CMenuBase::DrawOverBase(RenderTarget frame, Point3 origin, const std::function<void(Point3 place)>& draw) {
    if (!IsVisible()) return;
    // The base Draw is named explicitly, so an override of Draw can call this helper without
    // calling itself. It puts the render target back, which is why the target is set again below.
    CMenuBase::Draw(frame, origin);
    if (m_slideState != kOpen) return;
    Point3 pos;
    GetPos3(pos);
    const Point3 p = pos + origin;
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    const uint32_t colour = rdx_GetConstantColor();
    draw(p);
    rdx_SetConstantColor(colour);
    if (previous) rdx_SetRenderDest(previous);
}

void CMenuBase::RenderToCache() {
    const int cache = S().cache;
    if (!cache) return;
    const int clipping = rdx_Get2dClippingMode();
    rdx_Set2dClippingMode(0);
    const int previous = rdx_SetRenderDest(cache);
    const SlideState state = m_slideState;
    // Draw is made to see an open menu without the frame flag, so the cache receives the full
    // content whatever the slide is doing. The real state returns straight afterwards. A hidden
    // menu would draw nothing here.
    m_slideState = kOpen;
    m_frameFlag = false;
    Point3 pos;
    GetPos3(pos);
    Draw(cache, Point3{-pos.x, -pos.y, 0});
    m_frameFlag = true;
    m_slideState = state;
    if (previous) rdx_SetRenderDest(previous);
    rdx_Set2dClippingMode(clipping);
}

void CMenuBase::Update() {
    const int height = GetHeight();
    // The end of a slide is noticed one update after the offset reached its limit, which leaves a
    // frame to show the final position. OnClosed may start this same menu again, in which case the
    // code below already moves the new slide.
    if (m_slideState == kOpening && m_slideOffset >= height) {
        m_slideState = kOpen;
        ResetMenuRow();
        OnOpened();
    } else if (m_slideState == kClosing && m_slideOffset <= 0) {
        m_slideState = kClosed;
        ResetMenuRow();
        OnClosed();
    }
    if (m_slideState != kOpening && m_slideState != kClosing) return;
    m_prevOffset = m_slideOffset;
    // A slide without a duration ends at once rather than dividing by zero.
    int t = height;
    const int ms = S().scrollMS;
    if (ms > 0) {
        // The offset grows evenly with time: at height 400 and 1000 ms, 250 ms give 100 rows, so
        // an opening menu shows 100 and a closing one 300.
        const float f = static_cast<float>(GetGameClock() - m_slideStart) / static_cast<float>(ms) *
                        static_cast<float>(height);
        t = f >= static_cast<float>(height) ? height : static_cast<int>(f);
    }
    m_slideOffset = m_slideState == kOpening ? std::min(t, height) : std::max(height - t, 0);
}

void CMenuBase::OnClosed() {
    Shared& s = S();
    if (CMenuBase* next = s.pending) {
        if (s.current) s.current->SetVisible(false);
        // The menu must be visible before SlideIn, because SlideIn pictures it through Draw, which
        // skips hidden menus.
        next->SetVisible(true);
        s.current = next;
        s.pending = nullptr;
        next->SlideIn();
        return;
    }
    // With no successor the closed menu stays current, and Draw goes on showing its background.
    RestoreShipSelection();
}

void CMenuBase::SetGroupSelector(std::function<void(int group)> select) { GroupSelector() = std::move(select); }

void CMenuBase::RestoreShipSelection() {
    // Ship menus, and any menu closed by CloseImmediately, set the remembered group directly in
    // the session. Otherwise the selector is asked, and without a selector the selection stays as
    // it is.
    if (!IsShipMenu() && S().reselect) {
        if (GroupSelector()) GroupSelector()(kRememberedGroup);
        return;
    }
    TheSession().SetLocalShipGroup(kRememberedGroup, {}, false);
}

void CMenuBase::CloseImmediately() {
    Shared& s = S();
    CMenuBase* menu = s.current;
    if (!menu) return;
    s.reselect = false;
    // SlideOut runs first for its usual steps, then the slide is forced to its end. A pending menu
    // is not dropped: OnClosed still lets it slide in.
    menu->SlideOut();
    menu->m_slideOffset = 0;
    menu->m_prevOffset = 0;
    menu->m_slideState = kClosed;
    menu->m_slideStart -= static_cast<uint32_t>(std::max(s.scrollMS, 0));
    menu->OnClosed();
    menu->InvalidateArea();
    ResetMenuRow();
    s.reselect = true;
}

// Puts a menu in the empty slot without a slide; its state is left as it was.
void CMenuBase::ShowAsFirst(CMenuBase* menu) {
    if (!menu || S().current) return;
    S().current = menu;
    menu->SetVisible(true);
}

bool CMenuBase::LoadShared() {
    Shared& s = S();
    if (!g_ResourceTable.LoadTexList(kScript, kResourceList)) return false;
    // Noted at once, so that FreeShared releases the list even when a later step fails.
    s.listLoaded = true;
    const std::string files = g_ScriptCache.GetString(kSharedSection, "Files", kDefaultScriptFile, kScript);
    if (files.empty()) return false;
    for (int i = 0; i < kPictureCount; ++i) {
        auto picture = std::make_unique<CPackedTexture>();
        if (!picture->Load(files, g_ScriptCache.GetInt(kSharedSection, kPictureKeys[i], 0, kScript))) return false;
        s.pictures[i] = std::move(picture);
    }
    s.scrollMS = std::max(g_ScriptCache.GetInt(kSharedSection, "ScrollMS", 0, kScript), 0);
    const std::string pos = g_ScriptCache.GetString(kSharedSection, "MenuRow2DPos", "0 0 0", kScript);
    Point3 offset{};
    if (std::sscanf(pos.c_str(), "%d %d %d", &offset.x, &offset.y, &offset.z) < 3) offset.z = 0;
    s.rowOffset = offset;
    s.menuRow = std::make_unique<CAnimButton>();
    if (!s.menuRow->Load(kScript, kMenuRowSection)) return false;
    if ((s.rowScreen = g_ScreenList.GetTopScreen())) s.rowScreen->AddChild(s.menuRow.get());
    // An origin set before the row was loaded now lies below the row.
    SetOrigin(s.rowPos.x, s.rowPos.y, s.width);
    return true;
}

void CMenuBase::FreeShared() {
    Shared& s = S();
    // The row is detached before it is destroyed, since the screen was given only a plain pointer
    // to it.
    if (s.menuRow && s.rowScreen) s.rowScreen->RemoveChild(s.menuRow.get());
    s.rowScreen = nullptr;
    s.menuRow.reset();
    for (auto& picture : s.pictures) picture.reset();
    if (s.cache) rdx_FreeTexture(s.cache);
    s.cache = 0;
    s.cacheWidth = s.cacheHeight = 0;
    if (s.listLoaded) g_ResourceTable.ReleaseTexList(kScript, kResourceList);
    s.listLoaded = false;
    s.scrollMS = 0;
    s.current = s.pending = nullptr;
    s.rowOffset = {};
}

void CMenuBase::SetOrigin(int x, int y, int width) {
    Shared& s = S();
    if (s.menuRow) s.menuRow->SetPos(x, y);
    s.rowPos = {x, y, 0};
    // Menus hang below the row: y 100 with a row 40 high gives 140, and GetOrigin adds the
    // script's offset to that. Only the current menu moves now; others are moved when Toggle asks
    // for them.
    s.origin = {x, y + GetRowAnimHeight(), 0};
    s.width = width;
    if (s.current) {
        s.current->SetPos3(GetOrigin());
        s.current->OnMoved();
    }
}

// Moves a column of buttons up, and only then closes it up. With a bottom limit of 580, six
// buttons 40 high and a step of 50, a top of 300 ends at 590 and moves to 290 if `highest` allows.
// If it must stay at 300, the step becomes 48. The step never drops below the height plus 2, even
// if the column still does not fit.
void CMenuBase::FitColumnOnScreen(int shown, int buttonHeight, int highest, int& top, int& step) {
    const CScreen* screen = g_ScreenList.GetTopScreen();
    if (shown <= 0 || !screen || screen->GetHeight() <= 0) return;
    const int h = buttonHeight;
    const int bottom = screen->GetY() + screen->GetHeight() - h / 2;
    highest = std::min(top, highest);
    if (top + (shown - 1) * step + h > bottom) top = std::max(highest, bottom - (shown - 1) * step - h);
    if (shown > 1 && top + (shown - 1) * step + h > bottom) step = std::max(h + 2, (bottom - top - h) / (shown - 1));
}

Point3 CMenuBase::GetOrigin() { return S().origin + S().rowOffset; }
int CMenuBase::GetOriginWidth() { return S().width; }
int CMenuBase::GetRowAnimHeight() { return S().menuRow ? S().menuRow->GetHeight() : 0; }
CMenuBase* CMenuBase::GetCurrent() { return S().current; }
CMenuBase* CMenuBase::GetPending() { return S().pending; }
int CMenuBase::GetScrollMS() { return S().scrollMS; }
CAnimButton* CMenuBase::GetMenuRow() { return S().menuRow.get(); }
int CMenuBase::GetCacheTexture() { return S().cache; }

int CMenuBase::GetShadowBottom() {
    int texture = 0;
    FrameRect r;
    const auto& shadow = S().pictures[kShadowPic];
    return shadow && shadow->GetFrame(0, &texture, r) ? r.height : 0;
}

void CMenuBase::DrawSeparator(int x, int y) { DrawFrame(kSeparatorPic, Point3{x, y, 0}); }

void CMenuBase::InvalidateArea() {
    if (IDrawableHost* host = GetDrawableHost()) {
        Point3 p;
        GetPos3(p);
        host->AddClipRect(Rect{p.x, p.y, p.x + GetWidth(), p.y + GetHeight()});
    }
}

// Clears the shared slot as well as this menu, so it affects whichever menu is current or pending.
void CMenuBase::Reset() {
    m_slideState = kClosed;
    m_slideOffset = m_prevOffset = 0;
    m_slideStart = 0;
    m_opener = nullptr;
    Shared& s = S();
    s.current = s.pending = nullptr;
    // The next slide makes the picture again, at the size of its menu.
    if (s.cache) rdx_FreeTexture(s.cache);
    s.cache = 0;
    s.cacheWidth = s.cacheHeight = 0;
}

void CMenuBase::Draw(RenderTarget frame, Point3 origin) {
    if (!IsVisible()) return;
    Point3 pos;
    GetPos3(pos);
    const Point3 p = pos + origin;
    const int w = GetWidth(), h = GetHeight();
    IParchmentPainter& painter = ParchmentPainter();
    if (!painter.IsInClip(Rect{p.x, p.y, p.x + w, p.y + h})) return;
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    switch (m_slideState) {
    case kClosed:
        DrawFrame(kBackgroundPic, p);
        if (m_frameFlag) DrawFrame(kShadowPic, p);
        break;
    case kOpen:
        DrawFrame(kParchmentPic, p);
        break;
    default: {
        // The lowest rows of the cached picture are drawn at the top, so the parchment comes down
        // with its bottom edge first. At height 400 and offset 100, rows 300 to 399 fill the first
        // 100 rows, and the background continues from row 100.
        const int offset = std::clamp(m_slideOffset, 0, std::min(h, S().cacheHeight > 0 ? S().cacheHeight : h));
        if (offset > 0) painter.Picture(S().cache, 0, h - offset, p.x, p.y, w, offset, kOpaqueWhite);
        DrawFrame(kBackgroundPic, p, offset);
        if (m_frameFlag) DrawFrame(kShadowPic, p);
        break;
    }
    }
    if (previous) rdx_SetRenderDest(previous);
}

void CMenuBase::AddClipRect(Point3 origin) {
    IDrawableHost* host = GetDrawableHost();
    if ((m_slideState == kOpening || m_slideState == kClosing) && m_slideOffset != m_prevOffset) {
        if (!host) return;
        Point3 pos;
        GetPos3(pos);
        const Point3 p = pos + origin;
        // The larger offset covers both the old and the new edge: opening from 100 to 120 marks
        // 120 rows, closing from 300 to 280 marks 300, so the uncovered rows are redrawn too.
        host->AddClipRect(Rect{p.x, p.y, p.x + GetWidth(), p.y + std::max(m_slideOffset, m_prevOffset)});
        return;
    }
    CDrawable::AddClipRect(origin);
}

} // namespace velmora
