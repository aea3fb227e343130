#pragma once
// Named sprites drawn from recipes, so the game looks clean without shipped art.
//
// A sprite is found by name. "resources/sprites/<name>.png" wins over a recipe of the
// same name (a name with '/' maps to a subfolder). Sprites are painted on first use and
// kept; Preload paints every recipe at once.
//
// Names (snake_case):
//   bubble_<colour>, bubble_<colour>_half    shaded bubbles (the half is the left half);
//                                            colours: blue green yellow red indigo orange
//                                            violet (the BubbleColor names); purple = violet
//   bubble_white                             a neutral shaded bubble for tinting
//   aim_<colour>                             aim preview ring; line_<colour>: aim line dots
//   white (4 x 4), square, circle, half_circle, soft_circle, ring, dot, rounded_rect
//   star, star_empty, panel, panel_dark, button_<green|blue|red|yellow|gray>  (panels,
//                                            buttons, square and rounded_rect nine-slice)
//   icon_<coin heart lightning bomb rocket laser brush gem drop padlock pause plus
//         arrow hand close check gear>       (arrow points right; rotate for the others)
//   energy_bar                               reads the material float "_WaterDeep" (1 empty, 0 full)
// Game code adds its own with AddRecipe (see RecipeParams and the painters in
// sprite_recipes.h) or by dropping a PNG into resources/sprites/.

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

    Vec2 PixelSize() const {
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

class SpriteAtlas {
public:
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

    // Paints every recipe now.
    void Preload();
    // Folder searched for "<name>.png". Changing it forgets the painted sprites.
    void SetOverrideFolder(std::optional<std::filesystem::path> folder);
    std::filesystem::path OverrideFolder() const;
    // Forgets painted sprites (after art changes on disk).
    void Invalidate();

    // A sprite made from an image at run time (dynamic art such as screenshots).
    const Sprite* AddImage(std::string name, Image image, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.f);

private:
    const Sprite* Build(const std::string& name, std::span<const MaterialFloat> floats, const std::string& key);

    std::unordered_map<std::string, Recipe> recipes_;
    std::unordered_map<std::string, std::unique_ptr<Sprite>> painted_;
    std::vector<std::string> variantOrder_;  // oldest first, for the variant bound
    std::unordered_map<std::string, bool> missingLogged_;
    std::optional<std::filesystem::path> overrideFolder_;
};

}  // namespace engine
