/*
 * Keeps the mission scripts for the current game mode and starts missions from them. The ini file
 * leads from the mode's section to groups, from groups to mission numbers, and from numbers to
 * script files; each number becomes one entry with an image and a count of uses. A start runs the
 * script's leading assignments up to its first wait and leaves an event that holds the script
 * handle, the next statement and the variables. A handle is the entry's index plus one, so entries
 * must keep their places while events refer to them. Images pass ValidateImage before they are
 * stored.
 */
#include "world/MissionLibrary.h"

#include "platform/base/DataFiles.h"
#include "platform/base/ProfileIni.h"
#include "platform/base/System.h"
#include "world/EventQueue.h"
#include "world/GameSettings.h"
#include "world/MissionImage.h"

#include <algorithm>

namespace velmora {

namespace {

// A wait more than a day in the past means the mission's time is over.
constexpr uint32_t kLateness = 256;
// The same position as mission::kImageTable; the two must stay equal.
constexpr size_t kTableStart = 4;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The value is cut to kValueLength before leading blanks are dropped, so those blanks count
// towards the limit. Trailing blanks stay.
std::string ReadValue(std::string_view section, std::string_view key) {
    std::string value = GetPrivateProfileString(section, key, "", CMissionLibrary::kIniFile);
    if (value.size() > CMissionLibrary::kValueLength) value.resize(CMissionLibrary::kValueLength);
    const size_t first = std::find_if_not(value.begin(), value.end(), IsBlank) - value.begin();
    return value.substr(first);
}

// Reads four bytes, lowest first; the caller must have checked that they lie inside the buffer.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

} // namespace

// Handles given out earlier no longer refer to their scripts after this.
void CMissionLibrary::Clear() { m_entries.clear(); }

// Campaign 2 reads "Kampagne2", and the tutorial uses the same numbered sections. An unknown type
// gives an empty name, which leaves the library empty.
std::string CMissionLibrary::ModeSection(uint8_t gameType, uint8_t campaign) {
    switch (gameType) {
    case CGameSettings::kHotseat:
        return "Hotseat";
    case CGameSettings::kLanGame:
    case CGameSettings::kInternetGame:
        return "Multiplay";
    case CGameSettings::kSinglePlayer:
        return "Einzelspiel";
    case CGameSettings::kTutorial:
    case CGameSettings::kCampaign:
        return "Kampagne" + std::to_string(campaign);
    default:
        return {};
    }
}

// The name is appended to kScriptFolder, so separators and ".." are refused to keep the path in
// that folder. An empty name, as a missing ini key gives, is refused too.
bool CMissionLibrary::IsSafeScriptName(std::string_view name) {
    return !name.empty() && name.find_first_of("/\\") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

void CMissionLibrary::LoadForGameMode(const CGameSettings& settings, bool start, CEventQueue& events, uint32_t now) {
    Clear();
    const std::string section = ModeSection(settings.gameType, settings.campaign);
    if (section.empty()) return;
    const std::string groups = ReadValue(section, "IncludeGroup");
    for (size_t at = 0; at < groups.size();) {
        // For the last name, find returns npos and min turns it into the end of the text. An empty
        // piece between two spaces is skipped by the test below.
        const size_t end = std::min(groups.find(' ', at), groups.size());
        if (end > at) ReadGroup(std::string_view(groups).substr(at, end - at), start);
        at = end + 1;
    }
    // Without a start, the entries stay listed with no uses and no image; GetScript loads an image
    // when it is asked for.
    if (!start) return;
    for (size_t i = 0; i < m_entries.size(); ++i) LoadScript(m_entries[i].number, i);
    // The use count is read again on each pass. With three uses and a first start that is dropped,
    // it falls to 2, so one more start is tried.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].script.empty()) {
            m_entries[i].uses = 0;
            continue;
        }
        // A dropped start gives back its use, so fewer starts are tried.
        for (uint32_t k = 0; k < m_entries[i].uses; ++k) StartMission(i, events, now);
    }
}

void CMissionLibrary::ReadGroup(std::string_view name, bool counting) {
    const std::string value = ReadValue("Group" + std::string(name), "Include");
    if (value.empty()) return;
    // A number is read from the start and from after every blank, so two
    // blanks in a row read the number after them twice.
    std::vector<size_t> starts{0};
    // Stopping one short of the end keeps a single trailing blank from starting another number.
    for (size_t i = 0; i + 1 < value.size(); ++i)
        if (value[i] == ' ') starts.push_back(i + 1);
    for (size_t at : starts) {
        while (at < value.size() && IsBlank(value[at])) ++at;
        // A piece that does not begin with a digit yields 0 and is entered under number 0.
        uint32_t n = 0;
        for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at)
            n = n * 10 + static_cast<uint32_t>(value[at] - '0');
        // Just the low 16 bits are kept and read as signed, so 65535 becomes -1.
        const auto number = static_cast<int16_t>(static_cast<uint16_t>(n));
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.number == number; });
        if (it != m_entries.end()) {
            // Each repeat of a number adds a use, and so another mission start, instead of a
            // second entry.
            if (counting) ++it->uses;
        } else {
            m_entries.push_back({{}, number, static_cast<uint16_t>(counting ? 1 : 0)});
        }
    }
}

