#pragma once
// The pages of the IP entrance panels ("plate_ip_a", "plate_ip_av"), the Kelvane panel
// ("plate-kelvane") and the modular IP panels ("plate-modip-a", "plate-modip-av").
//
// Rows, top to bottom: the Plim panel's rows, the input rows of the I/O use, on the modular
// IP page "LED Color" and "LED Intensity", then the IP rows: "Addressing mode", "IP address",
// "Conversation time (s)", the ring-time notes, "Ring time (s)", the forward note, "Ring time
// on forw. (s)", "Save plant backup", "Send AUX always", "SIP Username" and "Language". The
// three classes share one body; what differs follows the panel's device-type key (Kelvane
// input lists and language list) and the master flag (the backup and forward rows).
#include "panel_catalogue/account_row.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panel_catalogue/plim_page.hpp"

namespace plant {

class node_plate_ip_t::properties_t : public node_plate_ip_chain_t::properties_t,
                                      public properties_account_aspect_t {
public:
    using node_plate_ip_chain_t::properties_t::apply;
    using node_plate_ip_chain_t::properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_plate_ip_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_plate_ip_t& copy, doc::document_t& document, vertex_handle_t vertex);

    // The change handler of "Addressing mode": "IP address" shows for "Static" or no choice,
    // hides for "DHCP"; then the page is laid out again.
    void on_addressing_mode_changed();

    gui::label_slot_t ip_mode_label_;
    gui::combo_slot_t ip_mode_combo_;
    gui::label_slot_t ip_label_;
    gui::edit_slot_t ip_edit_;
    gui::label_slot_t call_time_label_;
    gui::edit_slot_t call_time_edit_;
    gui::label_slot_t master_note_;
    gui::label_slot_t slave_note_;
    gui::label_slot_t ring_time_label_;
    gui::edit_slot_t ring_time_edit_;
    gui::label_slot_t forward_note_;
    gui::label_slot_t forw_time_label_;
    gui::edit_slot_t forw_time_edit_;
    gui::checkbox_slot_t backup_box_;
    gui::checkbox_slot_t aux_broadcast_box_;
    gui::label_slot_t language_label_;
    gui::combo_slot_t language_combo_;

protected:
    // Rows of a derived page between the input rows and the IP rows; none here.
    virtual void add_rows_before_ip(gui::container_t& container, doc::document_t& document) {}
    // The IP panels' SIP user names must differ.
    doc::text_check_t account_duplicate_check(const doc::document_t& document, vertex_handle_t vertex) const override;

private:
    // The IP rows in both directions (after the lower parts and the account row).
    template <class Direction>
    void transfer_ip(Direction direction, node_plate_ip_t& node, doc::document_t& document, vertex_handle_t vertex);
    // Shows or hides "IP address" as the addressing mode asks.
    void update_ip_address_row();

    gui::container_t* ip_container_ = nullptr;
};

// The Kelvane page is the IP page; its lists follow the panel's key.
class node_plate_kelvane_t::properties_t : public node_plate_ip_t::properties_t {
public:
    using node_plate_ip_t::properties_t::apply;
    using node_plate_ip_t::properties_t::show;
};

class node_plate_modular_ip_t::properties_t : public node_plate_ip_t::properties_t {
public:
    using node_plate_ip_t::properties_t::apply;
    using node_plate_ip_t::properties_t::show;

    void show(node_plate_modular_ip_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_plate_modular_ip_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::label_slot_t led_color_label_;
    gui::combo_slot_t led_color_combo_;
    gui::label_slot_t led_intensity_label_;
    gui::combo_slot_t led_intensity_combo_;

protected:
    // "LED Color" and "LED Intensity".
    void add_rows_before_ip(gui::container_t& container, doc::document_t& document) override;
};

// The language lists of the pages: the IP and modular IP panels', and the Kelvane panel's.
extern const combo_entry_t ip_panel_languages[];
extern const combo_entry_t kelvane_panel_languages[];

} // namespace plant
