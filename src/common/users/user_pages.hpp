#pragma once
// The property pages of users and cameras.

namespace plant {

void install_user_pages();

} // namespace plant
