#pragma once
// The modules that plug into a modular panel: display, keyboard (short-code keypad) and
// push-button (the key and RFID reader modules, which the catalogue's panels take too, are in
// aspects/modules.hpp). Modules have no address of their own; the panel they hang on programs
// them. Each stores "node_named_t" as its base element, then its own fields.
#include <cstdint>
#include <string>

#include <boost/serialization/version.hpp>

#include "aspects/modules.hpp"
#include "aspects/page_maker.hpp"
#include "core/export_key.hpp"
#include "core/nodes.hpp"
#include "devtypes/property_page.hpp"

namespace net {
class programming_helper_t;
class prog_pool_t;
class tarn_programming_data_t;
} // namespace net

namespace plant {

// The common base of the display and the keyboard module; nothing stored of its own. The
// panel a module hangs on programs it through one of the two operations.
class node_modular_item_t : public node_named_t {
public:
    node_modular_item_t() = default;
    node_modular_item_t(std::wstring name, doc::device_type_info_t* type);
    node_modular_item_t(const node_modular_item_t& other) = default;

    // Adds the module's parameters to its Tarn panel's job (`vertex`: the module's own).
    virtual void program_tarn_job(net::programming_helper_t& helper, vertex_handle_t vertex,
                                  net::tarn_programming_data_t& job) = 0;
    // Adds the module's programming values to a pool (`vertex`: the panel's or the module's).
    virtual void program_pool(net::programming_helper_t& helper, vertex_handle_t vertex, net::prog_pool_t& pool) = 0;
};

// ---- display module ("plate-mod-dy") -----------------------------------------------------------

class node_modular_display_t : public node_modular_item_t {
public:
    // The display page (modular/display_page.hpp).
    class properties_t;

    node_modular_display_t();
    node_modular_display_t(std::wstring name, doc::device_type_info_t* type);
    node_modular_display_t(const node_modular_display_t& other);
    ~node_modular_display_t() override;

    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;
    // The display module's programming (modular/display_module.hpp).
    void program_tarn_job(net::programming_helper_t& helper, vertex_handle_t vertex,
                          net::tarn_programming_data_t& job) override;
    void program_pool(net::programming_helper_t& helper, vertex_handle_t vertex, net::prog_pool_t& pool) override;

    // The lines of message_ (split_display_lines).
    std::size_t count_message_lines() const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // The named part and every setting (the retired language is not compared).
    friend bool operator==(const node_modular_display_t& a, const node_modular_display_t& b);

    std::uint32_t color_ = 1;
    std::uint32_t intensity_ = 2;
    bool standby_ = false;
    std::uint32_t standby_dimmer_ = 0;
    bool alphanumeric_search_ = false;
    std::uint32_t src_division_steps_ = 1;
    std::uint32_t plain_list_limit_ = 4;
    std::wstring message_;
    // Read from version-0 records only, never written.
    std::int32_t language_ = 0;
};

inline constexpr unsigned node_modular_display_version = 2;

// ---- keyboard module ("plate-mod-kb") ------------------------------------------------------------

class node_modular_gorra_t : public node_modular_item_t {
public:
    // The keyboard module page (modular/modular_pages.hpp).
    class properties_t;

    node_modular_gorra_t();
    node_modular_gorra_t(std::wstring name, doc::device_type_info_t* type);
    node_modular_gorra_t(const node_modular_gorra_t& other);
    ~node_modular_gorra_t() override;

    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;
    // The keyboard module sends nothing of its own (its panel sends its codes).
    void program_tarn_job(net::programming_helper_t&, vertex_handle_t, net::tarn_programming_data_t&) override {}
    void program_pool(net::programming_helper_t&, vertex_handle_t, net::prog_pool_t&) override {}

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_modular_gorra_t& a, const node_modular_gorra_t& b);

    // Digits of the module's short codes; 0: none.
    std::uint32_t shortcode_size_ = 0;
};

inline constexpr unsigned node_modular_gorra_version = 0;

// ---- push-button module ---------------------------------------------------------------------------

// The push-button (vocal) module ("plate-mod-bf").
class node_bf_t : public node_plain_module_t<node_bf_t> {
public:
    using node_plain_module_t::node_plain_module_t;
    ~node_bf_t() override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

inline constexpr unsigned node_bf_version = 0;

// Makes sure the archive registrations of the display, keyboard and push-button modules are
// linked (called by install_modular).
void register_modular_module_export_keys();

} // namespace plant

LZ_EXPORT_KEY(plant::node_modular_display_t, "node_modular_display_t")
LZ_EXPORT_KEY(plant::node_modular_gorra_t, "node_modular_gorra_t")
LZ_EXPORT_KEY(plant::node_bf_t, "node_bf_t")
BOOST_CLASS_VERSION(plant::node_modular_display_t, 2)
BOOST_CLASS_VERSION(plant::node_modular_gorra_t, 0)
BOOST_CLASS_VERSION(plant::node_bf_t, 0)
