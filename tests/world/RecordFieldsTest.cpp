// Every saved record of the world, filled from a few seeds by its own field
// list: saved, loaded and saved again it gives the same bytes, and its size
// counter counts what the writer wrote. A field added to a list is covered
// here without a line of its own.
#include "world/Business.h"
#include "world/DiscoveryRecord.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include "TownTestKit.h"
#include "kit/FieldFiller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

// Each record through its own Save and Load where it has them (the loaders
// that check and read into a copy), else through its list directly.
template <class Record> std::vector<uint8_t> Saved(const Record& record) {
    ByteWriter w;
    // The choice is made at compile time, so a record without a Save of its own still compiles and
    // is written through its field list.
    if constexpr (requires { record.Save(w); })
        record.Save(w);
    else
        SaveFields(record, w, kSaveVersion);
    return w.Take();
}

template <class Record> bool Loaded(Record& record, ByteReader& r) {
    // The loader that takes a version is tried first, then the one without, and the plain field
    // list last. A record's own loader must win, or its checks would go untested.
    if constexpr (requires { record.Load(r, kSaveVersion); })
        return record.Load(r, kSaveVersion);
    else if constexpr (requires { record.Load(r); })
        return record.Load(r);
    else
        return LoadFields(record, r, kSaveVersion);
}

// Empty when the record round-trips; else what went wrong.
template <class Record> std::string RoundTrip(const Record& filled, size_t fixedSize) {
    const std::vector<uint8_t> bytes = Saved(filled);
    // The size counter runs over the same field list as the writer, so a difference means that a
    // record's own Save writes more or less than its list.
    if (FieldsSize(filled, kSaveVersion) != bytes.size()) return "the counter disagrees with the writer";
    if constexpr (requires { filled.GetSaveSize(); })
        if (filled.GetSaveSize() != bytes.size()) return "GetSaveSize disagrees with the writer";
    // A fixedSize of 0 marks a record whose length depends on its contents and skips this check.
    if (fixedSize != 0 && bytes.size() != fixedSize) return "the fixed size changed: " + std::to_string(bytes.size());
    // The copy starts from defaults, so a field the loader misses keeps its default and shows up
    // when the bytes are compared.
    Record back;
    ByteReader r(bytes);
    if (!Loaded(back, r)) return "the loader refused it";
    if (!r.AtEnd()) return "the loader left bytes";
    if (Saved(back) != bytes) return "saved again it differs";
    // Guards the test itself: if the filler left every field at its default, all the checks above
    // would pass without proving anything. A record that saves no bytes is exempt.
    if (Saved(filled) == Saved(Record{}) && !bytes.empty()) return "the filler changed nothing";
    return {};
}

// Hides the record's type behind one function, so that records of different types can stand in one
// table. The check returns an empty string on success and the reason otherwise.
struct Case {
    const char* record;
    std::function<std::string(uint64_t seed)> check;
};

template <class Record>
Case RecordCase(const char* name, size_t fixedSize, std::function<void(Record&)> shape = {},
                std::function<void(Record&)> mend = {}) {
    // Everything is captured by copy, because the lambda is called long after RecordCase has
    // returned. The order matters: shape gives the containers their sizes before the filler runs,
    // and mend afterwards brings random values back into the ranges the record allows.
    return {name, [=](uint64_t seed) {
                Record r;
                if (shape) shape(r);
                FillFields(r, seed);
                if (mend) mend(r);
                return RoundTrip(r, fixedSize);
            }};
}

void MendKontor(CKontor& k) {
    // A free kontor is saved in a shorter form, so a random owner that happens to mean free would
    // miss kUsedSaveSize.
    if (k.IsFree()) k.owner = 3;
    k.town %= kMaxTowns;
    for (uint8_t& level : k.rentLevel) level %= CKontor::kRentLevels;
    k.KeepAmountsInRange();
}

