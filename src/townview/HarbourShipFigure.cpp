/*
 * Keeps the live harbour ships in one chain threaded through the figures themselves, by which the
 * view finds them, and holds the one set of class steps beside it.
 */
#include "townview/HarbourShipFigure.h"

#include "townview/Creature.h"

namespace velmora {

namespace {

CHarbourShipFigure*& Head() {
    static CHarbourShipFigure* head = nullptr;
    return head;
}

CHarbourShipFigure::ClassSteps& StepsStore() {
    static CHarbourShipFigure::ClassSteps steps;
    return steps;
}

} // namespace

CHarbourShipFigure::~CHarbourShipFigure() {
    // A figure deleted without its removal leaves no dangling link.
    UnlinkShip();
}

CHarbourShipFigure* CHarbourShipFigure::ChainHead() { return Head(); }

void CHarbourShipFigure::LinkShip() {
    // Leaving first keeps a figure that is linked twice from pointing at itself and closing the
    // chain into a ring.
    UnlinkShip();
    m_nextShip = Head();
    Head() = this;
}

void CHarbourShipFigure::UnlinkShip() {
    // p points at the link and not at the figure, so the head comes out like a later one; a figure
    // not in the chain changes nothing.
    for (CHarbourShipFigure** p = &Head(); *p; p = &(*p)->m_nextShip)
        if (*p == this) {
            *p = m_nextShip;
            break;
        }
    m_nextShip = nullptr;
}

void CHarbourShipFigure::ClearChain() {
    while (CHarbourShipFigure* head = Head()) head->UnlinkShip();
}

bool CHarbourShipFigure::GetWakeTarget(int32_t& x, int32_t& y) const {
    // Asks the whole object at run time, as this class does not itself derive from CCreature.
    const auto* c = dynamic_cast<const CCreature*>(this);
    if (!c) return false;
    x = c->WholeX();
    y = c->WholeY();
    return true;
}

uint16_t CHarbourShipFigure::GetShipIndex() const {
    // Every ship figure is also a creature of the view's table.
    const auto* c = dynamic_cast<const CCreature*>(this);
    return c ? c->GetId() : 0xFFFF;
}

CHarbourShipFigure* CHarbourShipFigure::FindShip(uint16_t ship) {
    for (CHarbourShipFigure* f = Head(); f; f = f->m_nextShip)
        if (f->GetShipIndex() == ship) return f;
    return nullptr;
}

void CHarbourShipFigure::SetClassSteps(const ClassSteps& steps) { StepsStore() = steps; }

const CHarbourShipFigure::ClassSteps& CHarbourShipFigure::Steps() { return StepsStore(); }

} // namespace velmora
