#pragma once
// The context menus of users and cameras.

namespace plant {

void install_user_menus();

} // namespace plant
