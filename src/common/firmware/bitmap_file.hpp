#pragma once
// Debug copies of rendered images as 24-bit BMP files (glyph previews, the OSD image).
#include <cstdint>
#include <functional>
#include <string>

namespace resources {

// Writes a width x height image; `black` tells which pixels (x, y from the top) are black,
// the others are white. A file that cannot be written is skipped: these are debug copies.
void save_black_and_white_bmp(const std::string& path, int width, int height,
                              const std::function<bool(int x, int y)>& black);

} // namespace resources
