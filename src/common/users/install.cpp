#include "users/install.hpp"

#include "users/label_setup.hpp"
#include "users/user_menus.hpp"
#include "users/user_pages.hpp"
#include "users/user_types.hpp"

namespace plant {

void install_users()
{
    doc::register_user_device_types();
    install_user_pages();
    install_user_menus();
    install_label_setup();
}

} // namespace plant
