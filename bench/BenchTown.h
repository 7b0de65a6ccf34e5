#pragma once
// A town for the view's benchmarks: the data set's objects in the view's
// table, a map larger than the view with grass, earth lanes every eighth row,
// a shore and water below, and the houses of every kind side by side on the
// land. The view is `width` x `height` at the screen's corner.
#include "2DLib/ArchiveStream.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "platform/base/FilePath.h"
#include "townview/LightningView.h"
#include "townview/ObjectFactory.h"
#include "townview/StdObj.h"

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

} // namespace velmora::bench