bool CMissionLibrary::LoadScript(int16_t number, size_t index) {
    if (index >= m_entries.size()) return false;
    // A negative number is looked up by its unsigned 32-bit form: -1 becomes the key 4294967295.
    const std::string key = std::to_string(static_cast<uint32_t>(static_cast<int32_t>(number)));
    const std::string name = ReadValue("Missions", key);
    if (!IsSafeScriptName(name)) return false;
    std::vector<uint8_t> bytes;
    // An unreadable or empty file fails without a message; a damaged image is reported below.
    if (!ReadDataFile(std::string(kScriptFolder) + name, bytes) || bytes.empty()) return false;
    // A damaged script is refused whole: no mission of it starts or runs.
    std::string why;
    if (!mission::ValidateImage(bytes, &why)) {
        m_refusal = "mission " + key + " (" + name + "): " + why;
        ShowMessageBox("Velmora", "The mission script is damaged and is left out: " + m_refusal);
        return false;
    }
    m_entries[index].script = std::move(bytes);
    return true;
}

bool CMissionLibrary::AddScript(int16_t number, std::vector<uint8_t> image) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.number == number; });
    // An image already present is not replaced, since running missions may refer to it.
    if (it != m_entries.end() && !it->script.empty()) return false;
    std::string why;
    if (!mission::ValidateImage(image, &why)) {
        m_refusal = "mission " + std::to_string(number) + ": " + why;
        ShowMessageBox("Velmora", "The mission script is damaged and is left out: " + m_refusal);
        return false;
    }
    // Filling the existing entry keeps its index, and with it its handle. A new entry begins
    // without uses.
    if (it != m_entries.end()) it->script = std::move(image);
    else m_entries.push_back({std::move(image), number, 0});
    return true;
}

uint32_t CMissionLibrary::GetScript(int16_t number) {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].number != number) continue;
        // DropUse may have freed the image after the last use, so it is read again from the file
        // here.
        if (m_entries[i].script.empty()) LoadScript(number, i);
        ++m_entries[i].uses;
        return m_entries[i].script.empty() ? 0 : static_cast<uint32_t>(i + 1);
    }
    return 0;
}

// The pointer leads into the library's own entry: it must not be used after Clear, and once the
// last use is released it refers to an empty image.
const std::vector<uint8_t>* CMissionLibrary::Script(uint32_t handle) const {
    if (handle == 0 || handle > m_entries.size() || m_entries[handle - 1].script.empty()) return nullptr;
    return &m_entries[handle - 1].script;
}

void CMissionLibrary::ReleaseScript(uint32_t handle) {
    if (handle == 0 || handle > m_entries.size()) return;
    DropUse(handle - 1);
}

void CMissionLibrary::DropUse(size_t index) {
    Entry& e = m_entries[index];
    if (e.uses > 0) --e.uses;
    // Swapping with a new vector frees the memory, which clear() need not do. The entry itself
    // stays, so other handles keep their meaning.
    if (e.uses == 0) std::vector<uint8_t>().swap(e.script);
}

CMissionLibrary::Opening CMissionLibrary::RunOpening(const std::vector<uint8_t>& script, uint32_t now) {
    Opening o;
    const size_t size = script.size();
    if (size < kTableStart) return o;
    // Variables begin at 0; their number is stored low byte first in bytes 2 and 3, which the size
    // test above covers.
    std::vector<int32_t> vars(static_cast<size_t>(script[2] | script[3] << 8), 0);
    // A variable named by the byte after the opcode, inside the script's
    // declared variables.
    auto variable = [&](size_t at, size_t width) -> int32_t* {
        // The width is the number of bytes needed after the variable byte: 4 for the value of a
        // set, 0 for a wait.
        if (at + 2 + width > size || script[at + 1] >= vars.size()) return nullptr;
        return &vars[script[at + 1]];
    };
    // Each statement of the table is looked at once, so the run ends at the
    // table's end at the latest.
    for (uint32_t k = 0; kTableStart + 4 * size_t{k} + 4 <= size && k < 0xFFFF; ++k) {
        const size_t at = U32At(script, kTableStart + 4 * size_t{k});
        if (at >= size) return o;
        const uint8_t op = script[at];
        if (op == kOpSet) {
            int32_t* v = variable(at, 4);
            if (!v) return o;
            *v = static_cast<int32_t>(U32At(script, at + 2));
            continue;
        }
        const int32_t* v = variable(at, 0);
        if (!v) return o;
        const uint32_t value = static_cast<uint32_t>(*v);
        if (op == kOpWaitTicks) {
            // The wait counts from now: at tick 1000, a variable holding 30 gives 1030.
            o.due = now + value;
        } else if (op == kOpWaitUntil) {
            if (value - kLateness < now) return o;
            o.due = value;
        } else {
            return o;
        }
        o.started = true;
        // The wait is dealt with here, so the event resumes at the statement after it. k stays
        // below 0xFFFF, so k + 1 fits in 16 bits.
        o.next = static_cast<uint16_t>(k + 1);
        o.variables = std::move(vars);
        return o;
    }
    return o;
}

bool CMissionLibrary::StartMission(size_t index, CEventQueue& events, uint32_t now) {
    // The opening runs before an event is requested, so a script that does not start takes no
    // place in the queue.
    Opening o = RunOpening(m_entries[index].script, now);
    const uint16_t ev = o.started ? events.ScheduleIndex(o.due) : kNoEvent;
    if (ev == kNoEvent) {
        // A failed start gives back its use, which frees the image if it was the last one.
        DropUse(index);
        return false;
    }
    CEvent& e = *events.GetEvent(ev);
    e.type = EREIGNIS_MISSION;
    // The parameters are cleared before the fields are written, so nothing from earlier use of the
    // event remains.
    e.params = {};
    e.SetU32At(mission::kEventScript, static_cast<uint32_t>(index + 1));
    e.SetU16At(mission::kEventNumber, static_cast<uint16_t>(m_entries[index].number));
    e.SetU16At(mission::kEventStatement, o.next);
    events.SetMissionVariables(ev, std::move(o.variables));
    return true;
}

} // namespace velmora
