#pragma once
// The device-menu entries of entrance panels, keypads and RFID reader modules, added through
// the node menu hook (plant::node_services().context_menu) after the entries of the base
// classes:
//   every panel (plate level)  "Print labels" with a key module below it (not on Kelvane),
//                              "SIP Call..." on a panel that takes SIP calls where the
//                              document offers "block_ossel"
//   Vrel panel                 then "Set date/time"
//   IP, Kelvane, modular IP    then "Take the capsa" (the video and Kelvane types),
//                              "Console", "Make master" where the document does not offer
//                              "block_ossel"
//   keypad and button module   "Print labels" (not on the virtual keyboards, models 11 to
//                              13, of "keyboard"), "Firmware version" below a modular Zefra
//                              or GSM panel
//   RFID reader module         "Firmware version" for the plug-in modules (modular reading
//                              below a modular Zefra or GSM panel, else the Tarn reading),
//                              "Firmware update" for "plate-mod-rfid" and "plate-mod-dy"
// Every action holds the document (or its plant) and the node's vertex id and finds the
// vertex again when it runs. Entries whose operation is not part of the program yet have no
// action.
#include <cstdint>
#include <vector>

#include "core/node_services.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

// The entries of one class level of the node's menu (see above).
void append_panel_menu_entries(node_named_t& node, menu_level_e level, doc::document_t& document,
                               std::vector<node_menu_item_t>& items, vertex_handle_t vertex);

// Installs the entries in the node menu hook, after those of the hook installed before;
// nothing when the hook's last layer is these entries already.
void install_panel_menus();

} // namespace plant
