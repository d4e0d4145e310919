#pragma once
// The instances of the input/output-use aspect that the modular panels carry.
#include "devtypes/aspect_io_use.hpp"

namespace plant {

// Modular Tarn and Pavro panels: first row the door-status terminal, relays at level 50.
using aspect_io_use_tarn_t = aspect_io_use_t<1, 1, 50, 0>;
// Modular Zefra panels (and the IP panels): first row the door-status terminal, level 50.
using aspect_io_use_zefra_t = aspect_io_use_t<1, 0, 50, 0>;
// The audio-only Tarn panel: first row the "Aux 2" terminal, relays at level 10.
using aspect_io_use_lite_t = aspect_io_use_t<0, 1, 10, 0>;

} // namespace plant
