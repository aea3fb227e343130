#include "engine/render/sprite_atlas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>

#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/render/sprite_recipes.h"

namespace engine {
namespace {

constexpr size_t kMaxVariants = 64;

uint64_t NextUid() {
    static uint64_t next = 0;
    return ++next;
}

}  // namespace

float RecipeParams::MaterialFloatOr(std::string_view name, float fallback) const {
    for (const MaterialFloat& f : materialFloats) {
        if (f.name == name) return f.value;
    }
    return fallback;
}

SpriteAtlas::SpriteAtlas() = default;
SpriteAtlas::~SpriteAtlas() = default;

SpriteAtlas& SpriteAtlas::Shared() {
    static SpriteAtlas* atlas = [] {
        auto* a = new SpriteAtlas();
        recipes::AddBuiltInRecipes(*a);
        return a;
    }();
    return *atlas;
}

void SpriteAtlas::AddRecipe(std::string name, Recipe recipe) {
    recipes_[name] = std::move(recipe);
    // Painted copies (the plain one and any variants) are repainted on next use.
    for (auto& [key, sprite] : painted_) {
        if (key == name || key.starts_with(name + "|")) sprite->uid = 0;
    }
}

bool SpriteAtlas::HasRecipe(std::string_view name) const { return recipes_.count(std::string(name)) != 0; }

std::vector<std::string> SpriteAtlas::RecipeNames() const {
    std::vector<std::string> out;
    out.reserve(recipes_.size());
    for (auto& [k, v] : recipes_) out.push_back(k);
    std::sort(out.begin(), out.end());
    return out;
}

std::filesystem::path SpriteAtlas::OverrideFolder() const {
    if (overrideFolder_) return *overrideFolder_;
    return Resources::Root() / "sprites";
}

void SpriteAtlas::SetOverrideFolder(std::optional<std::filesystem::path> folder) {
    overrideFolder_ = std::move(folder);
    Invalidate();
}

void SpriteAtlas::Invalidate() {
    for (auto& [key, sprite] : painted_) sprite->uid = 0;
    missingLogged_.clear();
}

const Sprite* SpriteAtlas::Find(std::string_view name) { return Find(name, {}); }

const Sprite* SpriteAtlas::Find(std::string_view name, std::span<const MaterialFloat> floats) {
    std::string key(name);
    auto recipe = recipes_.find(key);
    if (!floats.empty() && recipe != recipes_.end() && !recipe->second.readsMaterialFloats.empty()) {
        for (const std::string& f : recipe->second.readsMaterialFloats) {
            float v = 0.f;
            bool found = false;
            for (const MaterialFloat& m : floats) {
                if (m.name == f) { v = m.value; found = true; }
            }
            key += '|';
            key += f;
            key += '=';
            key += found ? std::to_string(std::lround(v * 256.f)) : "-";
        }
    } else {
        floats = {};
    }
    auto it = painted_.find(key);
    if (it != painted_.end() && it->second->uid != 0) return it->second.get();
    return Build(std::string(name), floats, key);
}

bool SpriteAtlas::Has(std::string_view name) {
    std::string n(name);
    auto it = painted_.find(n);
    if (it != painted_.end() && it->second->uid != 0) return true;
    if (recipes_.count(n)) return true;
    if (!Resources::IsSafePath(n)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(OverrideFolder() / (n + ".png"), ec);
}

const Sprite* SpriteAtlas::Build(const std::string& name, std::span<const MaterialFloat> floats, const std::string& key) {
    auto recipe = recipes_.find(name);
    std::shared_ptr<Image> image;
    if (Resources::IsSafePath(name)) {
        std::filesystem::path png = OverrideFolder() / (name + ".png");
        std::error_code ec;
        if (std::filesystem::is_regular_file(png, ec)) {
            if (auto loaded = Image::LoadPng(png)) image = std::make_shared<Image>(std::move(*loaded));
            // A broken PNG falls back to the recipe (the error is logged by LoadPng).
        }
    }
    if (!image && recipe != recipes_.end()) {
        const Recipe& r = recipe->second;
        int w = std::clamp(r.width, 1, 4096), h = std::clamp(r.height, 1, 4096);
        image = std::make_shared<Image>(w, h);
        if (r.paint) {
            RecipeParams params = r.params;
            params.materialFloats = floats;
            r.paint(*image, params);
        }
    }
    if (!image) {
        if (!missingLogged_[name]) {
            missingLogged_[name] = true;
            Log::Error("[Render] unknown sprite: " + name);
        }
        return nullptr;
    }
    auto& slot = painted_[key];
    bool isNew = !slot;
    if (isNew) slot = std::make_unique<Sprite>();
    Sprite& s = *slot;
    s.name = name;
    s.image = std::move(image);
    if (recipe != recipes_.end()) {
        s.pivot = recipe->second.pivot;
        s.pixelsPerUnit = recipe->second.pixelsPerUnit > 0.f ? recipe->second.pixelsPerUnit : 100.f;
        s.border = recipe->second.border;
        // A PNG of another size keeps only a border that still fits.
        if (s.border.left + s.border.right >= s.image->width || s.border.top + s.border.bottom >= s.image->height) {
            s.border = {};
        }
    }
    s.uid = NextUid();
    if (isNew && key != name) {
        variantOrder_.push_back(key);
        if (variantOrder_.size() > kMaxVariants) {
            painted_.erase(variantOrder_.front());
            variantOrder_.erase(variantOrder_.begin());
        }
    }
    return &s;
}

void SpriteAtlas::Preload() {
    for (auto& [name, recipe] : recipes_) Find(name);
}

const Sprite* SpriteAtlas::AddImage(std::string name, Image image, Vec2 pivot, float pixelsPerUnit) {
    if (image.IsEmpty()) {
        Log::Error("[Render] empty image for sprite " + name);
        return nullptr;
    }
    // A recipe painting the stored copy keeps the sprite through Invalidate.
    auto shared = std::make_shared<const Image>(std::move(image));
    Recipe r;
    r.width = shared->width;
    r.height = shared->height;
    r.pivot = pivot;
    r.pixelsPerUnit = pixelsPerUnit;
    r.paint = [shared](Image& out, const RecipeParams&) { out = *shared; };
    AddRecipe(name, std::move(r));
    return Find(name);
}

}  // namespace engine
