#pragma once
// Saves a frame at the layout's reference size while the window draws at its own size.

#include <filesystem>

namespace app {

// Draws the current scene once more offscreen at width x height and writes it as PNG;
// the window's screen size for layout and input is left as it was. False (and a logged
// error) when it cannot.
bool SaveFrameAtSize(const std::filesystem::path& path, int width, int height);

}  // namespace app
