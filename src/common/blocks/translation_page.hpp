#pragma once
// The page of a panel text translation: the title and "Name" rows, then one row per message
// of the node's set (the first table, a line, "Available only for manual configuration",
// the second table). Captions come from the default-text tables and are not translated.
// Applying stores every row's text as typed; a node whose text list is shorter than its
// set gets the missing texts from the empty rows it was shown with.
#include <vector>

#include "devtypes/property_page.hpp"
#include "panels/translation_node.hpp"

namespace plant {

class node_translation_t::properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    // Takes the node's set before the rows are laid out (the dialog runs it first).
    void prepare(const node_translation_t& node) { parent_fastel_ = node.is_parent_fastel_; }
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_translation_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_translation_t& copy, doc::document_t& document, vertex_handle_t vertex);

    // The set the rows follow: the Fastel set (true) or the display set.
    bool parent_fastel_ = true;
    // One edit per message, in text order (the first table, then the second).
    std::vector<gui::edit_slot_t> text_edits_;
};

// Installs the translation's page (translation_page_services()); start-up and tests.
void install_translation_page();

} // namespace plant
