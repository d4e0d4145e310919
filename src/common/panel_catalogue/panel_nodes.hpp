#pragma once
// The entrance panels of the bus families: the Plim panel (also the base of the Vrel and IP
// panels), the Tarn two-wire panel and the Vrel panel.
//
// Stored records (the element names are the file format):
//   node_plate_plim_t, version 4: "node_plate_t", "door_open_time_" again (the later value
//     wins), v1 "alarm_time_" "alarm_type_" "osd_enabled_", v2 "shortcode_size_"
//     "tunes_enabled_", v3 "aux_", v4 "notify_".
//   node_plate_tarn_t, version 2: "node_plate_t", "call_time_" "ring_time_"
//     "door_open_time_", v1 alarm and on-screen display, v2 short codes and tones.
//   node_plate_vrel_t, version 2: "node_plate_plim_t", v1 "text_lang_" "vocal_lang_",
//     v2 "date_enabled_" "hide_users_"; records of version 3 also carry "trade_" (an old
//     tradesman window), which is read and dropped.
// A record of a class version newer than the build's is refused.
#include <cstdint>
#include <functional>
#include <string>

#include <boost/serialization/version.hpp>

#include "base/hook.hpp"
#include "aspects/panel_kinds.hpp"
#include "core/export_key.hpp"
#include "core/nodes.hpp"

namespace net {
class prog_pool_t;
class programming_helper_t;
} // namespace net

namespace plant {

// The language of a new Vrel panel for one resource file ("/default.txt" for the texts,
// "/vocal.skin" for the voice messages): the configured interface language when the
// panel resources offer a package of that language with the file, otherwise "en".
std::wstring default_panel_language(const std::wstring& resource_file);

// Where default_panel_language looks (tests replace them). Empty members: the configured
// interface language (the system's when none is configured), and a package folder of the
// language holding the file in the program's "vrel_skins" folder or the user's
// "resources" folder.
struct panel_language_services_t {
    lz::hook_t<std::wstring()> configured_language;
    lz::hook_t<bool(const std::wstring& language, const std::wstring& resource_file)> offers;
};
panel_language_services_t& panel_language_services();

// Whether the panel's device type reports product code 1, 5, 10 or 20.
bool is_special_code_model(const node_named_t& node);
// Whether the panel's device-type key is "corvane-2", "corvane-4", "corvane-a2" or
// "corvane-a4".
bool is_corvane_panel(const node_named_t& node);
// Whether the panel's device-type key is "plate_tarn_av".
bool is_tarn_av_panel(const node_named_t& node);

// ---- Plim panel ------------------------------------------------------------------------------

class node_plate_plim_t : public node_plate_t, public AbstractShortCodeClass {
public:
    // The page part of the panel (its own file).
    class properties_t;

    // The loader's constructor: empty name and identifier, no device type.
    node_plate_plim_t();
    node_plate_plim_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_plate_plim_t(const node_plate_plim_t& other);
    ~node_plate_plim_t() override;

    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;
    // slot 29: a stack when the panel is a special-code model or has cameras on its
    // category-30 pads (video_input_count not 0), else null.
    std::shared_ptr<net::protocol_t> get_programming_protocol(const plant_t& plant,
                                                              vertex_handle_t vertex) const override;
    // slot 31: the panel's programming pool, sent once.
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    // slot 32: reads the door-open time and the record list back.
    bool after_programming(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    // slot 34: aux_.
    std::uint8_t get_panel_value() const override;

    // slot 37 (the common values): adds the panel's programming values to the pool
    // (add_common_values, panel_catalogue/plim_programming.hpp).
    virtual void write_programming_values(net::programming_helper_t& helper, vertex_handle_t vertex,
                                          net::prog_pool_t& pool, std::uint32_t osd);
    // slot 38 (check_refused_values): reports what the device refused of the pool just sent
    // (check_refused_plim_values on the helper's refusals, panel_catalogue/refused_values.hpp).
    virtual void check_unsupported_settings(net::programming_helper_t& helper, vertex_handle_t vertex,
                                            net::prog_pool_t& pool);
    // slot 39 (the call values): adds the values of the panel's keys, users and modules
    // (add_plim_call_values). The result is the call-list flag: true when a call list with a
    // digit in some code was written.
    virtual bool write_module_values(net::programming_helper_t& helper, vertex_handle_t vertex,
                                     net::prog_pool_t& pool);

    std::uint32_t update_shortcode_size(std::uint32_t size) override;

    // The free is_special_code_model, under the name the panel pages use.
    static bool is_special_code_model(const node_named_t& panel) { return plant::is_special_code_model(panel); }

    // The panel's video inputs (also the number behind slot 29): 1 for a special-code
    // model, otherwise the count of nodes attached to the panel's pads of category 30.
    int video_input_count(const plant_t& plant, vertex_handle_t vertex) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // The plate part and every own field.
    friend bool operator==(const node_plate_plim_t& a, const node_plate_plim_t& b);

    std::uint32_t alarm_time_ = 0;      // seconds, 0: off
    std::uint32_t alarm_type_ = 1;      // door status contact: 0 normally closed, 1 normally open
    std::uint32_t osd_enabled_ = 0;
    std::uint32_t shortcode_size_ = 0;  // digits; 0: no short codes
    std::uint32_t tunes_enabled_ = 0;   // tone switches: bits 4-5, bit 2, bit 1
    std::uint32_t aux_ = 0;             // 0, 1 to 15, or n + 32 for aux n = 16 to 49
    std::uint32_t notify_ = 0;
};

inline constexpr unsigned node_plate_plim_version = 4;

// ---- Tarn panel ------------------------------------------------------------------------------

class node_plate_tarn_t : public node_plate_t, public AbstractShortCodeClass {
public:
    class properties_t;

