/*
 * Reads the name lists from data files and turns small indices back into text. Load has to run
 * first: it reads the files once, and on each call it resets the names that belong to one game.
 * Those are filled again in pairs of calls, AddCustomName then SetCustomName for persons,
 * AddShipName then ExtendShipName for ships. In an index range the names from the files come first
 * and the game's own follow, so the length of a file list decides what the later indices mean.
 * Save and LoadBlock carry the game's own names, and LoadBlock measures them against the ship list
 * that Load read.
 */
#include "world/NameLists.h"

#include <algorithm>

#include "common/Cp1252.h"
#include "world/World.h"
#include "platform/base/FilePath.h"
#include "platform/base/ProfileIni.h"

namespace velmora {


namespace {

// A person index is a byte: the first names keep 7 bits (bit 0x80 picks the
// list), family names all 8; the user slots must fit behind the names.
constexpr size_t kMaxFirstNames = 0x80 - CNameLists::kUserSlots;
// With 20 user slots this leaves 108 first names and 236 family names, so the last user slot lands
// exactly on 127 or 255.
constexpr size_t kMaxFamilyNames = 0x100 - CNameLists::kUserSlots;
// Ship indices from 0x7FFC up name the class defaults.
constexpr size_t kMaxShipNames = CNameLists::kDefaultShipNameBase - 3;
// A ship name sent in pieces stops growing here.
constexpr size_t kShipNameMax = 63;
// The save block counts the added names' bytes in 16 bits.
constexpr size_t kAddedShipBytesMax = 0xFFFF;

// The position is the ship class, 0 to 3. ResolveShipName and GetShipName both rely on this order.
constexpr std::array<std::string_view, 4> kDefaultShipNames = {"goleta"_cp, "carabela"_cp, "nao"_cp, "galeón"_cp};

// Names that old saves kept by number, with the built-in index each now has.
struct ShipPreset {
    // Several presets share one number, so a match needs the name as well.
    uint16_t savedIndex;
    std::string_view name;
    // An index into the names read from the ship file. It is checked against the list's length
    // before use, because the file or its count may be shorter.
    uint16_t builtIn;
};
// Two old names may lead to the same built-in name, as both entries with a 2 do.
constexpr ShipPreset kShipPresets[] = {
    {300, "Adler der See"_cp, 2}, {300, "Altes Fass"_cp, 9},   {300, "Willeharm"_cp, 292},
    {300, "Morgengruß"_cp, 163},   {301, "Sturmwind"_cp, 263},  {301, "Windgurke"_cp, 293},
    {301, "Nepumuk"_cp, 2},        {302, "Klabauter"_cp, 136},  {302, "Seepott"_cp, 225},
    {303, "Susanna"_cp, 264},
};

// Accented CP1252 letters lie above 127 and pass. Digits, hyphens and apostrophes lie below 65 and
// split a name: "O'Neil" is read as "O" and "Neil".
bool IsNameByte(unsigned char c) { return c == ' ' || c == '.' || c >= 65; }

// A file that cannot be read counts as empty, so its list ends up with blank names of the usual
// count and Load still completes.
std::string ReadDataFile(const char* name) {
    std::string text;
    if (!ReadWholeFile(name, text)) text.clear();
    return text;
}

// The clamp turns a negative setting into 0 and a large one into the limit, so the result can size
// a list directly.
size_t ReadCount(const char* key, int def, size_t max) {
    int v = GetPrivateProfileInt("PERSONENNAMEN", key, def, CNameLists::kIniFile);
    return static_cast<size_t>(std::clamp(v, 0, static_cast<int>(max)));
}

// Keeps what a user slot may hold: no control bytes, at most 23 characters.
std::string CleanUserName(std::string_view s) {
    // A control byte ends the name here; it is not skipped. "Ana", a tab and "Eva" gives "Ana".
    std::string out;
    for (char c : s) {
        if (static_cast<unsigned char>(c) < 32) break;
        if (out.size() >= CNameLists::kUserNameMax) break;
        out.push_back(c);
    }
    return out;
}

} // namespace

// Gives exactly `count` names whatever the text holds. A name starts at a byte from 65 up, so
// leading spaces and full stops are dropped, but trailing ones stay: "Juan , Pedro" gives "Juan "
// with its space and "Pedro".
std::vector<std::string> CNameLists::ParseNameList(std::string_view text, size_t count) {
    std::vector<std::string> names;
    names.reserve(count);
    size_t i = 0;
    while (names.size() < count) {
        while (i < text.size() && static_cast<unsigned char>(text[i]) < 65) ++i;
        if (i >= text.size()) break;
        size_t start = i;
        while (i < text.size() && IsNameByte(static_cast<unsigned char>(text[i]))) ++i;
        names.emplace_back(text.substr(start, i - start));
    }
    // A short file is filled up with empty names, so the user slots after the list keep the same
    // indices.
    names.resize(count);
    return names;
}

// Unlike ParseNameList this keeps digits and punctuation. A carriage return and line feed count as
// one break, and blank lines vanish, so a blank line cannot stand for a missing name: the
// following lines would move up by one.
std::vector<std::string> CNameLists::ParseLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && static_cast<unsigned char>(text[i]) < 32) ++i;
        if (i >= text.size()) break;
        size_t start = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) >= 32) ++i;
        lines.emplace_back(text.substr(start, i - start));
    }
    return lines;
}

