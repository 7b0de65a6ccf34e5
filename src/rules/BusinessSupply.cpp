#include "rules/BusinessSupply.h"

namespace velmora {

BusinessSupply CheckBusinessSupply(const CGameState&, const CKontor&, const CBusiness&) {
    // TODO: the office's stock of the business's raw materials is weighed against what a day's work needs.
    return {};
}

} // namespace velmora
