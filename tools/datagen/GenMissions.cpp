// "scripts/missions_spa.ini": which missions each game mode plays, and the
// folder "missions_addon/" for their scripts. Every mode includes one group
// of its own; the groups name no mission yet, so a game starts none.
#include "DataGen.h"

namespace {

constexpr const char* kMissionList =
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
    "[GroupAllgemein]\r\n"
    "Include=\r\n"
    "\r\n"
    "[GroupHotseat]\r\n"
    "Include=\r\n"
    "\r\n"
    "[GroupEinzelspiel]\r\n"
    "Include=\r\n"
    "\r\n"
    "[GroupMultiplay]\r\n"
    "Include=\r\n"
    "\r\n"
    "[GroupKampagne0]\r\n"
    "Include=\r\n"
    "\r\n"
    "[Missions]\r\n";

bool GenerateMissions(datagen::DataGenContext& ctx) {
    return ctx.MakeDir("missions_addon") && ctx.WriteText("scripts/missions_spa.ini", kMissionList);
}

} // namespace

VELMORA_DATAGEN("missions", 45, GenerateMissions);
