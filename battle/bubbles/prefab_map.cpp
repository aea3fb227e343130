/*
 * Turns level cell codes into bubble and attachment templates and looks up the sprite names that
 * go with colours, tasks and game modes. GetBubblePrefab strips the attachment flags from a code,
 * resolves random colours and reads the template dictionary, while GetAttachmentPrefabList reads
 * the flags of the same code. Both dictionaries load on first use, after the built-in templates
 * are registered. A decoded prefab becomes an object only in Instantiate, which also applies the
 * double-colour pair. CheckCellCode tests a code by its digits without drawing colours or loading
 * the dictionaries.
 */
#include "battle/bubbles/prefab_map.h"

#include <algorithm>

#include "battle/bubbles/bubble_kinds.h"
#include "battle/bubbles/bubble_templates.h"
#include "core/global.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/object/templates.h"

namespace Battle {

using Bubble::BubbleColor;

namespace {

engine::Ref<PrefabMap>& CurrentSlot() {
    static engine::Ref<PrefabMap> current;
    return current;
}

// Gives the lookups below a string that outlives the call, since they return references and need
// something to refer to when there is no picture.
const std::string& Empty() {
    static const std::string empty;
    return empty;
}

// Index in the blue, green, red, yellow, indigo, orange, purple lists; blue for anything else.
size_t ColorListIndex(int color) {
    // Yellow is 3 and red is 4 among the colour codes, but the lists put red before yellow, so a
    // plain color - 1 would swap the two.
    switch (color) {
        case 2: return 1;
        case 3: return 3;
        case 4: return 2;
        case 5: return 4;
        case 6: return 5;
        case 7: return 6;
        default: return 0;
    }
}

// 8 and 18 pass without a lookup because they stand for a random draw made when the cell is
// decoded.
bool IsKindCode(int code) { return code == 8 || code == 18 || Bubble::FindBubbleTemplateData(static_cast<BubbleType>(code)); }

}  // namespace

// ---- BubblePrefab ----

Bubble::Bubble* BubblePrefab::Instantiate(engine::GameObject* parent) const {
    if (!IsValid()) return nullptr;
    engine::GameObject* go = engine::Templates::Instantiate(path, parent);
    if (!go) return nullptr;
    auto* bubble = go->GetComponent<Bubble::Bubble>();
    if (!bubble) {
        engine::Log::Error("[PrefabMap] template " + path + " carries no bubble");
        // The copy already hangs under parent, so it is removed before returning null and no
        // object without a bubble stays there.
        engine::DestroyImmediate(*go);
        return nullptr;
    }
    // The colours go onto the new copy, not the template, so the next copy from the same path is
    // unaffected. Main colour and whole picture are set first, then the half picture if the bubble
    // has a second renderer.
    if (setsColors) {
        bubble->Info.bubbleColor = mainColor;
        bubble->Info.anotherColor = otherColor;
        bubble->SetSprite(Bubble::ColorSpriteName(mainColor));
        if (auto* dbl = dynamic_cast<Bubble::DoubleColorBubble*>(bubble)) {
            if (auto* half = dbl->anotherColor.Get()) half->SetSprite(Bubble::ColorSpriteName(otherColor, true));
        }
    }
    return bubble;
}

// ---- BubblePrefabMap ----

PrefabMap::BubblePrefabMap::BubblePrefabMap()
    : bubblePrefix(Bubble::kBubblePrefix), attachmentPrefix(Bubble::kAttachmentPrefix) {}

namespace {
// The built-in templates register themselves the first time any map loads.
void EnsureBuiltInTemplates() {
    // The Blue template stands for the whole set: once it is present, registration is not
    // repeated.
    if (!engine::Templates::Has(std::string(Bubble::kBubblePrefix) + "Blue")) Bubble::RegisterBubbleTemplates();
}
}  // namespace

void PrefabMap::BubblePrefabMap::LoadPrefab() {
    EnsureBuiltInTemplates();
    for (BubbleType type : kAllBubbleTypes) {
        std::string path = bubblePrefix + std::string(BubbleTypeName(type));
        // A kind without a template still gets an empty entry. The dictionary is therefore no
        // longer empty after one load, which is the test the getters use to avoid loading again.
        if (engine::Templates::Has(path)) bubblePrefabDic[type] = BubblePrefab{type, std::move(path)};
        else bubblePrefabDic[type] = std::nullopt;
    }
}

void PrefabMap::BubblePrefabMap::LoadAttachmentPrefab() {
    EnsureBuiltInTemplates();
    for (AttachmentType type : kAllAttachmentTypes) {
        std::string path = attachmentPrefix + std::string(AttachmentTypeName(type));
        if (engine::Templates::Has(path)) attachmentPrefabDic[type] = AttachmentPrefab{type, std::move(path)};
        else attachmentPrefabDic[type] = std::nullopt;
    }
}

std::optional<BubblePrefab> PrefabMap::BubblePrefabMap::Stored(int code) {
    auto it = bubblePrefabDic.find(static_cast<BubbleType>(code));
    // Nothing comes back both for an unknown code and for a known kind whose entry is empty.
    return it == bubblePrefabDic.end() ? std::nullopt : it->second;
}

std::optional<BubblePrefab> PrefabMap::BubblePrefabMap::GetBubblePrefab(BubbleType type) {
    if (bubblePrefabDic.empty()) LoadPrefab();
    return Stored(static_cast<int>(type));
}

std::optional<BubblePrefab> PrefabMap::BubblePrefabMap::GetBubblePrefab(int code,
                                                                        std::vector<BubbleType>* levelBubbleTypes) {
    if (bubblePrefabDic.empty()) LoadPrefab();
    const bool haveColors = levelBubbleTypes && !levelBubbleTypes->empty();
    // Each pass either returns or replaces the code with a simpler one. With level colours 1 and
    // 3, code 108 becomes 8, then 1 or 3, and that value is looked up as if it had stood in the
    // cell.
    for (;;) {
        if (code <= 99) {
            if (code == 8) {
                code = haveColors ? static_cast<int>(
                                        (*levelBubbleTypes)[engine::Random::Range(0, static_cast<int>(levelBubbleTypes->size()))])
                                  : engine::Random::Range(1, 8);
                if (code == 8) return std::nullopt;  // a list holding the random code itself
                continue;
            }
            if (code == 18) {
                if (haveColors) {
                    int pick = static_cast<int>(
                        (*levelBubbleTypes)[engine::Random::Range(0, static_cast<int>(levelBubbleTypes->size()))]);
                    // Gem codes lie ten above their colours, so a drawn colour 3 gives gem 13.
                    return Stored(pick + 10);
                }
                return Stored(engine::Random::Range(11, 18));
            }
            return Stored(code);
        }
        if (code < 7000) {
            // From 1000 the first cut leaves three digits and the next pass cuts again: 1652
            // becomes 652, then 52.
            code = code >= 1000 ? code % 1000 : code % 100;
            continue;
        }
        if (code <= 9999) return Stored(code);
        if (code >= 20000) return std::nullopt;
        return GetDoubleColorBubble(code % 10000, levelBubbleTypes);
    }
}

// Draws a colour from the list after removing the excluded one; the removal and the shuffle change
// the caller's vector. A null list, or one left empty by the removal, falls back to a draw from 1
// to 7.
BubbleColor PrefabMap::BubblePrefabMap::Pick(std::vector<BubbleType>* list, int excluded) {
    if (list) list->erase(std::remove(list->begin(), list->end(), static_cast<BubbleType>(excluded)), list->end());
    if (!list || list->empty()) return static_cast<BubbleColor>(engine::Random::Range(1, 8));
    engine::Random::Shuffle(*list);
    return static_cast<BubbleColor>(static_cast<int>(list->front()));
}

std::optional<BubblePrefab> PrefabMap::BubblePrefabMap::GetDoubleColorBubble(
    int v, std::vector<BubbleType>* levelBubbleTypes) {
    if (bubblePrefabDic.empty()) LoadPrefab();
    std::optional<BubblePrefab> prefab = Stored(static_cast<int>(BubbleType::DoubleColor));
    if (!prefab) return std::nullopt;
    // Drops the attachment flags in the hundreds: 10352 arrives as 352 and leaves 52, main colour
    // 5 and other colour 2.
    const int a = v <= 100 ? v : v % 100;
    int main = a / 10;
    int other = a % 10;
    // Each digit is a colour 1-7 or 8 for a random one; anything else would make a
    // colour that does not exist.
    if (main < 1 || main > 8 || other < 1 || other > 8) {
        engine::Log::Error("[PrefabMap] double-colour code " + std::to_string(10000 + v) + " has digits that are no colours");
        return std::nullopt;
    }
    // The main colour is settled first, so the second draw can exclude it. For 10088 with level
    // colours 1, 3 and 5, a main colour of 3 leaves 1 and 5 for the other.
    if (main == 8) main = static_cast<int>(Pick(levelBubbleTypes, other));
    if (other == 8) other = static_cast<int>(Pick(levelBubbleTypes, main));
    // Stored returned a copy, so these colours do not reach the dictionary entry.
    prefab->setsColors = true;
    prefab->mainColor = static_cast<BubbleColor>(main);
    prefab->otherColor = static_cast<BubbleColor>(other);
    return prefab;
}

void PrefabMap::BubblePrefabMap::GetAttachmentPrefabList(int c, std::vector<AttachmentPrefab>& list) {
    // Only the attachment ranges carry flags: an item code's hundreds are part of its number.
    if (!((c >= 100 && c < 7000) || (c >= 10000 && c < 20000))) return;
    if (attachmentPrefabDic.empty()) LoadAttachmentPrefab();
    // Takes off the lowest flag in each pass. For 352 the hundreds are 3: bit 0 adds the type
    // valued 1 and leaves 252, bit 1 adds the type valued 2 and leaves 52, which ends the loop.
    while (c >= 100) {
        const int v = c >= 10001 ? c - 10000 : c;
        const int f = v / 100;
        int bit = -1;
        for (int i = 0; i <= 5; ++i) {
            if (f & (1 << i)) {
                bit = i;
                break;
            }
        }
        // No flag is left, as with 10023, whose hundreds are zero once the 10000 is taken off.
        // Without this return the shift below would use -1.
        if (bit < 0) return;
        if (auto found = GetAttachmentPrefab(static_cast<AttachmentType>(1 << bit))) list.push_back(*found);
        c = v - 100 * (1 << bit);
    }
}

std::optional<AttachmentPrefab> PrefabMap::BubblePrefabMap::GetAttachmentPrefab(AttachmentType type) {
    if (attachmentPrefabDic.empty()) LoadAttachmentPrefab();
    auto it = attachmentPrefabDic.find(type);
    return it == attachmentPrefabDic.end() ? std::nullopt : it->second;
}

std::string PrefabMap::BubblePrefabMap::CheckCellCode(int code) {
    if (code == 0) return {};
    if (code < 0) return "negative cell code";
    if (code <= 99) return IsKindCode(code) ? std::string() : "no bubble kind has the code " + std::to_string(code);
    if (code < 7000) {
        // Six flags add up to at most 63, so 6399 is the highest code that passes here.
        if (code / 100 > 63) return "attachment flags out of range";
        int inner = code;
        while (inner >= 100) inner = inner >= 1000 ? inner % 1000 : inner % 100;
        if (inner == 0 || !IsKindCode(inner)) return "no bubble kind under the attachments";
        return {};
    }
    if (code <= 9999) {
        return Bubble::FindBubbleTemplateData(static_cast<BubbleType>(code)) ? std::string() : "no item has the code " + std::to_string(code);
    }
    if (code < 20000) {
        const int rest = code - 10000;
        // The same limit applies after the 10000 is taken off, so double-colour codes end at
        // 16388.
        if (rest / 100 > 63) return "attachment flags out of range";
        const int main = (rest % 100) / 10;
        const int other = rest % 10;
        if (main < 1 || main > 8 || other < 1 || other > 8) return "double-colour digits must be colours 1 to 7 or 8";
        return {};
    }
    return "outside the cell code ranges";
}

// ---- sprite tables ----

const std::string& PrefabMap::BubbleColorSpriteMap::GetTextureByBubbleType(int color) const {
    const size_t i = ColorListIndex(color);
    return i < whole.size() ? whole[i] : Empty();
}

const std::string& PrefabMap::BubbleColorSpriteMap::GetHalfSpriteByBubbleType(int color) const {
    // The range is checked first because ColorListIndex maps unknown colours to 0, which would
    // give the blue half instead of the whole blue picture.
    if (color < 1 || color > 7) return whole.empty() ? Empty() : whole[0];
    const size_t i = ColorListIndex(color);
    return i < half.size() ? half[i] : Empty();
}

const std::string& PrefabMap::ColorTextureMap::GetTextureByBubbleType(int bubbleType) const {
    const size_t i = ColorListIndex(bubbleType);
    return i < textures.size() ? textures[i] : Empty();
}

const std::string& PrefabMap::FlowerSpriteMap::GetSpriteByIndex(int id) const {
    // Ids above 1000 share the pictures of the plain ones: 1003 becomes 3 and reads the third
    // entry.
    if (id > 1000) id -= 1000;
    if (id < 1 || id > static_cast<int>(flowerSpriteList.size())) return Empty();
    return flowerSpriteList[id - 1];
}

const std::string& PrefabMap::FlowerSpriteMap::GetSeedSpriteByIndex(int) const {
    return seedSpriteList.empty() ? Empty() : seedSpriteList.front();
}

const std::string& PrefabMap::TaskIconMap::GetSpriteByIndex(int kind) const {
    switch (kind) {
        case 2: return popRedSprite;
        case 3: return popGreenSprite;
        case 4: return popBlueSprite;
        case 5: return popYellowSprite;
        case 8: return reflectSprite;
        case 9: return dropSprite;
        case 10: return useRocketSprite;
        case 11: return useLaserSprite;
        case 12: return useBombSprite;
        case 13: return useLightingSprite;
        case 14: return trigBoomSprite;
        case 15: return trigRoadBlockSprite;
        case 16: return trigLightingSprite;
        case 17: return trigRocketSprite;
        case 18: return activeEnergy;
        case 19: return trigAirSprite;
        default: return popAllSprite;
    }
}

const std::string& PrefabMap::GameModeIconMap::GetSpriteByMode(int gameMode) const {
    // The modes count from 0 and the fields from 1, so mode 1 reads gameMode2; mode 0 and unknown
    // modes get gameMode1.
    switch (gameMode) {
        case 1: return gameMode2;
        case 2: return gameMode3;
        case 3: return gameMode4;
        case 4: return gameMode5;
        default: return gameMode1;
    }
}

// ---- PrefabMap ----

PrefabMap::PrefabMap() {
    shooterAimPreviewTexture.textures = {"aim_blue",   "aim_green",  "aim_red",   "aim_yellow",
                                         "aim_indigo", "aim_orange", "aim_violet"};
    shooterLineTexture.textures = {"line_blue",   "line_green",  "line_red",   "line_yellow",
                                   "line_indigo", "line_orange", "line_violet"};
}

PrefabMap* PrefabMap::Current() {
    PrefabMap* map = CurrentSlot().Get();
    // A map already marked for destruction counts as absent, so callers must handle null while a
    // scene is being torn down.
    return map && !map->IsMarkedForDestroy() ? map : nullptr;
}

void PrefabMap::Awake() {
    // The last map to wake replaces the one before it, both here and in the global object.
    CurrentSlot() = this;
    Common::Global::Object::prefabMap = this;
}

}  // namespace Battle
