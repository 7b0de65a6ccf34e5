/*
 * Loads one creature file as a new variant of a class and takes it back out when its frames or
 * class words fall short.
 */
#include "creatures/ClassRecords.h"

#include "creatures/CreatureClasses.h"
#include "platform/base/System.h"
#include "townview/Creature.h"

namespace velmora {

CCreatureVars* LoadClassVariant(CCreature& figure, CCreatureVarsList& list, const std::string& path, size_t words,
                                bool& ok) {
    const size_t before = list.Count();
    ok = figure.CCreature::Load(path);
    // KeepVariantWithFrames also answers true when the file added nothing, so the count is checked
    // as well before the new entry is read.
    if (!KeepVariantWithFrames(list, before, path) || list.Count() <= before) return nullptr;
    CCreatureVars* added = list.At(before);
    if (added->classWords.size() >= words) return added;
    // A class chunk cut short would leave the figure flying or walking
    // with made-up values.
    ShowMessageBox("Velmora",
                   "Creature file " + path + " refused: its class data lacks the " + std::to_string(words) +
                       " words of its record.",
                   MessageBoxKind::Warning);
    list.DropLast();
    return nullptr;
}

} // namespace velmora