// Also resets the loaded flag, so the next Load reads the files again.
void CNameLists::Clear() {
    *this = CNameLists();
}

void CNameLists::Load() {
    if (!m_loaded) {
        std::vector<std::string> lines = ParseLines(ReadDataFile(kTownFile));
        lines.resize(3 * kTownEntries);
        for (int e = 0; e < kTownEntries; ++e) {
            m_entryName[e] = lines[e].substr(0, kTownNameMax);
            m_guildName[e] = lines[kTownEntries + e];
            m_tavernName[e] = lines[2 * kTownEntries + e];
        }

        const size_t males = ReadCount("Maennernamen", 80, kMaxFirstNames);
        const size_t females = ReadCount("Frauennamen", 80, kMaxFirstNames);
        const size_t families = ReadCount("Familiennamen", 80, kMaxFamilyNames);
        // Pirates share the family index range, so they get only what the families leave: 200
        // families allow at most 36 pirates.
        const size_t pirates = ReadCount("Piratennamen", 6, kMaxFamilyNames - families);
        const size_t ships = ReadCount("Schiffsnamen", 300, kMaxShipNames);

        m_male = ParseNameList(ReadDataFile(kMaleFile), males);
        m_female = ParseNameList(ReadDataFile(kFemaleFile), females);
        // One list holds both kinds. With 80 families and 6 pirates, the pirates have indices 80
        // to 85 and the user slots 86 to 105.
        m_family = ParseNameList(ReadDataFile(kFamilyFile), families + pirates);
        m_familyCount = static_cast<uint16_t>(families);
        m_ships = ParseNameList(ReadDataFile(kShipFile), ships);
        m_loaded = true;
    }
    // From here on the work is done on every call, since it clears what the previous game left.
    for (auto* slots : {&m_maleUser, &m_femaleUser, &m_familyUser})
        for (auto& s : *slots) s.clear();
    m_addedShips.clear();
    m_lastAddedOpen = false;
    // No town has a name until AssignTownName gives it an entry.
    m_townEntry.fill(0xFF);
}

// ---- Person names ----------------------------------------------------------

std::string_view CNameLists::PersonName(const std::vector<std::string>& names,
                                        const std::array<std::string, kUserSlots>& user, uint32_t index) {
    // With 80 names, indices 80 to 99 are user slots and 100 falls back to name 0. If the list is
    // empty, index 0 is the first user slot.
    if (index >= names.size() + kUserSlots) index = 0;
    if (index < names.size()) return names[index];
    return user[index - names.size()];
}

// Index 0x85 is name 5 of the women's list. The view points into the stored string, so it must not
// be kept across a change to that name.
std::string_view CNameLists::GetFirstName(uint8_t index) const {
    if (index & 0x80) return PersonName(m_female, m_femaleUser, index & 0x7F);
    return PersonName(m_male, m_maleUser, index);
}

std::string_view CNameLists::GetFamilyName(uint16_t index) const { return PersonName(m_family, m_familyUser, index); }

// The two indices are written only on success. Slot 3 after 80 names gives 83 for a man and 0xD3
// for a woman, which is 83 with bit 0x80 set.
bool CNameLists::AddCustomName(uint8_t* firstIndex, uint8_t* familyIndex, uint32_t slot, bool male) {
    // The slot comes from a command; a slot outside the 20 would write past
    // the user names.
    if (slot >= kUserSlots) return false;
    const size_t first = (male ? m_male.size() : m_female.size()) + slot;
    const size_t family = m_family.size() + slot;
    if (first > 0x7F || family > 0xFF) return false;
    (male ? m_maleUser : m_femaleUser)[slot].clear();
    // SetCustomName only appends, so text left from an earlier use of the slot would otherwise
    // stay in front of the new name.
    m_familyUser[slot].clear();
    *firstIndex = static_cast<uint8_t>(first | (male ? 0 : 0x80));
    *familyIndex = static_cast<uint8_t>(family);
    return true;
}

