#pragma once
// Makes the town view's static objects by object type. While the object
// files load the view asks for one prototype per file; during a game it asks
// for a building of its own for every placement, and gets null for the types
// that are only ever drawn through their prototype.

#include "townview/StdObj.h"

#include <cstdint>

namespace velmora {

// The object of `type` (0..105; anything else is a plain piece), its look
// chosen from `param` by the type's rule; null when the type has no
// instances and `prototype` is false.
CStdObj* CreateIsoObject(uint32_t type, uint32_t param, bool prototype);

} // namespace velmora
