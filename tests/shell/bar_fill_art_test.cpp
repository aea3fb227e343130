// Progress bars as drawn: a sideways fill of a nine-sliced pill keeps both ends the same half
// disc at every share and at both window sizes, and every bar's fill is such a pill.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/resources.h"
#include "engine/object/game_object.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_atlas.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_look.h"

namespace {

namespace fs = std::filesystem;

// Window size in pixels, the parameter each drawing test runs with.
struct Size {
    int width, height;
};

// First and last fill column of one pixel row, both inclusive, so a width is right - left + 1. The
// value -1 means no fill pixel was found.
struct Span {
    int left = -1, right = -1;
};

bool IsFill(engine::Color c) { return c.g - std::max(c.r, c.b) > 0.12f; }

// The path is built from the source folder, so the real art is found whatever folder the tests are
// started from.
void UseResources() {
    engine::World::Clear();
    engine::RenderPipeline::ResetOverlayPasses();
    engine::Resources::SetRoot(fs::path(BUBBLE_SOURCE_DIR) / "resources");
}

class BarFillArtTest : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        UseResources();
        const Size s = GetParam();
        const engine::Vec2 screen{static_cast<float>(s.width), static_cast<float>(s.height)};
        // Camera, canvas, atlas scale and renderer have to agree on the size before the look is
        // built. A width of 540 gives an atlas scale of 0.5.
        engine::Camera::SetScreenSize(screen);
        engine::Canvas::SetScreenSize(screen);
        engine::SpriteAtlas::Shared().SetRasterScale(s.width / 1080.f);
        engine::SdlRendererOptions o;
        o.width = s.width;
        o.height = s.height;
        o.offscreen = true;
        renderer = engine::SdlRenderer::Create(o);
        ASSERT_TRUE(renderer);
        // The loading screen's bar alone, its green fill stretched over the track and filled
        // by amount rather than sized by the loading screen.
        root = engine::ui::InstantiateLook("UI/LoadingScreen");
        ASSERT_NE(root, nullptr);
        // Everything else in the look is hidden, so that no other green pixel is counted and
        // nothing is drawn over the bar.
        for (const char* other : {"Title", "Bubbles", "Bar/Percent", "Bar/Loading"}) {
            engine::GameObject* node = engine::ui::FindNode(*root, other);
            ASSERT_NE(node, nullptr) << other;
            node->SetActive(false);
        }
        engine::GameObject* f = engine::ui::FindNode(*root, "Bar/Fill");
        ASSERT_NE(f, nullptr);
        fill = f->GetComponent<engine::ui::Image>();
        ASSERT_NE(fill, nullptr);
        fill->SetType(engine::ui::Image::Type::Filled);
        fill->SetFillMethod(engine::FillMethod::Horizontal);
    }
    void TearDown() override {
        engine::World::Clear();
        engine::RenderPipeline::ResetOverlayPasses();
        // The atlas is shared by the whole process, so a scale of 0.5 left behind would change
        // later tests.
        engine::SpriteAtlas::Shared().SetRasterScale(1.f);
    }

    // Renders one frame at the given share and reads it back row by row. Only the bottom quarter
    // is scanned, rows 1440 to 1919 at full size, so the bar has to lie there. Rows without a fill
    // pixel are dropped, which makes an undrawn bar an empty list.
    std::vector<Span> DrawFill(float share) {
        fill->SetFillAmount(share);
        engine::RenderPipeline::RenderFrame(*renderer);
        const Size s = GetParam();
        std::vector<Span> rows;
        for (int y = s.height * 3 / 4; y < s.height; ++y) {
            Span span;
            for (int x = 0; x < s.width; ++x) {
                if (!IsFill(renderer->PixelAt(x, y))) continue;
                // The left edge is set once and the right edge moves on with each hit, so a gap
                // inside a row goes unnoticed.
                if (span.left < 0) span.left = x;
                span.right = x;
            }
            if (span.left >= 0) rows.push_back(span);
        }
        return rows;
    }

    std::unique_ptr<engine::SdlRenderer> renderer;
    engine::GameObject* root = nullptr;
    engine::ui::Image* fill = nullptr;
};

