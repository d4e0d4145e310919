#include "io/install.hpp"

#include "io/gresk_rules.hpp"
#include "io/input_pages.hpp"
#include "io/io_graph.hpp"
#include "io/io_menus.hpp"
#include "io/io_types.hpp"
#include "io/io_wizards.hpp"
#include "io/module_programming.hpp"

namespace plant {

void install_io()
{
    // The 21 input and output types, in their registry order.
    doc::register_io_device_types();
    // I/O nodes: relays read without a number are renumbered after a load.
    install_io_node_services();
    // Event rules: the aux-event rule builder, the aux-table and event-rule packets.
    install_gresk_rules();
    // A Gresk3 module's drop handler names the document whose event rules the programming uses.
    doc::set_gresk3_handler_hook([](doc::document_t& document) { set_gresk_rules_document(&document); });
    // The I/O module values of the panels, and the programming of the TSN08 and Gresk3 modules.
    install_io_module_programming();
    // The input, module, relay and relay-event pages.
    install_io_pages();
    // The creation wizards of the relay events and the jw16e and TSN08 modules, and "Collect ID".
    gui::install_io_wizards();
    install_io_menus();
}

} // namespace plant
