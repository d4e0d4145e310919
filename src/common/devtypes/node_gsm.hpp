#pragma once
// The GSM entrance panel ("plate-gsm"): the panel that forms GSM plants of its own. Its node
// is a plate with the aspects tones, LED colour, I/O use, relays and ring/call times, and
// settings of its own (aux activation time, volumes, SMS forwarding number, language).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/serialization/version.hpp>

#include "base/hook.hpp"
#include "core/device_type.hpp"
#include "core/export_key.hpp"
#include "devtypes/aspect_chain.hpp"
#include "devtypes/buildwizards.hpp"
#include "devtypes/panel_steps.hpp"

namespace net {
class programming_helper_t;
class prog_pool_t;
} // namespace net

namespace plant {

using node_gsm_chain_t =
    node_inherit_t<aspect_plate_modular_gsm_tones_t, aspect_led_color_t, aspect_io_use_t<1, 0, 50, 1>,
                   aspect_relays_t<50>, aspect_ring_call_times_t, node_plate_t>;

class node_gsm_t : public node_clonable_t<node_gsm_t, node_gsm_chain_t> {
public:
    using base_t = node_clonable_t<node_gsm_t, node_gsm_chain_t>;

    // The page of the panel: the rows of the chain, then the panel's own rows.
    class properties_t : public node_gsm_chain_t::properties_t {
    public:
        using node_gsm_chain_t::properties_t::apply;
        using node_gsm_chain_t::properties_t::show;

        void add_controls(gui::container_t& container, doc::document_t& document) override;
        void show(node_gsm_t& node, doc::document_t& document, vertex_handle_t vertex);
        void apply(node_gsm_t& copy, doc::document_t& document, vertex_handle_t vertex);

        gui::edit_slot_t forward_edit_;
        gui::label_slot_t forward_label_;
        gui::combo_slot_t aux_time_combo_;
        gui::label_slot_t volume_label_;
        gui::edit_slot_t volume_edit_;
        gui::label_slot_t volume_mic_label_;
        gui::edit_slot_t volume_mic_edit_;
        gui::label_slot_t language_label_;
        gui::combo_slot_t language_combo_;

    private:
        void update_language_row(doc::document_t& document, vertex_handle_t vertex);
        // The panel's own rows after the chain's, in both directions.
        template <class Direction>
        void transfer_own(Direction direction, node_gsm_t& node, doc::document_t& document, vertex_handle_t vertex);
    };

    // The loader's constructor: every field at its start value.
    node_gsm_t();
    node_gsm_t(const doc::node_init_t& init, doc::device_type_info_t* type, const std::wstring& identifier);
    node_gsm_t(const node_gsm_t& other);
    ~node_gsm_t() override;

    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;
    // The plate's entries, then "Firmware update".
    void fill_context_menu(doc::document_t& document, std::vector<node_menu_item_t>& items,
                           vertex_handle_t vertex) override;
    // Builds the panel's programming values and sends them (48 bytes per packet).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    // The short-code entries of the panel's users in send order (clashes go to the log).
    void check_short_codes(net::programming_helper_t& helper, vertex_handle_t vertex,
                           std::vector<short_code_t>& entries);
    // Appends the panel's values, in the order the device takes them, without sending.
    void build_program(net::programming_helper_t& helper, vertex_handle_t vertex, net::prog_pool_t& pool);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // Every stored field, and the I/O fields that are not stored, equal (the tones' second
    // word is not compared).
    friend bool operator==(const node_gsm_t& a, const node_gsm_t& b);

private:
    // The short-code entries and the GSM users of the plant.
    void program_users(net::programming_helper_t& helper, vertex_handle_t vertex, net::prog_pool_t& pool);

public:
    std::uint32_t aux_time_ = 1;  // seconds
    std::uint32_t volume_mic_ = 10;
    std::uint32_t volume_ = 40;
    std::wstring forward_sms_num_;
    std::int32_t language_ = 9;  // English
};

inline constexpr unsigned node_gsm_version = 2;
// The most bytes of one packet of the panel's programming.
inline constexpr std::uint32_t gsm_packet_bytes = 48;

// The firmware update of a node, run by the panel's "Firmware update" entry (installed by
// the firmware layer; without it the entry shows disabled).
lz::hook_t<void(doc::document_t& document, vertex_handle_t vertex)>& node_firmware_update();

} // namespace plant

namespace doc {

class device_type_plate_gsm_t
    : public type_helper_plim_t<device_type_plate_gsm_t, typeinfo::plate_gsm,
                                gui::dialog_plate_wizard_t<typeinfo::plate_gsm, 3>> {
public:
    device_type_plate_gsm_t();

    static const device_descriptor_t& descriptor();

    // A GSM panel may be dropped on a free pad of category 3 only.
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    // The panel, its pads and its built-in keys module.
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
};

// Registers the device types of this layer (the GSM panel) in the registry, once; called at
// start-up by the program and the tools.
void register_devtypes_device_types();

} // namespace doc

LZ_EXPORT_KEY(plant::node_gsm_t, "node_gsm_t")
BOOST_CLASS_VERSION(plant::node_gsm_t, 2)
