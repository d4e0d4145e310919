#pragma once
// The page part of the Tarn two-wire panel, after the panel base rows: conversation and
// ring times (not in a plant of Tarn blocks), the door-open alarm, the door-status contact,
// the short code, the on-screen display and the feedback tones.
#include "devtypes/aspect_chain.hpp"
#include "devtypes/property_page.hpp"
#include "panel_catalogue/panel_nodes.hpp"

namespace plant {

class node_plate_tarn_t::properties_t : public virtual node_plate_properties_t, public plate_tones_properties_t {
public:
    using node_plate_properties_t::apply;
    using node_plate_properties_t::show;

    properties_t() : plate_tones_properties_t(false, false) {}

    void update_controls() override { plate_tones_properties_t::update_controls(); }
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_plate_tarn_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_plate_tarn_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::label_slot_t call_time_label_;
    gui::edit_slot_t call_time_edit_;
    gui::label_slot_t ring_time_label_;
    gui::edit_slot_t ring_time_edit_;
    gui::label_slot_t alarm_time_label_;
    gui::combo_slot_t alarm_time_combo_;
    gui::label_slot_t alarm_type_label_;
    gui::combo_slot_t alarm_type_combo_;
    gui::label_slot_t shortcode_label_;
    gui::combo_slot_t shortcode_combo_;
    gui::label_slot_t osd_label_;
    gui::combo_slot_t osd_combo_;

private:
    // The rows after the panel base rows, in both directions; hidden rows are neither filled
    // nor read.
    template <class Direction>
    void transfer(Direction direction, node_plate_tarn_t& node, doc::document_t& document, vertex_handle_t vertex);
};

} // namespace plant
