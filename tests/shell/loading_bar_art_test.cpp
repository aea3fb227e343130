// The loading screen's bar as drawn: its fill's two ends are the same half disc at every
// share and at both the reference size and a small window.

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
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "shell/login/loading_progress.h"

namespace {

namespace fs = std::filesystem;

struct Size {
    int width, height;
};

// Per row of the fill: its first and last green pixel (-1 when the row has none).
struct Span {
    int left = -1, right = -1;
};

bool IsFill(engine::Color c) { return c.g - std::max(c.r, c.b) > 0.12f; }

class LoadingBarArtTest : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        engine::World::Clear();
        engine::RenderPipeline::ResetOverlayPasses();
        engine::Resources::SetRoot(fs::path(BUBBLE_SOURCE_DIR) / "resources");
        const Size s = GetParam();
        const engine::Vec2 screen{static_cast<float>(s.width), static_cast<float>(s.height)};
        engine::Camera::SetScreenSize(screen);
        engine::Canvas::SetScreenSize(screen);
        engine::SpriteAtlas::Shared().SetRasterScale(s.width / 1080.f);
        engine::SdlRendererOptions o;
        o.width = s.width;
        o.height = s.height;
        o.offscreen = true;
        renderer = engine::SdlRenderer::Create(o);
        ASSERT_TRUE(renderer);
        root = engine::ui::InstantiateLook("UI/LoadingScreen");
        ASSERT_NE(root, nullptr);
        // The bar alone on the dark background: no title, bubbles or words over it.
        for (const char* other : {"Title", "Bubbles", "Bar/Percent", "Bar/Loading"}) {
            engine::GameObject* node = engine::ui::FindNode(*root, other);
            ASSERT_NE(node, nullptr) << other;
            node->SetActive(false);
        }
        engine::GameObject* f = engine::ui::FindNode(*root, "Bar/Fill");
        ASSERT_NE(f, nullptr);
        fill = f->GetComponent<engine::ui::Image>();
        ASSERT_NE(fill, nullptr);
    }
    void TearDown() override {
        engine::World::Clear();
        engine::RenderPipeline::ResetOverlayPasses();
        engine::SpriteAtlas::Shared().SetRasterScale(1.f);
    }

    std::vector<Span> DrawFill(float share) {
        Shell::ShowLoadingShare(*fill, share);
        engine::RenderPipeline::RenderFrame(*renderer);
        const Size s = GetParam();
        // The bar lies in the lower quarter of the screen.
        std::vector<Span> rows;
        for (int y = s.height * 3 / 4; y < s.height; ++y) {
            Span span;
            for (int x = 0; x < s.width; ++x) {
                if (!IsFill(renderer->PixelAt(x, y))) continue;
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

TEST_P(LoadingBarArtTest, BothEndsOfTheFillAreTheSameHalfDiscAtEveryShare) {
    const Size size = GetParam();
    const float scale = size.width / 1080.f;
    // The fill is 788 x 58 at the reference size inside its 800 x 70 track.
    const float height = 58.f * scale, full = 788.f * scale;
    EXPECT_TRUE(DrawFill(0.f).empty()) << "nothing shows before the bar starts";
    for (float share : {0.01f, 0.3f, 0.77f, 1.f}) {
        const std::string what = std::to_string(size.width) + " wide at " + std::to_string(share);
        const std::vector<Span> rows = DrawFill(share);
        ASSERT_GT(rows.size(), 4u) << what;
        EXPECT_NEAR(static_cast<float>(rows.size()), height, 2.f) << what;
        int left = size.width, right = 0;
        for (const Span& r : rows) {
            left = std::min(left, r.left);
            right = std::max(right, r.right);
        }
        const float width = static_cast<float>(right - left + 1);
        EXPECT_NEAR(width, height + share * (full - height), 2.f) << what;
        const float radius = rows.size() / 2.f;
        // The outermost two rows are mostly edge blending (the small window's fill starts
        // half a pixel into a row); the curve shows in the rows between.
        for (size_t i = 2; i + 2 < rows.size(); ++i) {
            const int inLeft = rows[i].left - left, inRight = right - rows[i].right;
            // The same curve at both ends...
            EXPECT_LE(std::abs(inLeft - inRight), 1) << what << ", row " << i;
            // ... and that curve a circle as tall as the fill.
            const float dy = std::fabs(i + 0.5f - radius);
            const float circle = radius - std::sqrt(std::max(0.f, radius * radius - dy * dy));
            EXPECT_NEAR(static_cast<float>(inRight), circle, 1.5f) << what << ", row " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoadingBarArtTest, ::testing::Values(Size{1080, 1920}, Size{540, 960}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
