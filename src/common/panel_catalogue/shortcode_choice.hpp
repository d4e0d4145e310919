#pragma once
// The "Short code" row of the Plim and Tarn panel pages: a list with two entries, short codes
// off ("Disabled_short_code") and on ("Enabled with <n> digits", n the plant's code size, the
// size_ of the root node). A panel stores 0 when its short codes are off and the plant's code
// size when they are on, so an apply with the second entry always takes the size of now.
#include <cstdint>

namespace doc {
class document_t;
} // namespace doc

namespace gui {
class combo_t;
} // namespace gui

namespace plant {

class node_plate_plim_t;
class node_plate_tarn_t;

// Fills the list anew: the two entries, the second selected when the panel has short codes.
void shortcode_choice_show(const node_plate_plim_t& node, const doc::document_t& document, gui::combo_t* combo);
void shortcode_choice_show(const node_plate_tarn_t& node, const doc::document_t& document, gui::combo_t* combo);
// The first entry stores 0; any other choice (none included) the plant's code size, or 1
// when the plant's root is no node_root_t.
void shortcode_choice_apply(node_plate_plim_t& copy, const doc::document_t& document, gui::combo_t* combo);
void shortcode_choice_apply(node_plate_tarn_t& copy, const doc::document_t& document, gui::combo_t* combo);

} // namespace plant
