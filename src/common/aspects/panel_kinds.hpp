#pragma once
// What the layers before a panel family's own ask of its panels without knowing their
// classes: whether a panel uses plant-wide short codes, and whether it is a modular panel on
// the Tarn bus. A panel class derives from the interface that applies to it.
#include <cstdint>

namespace plant {

// A panel whose calls use short codes of a plant-wide size.
class AbstractShortCodeClass {
public:
    virtual ~AbstractShortCodeClass() = default;
    // Takes a new plant-wide short-code size: a panel using short codes (size not 0) takes
    // `size`, a panel without keeps 0. Returns the size held before.
    virtual std::uint32_t update_shortcode_size(std::uint32_t size) = 0;
};

// A modular panel on the Tarn bus (the modular Tarn and Pavro panels, the audio-only Tarn
// panel): its firmware version is read over the Tarn bus once it is identified.
class modular_tarn_bus_panel_t {
public:
    virtual ~modular_tarn_bus_panel_t() = default;
};

} // namespace plant
