#pragma once
// The rows the modular panels add after their aspect chain ("Language" while a display or
// push-button module hangs below the plate, "Short code" while the plant uses short codes
// and a keypad module hangs below a Zefra plate) and the Gorra module's page.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "modular/modules.hpp"
#include "devtypes/aspect_chain.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/property_page.hpp"

namespace plant {

// The languages a modular panel may speak: {text, language code}.
const combo_entry_t* modular_panel_languages();

// The short-code row: appends "Disabled_short_code" and "Enabled with <code size> digits"
// and selects the second when the node has a short-code size (`shortcode_size` not 0). The
// combo is not cleared.
void show_shortcode_size(std::uint32_t shortcode_size, doc::document_t& document, gui::combo_t* combo);
// The first entry stores 0 in `shortcode_size`, any other choice (none included) the plant's
// code size now.
void apply_shortcode_size(std::uint32_t& shortcode_size, doc::document_t& document, gui::combo_t* combo);

// The device-type key of the keypad module whose plate shows the short-code row.
inline constexpr wchar_t keypad_module_key[] = L"plate-mod-kb";

// Whether a node's short-code row takes part: the plant uses short codes (code size not 8)
// and the node has a device type other than "plate-mod-kb".
bool shortcode_row_applies(const node_named_t& node, const doc::document_t& document);

// The "Language" row of a plate's page.
struct panel_language_row_t {
    gui::label_slot_t label_;
    gui::combo_slot_t combo_;

    void add(gui::container_t& container);
    // Shown while a "plate-mod-dy" or "plate-mod-bf" module hangs below the plate.
    void update_visibility(const doc::document_t& document, vertex_handle_t vertex);
    void show(std::int32_t language);
    // The chosen language, whether the row is shown or not. None chosen: a shown row throws;
    // a hidden one (the node's language is none of the table's) keeps `current`.
    std::int32_t apply(std::int32_t current) const;

    bool shown_ = false;
};

// The "Short code" row.
struct shortcode_row_t {
    gui::label_slot_t label_;
    gui::combo_slot_t combo_;

    void add(gui::container_t& container);
    void show_row(bool shown);
};

class node_modular_gorra_t::properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_modular_gorra_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_modular_gorra_t& copy, doc::document_t& document, vertex_handle_t vertex);

    shortcode_row_t shortcode_;
};

} // namespace plant

namespace plant {

// Installs the pages of the display and Gorra modules as their classes' page makers
// (start-up, and tests).
void install_module_pages();

} // namespace plant
