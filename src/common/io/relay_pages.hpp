#pragma once
// The property pages of the relays.
//
//   numbered relay (name part) "Number" ("0" to "15") on a Gresk/2 relay, otherwise a fixed
//                  "Default role:" shown disabled; "Activation time" (32 codes, 1" to 8')
//   relay          (name part) "Activation time" from one of three tables (CAN module,
//                  door-status relays, the others with "toggle"), a typed number brought
//                  into the table's range; "Feedback type" in plants that offer "block_ossel"
//
// The role of a numbered relay that is not a Gresk/2 relay is fixed by its creation: the
// page shows it and never writes it back, so a role the table lacks stays as it is.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "devtypes/combo_handlers.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/property_page.hpp"

namespace plant {

namespace details {
// A combo table made at run time: N rows, their texts kept alive, then the null row.
template <std::size_t N>
struct combo_table_t {
    std::array<std::wstring, N> texts;
    std::array<combo_entry_t, N + 1> entries{};
    void set(std::size_t index, std::wstring text, int value)
    {
        texts[index] = std::move(text);
        entries[index] = {texts[index].c_str(), value};
    }
};
} // namespace details

// The activation times of numbered relays: 1" to 16" = 0 to 15, 30" = 16, 60" = 17, then
// half minutes from 1' 30" = 18 to 8' = 31.
const combo_entry_t* numbered_relay_time_entries();
// "0" to "15".
const combo_entry_t* gresk2_number_entries();
// "Door open" 0, "Aux" 17, "Door status" 18, "Plate active" 19, "Open door" 0.
const combo_entry_t* relay_role_entries();

// The activation-time table of a relay and its range.
struct relay_time_table_t {
    const combo_entry_t* entries;
    int minimum;
    int maximum;
};
// The CAN-module table (1 to 3600) below "plate-na-can" or "plate-can-rfid"; the
// door-status table (1 to 136) for "relay_doorstatus", "relay_opendoor" and
// "relay_plateactive"; otherwise the table that starts with "toggle" (1 to 3600).
relay_time_table_t select_relay_time_table(const plant_t& plant, vertex_handle_t vertex);
// "No feedback" 0, "Show OFF when NO" 2, "Show ON when NO" 1.
const combo_entry_t* relay_feedback_entries();

class node_relay2_properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_relay2_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_relay2_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::label_slot_t number_label_;
    gui::combo_slot_t time_combo_;
    gui::combo_slot_t number_combo_;

private:
    // The row as a fixed role: the list disabled, the caption "Default role:".
    void show_as_role();
    template <class Direction>
    void transfer(Direction direction, node_relay2_t& node);
};

class node_relay_properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_relay_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_relay_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::combo_slot_t feedback_combo_;
    gui::combo_slot_t time_combo_;

private:
    // Both rows through the table the relay's place and type choose.
    template <class Direction>
    void transfer(Direction direction, node_relay_t& node, const plant_t& plant, vertex_handle_t vertex);
};

template <>
struct properties_of<node_relay2_t> {
    using type = node_relay2_properties_t;
};
template <>
struct properties_of<node_relay_t> {
    using type = node_relay_properties_t;
};

// Registers the relay pages in the node pages (once).
void install_relay_pages();

} // namespace plant
