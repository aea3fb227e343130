/*
 * Drives the whole game headless inside a test process: gestures are queued as closures, an
 * Input-phase hook runs one of them per frame, and Step ticks the engine so that they take effect.
 * The helpers that look for controls take a fresh UI dump, act on the centre of a node, and step
 * until a condition holds or a frame budget runs out. Sound goes to a recording backend that
 * shares its log with the test. The constructor's order matters: roots, seed, engine, screen size,
 * backend and hooks come first, then the game's set-up, then the loading scene.
 */
#include "tests/road/road_game.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "app/game_setup.h"
#include "app/options.h"
#include "battle/battle.h"
#include "battle/player_bubbles.h"
#include "battle/shooter.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/save.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/base/application.h"
#include "engine/base/file_util.h"
#include "engine/base/kv_store.h"
#include "engine/base/random.h"
#include "engine/base/resources.h"
#include "engine/base/time.h"
#include "engine/loop/engine.h"
#include "engine/loop/headless.h"
#include "engine/object/scene_manager.h"
#include "engine/object/templates.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_look.h"
#include "platform/http_client.h"
#include "shell/level/battle_panels.h"
#include "tools/level_solver/level_solver.h"
#include "tests/support/test_world.h"

namespace road {

namespace fs = std::filesystem;

namespace {

// The engine is built with this same step, so a budget in seconds turned into frames matches the
// time the game sees.
constexpr double kFrame = 1.0 / 60.0;

// Rounds up, so a positive duration costs at least one frame: 0.01 s is 0.6 of a frame and gives
// 1. Zero gives 0.
int Frames(double seconds) { return static_cast<int>(std::ceil(seconds / kFrame)); }

// Records what is played; a voice that does not loop ends after its clip's length.
class RecordingBackend final : public engine::AudioBackend {
public:
    // The backend is handed over to the audio system, while the test goes on reading the same log
    // through its own reference.
    explicit RecordingBackend(std::shared_ptr<AudioLog> log) : log_(std::move(log)) {}
    const char* Name() const override { return "road"; }
    bool Start(engine::AudioVoiceId voice, const std::shared_ptr<engine::AudioClip>& clip, bool loop,
               float volume) override {
        // A null clip is logged with an empty name instead of being skipped, so the index taken on
        // the next line always belongs to this voice.
        log_->started.push_back({clip ? clip->Name() : std::string(), loop, true});
        // A null clip that does not loop has no time left from the start, so the next Poll ends
        // it.
        voices_[voice] = {log_->started.size() - 1, loop, clip ? clip->Length() : 0.f};
        return true;
    }
    void Stop(engine::AudioVoiceId voice) override { End(voice); }
    // Pause and volume are ignored: a paused or muted loop still counts as playing in the log, and
    // the time of a paused one-shot runs on.
    void SetPaused(engine::AudioVoiceId, bool) override {}
    void SetVolume(engine::AudioVoiceId, float) override {}
    void SetGlobalPause(bool) override {}
    void Poll(float dt, std::vector<engine::AudioVoiceId>& finished) override {
        // The ended voices are gathered first because End erases from the map, which would break
        // the loop walking over it.
        std::vector<engine::AudioVoiceId> done;
        for (auto& [id, v] : voices_) {
            // A loop does not run out by itself; it ends through Stop.
            if (v.loop) continue;
            v.left -= dt;
            if (v.left <= 0.f) done.push_back(id);
        }
        for (engine::AudioVoiceId id : done) {
            End(id);
            finished.push_back(id);
        }
    }

private:
    struct Live {
        // An index, not a pointer: the log's vector may move its entries when it grows, but
        // entries are not removed, so the index stays right.
        size_t entry = 0;
        bool loop = false;
        float left = 0.f;
    };
    // Marks the log entry as silent but keeps it, so Clips still lists it. An unknown voice is
    // ignored, which covers a Stop that comes after Poll has already ended the voice.
    void End(engine::AudioVoiceId voice) {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        log_->started[it->second.entry].playing = false;
        voices_.erase(it);
    }
    std::shared_ptr<AudioLog> log_;
    std::map<engine::AudioVoiceId, Live> voices_;
};

}  // namespace

// Listed in the order they were started; a clip looping in two voices appears twice.
std::vector<std::string> AudioLog::LoopsPlaying() const {
    std::vector<std::string> out;
    for (const Voice& v : started) {
        if (v.loop && v.playing) out.push_back(v.clip);
    }
    return out;
}

std::vector<std::string> AudioLog::Clips() const {
    std::vector<std::string> out;
    for (const Voice& v : started) out.push_back(v.clip);
    return out;
}

DataFolder::DataFolder() {
    // The process id keeps apart tests that run at the same time, and this counter keeps apart the
    // folders of one process: the second folder of process 4321 is road_4321_1.
    static std::atomic<int> count{0};
    path_ = fs::temp_directory_path() /
            ("road_" + std::to_string(::getpid()) + "_" + std::to_string(count.fetch_add(1)));
    // Process ids are used again in time, so a folder left by a run that died may have this name;
    // its old save must not leak into the test.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

DataFolder::~DataFolder() {
    // The overload with an error code reports a failed removal instead of throwing, which a
    // destructor must not do. The folder then simply stays behind.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void DataFolder::WriteReturningPlayer(const ReturningPlayer& player) const {
    Common::Save save;
    save.curLevelId = player.level;
    save.coin = player.coins;
    save.health = player.health;
    // Levels below the current one are won: level 5 writes entries for 1 to 4, and level 1 writes
    // none.
    for (int id = 1; id < player.level; ++id) {
        Common::LevelData won;
        won.levelId = id;
        won.starCount = player.starsEach;
        save.levelData.push_back(won);
    }
    EXPECT_TRUE(engine::WriteFileAtomic(path_ / "Save.json", engine::JsonDump(engine::JsonFromFields(save))));
    engine::Json values = engine::Json::object();
    // Each stored value carries its type beside it, in the form the settings file holds.
    auto put = [&values](const std::string& key, int value) { values[key] = {{"type", "int"}, {"value", value}}; };
    put("init", 1);
    put("musicOn", 1);
    put("soundOn", 1);
    // Written after the defaults above, so a test can override them: {"musicOn", 0} replaces the
    // 1. A text with the same key would in turn replace the integer.
    for (const auto& [key, value] : player.settings) put(key, value);
    for (const auto& [key, value] : player.texts) values[key] = {{"type", "string"}, {"value", value}};
    engine::Json settings = {{"format", 1}, {"values", values}};
    EXPECT_TRUE(engine::WriteFileAtomic(path_ / "settings.json", engine::JsonDump(settings)));
}

// Reads the disk on each call, so it shows what the game has saved so far, not what it holds in
// memory.
engine::Json DataFolder::Save() const {
    std::optional<std::string> text = engine::ReadFile(path_ / "Save.json");
    if (!text) return nullptr;
    std::optional<engine::Json> json = engine::JsonParse(*text, "Save.json");
    return json ? *json : engine::Json(nullptr);
}

std::optional<int64_t> DataFolder::SavedInt(std::string_view field) const {
    engine::Json save = Save();
    if (!save.is_object()) return std::nullopt;
    auto it = save.find(std::string(field));
    // The field must be stored as an integer; 12.5 or "12" gives nullopt just as a missing field
    // does.
    if (it == save.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int64_t>();
}

// An early return leaves started_ false. Step then does nothing, so later waits use up their loops
// without ticking and report a failure, instead of running a game that is half set up.
RoadGame::RoadGame(const fs::path& dataDir, RoadOptions options)
    : dataDir_(dataDir),
      audio_(std::make_shared<AudioLog>()),
      pending_(std::make_shared<std::vector<std::function<void()>>>()) {
    // The game keeps state in globals for the life of the process; a second game would start
    // from what the first one left.
    static int gamesInProcess = 0;
    // The count does not go down when a game is destroyed, so even games one after another are
    // refused. A forked child counts in its own copy, which is why RunInChild works as long as the
    // parent has not made a game before the fork.
    if (++gamesInProcess > 1) {
        ADD_FAILURE() << "one road game per process: run each road test alone (ctest does, or --gtest_filter)";
        return;
    }
    engine::Resources::SetRoot(fs::path(BUBBLE_SOURCE_DIR) / "resources");
    engine::Application::SetDataPath(dataDir_);
    engine::Random::Seed(options.seed);
    engine_ = std::make_unique<engine::test::HeadlessEngine>(kFrame);
    // Camera and canvas get the same size because points from both go through the same pointer
    // input: button centres from the UI dump, and aim points from the camera.
    engine::Camera::SetScreenSize({1080.f, 1920.f});
    engine::Canvas::SetScreenSize({1080.f, 1920.f});
    engine::Input::Reset();
    // Installed before the game is set up, so sounds started during set-up are logged as well.
    engine::Audio::SetBackend(std::make_unique<RecordingBackend>(audio_));

    // The wall clock starts at the given moment and runs on with the frames, as --now does.
    engine::WallClock::SetOverride(options.now);
    // The hook remembers the time of its last run and passes on the difference alone, so sixty
    // ticks move the wall clock by one second. It uses unscaled time, so a changed time scale does
    // not slow the clock.
    engine::Engine::AddHook(engine::FramePhase::Input, [last = engine::Time::UnscaledTime()]() mutable {
        const double time = engine::Time::UnscaledTime();
        if (time > last) engine::WallClock::Advance(engine::TimeSpan::FromSeconds(time - last));
        last = time;
    });
    // The finger's events of this frame, after the edges were cleared, as SDL's would come.
    engine::Engine::AddHook(engine::FramePhase::Input, [pending = pending_] {
        // One entry per frame, so a press and its release fall in different frames.
        if (pending->empty()) return;
        // The entry is moved out and erased before it runs, so it may itself add to the queue. An
        // empty function is a frame of waiting, which DoubleTap uses.
        std::function<void()> next = std::move(pending->front());
        pending->erase(pending->begin());
        if (next) next();
    });
    engine::Engine::AddHook(engine::FramePhase::PostUpdate, [] { engine::Audio::Update(); });

    app::Options o;
    o.headless = true;
    o.dataDir = dataDir_.string();
    o.adsMode = options.adsMode;
    o.adsSetting = options.adsSetting;
    o.seed = options.seed;
    std::string error;
    const std::string scene = app::SetUpGame(o, error);
    EXPECT_EQ(error, "") << "the game did not set up";
    EXPECT_EQ(scene, "Login");
    // The EXPECT checks above record a failure but do not stop, so the same conditions are tested
    // again before the scene is loaded.
    if (!error.empty() || scene != "Login") return;
    started_ = engine::SceneManager::LoadSceneNow(scene);
    EXPECT_TRUE(started_) << "the loading scene did not load";
}

// The order counts: quit is raised while the engine still exists, and the settings are saved after
// the engine is gone, so values written while it is torn down are stored too.
RoadGame::~RoadGame() {
    // The executable's end of a run.
    engine::Application::RaiseQuit();
    platform::HttpClient::Instance().Shutdown();
    engine_.reset();
    engine::KeyValueStore::Save();
    engine::Audio::Shutdown();
    // What one game leaves in the process, for a game after it.
    test_world::TestWorld::Reset();
    engine::ui::ClearLookCache();
}

void RoadGame::Step(int frames) {
    if (!started_) return;
    for (int i = 0; i < frames; ++i) engine::Engine::Tick();
}

void RoadGame::StepSeconds(double seconds) { Step(Frames(seconds)); }

// The condition is tested before each step and once more after the last, so one that already holds
// costs no frame, and a budget of 2 frames tests it up to three times.
bool RoadGame::StepUntil(const std::function<bool()>& condition, double maxSeconds) {
    const int frames = Frames(maxSeconds);
    for (int i = 0; i < frames; ++i) {
        if (condition()) return true;
        Step();
    }
    return condition();
}

std::string RoadGame::Scene() const { return engine::SceneManager::ActiveSceneName(); }

bool RoadGame::WaitForScene(std::string_view scene, double maxSeconds) {
    const bool reached = StepUntil([&] { return Scene() == scene; }, maxSeconds);
    EXPECT_TRUE(reached) << "the game never reached the " << scene << " scene; it is in " << Scene();
    // A scene that has just become active gets a few frames to build its screen before the caller
    // looks at it.
    if (reached) Step(3);
    return reached;
}

engine::ui::UiDump RoadGame::Screen() const { return engine::ui::DumpUi(); }

// Returns a copy because Find points into the dump, which ends with this call.
std::optional<engine::ui::UiDumpNode> RoadGame::Node(std::string_view path) const {
    engine::ui::UiDump dump = Screen();
    const engine::ui::UiDumpNode* node = dump.Find(path);
    if (!node) return std::nullopt;
    return *node;
}

namespace {

// Steps until the control is on screen, uncovered, interactable and still for a few frames.
bool UntilPressable(RoadGame& game, std::string_view path, double maxSeconds,
                    std::optional<engine::ui::UiDumpNode>& last) {
    // Counts the frames in a row with an unchanged rectangle. The first sighting gives 0, so the
    // control must be seen at the same place in four dumps running; moving or vanishing starts the
    // count again.
    int still = 0;
    return game.StepUntil(
        [&] {
            std::optional<engine::ui::UiDumpNode> now = game.Node(path);
            const bool steady = now && last && now->rect == last->rect;
            still = steady ? still + 1 : 0;
            // Kept in the caller's variable, so that after a time-out WaitForControl can say what
            // the last look showed.
            last = now;
            // Cover and interactability are judged in the current frame alone, while stillness
            // also builds up under a cover. A control at rest is thus pressable as soon as its
            // cover goes.
            return now && !now->covered && now->interactable && still >= 3;
        },
        maxSeconds);
}

}  // namespace

bool RoadGame::Shows(std::string_view path, double maxSeconds) {
    std::optional<engine::ui::UiDumpNode> last;
    return UntilPressable(*this, path, maxSeconds, last);
}

void RoadGame::CloseOpenPanels(double maxSeconds) {
    const int frames = Frames(maxSeconds);
    // Thirty looks in a row without a close button, half a second, end the loop. The wait catches
    // a panel that opens shortly after another one has closed.
    int quiet = 0;
    // A pass that taps runs 32 frames but counts once, so maxSeconds bounds the number of passes
    // and not the game time.
    for (int i = 0; i < frames && quiet < 30; ++i) {
        engine::ui::UiDump dump = Screen();
        const engine::ui::UiDumpNode* close = nullptr;
        // Goes from the end of the dump, so closing the topmost panel first rests on the dump
        // listing upper nodes later.
        for (auto it = dump.nodes.rbegin(); it != dump.nodes.rend(); ++it) {
            if (it->control && it->interactable && !it->covered && it->path.ends_with("/Close")) {
                close = &*it;
                break;
            }
        }
        if (!close) {
            ++quiet;
            Step();
            continue;
        }
        quiet = 0;
        Tap(close->Center());
        // Gives the panel time to go away, so that the next pass does not find and tap the same
        // button again.
        Step(30);
    }
}

std::optional<engine::ui::UiDumpNode> RoadGame::WaitForControl(std::string_view path, double maxSeconds) {
    std::optional<engine::ui::UiDumpNode> last;
    // After a time-out, last holds the final sighting, from which the message below picks its
    // reason.
    const bool ready = UntilPressable(*this, path, maxSeconds, last);
    if (!ready) {
        WriteScreen("wait_" + std::string(path));
        ADD_FAILURE() << "\"" << path << "\" never became pressable"
                      << (last ? (last->covered ? " (covered by " + last->coveredBy + ")" : std::string(" (moving)"))
                               : std::string(" (not on screen)"))
                      << " in the " << Scene() << " scene";
        return std::nullopt;
    }
    return last;
}

// Only queues the event; nothing reaches the game until frames are stepped.
void RoadGame::Inject(engine::PointerPhase phase, engine::Vec2 reference) {
    pending_->push_back([phase, reference] { engine::Input::InjectPointer(phase, reference); });
}

void RoadGame::Tap(engine::Vec2 reference) {
    Inject(engine::PointerPhase::Down, reference);
    Inject(engine::PointerPhase::Up, reference);
    // Must match the number of events queued above. A leftover event would run at the start of the
    // next gesture.
    Step(2);
}

// Takes one look and does not wait, so a control that is still sliding in may be missed;
// PressWhenReady is for those. It does not ask whether the node is interactable.
bool RoadGame::Press(std::string_view path) {
    std::optional<engine::ui::UiDumpNode> node = Node(path);
    if (!node) {
        WriteScreen("press_" + std::string(path));
        ADD_FAILURE() << "no \"" << path << "\" on screen in the " << Scene() << " scene";
        return false;
    }
    if (node->covered) {
        WriteScreen("press_" + std::string(path));
        ADD_FAILURE() << "\"" << node->path << "\" is covered by " << node->coveredBy;
        return false;
    }
    Tap(node->Center());
    return true;
}

bool RoadGame::PressWhenReady(std::string_view path, double maxSeconds) {
    // The node found is not needed: Press looks again, and no frame passes between the two.
    if (!WaitForControl(path, maxSeconds)) return false;
    return Press(path);
}

bool RoadGame::DoubleTap(std::string_view path, int framesBetween) {
    std::optional<engine::ui::UiDumpNode> node = Node(path);
    if (!node || node->covered) {
        ADD_FAILURE() << "\"" << path << "\" cannot be tapped";
        return false;
    }
    // Taken once before the first tap, so the second lands on the same spot even if the first
    // moved the button or opened something over it.
    const engine::Vec2 at = node->Center();
    Inject(engine::PointerPhase::Down, at);
    Inject(engine::PointerPhase::Up, at);
    // Empty entries keep the finger off for that many frames. With the default 3 the queue holds
    // down, up, three waits, down and up: seven entries for the 4 + 3 frames stepped below.
    for (int i = 0; i < framesBetween; ++i) pending_->push_back({});
    Inject(engine::PointerPhase::Down, at);
    Inject(engine::PointerPhase::Up, at);
    Step(4 + framesBetween);
    return true;
}

void RoadGame::PressKey(engine::Key key) {
    pending_->push_back([key] { engine::Input::InjectKey(key, true); });
    pending_->push_back([key] { engine::Input::InjectKey(key, false); });
    Step(2);
}

void RoadGame::WriteScreen(const std::string& name) const {
    std::string file = "road_" + name + ".json";
    // Names are often built from UI paths, whose slashes would point to folders that do not exist:
    // press_Bars/Top/Coins becomes road_press_Bars_Top_Coins.json.
    for (char& c : file) {
        if (c == '/') c = '_';
    }
    const fs::path out = fs::temp_directory_path() / file;
    if (engine::ui::WriteUiDump(out)) std::fprintf(stderr, "[road] the screen is in %s\n", out.c_str());
}

bool RoadGame::PlayBattle(double maxSeconds) {
    // Counts either ending, so true means that the battle ended, not that it was won. A caller
    // that needs a win must look for the win panel afterwards.
    int ends = 0;
    const engine::ListenerId win =
        Common::EventCenter::AddEventListener<WinPanel::LevelWinResult>(
            Common::EventType::LevelWin, [&ends](const WinPanel::LevelWinResult&) { ++ends; });
    const engine::ListenerId lost =
        Common::EventCenter::AddEventListener(Common::EventType::LevelContinue, [&ends] { ++ends; });
    // The listeners hold a reference to the local counter, so each way out of this function must
    // remove them first.
    auto done = [&] {
        Common::EventCenter::RemoveListener(Common::EventType::LevelWin, win);
        Common::EventCenter::RemoveListener(Common::EventType::LevelContinue, lost);
    };
    int framesLeft = Frames(maxSeconds);
    // Fetched anew after stepping, because the battle may go away in any frame.
    auto battle = [] { return Common::Global::Object::battle.Get(); };
    while (ends == 0 && framesLeft > 0) {
        Battle::Battle* b = battle();
        if (!b) {
            ADD_FAILURE() << "no battle on screen";
            done();
            return false;
        }
        if (!tools::ReadyToShoot(*b)) {
            Step();
            --framesLeft;
            continue;
        }
        std::optional<tools::ShotChoice> choice = tools::ChooseShot(*b);
        Battle::PlayerBubbles* launcher = b->playerBubbles.Get();
        Battle::Shooter* shooter = b->shooter.Get();
        if (!choice) {
            ADD_FAILURE() << "no aim reaches the board";
            done();
            return false;
        }
        if (choice->swap) {
            // The launcher swaps its two bubbles on a tap of its button.
            if (!Press("SwapButton")) {
                done();
                return false;
            }
            // The two frames Press has stepped. The wait below is not charged to the budget.
            framesLeft -= 2;
            StepUntil([&] { return battle() && tools::ReadyToShoot(*battle()); }, 2.0);
            // Back to the loop's head, which reports a battle that is gone or waits on and then
            // chooses a new shot.
            if (!battle() || !tools::ReadyToShoot(*battle())) continue;
            // Frames have passed since these were read, so they are read again before the aim is
            // worked out.
            b = battle();
            launcher = b->playerBubbles.Get();
            shooter = b->shooter.Get();
        }
        // A fired shot lowers this count, which is how the check after the release tells that it
        // left.
        const int before = launcher->CurrentBubbles();
        const float a = choice->angle * engine::kDeg2Rad;
        const engine::Vec3 from = shooter->firstBubblePos;
        // The aim is a point 1.6 world units from the first bubble along the chosen angle: at 90
        // degrees it lies straight above, at (x, y + 1.6). It is turned into screen coordinates
        // because pointer events use those.
        const engine::Vec2 aim = engine::Camera::Main()->WorldToScreenPoint(
            engine::Vec2{from.x + 1.6f * std::cos(a), from.y + 1.6f * std::sin(a)});
        // Press on the board, hold the aim a frame, release to fire.
        Inject(engine::PointerPhase::Down, aim);
        Inject(engine::PointerPhase::Move, aim);
        Inject(engine::PointerPhase::Up, aim);
        Step(3);
        framesLeft -= 3;
        // A count that has not dropped gets two more frames before it is called a failure. The
        // battle is looked up again each time, and a shot that ended the battle is not held to
        // this check.
        if (battle() && battle()->playerBubbles.Live() && battle()->playerBubbles->CurrentBubbles() >= before && ends == 0) {
            Step(2);
            framesLeft -= 2;
            if (battle() && battle()->playerBubbles.Live() && battle()->playerBubbles->CurrentBubbles() >= before &&
                ends == 0) {
                ADD_FAILURE() << "a shot did not fire";
                done();
                return false;
            }
        }
    }
    done();
    EXPECT_GT(ends, 0) << "the battle did not end in time";
    return ends > 0;
}

std::optional<engine::ui::UiDumpNode> RoadGame::LevelNode(int level) const {
    engine::ui::UiDump dump = Screen();
    const std::string number = std::to_string(level);
    for (const engine::ui::UiDumpNode& n : dump.nodes) {
        // The number alone is not enough, since other texts may read the same; the path limits the
        // match to labels on the map.
        if (n.text == number && n.path.find("/Levels/Level") != std::string::npos && n.path.ends_with("/Label"))
            return n;
    }
    return std::nullopt;
}

bool RoadGame::StartLevelFromMenu(int level) {
    std::optional<engine::ui::UiDumpNode> node;
    // The condition also stores the node, so after the wait it holds the last look, and the
    // message can tell a covered node from an absent one.
    StepUntil([&] { return (node = LevelNode(level)) && !node->covered; }, 5.0);
    if (!node || node->covered) {
        WriteScreen("level_" + std::to_string(level));
        ADD_FAILURE() << "level " << level << " cannot be pressed on the map"
                      << (node ? " (covered by " + node->coveredBy + ")" : std::string(" (not on screen)"));
        return false;
    }
    Tap(node->Center());
    // Early levels start plainly; later ones offer an ad start beside the plain one.
    const char* play = nullptr;
    StepUntil(
        [&] {
            // Both names are tried on each look, and if both can be pressed the second, Start, is
            // taken. The chosen pointer stays valid because it points to a string literal.
            for (const char* path : {"PlayPanel/Popup/Buttons/Plain", "PlayPanel/Popup/Buttons/Start"}) {
                std::optional<engine::ui::UiDumpNode> b = Node(path);
                if (b && !b->covered && b->interactable) play = path;
            }
            return play != nullptr;
        },
        5.0);
    if (!play) {
        WriteScreen("play_panel");
        ADD_FAILURE() << "the play panel of level " << level << " has no play button to press";
        return false;
    }
    // The search above did not ask for the button to be at rest, so this waits until the panel has
    // stopped moving.
    if (!PressWhenReady(play)) return false;
    // Without the battle scene the tip is not looked for, so one cause gives one failure.
    return WaitForScene("Battle", 20.0) && DismissLevelTip(level);
}

bool RoadGame::DismissLevelTip(int level) {
    const std::string tip = "NewbieGuide_Level" + std::to_string(level);
    // Asks the templates and not the screen, so a level without a tip does not sit through the
    // wait below and fail.
    if (!engine::Templates::Has(tip)) return true;
    return PressWhenReady(tip + "/Start", 15.0);
}

std::string RunInChild(const std::function<void()>& body) {
    // Text still in the buffers would be copied into the child and printed twice.
    std::fflush(nullptr);
    // The child works on a copy of the memory. What it changes in globals is lost to the parent;
    // files on disk and the exit status are what comes back.
    const pid_t pid = ::fork();
    if (pid < 0) return "cannot start a child process";
    if (pid == 0) {
        body();
        // An ASSERT in the body merely returns from it, so the result is read here. A check that
        // failed before the fork counts too, because the child inherits the test's state.
        const bool failed = ::testing::Test::HasFailure();
        // _exit does not flush the streams, so it is done by hand. It also skips the destructors
        // of the parent's objects, such as a DataFolder that the second run still needs.
        std::fflush(nullptr);
        ::_exit(failed ? 1 : 0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return "lost the child process";
    // A crash leaves no exit status, so the signal is reported before the status is looked at.
    if (WIFSIGNALED(status)) return "the child process died of signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status)) return "the child process did not exit";
    if (WEXITSTATUS(status) != 0) return "the first run failed (see its output above)";
    return "";
}

}  // namespace road
