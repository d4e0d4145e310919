#include "views/plant_tools.hpp"

#include "views/device_menu.hpp"
#include "views/find.hpp"
#include "views/phone_book.hpp"
#include "views/set_globally.hpp"

namespace gui {

void install_plant_tools()
{
    doc::devices_menu_services_t& menu = doc::devices_menu_services();
    menu.set_find_mode_status = &set_find_mode_status;
    menu.set_globally = &show_set_globally_dialog;
    install_phone_book_export();
}

} // namespace gui
