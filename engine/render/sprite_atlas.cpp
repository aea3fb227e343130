/*
 * Turns sprite names into images on first request and caches them in painted_. Find returns a
 * cached sprite while its uid is non-zero; otherwise Build looks for a PNG, then an SVG, then a
 * recipe. Changes to recipes, folder or scale mostly just zero uids, so the next Find repaints the
 * same Sprite object in place. Preload does the slow SVG drawing on threads and leaves the results
 * in predrawn_ for Build. The maps have no locks, so calls on one atlas must not overlap.
 */
#include "engine/render/sprite_atlas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/render/sprite_recipes.h"
#include "engine/render/svg_image.h"

namespace engine {
namespace {

// Counts only material-float variants; plain sprites are kept without a limit.
constexpr size_t kMaxVariants = 64;

// Starts at 1 because uid 0 means "repaint me". A fresh number per build also tells a repainted
// sprite from its earlier picture at the same address.
uint64_t NextUid() {
    static std::atomic<uint64_t> next{0};
    return ++next;
}

std::optional<std::string> ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("[Render] cannot open " + path.string());
        return std::nullopt;
    }
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

}  // namespace

// The header travels with the pixels because Build still needs the design size, border and pivot
// once the SVG text is gone.
struct SpriteAtlas::DrawnSvg {
    Image image;
    SvgHeader header;
};

