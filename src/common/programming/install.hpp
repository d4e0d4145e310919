#pragma once
// Start-up of the programming layer: program pools go through the programming engine, the
// plant-password check and prompt of a run, the single-device services. Calling it again
// changes nothing.

#include "base/family.hpp"

namespace net {

void install_programming();

inline constexpr family_t programming_family{"programming", &install_programming, {"devtypes"}};

} // namespace net
