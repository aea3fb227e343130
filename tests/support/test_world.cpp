/*
 * Joins the game's own registries with the engine's two tables into one ordered list that returns
 * the whole process to its start state between tests. Things that hold scene objects or threads
 * are let go first, then the engine's scene is cleared, then the game's remaining state, and the
 * engine's process-wide rest comes last. A TestWorld walks the list when the outermost world
 * starts and when it ends, using the same depth counter as EngineWorld. The dirtying steps and
 * checks in the rows play no part in a reset.
 */
#include "tests/support/test_world.h"

#include "ads/base_ads_manager.h"
#include "ads/firebase_track.h"
#include "ads/native/http_helper.h"
#include "ads/native/native_log.h"
#include "ads/native/oppo_native_ads_core.h"
#include "ads/native/oppo_native_ads_manager.h"
#include "ads/threaded_callback.h"
#include "battle/battle_animation.h"
#include "battle/bubble_matrix.h"
#include "core/event_center.h"
#include "core/global.h"
#include "core/save.h"
#include "core/services.h"
#include "platform/analytics.h"
#include "platform/desktop_java_classes.h"
#include "platform/java_bridge.h"
#include "platform/mediation_sdk.h"
#include "services/auth_manager.h"
#include "services/cloud_client.h"
#include "services/oppo_game_analytics_manager.h"
#include "services/rizor_ga.h"

