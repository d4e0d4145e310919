#include "modular/modular_panels.hpp"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>

#include "base/text.hpp"
#include "core/archive_errors.hpp"
#include "core/device_type.hpp"
#include "core/plant.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/programming_helper.hpp"
#include "link/protocol.hpp"
#include "modular/can_programming.hpp"
#include "modular/modular_tarn_programming.hpp"
#include "modular/zefra_programming.hpp"
#include "core/export_implement.hpp"
#include "core/serialize_instances.hpp"

LZ_EXPORT_IMPLEMENT(plant::node_modular_tarn_t)
LZ_EXPORT_IMPLEMENT(plant::node_modular_audio_lite_tarn_t)
LZ_EXPORT_IMPLEMENT(plant::node_modular_zefra_t)
LZ_EXPORT_IMPLEMENT(plant::node_modular_can_t)

using boost::serialization::base_object;
using boost::serialization::make_nvp;

namespace plant {

void register_modular_panel_export_keys()
{
    // Referencing this file is enough: its static registrations run when it is linked.
}

node_addressable_t* find_linked_addressable(const plant_t& plant, vertex_handle_t vertex)
{
    if (!vertex)
        return nullptr;
    vertex_handle_t owner = find_linked_plate(plant, vertex);
    return owner ? dynamic_cast<node_addressable_t*>(&plant.data(owner)) : nullptr;
}

namespace {

// The audio-only models have no display: their on-screen display is marked absent. A node
// built without a device type (loading) keeps the aspect's default.
void apply_audio_only_rule(aspect_osd_t& osd, const doc::device_type_info_t* type, const wchar_t* audio_key)
{
    if (type && type->get_type_key() == audio_key)
        osd.osd_enabled_ = aspect_osd_t::no_display;
}

} // namespace

// ---- modular Tarn ----------------------------------------------------------------------------

node_modular_tarn_t::node_modular_tarn_t() : node_modular_tarn_t(std::wstring(), nullptr, std::wstring()) {}

node_modular_tarn_t::node_modular_tarn_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : base_t(std::move(name), type, std::move(identifier))
{
    apply_audio_only_rule(*this, type, L"plate-modra-a");
}

node_modular_tarn_t::node_modular_tarn_t(const node_modular_tarn_t& other) = default;
node_modular_tarn_t::~node_modular_tarn_t() = default;

doc::property_page_t* node_modular_tarn_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return make_installed_page(*this, parent);
}

bool node_modular_tarn_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    return program_modular_tarn_panel(*this, helper, vertex);
}

bool operator==(const node_modular_tarn_t& a, const node_modular_tarn_t& b)
{
    return a.chain_equal(b) && static_cast<const node_plate_t&>(a) == static_cast<const node_plate_t&>(b) &&
           a.language_ == b.language_;
}

template <class Archive>
void node_modular_tarn_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_modular_tarn_t", version, node_modular_tarn_version);
    ar & make_nvp("node_plate_t", base_object<node_plate_t>(*this));
    serialize_chain(ar, version);
    if (version >= 1)
        ar & make_nvp("language_", language_);
}

// ---- audio-only Tarn -------------------------------------------------------------------------

node_modular_audio_lite_tarn_t::node_modular_audio_lite_tarn_t()
    : node_modular_audio_lite_tarn_t(std::wstring(), nullptr, std::wstring())
{
}

node_modular_audio_lite_tarn_t::node_modular_audio_lite_tarn_t(std::wstring name, doc::device_type_info_t* type,
                                                               std::wstring identifier)
    : base_t(std::move(name), type, std::move(identifier))
{
}

node_modular_audio_lite_tarn_t::node_modular_audio_lite_tarn_t(const node_modular_audio_lite_tarn_t& other) = default;
node_modular_audio_lite_tarn_t::~node_modular_audio_lite_tarn_t() = default;

doc::property_page_t* node_modular_audio_lite_tarn_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return make_installed_page(*this, parent);
}

bool node_modular_audio_lite_tarn_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    return program_modular_lite_panel(*this, helper, vertex);
}

bool operator==(const node_modular_audio_lite_tarn_t& a, const node_modular_audio_lite_tarn_t& b)
{
    return a.chain_equal(b) && static_cast<const node_plate_t&>(a) == static_cast<const node_plate_t&>(b);
}

template <class Archive>
void node_modular_audio_lite_tarn_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_modular_audio_lite_tarn_t", version, node_modular_audio_lite_tarn_version);
    ar & make_nvp("node_plate_t", base_object<node_plate_t>(*this));
    serialize_chain(ar, version);
}

