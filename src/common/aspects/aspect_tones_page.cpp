#include "aspects/aspect_tones_page.hpp"

namespace plant {

// ---- modular Tarn ------------------------------------------------------------------------------

void aspect_plate_tones_t::properties_t::add_aspect_controls(gui::container_t& container, doc::document_t&)
{
    add_controls(container, tarn_tone_rows);
}

// The feedback-type flag keeps its value: the Tarn rows have no "Feedback type".
void aspect_plate_tones_t::properties_t::show_aspect(aspect_plate_tones_t& aspect, node_physical_t& node,
                                                     doc::document_t& document, vertex_handle_t vertex)
{
    transfer_for_panel(doc::show_direction_t{}, aspect.tunes_, node, document, vertex, false, full_call_rings);
}

void aspect_plate_tones_t::properties_t::apply_aspect(aspect_plate_tones_t& aspect, node_physical_t& node,
                                                      doc::document_t& document, vertex_handle_t vertex)
{
    transfer_for_panel(doc::apply_direction_t{}, aspect.tunes_, node, document, vertex, false, full_call_rings);
}

// ---- audio-only Tarn ----------------------------------------------------------------------------

void aspect_plate_tones_lite_t::properties_t::add_aspect_controls(gui::container_t& container, doc::document_t&)
{
    add_controls(container, audio_lite_tone_rows);
}

// The panel takes no modules: the editor's rows alone.
void aspect_plate_tones_lite_t::properties_t::show_aspect(aspect_plate_tones_lite_t& aspect, node_physical_t&,
                                                          doc::document_t&, vertex_handle_t)
{
    transfer(doc::show_direction_t{}, aspect.tunes_, full_call_rings);
}

void aspect_plate_tones_lite_t::properties_t::apply_aspect(aspect_plate_tones_lite_t& aspect, node_physical_t&,
                                                           doc::document_t&, vertex_handle_t)
{
    transfer(doc::apply_direction_t{}, aspect.tunes_, full_call_rings);
}

// ---- modular Zefra ------------------------------------------------------------------------------

void aspect_plate_modular_zefra_tones_t::properties_t::add_aspect_controls(gui::container_t& container,
                                                                           doc::document_t&)
{
    add_controls(container, zefra_tone_rows);
}

void aspect_plate_modular_zefra_tones_t::properties_t::show_aspect(aspect_plate_modular_zefra_tones_t& aspect,
                                                                   node_physical_t& node, doc::document_t& document,
                                                                   vertex_handle_t vertex)
{
    transfer_for_panel(doc::show_direction_t{}, aspect.tunes_, node, document, vertex, true, full_call_rings);
}

void aspect_plate_modular_zefra_tones_t::properties_t::apply_aspect(aspect_plate_modular_zefra_tones_t& aspect,
                                                                    node_physical_t& node, doc::document_t& document,
                                                                    vertex_handle_t vertex)
{
    transfer_for_panel(doc::apply_direction_t{}, aspect.tunes_, node, document, vertex, true, full_call_rings);
}

} // namespace plant