    node_plate_tarn_t();
    node_plate_tarn_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_plate_tarn_t(const node_plate_tarn_t& other);
    ~node_plate_tarn_t() override;

    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;
    // slot 35: a Tarn panel takes no SIP call.
    bool lacks_sip_call() const override;
    // slot 31: parameter commands and a job over the Tarn bus (program_tarn_panel,
    // panel_catalogue/tarn_programming.hpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;

    std::uint32_t update_shortcode_size(std::uint32_t size) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_plate_tarn_t& a, const node_plate_tarn_t& b);

    std::int32_t call_time_ = 60;  // seconds
    std::int32_t ring_time_ = 15;  // seconds
    std::uint32_t alarm_time_ = 0;
    std::uint32_t alarm_type_ = 1;
    std::uint32_t osd_enabled_ = 0;
    std::uint32_t shortcode_size_ = 0;
    std::uint32_t tunes_enabled_ = 0;
};

inline constexpr unsigned node_plate_tarn_version = 2;

// ---- Vrel panel ------------------------------------------------------------------------------

class node_plate_vrel_t : public node_plate_plim_t {
public:
    class properties_t;

    // The tradesman window that old Vrel records carried; read and dropped.
    struct legacy_tradesman_t {
        bool enabled = false;
        std::int32_t start_time[7] = {};
        std::int32_t end_time[7] = {};

        template <class Archive>
        void serialize(Archive& ar, const unsigned int version);
    };

    node_plate_vrel_t();
    // A panel made with a device type takes its two languages from default_panel_language.
    node_plate_vrel_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_plate_vrel_t(const node_plate_vrel_t& other);
    ~node_plate_vrel_t() override;

    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;
    // slot 38: check_refused_vrel_values on the helper's refusals.
    void check_unsupported_settings(net::programming_helper_t& helper, vertex_handle_t vertex,
                                    net::prog_pool_t& pool) override;

    // slot 39, the Vrel form (add_vrel_call_values).
    bool write_module_values(net::programming_helper_t& helper, vertex_handle_t vertex,
                             net::prog_pool_t& pool) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_plate_vrel_t& a, const node_plate_vrel_t& b);

    // Date format: twice the date order, plus 1 for 24-hour time, plus 16 for daylight
    // saving; 8 hides the date.
    std::uint32_t date_enabled_ = 0;
    std::wstring text_lang_;
    std::wstring vocal_lang_;
    std::uint32_t hide_users_ = 0;  // 1: access-control users hidden
};

inline constexpr unsigned node_plate_vrel_version = 2;
// Records of version 3 (with the old tradesman window) are still read.
inline constexpr unsigned node_plate_vrel_read_version = 3;

// Makes sure the classes' archive registrations are linked (called by install_panel_catalogue).
void register_panel_node_export_keys();

} // namespace plant

LZ_EXPORT_KEY(plant::node_plate_plim_t, "node_plate_plim_t")
LZ_EXPORT_KEY(plant::node_plate_tarn_t, "node_plate_tarn_t")
LZ_EXPORT_KEY(plant::node_plate_vrel_t, "node_plate_vrel_t")
BOOST_CLASS_VERSION(plant::node_plate_plim_t, 4)
BOOST_CLASS_VERSION(plant::node_plate_tarn_t, 2)
BOOST_CLASS_VERSION(plant::node_plate_vrel_t, 2)