// Groups 0..9 hold 0, 1, 2, ... ships; group 10 is not saved.
void ShapeMerchant(CMerchant& m) {
    // The groups hold 0 + 1 + ... + 9 = 45 ships at two bytes each, which is the 2 * 45 added to
    // the merchant's fixed size in the table.
    for (int g = 0; g < CMerchant::kShipGroups; ++g) m.shipGroups[g].assign(g == 10 ? 0 : g, 0);
}

void MendMerchant(CMerchant& m) {
    m.weekFlag &= 1;
    for (int g = 0; g < CMerchant::kShipGroups; ++g) {
        // The count word carries a flag beside the number of ships. The filler has overwritten it
        // with a random value, so it is rebuilt from the real group size; odd groups get the flag,
        // so both forms are covered.
        const uint16_t flag = g % 2 ? CMerchant::kGroupFlag : 0;
        m.shipGroupCount[g] = g == 10 ? 0 : static_cast<uint16_t>(flag | m.shipGroups[g].size());
        // Group 3 holds 300, 301 and 302, for example, so a ship loaded into the wrong group or
        // place changes the bytes.
        for (size_t i = 0; i < m.shipGroups[g].size(); ++i) m.shipGroups[g][i] = static_cast<uint16_t>(100 * g + i);
    }
}

const size_t kMerchantFixedSize = CMerchant::kPersonSize + CMerchant::kReputationSize + CMerchant::kComputerSize;

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"CTown", [](uint64_t seed) {
             // Towns are filled by their own helper, and 0 is passed as the size because a town's
             // length varies.
             CTown t;
             FillTown(t, static_cast<uint32_t>(seed), 40, 9, 11, 4);
             return RoundTrip(t, 0);
         }},
        RecordCase<CTownGrid>("CTownGrid", CTownGrid::kFixedSize + 5 * 7,
                              [](CTownGrid& g) { g.Resize(5, 7); },
                              [](CTownGrid& g) {
                                  // The filler also overwrites the two dimensions, while the cells
                                  // were laid out for 5 by 7. They are set back so that the
                                  // dimensions match the 35 cells counted in the expected size.
                                  g.rows = 5;
                                  g.cols = 7;
                              }),
        RecordCase<CTownProject>("CTownProject", CTownProject::kSaveSize, {},
                                 [](CTownProject& p) { p.KeepInRange(); }),
        RecordCase<CTownUnit>("CTownUnit", CTownUnit::kSaveSize, {}, [](CTownUnit& u) { u.KeepInRange(); }),
        RecordCase<CTownWorkshop>("CTownWorkshop", CTownWorkshop::kSaveSize),
        RecordCase<CTownBuilding>("CTownBuilding", CTownBuilding::kSaveSize),
        RecordCase<CKontor>("CKontor", CKontor::kUsedSaveSize, {}, MendKontor),
        RecordCase<CKontor>("CKontor free", CKontor::kFreeSaveSize, {}, [](CKontor& k) { k.owner = 0xFFFF; }),
        RecordCase<CMerchant>("CMerchant", kMerchantFixedSize + 2 * 45, ShapeMerchant, MendMerchant),
        RecordCase<CDiscoveryRecord>("CDiscoveryRecord", CDiscoveryRecord::kSaveSize),
        RecordCase<CBusiness>("CBusiness", CBusiness::kSaveSize),
        {"CWorld header", [](uint64_t seed) {
             // An empty world: the header alone, with no pools for its free
             // heads to point into.
             CWorld world;
             CWorld::SavedCounts counts;
             FieldFiller filler(seed);
             // One field list serves three purposes here: the filler writes random values through
             // it, SizeArchive counts its bytes, and Save and Load use the header in earnest.
             world.ReadWriteHeader(filler, counts);
             world.month %= 12;
             world.dayOfYear %= kDaysPerYear;
             world.expeditionHonourGiven &= 1;
             // Seeds 1 and 77 give phase 1 and seed 2 gives phase 0, so both values are saved and
             // loaded.
             world.setupPhase = seed & 1;
             SizeArchive header(kSaveVersion);
             world.ReadWriteHeader(header, counts);
             if (header.size != 198) return std::string("the header is no longer 198 bytes");
             ByteWriter w;
             world.Save(w);
             CWorld back;
             ByteReader r(w.Data());
             std::string error;
             if (!back.Load(r, kSaveVersion, &error)) return error;
             ByteWriter again;
             back.Save(again);
             if (again.Data() != w.Data()) return std::string("saved again it differs");
             return back.GetSaveSize() == w.Size() ? std::string() : std::string("GetSaveSize disagrees");
         }},
    };
    return cases;
}

} // namespace

