#pragma once
// The pages of the modular panels: the rows of the panel's aspect chain in the chain's order,
// then the panel's own rows (Tarn: "Language"; Zefra: "Language" and "Short code"). The
// audio-only Tarn panel and the CAN module use the chain's page alone.
#include "aspects/aspect_alarm_osd_page.hpp"
#include "aspects/aspect_lift_notify_page.hpp"
#include "aspects/aspect_links_page.hpp"
#include "aspects/aspect_tones_page.hpp"
#include "modular/modular_pages.hpp"
#include "modular/modular_panels.hpp"

namespace plant {

class node_modular_tarn_t::properties_t : public node_modular_tarn_chain_t::properties_t {
public:
    using node_modular_tarn_chain_t::properties_t::apply;
    using node_modular_tarn_chain_t::properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_modular_tarn_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_modular_tarn_t& copy, doc::document_t& document, vertex_handle_t vertex);

    panel_language_row_t language_;
};

class node_modular_zefra_t::properties_t : public node_modular_zefra_chain_t::properties_t {
public:
    using node_modular_zefra_chain_t::properties_t::apply;
    using node_modular_zefra_chain_t::properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_modular_zefra_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_modular_zefra_t& copy, doc::document_t& document, vertex_handle_t vertex);

    panel_language_row_t language_;
    shortcode_row_t shortcode_;

private:
    // Hides the short-code row, then shows it when it applies and a keypad module hangs
    // below the plate; answers whether the row takes part.
    bool update_shortcode_row(const node_modular_zefra_t& node, const doc::document_t& document,
                              vertex_handle_t vertex);
};

// Installs the pages of the modular panels and the CAN module as their classes' page makers
// (start-up, and tests).
void install_modular_panel_pages();

} // namespace plant
