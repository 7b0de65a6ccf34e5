#include "townview/HarbourShipFigure.h"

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
    UnlinkShip();
    m_nextShip = Head();
    Head() = this;
}

void CHarbourShipFigure::UnlinkShip() {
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

void CHarbourShipFigure::SetClassSteps(const ClassSteps& steps) { StepsStore() = steps; }

const CHarbourShipFigure::ClassSteps& CHarbourShipFigure::Steps() { return StepsStore(); }

} // namespace velmora
