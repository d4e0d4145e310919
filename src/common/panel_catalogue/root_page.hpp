#pragma once
// The page of the plant root (node_root_t): the plant-wide settings. Which rows exist
// depends on the plant type, told by the device types the document offers and its system
// title (classify_root_page):
//
//   settings rows  the letters, privacy and alphanumeric-strings rows and the MIFARE rows;
//                  none in the GSM and Tarn plants (the page then shows the name and the
//                  "Created by:" / "Last Update by:" rows only);
//   prefix rows    "Shortcode size" and "Code prefixes";
//   server rows    the call-transfer and app remote-command rows of the two server plants.
//
// Showing the page never changes the plant. Apply stores the rows into the root's copy and
// hands the new code size, transfer mode and remote-command settings down to the nodes
// below the root as undoable updates in the same transaction (root_updates.hpp), so one
// undo restores the root and those nodes together, and a refused apply leaves none of the
// changes behind. The MIFARE key is edited in a masked edit and is never logged.
#include <string>

#include "core/root_node.hpp"
#include "devtypes/property_page.hpp"

namespace plant {

// What the root page of a document holds.
struct root_page_rows_t {
    bool settings = false;     // any row below the version rows
    bool prefix_rows = false;  // "Shortcode size" and "Code prefixes"
    bool server = false;       // the transfer and remote-command rows
};
root_page_rows_t classify_root_page(const doc::document_t& document);

class node_root_properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    node_root_properties_t();
    // Clears the key box.
    ~node_root_properties_t() override;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_root_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_root_t& copy, doc::document_t& document, vertex_handle_t vertex);

    // Handlers of the buttons and check boxes.
    void edit_code_prefixes();
    void edit_alpha_strings();
    void on_letters_toggled();
    void on_privacy_toggled();
    void on_transfert_toggled();
    void on_app_remote_toggled();
    void on_protected_mifare_toggled();

    gui::label_slot_t created_label_;
    gui::label_slot_t saved_label_;
    gui::button_slot_t prefixes_button_;
    // The list the prefixes editor starts from: the node's, or prefixes_copy_ once an
    // editor run was confirmed (apply then stores the copy).
    const text_pair_list_t* prefixes_target_ = nullptr;
    text_pair_list_t prefixes_copy_;
    gui::button_slot_t call_strings_button_;
    const text_pair_list_t* call_strings_target_ = nullptr;
    text_pair_list_t call_strings_copy_;
    bool no_prefix_rows_ = false;
    gui::checkbox_slot_t letters_box_;
    gui::checkbox_slot_t privacy_box_;
    gui::combo_slot_t code_size_combo_;
    gui::combo_slot_t parallel_calls_combo_;
    gui::checkbox_slot_t transfer_box_;
    gui::combo_slot_t remote_commands_combo_;
    gui::checkbox_slot_t remote_configurations_box_;
    gui::label_slot_t mifare_heading_;
    gui::checkbox_slot_t protected_mifare_box_;
    gui::label_slot_t key_label_;
    gui::edit_slot_t key_edit_;
    gui::label_slot_t sector_label_;
    gui::combo_slot_t sector_combo_;

private:
    // The key box, the sector list and their captions follow the protected-MIFARE box.
    void enable_mifare_rows(bool enabled);
    // The key box's text into the copy when it passes the checks (else reported).
    void apply_key(node_root_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::widget_factory_t* parent_factory_ = nullptr;
};

template <>
struct properties_of<node_root_t> {
    using type = node_root_properties_t;
};

// Gives the root its page: registers property_node_t<node_root_t> for node_root_t in the
// node pages. Calling it again changes nothing.
void install_root_page();

} // namespace plant
