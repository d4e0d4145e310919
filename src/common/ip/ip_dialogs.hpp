#pragma once
// The property dialogs of the IP nodes: each class's page part, the value tables of their
// combo boxes and the steps the pages share.
//
// Every dialog is property_node_t<Node> (devtypes/property_page.hpp) over the class's
// nested properties_t, which derives (virtually) from the part of the class's base:
//
//   class                                  base part     SIP account row (names compared with)
//   node_ossel_t                           physical      -
//   node_server_t                          addressable   -
//   node_voskel_ip_wifi_master_t,
//   node_kestro_7_master_t                 addressable   addressable nodes (node_ip_master_t::properties_t)
//   node_voskel_ip_slave_t,
//   node_kestro_7_slave_t                  addressable   addressable nodes (node_ip_slave_t::properties_t)
//   node_receiver_sip_t                    addressable   addressable nodes
//   node_user_pabx_sip_t                   addressable   SIP receivers and PABX users
//   node_alias_generic_sip_t               addressable   -
//   node_user_marlo_sip_t                  Marlo user    SIP receivers and PABX users
//   node_porter_t, node_porters_group_t    Marlo user    -
//
// The pages of the gateway, the call server and the monitors are in ip_device_pages.cpp
// (install_ip_device_pages), those of the receivers, users, aliases and porters in
// ip_user_pages.cpp (install_ip_user_pages). Both register their classes in the
// node pages, which is what each node's create_property_dialog asks.
//
// The apply of a page never leaves part of itself behind: link edges, `edited_` flags and
// the node update are one transaction, rolled back when a later step refuses the input.
// A page whose node class empties username_ in its clone gives the copy the node's
// username_ back first (keep_username), so an unchanged dialog records nothing.
#include <functional>
#include <string>

#include "base/hook.hpp"
#include "core/document.hpp"
#include "aspects/link_choosers.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/property_page.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_validation.hpp"
#include "panel_catalogue/account_row.hpp"
#include "users/user_pages.hpp"

namespace plant {

// ---- value tables of the combo boxes (texts untranslated, ended by {nullptr, 0}) -------------------

extern const combo_entry_t ossel_osd_languages[];    // osd_lang_ of the gateway
extern const combo_entry_t porters_group_strategies[]; // strategy_
extern const combo_entry_t porters_group_call_modes[]; // enable_parallel_calls_
extern const combo_entry_t receiver_remote_commands[]; // enable_remote_commands_
extern const combo_entry_t pabx_audio_codecs[];      // audio_
extern const combo_entry_t pabx_video_codecs[];      // video_

// Numeric ranges of the pages.
inline constexpr doc::range_validator_t ip_ring_time_range{5, 180};
inline constexpr int ossel_conversation_min = 15;
inline constexpr int ossel_conversation_max = 250;
inline constexpr int ossel_conversation_no_limit = 65535;
inline constexpr doc::range_validator_t pabx_port_range{1024, 65536};

// The device types an alias may mirror, in the order of its "Receiver ip source" list; the
// porter types of the gateway's "Porter call".
typename_pred_t alias_receiver_types();
typename_pred_t ossel_porter_types();

// ---- steps the pages share -------------------------------------------------------------------------

// An explanatory text in its own row, in a box 432 by 78.
void add_note_row(gui::container_t& container, gui::label_slot_t& note, const wchar_t* text);
// A field through a value table: show fills the combo and selects the field's value (none
// when the table lacks it); apply stores the chosen value and throws "Select one item from
// the drop-down menu" when nothing is chosen.
void exchange_table_choice(bool applying, gui::combo_slot_t& combo, const combo_entry_t* table, std::int32_t& field);
void exchange_table_choice(bool applying, gui::combo_slot_t& combo, const combo_entry_t* table, std::uint32_t& field);
void exchange_table_choice(bool applying, gui::combo_slot_t& combo, const combo_entry_t* table, bool& field);
// A row of a label and its control, shown or hidden together.
template <class W>
void show_row(gui::label_slot_t& label, gui::widget_slot_t<W>& control, bool visible)
{
    show_slot(label, visible);
    show_slot(control, visible);
}

// The username_ of the node on the vertex into the copy (the clone of a master, slave or
// SIP receiver comes without it).
template <class Node>
void keep_username(Node& copy, const doc::document_t& document, vertex_handle_t vertex)
{
    if (!vertex || !document.plant_.contains(vertex))
        return;
    if (const auto* node = dynamic_cast<const Node*>(&document.plant_.data(vertex)))
        copy.username_ = node->username_;
}

// The checks of the pages' text rows, each in its order: an IP address, then the given
// uniqueness check; "Account username": not another porter's user name (letter case aside),
// then the user-name text rule; "Serial No.": not another SIP receiver's serial, then the
// serial text rule.
doc::text_check_t ip_address_check(doc::text_check_t unique);
doc::text_check_t account_username_check(const doc::document_t& document, vertex_handle_t vertex);
doc::text_check_t serial_check(const doc::document_t& document, vertex_handle_t vertex);

// The SIP user-name check of the account row: no other node of Class linked to the root
// may answer the same format_address (ASCII case folded).
template <class Class>
doc::text_check_t sip_name_unique_check(const doc::document_t& document, vertex_handle_t vertex)
{
    return doc::unique_value_validator_t<Class>{document.plant_, vertex, &Class::format_address};
}

// What a click on "Preview enabled" of a slave or SIP receiver page runs, with the document,
// the edited vertex and the box (the SIP-account rules install their preview rule here);
// nothing while it is empty.
using preview_click_t = lz::hook_t<void(doc::document_t& document, vertex_handle_t vertex, gui::checkbox_t& box)>;
preview_click_t& preview_click_hook();
// Binds the box's clicks to the hook, for the page whose show kept the document and vertex.
void bind_preview_click(gui::checkbox_slot_t& box, doc::document_t* const& document, const vertex_handle_t& vertex);

// The SIP account row of an IP device's page: a name typed anew must differ from the
// effective SIP user name of every other node of Class linked to the root (every addressable
// node on the monitors' and the receiver's pages, SIP receivers and PABX users on the Marlo
// SIP and PABX pages); a typed part left as shown stores and checks nothing.
template <class Class>
class sip_account_row_t : public properties_account_aspect_t {
public:
    sip_account_row_t() { keep_unchanged_row_ = true; }

protected:
    doc::text_check_t account_duplicate_check(const doc::document_t& document, vertex_handle_t vertex) const override
    {
        return sip_name_unique_check<Class>(document, vertex);
    }
};

// ---- Ossel gateway -----------------------------------------------------------------------------------

class node_ossel_t::properties_t : public virtual node_physical_properties_t {
public:
    using node_physical_properties_t::apply;
    using node_physical_properties_t::show;

