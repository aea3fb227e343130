#pragma once
// The enumerations every battle rule shares: a bubble's kind, colour, shot class and turn
// state, the attachment kinds and the reasons a bubble asks its attachments to react.
// The name of each kind and attachment value is also its template's resource name.

#include <cstdint>
#include <string_view>

namespace Battle {

// A grid cell: x is the row (0 the ceiling, counting down), y the column (0 at the left).
struct MapPos {
    int x = 0;
    int y = 0;

    constexpr MapPos() = default;
    constexpr MapPos(int row, int column) : x(row), y(column) {}
    friend constexpr bool operator==(MapPos, MapPos) = default;
};

// The values of 100 and more are the attachment flags of the level cell codes; they name
// no bubble. Numbers missing from the list are no kind (18 is only a cell code).
enum class BubbleType : int {
    None = 0,
    Blue = 1,
    Green = 2,
    Yellow = 3,
    Red = 4,
    Indigo = 5,
    Orange = 6,
    Violet = 7,
    RandomColor = 8,
    BlueGem = 11,
    GreenGem = 12,
    YellowGem = 13,
    RedGem = 14,
    IndigoGem = 15,
    OrangeGem = 16,
    VioletGem = 17,
    Coin = 20,
    GiantCoinPlaceholder = 21,
    GiantCoin = 22,
    Boom = 51,
    Rocket = 52,
    RoadBlock = 53,
    Lightning = 54,
    Stone = 55,
    Paintball = 56,
    Air = 57,
    Brush = 58,
    Spiked = 59,
    DoubleColor = 60,
    ArrowRight = 61,
    ArrowLeft = 62,
    ArrowTopLeft = 63,
    ArrowTopRight = 64,
    Windmill = 80,
    SlatePlaceholder = 81,
    SlateHorizon = 82,
    SlateUpperLeft = 83,
    SlateUpperRight = 84,
    AddBall = 85,
    WaterDrop = 86,
    Ice = 100,
    Cloud = 200,
    Random = 400,
    Net = 800,
    ShellClose = 1600,
    ShellOpen = 3200,
    Bomb = 7000,
    RocketProp = 7001,
    LightningProp = 7002,
    LaserProp = 7003,
    UniversalColorProp = 7004,
};

// Every named kind value in declaration order (attachment flags included).
inline constexpr BubbleType kAllBubbleTypes[] = {
    BubbleType::None, BubbleType::Blue, BubbleType::Green, BubbleType::Yellow, BubbleType::Red,
    BubbleType::Indigo, BubbleType::Orange, BubbleType::Violet, BubbleType::RandomColor,
    BubbleType::BlueGem, BubbleType::GreenGem, BubbleType::YellowGem, BubbleType::RedGem,
    BubbleType::IndigoGem, BubbleType::OrangeGem, BubbleType::VioletGem, BubbleType::Coin,
    BubbleType::GiantCoinPlaceholder, BubbleType::GiantCoin, BubbleType::Boom, BubbleType::Rocket,
    BubbleType::RoadBlock, BubbleType::Lightning, BubbleType::Stone, BubbleType::Paintball,
    BubbleType::Air, BubbleType::Brush, BubbleType::Spiked, BubbleType::DoubleColor,
    BubbleType::ArrowRight, BubbleType::ArrowLeft, BubbleType::ArrowTopLeft, BubbleType::ArrowTopRight,
    BubbleType::Windmill, BubbleType::SlatePlaceholder, BubbleType::SlateHorizon,
    BubbleType::SlateUpperLeft, BubbleType::SlateUpperRight, BubbleType::AddBall, BubbleType::WaterDrop,
    BubbleType::Ice, BubbleType::Cloud, BubbleType::Random, BubbleType::Net, BubbleType::ShellClose,
    BubbleType::ShellOpen, BubbleType::Bomb, BubbleType::RocketProp, BubbleType::LightningProp,
    BubbleType::LaserProp, BubbleType::UniversalColorProp,
};

// The value's name ("RocketProp"); empty for a number that names no kind.
std::string_view BubbleTypeName(BubbleType type);
// Whether the number is one of the named values above.
bool IsNamedBubbleType(int value);

// Attachment kinds, as flag values (the cell code's hundreds).
enum class AttachmentType : int {
    Ice = 1,
    Cloud = 2,
    Random = 4,
    Net = 8,
    ShellClose = 16,
    ShellOpen = 32,
};

inline constexpr AttachmentType kAllAttachmentTypes[] = {
    AttachmentType::Ice,        AttachmentType::Cloud,      AttachmentType::Random,
    AttachmentType::Net,        AttachmentType::ShellClose, AttachmentType::ShellOpen,
};

std::string_view AttachmentTypeName(AttachmentType type);

namespace Bubble {

enum class BubbleColor : int {
    None = 0,
    Blue = 1,
    Green = 2,
    Yellow = 3,
    Red = 4,
    Indigo = 5,
    Orange = 6,
    Violet = 7,
};

inline constexpr bool IsPlainColor(int value) { return value >= 1 && value <= 7; }

// How a shot acts: a Normal shot is inserted and pops its colour group; any other is not
// inserted and is popped itself. Kinds also read the class of the bubble that triggers them.
enum class SkillType : int {
    Normal = 0,
    Special = 1,
    Global = 2,
};

// A bubble's turn state. It only moves forward through Bubble::SetState.
enum class BubbleState : int {
    Idle = 1,
    TriggerAttachemnt = 5,
    Trigger = 10,
    Matched = 20,
    Destroy = 30,
};

// Why a bubble asks its attachments to react.
enum class AttachDetectType : int {
    Hit = 0,
    Matched = 1,
    Around = 2,
    Dropped = 3,
};

}  // namespace Bubble

}  // namespace Battle
