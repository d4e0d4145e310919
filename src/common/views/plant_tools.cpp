#include "views/plant_tools.hpp"

#include "programming/program_commands.hpp"
#include "views/device_menu.hpp"
#include "views/devices_view.hpp"
#include "views/find.hpp"
#include "views/phone_book.hpp"
#include "views/set_globally.hpp"

namespace gui {

void install_plant_tools()
{
    doc::devices_menu_services_t& menu = doc::devices_menu_services();
    menu.set_find_mode_status = &set_find_mode_status;
    menu.set_globally = &show_set_globally_dialog;
    // "Set plant password" of the devices view: every block that holds the plant password.
    doc::devices_view_services().set_plant_password = [](doc::document_t& document) {
        net::set_plant_password(document, 0);
    };
    install_phone_book_export();
}

} // namespace gui
