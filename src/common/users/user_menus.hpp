#pragma once
// The context menus of users and cameras, and the service-pin collection behind "Collect
// ID" and "Collect code".
//
// The base entries of named and physical devices come from the programming commands
// (net::append_node_menu_entries); the menu hook installed here adds, after them, the
// entries of the user and camera classes:
//   badge user, Pilka multi-user   "Collect code" (the service pin of a badge reader)
//   camera selector                "Firmware version" (the Tarn version request)
//   Marlo user                     "Tarn Call..." unless the plant is the GSM block plant,
//                                  "SIP Call..." where the document offers "block_ossel"
// Every action holds the document and the node's vertex id and finds the vertex again
// when it runs, so an entry stays good across undo and redo. Entries whose handler is
// not part of the program yet are present without an action.
#include <cstdint>
#include <string>
#include <vector>

#include "core/node_services.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

// What a device's service pin carries (link/wire.hpp): a code of a kind, in clear.
struct service_pin_t {
    std::uint8_t kind = 2; // 0 a keypad (manual) code, 1 an IR code, other: an identifier
    std::wstring code;
};

// Adds the entries of the user and camera classes at that class level.
void append_user_menu_entries(node_named_t& node, menu_level_e level, doc::document_t& document,
                              std::vector<node_menu_item_t>& items, vertex_handle_t vertex);

// Stores a service pin on the node with that vertex id, as one undoable action: kind 0 the
// badge's manual code, kind 1 its IR code (both as cipher text), any other kind the node's
// identifier (a badge's RFID code, as cipher text). The value is first checked against the
// plant's other nodes; a refusal is returned (the text shown to the user) and nothing
// changes. Then the node is flagged for programming through its type's strategy and the
// action is committed. Returns the empty text when stored.
std::wstring store_service_pin(doc::document_t& document, std::uint32_t node_id, const service_pin_t& pin);

// "Collect ID" and "Collect code": waits, in a dialog "Waiting service pin for <name>" with
// "Cancel", for the service pin of a device on the document's link, then stores it
// (store_service_pin); a refusal or a link that cannot be opened is shown in a message box.
void collect_service_pin(doc::document_t& document, std::uint32_t node_id);

// Installs the menu hook above and the service-pin handler of "Collect ID".
void install_user_menus();

} // namespace plant
