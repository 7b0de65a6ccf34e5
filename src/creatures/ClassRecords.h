#pragma once
// The loaded variants of a figure class and, where the class reads one, the
// record each variant's class chunk holds. Every creature file of the class
// adds a variant; a file without frames in its first direction, or whose
// class chunk holds fewer words than the class reads, is refused by name
// and adds nothing, so the view runs on without it.
//
// A class takes this as a second base, `Class` naming itself so that each
// class keeps lists of its own:
//     class CSchuss : public CCreature, public CClassRecords<CSchuss, 3, SchussRecord>
// `Record` is made from the first `Words` class words by `Record::From`;
// without a record type only the word count is checked.

#include "townview/CreatureVarsList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace velmora {

class CCreature;

// Loads one file into `list` through the figure's own reader and keeps the
// new variant only with frames and at least `words` class words. Sets `ok`
// to the load's own result; returns the new variant, or null when none was
// added or it was refused.
CCreatureVars* LoadClassVariant(CCreature& figure, CCreatureVarsList& list, const std::string& path, size_t words,
                                bool& ok);

template <class Class, size_t Words, class Record = void>
class CClassRecords {
public:
    static constexpr size_t kRecordWords = Words;

    static CCreatureVarsList& Variants() {
        static CCreatureVarsList list;
        return list;
    }
    static std::vector<Record>& Records()
        requires(!std::is_void_v<Record>)
    {
        static std::vector<Record> records;
        return records;
    }
    // Frees the variants and their records; the figures still in the
    // table end at their next step.
    static void ReleaseVariants() {
        Variants().Release();
        if constexpr (!std::is_void_v<Record>) Records().clear();
    }
    // False when the file was refused or did not load whole.
    static bool LoadVariant(CCreature& figure, const std::string& path) {
        const size_t before = Variants().Count();
        bool ok = false;
        const CCreatureVars* added = LoadClassVariant(figure, Variants(), path, Words, ok);
        if (!added) return false;
        if constexpr (!std::is_void_v<Record>) {
            Records().resize(before);
            Records().push_back(Record::From(added->classWords.data()));
        }
        return ok;
    }
};

} // namespace velmora
