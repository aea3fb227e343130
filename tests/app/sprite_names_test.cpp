// Every sprite a look or the code asks for is art in resources/sprites/, and every
// drawing there can be drawn.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "battle/battle_art.h"
#include "battle/bubbles/bubble_templates.h"
#include "battle/bubbles/bubble_types.h"
#include "battle/bubbles/effect_pool.h"
#include "battle/presentation/effect_templates.h"
#include "engine/anim/particle_system.h"
#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/templates.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_renderer.h"
#include "garden/garden_art.h"
#include "shell/map/level_map.h"
#include "ui/reward_art.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Sprites computed from numbers rather than drawn.
const std::set<std::string> kComputed = {"white", "square", "energy_bar"};

// A file that can't be opened gives an empty string here rather than an error, so the trouble
// shows up when the caller parses the text.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A look names sprites in "sprite" fields and in fields whose key ends in "Sprite" or
// starts with "taskIcon" (values the panels pass on to SetSprite).
void CollectLookSprites(const engine::Json& node, const std::string& where, std::map<std::string, std::string>& out) {
    // The walk visits the whole tree, as a sprite field may sit at any depth. Scalars match
    // neither branch and end the recursion.
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            const std::string& key = it.key();
            // The comparison is case-sensitive, so a plain "sprite" needs its own test: it does
            // not end in "Sprite".
            const bool names = key == "sprite" || key.ends_with("Sprite") || key.starts_with("taskIcon");
            // An empty value asks for no picture and is passed over. emplace leaves an existing
            // entry alone, so a sprite named by several looks is reported under the first one
            // walked.
            if (names && it->is_string() && !it->get<std::string>().empty()) out.emplace(it->get<std::string>(), where);
            CollectLookSprites(*it, where, out);
        }
    } else if (node.is_array()) {
        for (const engine::Json& child : node) CollectLookSprites(child, where, out);
    }
}

// Gathers the names from four kinds of source: the look files, the sprites found on instantiated
// templates, the constants and tables in code, and the atlas recipes. The checks inside are EXPECT
// because gtest's ASSERT can only be used in a function that returns void; after a failed one the
// walk skips that item and goes on.
std::map<std::string, std::string> NamesAskedFor() {
    std::map<std::string, std::string> names;  // name -> who asks
    for (const auto& entry : fs::directory_iterator(engine::Resources::Root() / "UI")) {
        if (entry.path().extension() != ".json") continue;
        std::optional<engine::Json> look = engine::JsonParse(ReadFile(entry.path()), entry.path().string());
        EXPECT_TRUE(look) << entry.path();
        if (look) CollectLookSprites(*look, entry.path().filename().string(), names);
    }
    // The code's names: every picture of every bubble and attachment template, the
    // battle's own marks, and the tables the screens pick from.
    {
        // The engine lives only for this block. The names are copied into the map as strings, so
        // they outlast the objects they were read from.
        engine::test::HeadlessEngine eng;
        Battle::Bubble::RegisterBubbleTemplates();
        for (Battle::BubbleType type : Battle::kAllBubbleTypes) {
            const std::string kind(Battle::BubbleTypeName(type));
            for (std::string_view prefix : {Battle::Bubble::kBubblePrefix, Battle::Bubble::kAttachmentPrefix}) {
                const std::string path = std::string(prefix) + kind;
                // Not every kind has both a bubble and an attachment template, so a missing path
                // is skipped here and is no failure. A path that is registered must instantiate.
                if (!engine::Templates::Has(path)) continue;
                engine::GameObject* go = engine::Templates::Instantiate(path);
                EXPECT_NE(go, nullptr) << path;
                if (!go) continue;
                for (engine::SpriteRenderer* r : go->GetComponentsInChildren<engine::SpriteRenderer>(true))
                    if (!r->SpriteName().empty()) names.emplace(r->SpriteName(), path);
            }
        }
        Battle::RegisterEffectTemplates();
        // The range runs from 0 to Brush inclusive, so a new effect numbered above Brush is only
        // walked once this bound is moved. Unlike the bubble kinds, each effect in the range must
        // have a template.
        for (int type = 0; type <= static_cast<int>(Battle::EffectType::Brush); ++type) {
            const std::string path = "Effects/" + std::string(Battle::EffectTypeName(static_cast<Battle::EffectType>(type)));
            engine::GameObject* go = engine::Templates::Instantiate(path);
            EXPECT_NE(go, nullptr) << path;
            if (!go) continue;
            for (engine::SpriteRenderer* r : go->GetComponentsInChildren<engine::SpriteRenderer>(true))
                if (!r->SpriteName().empty()) names.emplace(r->SpriteName(), path);
            // Particles hold their sprite name in the system itself, not in a SpriteRenderer, so
            // they need a pass of their own.
            for (engine::ParticleSystem* ps : go->GetComponentsInChildren<engine::ParticleSystem>(true))
                if (!ps->sprite.empty()) names.emplace(ps->sprite, path);
        }
        // Seven colours, each whole and half, give up to 14 names. Colour 0 is left out.
        for (int colour = 1; colour <= 7; ++colour)
            for (bool half : {false, true})
                names.emplace(Battle::Bubble::ColorSpriteName(static_cast<Battle::Bubble::BubbleColor>(colour), half), "bubble colours");
    }
    for (const char* mark : {Battle::kAimLineSprite, Battle::kAimLineRainbowSprite, Battle::kRocketTargetSprite,
                             Battle::kLightningStrikeSprite, Battle::kLaserBeamSprite, Battle::kMascotSprite,
                             Battle::kMascotBackdropSprite})
        names.emplace(mark, "battle art");
    // Having a recipe does not excuse a name from having art: it must be in the folder too, unless
    // kComputed lists it.
    for (const std::string& name : engine::SpriteAtlas::Shared().RecipeNames()) names.emplace(name, "a recipe");
    const UI::RewardSpriteMap& rewards = UI::RewardSprites();
    // The codes are written out by hand, so a reward code added to the map is checked only when it
    // is added here as well.
    for (int code : {1, 101, 102, 103, 104, 105, 106, 107, 999}) names.emplace(rewards.GetSpriteByIndex(code), "reward art");
    names.emplace(rewards.seed, "reward art");
    for (int id = 1; id <= 12; ++id) names.emplace(UI::NurturingSystem::FlowerSprite(id), "garden");
    names.emplace(UI::NurturingSystem::SeedSprite(), "garden");
    names.emplace(UI::NurturingSystem::FertilizerSprite(), "garden");
    for (const char* frame : {"garden_frame_ordinary", "garden_frame_rare", "garden_frame_legend"}) names.emplace(frame, "garden");
    // Two kinds with five stages give ten names, from "plant_rose_1" to "plant_lily_5".
    for (const char* kind : {"rose", "lily"})
        for (int stage = 1; stage <= 5; ++stage) names.emplace("plant_" + std::string(kind) + "_" + std::to_string(stage), "plant");
    return names;
}

