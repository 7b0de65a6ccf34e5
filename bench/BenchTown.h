#pragma once
// A town for the view's benchmarks: the data set's objects in the view's
// table, a map larger than the view with grass, earth lanes every eighth row,
// a shore and water below, and the houses of every kind side by side on the
// land. The view is `width` x `height` at the screen's corner.
#include "2DLib/ArchiveStream.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "creatures/Animals.h"
#include "platform/base/FilePath.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "townview/ObjectFactory.h"
#include "townview/StdObj.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velmora::bench {

// The null video's screen of the benchmarks, opened once.
inline bool OpenBenchScreen(int width, int height) {
    static bool open = [=] {
        setenv("RDX_VIDEO", "null", 0);
        if (!LoadGraphicsLibraryFile(RDXCORE_PATH) || !rdx_InitHardware()) return false;
        RdxMode mode{width, height, 32, 0, 0};
        return rdx_InitScreen(nullptr, 0, "", &mode) != 0;
    }();
    return open;
}

// A bench's scene, built on its first use and kept for the runs after;
// none when it could not be built (no graphics library or data set).
template <class Scene>
Scene* BuiltOnce() {
    static std::unique_ptr<Scene> scene = [] {
        auto made = std::make_unique<Scene>();
        if (!made->Build()) made.reset();
        return made;
    }();
    return scene.get();
}

class BenchTown {
public:
    // A map of `cols` x `rows` tiles, its shore `rows` - 40 rows down.
    bool Build(int width, int height, uint32_t cols = kCols, uint32_t rows = kRows) {
        const uint32_t shoreRow = rows > 40 ? rows - 40 : rows;
        std::error_code ec;
        std::filesystem::current_path(VELMORA_DATA_DIR, ec);
        if (ec) return false;
        view.SetPos(0, 0);
        view.SetSize(width, height, 0);
        view.LoadIsoData();
        if (!view.IsGridUsable()) return false;
        std::string list;
        if (!ReadWholeFile("iso/objects/files.lst", list)) return false;
        std::vector<uint16_t> houses;
        for (size_t at = 0; at < list.size();) {
            const size_t end = list.find('\0', at);
            const std::string path = "iso\\objects\\" + list.substr(at, end - at);
            at = end == std::string::npos ? list.size() : end + 1;
            CArchiveStream stream;
            uint16_t index = 0;
            int32_t type = 0;
            if (!stream.Open(path.c_str()) || !ReadObjectIndex(stream, index) || !ReadObjectType(stream, type)) continue;
            stream.Close();
            // The view's own templates may hold it already.
            if (view.GetObjects().Get(index)) continue;
            CStdObj* obj = CreateIsoObject(uint32_t(type), 0, true);
            if (!obj) continue;
            if (!view.GetObjects().Put(obj, index)) {
                DestroyIsoObject(obj);
                continue;
            }
            obj->Load(path.c_str());
        }
        view.GetObjects().Finalize();
        for (int type : {42, 80, 81})
            for (uint16_t index : view.GetObjects().TypeList(type)) houses.push_back(index);
        if (houses.empty() || !view.AllocateLayers(int32_t(cols), int32_t(rows))) return false;
        view.SetTown(0);
        const auto first = [&](int type) { return view.FindObjectOfType(type, 0, 1); };
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < cols; ++c) {
                uint16_t ground = first(40);
                if (r >= shoreRow) ground = first(14);
                else if (r % 8 == 0) ground = first(17);
                if (ground) view.PutObject(c, r, ground);
            }
        size_t next = 0;
        for (uint32_t r = 4; r + 2 < shoreRow; r += 4)
            for (uint32_t c = 1; c + 2 < cols; c += 3) {
                if (r % 8 == 0) continue;
                view.PutObject(c, r, houses[next++ % houses.size()]);
            }
        view.ScrollTo(4, 8);
        view.RedrawAll(true);
        return true;
    }
    CLightningView view;
    // The map's size by default; its shore row then.
    static constexpr uint32_t kCols = 70, kRows = 140, kShoreRow = 100;
};

// The town's weather at the options' highest: fog over the view's town (its
// 100 fog banks of the data set drifting, the fog picture and the strips
// over the houses drawn) and 50 of the data set's particles falling as rain,
// settling and fading. True when all of it is there.
struct TownWeather {
    static constexpr uint8_t kFog = 0x1, kRain = 0x10;
    static constexpr uint32_t kParticles = 50;
    static constexpr size_t kFogBanks = 100;
    CGameState state;
    bool Bring(CLightningView& view, int width, int height) {
        state.world.AppendTown(0, 0, state.names);
        state.world.GetTown(0)->viewByte3 = kFog | kRain;
        view.SetGameState(&state);
        view.SetWeatherOption(3);
        view.SetViewParams(CLightningView::kDetailRows[3]);
        view.SetWeatherCount(kParticles, true);
        const Rect all{view.GetScrollX(), view.GetScrollY(), view.GetScrollX() + width, view.GetScrollY() + height};
        view.SpawnWeatherParticles(&all, int32_t(kParticles));
        return view.GetFogCloudCount() == kFogBanks && view.GetWeatherActive() == kParticles;
    }
};

// The data set's gulls (20, as the view keeps them) flying over the view and
// 30 deer and boar roaming its open land. A figure that left the map or was
// walled in between the houses is made again at once, at its own point of a
// fixed pattern, as the view's population does.
struct TownAnimals {
    static constexpr size_t kBirds = 20, kAnimals = 30;
    std::array<uint16_t, kBirds + kAnimals> slots{};
    // False without the data set's birds or forest animals.
    bool Bring(CLightningView& view, int width, int height) {
        if (CBird::Variants().Count() == 0 || CWaldtier::Variants().Count() == 0) return false;
        TopUp(view, width, height);
        return true;
    }
    void TopUp(CLightningView& view, int width, int height) {
        for (size_t i = 0; i < slots.size(); ++i) {
            CCreature* c = slots[i] ? view.GetCreatures().GetAt(slots[i]) : nullptr;
            const bool bird = i < kBirds;
            if (c && c->GetClassFlags() == (bird ? CBird::kTypeCode : CWaldtier::kTypeCode)) continue;
            const int32_t x = view.GetScrollX() + 40 + int32_t(i * 397) % (width - 80);
            const int32_t y = view.GetScrollY() + 60 + int32_t(i * 211) % (height - 120);
            c = view.AddCreature(x << 16, y << 16, bird ? CBird::kTypeCode : CWaldtier::kTypeCode, 0,
                                 uint8_t((i % 8) * 32), 0, nullptr);
            slots[i] = c ? c->GetSlot() : 0;
        }
    }
};

} // namespace velmora::bench
