#pragma once
// The page parts of the Gorra module (the title and "Name" rows only) and of the Fastel
// module: its language and the message it shows, at most 16 lines of 20 characters. The
// message is not edited while a text translation applies to the module.
#include <string>

#include "devtypes/property_page.hpp"
#include "panels/panel_modules.hpp"
#include "panels/text_lines.hpp"

namespace plant {

class node_gorra_module_t::properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;
};

class node_fastel_module_t::properties_t : public virtual node_gorra_module_t::properties_t {
public:
    using node_gorra_module_t::properties_t::apply;
    using node_gorra_module_t::properties_t::show;

    // The title and name rows, "Language" and "Message".
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_fastel_module_t& node, doc::document_t& document, vertex_handle_t vertex);
    // A message the device cannot show throws doc::document_keep_editing_t (nothing is
    // committed and the page stays with the text as typed).
    void apply(node_fastel_module_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::label_slot_t language_label_;
    gui::combo_slot_t language_combo_;
    gui::label_slot_t message_label_;
    gui::edit_slot_t message_edit_;

private:
    // "Message" is enabled exactly when no translation applies to the module.
    void enable_message(doc::document_t& document, vertex_handle_t vertex);
};

} // namespace plant
