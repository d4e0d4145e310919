#pragma once
// The page part of the Plim panel, also the base of the Vrel, IP, Kelvane and modular-IP panel
// pages. After the panel base rows ("Door open time (s)", in a single-plate Tarn plant
// "Intercom mode:") it lays out, in this order:
//
//   "Dusk signaled by"           the digital input on the panel's pad 28, "<name> - open" or
//                                "<name> - closed", or "<None>"; changed at once through
//                                undoable edge commands (not through the node copy)
//   "Door open alarm time (s)"   a list that also takes a typed number of seconds (5 to 300)
//   "Door status contact"
//   "Short code"                 only while the plant uses short codes (code size not 8) and
//                                the panel has a Gorra, Fastel or keypad module, or is a Vrel
//                                panel
//   "OSD enabled"                only for the models with product code 1, 5, 10 or 20 in a
//                                plant that offers no "block_ossel"
//   "Door open twin Aux", "Notify door open input"
//   the tone rows                mask 55 (three tones, call ring); a modular-IP or Kelvane
//                                panel also offers "Vocal message" (mask 63)
//
// A Kelvane panel's page shows neither "Dusk signaled by" nor "Short code" nor "Customize
// feedback tone use". Show and apply take the same visibility decisions in the same order; a
// hidden row is not read.
#include <cstdint>

#include "aspects/aspect_alarm_osd_page.hpp"
#include "aspects/aspect_lift_notify_page.hpp"
#include "aspects/aspect_links_page.hpp"
#include "devtypes/aspect_chain.hpp"
#include "devtypes/property_page.hpp"
#include "panel_catalogue/panel_nodes.hpp"

namespace plant {

// The tone rows of the Plim page, and with "Vocal message" those of the Vrel, Kelvane and
// modular-IP pages.
inline constexpr std::uint32_t plim_tone_rows = 55;
inline constexpr std::uint32_t plim_vocal_tone_rows = 63;

class node_plate_plim_t::properties_t : public virtual node_plate_properties_t, public plate_tones_properties_t {
public:
    using node_plate_properties_t::apply;
    using node_plate_properties_t::show;

    properties_t();

    // The panel base rows, then the Plim rows, then (when has_plim_tone_rows) the tone rows.
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    // The lower parts' refresh, then the tone rows follow "Customize feedback tone use".
    void update_controls() override;
    void show(node_plate_plim_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_plate_plim_t& copy, doc::document_t& document, vertex_handle_t vertex);

    // Whether add_controls closes the Plim rows with the tone rows; a page that lays its tone
    // rows out after rows of its own answers false and adds them there.
    virtual bool has_plim_tone_rows() const { return true; }
    // "Customize feedback tone use" hidden on a "plate-kelvane" panel's page, shown on any
    // other.
    void adjust_kelvane_tone_row(const node_named_t& node);

    aspect_dusk_signaled_by_t::properties_t dusk_;
    aspect_door_open_alarm_t::properties_t alarm_;
    gui::label_slot_t shortcode_label_;
    gui::combo_slot_t shortcode_combo_;
    aspect_osd_t::properties_t osd_;
    aspect_liftctrl_t::properties_t aux_;
    aspect_dooropen_notify_t::properties_t notify_;

private:
    // The Plim rows in both directions (show steps and apply steps in one order).
    template <class Direction>
    void transfer_plim(Direction direction, node_plate_plim_t& node, doc::document_t& document,
                       vertex_handle_t vertex);
    // Whether the "Short code" row takes part; hides it when not.
    bool update_shortcode_row(const node_plate_plim_t& node, const doc::document_t& document,
                              vertex_handle_t vertex);
    void show_shortcode_row(bool shown);
};

} // namespace plant
