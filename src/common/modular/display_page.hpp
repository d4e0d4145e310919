#pragma once
// The page of a modular panel's display module ("plate-mod-dy"): LCD colour and intensity,
// standby and its dimmer, the search settings and the fixed message, checked line by line
// against what the display can show.
#include <cstddef>
#include <string>
#include <vector>

#include "modular/modules.hpp"
#include "devtypes/property_page.hpp"

namespace plant {

// What the display shows of a message: at most 16 lines of at most 20 characters.
inline constexpr std::size_t display_max_line_length = 20;
inline constexpr std::size_t display_max_lines = 16;

// The lines of a display message split at "\n": runs of "\n" between lines and a final
// "\n" make no line, a leading "\n" makes an empty first line, an empty text is one empty
// line.
std::vector<std::wstring> split_display_lines(const std::wstring& text);

// Refuses a message the display cannot show by throwing doc::document_keep_editing_t: the
// first line longer than 20 characters (counted in UTF-16 units) is reported before a
// count of lines above 16.
void validate_display_message(const std::wstring& text);

class node_modular_display_t::properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_modular_display_t& node, doc::document_t& document, vertex_handle_t vertex);
    // A message the display cannot show throws doc::document_keep_editing_t after it was
    // stored in the copy (so nothing is committed).
    void apply(node_modular_display_t& copy, doc::document_t& document, vertex_handle_t vertex);
    // "Standby Dimmer" is shown only while "Enable Standby" is ticked.
    void update_standby_controls();
    void update_controls() override { update_standby_controls(); }

    gui::label_slot_t color_label_;
    gui::combo_slot_t color_combo_;
    gui::label_slot_t intensity_label_;
    gui::combo_slot_t intensity_combo_;
    gui::checkbox_slot_t standby_box_;
    gui::label_slot_t dimmer_label_;
    gui::combo_slot_t dimmer_combo_;
    gui::label_slot_t division_label_;
    gui::edit_slot_t division_edit_;
    gui::label_slot_t list_limit_label_;
    gui::edit_slot_t list_limit_edit_;
    gui::checkbox_slot_t alphanumeric_box_;
    gui::label_slot_t message_label_;
    gui::edit_slot_t message_edit_;
    gui::container_t* container_ = nullptr;
};

} // namespace plant
