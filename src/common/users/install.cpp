#include "users/install.hpp"

#include "users/label_setup.hpp"
#include "users/user_menus.hpp"
#include "users/user_pages.hpp"

namespace plant {

void install_users()
{
    install_user_pages();
    install_user_menus();
    install_label_setup();
}

} // namespace plant
