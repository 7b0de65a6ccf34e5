#pragma once
// The figure classes of the town view, entered in the view's maker table by
// their type codes. The game screen enters them before the view loads its
// creature files; so do the tests and benchmarks that load them.

namespace velmora {

void RegisterCreatureClasses();

} // namespace velmora