TEST(RecordFields, FilledRecordsRoundTripByteForByte) {
    for (const Case& c : Cases())
        for (uint64_t seed : {1u, 2u, 77u}) EXPECT_EQ(c.check(seed), "") << c.record << " seed " << seed;
}

TEST(RecordFields, TheMarketGroupKeepsItsSizeInEveryLayout) {
    // 704 bytes now; 12 bytes stood for the weapon stores up to version 90,
    // and the cutlasses came with version 100.
    const std::pair<uint32_t, size_t> cases[] = {{kSaveVersion, CMarketGroup::kSaveSize}, {100, 704}, {99, 700}, {90, 688}};
    for (const auto& [version, size] : cases) {
        SizeArchive counter(version);
        CMarketGroup market;
        market.ReadWriteMarket(counter);
        EXPECT_EQ(counter.size, size) << version;
    }
}

TEST(RecordFields, PlaceholdersHaveAnEmptyForm) {
    EXPECT_EQ(Saved(CMerchantOfferList{}).size(), 0u);
}

namespace {
// The filler fits each value to the stored width, whatever the member's type.
struct Narrow {
    int32_t small = 0;   // stored in 16 bits
    uint32_t byte = 0;   // stored in 8
    bool flag = false;   // stored as one byte
    float price = 0.0f;
    std::string name;
    int16_t bigEndian = 0;
    // The same template is run by the filler, the writer and the reader, so each archive sees the
    // stored width of a field and not the width of its member.
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.I16(small);
        ar.U8(byte);
        ar.Bool8(flag);
        ar.F32(price);
        ar.FixedString(name, 6);
        ar.U16BE(bigEndian);
    }
};
} // namespace

TEST(RecordFields, TheFillerFitsValuesToTheirStoredWidth) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        Narrow n;
        FillFields(n, seed);
        EXPECT_GE(n.small, -32768);
        EXPECT_LE(n.small, 32767);
        EXPECT_LE(n.byte, 255u);
        // The field takes six bytes, and a name stays at five characters or fewer.
        EXPECT_LT(n.name.size(), 6u);
        // A NaN is unequal to itself, and would also fail the comparison after loading.
        EXPECT_EQ(n.price, n.price) << "not a NaN";
        ByteWriter w;
        SaveFields(n, w, kSaveVersion);
        Narrow back;
        ByteReader r(w.Data());
        ASSERT_TRUE(LoadFields(back, r, kSaveVersion));
        // Had the filler picked a value wider than 16 bits, the stored half would come back as a
        // different number.
        EXPECT_EQ(back.small, n.small);
        EXPECT_EQ(back.byte, n.byte);
        EXPECT_EQ(back.flag, n.flag);
        EXPECT_EQ(back.price, n.price);
        EXPECT_EQ(back.name, n.name);
        EXPECT_EQ(back.bigEndian, n.bigEndian);
    }
    Narrow a, b;
    FillFields(a, 1);
    FillFields(b, 2);
    // Since byte stays below 256, the sum is equal only when both fields are equal, so the seeds
    // must differ in at least one of them.
    EXPECT_NE(a.small * 256 + int32_t(a.byte), b.small * 256 + int32_t(b.byte)) << "seeds give their own values";
}
