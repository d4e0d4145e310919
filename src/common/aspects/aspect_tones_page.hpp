#pragma once
// The page parts of the modular panels' tone aspects: the tones editor with the rows each
// panel offers (see plate_tones_properties_t in devtypes/aspect_chain.hpp).
//
//   modular Tarn      "Keyboard", "Busy", "Door open", "Call ring"
//   modular Zefra     the four tones, "Feedback type" (Vrel panels only), "Call ring"
//   audio-only Tarn   "Busy", "Door open", "Call ring"
//
// The Tarn and Zefra parts look at the panel before every transfer: a "plate-mod-bf" child
// offers "Vocal message", and on the Zefra part a Vrel key offers "Feedback type". The Zefra
// part's "Vocal message" row belongs to its rows even while hidden: its box is filled from
// bit 3 and read back into it.
#include <cstdint>

#include "aspects/aspect_tones.hpp"
#include "devtypes/aspect_chain.hpp"

namespace plant {

class aspect_plate_tones_t::properties_t : public plate_tones_properties_t {
public:
    properties_t() : plate_tones_properties_t(false, false) {}

    void add_aspect_controls(gui::container_t& container, doc::document_t& document);
    void show_aspect(aspect_plate_tones_t& aspect, node_physical_t& node, doc::document_t& document,
                     vertex_handle_t vertex);
    void apply_aspect(aspect_plate_tones_t& aspect, node_physical_t& node, doc::document_t& document,
                      vertex_handle_t vertex);
};

class aspect_plate_tones_lite_t::properties_t : public plate_tones_properties_t {
public:
    properties_t() : plate_tones_properties_t(false, false) {}

    void add_aspect_controls(gui::container_t& container, doc::document_t& document);
    void show_aspect(aspect_plate_tones_lite_t& aspect, node_physical_t& node, doc::document_t& document,
                     vertex_handle_t vertex);
    void apply_aspect(aspect_plate_tones_lite_t& aspect, node_physical_t& node, doc::document_t& document,
                      vertex_handle_t vertex);
};

class aspect_plate_modular_zefra_tones_t::properties_t : public plate_tones_properties_t {
public:
    properties_t() : plate_tones_properties_t(false, false) {}

    void add_aspect_controls(gui::container_t& container, doc::document_t& document);
    void show_aspect(aspect_plate_modular_zefra_tones_t& aspect, node_physical_t& node, doc::document_t& document,
                     vertex_handle_t vertex);
    void apply_aspect(aspect_plate_modular_zefra_tones_t& aspect, node_physical_t& node, doc::document_t& document,
                      vertex_handle_t vertex);
};

} // namespace plant
