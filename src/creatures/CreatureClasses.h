#pragma once
// The figure classes of the town view, entered in the view's maker table by
// their type codes. The game screen enters them before the view loads its
// creature files; so do the tests and benchmarks that load them.

#include <cstddef>
#include <string>

namespace velmora {

class CCreatureVarsList;

void RegisterCreatureClasses();

// After a file was loaded into a class's variant list (which held `before`
// variants): a new variant with no frame in its first direction would stand
// invisible for ever, so it is dropped and the file refused by name. False
// when it was refused.
bool KeepVariantWithFrames(CCreatureVarsList& list, size_t before, const std::string& path);

} // namespace velmora
