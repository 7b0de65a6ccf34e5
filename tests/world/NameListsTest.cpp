/*
 * Checks how names are read from list files, looked up by index, extended with user names and
 * carried through a save block. The fixture writes a small set of list files and loads it, and
 * most tests then work on that one CNameLists. Names from the files come first in each index
 * range, with user slots or added ship names after them, so the list counts decide where those
 * begin. That is why Load has to run before LoadBlock. The last test loads the real data instead
 * and checks that its lists fit the same index scheme.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/Cp1252.h"
#include "kit/TempDir.h"
#include "ships/ShipManager.h"
#include "world/NameLists.h"
#include "world/World.h"

using namespace velmora;

namespace {

// Makes n distinct names by giving each number a letter suffix, lowest letter first: 0 is "a", 5
// is "f", 25 is "z", 26 is "aa" and 27 is "ba". The "Sf" looked up further down is therefore ship
// 5.
std::string Lines(const std::string& prefix, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        std::string name = prefix;
        // Subtracting 1 after the division makes "aa" follow "z" and ends the loop: for k below 26
        // the next k is -1.
        for (int k = i; k >= 0; k = k / 26 - 1) name += static_cast<char>('a' + k % 26);
        s += name + "\r\n";
    }
    return s;
}

// A small set of list files: 5 men, 4 women, 3 families + 2 pirates, 300 ships.
class NameListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("scripts/Namen_spa.ini",
                  "[PERSONENNAMEN]\nMaennernamen=5\nFrauennamen=4\nFamiliennamen=3\nPiratennamen=2\n"
                  "Schiffsnamen=300\n");
        std::string towns;
        // The three blocks of 40 lines are told apart by position alone. Blank lines between the
        // towns and the mixed line ends must not shift the count, or Guild12 would no longer
        // belong to Town12.
        for (int i = 0; i < 40; ++i) towns += "Town" + std::to_string(i) + "\n\n";
        for (int i = 0; i < 40; ++i) towns += "Guild" + std::to_string(i) + "\r\n";
        for (int i = 0; i < 40; ++i) towns += "Tavern" + std::to_string(i) + "\r\n";
        dir.Write("scripts/NamenStaedte_spa.txt", towns);
        // Four lines give the five men promised above, because "Pedro-Luis" counts as two names.
        // The blanks before Diego are dropped, but the one inside "San Martin" stays.
        dir.Write("scripts/NamenMaenner.txt", "Juan\r\nPedro-Luis\r\n  Diego\r\nSan Martin\r\n");
        dir.Write("scripts/NamenFrauen.txt", std::string("Ana\nInés\nMarta\nLucía\n"));
        dir.Write("scripts/NamenFamilien.txt", "Garcia\nLopez\nRuiz\nel Rojo\nGarfio\n");
        // 293 + 1 + 6 = 300 names, which puts "Windgurke" at index 293.
        std::string ships = Lines("S", 293) + "Windgurke\n" + Lines("T", 6);
        dir.Write("scripts/NamenSchiffe_spa.txt", ships);
        // Comes last because Load reads the files written above.
        names.Load();
    }

    test::TempDir dir{true};
    CNameLists names;
};

TEST_F(NameListsTest, NewShipsAndCaptainsDrawFromTheLists) {
    CWorld world;
    world.Clear(0);
    CShipManager sm;
    sm.Clear(0, 3);
    // The ship manager draws names from this object, so it must be set before a ship or captain is
    // made.
    sm.UseNameLists(names);
    CShip ship;
    ship.Init(0);
    sm.NameNewShip(ship);
    ASSERT_LT(ship.nameIndex, 300);
    EXPECT_EQ(std::string(ship.name), names.GetShipName(ship.nameIndex));
    // Captains get men's first names and family names (no pirate names),
    // and not all the same one.
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 8; ++i) {
        const CCaptain* p = sm.GetPerson(sm.AllocCaptain(world, false));
        ASSERT_NE(p, nullptr);
        EXPECT_LT(p->firstName, 5);
        EXPECT_LT(p->familyName, 3);
        seen.insert({p->firstName, p->familyName});
    }
    // With 5 first names and 3 family names there are 15 pairs. Asking for more than 2 among 8
    // captains rules out a constant draw without depending on exact random numbers.
    EXPECT_GT(seen.size(), 2u);
}

TEST_F(NameListsTest, ReadsTheListsAndSplitsAtHyphens) {
    EXPECT_EQ(names.MaleCount(), 5);
    EXPECT_EQ(names.FemaleCount(), 4);
    EXPECT_EQ(names.FamilyCount(), 3);
    EXPECT_EQ(names.FamilyAndPirateCount(), 5);
    EXPECT_EQ(names.ShipCount(), 300);
    const char* men[] = {"Juan", "Pedro", "Luis", "Diego", "San Martin"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(names.GetFirstName(static_cast<uint8_t>(i)), men[i]);
    // Bit 7 of a first-name index selects the women's list and the low bits count within it, so
    // 0x81 is the second woman.
    EXPECT_EQ(names.GetFirstName(0x81), std::string("Inés"));
    EXPECT_EQ(names.GetFamilyName(4), "Garfio");
    EXPECT_EQ(names.GetShipName(293), "Windgurke");
    // Indices at the top of the range stand for default names by ship class, counting down from
    // 0x7FFF: class 1 has 0x7FFE and class 3 has 0x7FFC.
    EXPECT_EQ(names.GetShipName(0x7FFF), "goleta");
    EXPECT_EQ(names.GetShipName(0x7FFC), "galeón"_cp);
}

TEST_F(NameListsTest, MissingOrShortFilesGiveEmptyNames) {
    // The fixture has already loaded its lists, so the changed files are read by a second object.
    // Counts come from the ini file and stay at 4 women even with the file gone; indices without a
    // text give an empty name.
    std::filesystem::remove(dir.Path() / "scripts/NamenFrauen.txt");
    dir.Write("scripts/NamenMaenner.txt", "Juan\n");
    CNameLists fresh;
    fresh.Load();
    EXPECT_EQ(fresh.FemaleCount(), 4);
    EXPECT_EQ(fresh.GetFirstName(0x82), "");
    EXPECT_EQ(fresh.GetFirstName(0), "Juan");
    EXPECT_EQ(fresh.GetFirstName(3), "");
}

TEST_F(NameListsTest, UserSlotsFollowEachList) {
    uint8_t first = 0, family = 0;
    ASSERT_TRUE(names.AddCustomName(&first, &family, 3, false));
    // A user slot lies behind the names of its list: 4 women plus slot 3 under the 0x80 bit, and 5
    // family names, pirates included, plus slot 3.
    EXPECT_EQ(first, 0x80 + 4 + 3);
    EXPECT_EQ(family, 5 + 3);
    names.SetCustomName(1, first, "Brunhilde");
    names.SetCustomName(2, family, "Störtebeker"_cp);
    EXPECT_EQ(names.GetFirstName(0x80 + names.FemaleCount() + 3), "Brunhilde");
    EXPECT_EQ(names.GetFamilyName(family), "Störtebeker"_cp);
    // Past the list and its slots: the list's first name.
    EXPECT_EQ(names.GetFirstName(0x80 + 4 + 20), "Ana");
    EXPECT_EQ(names.GetFamilyName(500), "Garcia");

    // Two pieces of 12 give 23 characters; a third is refused.
    ASSERT_TRUE(names.AddCustomName(&first, &family, 0, true));
    // SetCustomName adds to the text already in the slot instead of replacing it, which lets a
    // long name arrive in pieces.
    names.SetCustomName(0, first, "ABCDEFGHIJKL");
    names.SetCustomName(0, first, "MNOPQRSTUVWX");
    EXPECT_EQ(names.GetFirstName(first), "ABCDEFGHIJKLMNOPQRSTUVW");
    names.SetCustomName(0, first, "Z");
    EXPECT_EQ(names.GetFirstName(first).size(), 23u);

    // Slots outside 0..19 come from commands and are refused.
    EXPECT_FALSE(names.AddCustomName(&first, &family, 20, true));
    EXPECT_FALSE(names.AddCustomName(&first, &family, 0xFF, false));
    names.SetCustomName(0, 2, "Oops"); // a file name, not a user slot
    EXPECT_EQ(names.GetFirstName(2), "Luis");
    // Index 5 is the men's first user slot and would be valid; only the list number 7 is not.
    names.SetCustomName(7, 5, "Oops");
}

TEST_F(NameListsTest, TownNamesFollowTheirEntries) {
    // Several towns may share one entry. The texts belong to the entry, so towns 0 and 1 both read
    // "Town12", while 99 lies beyond the 40 entries and leaves town 2 with entry 2.
    names.AssignTownName(0, 12);
    names.AssignTownName(1, 12);
    names.AssignTownName(2, 99); // its own entry
    EXPECT_EQ(names.GetTownName(0), "Town12");
    EXPECT_EQ(names.GetGuildName(1), "Guild12");
    EXPECT_EQ(names.GetTavernName(2), "Tavern2");
    // Towns 0 and 1 both use entry 12 and the later one is returned. 0xFF means no town, either
    // because the entry is unused (30) or because it does not exist (40).
    EXPECT_EQ(names.FindTownOfEntry(12), 1);
    EXPECT_EQ(names.FindTownOfEntry(2), 2);
    EXPECT_EQ(names.FindTownOfEntry(30), 0xFF);
    EXPECT_EQ(names.FindTownOfEntry(40), 0xFF);
    // Takes an entry, not a town, so one call renames both towns that share it.
    names.SetTownName(12, "Nueva Lubeca");
    EXPECT_EQ(names.GetTownName(0), "Nueva Lubeca");
    EXPECT_EQ(names.GetTownName(1), "Nueva Lubeca");
    names.SetTownName(12, std::string(80, 'x'));
    EXPECT_EQ(names.GetTownName(0).size(), CNameLists::kTownNameMax);
}

TEST_F(NameListsTest, ShipNamesAreFoundAddedAndExtended) {
    uint16_t index = 0;
    // A name already in the list gives back its index and adds nothing; a new one goes behind the
    // 300 listed names.
    names.AddShipName("Windgurke", &index);
    EXPECT_EQ(index, 293);
    names.AddShipName("Santa Hildegard de", &index);
    EXPECT_EQ(index, 300);
    // Only the name added last can grow, which is why the same call for 300 has no effect once
    // "Otra" is 301.
    names.ExtendShipName(" Lubeca", index);
    EXPECT_EQ(names.GetShipName(300), "Santa Hildegard de Lubeca");
    uint16_t second = 0;
    names.AddShipName("Otra", &second);
    EXPECT_EQ(second, 301);
    names.ExtendShipName("X", 300); // no longer the last added name
    EXPECT_EQ(names.GetShipName(300), "Santa Hildegard de Lubeca");
    // The search covers added names too, in their extended form, so the total stays at 300 + 2.
    names.AddShipName("Santa Hildegard de Lubeca", &index);
    EXPECT_EQ(index, 300);
    EXPECT_EQ(names.ShipTotal(), 302);
}

TEST_F(NameListsTest, ResolvingSavedShipNames) {
    int draws = 0;
    // Counts its calls and returns a fixed number, so the test can tell a random choice from a
    // lookup and predict the result.
    auto rng = [&draws] {
        ++draws;
        return 1234;
    };
    const struct {
        uint16_t index;
        std::string name;
        uint32_t cls;
        bool assign;
        uint16_t expectIndex;
        std::string expectName;
    } cases[] = {
        {301, "Windgurke", 0, true, 293, "Windgurke"},
        {303, "Susanna", 0, true, 264, "Sb"},               // preset index, built-in name of 264
        {5, "Sf", 1, false, 5, "Sf"},                       // matches its index
        {7, "Sf", 1, false, 5, "Sf"},                       // found elsewhere
        {7, "carabela", 1, false, 0x7FFE, "carabela"},      // the class default
        {7, "Mi Barco", 2, false, 300, "Mi Barco"},         // added
        {7, std::string(40, 'q'), 3, false, 0x7FFC, "galeón"},
    };
    // All cases share one list object, so their order matters: "Mi Barco" gets 300 only because no
    // earlier case adds a name. The 40-letter name is not added and falls back to the default of
    // class 3.
    for (const auto& c : cases) {
        uint16_t index = c.index;
        std::string name = c.name;
        names.ResolveShipName(&index, name, c.cls, c.assign, rng);
        EXPECT_EQ(index, c.expectIndex) << c.name;
        // "Sb" is only a mark in the table; the name expected here is whatever the list holds at
        // 264.
        if (c.expectName == "Sb") {
            EXPECT_EQ(name, std::string(names.GetShipName(264)));
        } else {
            EXPECT_EQ(name, Utf8ToCp1252(c.expectName)) << c.name;
        }
    }
    EXPECT_EQ(draws, 0);
    // An unknown name at an old preset index takes a random built-in name.
    uint16_t index = 302;
    std::string name = "Unbekannt";
    names.ResolveShipName(&index, name, 0, true, rng);
    EXPECT_EQ(draws, 1);
    // The draw is reduced by the 300 listed names, giving 34. "Mi Barco" has made the total 301 by
    // now, and using that would give 30.
    EXPECT_EQ(index, 1234 % 300);
    EXPECT_EQ(name, std::string(names.GetShipName(1234 % 300)));
}

TEST_F(NameListsTest, SaveBlockRoundTrip) {
    // Without user names or added ships the block ends with 0, 0, 0, 0.
    ByteWriter empty;
    names.Save(empty);
    // GetSaveSize has to predict exactly what Save writes, with and without user names; the test
    // asks again below once the block has grown.
    ASSERT_EQ(empty.Size(), static_cast<size_t>(names.GetSaveSize()));
    auto& e = empty.Data();
    EXPECT_EQ(std::vector<uint8_t>(e.end() - 4, e.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(e.size(), 40u + 60u + 7u);

    uint8_t first, family;
    names.AssignTownName(0, 3);
    names.AddCustomName(&first, &family, 2, true);
    names.SetCustomName(0, first, "Kuno");
    names.SetCustomName(2, family, "von Rhein");
    uint16_t ship;
    names.AddShipName("Nordstern", &ship);
    names.AddShipName("Sturmvogel", &ship);
    ByteWriter w;
    names.Save(w);
    ASSERT_EQ(w.Size(), static_cast<size_t>(names.GetSaveSize()));

    CNameLists other;
    // The block carries user names and added ships but not the lists, so these are loaded first.
    // With equal list counts the indices handed out by the first object fit this one too.
    other.Load();
    ByteReader r(w.Data());
    ASSERT_TRUE(other.LoadBlock(r));
    // The block must be read to its last byte, or whatever follows it in a save would be read from
    // the wrong place.
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(other.GetFirstName(first), "Kuno");
    EXPECT_EQ(other.GetFamilyName(family), "von Rhein");
    EXPECT_EQ(other.ShipTotal(), 302);
    EXPECT_EQ(other.GetShipName(301), "Sturmvogel");
    // Puts town 0 on entry 3 as in the first object, so that both hold the same assignment when
    // their bytes are compared.
    other.AssignTownName(0, 3);
    ByteWriter again;
    other.Save(again);
    EXPECT_EQ(again.Data(), w.Data());
}

TEST_F(NameListsTest, DamagedSaveBlockIsRefused) {
    uint16_t ship;
    names.AddShipName("Nordstern", &ship);
    ByteWriter w;
    names.Save(w);
    std::vector<uint8_t> good = w.Take();

    CNameLists target;
    target.Load();
    uint8_t f, fam;
    target.AddCustomName(&f, &fam, 0, true);
    // A name set before the loads shows whether a refused block leaves the object as it was.
    target.SetCustomName(0, f, "Keep");

    // A refusal must change nothing: the user name stays and no ship is added. The same target
    // serves all three blocks, so traces of one would show in the next.
    auto refused = [&](std::vector<uint8_t> bytes, const char* what) {
        ByteReader r(bytes);
        EXPECT_FALSE(target.LoadBlock(r)) << what;
        EXPECT_EQ(target.GetFirstName(f), "Keep") << what;
        EXPECT_EQ(target.ShipTotal(), target.ShipCount()) << what;
    };
    refused(std::vector<uint8_t>(good.begin(), good.end() - 3), "cut short");
    std::vector<uint8_t> moreShips = good;
    moreShips[moreShips.size() - 14] = 5; // five names claimed, one present
    refused(moreShips, "count beyond the texts");
    // Keeps the first 40 bytes intact and follows them with letters only, so the texts after them
    // never reach a terminating zero.
    std::vector<uint8_t> noMarker(good.begin(), good.begin() + 40);
    noMarker.insert(noMarker.end(), 30, 'a');
    refused(noMarker, "unterminated slots");
}

TEST(NameListsData, GeneratedListsFitTheirIndices) {
    std::filesystem::path old = std::filesystem::current_path();
    // Load uses paths relative to the working directory. The old one is restored right after it,
    // so later tests do not run inside the data directory.
    std::filesystem::current_path(VELMORA_DATA_DIR);
    CNameLists names;
    names.Load();
    std::filesystem::current_path(old);
    // 80 names and 20 user slots make 100, which stays below 0x80, the bit that marks women's
    // names.
    EXPECT_EQ(names.MaleCount(), 80);
    EXPECT_EQ(names.FemaleCount(), 80);
    EXPECT_GE(names.FamilyCount(), 64);
    EXPECT_EQ(names.FamilyAndPirateCount(), names.FamilyCount() + 6);
    EXPECT_GE(names.ShipCount(), 294);
    for (int i = 0; i < names.MaleCount(); ++i) EXPECT_FALSE(names.GetFirstName(static_cast<uint8_t>(i)).empty());
    for (int i = 0; i < names.FemaleCount(); ++i)
        EXPECT_FALSE(names.GetFirstName(static_cast<uint8_t>(0x80 | i)).empty());
    for (int i = 0; i < names.FamilyAndPirateCount(); ++i)
        EXPECT_FALSE(names.GetFamilyName(static_cast<uint16_t>(i)).empty());
    for (int i = 0; i < names.ShipCount(); ++i) EXPECT_FALSE(names.GetShipName(static_cast<uint16_t>(i)).empty());
    for (int e = 0; e < CNameLists::kTownEntries; ++e) {
        // Gives each town the entry of its own number, so the getters, which take a town, walk
        // through all entries. The three checks after the loop rely on this assignment.
        names.AssignTownName(e, e);
        EXPECT_FALSE(names.GetTownName(e).empty());
        EXPECT_FALSE(names.GetGuildName(e).empty());
        EXPECT_FALSE(names.GetTavernName(e).empty());
    }
    // Each entry is named after the town at its place on the chart.
    EXPECT_EQ(names.GetTownName(0), "Londres");
    EXPECT_EQ(names.GetTownName(12), "Hamburgo");
    EXPECT_EQ(names.GetTownName(33), "Riga");
}

} // namespace