// ---- modular Zefra ---------------------------------------------------------------------------

node_modular_zefra_t::node_modular_zefra_t() : node_modular_zefra_t(std::wstring(), nullptr, std::wstring()) {}

node_modular_zefra_t::node_modular_zefra_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : base_t(std::move(name), type, std::move(identifier))
{
    apply_audio_only_rule(*this, type, L"plate-modzefra-a");
}

node_modular_zefra_t::node_modular_zefra_t(const node_modular_zefra_t& other) = default;
node_modular_zefra_t::~node_modular_zefra_t() = default;

doc::property_page_t* node_modular_zefra_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return make_installed_page(*this, parent);
}

std::uint32_t node_modular_zefra_t::update_shortcode_size(std::uint32_t size)
{
    const std::uint32_t previous = shortcode_size_;
    if (previous != 0)
        shortcode_size_ = size;
    return previous;
}

bool node_modular_zefra_t::is_special_code_model() const
{
    const doc::device_type_info_t* type = get_device_type_info();
    if (!type)
        return false;
    const int code = type->get_product_code();
    return code == 1 || code == 5 || code == 10 || code == 20;
}

int node_modular_zefra_t::video_input_count(const plant_t& plant, vertex_handle_t vertex) const
{
    if (is_special_code_model())
        return 1;
    if (!vertex)
        return 0;
    return static_cast<int>(get_child_nodes(plant, vertex, category_mask_t(plimcamera_in_e)).size());
}

std::shared_ptr<net::protocol_t> node_modular_zefra_t::get_programming_protocol(const plant_t& plant,
                                                                               vertex_handle_t vertex) const
{
    // As the Plim panels: the layer only marks that the panel takes a programming protocol.
    if (video_input_count(plant, vertex) == 0)
        return nullptr;
    return std::make_shared<net::details::protocol_base_t>();
}

bool node_modular_zefra_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    return program_modular_zefra_panel(*this, helper, vertex);
}

std::uint8_t node_modular_zefra_t::get_panel_value() const { return static_cast<std::uint8_t>(aux_); }

bool operator==(const node_modular_zefra_t& a, const node_modular_zefra_t& b)
{
    return a.chain_equal(b) && static_cast<const node_plate_t&>(a) == static_cast<const node_plate_t&>(b) &&
           a.language_ == b.language_ && a.shortcode_size_ == b.shortcode_size_;
}

template <class Archive>
void node_modular_zefra_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_modular_zefra_t", version, node_modular_zefra_version);
    ar & make_nvp("node_plate_t", base_object<node_plate_t>(*this));
    serialize_chain(ar, version);
    if (version >= 1)
        ar & make_nvp("language_", language_);
    if (version >= 2)
        ar & make_nvp("shortcode_size_", shortcode_size_);
}

// ---- CAN module ------------------------------------------------------------------------------

node_modular_can_t::node_modular_can_t() : node_modular_can_t(std::wstring(), nullptr, std::wstring()) {}

node_modular_can_t::node_modular_can_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : base_t(std::move(name), type, std::move(identifier))
{
}

node_modular_can_t::node_modular_can_t(const node_modular_can_t& other) = default;
node_modular_can_t::~node_modular_can_t() = default;

doc::property_page_t* node_modular_can_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return make_installed_page(*this, parent);
}

bool node_modular_can_t::has_address_info(const plant_t& plant, vertex_handle_t vertex) const
{
    return find_linked_addressable(plant, vertex) == nullptr;
}

node_value_text_t node_modular_can_t::get_address_info(const plant_t& plant, vertex_handle_t vertex) const
{
    node_value_text_t info;
    info.address = get_bus_address(plant, vertex);
    info.flags = 1;
    info.name = get_name();
    info.value = static_cast<std::uint8_t>(aux_);
    return info;
}

bool node_modular_can_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    return program_modular_can(*this, helper, vertex);
}

bool operator==(const node_modular_can_t& a, const node_modular_can_t& b)
{
    return a.chain_equal(b) && static_cast<const node_physical_t&>(a) == static_cast<const node_physical_t&>(b);
}

template <class Archive>
void node_modular_can_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_modular_can_t", version, node_modular_can_version);
    ar & make_nvp("node_physical_t", base_object<node_physical_t>(*this));
    serialize_chain(ar, version);
}

} // namespace plant
