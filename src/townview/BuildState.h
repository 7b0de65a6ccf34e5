#pragma once
// The construction and fire state of the town view's buildings.

namespace velmora {

// Drops the two flame tables that every burning building shares.
void ClearFlameTables();

} // namespace velmora
