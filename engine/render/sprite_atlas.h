#pragma once
// Named sprites: SVG art from resources/sprites/, drawn at the window's scale, and
// recipes for sprites that are computed rather than drawn.
//
// A sprite is found by name, first as "<name>.png", then "<name>.svg" in the sprites
// folder (a name with '/' maps to a subfolder), then as a recipe. An SVG is rasterised at
// its design size (the root's width and height) times the raster scale, so it is sharp
// at any window size; its sprite keeps the design size as PixelSize, so layouts and world
// sizes do not change with the window. Sprites are drawn on first use and kept; Preload
// draws every SVG and recipe at once, and a new raster scale redraws the SVGs.
//
// Names (snake_case) are listed in resources/sprites/README.md. Computed recipes:
//   white (4 x 4), square, energy_bar (reads the material float "_WaterDeep": 1 empty,
//   0 full). Everything drawn is an SVG; a name with neither art nor recipe shows the
//   stand-in.
// Game code adds its own with AddRecipe (see RecipeParams and the painters in
// sprite_recipes.h) or by dropping an SVG or PNG into resources/sprites/.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"

namespace engine {

// Pixel insets kept unstretched by nine-slice drawing.
struct SpriteBorder {
    float left = 0.f;
    float bottom = 0.f;
    float right = 0.f;
    float top = 0.f;
    bool IsEmpty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

struct Sprite {
    std::string name;
    std::shared_ptr<const Image> image;
    Vec2 pivot{0.5f, 0.5f};  // 0..1 from the bottom-left
    float pixelsPerUnit = 100.f;
    SpriteBorder border;
    // Unique per painted image, so renderers can cache uploads safely.
    uint64_t uid = 0;
    // Image pixels per design pixel: above 1 when an SVG is drawn for a larger window.
    // The border is in design pixels; its texels are border * rasterScale.
    float rasterScale = 1.f;
    // Design size of a rasterised SVG (zero for images used at their pixel size).
    Vec2 designSize{};

    // Size in design pixels (the image's pixels for PNGs and recipes).
    Vec2 PixelSize() const {
        if (designSize.x > 0.f && designSize.y > 0.f) return designSize;
        return image ? Vec2{static_cast<float>(image->width), static_cast<float>(image->height)} : Vec2{};
    }
    // Size in world units at scale 1.
    Vec2 WorldSize() const { return PixelSize() / pixelsPerUnit; }
};

// What a recipe paints with. The painter decides what each field means.
struct RecipeParams {
    Color primary = Color::White();
    Color secondary = Color::White();
    float a = 0.f;
    float b = 0.f;
    int kind = 0;
    // Material floats of the draw that asked (for recipes that read them).
    std::span<const MaterialFloat> materialFloats;
    float MaterialFloatOr(std::string_view name, float fallback) const;
};

using RecipePainter = std::function<void(Image& image, const RecipeParams& params)>;

struct Recipe {
    int width = 128;
    int height = 128;
    RecipePainter paint;
    RecipeParams params;
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.f;
    SpriteBorder border;
    // Material floats this recipe reads; draws with other floats reuse the plain sprite.
    std::vector<std::string> readsMaterialFloats;
};

// Hashes std::string keys and string_view probes alike, so lookups build no string.
struct SpriteNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class V>
using SpriteNameMap = std::unordered_map<std::string, V, SpriteNameHash, std::equal_to<>>;

class SpriteAtlas {
public:
    struct DrawnSvg;  // a drawing rasterised ahead of its Find

    SpriteAtlas();
    ~SpriteAtlas();
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;

    // The process-wide atlas with the built-in recipes, overrides read from
    // Resources::Root()/"sprites".
    static SpriteAtlas& Shared();

    // Adds or replaces a recipe; a sprite already painted under this name is repainted on next use.
    void AddRecipe(std::string name, Recipe recipe);
    bool HasRecipe(std::string_view name) const;
    // Recipe names, sorted.
    std::vector<std::string> RecipeNames() const;

