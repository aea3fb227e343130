#pragma once
// Decodes PNG or JPEG bytes (SDL2_image) into an engine image.

#include <optional>
#include <string_view>

#include "engine/render/image.h"

namespace platform {

// None for bytes that are not a PNG or JPEG, or an image wider or higher than maxSide.
std::optional<engine::Image> DecodeImage(std::string_view bytes, int maxSide = 2048);

}  // namespace platform