    // The LAN flag from the document's title, then the rows.
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_ossel_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_ossel_t& copy, doc::document_t& document, vertex_handle_t vertex);

    // Set in a "Zefra/LAN plant": no "Porter call" row.
    bool lan_ = false;
    gui::edit_slot_t ip_edit_;
    gui::label_slot_t ip_label_;
    gui::combo_slot_t porter_combo_;
    gui::label_slot_t porter_label_;
    gui::combo_slot_t door_combo_;
    gui::label_slot_t door_label_;
    gui::edit_slot_t conversation_edit_;
    gui::edit_slot_t ring_time_edit_;
    gui::label_slot_t conversation_label_;
    gui::label_slot_t ring_time_label_;
    gui::checkbox_slot_t aux_box_;
    gui::combo_slot_t language_combo_;
    gui::label_slot_t language_label_;
};

// ---- call server ---------------------------------------------------------------------------------------

class node_server_t::properties_t : public virtual node_addressable_properties_t {
public:
    using node_addressable_properties_t::apply;
    using node_addressable_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_server_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_server_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::edit_slot_t ip_edit_;
    gui::label_slot_t ip_label_;
    gui::edit_slot_t forw_time_edit_;
    gui::edit_slot_t ring_time_edit_;
    gui::label_slot_t forw_time_label_;
    gui::label_slot_t ring_time_label_;
    gui::label_slot_t ring_note_;
    gui::label_slot_t forward_note_;
    gui::checkbox_slot_t backup_box_;
};

// ---- masters (Voskel Wi-Fi and Kestro 7) -----------------------------------------------------------

class node_ip_master_t::properties_t : public sip_account_row_t<node_addressable_t>,
                                       public virtual node_addressable_properties_t {
public:
    using node_addressable_properties_t::apply;
    using node_addressable_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_ip_master_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_ip_master_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::checkbox_slot_t video_hd_box_;
    gui::edit_slot_t ip_edit_;
    gui::label_slot_t ip_label_;
    gui::edit_slot_t ring_time_edit_;
    gui::label_slot_t ring_time_label_;
    gui::label_slot_t ring_note_;
    gui::checkbox_slot_t preview_box_;
    vertex_handle_t vertex_ = nullptr;
    doc::document_t* document_ = nullptr;
};

// ---- slaves (Voskel and Kestro 7) --------------------------------------------------------------------

