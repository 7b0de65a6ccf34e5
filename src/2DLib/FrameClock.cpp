#include "2DLib/FrameClock.h"

namespace velmora {

CFrameClock g_FrameClock;

} // namespace velmora
