#pragma once
// The battle's plain end panel until the shell's level panels exist: says won or lost with
// the score and stars, and offers to play again, go on to the next level or leave.

#include <string>

#include "ui/panel.h"
#include "engine/base/object.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace Battle {

class OutcomePanel final : public Common::PanelOf<void> {
public:
    static constexpr Common::PanelType kType = Common::PanelType::None;
    static constexpr const char* kLook = "UI/OutcomePanel";

    void ShowWon(int score, int stars);
    void ShowLost(int score);
    bool IsWon() const { return won_; }
    const std::string& Message() const { return message_; }

    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> detail;
    engine::Ref<engine::Button> retryBtn, nextBtn, menuBtn;

protected:
    void BindLook() override;

private:
    void Open(const std::string& heading, const std::string& body);
    bool won_ = false;
    std::string message_;
};

}  // namespace Battle
