#pragma once
// Start-up of the device-type layer: the property and template dialogs of the node bases and
// the device types of this layer. Calling it again changes nothing.

#include "base/family.hpp"

namespace doc {

void install_devtypes();

inline constexpr family_t devtypes_family{"devtypes", &install_devtypes};

} // namespace doc