// Gives null for a name read from the files, so only user slots can be changed through it. Family
// indices need all eight bits, which is why only the women's index loses its top bit.
std::string* CNameLists::UserSlot(uint32_t list, uint32_t index) {
    const std::vector<std::string>* names;
    std::array<std::string, kUserSlots>* user;
    switch (list) {
    case 0: names = &m_male, user = &m_maleUser; break;
    case 1: names = &m_female, user = &m_femaleUser, index &= 0x7F; break;
    case 2: names = &m_family, user = &m_familyUser; break;
    default: return nullptr;
    }
    if (index < names->size() || index >= names->size() + kUserSlots) return nullptr;
    return &(*user)[index - names->size()];
}

void CNameLists::SetCustomName(uint32_t list, uint32_t index, std::string_view piece) {
    std::string* slot = UserSlot(list, index);
    // A slot with 22 or more characters takes no further piece, while a piece that starts below
    // that may fill it to 23: pieces of 12 and 12 store 12 and 11.
    if (!slot || slot->size() >= kUserNameMax - 1) return;
    piece = piece.substr(0, 12);
    for (char c : piece) {
        if (c == 0 || slot->size() >= kUserNameMax) break;
        // A control byte would end the name in the save block early, and a
        // leading marker byte would be read as the end of the slot list.
        if (static_cast<unsigned char>(c) < 32) break;
        // Only leading markers are dropped; one after the first kept character stays in the name.
        if (slot->empty() && static_cast<uint8_t>(c) == kListMarker) continue;
        slot->push_back(c);
    }
}

// ---- Town names ------------------------------------------------------------

void CNameLists::AssignTownName(uint32_t town, uint32_t entry) {
    if (town >= kTownEntries) return;
    if (entry >= kTownEntries) entry = town;
    m_townEntry[town] = static_cast<uint8_t>(entry);
}

void CNameLists::SetTownName(uint32_t entry, std::string_view text) {
    if (entry >= kTownEntries) return;
    std::string name;
    for (char c : text.substr(0, kTownNameMax)) {
        if (c == 0) break;
        name.push_back(static_cast<unsigned char>(c) < 32 ? ' ' : c);
    }
    m_entryName[entry] = std::move(name);
}

uint8_t CNameLists::FindTownOfEntry(uint32_t n) const {
    // Also keeps a search for 0xFF from matching the towns that have no entry.
    if (n >= kTownEntries) return 0xFF;
    for (int t = kTownEntries - 1; t >= 0; --t)
        if (m_townEntry[t] == n) return static_cast<uint8_t>(t);
    return 0xFF;
}

std::string_view CNameLists::GetEntryName(uint32_t entry) const {
    return entry < kTownEntries ? std::string_view(m_entryName[entry]) : std::string_view{};
}

// Goes from town to entry to text, so two towns with the same entry show the same name. A town
// without an entry gives an empty text.
std::string_view CNameLists::GetTownName(uint32_t town) const {
    if (town >= kTownEntries || m_townEntry[town] >= kTownEntries) return {};
    return m_entryName[m_townEntry[town]];
}

std::string_view CNameLists::GetGuildName(uint32_t town) const {
    if (town >= kTownEntries || m_townEntry[town] >= kTownEntries) return {};
    return m_guildName[m_townEntry[town]];
}

std::string_view CNameLists::GetTavernName(uint32_t town) const {
    if (town >= kTownEntries || m_townEntry[town] >= kTownEntries) return {};
    return m_tavernName[m_townEntry[town]];
}

// ---- Ship names ------------------------------------------------------------

std::string_view CNameLists::GetShipName(uint16_t index) const {
    if (index < m_ships.size()) return m_ships[index];
    if (index < ShipTotal()) return m_addedShips[index - m_ships.size()];
    // The lowest two bits, inverted, give the class: 0x7FFF is 0, "goleta", and 0x7FFD is 2,
    // "nao". An index past the added names that is no class default ends here too; it still gives
    // one of the four names.
    return kDefaultShipNames[~index & 3];
}

// Compares byte for byte, so case matters. Names from the files are searched first and win over an
// equal added name.
int CNameLists::FindShipName(std::string_view text) const {
    for (size_t i = 0; i < m_ships.size(); ++i)
        if (m_ships[i] == text) return static_cast<int>(i);
    for (size_t i = 0; i < m_addedShips.size(); ++i)
        if (m_addedShips[i] == text) return static_cast<int>(m_ships.size() + i);
    return -1;
}

