#include "modular/modules.hpp"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include "core/archive_errors.hpp"
#include "core/export_implement.hpp"
#include "core/serialize_instances.hpp"
#include "modular/display_module.hpp"
#include "modular/display_page.hpp"

LZ_EXPORT_IMPLEMENT(plant::node_modular_display_t)
LZ_EXPORT_IMPLEMENT(plant::node_modular_gorra_t)
LZ_EXPORT_IMPLEMENT(plant::node_bf_t)

using boost::serialization::base_object;
using boost::serialization::make_nvp;

namespace plant {

void register_modular_module_export_keys()
{
    // Referencing this file is enough: its static registrations run when it is linked.
}

namespace {

bool named_equal(const node_named_t& a, const node_named_t& b) { return a == b; }

} // namespace

node_modular_item_t::node_modular_item_t(std::wstring name, doc::device_type_info_t* type)
    : node_named_t(std::move(name), type)
{
}

// ---- display module -------------------------------------------------------------------------------

void node_modular_display_t::program_tarn_job(net::programming_helper_t& helper, vertex_handle_t vertex,
                                              net::tarn_programming_data_t& job)
{
    program_display_tarn_job(*this, helper, vertex, job);
}

void node_modular_display_t::program_pool(net::programming_helper_t& helper, vertex_handle_t vertex,
                                          net::prog_pool_t& pool)
{
    program_display_pool(*this, helper, vertex, pool);
}

std::size_t node_modular_display_t::count_message_lines() const { return split_display_lines(message_).size(); }

node_modular_display_t::node_modular_display_t() = default;
node_modular_display_t::node_modular_display_t(std::wstring name, doc::device_type_info_t* type)
    : node_modular_item_t(std::move(name), type)
{
}
node_modular_display_t::node_modular_display_t(const node_modular_display_t& other) = default;
node_modular_display_t::~node_modular_display_t() = default;

vertex_data_t* node_modular_display_t::clone() const { return new node_modular_display_t(*this); }

doc::property_page_t* node_modular_display_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return make_installed_page(*this, parent);
}

bool operator==(const node_modular_display_t& a, const node_modular_display_t& b)
{
    return named_equal(a, b) && a.color_ == b.color_ && a.intensity_ == b.intensity_ && a.standby_ == b.standby_ &&
           a.standby_dimmer_ == b.standby_dimmer_ && a.alphanumeric_search_ == b.alphanumeric_search_ &&
           a.src_division_steps_ == b.src_division_steps_ && a.plain_list_limit_ == b.plain_list_limit_ &&
           a.message_ == b.message_;
}

// "language_" was dropped after version 0: read from such records, never written.
template <class Archive>
void node_modular_display_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_modular_display_t", version, node_modular_display_version);
    ar& make_nvp("node_named_t", base_object<node_named_t>(*this));
    if (version == 0)
        ar& make_nvp("language_", language_);
    ar& make_nvp("color_", color_);
    ar& make_nvp("intensity_", intensity_);
    ar& make_nvp("standby_", standby_);
    ar& make_nvp("standby_dimmer_", standby_dimmer_);
    if (version >= 2)
        ar& make_nvp("alphanumeric_search_", alphanumeric_search_);
    ar& make_nvp("src_division_steps_", src_division_steps_);
    ar& make_nvp("plain_list_limit_", plain_list_limit_);
    ar& make_nvp("message_", message_);
}

// ---- keyboard module -------------------------------------------------------------------------------

node_modular_gorra_t::node_modular_gorra_t() = default;
node_modular_gorra_t::node_modular_gorra_t(std::wstring name, doc::device_type_info_t* type)
    : node_modular_item_t(std::move(name), type)
{
}
node_modular_gorra_t::node_modular_gorra_t(const node_modular_gorra_t& other) = default;
node_modular_gorra_t::~node_modular_gorra_t() = default;

vertex_data_t* node_modular_gorra_t::clone() const { return new node_modular_gorra_t(*this); }

doc::property_page_t* node_modular_gorra_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return make_installed_page(*this, parent);
}

bool operator==(const node_modular_gorra_t& a, const node_modular_gorra_t& b)
{
    return named_equal(a, b) && a.shortcode_size_ == b.shortcode_size_;
}

template <class Archive>
void node_modular_gorra_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_modular_gorra_t", version, node_modular_gorra_version);
    ar& make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar& make_nvp("shortcode_size_", shortcode_size_);
}

// ---- push-button module ---------------------------------------------------------------------------

node_bf_t::~node_bf_t() = default;

template <class Archive>
void node_bf_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_bf_t", version, node_bf_version);
    ar& make_nvp("node_named_t", base_object<node_named_t>(*this));
}

} // namespace plant
