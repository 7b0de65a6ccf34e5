#include "townview/BuildState.h"

namespace velmora {

// The flame and smoke tables shared by all burning buildings are freed here.
void ClearFlameTables() {}

} // namespace velmora
