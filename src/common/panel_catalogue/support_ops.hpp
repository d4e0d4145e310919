#pragma once
// Small operations the panel code shares with the rest of the program: the repair of a loaded
// plant's root node, the integer form of the settings a vertex inherits from the plant tree,
// the recording of generated file contents in the programming digest, and two text helpers.
//
// Shared with other layers and declared where those layers can reach them:
//   plant::find_inherited_setting (devtypes/panel_steps.hpp): the setting a vertex or its
//     nearest tree ancestor offers;
//   net::add_short_code_value (devtypes/panel_steps.hpp): value 36 of one user entry;
//   gui::hide_row, gui::relayout_container (gui/container.hpp): page helpers;
//   stdext::strip_leading_zeros (base/text.hpp): the one implementation behind
//     plant::strip_leading_zeros.
#include <cstdint>
#include <string>

#include "core/device_type.hpp"
#include "devtypes/panel_steps.hpp"

namespace doc {
class document_t;

// Run after every load (the plant-file reader and the stream reader call it through
// document_file_services().upgrade_root, installed by install_panel_catalogue). When the
// plant's root vertex holds a plain node, replaces it by a plant root ("devroot", found in
// the registry) with the same name and attach categories, through one vertex update of the
// open transaction. Nothing changes when the plant has no root vertex, when the root already
// is a plant root, or when the duplicated-address check of the call server finds two IP
// receivers on one address (that check shows its own message).
void ensure_root_node(document_t& document);

} // namespace doc

namespace net {
class programming_helper_t;

// Adds the bytes to the programming digest of every recording layer of the helper's
// protocol stack, as if they had been sent (nothing is sent): the generated files of a
// device count in its programming signature like the traffic they stand for.
void record_programmed_bytes(programming_helper_t& helper, const std::string& bytes);

} // namespace net

namespace plant {

// The first integer the vertex or one of its tree ancestors offers for the setting kind
// (find_inherited_setting), else `fallback`.
std::int32_t inherited_int_property(const doc::document_t& document, vertex_handle_t vertex, int kind,
                                    std::int32_t fallback);

// The text without its leading '0' characters; a text of zeros only gives an empty text.
std::string strip_leading_zeros(const std::string& text);

// A copy of the text with every `from` replaced by `to`.
std::wstring replace_character(const std::wstring& text, wchar_t from, wchar_t to);

} // namespace plant
