/*
 * Shows the ships of the town view: the hull in its current pose and damage look, its swaying, its
 * flag, and the marker, course arrow, name label and battle box around it. Loading goes through a
 * static record that the file-reading hooks fill and LoadImage then moves into data shared by the
 * whole class. Spawn ties a figure to a ship record by index, and Update reads that record anew to
 * follow damage, owner and state. The drawing methods have matching rectangle methods, and
 * whatever moves or changes must invalidate its rectangle both before and after, or stale pixels
 * stay on screen. Class-wide steps, such as the marker's bobbing and the menu's selection, walk
 * the chain of ships.
 */
#include "creatures/HarbourShip.h"

#include "2DLib/ArchiveStream.h"
#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "2DLib/ScreenList.h"
#include "ui/WindowRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <numbers>
#include <vector>

namespace velmora {

namespace {

// A flag's foot as a pixel offset from the ship's position.
struct MastPoint {
    int32_t x = 0, y = 0;
};

// What every ship figure shares.
struct ShipClassData {
    // Indexed by SpriteIndex(class, group, pose); an entry is null until its file has been loaded.
    std::array<std::unique_ptr<CCreatureVars>, CIsoShip::kVariants> variants;
    // Height in pixels of the class's top line above the ship's position; marker, label, overlay
    // and battle box are placed from it.
    std::array<int32_t, CIsoShip::kClasses> topOffset{};
    // Indexed by the Picture kind. The files of different classes share these tables, so the last
    // file loaded with a given kind supplies it.
    std::array<CSpritePartTable, 6> pictures;
    std::array<std::vector<MastPoint>, CIsoShip::kClasses> flagPoints;
    // How many pixels the marker is lifted at the moment, the same for every ship, and the
    // direction in which that is changing.
    uint8_t bob = 0, bobRising = 1;
    uint32_t nextBob = 0;
    // The answer SyncSelection last acted on, kept so that an unchanged selection costs one
    // comparison and no walk over the ships.
    std::vector<uint16_t> lastSelection;
    CIsoShip::SelectionSource selection;
    CIsoShip::BattleBoxArt boxArt;
    // When off, ships keep the undamaged picture and are darkened instead; see UpdateDamageLook.
    bool damageSprites = true;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
ShipClassData& ShipShared() {
    static ShipClassData data;
    return data;
}

// What the file being read has said so far.
struct PendingFile {
    // Everything here is provisional: LoadImage copies it to the shared data after the load, so a
    // refused file cannot leave half its contents behind.
    uint32_t shipClass = 0, pose = 0, group = 0;
    int32_t top = 0;
    // Borrowed from LoadImage, which owns the object; it is valid only while that file is being
    // read.
    const CCreatureVars* vars = nullptr;
    std::array<std::unique_ptr<CSpritePartTable>, 6> pictures;
    std::vector<MastPoint> flagPoints;
    // Tells a file without flag points, which leaves the class's earlier points alone, from one
    // that brings a list.
    bool hasFlagPoints = false;
};

// There is a single record, so one file must be finished before the next is begun.
PendingFile& ShipPending() {
    static PendingFile pending;
    return pending;
}

// Tint of the hull by m_brightness: 4 leaves the picture's colours as they are, 0 is the darkest.
constexpr uint32_t kGrey[5] = {135, 165, 195, 225, 255};
// For the marker only the lower 24 bits count, as its alpha comes from m_markerAlpha.
constexpr uint32_t kOwnColour = 0xFF0000FF, kWreckColour = 0xFF282828, kRivalColour = 0xFFFF0000,
                   kOtherColour = 0xFFFFFFFF;
constexpr uint16_t kStateWreck = 18;
constexpr uint16_t kChangedOwner = 0x400, kChangedName = 0x01;
// The box's figures change with these marks: crew, hull, weapons, owner.
constexpr uint16_t kChangedBoxFigures = 0x02 | 0x10 | 0x100 | kChangedOwner;
// The status bit of a ship kept out of the lists, shown by its picture.
constexpr uint8_t kShipSetAside = 0x01;
// Label and box: the first global font, a light fill in a dark frame; both
// fade while the ship fights.
constexpr int kLabelFont = 0;
constexpr uint32_t kLabelFill = 0xC8FFFFFF, kLabelFrame = 0xFF000000, kFightFill = 0x64FFFFFF,
                   kFightFrame = 0x64000000, kLabelText = 0xFF000000, kLowConditionText = 0xFFFF0000;
// In percent: the battle box writes 39 in red and 40 in black.
constexpr int32_t kLowCondition = 40;
// A renamed ship's old name may be longer than the new one.
constexpr int32_t kRenamedLabelWidth = 108;
constexpr int kAlphaBlend = 1;

// An empty rectangle is left out of the union; otherwise an empty one at 0,0 would stretch the
// redrawn area to the screen's corner.
Rect ShipUnite(const Rect& a, const Rect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

} // namespace

// The flag is the table's: a table that deletes its figures deletes it.
CIsoShip::~CIsoShip() = default;

// --- Class data ---------------------------------------------------------------------------------

const CCreatureVars* CIsoShip::Variant(uint32_t spriteIndex) {
    // Gives null both for an index out of range and for a look not loaded yet, so callers test the
    // result before drawing.
    return spriteIndex < kVariants ? ShipShared().variants[spriteIndex].get() : nullptr;
}

const CCreatureVars* CIsoShip::GetClassData() const { return Variant(m_spriteIndex); }

// An unknown kind falls back to table 0 rather than reading past the array.
const CSpritePartTable& CIsoShip::PictureTable(Picture kind) { return ShipShared().pictures[kind < 6 ? uint32_t(kind) : 0u]; }

bool CIsoShip::Load(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!CArchiveStream::ReadAll(path, bytes)) return false;
    return LoadImage(bytes, path, ArchiveCreatureTextures());
}

// Load is handed this object as its reader, and ReadClassChunk and ReadTrailerItem fill the
// pending record meanwhile. The record is cleared before, so nothing carries over from the
// previous file, and again after, so that it keeps no pointer to `vars`.
bool CIsoShip::LoadImage(std::span<const uint8_t> image, std::string_view name, const CreatureTextureSource& textures) {
    auto vars = std::make_unique<CCreatureVars>();
    ShipPending() = PendingFile{};
    ShipPending().vars = vars.get();
    const bool ok = vars->Load(image, name, 0, *this, textures);
    PendingFile pending = std::move(ShipPending());
    ShipPending() = PendingFile{};
    // A refused file leaves every picture as it was; one whose texture is
    // missing keeps its tables, as every creature file does.
    if (!ok && vars->directionCount == 0) return false;
    ShipClassData& data = ShipShared();
    // The top line is held per class, not per look: each file of a class overwrites the value of
    // the one before it.
    data.topOffset[pending.shipClass] = pending.top;
    for (uint32_t kind = 0; kind < pending.pictures.size(); ++kind)
        if (pending.pictures[kind]) {
            // A picture table without a texture of its own takes its pixels from the ship's own
            // texture.
            if (!pending.pictures[kind]->Texture()) pending.pictures[kind]->SetTexture(vars->texture);
            data.pictures[kind].CopyFrom(*pending.pictures[kind]);
        }
    if (pending.hasFlagPoints) data.flagPoints[pending.shipClass] = std::move(pending.flagPoints);
    // This comes last because it gives `vars` away; its texture is still needed for the tables
    // above. Loading the same look again replaces the earlier data, so pointers to that data must
    // not be kept.
    data.variants[SpriteIndex(pending.shipClass, pending.group, pending.pose)] = std::move(vars);
    return ok;
}

// The class words are, in order, ship class, pose, top offset and damage group. The fourth may be
// absent, which means group 0, the undamaged look. The top offset is read as signed.
bool CIsoShip::ReadClassChunk(ByteReader& cursor, CCreatureVars& vars) {
    if (!ICreatureFileReader::ReadClassChunk(cursor, vars)) return false;
    const std::vector<uint32_t>& w = vars.classWords;
    PendingFile& p = ShipPending();
    if (w.size() < 3) return false;
    p.shipClass = w[0];
    p.pose = w[1];
    p.top = int32_t(w[2]);
    p.group = w.size() >= 4 ? w[3] : 0;
    // A picture of no class, pose or damage look has no place to go.
    // (The file is then refused by name.)
    return p.shipClass < kClasses && p.pose < kPoses && p.group < kGroups;
}

// Each item starts with a word giving its kind. Picture kinds are kept whole as tables, while the
// flag points are turned into plain offsets here, because they need the frames of the file being
// read.
bool CIsoShip::ReadTrailerItem(ByteReader& cursor) {
    PendingFile& p = ShipPending();
    const size_t start = cursor.Pos();
    const uint32_t kind = cursor.U32();
    if (cursor.Failed()) return false;
    if (kind > kBattleOverlay) {
        // Items of kinds this class does not know are stepped over.
        cursor.Seek(start);
        return CSpritePartTable::SkipData(cursor);
    }
    auto table = std::make_unique<CSpritePartTable>();
    if (!table->Load(cursor, 0, 0)) return false;
    if (kind != kFlagPoints) {
        p.pictures[kind] = std::move(table);
        return true;
    }
    // One point per direction, as offsets from the ship's position.
    const CCreatureVars* vars = p.vars;
    const uint32_t directions = vars ? vars->directionCount : 0;
    // Fewer points than directions would leave some headings without a place for the flag, so the
    // file is refused; surplus points are ignored.
    if (uint32_t(table->FrameCount()) < directions) return false;
    p.flagPoints.assign(directions, MastPoint{});
    for (uint32_t i = 0; i < directions; ++i) {
        const SpriteFrame* f = table->Frame(int(i));
        const CreatureSpriteRecord* r = vars->frames.size() > i && !vars->frames[i].empty() ? &vars->frames[i][0] : nullptr;
        // The point is given in texture coordinates. Taking off the frame's corner and adding its
        // draw offset makes it relative to the ship: with x 130, left 100 and dx -40 the flag
        // stands at 130 - 40 - 100 = -10. A direction without frames keeps the raw numbers.
        p.flagPoints[i] = {int32_t(f->x) + (r ? r->dx - int32_t(r->left) : 0),
                           int32_t(f->y) + (r ? r->dy - int32_t(r->top) : 0)};
    }
    p.hasFlagPoints = true;
    return true;
}

// Frees the loaded looks, pictures and points and resets the animation, but the selection source,
// the battle box hooks and the damage switch stay as they were set. Figures that ask for class
// data afterwards get null.
void CIsoShip::ReleaseClassData() {
    ShipClassData& data = ShipShared();
    for (auto& v : data.variants) v.reset();
    for (CSpritePartTable& t : data.pictures) t.Clear();
    for (auto& points : data.flagPoints) points.clear();
    data.topOffset = {};
    data.bob = 0;
    data.bobRising = 1;
    data.nextBob = 0;
    data.lastSelection.clear();
    ClearChain();
}

void CIsoShip::SetDamageSprites(bool on) { ShipShared().damageSprites = on; }
bool CIsoShip::DamageSprites() { return ShipShared().damageSprites; }
uint8_t CIsoShip::MarkerBob() { return ShipShared().bob; }

void CIsoShip::EnterClassSteps() {
    // The towers' target markers share the ships' selection marker.
    SetClassSteps(ClassSteps{&CIsoShip::AnimateMarkers, &CIsoShip::SyncSelection, &CIsoShip::SetDamageSprites,
                             []() -> const CSpritePartTable* { return &PictureTable(kMarker); }});
}

// Moves the shared lift by one pixel when its time has come and redraws the ships that show a
// marker. The old rectangles are gathered first because MarkerRect reads the shared lift, which is
// about to change.
void CIsoShip::AnimateMarkers() {
    ShipClassData& data = ShipShared();
    const uint32_t now = GetGameClock();
    if (now < data.nextBob) return;
    std::vector<std::pair<CIsoShip*, Rect>> before;
    for (CHarbourShipFigure* f = ChainHead(); f; f = f->NextShip())
        if (auto* s = dynamic_cast<CIsoShip*>(f); s && s->m_markerState) before.emplace_back(s, s->MarkerRect());
    // Parameter 0 of the marker table limits the swing and parameter 1 is the pause between steps.
    // The direction flips before the step is made, so the lift goes one beyond the limit: with 3
    // it runs 0, 1, 2, 3, 4, 3, 2, 1, 0 and rises again.
    const uint32_t top = data.pictures[kMarker].Parameter(0);
    if (data.bobRising) {
        if (data.bob >= top) data.bobRising = 0;
        ++data.bob;
    } else {
        if (data.bob == 1) data.bobRising = 1;
        --data.bob;
    }
    data.nextBob = now + data.pictures[kMarker].Parameter(1);
    for (auto& [ship, old] : before)
        if (CLightningView* view = ship->GetView()) {
            const Rect r = ShipUnite(old, ship->MarkerRect());
            if (!r.IsEmpty()) view->InvalidateRect(r);
        }
}

void CIsoShip::SetSelectionSource(SelectionSource source) { ShipShared().selection = std::move(source); }

void CIsoShip::SetBattleBoxArt(BattleBoxArt art) { ShipShared().boxArt = std::move(art); }

// Asks the menu which ships are chosen and passes changes on to the figures. With no source set
// the list is empty, which deselects every ship. The comparison heeds order, but a mere reordering
// touches no figure, since each is compared with its own flag below.
void CIsoShip::SyncSelection() {
    ShipClassData& data = ShipShared();
    std::vector<uint16_t> chosen = data.selection ? data.selection() : std::vector<uint16_t>{};
    if (chosen == data.lastSelection) return;
    data.lastSelection = std::move(chosen);
    for (CHarbourShipFigure* f = ChainHead(); f; f = f->NextShip()) {
        auto* s = dynamic_cast<CIsoShip*>(f);
        if (!s) continue;
        const bool in = std::find(data.lastSelection.begin(), data.lastSelection.end(), s->m_ship) !=
                        data.lastSelection.end();
        if (in != s->m_selected) s->MarkSelected(in);
    }
}

void CIsoShip::InvalidateMapDot() const {
    // The town map is drawn again only where the ship's dot was or is.
    const CTownMap* map = FindWindow<CTownMap>();
    Rect dot{};
    if (map && map->IsVisible() && map->WorldToMap(*this, dot)) g_ScreenList.InvalidateRect(dot);
}

// Sets the steady marker or removes it, and ends a flash that is still running, since the state is
// overwritten. The owner's colour is fetched anew, as it may have changed while no marker was
// shown.
void CIsoShip::MarkSelected(bool selected) {
    if (selected != m_selected) InvalidateMapDot();
    InvalidateMarker();
    m_selected = selected;
    m_markerState = selected ? 1 : 0;
    if (selected) m_ownerColour = OwnerColour();
    m_markerAlpha = 255;
    InvalidateMarker();
    UpdateOverlay();
}

// --- The figure ---------------------------------------------------------------------------------

const CShip* CIsoShip::Record() const {
    const CLightningView* view = GetView();
    const CGameState* state = view ? view->GetGameState() : nullptr;
    return state ? state->ships.GetShip(m_ship) : nullptr;
}

uint32_t CIsoShip::OwnerColour() const {
    const CShip* s = Record();
    const CLightningView* view = GetView();
    if (!s || !view) return kOtherColour;
    // The order matters: the local player's own ship keeps its colour even as a wreck, and a wreck
    // goes before the question of who else owns it.
    if (s->owner == view->GetLocalPlayer()) return kOwnColour;
    if (s->state == kStateWreck) return kWreckColour;
    const CMerchant* m = view->GetGameState()->world.GetMerchant(s->owner);
    if (m && m->IsHuman()) return kRivalColour;
    return kOtherColour;
}

uint32_t CIsoShip::Condition(const CShip& ship) {
    // A ship of no hull at all counts as wrecked, not as a division by zero.
    if (ship.maxHull <= 0 || ship.hull <= 0) return 0;
    // 64-bit arithmetic keeps hull * 100 from overflowing. One is taken off so that the result is
    // 0 to 99 and splits evenly into four groups of 25: a whole hull gives 99, and 75 of 100 gives
    // 74, which already belongs to the next worse look.
    const uint32_t c = uint32_t(int64_t(ship.hull) * 100 / ship.maxHull);
    return std::min<uint32_t>(c ? c - 1 : 0, 99);
}

int32_t CIsoShip::TopLine() const { return WholeY() - ShipShared().topOffset[ShipClass()]; }

// In screen pixels, centred over the ship with its lower edge on the top line, raised by the bob.
// It ignores whether the marker is showing, so callers check m_markerState where that matters.
Rect CIsoShip::MarkerRect() const {
    const CLightningView* view = GetView();
    const SpriteFrame* f = ShipShared().pictures[kMarker].Frame(0);
    if (!view || !f) return {};
    const int32_t left = view->GetX() + WholeX() + m_swayX - f->width / 2 - view->GetScrollX();
    const int32_t top = view->GetY() + TopLine() + m_swayY - ShipShared().bob - f->height - view->GetScrollY();
    return {left, top, left + f->width, top + f->height};
}

void CIsoShip::InvalidateMarker() const {
    CLightningView* view = GetView();
    const Rect r = MarkerRect();
    if (view && !r.IsEmpty()) view->InvalidateRect(r);
}

void CIsoShip::FlagPosition(int32_t& fx, int32_t& fy) const {
    const std::vector<MastPoint>& points = ShipShared().flagPoints[ShipClass()];
    const CCreatureVars* vars = GetClassData();
    // Several headings may share one list of frames, so the point is picked by list and not by the
    // heading itself. Without a point the flag stands at the ship's position.
    const uint32_t list = vars ? vars->ListOf(direction) : 0;
    const MastPoint p = list < points.size() ? points[list] : MastPoint{};
    // Creature positions are 16.16 fixed point, hence the shift of the whole pixels.
    fx = (WholeX() + m_swayX + p.x) << 16;
    fy = (WholeY() + m_swayY + p.y) << 16;
}

// Does nothing if a flag is already flying, so it can be called on every change of look.
void CIsoShip::MakeFlag() {
    CLightningView* view = GetView();
    if (!view || m_flag) return;
    int32_t fx = 0, fy = 0;
    FlagPosition(fx, fy);
    const uint16_t slot = view->GetCreatures().FindFreeSlot(index);
    m_flag = static_cast<CFahne*>(view->AddCreature(fx, fy, CFahne::kTypeCode, 0, 64, slot, new CFahne(this)));
}

void CIsoShip::DropFlag() {
    if (!m_flag) return;
    CFahne* flag = m_flag;
    // The pointer is cleared before the flag goes, so the ship never holds a figure that is being
    // destroyed.
    m_flag = nullptr;
    // The table removes the flag only if its slot still holds this very figure; the slot could
    // have been given to another. A flag outside the table is deleted here.
    if (CCreatureArray* table = flag->GetTable(); table && table->GetAt(flag->GetSlot()) == flag)
        table->RemoveFinished(flag->GetSlot());
    else
        delete flag;
}

// `param` packs the ship's index in the low 16 bits, the class in the next 8 and the pose in the
// top 8: 0x00020005 is ship 5, class 2, pose 0. Class and pose are capped to the last valid one.
// The position is 16.16, unlike that of SetPose.
bool CIsoShip::Spawn(int32_t px, int32_t py, uint32_t dir, uint16_t slot, uint32_t param) {
    m_ship = uint16_t(param);
    const uint32_t shipClass = std::min<uint32_t>((param >> 16) & 0xFF, kClasses - 1);
    const uint32_t pose = std::min<uint32_t>(param >> 24, kPoses - 1);
    m_spriteIndex = SpriteIndex(shipClass, 0, pose);
    m_ownerColour = OwnerColour();
    // The links are allocated once, for the look with the most parts among all groups and poses of
    // the class, so a later change of pose or damage needs no new allocation. The loop relies on
    // SpriteIndex numbering a class's looks in one run.
    uint32_t parts = 0;
    for (uint32_t i = SpriteIndex(shipClass, 0, 0); i < SpriteIndex(shipClass + 1, 0, 0); ++i)
        if (const CCreatureVars* v = Variant(i))
            for (const auto& list : v->parts)
                for (const CreaturePartList& frameParts : list) parts = std::max(parts, uint32_t(frameParts.parts.size()));
    AllocateLinks(std::max(parts, 1u));
    x = px;
    y = py;
    direction = uint8_t(dir);
    index = slot;
    AnchorAndInvalidate(GetClassData(), nullptr);
    LinkShip();
    // A ship the menu has chosen already shows its marker.
    if (const SelectionSource& chosen = ShipShared().selection; chosen) {
        const std::vector<uint16_t> ships = chosen();
        if (std::find(ships.begin(), ships.end(), m_ship) != ships.end()) {
            m_selected = true;
            m_markerState = 1;
            m_markerAlpha = 255;
            InvalidateMarker();
        }
    }
    // This must be set before the decor is invalidated, because OverlayRect is empty while the
    // flag is off.
    m_overlayShown = WantsOverlay();
    InvalidateDecor({});
    // The figure starts in group 0 with a flag; if the record says the ship is shot to pieces, the
    // damage step right after takes the flag down again.
    MakeFlag();
    UpdateDamageLook();
    return true;
}

// Takes whole pixels, not 16.16. An unchanged pose returns at once, so it may be called every
// frame without causing redraws. Marker and decor rectangles are taken before the move, since they
// are computed from the current position.
void CIsoShip::SetPose(int32_t px, int32_t py, uint8_t dir, uint8_t pose) {
    pose = uint8_t(std::min<uint32_t>(pose, kPoses - 1));
    if (px == WholeX() && py == WholeY() && dir == direction && pose == Pose()) return;
    const Rect oldMarker = m_markerState ? MarkerRect() : Rect{};
    const Rect oldDecor = DecorRect();
    Rect merged{};
    // The figure must be released with the class data of its old look; once m_spriteIndex changes,
    // GetClassData returns the new one.
    UnanchorAndInvalidate(GetClassData(), &merged);
    // Called on both sides of the move, as the map dot has to vanish from the old place and appear
    // at the new one.
    InvalidateMapDot();
    x = px << 16;
    y = py << 16;
    InvalidateMapDot();
    direction = dir;
    m_spriteIndex = SpriteIndex(ShipClass(), Group(), pose);
    AnchorAndInvalidate(GetClassData(), &merged);
    if (m_markerState)
        if (CLightningView* view = GetView()) view->InvalidateRect(ShipUnite(oldMarker, MarkerRect()));
    InvalidateDecor(oldDecor);
    if (m_flag) {
        int32_t fx = 0, fy = 0;
        FlagPosition(fx, fy);
        m_flag->Reposition(fx, fy, 0);
    }
}

void CIsoShip::UpdateDamageLook() {
    const CShip* s = Record();
    if (!s) return;
    const uint32_t condition = Condition(*s);
    const bool damage = ShipShared().damageSprites;
    // Condition 75 to 99 gives group 0, 50 to 74 group 1, 25 to 49 group 2 and below 25 group 3.
    // With the damage pictures off the group stays 0 and the tint tells the tale: 40 and up is
    // full brightness, 39 gives level 3 and below 10 level 0.
    const uint32_t group = damage ? 3 - condition / 25 : 0;
    const uint8_t brightness = damage ? 4 : uint8_t(std::min<uint32_t>(condition / 10, 4));
    if (group != Group()) {
        Rect merged{};
        UnanchorAndInvalidate(GetClassData(), &merged);
        m_spriteIndex = SpriteIndex(ShipClass(), group, Pose());
        AnchorAndInvalidate(GetClassData(), &merged);
        // A ship shot to pieces has lost its flag; a mended one flies one again.
        if (group == 3)
            DropFlag();
        else
            MakeFlag();
    }
    if (brightness != m_brightness) {
        m_brightness = brightness;
        Invalidate();
    }
}

// Runs the flash, then follows the record, then sways the ship and fades the arrow. The damage
// look and overlay are checked on every call, while label, box and owner colour react to the
// record's change marks.
bool CIsoShip::Update() {
    const uint32_t now = GetGameClock();
    // State 2 brightens and state 3 dims. A flash starts at alpha 50 and goes 80, 110, 140, 170,
    // then back 140, 110, 80, 50, 20, where the marker is switched off. The timer is shared with
    // the sway, and a step sets it ahead of now, so the ship does not sway in the same update.
    if ((m_markerState == 2 || m_markerState == 3) && m_timer < now) {
        InvalidateMarker();
        if (m_markerState == 2) {
            m_markerAlpha = uint8_t(std::min(m_markerAlpha + 30, 255));
            if (m_markerAlpha >= 160) m_markerState = 3;
        } else {
            m_markerAlpha = uint8_t(std::max(m_markerAlpha - 30, 0));
            if (m_markerAlpha < 31) m_markerState = 0;
        }
        InvalidateMarker();
        m_timer = now + 20;
    }
    UpdateDamageLook();
    if (const CShip* s = Record(); s && (s->changeFlags & (kChangedBoxFigures | kChangedName)))
        InvalidateDecor({});
    if (const CShip* s = Record(); s && (s->changeFlags & kChangedOwner)) {
        m_ownerColour = OwnerColour();
        InvalidateMapDot();
        // An arrow shown for the former owner is dropped at once instead of fading. It is
        // invalidated while its alpha is still set, and the next drawing then leaves it out.
        if (m_arrowAlpha) {
            if (CLightningView* view = GetView()) m_arrow.Invalidate(*view);
            m_arrowAlpha = 0;
        }
        if (m_markerState) InvalidateMarker();
    }
    // Ships in other states keep their last sway offset and make no wake.
    if (const CShip* s = Record(); s && m_timer <= now) switch (s->state) {
        case 0: case 1: case 6: case 7: case 8: case 9: case 12: Sway(now); break;
        default: break;
        }
    UpdateOverlay();
    if (m_arrowAlpha && m_arrowFades && m_arrowStep < now) {
        // A late update catches up on missed steps of 40. If the step was due at 1000 and now is
        // 1090, the fade is (90 / 40 + 1) * 10 = 30, so alpha 60 becomes 30, and the next step is
        // due at 1130. The test above keeps the subtraction from wrapping.
        const uint32_t fade = ((now - m_arrowStep) / 40 + 1) * 10;
        m_arrowAlpha = uint16_t(m_arrowAlpha > fade ? m_arrowAlpha - fade : 0);
        m_arrowStep = m_arrowStep + 40 > now ? m_arrowStep + 40 : now + 40;
        if (CLightningView* view = GetView()) m_arrow.Invalidate(*view);
    }
    // A ship stays until its scene takes it away.
    return false;
}

// Shifts the ship by at most a pixel each way, moves everything attached to it along, and stirs
// the water at a random point near the hull. The position itself stays fixed; the offset is added
// wherever the ship is drawn.
void CIsoShip::Sway(uint32_t now) {
    CLightningView* view = GetView();
    if (!view) return;
    const CCreatureVars* vars = GetClassData();
    // PictureRectOnScreen is taken without the sway, so the offset is added here: once with the
    // old value, once with the new.
    auto swayed = [this](Rect r) {
        if (!r.IsEmpty()) r = {r.left + m_swayX, r.top + m_swayY, r.right + m_swayX, r.bottom + m_swayY};
        return r;
    };
    const Rect oldPicture = swayed(PictureRectOnScreen(vars));
    const Rect oldMarker = m_markerState ? MarkerRect() : Rect{};
    const Rect oldDecor = DecorRect();
    UnanchorFromTiles(vars);
    // A random step of -1, 0 or 1, kept within 2 pixels sideways and 1 pixel up or down, so the
    // ship rocks around its place and never drifts away.
    m_swayX = std::clamp<int32_t>(m_swayX + int32_t(CreatureRandBelow(3)) - 1, -2, 2);
    m_swayY = std::clamp<int32_t>(m_swayY + int32_t(CreatureRandBelow(3)) - 1, -1, 1);
    AnchorToTiles(vars);
    if (const Rect r = ShipUnite(oldPicture, swayed(PictureRectOnScreen(vars))); !r.IsEmpty()) view->InvalidateRect(r);
    if (m_markerState) view->InvalidateRect(ShipUnite(oldMarker, MarkerRect()));
    InvalidateDecor(oldDecor);
    if (m_flag) {
        int32_t fx = 0, fy = 0;
        FlagPosition(fx, fy);
        m_flag->Reposition(fx, fy, 0);
    }
    // The wake: a point beside or behind the hull, by the ship's heading.
    static constexpr uint32_t kWakeReach[kClasses] = {52, 60, 40, 46};
    const uint32_t r = CreatureRandBelow(0x8000);
    const double d = double(r % kWakeReach[ShipClass()]);
    // A sine scaled by 65536 for angles of 256 steps to the circle; adding 64, a quarter turn,
    // gives the cosine.
    const auto swell = [](uint32_t a) { return 65536.0 * std::sin(double(a & 0xFF) * std::numbers::pi / 128.0); };
    const TileShape& shape = view->GetTileShape();
    // Vertical distances are flattened to the tiles' proportions: a tile 64 wide and 31 high gives
    // 32 / 64 = 0.5.
    const double aspect = shape.tileW ? double(shape.tileH + 1) / double(shape.tileW) : 0.0;
    const int32_t a = int32_t(swell(direction) * d * 0.8 / -65536.0);
    // For class 0 at direction 0, r = 100 and aspect 0.5: d = 100 % 52 = 48, a = 0, b = 0 - 0 - 5
    // = -5 and c = 48 * 0.5 * 0.8 = 19. An even clock stirs the water at (+5, +19) from the ship,
    // an odd one at (-5, -19).
    const int32_t b = int32_t(r % 10) - a - 5;
    const int32_t c = int32_t(swell(direction + 64u) * d * aspect * 0.8 / 65536.0);
    const bool odd = now & 1;
    const int32_t wx = WholeX() + (odd ? b : -b) + m_swayX, wy = WholeY() + m_swayY + (odd ? -c : c);
    // The view takes unsigned 16-bit coordinates, so a point off the map's top or left would wrap
    // round to a far place; it is dropped instead.
    if (wx >= 0 && wy >= 0 && wx <= 0xFFFF && wy <= 0xFFFF) view->DisturbWaterAt(uint16_t(wx), uint16_t(wy));
    // The random pause keeps the ships of a harbour from rocking in step.
    m_timer = now + CreatureRandBelow(4000);
}

// The arrow is invalidated before and after Set, because its area depends on the end points. With
// `fades` 0 it stays at alpha 60 until it is replaced or the owner changes; otherwise Update takes
// it down by 10 a step.
void CIsoShip::ShowTargetArrow(CCourseArrow::WorldPoint from, CCourseArrow::WorldPoint to, uint8_t fades) {
    CLightningView* view = GetView();
    if (view) m_arrow.Invalidate(*view);
    m_arrow.Set(from, to);
    if (view) m_arrow.Invalidate(*view);
    m_arrowFades = fades;
    m_arrowAlpha = 60;
    m_arrowStep = GetGameClock() + 40;
}

void CIsoShip::FlashMarker() {
    m_markerState = 2;
    InvalidateMarker();
    m_markerAlpha = 50;
    m_timer = GetGameClock() + 20;
}

// In map pixels, without sway, scrolling or the view's place on screen.
Rect CIsoShip::GetFrameRect() const {
    const CCreatureVars* vars = GetClassData();
    const CreatureSpriteRecord* r = vars ? vars->Frame(direction, frame) : nullptr;
    if (!r) return {};
    const int32_t left = WholeX() + r->dx, top = WholeY() + r->dy;
    return {left, top, left + r->width, top + r->height};
}

void CIsoShip::Draw(int slot) {
    const CCreatureVars* vars = GetClassData();
    const CLightningView* view = GetView();
    const CreatureSpriteRecord* r = vars ? vars->Frame(direction, frame) : nullptr;
    if (r && view && vars->texture) {
        const uint32_t grey = kGrey[std::min<uint32_t>(m_brightness, 4)];
        // The multiplication copies the grey level into red, green and blue: 135 is 0x87 and gives
        // 0xFF878787. Colour and source are put back afterwards, as the renderer's state is
        // shared.
        const uint32_t previousColour = rdx_SetConstantColor(0xFF000000 | grey * 0x010101);
        const int previous = rdx_SetRenderSource(vars->texture);
        rdx_DrawBitmapRect(r->left, r->top, view->GetX() + WholeX() + m_swayX - view->GetScrollX() + r->dx,
                           view->GetY() + WholeY() + m_swayY - view->GetScrollY() + r->dy, r->width, r->height);
        rdx_SetRenderSource(previous);
        rdx_SetConstantColor(previousColour);
    }
    // Passed on even when this ship had nothing to draw, or the creatures after it in the chain
    // would disappear with it.
    DrawNextInChain(slot);
}

// The bare hull in whatever constant colour the caller has set, without the damage tint and
// without going on to the next creature in the chain.
void CIsoShip::DrawHull() {
    const CCreatureVars* vars = GetClassData();
    const CLightningView* view = GetView();
    const CreatureSpriteRecord* r = vars ? vars->Frame(direction, frame) : nullptr;
    if (!r || !view || !vars->texture) return;
    const int previous = rdx_SetRenderSource(vars->texture);
    rdx_DrawBitmapRect(r->left, r->top, view->GetX() + WholeX() + m_swayX - view->GetScrollX() + r->dx,
                       view->GetY() + WholeY() + m_swayY - view->GetScrollY() + r->dy, r->width, r->height);
    rdx_SetRenderSource(previous);
}

void CIsoShip::DrawTargetArrow() {
    const CLightningView* view = GetView();
    if (!m_arrowAlpha || !view) return;
    const uint32_t previous = rdx_SetConstantColor(uint32_t(m_arrowAlpha & 0xFF) << 24 | 0xFFFFFF);
    m_arrow.Draw(*view);
    rdx_SetConstantColor(previous);
}

// Draws from back to front: state picture, battle box, marker. The marker's test comes after the
// box, so a ship without a marker still gets its box.
void CIsoShip::DrawStateOverlay() {
    const CLightningView* view = GetView();
    const CSpritePartTable& picture = ShipShared().pictures[OverlayPicture()];
    if (const SpriteFrame* f = picture.Frame(0); m_overlayShown && view && f && picture.Texture()) {
        const Rect r = OverlayRect();
        const uint32_t previousColour = rdx_SetConstantColor(0xFFFFFFFF);
        const int previous = rdx_SetRenderSource(picture.Texture());
        rdx_DrawBitmapRect(f->x, f->y, r.left, r.top, f->width, f->height);
        rdx_SetRenderSource(previous);
        rdx_SetConstantColor(previousColour);
    }
    DrawInfoBox();
    const CSpritePartTable& marker = ShipShared().pictures[kMarker];
    const SpriteFrame* f = marker.Frame(0);
    if (!m_markerState || !view || !f || !marker.Texture()) return;
    const Rect r = MarkerRect();
    // The marker's picture is tinted with the owner's colour, and the alpha carries the flash.
    const uint32_t previousColour = rdx_SetConstantColor(uint32_t(m_markerAlpha) << 24 | (m_ownerColour & 0xFFFFFF));
    const int previous = rdx_SetRenderSource(marker.Texture());
    rdx_DrawBitmapRect(f->x, f->y, r.left, r.top, f->width, f->height);
    rdx_SetRenderSource(previous);
    rdx_SetConstantColor(previousColour);
}

// --- What stands over the ship --------------------------------------------------------------------

const CShipActor* CIsoShip::BattleActor() const {
    const CLightningView* view = GetView();
    const CGameState* state = view ? view->GetGameState() : nullptr;
    const CSeaBattle* battle = state ? state->battles.Battle(state->battles.shownBattle) : nullptr;
    return battle ? battle->FindActorByShip(m_ship) : nullptr;
}

bool CIsoShip::WantsOverlay() const {
    const CShip* s = Record();
    if (!s) return false;
    if (s->state == 6 || s->state == 7 || s->state == 12 || s->state == 13 || (s->autoFlags & kShipSetAside)) return true;
    // No null test is needed here: Record has already gone through the same view and state.
    const CGameState* state = GetView()->GetGameState();
    // A convoy number outside the list counts as no convoy. If the convoy's leader is set aside,
    // the ships that follow it show the picture too.
    if (const CConvoy* convoy = s->convoy < state->ships.ConvoyCount() ? state->ships.GetConvoy(s->convoy) : nullptr)
        if (const CShip* lead = state->ships.GetShip(convoy->lead); lead && (lead->autoFlags & kShipSetAside)) return true;
    const CShipActor* actor = BattleActor();
    return actor && (actor->flags & kActorStruck);
}

// States 6 and 7 go before a struck ship, and that before states 12 and 13. A result comes back
// even when no overlay is wanted, so callers must also look at m_overlayShown.
CIsoShip::Picture CIsoShip::OverlayPicture() const {
    const CShip* s = Record();
    if (s && (s->state == 6 || s->state == 7)) return kLyingOverlay;
    if (const CShipActor* actor = BattleActor(); actor && (actor->flags & kActorStruck)) return kBattleOverlay;
    if (s && (s->state == 12 || s->state == 13)) return kBoardedOverlay;
    return kOverlay;
}

void CIsoShip::UpdateOverlay() {
    const bool shown = WantsOverlay();
    if (shown == m_overlayShown) return;
    // OverlayRect is empty while m_overlayShown is off, so it is measured on both sides of the
    // change: one of the two gives the area to redraw, whichever way the overlay switches.
    const Rect old = OverlayRect();
    m_overlayShown = shown;
    if (CLightningView* view = GetView()) view->InvalidateRect(ShipUnite(old, OverlayRect()));
}

Rect CIsoShip::OverlayRect() const {
    const CLightningView* view = GetView();
    const SpriteFrame* f = ShipShared().pictures[OverlayPicture()].Frame(0);
    if (!m_overlayShown || !view || !f) return {};
    const int32_t left = view->GetX() + WholeX() + m_swayX - f->width / 2 - view->GetScrollX();
    const int32_t top = view->GetY() + TopLine() + m_swayY + f->height - view->GetScrollY();
    return {left, top, left + f->width, top + f->height};
}

namespace {

// A box of `width` x `height` at (left, top): the fill one pixel round the
// content, the frame one pixel round the fill.
void DrawBox(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t fill, uint32_t frame) {
    // For content of 20 x 8 at (10, 10) the fill covers x 9 to 30 and y 9 to 18, and the frame
    // lies on columns 8 and 31 and rows 8 and 19.
    const int blend = rdx_SetBlendMode(kAlphaBlend);
    const uint32_t previous = rdx_SetConstantColor(fill);
    rdx_FillSolidRect(left - 1, top - 1, width + 2, height + 2);
    rdx_SetConstantColor(frame);
    rdx_FillSolidRect(left - 2, top - 2, width + 3, 1);
    rdx_FillSolidRect(left - 2, top - 2, 1, height + 3);
    rdx_FillSolidRect(left - 2, top + height + 1, width + 3, 1);
    rdx_FillSolidRect(left + width + 1, top - 2, 1, height + 4);
    rdx_SetConstantColor(previous);
    rdx_SetBlendMode(blend);
}

// The outer bounds of what DrawBox paints, right and bottom exclusive: 20 x 8 at (10, 10) gives 8,
// 8, 32, 20. The two must be changed together, or the frame leaves traces when the ship moves.
Rect BoxRect(int32_t left, int32_t top, int32_t width, int32_t height) {
    return {left - 2, top - 2, left + width + 2, top + height + 2};
}

// Measured in the label's font, leaving the current one as it was.
int32_t TextWidth(const char* text) {
    const int previous = rdx_SetFont(GetGlobalFontFace(kLabelFont));
    const int32_t width = rdx_StrLen(text);
    rdx_SetFont(previous);
    return width;
}

// The name as the label writes it: at most 31 characters, even when the
// record's bytes lack their end.
std::string LabelText(const CShip& ship) { return std::string(ship.name, strnlen(ship.name, sizeof ship.name - 1)); }

struct BoxFigures {
    int32_t crew = 0, condition = 0, strength = 0;
};

// The battle box hook, if set, decides the three figures. Otherwise they come from the record,
// with the plain percentage from 0 to 100: 75 of 100 shows 75, whereas Condition gives 74 for the
// choice of picture.
BoxFigures FiguresOf(const CShip& ship, uint16_t index) {
    if (const auto& figures = ShipShared().boxArt.figures) {
        const std::array<int32_t, 3> shown = figures(ship, index);
        return {shown[0], shown[1], shown[2]};
    }
    // A ship of no hull at all shows 0, not a division by zero.
    const int32_t condition = ship.maxHull > 0 ? int32_t(int64_t(std::max(ship.hull, 0)) * 100 / ship.maxHull) : 0;
    return {ship.crew, condition, ship.strength};
}

} // namespace

Rect CIsoShip::LabelRect() const {
    const CShip* s = Record();
    const CLightningView* view = GetView();
    if (!s || !view || s->owner != view->GetLocalPlayer()) return {};
    int32_t w = TextWidth(LabelText(*s).c_str());
    // While the record is marked as renamed or newly owned, the area is made at least 108 wide, so
    // that a longer old name is wiped out as well: a new name 40 wide still clears 108.
    if (s->changeFlags & (kChangedName | kChangedOwner)) w = std::max(w, kRenamedLabelWidth);
    const int32_t h = GetGlobalFontHeight(kLabelFont);
    const int32_t left = view->GetX() + WholeX() + m_swayX - w / 2 - view->GetScrollX();
    const int32_t top = view->GetY() + TopLine() + m_swayY - view->GetScrollY();
    return BoxRect(left, top, w, h);
}

// Only the local player's ships carry a label. Its place is worked out as in LabelRect, and both
// must agree for the label to be redrawn properly.
void CIsoShip::DrawNameLabel() {
    const CShip* s = Record();
    const CLightningView* view = GetView();
    if (!s || !view || s->owner != view->GetLocalPlayer()) return;
    const std::string name = LabelText(*s);
    const int32_t w = TextWidth(name.c_str()), h = GetGlobalFontHeight(kLabelFont);
    const int32_t left = view->GetX() + WholeX() + m_swayX - w / 2 - view->GetScrollX();
    const int32_t top = view->GetY() + TopLine() + m_swayY - view->GetScrollY();
    const bool fighting = BattleActor() != nullptr;
    DrawBox(left, top, w, h, fighting ? kFightFill : kLabelFill, fighting ? kFightFrame : kLabelFrame);
    const uint32_t previous = rdx_SetConstantColor(kLabelText);
    const int font = rdx_SetFont(GetGlobalFontFace(kLabelFont));
    rdx_SetTextMode(kTextLeft);
    rdx_DrawText(left, top, name.c_str());
    rdx_SetFont(font);
    rdx_SetConstantColor(previous);
}

// Empty unless the ship fights in the shown battle. The sway is left out, so the box stands still
// while the ship rocks. The hooks are called with `true` for sizes alone; a hook that is not set
// adds no width.
Rect CIsoShip::InfoBoxRect() const {
    const CShip* s = Record();
    const CLightningView* view = GetView();
    if (!s || !view || !BattleActor()) return {};
    const BattleBoxArt& art = ShipShared().boxArt;
    const BoxFigures shown = FiguresOf(*s, m_ship);
    const std::string crew = std::to_string(uint32_t(shown.crew)), condition = std::to_string(uint32_t(shown.condition));
    const Extent crewPicture = art.picture ? art.picture(0, 0, 0, true) : Extent{};
    const Extent healthPicture = art.picture ? art.picture(1, 0, 0, true) : Extent{};
    const int32_t rating = art.rating ? art.rating(0, 0, shown.strength, true) : 0;
    const int32_t width = crewPicture.width + TextWidth(crew.c_str()) + healthPicture.width +
                          TextWidth(condition.c_str()) + rating + 17 + (rating ? 6 : 0);
    const int32_t font = GetGlobalFontHeight(kLabelFont);
    const int32_t left = view->GetX() + WholeX() - width / 2 - view->GetScrollX();
    // The box starts one and a third text heights below the top line, clear of the name label:
    // with a font of 12 that is 16 pixels.
    const int32_t top = view->GetY() + TopLine() + font * 4 / 3 - view->GetScrollY();
    // The pictures may stand taller than the line of text.
    const int32_t height = std::max({font, crewPicture.height - 1, healthPicture.height});
    return BoxRect(left, top, width, height);
}

void CIsoShip::DrawInfoBox() {
    const CShip* s = Record();
    const CLightningView* view = GetView();
    if (!s || !view || !BattleActor()) return;
    const BattleBoxArt& art = ShipShared().boxArt;
    const BoxFigures shown = FiguresOf(*s, m_ship);
    const std::string crew = std::to_string(uint32_t(shown.crew)), condition = std::to_string(uint32_t(shown.condition));
    const Extent crewPicture = art.picture ? art.picture(0, 0, 0, true) : Extent{};
    const Extent healthPicture = art.picture ? art.picture(1, 0, 0, true) : Extent{};
    const int32_t rating = art.rating ? art.rating(0, 0, shown.strength, true) : 0;
    const int32_t crewWidth = TextWidth(crew.c_str()), conditionWidth = TextWidth(condition.c_str());
    const int32_t width = crewPicture.width + crewWidth + healthPicture.width + conditionWidth + rating + 17 + (rating ? 6 : 0);
    const int32_t font = GetGlobalFontHeight(kLabelFont);
    const int32_t left = view->GetX() + WholeX() - width / 2 - view->GetScrollX();
    const int32_t top = view->GetY() + TopLine() + font * 4 / 3 - view->GetScrollY();
    DrawBox(left, top, width, font, kFightFill, kFightFrame);
    const uint32_t previous = rdx_SetConstantColor(0xFFFFFFFF);
    if (art.picture) art.picture(0, left, top - 1, false);
    // Pictures 16 and 12 wide and texts of 14 each put the crew number at 11, the second picture
    // at 11 + 14 + 10 = 35, the condition at 35 + 12 + 2 = 49 and the rating at 49 + 14 + 10 = 73
    // from the left edge.
    int32_t at = left + crewPicture.width - 5;
    const int previousFont = rdx_SetFont(GetGlobalFontFace(kLabelFont));
    rdx_SetTextMode(kTextLeft);
    rdx_SetConstantColor(kLabelText);
    rdx_DrawText(at, top, crew.c_str());
    at += crewWidth + 10;
    // White is set again before each picture, since the constant colour tints pictures as well as
    // text.
    rdx_SetConstantColor(0xFFFFFFFF);
    if (art.picture) art.picture(1, at, top, false);
    at += healthPicture.width + 2;
    rdx_SetConstantColor(shown.condition < kLowCondition ? kLowConditionText : kLabelText);
    rdx_DrawText(at, top, condition.c_str());
    at += conditionWidth + 10;
    rdx_SetConstantColor(0xFFFFFFFF);
    if (art.rating && rating) art.rating(at, top + 2, shown.strength, false);
    rdx_SetFont(previousFont);
    rdx_SetConstantColor(previous);
}

Rect CIsoShip::DecorRect() const {
    return ShipUnite(ShipUnite(LabelRect(), InfoBoxRect()), OverlayRect());
}

// `old` is the decor's area before a move; an empty one is enough when the ship stayed where it
// was.
void CIsoShip::InvalidateDecor(const Rect& old) const {
    CLightningView* view = GetView();
    const Rect r = ShipUnite(old, DecorRect());
    if (view && !r.IsEmpty()) view->InvalidateRect(r);
}

void CIsoShip::RedrawOverFlag(int32_t dx, int32_t dy, int32_t width, int32_t height) {
    const CCreatureVars* vars = GetClassData();
    const CLightningView* view = GetView();
    const CreatureSpriteRecord* r = vars ? vars->Frame(direction, frame) : nullptr;
    if (!r || !view || !m_flag || !vars->texture) return;
    const int32_t fx = m_flag->WholeX(), fy = m_flag->WholeY();
    // Converts a point given relative to the flag into the ship's texture. With the flag at 210,
    // dx 0, the ship at 200 without sway, and a frame with left 100 and dx -40, it is 100 + 40 -
    // 200 + 210 = 150.
    int32_t sx = r->left - r->dx - WholeX() - m_swayX + fx + dx;
    int32_t sy = r->top - r->dy - WholeY() - m_swayY + fy + dy;
    if (sx < r->left) {
        width -= r->left - sx;
        sx = r->left;
    }
    if (sy < r->top) {
        height -= r->top - sy;
        sy = r->top;
    }
    // Cuts the patch at the frame's right and lower edges, so that no pixels of a neighbouring
    // frame in the texture are copied.
    width = std::min(width, int32_t(r->left) + r->width - sx);
    height = std::min(height, int32_t(r->top) + r->height - sy);
    if (width <= 0 || height <= 0) return;
    // The same tint as in Draw, or the patch would stand out on a darkened hull.
    const uint32_t grey = kGrey[std::min<uint32_t>(m_brightness, 4)];
    const uint32_t previousColour = rdx_SetConstantColor(0xFF000000 | grey * 0x010101);
    const int previous = rdx_SetRenderSource(vars->texture);
    rdx_DrawBitmapRect(sx, sy, view->GetX() + fx - view->GetScrollX() + dx, view->GetY() + fy - view->GetScrollY() + dy,
                       width, height);
    rdx_SetRenderSource(previous);
    rdx_SetConstantColor(previousColour);
}

// The flag goes first because it was created with a pointer to this ship. The areas are
// invalidated while position, view and record can still be read, and the ship leaves the chain
// last, after which the class-wide steps no longer reach it.
void CIsoShip::OnRemove() {
    InvalidateMapDot();
    DropFlag();
    if (CLightningView* view = GetView()) {
        if (m_arrowAlpha) m_arrow.Invalidate(*view);
        if (m_markerState) InvalidateMarker();
    }
    InvalidateDecor({});
    UnanchorAndInvalidate(GetClassData(), nullptr);
    UnlinkShip();
}

} // namespace velmora