class node_ip_slave_t::properties_t : public sip_account_row_t<node_addressable_t>,
                                      public virtual node_addressable_properties_t {
public:
    using node_addressable_properties_t::apply;
    using node_addressable_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_ip_slave_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_ip_slave_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::edit_slot_t username_edit_;
    gui::label_slot_t username_label_;
    gui::edit_slot_t serial_edit_;
    gui::label_slot_t serial_label_;
    gui::checkbox_slot_t preview_box_;
    vertex_handle_t vertex_ = nullptr;
    doc::document_t* document_ = nullptr;
};

// ---- SIP receiver and PABX user --------------------------------------------------------------------

class node_receiver_sip_t::properties_t : public sip_account_row_t<node_addressable_t>,
                                          public virtual node_addressable_properties_t {
public:
    using node_addressable_properties_t::apply;
    using node_addressable_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_receiver_sip_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_receiver_sip_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::edit_slot_t username_edit_;
    gui::label_slot_t username_label_;
    gui::edit_slot_t serial_edit_;
    gui::label_slot_t serial_label_;
    gui::checkbox_slot_t preview_box_;
    gui::combo_slot_t remote_combo_;
    gui::label_slot_t remote_label_;
    vertex_handle_t vertex_ = nullptr;
    doc::document_t* document_ = nullptr;
};

// The PABX page is not the receiver's: it has the account row and rows of its own only.
class node_user_pabx_sip_t::properties_t : public sip_account_row_t<node_receiver_sip_t>,
                                           public virtual node_addressable_properties_t {
public:
    using node_addressable_properties_t::apply;
    using node_addressable_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_user_pabx_sip_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_user_pabx_sip_t& copy, doc::document_t& document, vertex_handle_t vertex);
    // "IP Address" and "Port" shown while "Trusted" is checked, the account row otherwise;
    // then the page is laid out again.
    void on_trusted_clicked();

    gui::checkbox_slot_t trusted_box_;
    gui::edit_slot_t ip_edit_;
    gui::edit_slot_t port_edit_;
    gui::combo_slot_t audio_combo_;
    gui::combo_slot_t video_combo_;
    gui::label_slot_t audio_label_;
    gui::label_slot_t video_label_;
    gui::label_slot_t port_label_;
    gui::label_slot_t ip_label_;
    gui::container_t* container_ = nullptr;
};

// ---- alias of a generic SIP device -------------------------------------------------------------------

class node_alias_generic_sip_t::properties_t : public virtual node_addressable_properties_t {
public:
    using node_addressable_properties_t::apply;
    using node_addressable_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_alias_generic_sip_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_alias_generic_sip_t& copy, doc::document_t& document, vertex_handle_t vertex);
    // A new "Receiver ip source" choice: the link, then the mirrored device's names.
    void on_receiver_changed();

    gui::combo_slot_t receiver_combo_;
    gui::label_slot_t receiver_label_;
    gui::edit_slot_t account_edit_;
    gui::label_slot_t account_label_;
    doc::document_t* document_ = nullptr;
    vertex_handle_t vertex_ = nullptr;
};

// ---- Marlo SIP user, porter, porters group -------------------------------------------------------------

class node_user_marlo_sip_t::properties_t : public sip_account_row_t<node_receiver_sip_t>,
                                            public virtual node_user_marlo_properties_t {
public:
    using node_user_marlo_properties_t::apply;
    using node_user_marlo_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_user_marlo_sip_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_user_marlo_sip_t& copy, doc::document_t& document, vertex_handle_t vertex);
};

class node_porter_t::properties_t : public virtual node_user_marlo_properties_t {
public:
    using node_user_marlo_properties_t::apply;
    using node_user_marlo_properties_t::show;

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

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_porters_group_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_porters_group_t& copy, doc::document_t& document, vertex_handle_t vertex);
    // The visibility rule: "Strategy" as the flag says, "Step ring (s)" for strategy 3.
    void update_controls() override;

    // Set for a node of type "porter_group".
    bool group_ = false;
    gui::combo_slot_t strategy_combo_;
    gui::label_slot_t strategy_label_;
    gui::label_slot_t step_ring_label_;
    gui::edit_slot_t step_ring_edit_;
    gui::combo_slot_t call_mode_combo_;
    gui::label_slot_t call_mode_label_;
};

// ---- installing ------------------------------------------------------------------------------------

// Registers the gateway's, call server's and monitors' pages in the node pages.
void install_ip_device_pages();
// Registers the receivers', users', aliases' and porters' pages in the node pages.
void install_ip_user_pages();

} // namespace plant
