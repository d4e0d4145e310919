#pragma once
// The page part of the Vrel panel: the Plim rows, then the date format, the text and voice
// languages (the resource packages offered for each), the porter called by the panel and
// the display of access-control users; the tone rows close the page.
#include "panels/link_selector.hpp"
#include "panel_catalogue/plim_page.hpp"
#include "panels/resource_packages.hpp"

namespace plant {

class node_plate_vrel_t::properties_t : public virtual node_plate_plim_t::properties_t {
public:
    using node_plate_plim_t::properties_t::apply;
    using node_plate_plim_t::properties_t::show;

    // The Plim rows without their tone rows, the Vrel rows, then the tone rows with
    // "Feedback type".
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    bool has_plim_tone_rows() const override { return false; }
    void show(node_plate_vrel_t& node, doc::document_t& document, vertex_handle_t vertex);
    // The porter choice is applied to the plant at once, through undoable edge commands.
    void apply(node_plate_vrel_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::label_slot_t date_label_;
    gui::combo_slot_t date_combo_;
    gui::label_slot_t text_language_label_;
    gui::combo_slot_t text_language_combo_;
    gui::label_slot_t voice_language_label_;
    gui::combo_slot_t voice_language_combo_;
    gui::label_slot_t porter_label_;
    gui::combo_slot_t porter_combo_;
    gui::label_slot_t hide_users_label_;
    gui::combo_slot_t hide_users_combo_;
    // The packages offered by the two language lists, listed when the rows are built.
    gui::resource_package_list_t text_languages_;
    gui::resource_package_list_t voice_languages_;
};

} // namespace plant