TEST(SpriteNames, EveryNameAskedForIsArtInTheFolder) {
    const fs::path folder = engine::Resources::Root() / "sprites";
    const std::map<std::string, std::string> names = NamesAskedFor();
    // Without this floor, a walk that found nothing would leave the missing list empty and the
    // test would pass.
    ASSERT_GT(names.size(), 100u) << "the walk found the looks and the code";
    std::vector<std::string> missing;
    for (const auto& [name, who] : names) {
        if (kComputed.count(name)) continue;
        // Either format will do. Missing names are collected instead of failing at once, so one
        // run lists them all with who asked.
        if (!fs::is_regular_file(folder / (name + ".svg")) && !fs::is_regular_file(folder / (name + ".png"))) {
            missing.push_back(name + " (asked for by " + who + ")");
        }
    }
    // gtest evaluates the streamed message only when the check fails, so the list is not built on
    // a pass.
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string all;
        for (const std::string& m : missing) all += "\n  " + m;
        return "no art for:" + all;
    }();
}

TEST(SpriteNames, EveryDrawingInTheFolderDrawsAtTheWindowsScales) {
    engine::SpriteAtlas atlas;  // the folder alone, no recipes to fall back on
    atlas.SetOverrideFolder(engine::Resources::Root() / "sprites");
    const std::vector<std::string> svgs = atlas.SvgNames();
    ASSERT_GT(svgs.size(), 100u);
    // The capture starts before the first Find, so errors logged while drawing at either scale are
    // counted at the end.
    engine::ScopedLogCapture log;
    for (float scale : {0.5f, 1.f}) {
        // The scale is set before the lookups, and each sprite is looked up again at each scale,
        // since the image size checked below depends on it.
        atlas.SetRasterScale(scale);
        for (const std::string& name : svgs) {
            const engine::Sprite* s = atlas.Find(name);
            ASSERT_NE(s, nullptr) << name;
            int seen = 0;
            // Pixels are four bytes with alpha last, so starting at 3 and stepping by 4 reads
            // alpha alone. One pixel that is not fully transparent is enough.
            for (size_t i = 3; i < s->image->rgba.size(); i += 4) seen += s->image->rgba[i] > 0;
            // The clear bubble is drawn as nothing on purpose.
            if (name != "bubble_kind_clear") {
                EXPECT_GT(seen, 0) << name << " draws nothing at " << scale;
            }
            const engine::Vec2 design = s->PixelSize();
            // The tolerance of one pixel allows for rounding: a design width of 33 at scale 0.5 is
            // 16.5, and both 16 and 17 pass.
            EXPECT_NEAR(s->image->width, design.x * scale, 1.f) << name;
            EXPECT_NEAR(s->image->height, design.y * scale, 1.f) << name;
        }
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace app
