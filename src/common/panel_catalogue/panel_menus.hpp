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
//   display, keyboard and      "Firmware version" (read as for the plug-in readers),
//   push-button modules        "Firmware update" (not on the keyboard module "plate-mod-kb");
//                              then the display module "Update Font", "Update image", the
//                              push-button module "Install vocal message", "Update language"
// Every action holds the document (or its plant) and the node's vertex id and finds the
// vertex again when it runs. Entries whose operation is not part of the program yet have no
// action.
#include <cstdint>
#include <functional>
#include <memory>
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

// Registers the entries of each class (see above) in the node menus; calling it again
// changes nothing.
void install_panel_menus();

} // namespace plant
