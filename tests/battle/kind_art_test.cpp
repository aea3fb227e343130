// The kinds read apart at a glance: each kind and attachment has a drawn picture of its
// own, none of them the aim highlight's ring, and what is drawn over a bubble (gem mark,
// second colour, attachment, highlights) stays over it whatever order the bubble takes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle/bubbles/bubble.h"
#include "battle/bubbles/bubble_templates.h"
#include "battle/bubbles/bubble_types.h"
#include "engine/loop/headless.h"
#include "engine/object/game_object.h"
#include "engine/object/templates.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_renderer.h"

namespace {

using Battle::BubbleType;
namespace BB = Battle::Bubble;

// Only direct children named "Sprite" count; deeper objects are not searched. A "Sprite" child
// without a renderer is passed over and the loop goes on to the next one. An object with no match
// gives an empty name.
std::string PictureOf(engine::GameObject& go) {
    for (int i = 0; i < go.GetTransform().ChildCount(); ++i) {
        engine::GameObject& child = go.GetTransform().GetChild(i).GetGameObject();
        if (child.Name() != "Sprite") continue;
        if (auto* r = child.GetComponent<engine::SpriteRenderer>()) return r->SpriteName();
    }
    return {};
}

TEST(KindArt, EachKindAndAttachmentHasAPictureOfItsOwn) {
    engine::test::HeadlessEngine eng;
    // The templates must be registered first, because the loop below instantiates each kind and
    // attachment by its path.
    BB::RegisterBubbleTemplates();
    std::vector<std::string> paths;
    for (BubbleType t : {BubbleType::Air, BubbleType::Windmill, BubbleType::ArrowLeft, BubbleType::Stone,
                         BubbleType::Spiked, BubbleType::Paintball}) {
        paths.push_back(std::string(BB::kBubblePrefix) + std::string(Battle::BubbleTypeName(t)));
    }
    for (Battle::AttachmentType t : {Battle::AttachmentType::Net, Battle::AttachmentType::Random, Battle::AttachmentType::Cloud,
                                 Battle::AttachmentType::Ice}) {
        paths.push_back(std::string(BB::kAttachmentPrefix) + std::string(Battle::AttachmentTypeName(t)));
    }
    std::set<std::string> seen;
    for (const std::string& path : paths) {
        engine::GameObject* go = engine::Templates::Instantiate(path);
        ASSERT_NE(go, nullptr) << path;
        const std::string picture = PictureOf(*go);
        // The picture is one of the game's drawings, and shows something.
        const engine::Sprite* art = engine::SpriteAtlas::Shared().Find(picture);
        ASSERT_NE(art, nullptr) << path << ": " << picture;
        EXPECT_GT(art->designSize.x, 0.f) << path << ": " << picture << " is not drawn art";
        int shown = 0;
        // Starts at byte 3 and steps by 4, so it reads the alpha of each RGBA pixel (bytes 3, 7,
        // 11 and so on). A pixel counts as shown above 128, so a picture made only of faint pixels
        // still fails as blank.
        for (size_t i = 3; i < art->image->rgba.size(); i += 4) shown += art->image->rgba[i] > 128;
        EXPECT_GT(shown, 0) << path << ": " << picture << " is blank";
        // The highlights are rings; plain icons are the HUD's.
        EXPECT_NE(picture, "ring") << path;
        // With a start position of 0, rfind can match only at the very front, so this is a prefix
        // test: "icon_x" gives 0 and fails, while "my_icon_x" gives npos and passes.
        EXPECT_NE(picture.rfind("icon_", 0), 0u) << path << ": " << picture;
        // One set serves bubbles and attachments together, so an attachment may not borrow a
        // bubble's picture either. The insert reports false for a name already in the set, so the
        // failure names the later of the two paths.
        EXPECT_TRUE(seen.insert(picture).second) << path << " shares its picture " << picture;
    }
}

TEST(KindArt, MarksOverABubbleStayOverItsOwnOrder) {
    engine::test::HeadlessEngine eng;
    BB::RegisterBubbleTemplates();
    for (BubbleType t : {BubbleType::RedGem, BubbleType::DoubleColor}) {
        engine::GameObject* go =
            engine::Templates::Instantiate(std::string(BB::kBubblePrefix) + std::string(Battle::BubbleTypeName(t)));
        ASSERT_NE(go, nullptr);
        auto* bubble = go->GetComponent<BB::Bubble>();
        ASSERT_NE(bubble, nullptr);
        // The net is made as a child of the bubble, so the walk over child renderers below meets
        // it along with the bubble's own marks.
        engine::GameObject* attachment = engine::Templates::Instantiate(
            std::string(BB::kAttachmentPrefix) + std::string(Battle::AttachmentTypeName(Battle::AttachmentType::Net)), go);
        ASSERT_NE(attachment, nullptr);
        // The orders go up and then down. A mark with a fixed order of, say, 50 would pass at 3
        // and fail at 10000, and the final 1 shows that the bubble's own order can drop again.
        for (int order : {3, 10000, 1}) {
            bubble->SetSpriteOrder(order, std::string(BB::kBubbleLayer));
            const engine::SpriteRenderer* main = bubble->bubbleSprite.Get();
            ASSERT_NE(main, nullptr);
            EXPECT_EQ(main->SortingOrder(), order);
            // Passing true takes in renderers on inactive objects, so a mark that is hidden at the
            // moment must keep its place too.
            for (engine::SpriteRenderer* r : go->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
                if (r == main) continue;
                EXPECT_GT(r->SortingOrder(), order) << Battle::BubbleTypeName(t) << " " << r->GetGameObject().Name();
                // Sorting orders compare only within one sorting layer, so the higher order
                // checked above proves nothing unless the layers match.
                EXPECT_EQ(r->SortingLayerName(), main->SortingLayerName());
            }
        }
    }
}

}  // namespace