void CNameLists::AddShipName(std::string_view text, uint16_t* index) {
    if (size_t z = text.find('\0'); z != std::string_view::npos) text = text.substr(0, z);
    text = text.substr(0, kShipNameMax);
    int found = FindShipName(text);
    if (found >= 0) {
        *index = static_cast<uint16_t>(found);
        // The name may already belong to other ships, so it is closed to ExtendShipName; a further
        // piece would rename them as well.
        m_lastAddedOpen = false;
        return;
    }
    size_t bytes = 0;
    // Each name counts with its terminating zero, the same way Save adds up the bytes for the
    // header.
    for (const auto& s : m_addedShips) bytes += s.size() + 1;
    if (ShipTotal() >= kMaxShipNames || bytes + text.size() + 1 > kAddedShipBytesMax) {
        // No room left: the ship keeps the default name of the first class.
        *index = kDefaultShipNameBase;
        m_lastAddedOpen = false;
        return;
    }
    m_addedShips.emplace_back(text);
    m_lastAddedOpen = true;
    *index = static_cast<uint16_t>(m_ships.size() + m_addedShips.size() - 1);
}

// Only the newest name can grow, and only until another AddShipName call finds an existing name or
// has no room. True means the index matched, even if the piece was cut short or nothing fitted.
bool CNameLists::ExtendShipName(std::string_view text, uint16_t index) {
    if (!m_lastAddedOpen || m_addedShips.empty() || index != ShipTotal() - 1) return false;
    if (size_t z = text.find('\0'); z != std::string_view::npos) text = text.substr(0, z);
    std::string& name = m_addedShips.back();
    size_t bytes = 0;
    for (const auto& s : m_addedShips) bytes += s.size() + 1;
    // The inner minimum keeps the subtraction from wrapping below zero. A name of 60 characters
    // takes 3 more, or fewer if the save block's byte limit is closer.
    const size_t room = std::min(kShipNameMax - std::min(kShipNameMax, name.size()), kAddedShipBytesMax - bytes);
    name.append(text.substr(0, room));
    return true;
}

// Tries the cheapest match first: the saved index, then the same text elsewhere in the lists, then
// the class default, and only then a new entry. Both `index` and `name` may be changed.
void CNameLists::ResolveShipName(uint16_t* index, std::string& name, uint32_t shipClass, bool assign,
                                 const std::function<int()>& drawRand) {
    const uint16_t defaultIndex = static_cast<uint16_t>(kDefaultShipNameBase - (shipClass & 3));
    // With `assign`, an index beyond the file's names is replaced by a preset or, failing that, by
    // a random built-in name.
    if (assign && *index >= m_ships.size()) {
        int chosen = -1;
        for (const auto& p : kShipPresets)
            if (p.savedIndex == *index && p.name == name) chosen = p.builtIn;
        // The generator is drawn at most once and not at all when a preset matched, so changing
        // this condition shifts every later random number of the session.
        if (chosen < 0 && !m_ships.empty() && drawRand) chosen = drawRand() % static_cast<int>(m_ships.size());
        // Saved number 300 with "Willeharm" becomes 292. If the ship list had only 250 names,
        // index and name would stay as saved and go through the steps below.
        if (chosen >= 0 && static_cast<size_t>(chosen) < m_ships.size()) {
            *index = static_cast<uint16_t>(chosen);
            name = m_ships[chosen];
        }
    }
    // A ship not named yet has nothing to match: naming it here would change
    // its index and add an empty name to the list on every load.
    if (name.empty()) return;
    if (GetShipName(*index) == name) return;
    if (int found = FindShipName(name); found >= 0) {
        *index = static_cast<uint16_t>(found);
        return;
    }
    // Must come before the adding below, or a class 2 ship called "nao" would put that name into
    // the added list instead of taking index 0x7FFD.
    if (name == kDefaultShipNames[shipClass & 3]) {
        *index = defaultIndex;
        return;
    }
    // The longest name added here has 31 characters. A longer one is lost, and the ship takes its
    // class's default name.
    if (name.size() < kShipNameAddLimit) {
        AddShipName(name, index);
        return;
    }
    name = kDefaultShipNames[shipClass & 3];
    *index = defaultIndex;
}

// ---- Save block ------------------------------------------------------------

namespace {
// The header of the added ship names: how many, and the bytes their texts
// take.
struct AddedNamesHeader {
    // The order of the two fields in ReadWrite is the order in the save, so swapping them would
    // misread existing blocks.
    uint16_t count = 0;
    uint16_t bytes = 0;
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U16(count);
        ar.U16(bytes);
    }
};
} // namespace

