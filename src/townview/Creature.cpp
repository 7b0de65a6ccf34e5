/*
 * Gives the town view's figures their shared behaviour: turning a world position into screen
 * rectangles, drawing picture and shadow, and sorting figures into per-tile chains. A tile's cell
 * names the first figure and part slot of its chain, and each part's link names the next pair, so
 * drawing one figure hands the call on down the chain. A figure reaches the view through its
 * table, so it needs a table, a nonzero index and allocated links before it can be anchored. A
 * move is bracketed: unanchor with the old position, direction and frame, change them, then anchor
 * again.
 */
#include "townview/Creature.h"

#include "2DLib/rdx2d/Rdx2d.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "world/Random.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace velmora {

namespace {

// An empty operand is passed over rather than merged, because its coordinates would otherwise
// stretch the union toward a place where nothing is drawn.
Rect UniteRects(const Rect& a, const Rect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Where the figure's world pixel lies on the screen.
struct ScreenPoint {
    int32_t x = 0, y = 0;
};

// View origin plus world pixel minus scroll: with the view at x 10, the figure at 500 and a scroll
// of 450, the result is 60.
ScreenPoint FigureOnScreen(const CLightningView& view, const CCreature& c) {
    return {view.GetX() + c.WholeX() - view.GetScrollX(), view.GetY() + c.WholeY() - view.GetScrollY()};
}

Rect RecordOnScreen(const ScreenPoint& at, const CreatureSpriteRecord* r) {
    if (!r) return {};
    const int32_t left = at.x + r->dx, top = at.y + r->dy;
    return Rect{left, top, left + r->width, top + r->height};
}

// The foot point of a part: the middle of its bottom edge, in world pixels.
IsoTile PartTile(const CLightningView& view, const CCreature& c, const CreatureSpriteRecord& part) {
    // The tile follows from the figure's present position and the part's record, so linking and
    // unlinking arrive at the same tile only while position, direction, frame and class data are
    // unchanged between them.
    IsoTile tile;
    view.PixelToTile(c.WholeX() + part.dx + int32_t(uint32_t(part.width) / 2), c.WholeY() + part.dy + part.height,
                     &tile);
    return tile;
}

} // namespace

// --- The table and the view -----------------------------------------------------------

CLightningView* CCreature::GetView() const { return m_table ? m_table->GetView() : nullptr; }

// Replaces the whole array with blank links, so it must run before the figure is anchored: a
// figure still in a chain would lose its way to the figures behind it. A count of 0 frees the
// array.
void CCreature::AllocateLinks(uint32_t count) {
    m_linkCount = count;
    m_links = count ? std::make_unique<CreatureLink[]>(count) : nullptr;
}

// --- Class data -------------------------------------------------------------------------

void CCreature::ReleaseClassData() {
    // A class with a variant list releases the list as a whole; the single data object is released
    // only when there is no list.
    if (CCreatureVarsList* list = GetVariantList()) {
        list->Release();
        return;
    }
    if (auto* vars = const_cast<CCreatureVars*>(GetClassData())) vars->Release();
}

bool CCreature::Load(const std::string& path) { return LoadWithTextureFlags(path, 0); }

bool CCreature::LoadWithTextureFlags(const std::string& path, uint32_t textureFlags) {
    if (CCreatureVarsList* list = GetVariantList()) {
        // The variant is added first because the file is read straight into it; a direction count
        // still at 0 afterwards shows that no tables arrived, and the entry is taken back.
        CCreatureVars& vars = list->Add();
        const bool ok = vars.LoadFile(path, textureFlags, *this);
        // A file that was refused or missing adds no variant; one whose
        // texture is missing keeps its tables.
        if (!ok && vars.directionCount == 0) list->DropLast();
        return ok;
    }
    if (auto* vars = const_cast<CCreatureVars*>(GetClassData())) return vars->LoadFile(path, textureFlags, *this);
    return false;
}

uint8_t CCreature::GetClassFlags() const {
    const CCreatureVars* vars = GetClassData();
    return vars ? uint8_t(vars->typeCode) : 0;
}

int CCreature::GetTexture() const {
    const CCreatureVars* vars = GetClassData();
    return vars ? vars->texture : 0;
}

bool CCreature::GetCurrentFrame(CreatureFrame& out) const {
    const CCreatureVars* vars = GetClassData();
    const CreatureSpriteRecord* r = vars ? vars->Frame(direction, frame) : nullptr;
    if (!r) return false;
    out.texture = vars->texture;
    out.source = FrameRect{r->left, r->top, r->width, r->height};
    out.offsetX = r->dx;
    out.offsetY = r->dy;
    return true;
}

void CCreature::GetPosition(int32_t& px, int32_t& py) const {
    px = WholeX();
    py = WholeY();
}

// With parts, the key is the bottom edge of the part marked as foot: a whole y of 300, dy of -60
// and height of 64 give 304. A foot index outside the part list falls back to the figure's own y.
uint32_t CCreature::GetSortKey() const {
    const CCreatureVars* vars = GetClassData();
    const CreaturePartList* list = vars ? vars->Parts(direction, frame) : nullptr;
    // Without parts the figure's own y is its foot.
    if (!list || list->foot >= list->parts.size()) return uint32_t(int32_t(WholeY()));
    const CreatureSpriteRecord& foot = list->parts[list->foot];
    return uint32_t(int32_t(WholeY()) + foot.dy + foot.height);
}

// Measured on the first frame facing direction 32, or 128 if that list is empty, whatever the
// figure shows now. Offsets above the position are negative, so a dy of -48 gives a height of 48.
int32_t CCreature::GetHeight() const {
    const CCreatureVars* vars = GetClassData();
    if (!vars || vars->frames.empty()) return 0;
    const auto& side = vars->frames[vars->ListOf(32)];
    const auto& list = side.empty() ? vars->frames[vars->ListOf(128)] : side;
    return list.empty() ? 0 : -int32_t(list.front().dy);
}

uint16_t CCreature::GetId() const { return 0; }

bool CCreature::IsPickable() const { return true; }

// False keeps the figure in the table; a class that returns true has it handed to RemoveFinished
// in the same pass.
bool CCreature::Update() { return false; }

// Stores position and index only. Links are neither allocated nor entered into tiles here, and the
// two class parameters are ignored.
bool CCreature::Spawn(int32_t px, int32_t py, uint32_t, uint16_t slot, uint32_t) {
    x = px;
    y = py;
    index = slot;
    return true;
}

// Needs the table pointer and the frame state the figure was anchored with, since its tiles are
// worked out from them. No rectangle is passed, so the old picture is marked dirty at once.
void CCreature::OnRemove() {
    // A figure that stood on tiles leaves their chains, so that no chain
    // names an index that a later figure may take.
    if (m_linkCount && GetView()) UnanchorAndInvalidate(GetClassData(), nullptr);
}

// The figure leaves its chains while the table can still find it by index; the table empties the
// entry and deletes the figure after this returns.
bool CCreature::Remove() {
    OnRemove();
    return DeleteOnRemove();
}

void CCreature::Reposition(int32_t, int32_t, uint8_t) {}

// --- Rectangles and drawing ---------------------------------------------------------------

Rect CCreature::FrameRectOnScreen(const CCreatureVars* vars) const {
    const CLightningView* view = GetView();
    if (!view || !vars) return {};
    return RecordOnScreen(FigureOnScreen(*view, *this), vars->Frame(direction, frame));
}

Rect CCreature::ShadowRectOnScreen(const CCreatureVars* vars) const {
    const CLightningView* view = GetView();
    if (!view || !vars) return {};
    return RecordOnScreen(FigureOnScreen(*view, *this), vars->ShadowFrame(direction, frame));
}

Rect CCreature::PictureRectOnScreen(const CCreatureVars* vars) const {
    return UniteRects(FrameRectOnScreen(vars), ShadowRectOnScreen(vars));
}

bool CCreature::IsVisible() const {
    const CLightningView* view = GetView();
    if (!view) return false;
    const Rect r = PictureRectOnScreen(GetClassData());
    const Rect v = view->ScreenArea();
    // Right and bottom edges are exclusive, so a picture that merely touches the view's border
    // does not count as visible.
    return !r.IsEmpty() && r.left < v.right && v.left < r.right && r.top < v.bottom && v.top < r.bottom;
}

void CCreature::Invalidate() const {
    CLightningView* view = GetView();
    const Rect r = PictureRectOnScreen(GetClassData());
    if (view && !r.IsEmpty()) view->InvalidateRect(r);
}

// The chain goes on even when this figure has no frame, view or texture; otherwise one figure
// without a picture would hide those after it.
void CCreature::Draw(int slot) {
    const CCreatureVars* vars = GetClassData();
    const CLightningView* view = GetView();
    const CreatureSpriteRecord* r = vars ? vars->Frame(direction, frame) : nullptr;
    if (r && view && vars->texture) {
        const ScreenPoint at = FigureOnScreen(*view, *this);
        // The former render source is put back before the next figure is drawn, so the caller's
        // setting survives the chain.
        const int previous = rdx_SetRenderSource(vars->texture);
        rdx_DrawBitmapRect(r->left, r->top, at.x + r->dx, at.y + r->dy, r->width, r->height);
        rdx_SetRenderSource(previous);
    }
    DrawNextInChain(slot);
}

void CCreature::DrawShadow(int slot) {
    const CCreatureVars* vars = GetClassData();
    const CLightningView* view = GetView();
    const CreatureSpriteRecord* r = shadowDue && vars ? vars->ShadowFrame(direction, frame) : nullptr;
    if (r && view && vars->shadowTexture) {
        const ScreenPoint at = FigureOnScreen(*view, *this);
        const int previous = rdx_SetRenderSource(vars->shadowTexture);
        rdx_DrawBitmapRect(r->left, r->top, at.x + r->dx, at.y + r->dy, r->width, r->height);
        rdx_SetRenderSource(previous);
        // Cleared only after a real draw, so later calls from other tiles skip this shadow until
        // MarkAllDirty sets the flag again.
        shadowDue = 0;
    }
    DrawShadowNextInChain(slot);
}

namespace {

// Figures of one tile a draw passes through at most: a tile holds a few,
// so only a damaged chain comes near it.
constexpr int kMostChainDrawn = 256;
// Counts nested calls, not figures in total: it rises before the next figure's draw and falls when
// that returns. Pictures and shadows share it.
int g_chainDrawDepth = 0;

// Counts one step down the chain's draw for as long as it lives.
class ChainDrawStep {
public:
    ChainDrawStep() { ++g_chainDrawDepth; }
    ~ChainDrawStep() { --g_chainDrawDepth; }
    ChainDrawStep(const ChainDrawStep&) = delete;
    ChainDrawStep& operator=(const ChainDrawStep&) = delete;
};

} // namespace

// The cursor goes in as this figure's part slot and comes back as the next figure's, which is the
// slot its own draw must continue from.
void CCreature::DrawNextInChain(int slot) {
    uint8_t cursor = uint8_t(slot);
    CCreature* next = g_chainDrawDepth < kMostChainDrawn ? NextInTileChain(cursor) : nullptr;
    if (!next) return;
    const ChainDrawStep step;
    next->Draw(cursor);
}

void CCreature::DrawShadowNextInChain(int slot) {
    uint8_t cursor = uint8_t(slot);
    CCreature* next = g_chainDrawDepth < kMostChainDrawn ? NextInTileChain(cursor) : nullptr;
    if (!next) return;
    const ChainDrawStep step;
    next->DrawShadow(cursor);
}

// --- Tiles ----------------------------------------------------------------------------------

CCreature* CCreature::NextInTileChain(uint8_t& cursor) const {
    // A link's slot belongs to the figure it names, not to the one holding it. If part 2 of this
    // figure links to index 7, slot 1, the cursor turns from 2 into 1 and figure 7 is returned.
    const CreatureLink* link = GetLink(cursor);
    if (!link || !link->next || !m_table) return nullptr;
    cursor = link->slot;
    return m_table->GetAt(link->next);
}

// Index 0 is refused because it marks the end of a chain. Parts beyond the allocated links are
// left out, as they would have nowhere to keep their successor; with 3 usable parts the loop takes
// 2, 1, 0.
void CCreature::AnchorToTiles(const CCreatureVars* vars) {
    CLightningView* view = GetView();
    const CreaturePartList* list = vars ? vars->Parts(direction, frame) : nullptr;
    if (!view || !list || !index) return;
    for (size_t p = std::min(list->parts.size(), m_linkCount); p-- > 0;) {
        const IsoTile tile = PartTile(*view, *this, list->parts[p]);
        view->LinkCreatureToTile(uint32_t(tile.col), uint32_t(tile.row), index, uint8_t(p));
    }
}

// Finds the tiles by recomputing them, not from a record of where the figure was linked. It must
// therefore run before position, direction or frame change, and with the same class data, or
// entries stay behind in the old tiles.
void CCreature::UnanchorFromTiles(const CCreatureVars* vars) {
    CLightningView* view = GetView();
    const CreaturePartList* list = vars ? vars->Parts(direction, frame) : nullptr;
    if (!view || !list || !index) return;
    for (size_t p = std::min(list->parts.size(), m_linkCount); p-- > 0;) {
        const IsoTile tile = PartTile(*view, *this, list->parts[p]);
        view->UnlinkCreatureFromTile(uint32_t(tile.col), uint32_t(tile.row), index, uint8_t(p));
    }
}

void CCreature::UnanchorAndInvalidate(const CCreatureVars* vars, Rect* merged) {
    const Rect old = PictureRectOnScreen(vars);
    if (merged)
        *merged = old;
    else if (CLightningView* view = GetView(); view && !old.IsEmpty())
        view->InvalidateRect(old);
    UnanchorFromTiles(vars);
}

// Joining old and new picture repaints both in one rectangle: an old span of 100 to 140 and a new
// one of 104 to 144 mark 100 to 144.
void CCreature::AnchorAndInvalidate(const CCreatureVars* vars, const Rect* merged) {
    AnchorToTiles(vars);
    Rect r = PictureRectOnScreen(vars);
    if (merged) r = UniteRects(r, *merged);
    if (CLightningView* view = GetView(); view && !r.IsEmpty()) view->InvalidateRect(r);
}

// --- The factory ----------------------------------------------------------------------------

namespace {

constexpr int kCreatureTypeCount = 37;
constexpr int kClasslessCreatureType = 12;

bool IsCreatureClassType(int type) { return type >= 0 && type < kCreatureTypeCount && type != kClasslessCreatureType; }

// The static table is created inside the function, so makers may be entered during static
// initialisation of other files. Entries start as null, which CreateCreature answers with no
// figure.
std::array<CreatureMaker, kCreatureTypeCount>& CreatureMakers() {
    static std::array<CreatureMaker, kCreatureTypeCount> makers{};
    return makers;
}

} // namespace

// The caller receives a bare pointer and owns the figure until SetAt stores it in a table.
CCreature* CreateCreature(int type) {
    if (!IsCreatureClassType(type)) return nullptr;
    const CreatureMaker make = CreatureMakers()[size_t(type)];
    return make ? make() : nullptr;
}

void SetCreatureMaker(int type, CreatureMaker make) {
    if (IsCreatureClassType(type)) CreatureMakers()[size_t(type)] = make;
}

// --- Tile chains -----------------------------------------------------------------------------

void LinkIntoTileChain(uint32_t& cell, CCreature* creature, uint8_t part) {
    CreatureLink* own = creature ? creature->GetLink(part) : nullptr;
    CCreatureArray* table = creature ? creature->GetTable() : nullptr;
    if (!own || !table) return;
    const uint16_t self = creature->GetSlot();
    // A part already in this chain stays where it is: linked twice, its own
    // link would point back at itself and the chain would never end.
    uint8_t cursor = CellPart(cell);
    // An empty cell has index 0, an entry SetAt refuses to fill, so the walk ends at once. Figure
    // and part are compared together, since several parts of one figure may share a tile.
    CCreature* c = table->GetAt(CellIndex(cell));
    for (int n = 0; c && n < CLightningView::kMaxChainWalk; ++n, c = c->NextInTileChain(cursor))
        if (c == creature && cursor == part) return;
    CCreature* head = table->GetAt(CellIndex(cell));
    const uint32_t key = creature->GetSortKey();
    if (!head || key < head->GetSortKey()) {
        // The new figure leads the chain; the old head follows it.
        *own = head ? CreatureLink{CellIndex(cell), CellPart(cell)} : CreatureLink{};
        // The old head had to be copied into the new part's link first, because this overwrites
        // it. The cell's cover is carried over unchanged.
        cell = MakeCell(self, part, CellCover(cell));
        return;
    }
    CCreature* prev = head;
    uint8_t prevSlot = CellPart(cell);
    // The previous figure and its slot advance as a pair. The bound ends the walk on a looping
    // chain, in which case the part stays unlinked.
    for (int n = 0; n < CLightningView::kMaxChainWalk; ++n) {
        CreatureLink* link = prev->GetLink(prevSlot);
        if (!link) return;
        // An index whose table entry is empty counts as the end of the chain. With keys 100, 200,
        // 300, a new 200 passes the first two and goes in before 300, taking over the link that
        // led there.
        CCreature* next = link->next ? table->GetAt(link->next) : nullptr;
        // Equal keys go behind the figures already there.
        if (!next || next->GetSortKey() > key) {
            *own = next ? *link : CreatureLink{};
            *link = CreatureLink{self, part};
            return;
        }
        prevSlot = link->slot;
        prev = next;
    }
}

// Searches by index and part rather than by sort key, so a changed key does not hinder it. A part
// that is not in the chain leaves the chain as it was.
void UnlinkFromTileChain(uint32_t& cell, CCreature* creature, uint8_t part) {
    CreatureLink* own = creature ? creature->GetLink(part) : nullptr;
    CCreatureArray* table = creature ? creature->GetTable() : nullptr;
    if (!own || !table || !CellIndex(cell)) return;
    const uint16_t self = creature->GetSlot();
    // Only the figure at the head hands the head on; a chain of one whose
    // head is another figure stays as it is.
    if (CellIndex(cell) == self && CellPart(cell) == part) {
        // The head's successor moves up into the cell, or index 0 if there is none; the cover is
        // kept either way.
        cell = own->next ? MakeCell(own->next, own->slot, CellCover(cell)) : MakeCell(0, 0, CellCover(cell));
        *own = {};
        return;
    }
    CCreature* prev = table->GetAt(CellIndex(cell));
    uint8_t prevSlot = CellPart(cell);
    for (int n = 0; prev && n < CLightningView::kMaxChainWalk; ++n) {
        CreatureLink* link = prev->GetLink(prevSlot);
        if (!link || !link->next) return;
        // The predecessor takes over this part's link, which closes the gap, and the part's own
        // link is then blanked so it no longer leads into the chain.
        if (link->next == self && link->slot == part) {
            *link = *own;
            *own = {};
            return;
        }
        prevSlot = link->slot;
        prev = table->GetAt(link->next);
    }
}

// The conversion to unsigned comes before the remainder, so the result cannot be negative; n = 6
// yields 0 to 5.
uint32_t CreatureRandBelow(uint32_t n) { return n ? uint32_t(InterfaceRand().Next()) % n : 0; }

// --- Directions ---------------------------------------------------------------------------------

uint8_t DirectionFromDelta(int32_t dx, int32_t dy) {
    // Widened to 64 bits so that the absolute value of the lowest 32-bit number and the products
    // below cannot overflow.
    const int64_t ax = std::llabs(int64_t{dx}), ay = std::llabs(int64_t{dy});
    // Sideways needs |dx| above 3.75 times |dy|, and up or down needs |dx| below 7/11 of |dy|; the
    // rest is diagonal. (40, 10) gives 160 > 150, so 64; (3, 10) gives 33 < 70, so 128; (-10, 10)
    // passes neither test and gives 160. A step of (0, 0) ends at 96.
    if (4 * ax > 15 * ay) return dx >= 0 ? 64 : 192;
    if (11 * ax < 7 * ay) return dy < 0 ? 0 : 128;
    if (dx < 0) return dy < 0 ? 224 : 160;
    return dy < 0 ? 32 : 96;
}

uint8_t TurnToward(uint8_t direction, uint8_t target, uint32_t directionCount) {
    if (direction == target || directionCount == 0) return direction;
    // The cap of 256 keeps the step from becoming 0 for large counts. A single direction gives
    // 256, which wraps to 0, so the figure does not turn.
    const auto step = uint8_t(256 / std::min<uint32_t>(directionCount, 256));
    // Byte arithmetic wraps around the circle: from 224 to 32 is 64 clockwise and 192 the other
    // way, so with 8 directions the result is 224 + 32, which wraps to 0. Only equality stops the
    // turning, so the target must lie a whole number of steps away to be reached exactly.
    const auto clockwise = uint8_t(target - direction), counter = uint8_t(direction - target);
    return clockwise < counter ? uint8_t(direction + step) : uint8_t(direction - step);
}

} // namespace velmora
