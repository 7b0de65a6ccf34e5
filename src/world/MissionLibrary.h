#pragma once
// The mission library: which missions belong to the game mode being played,
// their script images, and how many mission events use each. A new game
// starts its missions here, one mission event per use; a loaded game lists
// the mode's missions without starting them and hands the saved mission
// events their scripts again.
//
// Scripts are files of the data set and are checked whole when they load
// (world/MissionImage.h): a damaged one is refused with a message, and no
// mission of it starts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CEventQueue;
struct CGameSettings;

class CMissionLibrary {
public:
    static constexpr const char* kIniFile = "./scripts/missions_spa.ini";
    static constexpr const char* kScriptFolder = "missions_addon/";
    // The longest value read from the list.
    static constexpr size_t kValueLength = 8191;
    // Opcodes the opening of a script is run through.
    static constexpr uint8_t kOpWaitUntil = 0;
    static constexpr uint8_t kOpSet = 10;
    static constexpr uint8_t kOpWaitTicks = 253;

    struct Entry {
        std::vector<uint8_t> script; // empty while not loaded
        int16_t number = 0;
        uint16_t uses = 0;
    };

    CMissionLibrary() = default;

    // Frees every script and the table.
    void Clear();
    // Rebuilds the table for the game mode of `settings`. With `start` every
    // script is loaded and each mission is started once per use: a mission
    // event is scheduled in `events` after the script's opening, run from
    // tick `now`.
    void LoadForGameMode(const CGameSettings& settings, bool start, CEventQueue& events, uint32_t now);
    // Adds the missions of one group; with `counting` a mission already in
    // the table gains a use.
    void ReadGroup(std::string_view name, bool counting);
    // Adds a mission whose script is given rather than read from its file
    // (the debug window's and the tests' scripts), checked as a file is;
    // false when the image is damaged or the mission has
    // its script already.
    bool AddScript(int16_t number, std::vector<uint8_t> image);
    // Loads the script of the entry's mission; false leaves the entry
    // without a script.
    bool LoadScript(int16_t number, size_t index);
    // The script handle (index + 1) of a mission, its script loaded on
    // demand and its use count raised; 0 for a mission not in the table or
    // whose script cannot be had.
    uint32_t GetScript(int16_t number);
    // A script by its handle; null for 0 or a handle that holds none.
    const std::vector<uint8_t>* Script(uint32_t handle) const;
    // A mission event that used the script is over: the entry loses a use
    // and at none its image is freed.
    void ReleaseScript(uint32_t handle);

    size_t Count() const { return m_entries.size(); }
    // Why the last damaged script was refused; empty while none was.
    const std::string& LastRefusal() const { return m_refusal; }
    const Entry& At(size_t i) const { return m_entries[i]; }

    // The section of a game type's missions; empty for a type without one.
    static std::string ModeSection(uint8_t gameType, uint8_t campaign);
    // Whether a script's file name stays inside the script folder.
    static bool IsSafeScriptName(std::string_view name);

    // The result of a script's opening run: the statement to continue at
    // and the tick the mission event is due, or not started.
    struct Opening {
        bool started = false;
        uint32_t due = 0;
        uint16_t next = 0;
        std::vector<int32_t> variables;
    };
    // Runs the opening of a script from tick `now`: sets of variables up to
    // the first wait. A script whose offsets or variable numbers leave its
    // image, whose wait lies more than a day in the past, or that opens with
    // anything but sets and waits, is not started.
    static Opening RunOpening(const std::vector<uint8_t>& script, uint32_t now);

private:
    // Starts one use of entry `index`; false when the start was dropped.
    bool StartMission(size_t index, CEventQueue& events, uint32_t now);
    void DropUse(size_t index);

    std::vector<Entry> m_entries;
    std::string m_refusal;
};

// What the event queue's load needs to hand saved mission events their
// scripts again.
struct MissionLoad {
    CMissionLibrary& library;
    const CGameSettings& settings;
};

} // namespace velmora
