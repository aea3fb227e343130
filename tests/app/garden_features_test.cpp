#include "app/garden_features.h"

#include <gtest/gtest.h>

#include "core/services.h"
#include "shell/menu/menu_services.h"

namespace app {
namespace {

// What the menu had before the garden: it answers one feature of its own.
class EarlierFeatures final : public Shell::IMenuFeatures {
public:
    std::vector<Shell::MenuFeature> opened;
    bool Open(Shell::MenuFeature feature, int) override {
        opened.push_back(feature);
        return feature == Shell::MenuFeature::CloudSave;
    }
    bool BadgeDue(Shell::MenuFeature feature) override { return feature == Shell::MenuFeature::DailyTask; }
};

TEST(GardenFeatures, AnswersOnlyTheGardenAndForwardsTheRest) {
    Common::Services::ResetAll();
    Common::Services::Provide<Shell::IMenuFeatures, EarlierFeatures>();
    auto& earlier = static_cast<EarlierFeatures&>(Common::Services::Get<Shell::IMenuFeatures>());
    ProvideGardenFeatures();
    Shell::IMenuFeatures& features = Common::Services::Get<Shell::IMenuFeatures>();
    ASSERT_NE(&features, static_cast<Shell::IMenuFeatures*>(&earlier));
    EXPECT_TRUE(features.Open(Shell::MenuFeature::CloudSave));
    EXPECT_FALSE(features.Open(Shell::MenuFeature::LuckyWheel));
    EXPECT_TRUE(features.BadgeDue(Shell::MenuFeature::DailyTask));
    // Without a live menu there is nowhere to open the garden; the earlier provider is not asked.
    EXPECT_FALSE(features.Open(Shell::MenuFeature::Garden));
    EXPECT_EQ(earlier.opened, (std::vector<Shell::MenuFeature>{Shell::MenuFeature::CloudSave, Shell::MenuFeature::LuckyWheel}));
    Common::Services::ResetAll();
}

}  // namespace
}  // namespace app
