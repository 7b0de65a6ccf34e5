// The warning signs over the player's workshops that lack raw materials:
// one sign per building, its level telling how much of the need arrives.
// The sign figures are a class above the view, which enters its steps here.
#include "townview/LightningView.h"

#include "rules/BusinessSupply.h"
#include "sim/GameState.h"
#include "townview/Creature.h"
#include "townview/StdObj.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Town.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int kWarningSignFigure = 34;
// Businesses of these kinds and below make nothing a sign could warn of.
constexpr uint8_t kLastPlainBusiness = 3;
// The sign floats this far above the middle of the building's ground.
constexpr float kSignLift = 10.0f;

CLightningView::WarningSignSteps& SignSteps() {
    static CLightningView::WarningSignSteps steps;
    return steps;
}

} // namespace

void CLightningView::SetWarningSignSteps(const WarningSignSteps& steps) { SignSteps() = steps; }
const CLightningView::WarningSignSteps& CLightningView::GetWarningSignSteps() { return SignSteps(); }

void CLightningView::UpdateProductionMarkers() { UpdateWorkshopWarnings(); }

void CLightningView::UpdateWorkshopWarnings() {
    const CWorld* world = m_State && IsPlainTown(m_Town) ? &m_State->world : nullptr;
    const uint32_t local = LocalPlayer();
    const CKontor* office = world ? world->FindKontor(uint16_t(local), uint16_t(m_Town)) : nullptr;
    const CTown* town = world ? world->GetTown(uint32_t(m_Town)) : nullptr;
    if (office && town) {
        uint16_t k = office->firstBusiness;
        for (uint32_t n = 0; n < world->GetBusinessCapacity(); ++n) {
            const CBusiness* business = world->GetBusiness(k);
            if (!business) break;
            k = business->next;
            if (business->type <= kLastPlainBusiness) continue;
            const BusinessSupply s = CheckBusinessSupply(*m_State, *office, *business);
            if (!s.Short()) continue;
            const uint8_t level = uint8_t(255 * s.supply / s.need);
            for (const CTownBuilding& b : town->buildings)
                if (b.kind == business->type && b.owner == local)
                    AddWorkshopWarning(int32_t(b.row) + m_GridOriginX, int32_t(b.col) + m_GridOriginY, level);
        }
    }
    // The class retires the signs no longer asked for (away from a town,
    // all of them), and the view forgets them at once: a figure made later
    // in the same slot and at the same address is never taken for a sign.
    if (SignSteps().updateAll) SignSteps().updateAll(*this);
    std::erase_if(m_WarningSigns, [this](const WarningSign& w) { return m_Creatures.GetAt(w.slot) != w.figure; });
}

void CLightningView::AddWorkshopWarning(int32_t col, int32_t row, uint8_t level) {
    for (const WarningSign& w : m_WarningSigns)
        if (w.col == col && w.row == row && m_Creatures.GetAt(w.slot) == w.figure) {
            if (SignSteps().touch) SignSteps().touch(*w.figure, level);
            return;
        }
    IsoTile anchor;
    if (col < 0 || row < 0 || !GetAnchorTile(uint32_t(col), uint32_t(row), kLayerObjects, anchor)) return;
    const uint32_t* cell = CellAt(kLayerObjects, anchor.col, anchor.row);
    CStdObj* obj = cell ? m_Objects.Get(CellIndex(*cell)) : nullptr;
    const CStdObjData* d = obj ? obj->GetData() : nullptr;
    if (!d) return;
    int32_t ax = 0, ay = 0;
    TileToPixel(&anchor, &ax, &ay);
    // The footprint's diamond runs from the anchor corner `left` steps
    // down-left and `right` steps down-right; its diagonals cross halfway
    // to the far corner.
    const float px = float(ax + m_Shape.tileW), py = float(ay + m_Shape.downY);
    const float dx = float(m_Shape.downX), dy = float(m_Shape.downY);
    const float left = float(d->footprintLeft), right = float(d->footprintRight);
    const float cx = px + (right - left) * dx / 2.0f, cy = py + (right + left) * dy / 2.0f - kSignLift;
    CCreature* sign = AddCreature(int32_t(cx * 65536.0f), int32_t(cy * 65536.0f), kWarningSignFigure,
                                  uint32_t(row) * 65536u + uint32_t(col), 0, 0, nullptr);
    if (!sign) return;
    m_WarningSigns.push_back(WarningSign{sign, sign->GetSlot(), col, row});
    if (SignSteps().touch) SignSteps().touch(*sign, level);
}

} // namespace velmora
