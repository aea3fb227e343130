/*
 * Turns bubble kinds and attachment kinds into their names, and uses the first of these lookups to
 * tell whether a raw number names a kind. The switches hold no state and have no default branch,
 * so a number outside the enumeration falls through to an empty view. A value added to either
 * enumeration therefore needs its case here as well, or it counts as nameless.
 */
#include "battle/bubbles/bubble_types.h"

namespace Battle {

// The views point at string literals, so they stay valid for the whole run and callers may keep
// them without copying.
std::string_view BubbleTypeName(BubbleType type) {
    switch (type) {
        case BubbleType::None: return "None";
        case BubbleType::Blue: return "Blue";
        case BubbleType::Green: return "Green";
        case BubbleType::Yellow: return "Yellow";
        case BubbleType::Red: return "Red";
        case BubbleType::Indigo: return "Indigo";
        case BubbleType::Orange: return "Orange";
        case BubbleType::Violet: return "Violet";
        case BubbleType::RandomColor: return "RandomColor";
        case BubbleType::BlueGem: return "BlueGem";
        case BubbleType::GreenGem: return "GreenGem";
        case BubbleType::YellowGem: return "YellowGem";
        case BubbleType::RedGem: return "RedGem";
        case BubbleType::IndigoGem: return "IndigoGem";
        case BubbleType::OrangeGem: return "OrangeGem";
        case BubbleType::VioletGem: return "VioletGem";
        case BubbleType::Coin: return "Coin";
        case BubbleType::GiantCoinPlaceholder: return "GiantCoinPlaceholder";
        case BubbleType::GiantCoin: return "GiantCoin";
        case BubbleType::Boom: return "Boom";
        case BubbleType::Rocket: return "Rocket";
        case BubbleType::RoadBlock: return "RoadBlock";
        case BubbleType::Lightning: return "Lightning";
        case BubbleType::Stone: return "Stone";
        case BubbleType::Paintball: return "Paintball";
        case BubbleType::Air: return "Air";
        case BubbleType::Brush: return "Brush";
        case BubbleType::Spiked: return "Spiked";
        case BubbleType::DoubleColor: return "DoubleColor";
        case BubbleType::ArrowRight: return "ArrowRight";
        case BubbleType::ArrowLeft: return "ArrowLeft";
        case BubbleType::ArrowTopLeft: return "ArrowTopLeft";
        case BubbleType::ArrowTopRight: return "ArrowTopRight";
        case BubbleType::Windmill: return "Windmill";
        case BubbleType::SlatePlaceholder: return "SlatePlaceholder";
        case BubbleType::SlateHorizon: return "SlateHorizon";
        case BubbleType::SlateUpperLeft: return "SlateUpperLeft";
        case BubbleType::SlateUpperRight: return "SlateUpperRight";
        case BubbleType::AddBall: return "AddBall";
        case BubbleType::WaterDrop: return "WaterDrop";
        case BubbleType::Ice: return "Ice";
        case BubbleType::Cloud: return "Cloud";
        case BubbleType::Random: return "Random";
        case BubbleType::Net: return "Net";
        case BubbleType::ShellClose: return "ShellClose";
        case BubbleType::ShellOpen: return "ShellOpen";
        case BubbleType::Bomb: return "Bomb";
        case BubbleType::RocketProp: return "RocketProp";
        case BubbleType::LightningProp: return "LightningProp";
        case BubbleType::LaserProp: return "LaserProp";
        case BubbleType::UniversalColorProp: return "UniversalColorProp";
    }
    // Reached by the gaps in the numbering: 18 or 65 matches no case and gives an empty view.
    return {};
}

// The cast is well defined for every int because the enumeration fixes int as its underlying type.
// None and the attachment flags count as named: 0 gives "None" and 100 gives "Ice", so both return
// true, while 18 returns false.
bool IsNamedBubbleType(int value) { return !BubbleTypeName(static_cast<BubbleType>(value)).empty(); }

// Takes one flag at a time. Ice is 1 here but 100 in BubbleType, so the two enumerations must not
// be cast into each other even though the names agree.
std::string_view AttachmentTypeName(AttachmentType type) {
    switch (type) {
        case AttachmentType::Ice: return "Ice";
        case AttachmentType::Cloud: return "Cloud";
        case AttachmentType::Random: return "Random";
        case AttachmentType::Net: return "Net";
        case AttachmentType::ShellClose: return "ShellClose";
        case AttachmentType::ShellOpen: return "ShellOpen";
    }
    // A combination of flags ends here too: Ice with Cloud is 1 + 2 = 3, which is no single kind.
    return {};
}

}  // namespace Battle
