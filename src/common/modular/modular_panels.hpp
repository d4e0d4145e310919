#pragma once
// The modular entrance panels: the modular Tarn panel (also the Pavro panels), the
// audio-only Tarn panel, the modular Zefra panel and the CAN module. Each is an aspect
// chain over its node base (see devtypes/aspect_chain.hpp) closed by node_clonable_t.
//
// Stored record of each class: the node base as its element ("node_plate_t", or
// "node_physical_t" for the CAN module), then the chain's fields innermost aspect first,
// tested against the class's version, then the class's own fields.
//
// Each class's program() runs its programming (modular_tarn_programming.hpp,
// zefra_programming.hpp, can_programming.hpp).
#include <cstdint>
#include <string>

#include <boost/serialization/version.hpp>

#include "aspects/aspect_alarm_osd.hpp"
#include "aspects/aspect_io_uses.hpp"
#include "aspects/aspect_lift_notify.hpp"
#include "aspects/aspect_links.hpp"
#include "aspects/aspect_tones.hpp"
#include "aspects/page_maker.hpp"
#include "aspects/panel_kinds.hpp"
#include "core/export_key.hpp"
#include "devtypes/aspect_chain.hpp"

namespace net {
class programming_helper_t;
} // namespace net

namespace plant {

// The addressable node owning the pad of category 59 (plate_jw16e_e) the vertex is attached
// to (the first such attachment in edge order); null when there is none or its owner has no
// address.
node_addressable_t* find_linked_addressable(const plant_t& plant, vertex_handle_t vertex);

// Language code of a new panel (English).
inline constexpr std::int32_t default_panel_language_code = 9;

// ---- modular Tarn ----------------------------------------------------------------------------

using node_modular_tarn_chain_t =
    node_inherit_t<aspect_plate_tones_t, aspect_led_color_t, aspect_osd_t, aspect_io_use_tarn_t,
                   aspect_ring_call_times_t, aspect_door_open_alarm_t, aspect_calls_t, node_plate_t>;

class node_modular_tarn_t : public node_clonable_t<node_modular_tarn_t, node_modular_tarn_chain_t>,
                            public modular_tarn_bus_panel_t {
public:
    using base_t = node_clonable_t<node_modular_tarn_t, node_modular_tarn_chain_t>;
    // The page: the chain's rows, then the panel's own (defined with the modular pages).
    class properties_t;

    // The loader's constructor: empty name and identifier, no device type.
    node_modular_tarn_t();
    // A new panel; the audio-only model ("plate-modra-a") has no on-screen display.
    node_modular_tarn_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_modular_tarn_t(const node_modular_tarn_t& other);
    ~node_modular_tarn_t() override;

    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;
    // program_modular_tarn_panel.
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // The node base, every aspect and the language.
    friend bool operator==(const node_modular_tarn_t& a, const node_modular_tarn_t& b);

    std::int32_t language_ = default_panel_language_code;
};

inline constexpr unsigned node_modular_tarn_version = 1;

// ---- audio-only Tarn -------------------------------------------------------------------------

using node_modular_audio_lite_tarn_chain_t =
    node_inherit_t<aspect_plate_tones_lite_t, aspect_io_use_lite_t, aspect_ring_call_times_t, aspect_calls_t,
                   node_plate_t>;

// Its page is the chain's page.
class node_modular_audio_lite_tarn_t
    : public node_clonable_t<node_modular_audio_lite_tarn_t, node_modular_audio_lite_tarn_chain_t>,
      public modular_tarn_bus_panel_t {
public:
    using base_t = node_clonable_t<node_modular_audio_lite_tarn_t, node_modular_audio_lite_tarn_chain_t>;

    node_modular_audio_lite_tarn_t();
    node_modular_audio_lite_tarn_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_modular_audio_lite_tarn_t(const node_modular_audio_lite_tarn_t& other);
    ~node_modular_audio_lite_tarn_t() override;

    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;
    // program_modular_lite_panel.
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_modular_audio_lite_tarn_t& a, const node_modular_audio_lite_tarn_t& b);
};

inline constexpr unsigned node_modular_audio_lite_tarn_version = 0;

// ---- modular Zefra ---------------------------------------------------------------------------