namespace {

using DrawnSvg = SpriteAtlas::DrawnSvg;

// The SVG drawn at its design size times `scale`; nullopt (logged) when it cannot be.
std::optional<DrawnSvg> DrawSvg(const std::filesystem::path& path, float scale) {
    std::optional<std::string> text = ReadText(path);
    if (!text) return std::nullopt;
    std::optional<SvgHeader> header = ReadSvgHeader(*text);
    if (!header) {
        Log::Error("[Render] " + path.string() + " has no <svg> root with a size");
        return std::nullopt;
    }
    // Rounds to the nearest pixel but keeps at least one: a side of 1 at scale 0.25 would
    // otherwise round to 0.
    const int w = std::max(1, static_cast<int>(std::lround(header->width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(header->height * scale)));
    std::optional<Image> image = RasterizeSvg(*text, w, h, path.string());
    if (!image) return std::nullopt;
    return DrawnSvg{std::move(*image), *header};
}

Image CheckerImage() {
    Image img(32, 32);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            img.SetPixel(x, y, ((x / 8 + y / 8) % 2) ? Color::FromBytes(255, 0, 255) : Color::FromBytes(40, 0, 40));
    return img;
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
    // Allocated and not deleted here, so sprites stay usable while other statics are destroyed.
    // The recipes go in before the pointer is published, so the first caller already sees them.
    static SpriteAtlas* atlas = [] {
        auto* a = new SpriteAtlas();
        recipes::AddBuiltInRecipes(*a);
        return a;
    }();
    return *atlas;
}

void SpriteAtlas::AddRecipe(std::string name, Recipe recipe) {
    ++generation_;
    recipes_[name] = std::move(recipe);
    // Painted copies (the plain one and any variants) are repainted on next use.
    for (auto& [key, sprite] : painted_) {
        // Zeroing the uid instead of erasing keeps pointers from Find alive. The bar matches the
        // keys Find builds: "glow|k=128" belongs to "glow", while "glow2" does not.
        if (key == name || key.starts_with(name + "|")) sprite->uid = 0;
    }
}

bool SpriteAtlas::HasRecipe(std::string_view name) const { return recipes_.find(name) != recipes_.end(); }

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

// Forgetting past failures matters as much as the uids: while a name is in svgFailed_, Build will
// not open its SVG again, even if the file has changed.
void SpriteAtlas::Invalidate() {
    ++generation_;
    for (auto& [key, sprite] : painted_) sprite->uid = 0;
    missingLogged_.clear();
    svgFailed_.clear();
}

void SpriteAtlas::SetRasterScale(float scale) {
    // Must come before the clamp: NaN passes through it and also fails the comparison below, so it
    // would be stored.
    if (!std::isfinite(scale)) return;
    scale = std::clamp(scale, 0.25f, 4.f);
    if (std::fabs(scale - rasterScale_) < 1e-4f) return;
    rasterScale_ = scale;
    ++generation_;
    for (auto& [key, sprite] : painted_) {
        // Only pixels that came from an SVG depend on the scale; PNGs and recipe paintings stay
        // valid.
        auto svg = fromSvg_.find(key);
        if (svg != fromSvg_.end() && svg->second) sprite->uid = 0;
    }
}

size_t SpriteAtlas::ImageBytes() const {
    size_t bytes = 0;
    for (const auto& [key, sprite] : painted_) {
        // Sprites waiting for a repaint may still hold old pixels, but are not counted.
        if (sprite->uid != 0 && sprite->image) bytes += sprite->image->rgba.size();
    }
    return bytes;
}

// Gives names in the form Find takes: "ui/panel.svg" under the folder becomes "ui/panel". A
// missing folder gives an empty list, and an error during the walk ends it early instead of
// throwing.
std::vector<std::string> SpriteAtlas::SvgNames() const {
    std::vector<std::string> out;
    const std::filesystem::path root = OverrideFolder();
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) return out;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".svg") continue;
        std::filesystem::path rel = it->path().lexically_relative(root);
        rel.replace_extension();
        out.push_back(rel.generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Kept outside painted_, so Invalidate does not touch it and its uid never changes.
const Sprite& SpriteAtlas::StandIn() {
    if (!standIn_) {
        standIn_ = std::make_unique<Sprite>();
        standIn_->name = "missing";
        standIn_->image = std::make_shared<const Image>(CheckerImage());
        standIn_->uid = NextUid();
    }
    return *standIn_;
}

const Sprite* SpriteAtlas::FindOrStandIn(std::string_view name, std::span<const MaterialFloat> floats) {
    if (const Sprite* s = Find(name, floats)) return s;
    // An empty name that finds nothing gives null, not the checker, so callers still have to test
    // the result.
    return name.empty() ? nullptr : &StandIn();
}

const Sprite* SpriteAtlas::Find(std::string_view name) { return Find(name, {}); }

const Sprite* SpriteAtlas::Find(std::string_view name, std::span<const MaterialFloat> floats) {
    auto recipe = floats.empty() ? recipes_.end() : recipes_.find(name);
    // A recipe that reads no material floats shares one painting, whatever floats are passed.
    if (recipe == recipes_.end() || recipe->second.readsMaterialFloats.empty()) {
        // A plain sprite: found by the name itself.
        auto it = painted_.find(name);
        if (it != painted_.end() && it->second->uid != 0) return it->second.get();
        const std::string key(name);
        return Build(key, {}, key);
    }
    std::string key(name);
    // Keys follow the recipe's own list, so the caller's order and floats the recipe ignores do
    // not create extra variants.
    for (const std::string& f : recipe->second.readsMaterialFloats) {
        float v = 0.f;
        bool found = false;
        for (const MaterialFloat& m : floats) {
            if (m.name == f) { v = m.value; found = true; }
        }
        key += '|';
        key += f;
        key += '=';
        // Values are rounded to 1/256 to limit variants: 0.5 and 0.501 both give 128 and share the
        // first painting. A dash keeps an absent float apart from a real 0.
        key += found ? std::to_string(std::lround(v * 256.f)) : "-";
    }
    auto it = painted_.find(key);
    if (it != painted_.end() && it->second->uid != 0) return it->second.get();
    return Build(std::string(name), floats, key);
}

// Looks for a source without painting or decoding it, so a file that later fails to load still
// counts.
bool SpriteAtlas::Has(std::string_view name) {
    auto it = painted_.find(name);
    if (it != painted_.end() && it->second->uid != 0) return true;
    if (recipes_.find(name) != recipes_.end()) return true;
    const std::string n(name);
    if (!Resources::IsSafePath(n)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(OverrideFolder() / (n + ".png"), ec) ||
           std::filesystem::is_regular_file(OverrideFolder() / (n + ".svg"), ec);
}

// Fills the slot for key from the first source that works. With no image it returns null before
// touching painted_, so a stale slot keeps uid 0 and is tried again on the next Find.
const Sprite* SpriteAtlas::Build(const std::string& name, std::span<const MaterialFloat> floats, const std::string& key) {
    auto recipe = recipes_.find(name);
    std::shared_ptr<Image> image;
    std::optional<SvgHeader> svg;
    // Material-float variants are computed, never drawn art.
    if (Resources::IsSafePath(name) && key == name) {
        std::filesystem::path png = OverrideFolder() / (name + ".png");
        std::error_code ec;
        if (std::filesystem::is_regular_file(png, ec)) {
            if (auto loaded = Image::LoadPng(png)) image = std::make_shared<Image>(std::move(*loaded));
            // A broken PNG falls back to the SVG or the recipe (the error is logged by LoadPng).
        }
        std::filesystem::path file = OverrideFolder() / (name + ".svg");
        // A broken SVG is logged once, not on every draw that asks for it.
        auto pre = predrawn_.find(name);
        // Preload has already tried this file; a null entry means the drawing failed. The image is
        // moved out, so the entry is spent and erased below.
        if (!image && pre != predrawn_.end()) {
            if (pre->second) {
                image = std::make_shared<Image>(std::move(pre->second->image));
                svg = pre->second->header;
            } else {
                svgFailed_[name] = true;
            }
            predrawn_.erase(pre);
        } else if (!image && !svgFailed_.count(name) && std::filesystem::is_regular_file(file, ec)) {
            if (auto drawn = DrawSvg(file, rasterScale_)) {
                image = std::make_shared<Image>(std::move(drawn->image));
                svg = drawn->header;
            } else {
                svgFailed_[name] = true;
            }
        }
    }
    if (!image && recipe != recipes_.end()) {
        const Recipe& r = recipe->second;
        int w = std::clamp(r.width, 1, 4096), h = std::clamp(r.height, 1, 4096);
        image = std::make_shared<Image>(w, h);
        if (r.paint) {
            RecipeParams params = r.params;
            // Set on a copy, so one variant's floats do not stay in the recipe.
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
    // Cleared on each build, since a repaint may replace an SVG with a PNG or recipe and must not
    // keep its scale.
    s.rasterScale = 1.f;
    s.designSize = {};
    if (recipe != recipes_.end()) {
        s.pivot = recipe->second.pivot;
        s.pixelsPerUnit = recipe->second.pixelsPerUnit > 0.f ? recipe->second.pixelsPerUnit : 100.f;
        s.border = recipe->second.border;
    }
    fromSvg_[key] = svg.has_value();
    if (svg) {
        s.designSize = {svg->width, svg->height};
        // Uses the real pixel width, not rasterScale_: a width of 25 at 0.25 is drawn 6 wide,
        // giving 0.24.
        s.rasterScale = static_cast<float>(s.image->width) / svg->width;
        if (svg->border) s.border = {(*svg->border)[0], (*svg->border)[1], (*svg->border)[2], (*svg->border)[3]};
        if (svg->pivot) s.pivot = {(*svg->pivot)[0], (*svg->pivot)[1]};
        if (svg->pixelsPerUnit) s.pixelsPerUnit = *svg->pixelsPerUnit;
    }
    // Art of another size keeps only a border that still fits.
    const Vec2 size = s.PixelSize();
    // A border needs some middle left over: 20 + 20 on a width of 40 fails, and then all four
    // sides are dropped.
    if (s.border.left + s.border.right >= size.x || s.border.top + s.border.bottom >= size.y) s.border = {};
    s.uid = NextUid();
    // Repaints keep their place, so eviction goes by first build, not by last use. The 65th
    // variant destroys the oldest Sprite, so a variant pointer must not be held across later Find
    // calls.
    if (isNew && key != name) {
        variantOrder_.push_back(key);
        if (variantOrder_.size() > kMaxVariants) {
            fromSvg_.erase(variantOrder_.front());
            painted_.erase(variantOrder_.front());
            variantOrder_.erase(variantOrder_.begin());
        }
    }
    return &s;
}

void SpriteAtlas::Preload() {
    // The drawings not yet drawn at this scale are rasterised on a few threads (each
    // draw has its own parser and rasteriser), then kept here on this one.
    std::vector<std::string> todo;
    for (std::string& name : SvgNames()) {
        auto it = painted_.find(name);
        if ((it == painted_.end() || it->second->uid == 0) && !svgFailed_.count(name)) todo.push_back(std::move(name));
    }
    std::vector<std::optional<DrawnSvg>> drawn(todo.size());
    const std::filesystem::path folder = OverrideFolder();
    const float scale = rasterScale_;
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic counter hands each index to one thread, which writes only its own element of
        // drawn, so no lock is needed.
        for (size_t i = next++; i < todo.size(); i = next++) drawn[i] = DrawSvg(folder / (todo[i] + ".svg"), scale);
    };
    // hardware_concurrency may return 0, hence the floor of 1. This thread works too: 4 cores and
    // 3 drawings give 3, so two are spawned. With nothing to draw, none are.
    const size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, todo.size()});
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    // All threads must finish before drawn is read, and before the locals they reference go away.
    for (std::thread& t : pool) t.join();
    for (size_t i = 0; i < todo.size(); ++i)
        predrawn_[todo[i]] = drawn[i] ? std::make_unique<DrawnSvg>(std::move(*drawn[i])) : nullptr;
    for (const std::string& name : todo) Find(name);
    // Drops drawings Build did not take because a PNG of the same name won.
    predrawn_.clear();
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
    // Goes through Build like any other name, so an override file called the same wins over the
    // image passed in.
    return Find(name);
}

}  // namespace engine
