/*
 * Turns letters from the mail system into what the banner shows. Awake runs Init, which finds the
 * widgets, measures the content box and registers the letter handlers, then switches the object
 * off. A load letter ends in LoadData, which fills title and picture and stores that ad's click
 * action; Click later runs the lasting listeners first and that action second. The box must be
 * measured before the first LoadData, because LoadData resizes the same rectangle.
 */
#include "ads/native/oppo_native_ads.h"

#include "ads/native/simple_mail.h"
#include "core/button_wiring.h"
#include "engine/object/game_object.h"
#include "engine/ui/rect_transform.h"

namespace OppoAds {

// A side of zero or less has no usable ratio, so the box comes back unchanged. A 200 by 100
// picture in a 100 by 100 box has ratio 2 against 1 and becomes 100 by 50.
engine::Vec2 FitInto(engine::Vec2 picture, engine::Vec2 box) {
    if (picture.x <= 0 || picture.y <= 0 || box.x <= 0 || box.y <= 0) return box;
    if (picture.x / picture.y > box.x / box.y) return {box.x, box.x * picture.y / picture.x};
    return {box.y * picture.x / picture.y, box.y};
}

void OppoNativeAds::Awake() {
    Init();
    engine::GameObject& object = GetGameObject();
    engine::GameObject* root = object.Parent() ? object.Parent() : &object;
    while (root->Parent()) root = root->Parent();
    engine::DontDestroyOnLoad(*root);
    object.SetActive(false);
}

void OppoNativeAds::Init() {
    // The flag is set before any work, so a direct call followed by Awake wires the button and
    // registers the handlers once.
    if (initialised_) return;
    initialised_ = true;
    engine::GameObject& object = GetGameObject();
    if (autoInit) {
        if (auto* t = object.GetTransform().Find("Title")) title = t->GetGameObject().GetComponent<engine::Text>();
        download = object.GetComponent<engine::Button>();
        if (auto* c = object.GetTransform().Find("Content")) content = c->GetGameObject().GetComponent<engine::ui::Image>();
        Common::WireButton(download, *this, [this] { Click(); });
    }
    if (content) {
        if (auto* rect = content->GetGameObject().GetComponent<engine::RectTransform>()) box_ = rect->SizeDelta();
    }
    // A title comes from an answer: shown as it stands, never read as markup.
    if (title) title->SetSupportRichText(false);
    // An id is recorded only when Register accepted it, so OnDestroy does not remove a handler
    // held by someone else under the same name.
    if (SimpleMail<std::string, SpritePtr, AdsAction>::Instance().Register(
            "NativeAdsLoad", [this](std::string t, SpritePtr s, AdsAction a) { LoadData(t, std::move(s), std::move(a)); })) {
        registered_.emplace_back(Kind::Load, "NativeAdsLoad");
    }
    if (SimpleMail<AdsAction>::Instance().Register("onNativeAdsClicked",
                                                   [this](AdsAction a) { AddDownloadCallback(std::move(a)); })) {
        registered_.emplace_back(Kind::Action, "onNativeAdsClicked");
    }
    // For a screen that covers the banner; the game sends neither letter itself.
    if (SimpleMail<>::Instance().Register("HideBanner", [this] { HideBanner(); })) {
        registered_.emplace_back(Kind::Plain, "HideBanner");
    }
    if (SimpleMail<>::Instance().Register("ResumeBanner", [this] { ResumeBanner(); })) {
        registered_.emplace_back(Kind::Plain, "ResumeBanner");
    }
}

void OppoNativeAds::OnDestroy() {
    for (const auto& [kind, id] : registered_) {
        switch (kind) {
            case Kind::Plain: SimpleMail<>::Instance().Remove(id); break;
            case Kind::Action: SimpleMail<AdsAction>::Instance().Remove(id); break;
            case Kind::Load: SimpleMail<std::string, SpritePtr, AdsAction>::Instance().Remove(id); break;
        }
    }
    registered_.clear();
}

void OppoNativeAds::LoadData(const std::string& titleText, SpritePtr image, AdsAction callback) {
    if (title) title->SetText(titleText);
    if (content) {
        if (image) {
            auto* rect = content->GetGameObject().GetComponent<engine::RectTransform>();
            const engine::Vec2 size = FitInto({static_cast<float>(image->width), static_cast<float>(image->height)}, box_);
            if (rect) rect->SetSizeDelta(size);
            content->SetSprite(image->name);
            shownSprite_ = image->name;
        }
        // An ad without a picture hides the content object, and the next one with a picture turns
        // it on again.
        content->GetGameObject().SetActive(image != nullptr);
    }
    downloadSingleCallback = std::move(callback);
}

void OppoNativeAds::AddDownloadCallback(AdsAction callback) {
    downloadCallback.Add(std::move(callback));
}

void OppoNativeAds::HideBanner() {
    unableShow = true;
    GetGameObject().SetActive(false);
}

void OppoNativeAds::ResumeBanner() {
    unableShow = false;
    GetGameObject().SetActive(true);
}

void OppoNativeAds::Click() {
    downloadCallback.Invoke();
    // The action is copied before the call, so it may load another ad and replace
    // downloadSingleCallback while it runs.
    if (auto single = downloadSingleCallback) single();
}

}  // namespace OppoAds
