/*
 * Drives the banner's life between the core, the view and the game. Init starts the core and
 * registers letter handlers that pass load, display and click events to the listener lists. A
 * foreground load delivers its ad through SendNativeBanner, which sends it to the view and arms a
 * one-time impression handler; a show activates the banner and, after a delay, pushes the letter
 * meant for that handler. isLoaded links the two: a load sets it and a show uses it up.
 * generation_ lets work that was suspended across a Reset notice this and stop.
 */
#include "ads/native/oppo_native_ads_manager.h"

#include <typeinfo>

#include "ads/native/oppo_native_ads.h"
#include "ads/native/simple_mail.h"
#include "ads/native/text_encoding.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/object/templates.h"
#include "platform/analytics.h"
#include "platform/url_opener.h"

namespace OppoAds {

namespace {

using LoadLetter = SimpleMail<std::string, SpritePtr, AdsAction>;
using ActionMail = SimpleMail<AdsAction>;
using InfoMail = SimpleMail<std::string, OppoAdsInfoPtr>;
using ErrorMail = SimpleMail<std::string, OppoAdsErrorInfo, OppoAdsInfoPtr>;

const char* kImpTrackers = "impTrackers";

}  // namespace

// Reads native.link.clicktrackers for clicks and native.imptrackers for impressions. A missing
// level or a wrong type gives an empty list, so callers can loop over the result without checks.
// Entries that AnswerUrl refuses are left out.
std::vector<std::string> TrackerList(const JsonNodePtr& adm, bool clicks) {
    std::vector<std::string> out;
    if (!adm || !adm->is_object()) return out;
    const engine::Json* list = nullptr;
    auto native = adm->find("native");
    if (native == adm->end() || !native->is_object()) return out;
    if (clicks) {
        auto link = native->find("link");
        if (link == native->end() || !link->is_object()) return out;
        auto c = link->find("clicktrackers");
        if (c != link->end()) list = &*c;
    } else {
        auto i = native->find("imptrackers");
        if (i != native->end()) list = &*i;
    }
    if (!list || !list->is_array()) return out;
    size_t dropped = 0;
    for (const auto& entry : *list) {
        // Once the list is full the remaining entries are counted without being checked, so
        // dropped may include unusable addresses.
        if (out.size() == kMaxTrackers) {
            ++dropped;
            continue;
        }
        std::string url = AnswerUrl(entry);
        if (!url.empty()) out.push_back(std::move(url));
    }
    if (dropped > 0) {
        engine::Log::Warning(std::string(clicks ? "click" : "impression") + " trackers: " + std::to_string(dropped) +
                             " past the first " + std::to_string(kMaxTrackers) + " are dropped");
    }
    return out;
}

// The requests run one after another, and one without an answer is logged as empty and does not
// stop the rest. The arguments are taken by value because the task may be detached and resume
// after the caller's own strings are gone.
engine::Task<> FireTrackers(std::vector<std::string> trackers, std::string resultPrefix, std::string urlSeparator) {
    for (const auto& tracker : trackers) {
        auto answer = co_await HttpHelper::Instance().GetString(tracker);
        DovLog::Log(resultPrefix + LogExcerpt(answer.value_or("")) + urlSeparator + tracker);
    }
}

OppoNativeAdsManager& OppoNativeAdsManager::Instance() {
    static OppoNativeAdsManager manager;
    return manager;
}

void OppoNativeAdsManager::Reset() {
    InfoMail::Instance().Remove("OnNativeAdsLoaded");
    ErrorMail::Instance().Remove("OnNativeAdsLoadFailed");
    InfoMail::Instance().Remove("OnNativeAdsDisplayed");
    ErrorMail::Instance().Remove("OnNativeAdsDisplayFailed");
    InfoMail::Instance().Remove("OnNativeAdsClicked");
    ActionMail::Instance().Remove(kImpTrackers);
    // The number has to outlive the assignment, which would otherwise set it back to its initial
    // value. With 3 before the reset it is 4 afterwards, so a task that captured 3 can be
    // recognised as stale.
    const uint64_t next = generation_ + 1;
    *this = OppoNativeAdsManager();
    generation_ = next;
}

engine::Task<bool> OppoNativeAdsManager::Init() {
    const uint64_t generation = generation_;
    const bool ready = co_await OppoNativeAdsCore::Instance().Init();
    if (!ready || Stale(generation)) co_return false;
    // banner_ is the callback given to the core for a foreground load. It checks the generation
    // itself because it runs inside the core's task, before this class gets control back.
    banner_ = [this, generation](const std::string& title, SpritePtr sprite, const std::string& url, JsonNodePtr adm) {
        if (!Stale(generation)) SendNativeBanner(title, std::move(sprite), url, std::move(adm));
    };
    InfoMail::Instance().Register("OnNativeAdsLoaded",
                                  [this](std::string text, OppoAdsInfoPtr info) { onNativeAdsLoaded.Invoke(text, info); });
    ErrorMail::Instance().Register("OnNativeAdsLoadFailed", [this, generation](std::string text, OppoAdsErrorInfo error,
                                                                   OppoAdsInfoPtr info) {
        // A failure letter reaches the listeners only after kEventDelayMs, while the loaded,
        // displayed and clicked letters are passed on at once. The values are captured by copy
        // since the handler has returned by the time they are used.
        engine::Async([this, generation, text, error, info]() -> engine::Task<> {
            co_await engine::Delay(kEventDelayMs);
            if (!Stale(generation)) onNativeAdsLoadFailed.Invoke(text, error, info);
        }).Forget();
    });
    InfoMail::Instance().Register("OnNativeAdsDisplayed",
                                  [this](std::string text, OppoAdsInfoPtr info) { onNativeAdsDisplayed.Invoke(text, info); });
    ErrorMail::Instance().Register("OnNativeAdsDisplayFailed", [this, generation](std::string text, OppoAdsErrorInfo error,
                                                                      OppoAdsInfoPtr info) {
        engine::Async([this, generation, text, error, info]() -> engine::Task<> {
            co_await engine::Delay(kEventDelayMs);
            if (!Stale(generation)) onNativeAdsDisplayFailed.Invoke(text, error, info);
        }).Forget();
    });
    InfoMail::Instance().Register("OnNativeAdsClicked",
                                  [this](std::string text, OppoAdsInfoPtr info) { onNativeAdsClicked.Invoke(text, info); });
    initialised_ = true;
    co_return true;
}

bool OppoNativeAdsManager::BannerVisible() const {
    auto* object = nativeAds.Get();
    if (!object || object->IsMarkedForDestroy() || !object->IsActiveInHierarchy()) return false;
    auto* view = object->GetComponent<OppoNativeAds>();
    return view && !view->unableShow;
}

engine::Task<bool> OppoNativeAdsManager::LoadNativeAds_() {
    const uint64_t generation = generation_;
    // Cleared before the first wait, so a show during the load does not take the previous ad as
    // ready.
    isLoaded = false;
    if (!nativeAds.Live()) {
        engine::Log::Error("Oppo native Ads not generated");
        co_return false;
    }
    ActionMail::Instance().Remove(kImpTrackers);
    const bool loaded = co_await OppoNativeAdsCore::Instance().LoadNativeAdsData(banner_, 0, false);
    if (!loaded || Stale(generation)) co_return false;
    isLoaded = true;
    // The banner is tested again because it may have been destroyed during the download. When it
    // is already on screen the result, and so the loaded letter, waits for the delay.
    if (nativeAds.Live() && nativeAds->IsActiveInHierarchy()) co_await engine::Delay(kEventDelayMs);
    co_return true;
}

engine::Task<> OppoNativeAdsManager::LoadNativeAds() {
    const uint64_t generation = generation_;
    const bool ok = co_await LoadNativeAds_();
    if (Stale(generation)) co_return;
    if (ok) SimpleSendBox<std::string, OppoAdsInfoPtr>::Instance().Push("OnNativeAdsLoaded", "Ads Loaded", nullptr);
    else SimpleSendBox<std::string, OppoAdsErrorInfo, OppoAdsInfoPtr>::Instance().Push("OnNativeAdsLoadFailed", "Ads Loaded Failed", {}, nullptr);
}

// Unlike LoadNativeAds_ this does not clear isLoaded at the start, so an ad that is already loaded
// can still be shown. The result lands in data and reaches the view only through
// ShowNativeAds(data).
engine::Task<bool> OppoNativeAdsManager::ProLoadNativeAds_(std::shared_ptr<AdsData> data) {
    const uint64_t generation = generation_;
    if (!nativeAds.Live()) {
        engine::Log::Error("Oppo native Ads not generated");
        co_return false;
    }
    // The ad on screen keeps its impression handler: a preload sends nothing to the view.
    const bool loaded = co_await OppoNativeAdsCore::Instance().ProLoadNativeAdsData(data, 0);
    if (!loaded || Stale(generation)) co_return false;
    isLoaded = true;
    if (nativeAds.Live() && nativeAds->IsActiveInHierarchy()) co_await engine::Delay(kEventDelayMs);
    co_return true;
}

engine::Task<> OppoNativeAdsManager::ProLoadNativeAds(std::shared_ptr<AdsData> data, int delay) {
    (void)delay;
    const uint64_t generation = generation_;
    const bool ok = co_await ProLoadNativeAds_(std::move(data));
    if (Stale(generation)) co_return;
    if (ok) SimpleSendBox<std::string, OppoAdsInfoPtr>::Instance().Push("OnNativeAdsLoaded", "Ads Loaded", nullptr);
    else SimpleSendBox<std::string, OppoAdsErrorInfo, OppoAdsInfoPtr>::Instance().Push("OnNativeAdsLoadFailed", "Ads Loaded Failed", {}, nullptr);
}

// Reports to the listeners directly, without the letter and its delay.
void OppoNativeAdsManager::DisplayFailed(const std::string& why) {
    DovLog::LogError(why);
    onNativeAdsDisplayFailed.Invoke("Ads Display Failed", OppoAdsErrorInfo(why), nullptr);
}

engine::Task<bool> OppoNativeAdsManager::ShowNativeAds(std::shared_ptr<AdsData> data) {
    // oldAdFlag remembers the flag of the last ad taken. With both at 1 the call ends here; after
    // a preload raises data->flag to 2 it goes on.
    if (!data || oldAdFlag == data->flag) co_return false;
    // The ad is handed to the view before anything is checked, and is used up by it: a show
    // that fails after this point does not offer the same ad again. The previous ad's
    // impression handler goes first, so the new ad registers its own.
    oldAdFlag = data->flag;
    ActionMail::Instance().Remove(kImpTrackers);
    SendNativeBanner(data->title, data->sprite, data->url, data->adm);
    engine::Log::Info("Show Native Ads");
    if (!nativeAds.Live()) {
        DisplayFailed("Oppo native ads not generated");
        co_return false;
    }
    engine::Log::Info("Show Native Ads1");
    if (!isLoaded) {
        // With nothing new loaded, a banner that is already active is no failure for the
        // listeners; only an inactive one is reported. The return value is false in both cases.
        if (!nativeAds->IsActiveSelf()) DisplayFailed("Oppo native ads is not Loaded");
        co_return false;
    }
    engine::Log::Info("Show Native Ads2");
    auto* view = nativeAds->GetComponent<OppoNativeAds>();
    // While HideBanner is in force the object stays off, yet the displayed event and the use of
    // isLoaded follow as usual.
    if (!view || !view->unableShow) nativeAds->SetActive(true);
    onNativeAdsDisplayed.Invoke("Ads Displayed", nullptr);
    isLoaded = false;
    const uint64_t generation = generation_;
    co_await engine::Delay(kEventDelayMs);
    if (Stale(generation)) co_return false;
    SimpleSendBox<AdsAction>::Instance().Push(kImpTrackers, AdsAction{});
    co_return true;
}

// Shows the ad that a foreground load has already put in the view, so nothing is sent to it here.
// This overload cannot wait, so a detached task pushes the delayed impression letter, with the
// generation captured at the time of the call.
void OppoNativeAdsManager::ShowNativeAds() {
    engine::Log::Info("Show Native Ads");
    if (!nativeAds.Live()) {
        DisplayFailed("Oppo native ads not generated");
        return;
    }
    engine::Log::Info("Show Native Ads1");
    if (!isLoaded) {
        if (!nativeAds->IsActiveSelf()) DisplayFailed("Oppo native ads is not Loaded");
        return;
    }
    engine::Log::Info("Show Native Ads2");
    auto* view = nativeAds->GetComponent<OppoNativeAds>();
    if (!view || !view->unableShow) nativeAds->SetActive(true);
    onNativeAdsDisplayed.Invoke("Ads Displayed", nullptr);
    isLoaded = false;
    engine::Async([this, generation = generation_]() -> engine::Task<> {
        co_await engine::Delay(kEventDelayMs);
        if (Stale(generation)) co_return;
        SimpleSendBox<AdsAction>::Instance().Push(kImpTrackers, AdsAction{});
    }).Forget();
}

// The callers remove the old kImpTrackers handler beforehand, since the new one is registered
// under the same name. Both closures hold their own reference to adm, so the trackers belong to
// this ad even after ss has moved on.
void OppoNativeAdsManager::SendNativeBanner(const std::string& title, SpritePtr sprite, const std::string& url,
                                            JsonNodePtr adm) {
    if (ss == adm) engine::Log::Info("Get repetition JsonNode");
    ss = adm;
    // The view stores this as its single click action. The page opens first and the trackers run
    // detached, so a slow tracker does not hold up the click.
    AdsAction click = [url, adm] {
        if (!url.empty()) platform::UrlOpener::Open(url);
        FireTrackers(TrackerList(adm, true), "clickTracker Result: ", "    Url:   ").Forget();
    };
    SimpleSendBox<std::string, SpritePtr, AdsAction>::Instance().Push("NativeAdsLoad", title, std::move(sprite),
                                                                       std::move(click));
    ActionMail::Instance().Register(kImpTrackers, [this, adm](AdsAction action) {
        // An impression counts only while the banner is on screen, and only once per ad.
        if (!BannerVisible()) {
            // The handler stays registered on this path, so a later letter can still count the
            // impression once the banner is visible.
            engine::Log::Info("impTrackers: the banner is hidden, no impression");
            return;
        }
        ActionMail::Instance().Remove(kImpTrackers);
        const auto native = adm && adm->is_object() && adm->contains("native") ? adm->at("native").dump() : std::string();
        DovLog::Log("getImpReackers:  " + LogExcerpt(native));
        // Trackers are requested in order, and the letter's action runs after the last one, or at
        // once when there are none.
        engine::Async([adm, action]() -> engine::Task<> {
            for (const auto& tracker : TrackerList(adm, false)) {
                DovLog::Log(" impTracker Url:   " + tracker);
                auto answer = co_await HttpHelper::Instance().GetString(tracker);
                DovLog::Log("impTracker result;" + LogExcerpt(answer.value_or("")) + "   Url:  " + tracker);
            }
            if (action) action();
        }).Forget();
    });
}

// Returns the living banner if there is one, so repeated calls create nothing new. Otherwise the
// template's first child must carry the OppoNativeAds view; null comes back when the template or
// that view is missing.
engine::GameObject* OppoNativeAdsManager::CreatNaticeAds(engine::GameObject* parent) {
    if (!nativeAds.Live()) {
        engine::GameObject* root = engine::Templates::Instantiate(kTemplate, parent);
        if (!root) return nullptr;
        engine::GameObject* banner = root->Children().empty() ? nullptr : root->Children().front().get();
        if (!banner || !banner->GetComponent<OppoNativeAds>()) {
            engine::Log::Error("Profabs/NativeAds: the first child has no OppoNativeAds view");
            return nullptr;
        }
        nativeAds = banner;
    }
    // One click letter per banner object, so a click is counted once.
    if (clickLetterSentFor_ != nativeAds->GetObjectId()) {
        clickLetterSentFor_ = nativeAds->GetObjectId();
        // The view adds this action to its lasting click listeners, so it stays across ads. It
        // logs the click and calls the click listeners directly with "1".
        SimpleSendBox<AdsAction>::Instance().Push("onNativeAdsClicked", AdsAction([this] {
            platform::Analytics::LogEvent("ad_click", {{"ad_format", "banner"},
                                                       {"ad_platform", std::string(OppoCommonProperty::sdkName)}});
            onNativeAdsClicked.Invoke("1", nullptr);
        }));
    }
    return nativeAds.Get();
}

// A rejected object leaves the current banner in place. The click letter comes from CreatNaticeAds
// only, which finds this object alive and sends the letter when called afterwards.
void OppoNativeAdsManager::SetCustomNativeAds(engine::GameObject* object) {
    if (!object || !object->GetComponent<OppoNativeAds>()) {
        engine::Log::Error("Set a invalid CustomNativeAds,Please check if this nativeAds have 'OppoNativeAds' component");
        return;
    }
    nativeAds = object;
}

engine::Task<bool> OppoNativeAdsManager::TestLoadLoaclData(std::string answer) {
    const uint64_t generation = generation_;
    if (answer.empty()) answer = engine::Resources::LoadText("TestJson/json").value_or("");
    engine::Log::Error(LogExcerpt(answer));
    if (!nativeAds.Live()) {
        engine::Log::Error("Oppo native Ads not generated");
        co_return false;
    }
    ActionMail::Instance().Remove(kImpTrackers);
    // banner_ is empty until Init has got the core ready, so a test without Init gets an
    // equivalent callback here.
    const bool ok = co_await OppoNativeAdsCore::Instance().TestOppoResponse(answer, banner_ ? banner_ : AdCallback(
        [this, generation](const std::string& t, SpritePtr s, const std::string& u, JsonNodePtr a) {
            if (!Stale(generation)) SendNativeBanner(t, std::move(s), u, std::move(a));
        }));
    if (!ok || Stale(generation)) co_return false;
    isLoaded = true;
    if (nativeAds.Live() && nativeAds->IsActiveInHierarchy()) {
        // On an active banner the ad counts as shown at once: the loaded mark is used up and the
        // impression letter follows after the delay, with an action that logs the event once the
        // trackers are done. On an inactive one isLoaded stays true for a later ShowNativeAds().
        isLoaded = false;
        co_await engine::Delay(kEventDelayMs);
        if (Stale(generation)) co_return false;
        SimpleSendBox<AdsAction>::Instance().Push(kImpTrackers, AdsAction([] {
            platform::Analytics::LogEvent("ad_impression", {{"ad_format", "banner"}, {"ad_platform", "OppoDirect"}});
        }));
    }
    co_return true;
}

engine::Task<> OppoNativeAdsManager::TestLoadLoacldata2(std::string answer) {
    const uint64_t generation = generation_;
    const bool ok = co_await TestLoadLoaclData(std::move(answer));
    if (Stale(generation)) co_return;
    if (ok) SimpleSendBox<std::string, OppoAdsInfoPtr>::Instance().Push("OnNativeAdsLoaded", "Ads Loaded", nullptr);
    else SimpleSendBox<std::string, OppoAdsErrorInfo, OppoAdsInfoPtr>::Instance().Push("OnNativeAdsLoadFailed", "Ads Loaded Failed", {}, nullptr);
}

int OppoNativeAdsManager::OnNativeAdsLoaded(std::function<void(std::string, OppoAdsInfoPtr)> handler) {
    return onNativeAdsLoaded.Add(std::move(handler));
}
int OppoNativeAdsManager::OnNativeAdsLoadFailed(std::function<void(std::string, OppoAdsErrorInfo, OppoAdsInfoPtr)> handler) {
    // The type name is read before the move, because a moved-from handler no longer has a reliable
    // target. An empty handler gives an empty name.
    const std::string name = handler ? handler.target_type().name() : "";
    const int id = onNativeAdsLoadFailed.Add(std::move(handler));
    engine::Log::Info("onNativeAdsLoadFailed Event:" + name);
    return id;
}
int OppoNativeAdsManager::OnNativeAdsDisplayed(std::function<void(std::string, OppoAdsInfoPtr)> handler) {
    return onNativeAdsDisplayed.Add(std::move(handler));
}
int OppoNativeAdsManager::OnNativeAdsDisplayFailed(
    std::function<void(std::string, OppoAdsErrorInfo, OppoAdsInfoPtr)> handler) {
    return onNativeAdsDisplayFailed.Add(std::move(handler));
}
int OppoNativeAdsManager::OnNativeAdsClicked(std::function<void(std::string, OppoAdsInfoPtr)> handler) {
    return onNativeAdsClicked.Add(std::move(handler));
}
// The id does not tell which list it came from, so it is offered to all five.
void OppoNativeAdsManager::RemoveHandler(int id) {
    onNativeAdsLoaded.Remove(id);
    onNativeAdsLoadFailed.Remove(id);
    onNativeAdsDisplayed.Remove(id);
    onNativeAdsDisplayFailed.Remove(id);
    onNativeAdsClicked.Remove(id);
}

}  // namespace OppoAds
