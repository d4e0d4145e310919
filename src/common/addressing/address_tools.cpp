#include "addressing/address_tools.hpp"

#include "addressing/address_check.hpp"
#include "addressing/address_report.hpp"
#include "core/document.hpp"
#include "shell/main_window.hpp"

namespace plant::addresses {

void install_address_tools()
{
    gui::main_window_services_t& services = gui::main_window_services();
    services.check_addresses = [](gui::document_ptr_t document) { check_address_structure(*document); };
    services.address_reports = [](gui::document_ptr_t document) { write_address_reports(*document); };
    services.address_tree = [](gui::document_ptr_t document) { dump_address_tree(document->plant_); };
    services.remove_orphans = [](gui::document_ptr_t document) { remove_orphan_pads(*document); };
}

} // namespace plant::addresses
