#pragma once
// The property pages of the IP users: the SIP receiver, the PABX SIP user, the alias of a
// generic SIP device, the Marlo SIP user, the porter and the porters group.
//
// Each page part adds its rows after those of its base parts (heading, "Name", "Address";
// "Call code" for the Marlo users) and, where the class has a SIP account, the "SIP Username"
// row. Show loads the node into the rows and decides which rows the node's device type
// has; apply reads them into the dialog's copy of the node, checking each value on the way
// (a refused value is reported and the copy keeps its own). Links chosen on a page (the
// receiver an alias stands for) are changed through the document's undoable commands of the
// running action.
#include "aspects/link_choosers.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/property_page.hpp"
#include "ip/ip_nodes.hpp"
#include "panels/account_row.hpp"
#include "users/user_pages.hpp"

namespace plant {

// ---- SIP receiver --------------------------------------------------------------------------------

class node_receiver_sip_t::properties_t : public properties_account_aspect_t,
                                          public virtual node_addressable_properties_t {
public:
    using node_addressable_properties_t::apply;
    using node_addressable_properties_t::show;

    // The SIP account row, "Account username", "Serial No.", "Preview enabled" and "App remote
    // commands".
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_receiver_sip_t& node, doc::document_t& document, vertex_handle_t vertex);
    // Keeps the node's username_ in the copy (its clone empties it): an untouched page changes
    // nothing, and a refused "Account username" leaves the old one. A hidden "App remote
    // commands" list with nothing chosen leaves enable_remote_commands_ as it is.
    void apply(node_receiver_sip_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::edit_slot_t username_edit_;
    gui::label_slot_t username_label_;
    gui::edit_slot_t serial_edit_;
    gui::label_slot_t serial_label_;
    gui::checkbox_slot_t preview_box_;
    gui::combo_slot_t remote_combo_;
    gui::label_slot_t remote_label_;
    vertex_handle_t vertex_ = nullptr;

protected:
    // The SIP user name of every addressable node.
    doc::text_check_t account_duplicate_check(const doc::document_t& document, vertex_handle_t vertex) const override;

private:
    // Visibility and enabling of the rows by device-type key (both directions run it).
    void show_rows_of(const node_receiver_sip_t& node);
    bool remote_row_shown(const node_receiver_sip_t& node) const;
};

// ---- PABX SIP user ---------------------------------------------------------------------------------

class node_user_pabx_sip_t::properties_t : public properties_account_aspect_t,
                                           public virtual node_addressable_properties_t {
public:
    using node_addressable_properties_t::apply;
    using node_addressable_properties_t::show;

    // An empty row, "Trusted", "Audio codecs", "Video codec", "IP Address", "Port" and the SIP
    // account row.
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_user_pabx_sip_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_user_pabx_sip_t& copy, doc::document_t& document, vertex_handle_t vertex);

    // The trusted rule: "IP Address" and "Port" shown while "Trusted" is checked, the SIP
    // account row while it is not; then the page is laid out again and its window resized.
    void on_trusted_clicked();

    gui::checkbox_slot_t trusted_box_;
    gui::edit_slot_t ip_edit_;
    gui::edit_slot_t port_edit_;
    gui::combo_slot_t audio_combo_;
    gui::combo_slot_t video_combo_;
    gui::label_slot_t port_label_;
    gui::label_slot_t ip_label_;
    gui::container_t* container_ = nullptr;

protected:
    // The SIP user name of the SIP receivers and PABX users only.
    doc::text_check_t account_duplicate_check(const doc::document_t& document, vertex_handle_t vertex) const override;
};

// ---- alias of a generic SIP device -------------------------------------------------------------------

class node_alias_generic_sip_t::properties_t : public virtual node_addressable_properties_t {
public:
    using node_addressable_properties_t::apply;
    using node_addressable_properties_t::show;

    // "Address" without its value, "Receiver ip source" and the read-only "SIP Username".
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_alias_generic_sip_t& node, doc::document_t& document, vertex_handle_t vertex);
    // Re-links the alias's IP-block pad to the chosen receiver (undoable edge commands) and
    // shows the copy's account in "SIP Username".
    void apply(node_alias_generic_sip_t& copy, doc::document_t& document, vertex_handle_t vertex);

    // The change handler of "Receiver ip source": the pad is re-linked at once, and the alias
    // takes the chosen receiver's user name and SIP user name through undoable value edits of
    // the running action; "SIP Username" shows the new SIP user name.
    void on_receiver_chosen();

    gui::combo_slot_t receiver_combo_;
    gui::edit_slot_t account_edit_;
    doc::document_t* document_ = nullptr;
    vertex_handle_t vertex_ = nullptr;

private:
    // The chosen receiver onto the alias's IP-block pad (edge commands; nothing unchanged).
    void apply_receiver_choice(doc::document_t& document, vertex_handle_t vertex);
};

// The receiver types an alias may stand for, in their list order.
typename_pred_t alias_receiver_types();

// ---- Marlo SIP user, porter, porters group ---------------------------------------------------------------

class node_user_marlo_sip_t::properties_t : public properties_account_aspect_t,
                                            public virtual node_user_marlo_properties_t {
public:
    using node_user_marlo_properties_t::apply;
    using node_user_marlo_properties_t::show;

    // The Marlo user's rows, then the SIP account row.
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_user_marlo_sip_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_user_marlo_sip_t& copy, doc::document_t& document, vertex_handle_t vertex);

protected:
    // The SIP user name of the SIP receivers and PABX users only.
    doc::text_check_t account_duplicate_check(const doc::document_t& document, vertex_handle_t vertex) const override;
};

class node_porter_t::properties_t : public virtual node_user_marlo_properties_t {
public:
    using node_user_marlo_properties_t::apply;
    using node_user_marlo_properties_t::show;

    // "Account username".
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_porter_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_porter_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::edit_slot_t username_edit_;
    gui::label_slot_t username_label_;
};

class node_porters_group_t::properties_t : public virtual node_user_marlo_properties_t {
public:
    using node_user_marlo_properties_t::apply;
    using node_user_marlo_properties_t::show;

    // "Strategy", "Step ring (s)" and "Transfert call mode".
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_porters_group_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_porters_group_t& copy, doc::document_t& document, vertex_handle_t vertex);
    // The visibility rule: "Strategy" while the group is a "porter_group", "Step ring (s)"
    // while "Round robin with memory" is chosen. Runs at every change of "Strategy" and once
    // the page is shown.
    void update_controls() override;

    bool porter_group_ = false;
    gui::combo_slot_t strategy_combo_;
    gui::label_slot_t strategy_label_;
    gui::label_slot_t step_ring_label_;
    gui::edit_slot_t step_ring_edit_;
    gui::combo_slot_t call_mode_combo_;
    gui::label_slot_t call_mode_label_;

private:
    // Flag, enabling and visibility of "Transfert call mode" from the node.
    void show_call_mode_row(const node_porters_group_t& node);
};

// The value tables of the pages' lists ({text, value}, untranslated, ended by a null text).
extern const combo_entry_t app_remote_command_entries[];
extern const combo_entry_t porters_group_strategy_entries[];
extern const combo_entry_t transfer_call_mode_entries[];
extern const combo_entry_t pabx_audio_codec_entries[];
extern const combo_entry_t pabx_video_codec_entries[];

// The dialogs of the six classes through the property-dialog hook (once; called by install_ip).
void install_ip_user_pages();

} // namespace plant
