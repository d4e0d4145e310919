#pragma once
// The virtual keyboard pages of a Lidra keypad: "keyboard" nodes of model 12 (5 buttons) or 13
// (10 buttons), each on a category-17 pad of its own that the keypad owns. The layout choice
// of the keypad page (1 to 10: pages 1 to 5, odd 5 buttons, even 10 buttons) rebuilds them.
#include "core/plant.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

// Makes the keypad's pages those of the layout, as one user action (one undo step):
// pages of the other model go with their pad; too many pages of the model are all
// replaced, too few are completed ("Virtual Keyboard Page <n>", numbered on from the kept
// ones); empty category-17 pads of the keypad go too. Only what hangs on the keypad's own
// category-17 pads counts and is deleted. Layout 0 ("-") or out of range: nothing.
void build_virtual_pages(doc::document_t& document, vertex_handle_t keypad, int layout);

// Installs build_virtual_pages as the keypad page's layout service.
void install_virtual_pages();

} // namespace plant