// Has to add up exactly what Save writes, including the zero after each text and the cut of user
// names to 23 characters.
size_t CNameLists::GetSaveSize() const {
    // The user lists' three end markers and the added names' header.
    size_t size = 3 + FieldsSize(AddedNamesHeader{}, kSaveVersion);
    for (int t = 0; t < kTownEntries; ++t) size += GetTownName(t).size() + 1;
    for (const auto* slots : {&m_maleUser, &m_femaleUser, &m_familyUser})
        for (const auto& s : *slots) size += std::min(s.size(), kUserNameMax) + 1;
    for (const auto& s : m_addedShips) size += s.size() + 1;
    return size;
}

// The order is fixed, because LoadBlock reads it back the same way: 40 town names, the men's,
// women's and family slots each closed by a marker, the header, then the added names. Empty slots
// are written too, as a single zero, so the later ones keep their positions.
void CNameLists::Save(ByteWriter& w) const {
    auto text = [&w](std::string_view s) {
        w.Bytes(s.data(), s.size());
        w.U8(0);
    };
    for (int t = 0; t < kTownEntries; ++t) text(GetTownName(t));
    for (const auto* slots : {&m_maleUser, &m_femaleUser, &m_familyUser}) {
        for (const auto& s : *slots) text(std::string_view(s).substr(0, kUserNameMax));
        w.U8(kListMarker);
    }
    size_t bytes = 0;
    for (const auto& s : m_addedShips) bytes += s.size() + 1;
    // Both numbers fit 16 bits, since AddShipName and LoadBlock hold the added names within those
    // limits.
    SaveFields(AddedNamesHeader{static_cast<uint16_t>(m_addedShips.size()), static_cast<uint16_t>(bytes)}, w,
               kSaveVersion);
    for (const auto& s : m_addedShips) text(s);
}

namespace {
// A zero-terminated text; fails the reader when the block ends first.
std::string ReadCString(ByteReader& r) {
    std::string s;
    while (r.Ok()) {
        uint8_t c = r.U8();
        // The reader is tested again after the read, so a byte from a failed read never enters the
        // text. What was read so far is returned, and the caller has to check the reader.
        if (!r.Ok() || c == 0) break;
        s.push_back(static_cast<char>(c));
    }
    return s;
}
} // namespace

// Needs the ship list from Load, as the added names are counted on top of it. Everything is read
// into local variables and moved into place only after the last check.
bool CNameLists::LoadBlock(ByteReader& r) {
    // The town names are only a copy: each town takes its names again from
    // its town-table entry.
    for (int t = 0; t < kTownEntries; ++t) ReadCString(r);

    std::array<std::array<std::string, kUserSlots>, 3> user;
    for (auto& slots : user) {
        for (int i = 0;; ++i) {
            // Looks at one byte to tell the end marker from a name, then steps back so that the
            // name is read whole.
            std::span<const uint8_t> peek = r.View(1);
            if (peek.empty()) return false;
            if (peek[0] == kListMarker) break;
            r.Seek(r.Pos() - 1);
            // Tested after the marker, so 20 names followed by a marker pass and a 21st name
            // fails. A list with fewer names leaves its remaining slots empty.
            if (i >= kUserSlots) return false;
            slots[i] = CleanUserName(ReadCString(r));
        }
    }

    AddedNamesHeader header;
    if (!LoadFields(header, r, kSaveVersion)) return false;
    const uint16_t n = header.count, size = header.bytes;
    // Even an empty name takes one byte for its zero.
    if (n > 0 && size == 0) return false;
    // Keeps the indices of added names below the four class defaults.
    if (size_t(n) + m_ships.size() > kMaxShipNames) return false;
    std::span<const uint8_t> texts = r.View(size);
    if (texts.size() != size) return false;
    std::vector<std::string> added;
    size_t i = 0;
    while (added.size() < n) {
        size_t start = i;
        while (i < texts.size() && texts[i] != 0) ++i;
        // Each name must end with a zero inside the block: two names "Ana" and "Eva" need 8 bytes.
        // Bytes left over after the last name are ignored.
        if (i >= texts.size()) return false;
        added.emplace_back(reinterpret_cast<const char*>(texts.data()) + start, i - start);
        ++i;
    }
    if (!r.Ok()) return false;

    m_maleUser = std::move(user[0]);
    m_femaleUser = std::move(user[1]);
    m_familyUser = std::move(user[2]);
    m_addedShips = std::move(added);
    // A loaded name is finished, so ExtendShipName must not append to it.
    m_lastAddedOpen = false;
    return true;
}

} // namespace velmora
