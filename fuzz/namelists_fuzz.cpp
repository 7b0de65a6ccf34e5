// Feeds arbitrary bytes to the name lists: the first byte picks which of the
// six files takes the rest (the others are the data set's), or the save
// block of user and added ship names. Every name the lists give must be
// readable at any index, and the save block must load what it saved.
#include "FuzzKit.h"
#include "common/ByteStream.h"
#include "platform/base/FilePath.h"
#include "world/NameLists.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
constexpr const char* kFiles[] = {velmora::CNameLists::kIniFile,    velmora::CNameLists::kTownFile,
                                  velmora::CNameLists::kMaleFile,   velmora::CNameLists::kFemaleFile,
                                  velmora::CNameLists::kFamilyFile, velmora::CNameLists::kShipFile};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    if (size == 0) return 0;
    fuzz::EnterWorkFolder({CNameLists::kIniFile, CNameLists::kTownFile, CNameLists::kMaleFile,
                           CNameLists::kFemaleFile, CNameLists::kFamilyFile, CNameLists::kShipFile});
    const size_t pick = data[0] % 7;
    static std::string original[6];
    // Only the picked file changes; the one picked last time is put back.
    static size_t last = 0;
    for (size_t i = 0; i < 6; ++i)
        if (original[i].empty()) ReadWholeFile(kFiles[i], original[i]);
    if (last != pick && last < 6)
        fuzz::WriteFile(kFiles[last], {reinterpret_cast<const uint8_t*>(original[last].data()), original[last].size()});
    if (pick < 6) fuzz::WriteFile(kFiles[pick], {data + 1, size - 1});
    last = pick;
    CNameLists names;
    names.Load();
    if (pick == 6) {
        ByteReader r(data + 1, size - 1);
        if (names.LoadBlock(r)) {
            ByteWriter w;
            names.Save(w);
            if (w.Data().size() != names.GetSaveSize()) std::abort();
            CNameLists again;
            again.Load();
            ByteReader back(w.Data());
            if (!again.LoadBlock(back)) std::abort();
            ByteWriter w2;
            again.Save(w2);
            if (w2.Data() != w.Data()) std::abort();
        }
    }
    for (int i = 0; i < 256; ++i) names.GetFirstName(static_cast<uint8_t>(i));
    for (uint32_t i = 0; i <= names.FamilyAndPirateCount() + CNameLists::kUserSlots; ++i)
        names.GetFamilyName(static_cast<uint16_t>(i));
    for (uint32_t i = 0; i <= names.ShipTotal(); ++i) names.GetShipName(static_cast<uint16_t>(i));
    for (uint32_t t = 0; t < CNameLists::kTownEntries; ++t) {
        names.AssignTownName(t, t);
        names.GetTownName(t);
        names.GetGuildName(t);
        names.GetTavernName(t);
    }
    return 0;
}
