#pragma once
// The event window: the important events of a running game (promotions,
// elections, discoveries, new ships, weddings, famine, plague, fire,
// sieges, blockades, treasure, contracts, mission texts, mission and game
// results) reach the player here as a framed parchment over the town view
// with a film (or, once it has run, a still picture), a heading and a body,
// while the event's sound plays. In a game of one player the clock stops
// while it is shown. Events that come while it is busy wait in a queue and
// follow one after the other. With event films switched off ordinary events
// only add a line to the news ticker. The local player's election as
// governor runs the end film through the outside player instead.
//
// The window is a parchment that never agrees to close (Escape and a
// close-all that is not forced leave it): only its close button or a forced
// close ends it.

#include "2DLib/KestrelButton.h"
#include "gamescreen/EventTexts.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentBase.h"
#include "platform/video/Video.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class CPackedTexture;

class CEventVideoWindow : public CParchmentBase {
public:
    static constexpr const char* kScript = "./scripts/animation.ini";
    static constexpr const char* kSoundScript = "./scripts/sound.ini";
    static constexpr int kWidth = 429;
    static constexpr int kHeight = 432;
    static constexpr int kDepth = 100;
    static constexpr int kPictureOffset = 17;
    // The width the film's rectangle is reckoned from, and the picture's
    // size when the type has none.
    static constexpr int kFilmWidth = 400;
    static constexpr int kDefaultPictureHeight = 250;
    static constexpr int kEventSounds = 37;
    static constexpr int kDefaultVolume = 60;
    // More per-type entries than this are not read.
    static constexpr int kMaxAnims = 256;
    static constexpr int kChoiceTemplate = 4;
    static constexpr int kCloseTemplate = 5;
    static constexpr int kFramePieces = 8;
    // The end film and its player, looked up in the working folder; a player
    // that hangs is stopped after the limit.
    static constexpr const char* kEndFilm = "sound.cp0";
    static constexpr const char* kFilmPlayer = "binkplay.exe";
    static constexpr uint32_t kEndFilmTimeLimitMs = 10 * 60 * 1000;

    CEventVideoWindow();
    ~CEventVideoWindow() override;

    std::string GetClassName() const override { return "CParchmentBase"; }
    // Section "Video" of the file (the number is not used) and the event
    // sounds of the sound script. Always true.
    bool Load(std::string file, int section) override { return LoadIni(file, section); }
    bool LoadIni(const std::string& file, int section);
    bool LoadExtra(std::string) override { return false; }
    int OnKeyDown(int, int, int) override { return 0; }
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void InvalidateRect(const Rect&) override {}
    void Update() override;
    void Close() override;
    bool CanClose() override { return false; }
    void ExcludeFromClip() override;

    // Readies the window for an event; refused (the event will wait) while
    // a parchment is open, a sea battle is shown or asks a question, or,
    // unless forced, while several players take turns at this machine.
    bool Open(bool force);
    using CParchmentBase::Open;
    // Whether an event shows in the window (else it is only a news line):
    // with films on every event, with films off the game's and the
    // missions' results and the end film.
    static bool OpensWindow(int type);
    // Presents an event (callers Open first when it opens the window).
    void ShowEvent(int type, uint16_t first, uint16_t second, std::string_view heading, std::string_view body);
    // Shows the oldest waiting event; nothing while a parchment is open.
    void ShowNextQueued();
    // Closes the film and frees its frame picture.
    void StopVideo();

    // The outside player of the end film; tests put in their own.
    using FilmPlayer = std::function<std::optional<int>(const std::string& program, const std::vector<std::string>& args,
                                                        uint32_t timeoutMs)>;
    static FilmPlayer SetFilmPlayer(FilmPlayer player);

    // --- Read by the game screen and by tests ---
    bool IsPending() const { return m_Pending; }
    bool IsPlaying() const { return m_Play; }
    bool HasVideo() const { return m_Video != nullptr; }
    int GetCurrentType() const { return m_Type; }
    uint16_t GetFirstArgument() const { return m_First; }
    uint16_t GetSecondArgument() const { return m_Second; }
    size_t GetQueueCount() const { return m_Queue.size(); }
    int GetQueuedType(size_t i) const { return i < m_Queue.size() ? m_Queue[i].type : -1; }
    bool IsAbandoned() const { return m_Abandon; }
    int GetAnimCount() const { return static_cast<int>(m_Names.size()); }
    const std::string& GetVideoName(int type) const;
    int GetStillId(int type) const;
    const std::string& GetEventSound(int type) const;
    int GetVolume() const { return m_Volume; }
    const EventWords& GetWords() const { return m_Words; }
    Rect GetPictureRect() const;
    CKestrelButton& GetLeftButton() { return m_Left; }
    CKestrelButton& GetRightButton() { return m_Right; }
    CKestrelButton& GetCloseButton() { return m_CloseButton; }

private:
    // The window with its frame, which reaches a border's width past its size.
    Rect FrameArea() const;
    struct QueuedEvent {
        int type;
        uint16_t first, second;
        std::string heading, body;
    };

    void PlayEndFilm();
    void PlaceChoiceButtons();
    void StartVideo(int type);
    void CloseVideo();
    // Says on the terminal why the film was refused or broke off, if it was.
    void ReportFilmFault();
    void RenderFrame();
    void ReleaseStill();
    void SetEndOfGameFields(bool quit);
    int PictureWidth() const;
    int PictureHeight() const;
    void DrawFrame(int x, int y) const;

    CFormattedText m_Text;
    CKestrelButton m_Left, m_Right, m_CloseButton;
    std::string m_Heading, m_Body;
    EventWords m_Words;
    bool m_Play = false;
    RVID_Handle m_Video = nullptr;
    RVID_Info m_VideoInfo;
    int m_FrameTexture = 0;
    std::vector<std::string> m_Names;
    std::vector<int> m_Stills;
    int m_Type = -1;
    std::vector<QueuedEvent> m_Queue;
    int m_PictureOffset = kPictureOffset;
    uint16_t m_First = 0, m_Second = 0;
    int m_Volume = kDefaultVolume;
    bool m_Pending = false;
    bool m_Abandon = false;
    std::vector<std::string> m_Sounds;
    int m_BackgroundId = 0, m_FrameId = 0, m_ParchmentId = 0;
    int m_LoadedStill = 0;
    std::string m_File;
};

} // namespace velmora
