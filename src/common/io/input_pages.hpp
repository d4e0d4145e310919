#pragma once
// The property pages of the inputs and of the Plim-bus I/O modules.
//
// Page parts, each over the part of its node's base class:
//   input      (name part) "Feedback type", only in plants that offer "block_ossel"
//   code input (input part) "Code": four digits, no badge user's manual code
//   badge      (input part) "RFID": 8 to 16 hexadecimal digits, shown in the clear, kept
//              as cipher text
//   jw16e      (address part) the identifier chooser, "Linked to plate:" (hidden while the
//              module's own plate pad holds a link) and "Door open twin Aux" (hidden while
//              the module hangs on a plate's pad)
// The TSN08 and Gresk3 modules use the physical page (address and identifier rows).
//
// A refused code or badge is reported as "<caption> <error>" and keeps its old value; the
// rest of the page is still applied.
#include <cstdint>

#include "devtypes/combo_handlers.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/property_page.hpp"

namespace plant {

// ---- feedback tables --------------------------------------------------------------------------

// The feedback modes of an input: "No feedback" 0, "Show ON when closed" 1, "Show ON when
// open  " 2, "Notify only to Ossels" 4; the reduced table lacks "No feedback".
const combo_entry_t* input_feedback_entries(bool reduced);

// The bus address of the vertex, or of its nearest tree ancestor that has one; 0 when
// none up to the root has one.
std::uint32_t find_nearest_address(const plant_t& plant, vertex_handle_t vertex);

// The feedback table of the input: the reduced one as soon as a node the input is attached
// to (its parent included) lies in another area (the first number of the dotted address)
// than the input itself. Traces "Green connection to node " and each node it looks at.
const combo_entry_t* select_feedback_table(const plant_t& plant, vertex_handle_t vertex);

// ---- page parts ---------------------------------------------------------------------------------

class node_input_properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_input_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_input_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::combo_slot_t feedback_combo_;
};

class node_input_code_properties_t : public virtual node_input_properties_t {
public:
    using node_input_properties_t::apply;
    using node_input_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_input_code_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_input_code_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::edit_slot_t code_edit_;
    gui::label_slot_t code_label_;
};

// Over the input part (not the code part): the same layout with its own caption and binding.
class node_input_rfid_properties_t : public virtual node_input_properties_t {
public:
    using node_input_properties_t::apply;
    using node_input_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_input_rfid_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_input_rfid_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::edit_slot_t badge_edit_;
    gui::label_slot_t badge_label_;
};

class node_module_jw16e_properties_t : public virtual node_addressable_properties_t {
public:
    using node_addressable_properties_t::apply;
    using node_addressable_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_module_jw16e_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_module_jw16e_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::combo_slot_t identifier_combo_;
    gui::label_slot_t identifier_label_;
    gui::combo_slot_t plate_combo_;
    gui::label_slot_t plate_label_;
    gui::combo_slot_t aux_combo_;
    gui::label_slot_t aux_label_;

private:
    template <class Direction>
    void transfer_links(Direction direction, node_module_jw16e_t& node, doc::document_t& document,
                        vertex_handle_t vertex);
};

template <>
struct properties_of<node_input_t> {
    using type = node_input_properties_t;
};
template <>
struct properties_of<node_input_code_t> {
    using type = node_input_code_properties_t;
};
template <>
struct properties_of<node_input_rfid_t> {
    using type = node_input_rfid_properties_t;
};
template <>
struct properties_of<node_module_jw16e_t> {
    using type = node_module_jw16e_properties_t;
};
template <>
struct properties_of<node_module_tsn08_t> {
    using type = node_physical_properties_t;
};
template <>
struct properties_of<node_gresk3plim_t> {
    using type = node_physical_properties_t;
};

// The commit tests are the classes' own equalities (devtypes/io_nodes.hpp).

// Registers the input and module pages in the node pages (once).
void install_input_pages();

// The input, module, relay and relay-event pages (start-up).
void install_io_pages();

} // namespace plant