using node_modular_zefra_chain_t =
    node_inherit_t<aspect_dooropen_notify_t, aspect_plate_modular_zefra_tones_t, aspect_led_color_t,
                   aspect_liftctrl_t, aspect_osd_t, aspect_io_use_zefra_t, aspect_door_open_alarm_t,
                   aspect_ring_call_times_t, aspect_calls_t, aspect_dusk_signaled_by_t, aspect_relays_t<50>,
                   node_plate_t>;

class node_modular_zefra_t : public node_clonable_t<node_modular_zefra_t, node_modular_zefra_chain_t>,
                             public AbstractShortCodeClass {
public:
    using base_t = node_clonable_t<node_modular_zefra_t, node_modular_zefra_chain_t>;
    // The page: the chain's rows, then the panel's own (defined with the modular pages).
    class properties_t;

    node_modular_zefra_t();
    // A new panel; the audio-only model ("plate-modzefra-a") has no on-screen display.
    node_modular_zefra_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_modular_zefra_t(const node_modular_zefra_t& other);
    ~node_modular_zefra_t() override;

    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;
    std::uint32_t update_shortcode_size(std::uint32_t size) override;
    // slot 29: a stack when video_input_count is not 0, else null.
    std::shared_ptr<net::protocol_t> get_programming_protocol(const plant_t& plant,
                                                              vertex_handle_t vertex) const override;
    // program_modular_zefra_panel.
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    // slot 34 (the lift event): the lift control's aux_.
    std::uint8_t get_panel_value() const override;
    std::int32_t get_lift_event() const { return aux_; }

    // The product code of the panel's type is 1, 5, 10 or 20.
    bool is_special_code_model() const;
    // The panel's video inputs (also the number behind slot 29): 1 for a special-code model,
    // otherwise the count of nodes on the panel's pads of category 30.
    int video_input_count(const plant_t& plant, vertex_handle_t vertex) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // The node base, every aspect, the language and the short-code size.
    friend bool operator==(const node_modular_zefra_t& a, const node_modular_zefra_t& b);

    std::int32_t language_ = default_panel_language_code;
    // Digits of the panel's short codes; 0: the panel uses none.
    std::uint32_t shortcode_size_ = 0;
};

inline constexpr unsigned node_modular_zefra_version = 2;

// ---- CAN module ------------------------------------------------------------------------------

using node_modular_can_chain_t =
    node_inherit_t<aspect_linked_plate_t, aspect_liftctrl_t, aspect_led_color_t, aspect_relays_t<50>,
                   node_physical_t>;

// A physical device on a plate's CAN side (no door-open time, no intercom flag). Its page is
// the chain's page.
class node_modular_can_t : public node_clonable_t<node_modular_can_t, node_modular_can_chain_t> {
public:
    using base_t = node_clonable_t<node_modular_can_t, node_modular_can_chain_t>;

    node_modular_can_t();
    node_modular_can_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_modular_can_t(const node_modular_can_t& other);
    ~node_modular_can_t() override;

    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;
    // slot 26: true while the module hangs on no addressable node's pad 59.
    bool has_address_info(const plant_t& plant, vertex_handle_t vertex) const override;
    // {bus address, flags 1, name, the lift control's aux_}.
    node_value_text_t get_address_info(const plant_t& plant, vertex_handle_t vertex) const override;
    // program_modular_can.
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_modular_can_t& a, const node_modular_can_t& b);
};

inline constexpr unsigned node_modular_can_version = 0;

// Makes sure the classes' archive registrations are linked (called by install_modular).
void register_modular_panel_export_keys();

} // namespace plant

LZ_EXPORT_KEY(plant::node_modular_tarn_t, "node_modular_tarn_t")
LZ_EXPORT_KEY(plant::node_modular_audio_lite_tarn_t, "node_modular_audio_lite_tarn_t")
LZ_EXPORT_KEY(plant::node_modular_zefra_t, "node_modular_zefra_t")
LZ_EXPORT_KEY(plant::node_modular_can_t, "node_modular_can_t")
BOOST_CLASS_VERSION(plant::node_modular_tarn_t, 1)
BOOST_CLASS_VERSION(plant::node_modular_audio_lite_tarn_t, 0)
BOOST_CLASS_VERSION(plant::node_modular_zefra_t, 2)
BOOST_CLASS_VERSION(plant::node_modular_can_t, 0)
