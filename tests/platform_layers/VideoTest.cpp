// The event films' video layer: a film written by the encoder plays back
// frame by frame with every pixel, ends with 100, plays the same when
// started again, and a damaged film opens as no film or ends at the frame
// that breaks, never reading past its bytes, and says why.
#include "kit/TempDir.h"
#include "platform/video/Video.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace velmora {
namespace {

// The films in these tests are 5 by 3 pixels, so each index list that makes up a frame must hold
// 15 entries, row after row.
constexpr int kW = 5, kH = 3;
// Indices 0 to 3 are the valid ones. The four entries take 4 bytes each, the 16 palette bytes that
// the damage offsets below count on.
const std::vector<uint32_t> kPalette = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

// Builds the same three frames on each call, so a test can encode them and later compare against a
// fresh copy.
std::vector<std::vector<uint8_t>> Frames() {
    return {
        {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3},
        {1, 1, 1, 1, 1, 2, 0, 2, 0, 2, 3, 3, 3, 3, 3}, // a few pixels change
        {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2}, // nothing repeats
    };
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before a test opens it. Binary mode keeps bytes that look like line ends unchanged.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Clears the buffer before rendering, so a frame that changes a few pixels must still deliver the
// whole picture: pixels kept from the frame before have to come from the player, not from this
// buffer. The stride is 5 * 4 = 20 bytes.
int Render(RVID_Handle film, std::vector<uint32_t>& pixels) {
    pixels.assign(kW * kH, 0);
    RVID_Target target{pixels.data(), kW * 4, kW, kH};
    return RVID_RenderVideoFrame(film, target);
}

TEST(Video, AFilmPlaysEveryFrameAndThenEnds) {
    test::TempDir dir;
    const std::string path = dir.File("film.vmf");
    // With a frame time of 0 each frame is due at once, so the loop below gets a new one on every
    // call without waiting.
    WriteBytes(path, EncodeFilm(kW, kH, 0, kPalette, Frames()));
    EXPECT_EQ(RVID_Init(nullptr), 0);
    RVID_Handle film = RVID_InitVideo(path.c_str(), 0, 2000);
    ASSERT_NE(film, nullptr);
    RVID_Info info;
    ASSERT_EQ(RVID_GetVideoInfos(film, &info), 0);
    EXPECT_EQ(info.size, 44u);
    EXPECT_EQ(info.width, uint32_t(kW));
    EXPECT_EQ(info.height, uint32_t(kH));
    EXPECT_EQ(info.frameCount, 3u);
    std::vector<uint32_t> pixels;
    EXPECT_EQ(Render(film, pixels), kVideoEnded) << "a film renders nothing before it starts";
    ASSERT_EQ(RVID_StartVideo(film, 0, 0), 0);
    for (const std::vector<uint8_t>& frame : Frames()) {
        ASSERT_EQ(Render(film, pixels), kVideoNewFrame);
        for (size_t i = 0; i < frame.size(); ++i) EXPECT_EQ(pixels[i], kPalette[frame[i]]) << "pixel " << i;
    }
    // Three frames were encoded, so the fourth call after the start must report the end.
    EXPECT_EQ(Render(film, pixels), kVideoEnded);
    EXPECT_EQ(RVID_LastError(), "") << "a film played to its end is no fault";
    RVID_CloseVideo(film);
    // Closing a null handle must simply return.
    RVID_CloseVideo(nullptr);
}

TEST(Video, AFrameNotYetDueLeavesThePictureAlone) {
    test::TempDir dir;
    const std::string path = dir.File("slow.vmf");
    // The first frame is due at the start. The long frame time keeps the second one from falling
    // due between the two calls below.
    WriteBytes(path, EncodeFilm(kW, kH, 60000, kPalette, Frames()));
    RVID_Handle film = RVID_InitVideo(path.c_str(), 0, 2000);
    ASSERT_NE(film, nullptr);
    ASSERT_EQ(RVID_StartVideo(film, 0, 0), 0);
    std::vector<uint32_t> pixels;
    EXPECT_EQ(Render(film, pixels), kVideoNewFrame);
    EXPECT_EQ(Render(film, pixels), kVideoNoNewFrame);
    RVID_CloseVideo(film);
}

TEST(Video, AFilmStartedAgainPlaysAsTheFirstTime) {
    // The first frame keeps its blank first row from the picture before it,
    // which a film started again must not take from its own last frame.
    const std::vector<std::vector<uint8_t>> frames = {
        {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2},
        {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
    };
    test::TempDir dir;
    const std::string path = dir.File("again.vmf");
    WriteBytes(path, EncodeFilm(kW, kH, 0, kPalette, frames));
    RVID_Handle film = RVID_InitVideo(path.c_str(), 0, 2000);
    ASSERT_NE(film, nullptr);
    std::vector<uint32_t> pixels;
    // When the second run starts, the last picture shown was index 3 throughout. If the start did
    // not blank it, the first row would show 0xFF0000FF where 0xFF000000 is expected.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "started again");
        ASSERT_EQ(RVID_StartVideo(film, 0, 0), 0);
        for (const std::vector<uint8_t>& frame : frames) {
            ASSERT_EQ(Render(film, pixels), kVideoNewFrame);
            for (size_t i = 0; i < frame.size(); ++i) EXPECT_EQ(pixels[i], kPalette[frame[i]]) << "pixel " << i;
        }
        EXPECT_EQ(Render(film, pixels), kVideoEnded);
    }
    RVID_CloseVideo(film);
}

TEST(Video, DamagedFilmsOpenAsNoFilmOrEndWhereTheyBreak) {
    const std::vector<uint8_t> good = EncodeFilm(kW, kH, 0, kPalette, Frames());
    // Offsets: header 14 bytes, palette 16, then frame 0's length.
    constexpr size_t kFirstFrame = 14 + 4 * 4;
    const struct {
        const char* what;
        // Edits a copy of the good film in place and may also change its length.
        std::function<void(std::vector<uint8_t>&)> damage;
        // Tells damage found while opening (header, palette, frame lengths) from damage inside a
        // frame's data, which shows up when that frame is rendered.
        bool opens;
        // A part of the expected message, searched for within the whole text.
        const char* says;
    } cases[] = {
        {"wrong magic", [](auto& b) { b[0] = 'X'; }, false, "bad.vmf is not a film"},
        {"empty", [](auto& b) { b.clear(); }, false, "bad.vmf is not a film"},
        {"no frames", [](auto& b) { b[8] = b[9] = 0; }, false, "no frames"},
        {"too wide", [](auto& b) { b[4] = 0xFF, b[5] = 0xFF; }, false, "frame size"},
        {"no palette", [](auto& b) { b[12] = b[13] = 0; }, false, "no palette"},
        {"palette past the end", [](auto& b) { b[12] = 0xFF, b[13] = 0; }, false, "ends inside its palette"},
        {"frame length past the end", [](auto& b) { b[kFirstFrame + 3] = 0x7F; }, false, "ends inside frame 0"},
        {"cut short", [](auto& b) { b.resize(b.size() - 3); }, false, "ends inside frame 2"},
        {"index beyond the palette", [](auto& b) { b[kFirstFrame + 5] = 9; }, true, "breaks at frame 0"},
        {"run past the frame", [](auto& b) { b[kFirstFrame + 4] = 0x7F; }, true, "breaks at frame 0"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the undamaged bytes, so damage does not add up.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        const std::string path = dir.File("bad.vmf");
        WriteBytes(path, bytes);
        RVID_Handle film = RVID_InitVideo(path.c_str(), 0, 2000);
        EXPECT_EQ(film != nullptr, c.opens);
        if (film) {
            // The case before left a message behind, so a successful opening must also clear the
            // old one.
            EXPECT_EQ(RVID_LastError(), "");
            ASSERT_EQ(RVID_StartVideo(film, 0, 0), 0);
            std::vector<uint32_t> pixels;
            EXPECT_EQ(Render(film, pixels), kVideoEnded);
            // A second call checks that a broken film stays ended and does not go on to the next
            // frame.
            EXPECT_EQ(Render(film, pixels), kVideoEnded);
            RVID_CloseVideo(film);
        }
        // For a film that opened, this runs after the close, so closing must keep the message.
        EXPECT_NE(RVID_LastError().find(c.says), std::string::npos) << RVID_LastError();
    }
    // No film at all is no fault: the event shows its still without a word.
    EXPECT_EQ(RVID_InitVideo(dir.File("missing.vmf").c_str(), 0, 2000), nullptr);
    // The last damaged film left its message, so this also checks that a missing file clears it.
    EXPECT_EQ(RVID_LastError(), "");
    EXPECT_EQ(RVID_InitVideo("", 0, 2000), nullptr);
    EXPECT_EQ(RVID_LastError(), "");
    RVID_Info info;
    EXPECT_NE(RVID_GetVideoInfos(nullptr, &info), 0);
    EXPECT_NE(RVID_StartVideo(nullptr, 0, 0), 0);
}

} // namespace
} // namespace velmora
