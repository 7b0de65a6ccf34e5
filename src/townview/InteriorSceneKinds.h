#pragma once
// The tavern's and church's scene kinds: the bitmap files of their frames
// and where each sits on its dialog. The game plays them and the data
// generator writes them, from this one table.

#include <cstdint>
#include <cstdio>
#include <string>

namespace velmora {

struct InteriorSceneKind {
    const char* below10;  // frame numbers 0..9
    const char* from10;   // frame numbers from 10 on
    int16_t dx;           // from the dialog's middle
    int16_t dy;           // added to the shared scene top
};

inline constexpr int kInteriorSceneKindCount = 19;

#define VELMORA_TAVERN "images/Gebaeude_innen/Kneipe/"
#define VELMORA_CHURCH "images/Gebaeude_innen/Kirche/"
// Four digits either way: the first pattern carries the extra zero.
inline constexpr InteriorSceneKind kInteriorSceneKinds[kInteriorSceneKindCount] = {
    {VELMORA_TAVERN "Matrose_start/Matrose_Start000%i.bmp", VELMORA_TAVERN "Matrose_start/Matrose_Start00%i.bmp", -109, 0},
    {VELMORA_TAVERN "Matrose_Loop/Matrose_Loop000%i.bmp", VELMORA_TAVERN "Matrose_Loop/Matrose_Loop00%i.bmp", -109, 0},
    {VELMORA_TAVERN "Informant_start/Matrose_00%i.bmp", VELMORA_TAVERN "Informant_start/Matrose_0%i.bmp", -90, 13},
    {VELMORA_TAVERN "Informant_Loop/Matrose_Loop00%i.bmp", VELMORA_TAVERN "Informant_Loop/Matrose_Loop0%i.bmp", -90, 13},
    {VELMORA_TAVERN "Pirat_start/Pirat_start00%i.bmp", VELMORA_TAVERN "Pirat_start/Pirat_start0%i.bmp", -97, 8},
    {VELMORA_TAVERN "Pirat_loop/Pirat_loop00%i.bmp", VELMORA_TAVERN "Pirat_loop/Pirat_loop0%i.bmp", -97, 8},
    {VELMORA_CHURCH "ohneAltar/Priester_loop_ohneAltar000%i.bmp", VELMORA_CHURCH "ohneAltar/Priester_loop_ohneAltar00%i.bmp",
     -140, 0},
    {VELMORA_CHURCH "Dank_ohneAltar/Priester_Dank_ohneAltar000%i.bmp",
     VELMORA_CHURCH "Dank_ohneAltar/Priester_Dank_ohneAltar00%i.bmp", -140, 0},
    {VELMORA_CHURCH "mitAltar/Priester_loop_mitAltar000%i.bmp", VELMORA_CHURCH "mitAltar/Priester_loop_mitAltar00%i.bmp",
     -140, 0},
    {VELMORA_CHURCH "Dank_mitAltar/Priester_Dank_mitAltar000%i.bmp",
     VELMORA_CHURCH "Dank_mitAltar/Priester_Dank_mitAltar00%i.bmp", -140, 0},
    {VELMORA_TAVERN "Matrose_spuckt/Matrose_spuckt000%i.bmp", VELMORA_TAVERN "Matrose_spuckt/Matrose_spuckt00%i.bmp", -109, 0},
    {VELMORA_TAVERN "Kapitaen_Start/Kapitaen_Start000%i.bmp", VELMORA_TAVERN "Kapitaen_Start/Kapitaen_Start00%i.bmp", -140, 0},
    {VELMORA_TAVERN "Kapitaen_Loop/Kapitaen_Loop000%i.bmp", VELMORA_TAVERN "Kapitaen_Loop/Kapitaen_Loop00%i.bmp", -140, 0},
    {VELMORA_TAVERN "Waffenhaendler_Start/Start000%i.bmp", VELMORA_TAVERN "Waffenhaendler_Start/Start00%i.bmp", -37, 0},
    {VELMORA_TAVERN "Waffenhaendler_Loop/Loop000%i.bmp", VELMORA_TAVERN "Waffenhaendler_Loop/Loop00%i.bmp", -37, 0},
    {VELMORA_TAVERN "Einbrecher/Start/Einbrecher_Start000%i.bmp", VELMORA_TAVERN "Einbrecher/Start/Einbrecher_Start00%i.bmp",
     -140, 0},
    {VELMORA_TAVERN "Einbrecher/Loop/Einbrecher_Loop000%i.bmp", VELMORA_TAVERN "Einbrecher/Loop/Einbrecher_Loop00%i.bmp", -140, 0},
    {VELMORA_TAVERN "Reisender/Start/Reisender_Start000%i.bmp", VELMORA_TAVERN "Reisender/Start/Reisender_Start00%i.bmp", -140, 0},
    {VELMORA_TAVERN "Reisender/Loop/Reisender_Loop000%i.bmp", VELMORA_TAVERN "Reisender/Loop/Reisender_Loop00%i.bmp", -140, 0},
};
#undef VELMORA_TAVERN
#undef VELMORA_CHURCH

// The file of frame `frame` of `kind`; empty for a kind beyond the table.
inline std::string InteriorSceneFramePath(int kind, int frame) {
    if (kind < 0 || kind >= kInteriorSceneKindCount || frame < 0) return {};
    const InteriorSceneKind& k = kInteriorSceneKinds[kind];
    char path[160];
    std::snprintf(path, sizeof path, frame < 10 ? k.below10 : k.from10, frame);
    return path;
}

} // namespace velmora