namespace test_world {

namespace {

constexpr const char* kMark = "TestWorldDirty";

// A service only the world's test provides.
class WorldMark {
public:
    // Concrete on purpose: the services check calls Marked after the reset, when nothing is
    // provided, and expects the plain false of this base.
    virtual ~WorldMark() = default;
    virtual bool Marked() const { return false; }
};
// Differs from the base only in its answer, which is how the check tells a provided service from
// the fallback.
class ProvidedMark final : public WorldMark {
public:
    bool Marked() const override { return true; }
};

using G = Common::Global;

// Fields are put back one by one, so a new field in Global has to be added here or its value leaks
// from one test into the next.
void ResetGlobals() {
    G::Config::save = Common::Save{};
    // Progress that an earlier test had not yet written is dropped too, so that it cannot carry
    // over to the fresh save.
    Common::Save::ForgetUnwrittenProgress();
    G::abSwitches = Common::AbSwitches{};
    G::BattleData::GameMode = Common::GameMode::Normal;
    G::BattleData::levelId = 0;
    G::BattleData::freeBomb = false;
    G::BattleData::twoRocket = false;
    G::BattleData::addSlot = false;
    G::BattleData::addBall = false;
    G::BattleData::dateInfo = engine::DateTime::MinValue();
    G::BattleData::isWowchallenge = false;
    G::BattleData::isPenguinComeHome = false;
    G::BattleResult::starCount = 0;
    G::BattleResult::levelId = 0;
    G::BattleResult::isPlayAmi = false;
    G::BattleResult::isChallenge = false;
    // This id starts at -1, unlike the level ids above, which start at 0.
    G::Misc::firstHarvestFlowerId = -1;
    G::Misc::showPlaypanel = false;
    G::Misc::isPlantLevel = false;
    G::Misc::playPlantAnim = false;
    // The scene rows have run by now, so these references point at objects that are gone; they are
    // emptied for the next test.
    G::Object::main = {};
    G::Object::battle = {};
    G::Object::prefabMap = {};
    G::Object::ami = {};
    G::Object::audioManager = {};
}

// Touches a sample of six fields. GlobalsAtDefault reads the same six, so the two functions must
// change together.
void DirtyGlobals() {
    G::Config::save.curLevelId = 77;
    G::abSwitches.abActivity = 1;
    G::BattleData::levelId = 9;
    G::BattleData::isWowchallenge = true;
    G::BattleResult::isPlayAmi = true;
    G::Misc::showPlaypanel = true;
}

// Passing proves only the sampled fields. The current level is compared with a freshly built Save,
// so a new default there needs no edit here.
bool GlobalsAtDefault() {
    return G::Config::save.curLevelId == Common::Save{}.curLevelId && G::abSwitches.abActivity == 0 &&
           G::BattleData::levelId == 0 && !G::BattleData::isWowchallenge && !G::BattleResult::isPlayAmi &&
           !G::Misc::showPlaypanel;
}

// Owners of scene objects, SDK threads or listeners on scene objects: before the scene goes.
const Registries& BeforeScene() {
    // The Java thread row only waits. It has to come before the java bridge row of the later
    // table, which resets what that posted work may still use.
    static const Registries registries{
        {"mediation sdk", [] { platform::MediationSdk::Reset(); },
         [] { platform::MediationSdk::SetHasUserConsent(true); },
         [] { return !platform::MediationSdk::HasUserConsent() && !platform::MediationSdk::IsInitialized(); }},
        // Work posted to the Java thread lands before its classes go.
        {"java thread", [] { platform::JavaBridge::WaitJavaThreadIdle(); }},
        {"game analytics", [] { OppoGameAnalyticsManager::ResetForTests(); }},
        {"sign-in", [] { AuthManager::ResetForTests(); }, [] { AuthManager::SetAuthState(true); },
         [] { return !AuthManager::AuthState() && AuthManager::CurrentState() == AuthManager::State::SignedOut; }},
    };
    return registries;
}

// These stay intact while the scene is destroyed, so a destroy hook that removes a listener or
// calls a service still finds it. Globals go last, after every row that might still read or write
// them.
const Registries& AfterScene() {
    static const Registries registries{
        {"ad manager", [] { BaseAdsManager::ResetForTests(); }, [] { BaseAdsManager::INTER_ADS = 1.f; },
         [] { return BaseAdsManager::INTER_ADS == 30.f; }},
        {"ad callback queues",
         [] {
             // The two queues are separate stores, so each is cleared, filled and counted by
             // itself.
             ThreadedCallback::Clear();
             ThreadedCallbackManager::Clear();
         },
         [] {
             ThreadedCallback::AddCallback([] {});
             ThreadedCallbackManager::AddCallback([] {});
         },
         [] { return ThreadedCallback::PendingCount() == 0 && ThreadedCallbackManager::PendingCount() == 0; }},
        {"ad revenue", [] { FirebaseTrack::ResetForTests(); },
         [] {
             platform::MediationAdInfo info;
             info.adFormat = "INTER";
             // The check looks for a total of 0. An amount that reached the sending limit would
             // start the total over and pass the check without any reset.
             info.revenue = 0.001;  // under the total that is sent and started over
             FirebaseTrack::OnAdRevenuePaidEvent(kMark, info);
         },
         [] { return FirebaseTrack::TotalAdRevenue() == 0.f; }},
        {"ads setting", [] { Rizor::RizorAdsBase::SetSetting(std::nullopt); },
         [] {
             Rizor::AdsInfoSetting setting;
             setting.bannerId = kMark;
             Rizor::RizorAdsBase::SetSetting(setting);
         },
         [] {
             // With no setting given there may be none to read, so a null pointer counts as
             // default, as does a setting with another banner id.
             const Rizor::AdsInfoSetting* setting = Rizor::RizorAdsBase::Setting();
             return !setting || setting->bannerId != kMark;
         }},
        {"native ads",
         [] {
             // The settings and the echo address are put back explicitly beside the two Reset
             // calls, and the dirtying step moves both of them along with the init flag.
             OppoAds::OppoNativeAdsManager::Instance().Reset();
             OppoAds::OppoNativeAdsCore& core = OppoAds::OppoNativeAdsCore::Instance();
             core.Reset();
             core.settings = {};
             OppoAds::NetWorkTool::echoAddress.clear();
         },
         [] {
             OppoAds::OppoNativeAdsCore::Instance().isInit = true;
             OppoAds::OppoNativeAdsCore::Instance().settings.requestTimeoutMs = 1;
             OppoAds::NetWorkTool::echoAddress = kMark;
         },
         [] {
             const OppoAds::OppoNativeAdsCore& core = OppoAds::OppoNativeAdsCore::Instance();
             // The timeout is compared with that of a newly built settings object instead of a
             // number, so it follows the default.
             return !core.isInit && core.settings.requestTimeoutMs == OppoAds::NativeAdsSettings{}.requestTimeoutMs &&
                    OppoAds::NetWorkTool::echoAddress.empty();
         }},
        {"native ads log", [] { OppoAds::LogManager::ResetForTests(); },
         [] { OppoAds::DovLog::dovLog = [](std::string_view) {}; },
         [] { return !OppoAds::DovLog::dovLog; }},
        {"java bridge",
         [] {
             // Recorded call failures are cleared by a separate function, in addition to the
             // bridge's own reset.
             platform::JavaBridge::Reset();
             platform::ClearJavaCallFailures();
         },
         [] {
             // The classes are registered before the call that may need them. The result is
             // ignored: the call is made to leave an entry in the log that the check reads.
             platform::RegisterDesktopJavaClasses();
             platform::JavaBridge::CurrentActivity();
         },
         [] { return platform::JavaBridge::Calls().empty(); }},
        // The wrapper keeps no reading of its own to check.
        {"analytics run",
         [] {
             // Reachability is set explicitly after the run is reset, so a network state chosen by
             // one test does not reach the next.
             RizorGA::ResetRun();
             RizorGA::SetReachability(RizorGA::Reachability::LocalNetwork);
         }},
        {"analytics events", [] { platform::Analytics::Clear(); }, [] { platform::Analytics::LogEvent(kMark); },
         [] { return platform::Analytics::Events().empty(); }},
        {"cloud client", [] { CloudClient::ResetSettings(); },
         [] { CloudClient::SetTimeout(std::chrono::milliseconds(1)); },
         [] { return CloudClient::Timeout() == CloudClient::kDefaultTimeout; }},
        {"bubble matrix", [] { Battle::BubbleMatrix::Instance().Clear(); },
         [] { Battle::BubbleMatrix::Instance().InitBubbleSlot(1.f, 1.f); },
         [] {
             // Bubble rows and slot rows are counted separately, and both must be 0 for the matrix
             // to count as empty.
             const Battle::BubbleMatrix& matrix = Battle::BubbleMatrix::Instance();
             return matrix.BubbleMatrixRow() == 0 && matrix.SlotRowCount() == 0;
         }},
        {"battle animations", [] { Battle::Animation::playingAnimCount = 0; },
         [] { Battle::Animation::playingAnimCount = 3; }, [] { return Battle::Animation::playingAnimCount == 0; }},
        {"event center", [] { Common::EventCenter::Clear(); },
         [] { Common::EventCenter::AddEventListener(Common::EventType::LevelWin, [] {}); },
         [] { return Common::EventCenter::ListenerCount(Common::EventType::LevelWin) == 0; }},
        // Last of the game's: what goes before may still reach a service on its way out.
        {"services", [] { Common::Services::ResetAll(); },
         [] { Common::Services::Provide<WorldMark, ProvidedMark>(); },
         [] { return !Common::Services::IsProvided<WorldMark>() && !Common::Services::Get<WorldMark>().Marked(); }},
        {"globals and save", ResetGlobals, DirtyGlobals, GlobalsAtDefault},
    };
    return registries;
}

}  // namespace

const Registries& All() {
    // Built once, on first use, by a lambda so that the finished list can be const. The rows are
    // copied, which costs little as they hold only pointers.
    static const Registries all = [] {
        Registries list;
        // This order is the teardown order of the whole process. Moving a part changes what is
        // still alive while the others are reset; the engine's scene must stay between the two
        // game tables.
        for (const Registries* part : {&BeforeScene(), &EngineScene(), &AfterScene(), &EngineProcess()})
            list.insert(list.end(), part->begin(), part->end());
        return list;
    }();
    return all;
}

// The depth counter is shared with EngineWorld, so a TestWorld opened inside one resets nothing,
// and the game's state stays as it was. Where that state matters, the TestWorld must be the
// outermost.
TestWorld::TestWorld() {
    if (WorldDepth::Enter()) Reset();
}

// A nested world ends without a reset, so the set-up of the fixture around it survives.
TestWorld::~TestWorld() {
    if (WorldDepth::Leave()) Reset();
}

// Works at any depth. StartRoadTest calls it in TearDown so that the settings store is closed and
// the data path is put back before its folder is deleted.
void TestWorld::Reset() { test_world::Reset(All()); }

}  // namespace test_world
