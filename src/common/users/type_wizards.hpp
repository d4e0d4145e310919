#pragma once
// The creation wizards of the user and camera device types.
#include <string>

#include "core/build_wizard_fwd.hpp"

namespace gui {

// The wizard of the device type `key`, or nullptr when it has none of its own.
doc::build_wizard_t* make_user_type_wizard(const std::wstring& key);

} // namespace gui
