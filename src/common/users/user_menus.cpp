#include "users/user_menus.hpp"

namespace plant {

void install_user_menus()
{
}

} // namespace plant
