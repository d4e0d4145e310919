#pragma once
// The property pages of users and cameras: badge users, camera selectors, cameras, GSM
// code and telephone users, IP cameras, Marlo units and Pilka additional names.
//
// Each page part adds the rows of its node class after those of its base class's part
// (heading and "Name"; for addressable nodes also "Address") and moves them in both
// directions through one routine, so showing and applying test the same conditions in the
// same order. The dialogs are property_node_t<Node>: applying clones the node, takes the
// rows into the clone and, when the clone differs, commits one undoable update.
#include "devtypes/property_page.hpp"
#include "devtypes/user_nodes.hpp"

namespace plant {

class node_badge_user_properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    // "RFID" and "Manual code" (a password edit: the typed characters are masked).
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_badge_user_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_badge_user_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::edit_slot_t rfid_edit_;
    gui::edit_slot_t manual_edit_;
    gui::label_slot_t rfid_label_;
    gui::label_slot_t manual_label_;

private:
    template <class Direction>
    void transfer_own(Direction direction, node_badge_user_t& node, doc::document_t& document, vertex_handle_t vertex);
};

class node_camera_properties_t : public virtual node_addressable_properties_t {
public:
    using node_addressable_properties_t::apply;
    using node_addressable_properties_t::show;

    // "Camera of plate:" and "Door open twin Aux"; each row is hidden, label and all, where
    // the camera cannot have it.
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_camera_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_camera_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::combo_slot_t plate_combo_;
    gui::label_slot_t plate_label_;
    gui::combo_slot_t aux_combo_;
    gui::label_slot_t aux_label_;

private:
    template <class Direction>
    void transfer_own(Direction direction, node_camera_t& node, doc::document_t& document, vertex_handle_t vertex);
};

class node_gsm_code_user_properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    // "Code:", "Group:", "Open Door:" and "Relay aux:".
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_gsm_code_user_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_gsm_code_user_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::edit_slot_t code_edit_;
    gui::edit_slot_t group_edit_;
    gui::checkbox_slot_t open_door_box_;
    gui::checkbox_slot_t aux_box_;

private:
    template <class Direction>
    void transfer_own(Direction direction, node_gsm_code_user_t& node, doc::document_t& document,
                      vertex_handle_t vertex);
};

class node_gsm_phone_user_properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    // Before the rows are laid out: the note is shown except for "gsm_user_telephone".
    void prepare(const node_gsm_phone_user_t& node);
    // The note (where shown), "Phone:", "Order:", "Open Door:" and "Relay aux:".
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_gsm_phone_user_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_gsm_phone_user_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::edit_slot_t phone_edit_;
    gui::edit_slot_t order_edit_;
    gui::checkbox_slot_t open_door_box_;
    gui::checkbox_slot_t aux_box_;
    gui::label_slot_t note_label_;
    bool show_note_ = true;

private:
    template <class Direction>
    void transfer_own(Direction direction, node_gsm_phone_user_t& node, doc::document_t& document,
                      vertex_handle_t vertex);
};

class node_ip_camera_properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    // "URL camera", then "Main" and "Secondary (Nimbrel)", each above its edit.
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_ip_camera_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_ip_camera_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::edit_slot_t main_edit_;
    gui::edit_slot_t secondary_edit_;
};

// Also the page part of the SIP variant of the unit.
class node_user_marlo_properties_t : public virtual node_addressable_properties_t {
public:
    using node_addressable_properties_t::apply;
    using node_addressable_properties_t::show;

    // "Call code".
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_user_marlo_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_user_marlo_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::edit_slot_t call_code_edit_;
    gui::label_slot_t call_code_label_;

private:
    template <class Direction>
    void transfer_own(Direction direction, node_user_marlo_t& node, doc::document_t& document, vertex_handle_t vertex);
};

template <>
struct properties_of<node_badge_user_t> {
    using type = node_badge_user_properties_t;
};
template <>
struct properties_of<node_camera_t> {
    using type = node_camera_properties_t;
};
template <>
struct properties_of<node_gsm_code_user_t> {
    using type = node_gsm_code_user_properties_t;
};
template <>
struct properties_of<node_gsm_phone_user_t> {
    using type = node_gsm_phone_user_properties_t;
};
template <>
struct properties_of<node_ip_camera_t> {
    using type = node_ip_camera_properties_t;
};
template <>
struct properties_of<node_user_marlo_t> {
    using type = node_user_marlo_properties_t;
};
// The selector's page is the physical page; the Pilka name's the named page (its name row
// is checked there).
template <>
struct properties_of<node_camera_selector_t> {
    using type = node_physical_properties_t;
};
template <>
struct properties_of<node_pilka_multi_user_t> {
    using type = node_named_properties_t;
};

// Registers the pages of the classes above in the node pages (a second call changes
// nothing).
void install_user_pages();

} // namespace plant
