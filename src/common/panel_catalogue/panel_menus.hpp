#pragma once
// The device-menu entries of entrance panels, keypads and RFID reader modules, registered in
// the node menus (plant::node_menus()) after the entries of the base classes:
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
//   modular Tarn and lite      "Firmware version" (the Tarn reading) once the panel has an
//   panels                     identifier
// The modular family registers the entries of its display, keyboard and push-button modules
// itself, from the two module entries below.
// Every action holds the document (or its plant) and the node's vertex id and finds the
// vertex again when it runs. Entries whose operation is not part of the program yet have no
// action.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/hook.hpp"
#include "core/node_services.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

// The customisation windows of the display and push-button modules, run on the node with
// that vertex id. A later layer installs them; while one is missing its entry shows disabled.
struct module_customization_services_t {
    using service_t = lz::hook_t<void(doc::document_t& document, std::uint32_t node_id)>;
    service_t vocal_message;   // "Install vocal message"
    service_t language_audio;  // "Update language"
    service_t font;            // "Update Font"
    service_t image;           // "Update image"
};
module_customization_services_t& module_customization_services();

// The document for a window that keeps it (the remote console): the main window's own pointer
// when it is that document, else one that does not own it (the document owns the window as
// one of its views).
std::shared_ptr<doc::document_t> shared_document(doc::document_t& document);

// The node's type name, else its device type's key: the key the entries above go by.
std::wstring menu_type_key(const node_named_t& node);
// "Firmware version" of a plug-in module: below a modular Zefra or GSM panel the modular
// reading, elsewhere (a module that hangs nowhere too) the Tarn reading.
node_menu_item_t module_version_entry(doc::document_t& document, vertex_handle_t vertex);
// "Firmware update": the firmware layer's update; no action while it is not installed.
node_menu_item_t firmware_update_entry(doc::document_t& document, vertex_handle_t vertex);

// Registers the entries of each class (see above) in the node menus; calling it again
// changes nothing.
void install_panel_menus();

} // namespace plant
