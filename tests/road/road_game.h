#pragma once
// The whole game in this process, played as a player plays it: from the loading scene
// through the menus, by presses at the centres of the buttons the UI dump shows, on a data
// folder of the test's and a wall clock that starts at a given moment and runs on with the
// frames. No development start, no cheat key, no developer panel.
//
// Frames step headless at a fixed sixtieth of a second, as the executable does headless.
// The game's globals live for the process, so one game runs per process: ctest runs each
// test alone, and a test that restarts the game plays its first run in a child process
// (RunInChild). Failures are reported through GoogleTest; a helper that cannot go on
// returns false or null so the test can stop.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/input/input.h"
#include "engine/ui/ui_dump.h"

namespace engine::test {
class HeadlessEngine;
}

namespace road {

// A player who has played before: the save and the settings a few weeks of play leave.
struct ReturningPlayer {
    int level = 5;         // the current level; every level before it is won
    int starsEach = 2;
    int coins = 1600;
    int health = 5;
    std::vector<std::pair<std::string, int>> settings;  // more stored integers ("musicOn", ...)
    std::vector<std::pair<std::string, std::string>> texts;  // more stored strings (dates, ...)
};

// A fresh data folder for one test, removed with it.
class DataFolder {
public:
    // Writes the save and the settings of a returning player (before the game starts).
    void WriteReturningPlayer(const ReturningPlayer& player) const;
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    // The save file as stored (Save.json), or null when there is none or it does not parse.
    engine::Json Save() const;
    // An integer field of the save; nullopt when the field is missing.
    std::optional<int64_t> SavedInt(std::string_view field) const;

private:
    std::filesystem::path path_;
};

struct RoadOptions {
    engine::DateTime now{2024, 3, 12, 10, 0, 0};  // a Tuesday morning
    std::string adsMode = "all=no_fill";          // the simulated ads ("banner=fill", ...)
    std::string adsSetting;                       // ads settings overrides, as --ads-setting
    uint64_t seed = 1;
};

// What the audio device was asked to play.
struct AudioLog {
    struct Voice {
        std::string clip;
        bool loop = false;
        bool playing = true;
    };
    std::vector<Voice> started;
    // Looping voices (the music) that play now.
    std::vector<std::string> LoopsPlaying() const;
    // Every clip started, in order.
    std::vector<std::string> Clips() const;
};

class RoadGame {
public:
    RoadGame(const std::filesystem::path& dataDir, RoadOptions options = {});
    // Quits as the executable does: the settings are flushed, the engine shuts down.
    ~RoadGame();
    RoadGame(const RoadGame&) = delete;
    RoadGame& operator=(const RoadGame&) = delete;

    bool Started() const { return started_; }

    void Step(int frames = 1);
    void StepSeconds(double seconds);
    // Steps until the condition holds; false when it did not within the time.
    bool StepUntil(const std::function<bool()>& condition, double maxSeconds = 30.0);

    std::string Scene() const;
    // Steps until this scene is active and has run a few frames.
    bool WaitForScene(std::string_view scene, double maxSeconds = 30.0);

    engine::ui::UiDump Screen() const;
    // The node of a path (or path suffix) on screen now; null when none.
    std::optional<engine::ui::UiDumpNode> Node(std::string_view path) const;
    // Steps until the node is on screen, a press at its centre would reach it, and it has
    // stopped moving (its pop-in is over).
    std::optional<engine::ui::UiDumpNode> WaitForControl(std::string_view path, double maxSeconds = 10.0);
    // Whether the control becomes pressable within the time (no failure when it does not).
    bool Shows(std::string_view path, double maxSeconds = 3.0);
    // Presses the close button of every panel that is open, topmost first, until none is left.
    void CloseOpenPanels(double maxSeconds = 10.0);
    // Presses the node at its centre as a finger would: down one frame, up the next. It must
    // be on screen and not covered; false (and a test failure) otherwise.
    bool Press(std::string_view path);
    // WaitForControl, then Press.
    bool PressWhenReady(std::string_view path, double maxSeconds = 10.0);
    // Two presses at the node's centre, the second while the first one's work is under way.
    bool DoubleTap(std::string_view path, int framesBetween = 3);
    void Tap(engine::Vec2 reference);
    void PressKey(engine::Key key);
    // Writes the screen as JSON beside the test's output, to look at when a test fails.
    void WriteScreen(const std::string& name) const;

    // Plays the battle on screen to its end with the level solver's shots, fired by a drag
    // and release on the board. False when a shot could not be fired or no end came.
    bool PlayBattle(double maxSeconds = 120.0);

    // From the main menu: presses the level's node on the map, then Play on its panel, waits
    // for the battle and presses the level's start tip away when the level has one.
    bool StartLevelFromMenu(int level);
    // Presses the Start of the level's tip once it shows; true at once for a level without one.
    bool DismissLevelTip(int level);
    // The map node of a level on screen now (its number's label); nullopt when not shown.
    std::optional<engine::ui::UiDumpNode> LevelNode(int level) const;

    const AudioLog& Audio() const { return *audio_; }

private:
    void Inject(engine::PointerPhase phase, engine::Vec2 reference);

    std::filesystem::path dataDir_;
    std::unique_ptr<engine::test::HeadlessEngine> engine_;
    std::shared_ptr<AudioLog> audio_;
    std::shared_ptr<std::vector<std::function<void()>>> pending_;
    bool started_ = false;
};

// Runs part of a road in a child process (the first run before a restart) and reports how
// it ended: an empty string when it exited cleanly with no failed check, else what went wrong.
std::string RunInChild(const std::function<void()>& body);

}  // namespace road
