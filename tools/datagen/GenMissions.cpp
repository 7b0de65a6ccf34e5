// "scripts/missions_spa.ini": which missions each game mode plays, and the
// folder "missions_addon/" with their scripts, assembled from the mission
// sources beside this file (missions/misionNNN.vms, NNN the mission's
// number). A source's first line "; groups: A B" names the groups that
// include it.
//
// Campaign 9 is the proving ground of the missions kept here: no game the
// front end sets up plays it, so they start only where a test asks for it.
#include "ChapterArt.h"
#include "DataGen.h"

#include "MissionAssembler.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

constexpr const char* kModeSections =
    "; The missions of each game mode: IncludeGroup names groups, a group's\r\n"
    "; Include names mission numbers, [Missions] gives each number its script\r\n"
    "; in missions_addon/.\r\n"
    "[Hotseat]\r\n"
    "IncludeGroup=Allgemein Hotseat\r\n"
    "\r\n"
    "[Einzelspiel]\r\n"
    "IncludeGroup=Allgemein Einzelspiel\r\n"
    "\r\n"
    "[Multiplay]\r\n"
    "IncludeGroup=Allgemein Multiplay\r\n"
    "\r\n"
    "[Kampagne0]\r\n"
    "IncludeGroup=Kampagne0\r\n"
    "\r\n"
    "[Kampagne1]\r\n"
    "IncludeGroup=Allgemein Einzelspiel\r\n"
    "\r\n"
    "[Kampagne2]\r\n"
    "IncludeGroup=Allgemein Einzelspiel\r\n"
    "\r\n"
    "[Kampagne9]\r\n"
    "IncludeGroup=Ensayo\r\n"
    "\r\n";

constexpr const char* kGroups[] = {"Allgemein", "Hotseat", "Einzelspiel", "Multiplay", "Kampagne0", "Ensayo"};
constexpr std::string_view kGroupsLine = "; groups:";

struct MissionSource {
    unsigned number = 0;
    std::string text;
    std::vector<std::string> groups;
};

// The number of a source named "misionNNN.vms"; false for other files.
bool MissionNumberOf(const std::filesystem::path& path, unsigned& number) {
    const std::string stem = path.stem().string();
    if (path.extension() != ".vms" || stem.size() <= 6 || stem.substr(0, 6) != "mision") return false;
    number = 0;
    for (char c : stem.substr(6)) {
        if (c < '0' || c > '9' || number > 9999) return false;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

std::vector<std::string> GroupsOf(const std::string& text) {
    std::vector<std::string> groups;
    const std::string first = text.substr(0, text.find('\n'));
    if (first.compare(0, kGroupsLine.size(), kGroupsLine) != 0) return groups;
    std::istringstream words(first.substr(kGroupsLine.size()));
    for (std::string g; words >> g;) groups.push_back(g);
    return groups;
}

bool GenerateMissions(datagen::DataGenContext& ctx) {
    if (!ctx.MakeDir("missions_addon")) return false;
    const std::filesystem::path folder = std::filesystem::path(VELMORA_DATAGEN_SOURCES) / "missions";
    std::vector<MissionSource> sources;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        MissionSource m;
        if (!MissionNumberOf(entry.path(), m.number)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        m.text = text.str();
        m.groups = GroupsOf(m.text);
        sources.push_back(std::move(m));
    }
    // Directory order differs between machines; the data set may not.
    std::sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.number < b.number; });

    std::map<std::string, std::string> includes;
    std::string missions = "[Missions]\r\n";
    bool ok = true;
    for (const MissionSource& m : sources) {
        char name3[16];
        std::snprintf(name3, sizeof name3, "%03u", m.number);
        const std::string name = "mision" + std::string(name3) + ".bin";
        const velmora::missionasm::Assembled a = velmora::missionasm::Assemble(m.text);
        if (!a.ok) {
            ctx.Error("mission " + std::to_string(m.number) + ", line " + std::to_string(a.line) + ": " + a.error);
            ok = false;
            continue;
        }
        ok = ctx.WriteBinary("missions_addon/" + name, a.image) && ok;
        missions += std::to_string(m.number) + "=" + name + "\r\n";
        for (const std::string& g : m.groups) {
            std::string& list = includes[g];
            list += (list.empty() ? "" : " ") + std::to_string(m.number);
        }
    }
    std::string ini = kModeSections;
    for (const char* g : kGroups) ini += "[Group" + std::string(g) + "]\r\nInclude=" + includes[g] + "\r\n\r\n";
    ini += missions;
    const std::string chapters = datagen::ChapterSections(ctx);
    if (chapters.empty()) return false;
    ini += chapters;
    return ctx.WriteText("scripts/missions_spa.ini", ini) && ok;
}

} // namespace

VELMORA_DATAGEN("missions", 45, GenerateMissions);
