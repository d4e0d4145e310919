#pragma once
// Start-up of the blocks layer: the block classes and device types, the block wizard, the
// template and text-note nodes and types, and the pages. Called once by the program (after
// install_users) and by tests in their fixtures; calling it again changes nothing.

#include "base/family.hpp"

namespace plant {

void install_blocks();

inline constexpr family_t blocks_family{"blocks", &install_blocks, {"users", "panel_catalogue"}};

} // namespace plant