TEST_P(BarFillArtTest, BothEndsOfAFilledPillAreTheSameHalfDiscAtEveryShare) {
    const Size size = GetParam();
    const float scale = size.width / 1080.f;
    // 788 x 58 at the reference size inside the 800 x 70 track.
    const float height = 58.f * scale, full = 788.f * scale;
    // Zero is a case of its own: any share above it already draws both round ends, about one full
    // disc wide.
    EXPECT_TRUE(DrawFill(0.f).empty()) << "nothing shows at 0";
    for (float share : {0.01f, 0.3f, 0.77f, 1.f}) {
        const std::string what = std::to_string(size.width) + " wide at " + std::to_string(share);
        const std::vector<Span> rows = DrawFill(share);
        // The row loop below leaves out two rows at each end, so it needs more than four to check
        // anything.
        ASSERT_GT(rows.size(), 4u) << what;
        EXPECT_NEAR(static_cast<float>(rows.size()), height, 2.f) << what;
        int left = size.width, right = 0;
        for (const Span& r : rows) {
            left = std::min(left, r.left);
            right = std::max(right, r.right);
        }
        // The two ends take one bar height and only the rest grows with the share. At full size a
        // share of 0.3 gives 58 + 0.3 * (788 - 58) = 277 pixels, and a share of 1 gives 788.
        EXPECT_NEAR(static_cast<float>(right - left + 1), height + share * (full - height), 2.f) << what;
        const float radius = rows.size() / 2.f;
        // The two outermost rows at top and bottom are skipped: the circle is almost flat there,
        // so a row's small offset moves the edge by many pixels.
        for (size_t i = 2; i + 2 < rows.size(); ++i) {
            const int inLeft = rows[i].left - left, inRight = right - rows[i].right;
            EXPECT_LE(std::abs(inLeft - inRight), 1) << what << ", row " << i;
            // Distance from the row's centre to the bar's middle. With 58 rows the radius is 29;
            // row 2 has dy 26.5 and an expected inset of about 17.2, row 28 has dy 0.5 and almost
            // none.
            const float dy = std::fabs(i + 0.5f - radius);
            const float circle = radius - std::sqrt(std::max(0.f, radius * radius - dy * dy));
            // Only the right end is held against the circle. The left one follows from the check
            // above, which allows one pixel between the two.
            EXPECT_NEAR(static_cast<float>(inRight), circle, 1.5f) << what << ", row " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BarFillArtTest, ::testing::Values(Size{1080, 1920}, Size{540, 960}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             // Test names may hold only letters, digits and underscores, hence an
                             // x between the numbers, as in 1080x1920.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(BarFillLooks, EveryProgressBarFillsAPill) {
    UseResources();
    engine::SpriteAtlas& atlas = engine::SpriteAtlas::Shared();
    struct Bar {
        const char* look;
        const char* fill;
    };
    // Each entry pairs a look with the path of its fill node. A new progress bar is covered only
    // once it is added here.
    const Bar bars[] = {{"UI/StageRewardsPanel", "Popup/Bar/Fill"},
                        {"UI/DailyTaskPanel", "Popup/Bar/Fill"},
                        {"UI/CollectBubblesPanel", "Popup/View/Bar/Fill"},
                        {"UI/MainMenu", "Right/CollectBubblesBtn/Bar/Fill"},
                        {"UI/MainMenu", "Left/DailyTaskBtn/Progress/Fill"},
                        {"UI/PenguinComeHomePanel", "Matching/Bar/Fill"},
                        {"UI/PlantPanel", "Popup/Flower/Progress/Bar/Fill"}};
    for (const Bar& bar : bars) {
        const std::string what = std::string(bar.look) + " " + bar.fill;
        // Each look starts in an empty world, so nothing from the one before stays around.
        engine::World::Clear();
        engine::GameObject* root = engine::ui::InstantiateLook(bar.look);
        ASSERT_NE(root, nullptr) << what;
        engine::GameObject* node = engine::ui::FindNode(*root, bar.fill);
        ASSERT_NE(node, nullptr) << what;
        const auto* image = node->GetComponent<engine::ui::Image>();
        ASSERT_NE(image, nullptr) << what;
        EXPECT_EQ(image->GetType(), engine::ui::Image::Type::Filled) << what;
        EXPECT_EQ(image->GetFillMethod(), engine::FillMethod::Horizontal) << what;
        ASSERT_TRUE(atlas.Has(image->Sprite())) << what;
        const engine::Sprite* sprite = atlas.Find(image->Sprite());
        ASSERT_NE(sprite, nullptr) << what;
        // A pill: its top and bottom borders take the whole drawing but the middle pixel.
        const float rows = sprite->border.top + sprite->border.bottom;
        EXPECT_GT(rows, 0.f) << what;
        // The allowance of 1.5 covers the one stretched middle row plus rounding. A drawing 58
        // high passes with borders of 29 and 28, since 57 is at least 56.5, and fails with 28 and
        // 28.
        EXPECT_GE(rows, sprite->PixelSize().y - 1.5f) << what << " (" << image->Sprite() << ")";
    }
    engine::World::Clear();
}

// The daily task's menu button slides its fill in from the left under the track's mask, by
// the fill's width times the share: nothing shows at 0 and the whole track at 1.
TEST(BarFillLooks, TheDailyTaskButtonsFillSlidesInWithItsShare) {
    UseResources();
    engine::GameObject* root = engine::ui::InstantiateLook("UI/MainMenu");
    ASSERT_NE(root, nullptr);
    engine::GameObject* track = engine::ui::FindNode(*root, "Left/DailyTaskBtn/Progress");
    engine::GameObject* fill = engine::ui::FindNode(*root, "Left/DailyTaskBtn/Progress/Fill");
    ASSERT_TRUE(track && fill);
    auto* trackRect = track->GetComponent<engine::RectTransform>();
    auto* fillRect = fill->GetComponent<engine::RectTransform>();
    ASSERT_TRUE(trackRect && fillRect);
    const float width = fillRect->Size().x;
    // The fill has to be as wide as the track, or a share of 1 would not cover it exactly.
    EXPECT_NEAR(width, trackRect->Size().x, 0.01f);
    const auto box = trackRect->WorldCorners();
    for (float share : {0.f, 0.4f, 1.f}) {
        // At position 0 the fill lies wholly to the left of the track. With a width of 200, a
        // share of 0.4 moves it by 80, and its right edge then stands 80 inside the track.
        fillRect->SetAnchoredPosition({width * share, 0.f});
        const auto shown = fillRect->WorldCorners();
        // Corner 0 is the lower left, corner 2 the upper right.
        EXPECT_NEAR(shown[2].x - box[0].x, width * share, 0.01f) << share;
        // The slide is sideways only, so the lower and upper edges have to stay on the track's.
        EXPECT_NEAR(shown[0].y, box[0].y, 0.01f) << share;
        EXPECT_NEAR(shown[2].y, box[2].y, 0.01f) << share;
    }
    engine::World::Clear();
}

}  // namespace
