// The view base: a view made by its factory is bound at once, even below an inactive
// parent, and only once; a panel made by its factory carries the kind of its class.

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/object/game_object.h"
#include "engine/object/templates.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_look.h"
#include "tests/ui/panels/panels_test_support.h"
#include "ui/panel.h"
#include "ui/view.h"

namespace panels_test {
namespace {

// A cell look: a root with a label and a badge.
engine::GameObject& BuildCell(engine::GameObject* parent) {
    auto& go = engine::GameObject::Create("TestCell", parent);
    // Label becomes child 0 and Badge child 1; the test that attaches a view to a node finds the
    // badge through GetChild(1), so keep this order.
    engine::GameObject::Create("Label", &go).AddComponent<engine::Text>();
    engine::GameObject::Create("Badge", &go);
    return go;
}

// Finds its nodes by name and counts its binds. The count is needed because a second bind would
// leave the same live references and go unnoticed.
class TestCell final : public Common::View {
public:
    static constexpr const char* kLook = "UI/TestCell";
    engine::Ref<engine::Text> label;
    engine::Ref<engine::GameObject> badge;
    int binds = 0;

protected:
    void BindLook() override {
        ++binds;
        engine::ui::Bind(label, *this, "Label");
        engine::ui::Bind(badge, *this, "Badge");
    }
};

class MissingCell final : public Common::View {
public:
    // ViewTest registers no template under this name, so the factory has nothing to build from.
    static constexpr const char* kLook = "UI/TestNoSuchCell";
};

class TestDialog final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::LuckyWheel;
    static constexpr const char* kLook = "UI/TestDialog";
    bool popupBeforeLook = false;

protected:
    // popup is inherited and not bound here. Recording whether it is live at this moment tells if
    // the base took it before the class binds its own nodes.
    void BindLook() override { popupBeforeLook = popup.Live(); }
};

class ViewTest : public PanelsFixture {
protected:
    void SetUp() override {
        PanelsFixture::SetUp();
        // The return type is spelled out because a lambda would otherwise deduce a GameObject by
        // value instead of a reference.
        engine::Templates::Register(TestCell::kLook, [](engine::GameObject* parent) -> engine::GameObject& {
            return BuildCell(parent);
        });
        engine::Templates::Register(TestDialog::kLook, [](engine::GameObject* parent) -> engine::GameObject& {
            auto& go = engine::GameObject::Create("TestDialog", parent);
            engine::GameObject::Create("Popup", &go);
            return go;
        });
    }
};

TEST_F(ViewTest, AViewMadeByItsFactoryIsBoundAtOnceAndOnce) {
    struct Case {
        const char* name;
        bool activeParent;
    };
    // Below an inactive parent the cell cannot wake, so that case passes only if the factory binds
    // the view itself.
    for (const Case& c : {Case{"active parent", true}, Case{"inactive parent", false}}) {
        SCOPED_TRACE(c.name);
        auto& parent = engine::GameObject::Create("List");
        parent.SetActive(c.activeParent);
        TestCell* cell = Common::CreateView<TestCell>(&parent);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetGameObject().Parent(), &parent);
        EXPECT_TRUE(cell->IsBound());
        EXPECT_TRUE(cell->label.Live());
        EXPECT_TRUE(cell->badge.Live());
        // For the inactive case this is the first wake, which must notice that the factory has
        // already bound the view.
        parent.SetActive(true);  // waking later binds nothing again
        eng.Step();
        EXPECT_EQ(cell->binds, 1);
        // Removed at once, so the next case starts without this "List".
        engine::DestroyImmediate(parent);
    }
}

TEST_F(ViewTest, AViewAttachedToANodeOfALargerLookIsBoundThere) {
    auto& panel = engine::GameObject::Create("Panel");
    engine::GameObject& node = BuildCell(&panel);
    // Switched off before the view is attached, so the bind seen below comes from AttachView and
    // not from waking.
    panel.SetActive(false);
    TestCell& cell = Common::AttachView<TestCell>(node);
    EXPECT_TRUE(cell.label.Live());
    // The badge must be the one below this very node, since the view sits inside a larger look and
    // not at its root.
    EXPECT_EQ(&cell.badge->GetTransform(), &node.GetTransform().GetChild(1));
    panel.SetActive(true);
    eng.Step();
    EXPECT_EQ(cell.binds, 1);
}

TEST_F(ViewTest, AViewAddedByHandBindsWhenItWakes) {
    auto& holder = engine::GameObject::Create("Holder");
    holder.SetActive(false);
    engine::GameObject& node = BuildCell(&holder);
    // Added without the factory, the view stays unbound for as long as its holder is inactive.
    TestCell& cell = node.AddComponent<TestCell>();
    EXPECT_FALSE(cell.IsBound());
    holder.SetActive(true);
    // No frame is stepped in between: activating the holder wakes and binds the view within the
    // call.
    EXPECT_TRUE(cell.IsBound());
    EXPECT_TRUE(cell.label.Live());
    EXPECT_EQ(cell.binds, 1);
}

TEST_F(ViewTest, AMissingLookMakesNoView) {
    // Starts before the factory call, so that the error it logs is captured.
    engine::ScopedLogCapture log;
    EXPECT_EQ(Common::CreateView<MissingCell>(nullptr), nullptr);
    EXPECT_TRUE(log.Contains("UI/TestNoSuchCell", engine::LogLevel::Error));
}

TEST_F(ViewTest, APanelMadeByItsFactoryHasItsClassKindAndItsFrameFirst) {
    auto& root = engine::GameObject::Create("Canvas");
    TestDialog* dialog = Common::CreatePanel<TestDialog>(&root);
    ASSERT_NE(dialog, nullptr);
    // The test never sets panelType; it comes from TestDialog::kType.
    EXPECT_EQ(dialog->panelType, Common::PanelType::LuckyWheel);
    EXPECT_TRUE(dialog->IsBound());
    EXPECT_TRUE(dialog->popupBeforeLook) << "the panel's Popup is taken before its own nodes";
}

}  // namespace
}  // namespace panels_test
