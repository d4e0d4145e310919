#pragma once
// The creation wizards of units and user groups.
#include <string>

#include "core/build_wizard_fwd.hpp"

namespace gui {

// The wizard of "user_marlo", "gsm_user", "users" or "gsm_users", or nullptr.
doc::build_wizard_t* make_user_wizard(const std::wstring& key);

} // namespace gui