    // The sprite, painted on first use; null (logged once per name) when there is
    // neither a PNG nor a recipe. The pointer stays valid for the atlas's life (a
    // replaced recipe or Invalidate repaints the same Sprite in place).
    const Sprite* Find(std::string_view name);
    // A sprite of a recipe that reads material floats, painted for these values
    // (quantised to 1/256; the 64 latest variants are kept, so do not hold a variant's
    // pointer across frames).
    const Sprite* Find(std::string_view name, std::span<const MaterialFloat> materialFloats);
    // Whether Find would give a sprite, without logging.
    bool Has(std::string_view name);
    // Find, or for a name with nothing to draw a visible stand-in (a magenta checker),
    // so a missing sprite shows on screen; the miss is logged once per name by Find.
    const Sprite* FindOrStandIn(std::string_view name, std::span<const MaterialFloat> materialFloats = {});
    const Sprite& StandIn();

    // Draws every SVG of the folder and every recipe now.
    void Preload();
    // Names of the SVGs in the sprites folder (subfolders as "dir/name"), sorted.
    std::vector<std::string> SvgNames() const;
    // Image pixels per design pixel for SVG art (the window's size over the 1080 x 1920
    // reference); a change redraws the SVG sprites on next use. Clamped to 0.25..4.
    void SetRasterScale(float scale);
    float RasterScale() const { return rasterScale_; }
    // Bytes held by the drawn images.
    size_t ImageBytes() const;
    // Folder searched for "<name>.png" and "<name>.svg". Changing it forgets the painted sprites.
    void SetOverrideFolder(std::optional<std::filesystem::path> folder);
    std::filesystem::path OverrideFolder() const;
    // Forgets painted sprites (after art changes on disk).
    void Invalidate();
    // Grows whenever a name may give another sprite than before (a recipe added or
    // replaced, Invalidate, a new raster scale or folder); a plain Find's result may be
    // kept while it holds.
    uint64_t Generation() const { return generation_; }

    // A sprite made from an image at run time (dynamic art such as screenshots).
    const Sprite* AddImage(std::string name, Image image, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.f);

private:
    const Sprite* Build(const std::string& name, std::span<const MaterialFloat> floats, const std::string& key);

    SpriteNameMap<Recipe> recipes_;
    SpriteNameMap<std::unique_ptr<Sprite>> painted_;
    std::vector<std::string> variantOrder_;  // oldest first, for the variant bound
    std::unordered_map<std::string, bool> missingLogged_;
    std::optional<std::filesystem::path> overrideFolder_;
    std::unordered_map<std::string, bool> fromSvg_;    // painted keys drawn from an SVG
    std::unordered_map<std::string, bool> svgFailed_;  // names whose SVG could not be drawn
    float rasterScale_ = 1.f;
    uint64_t generation_ = 1;
    std::unique_ptr<Sprite> standIn_;
    std::unordered_map<std::string, std::unique_ptr<DrawnSvg>> predrawn_;  // during Preload; null: failed
};

// A plain sprite found once by name and kept while its atlas's generation holds, so a
// draw each frame does no lookup by name. Reset it when the name changes.
class SpriteRef {
public:
    // The sprite of `name` in `atlas` (null when there is none, as Find).
    const Sprite* Get(SpriteAtlas& atlas, std::string_view name) {
        if (atlas_ != &atlas || generation_ != atlas.Generation() || (sprite_ && sprite_->uid == 0)) {
            sprite_ = atlas.Find(name);
            atlas_ = &atlas;
            generation_ = atlas.Generation();
        }
        return sprite_;
    }
    // The kept sprite, or when none is kept one found only if the atlas Has it (so an
    // unknown name is not logged).
    const Sprite* Peek(SpriteAtlas& atlas, std::string_view name) {
        if (atlas_ == &atlas && generation_ == atlas.Generation() && sprite_ && sprite_->uid != 0) return sprite_;
        return atlas.Has(name) ? Get(atlas, name) : nullptr;
    }
    void Reset() { atlas_ = nullptr; }

private:
    SpriteAtlas* atlas_ = nullptr;
    uint64_t generation_ = 0;
    const Sprite* sprite_ = nullptr;
};

}  // namespace engine
