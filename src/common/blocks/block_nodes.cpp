#include "blocks/block_nodes.hpp"

#include <any>

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>

#include "core/archive_errors.hpp"
#include "core/document.hpp"
#include "core/export_implement.hpp"
#include "core/plant.hpp"
#include "core/serialize_instances.hpp"

LZ_EXPORT_IMPLEMENT(plant::node_blockplim_t)
LZ_EXPORT_IMPLEMENT(plant::node_blocktarn_t)

using boost::serialization::base_object;
using boost::serialization::make_nvp;

namespace plant {

void register_block_export_keys()
{
    // Referencing this file is enough: its static registrations run when it is linked.
}

// ---- auxiliary output ------------------------------------------------------------------------

template <class Archive>
void aux_mode_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("aux_mode_t", version, 0);
    // The mode goes through a wider number: an 8-bit value would be a character in a text
    // archive.
    unsigned int mode_number = mode;
    ar & make_nvp("aux.mode", mode_number);
    if constexpr (Archive::is_loading::value)
        mode = static_cast<std::uint8_t>(mode_number);
    ar & make_nvp("aux.time", time);
}

// ---- block -----------------------------------------------------------------------------------

node_block_t::node_block_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : node_physical_t(std::move(name), type, std::move(identifier))
{
}

bool node_block_t::equals(const node_block_t& other) const
{
    return static_cast<const node_physical_t&>(*this) == static_cast<const node_physical_t&>(other) &&
           conversation_time_ == other.conversation_time_ && ring_time_ == other.ring_time_ &&
           aux1_ == other.aux1_ && aux2_ == other.aux2_;
}

void node_block_t::get_attribute(std::any& value, int attribute, const doc::document_t* document) const
{
    if (document && doc::document_offers_block_ossel(*document))
        return;
    if (attribute == 7)
        value = std::int32_t(ring_time_);
    else if (attribute == 8)
        value = std::int32_t(conversation_time_);
}

namespace {

bool is_porter(const plant_t& plant, vertex_handle_t vertex)
{
    const auto* node = dynamic_cast<const node_named_t*>(&plant.data(vertex));
    return node && node->get_type_name() == L"porter-tarn";
}

std::uint32_t porter_address(const plant_t& plant, vertex_handle_t vertex)
{
    const auto* node = dynamic_cast<const node_addressable_t*>(&plant.data(vertex));
    return node ? node->get_address() : 0;
}

} // namespace

porter_location_t node_block_t::find_porter(const plant_t& plant, vertex_handle_t vertex)
{
    const vertex_list_t children = get_child_nodes(plant, vertex, tree_categories());
    for (vertex_handle_t child : children)
        if (is_porter(plant, child))
            return {0, porter_address(plant, child)};
    // One level further down only: a child's own search answers depth 0 only for a porter
    // that is its direct child.
    porter_location_t best;
    for (vertex_handle_t child : children) {
        porter_location_t found;
        for (vertex_handle_t grandchild : get_child_nodes(plant, child, tree_categories()))
            if (is_porter(plant, grandchild)) {
                found = {0, porter_address(plant, grandchild)};
                break;
            }
        if (found.address != 0 && found.depth <= best.depth)
            best = found;
    }
    return {best.depth + 1, best.address};
}

template <class Archive>
void node_block_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_block_t", version, node_block_version);
    ar & make_nvp("node_physical_t", base_object<node_physical_t>(*this));
    ar & make_nvp("conversation_time_", conversation_time_);
    ar & make_nvp("ring_time_", ring_time_);
    ar & make_nvp("aux1_", aux1_);
    ar & make_nvp("aux2_", aux2_);
}

// ---- Plim block ------------------------------------------------------------------------------

node_blockplim_t::node_blockplim_t() : node_blockplim_t(std::wstring(), nullptr, std::wstring()) {}

node_blockplim_t::node_blockplim_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : node_block_t(std::move(name), type, std::move(identifier))
{
}

node_blockplim_t::node_blockplim_t(const node_blockplim_t& other) = default;
node_blockplim_t::~node_blockplim_t() = default;

vertex_data_t* node_blockplim_t::clone() const { return new node_blockplim_t(*this); }

template <class Archive>
void node_blockplim_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_blockplim_t", version, node_blockplim_version);
    ar & make_nvp("node_block_t", base_object<node_block_t>(*this));
    if (version >= 1)
        ar & make_nvp("ossel_type_", ossel_type_);
}

// ---- Tarn block ------------------------------------------------------------------------------

node_blocktarn_t::node_blocktarn_t() : node_blocktarn_t(std::wstring(), nullptr, std::wstring()) {}

node_blocktarn_t::node_blocktarn_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : node_block_t(std::move(name), type, std::move(identifier))
{
}

node_blocktarn_t::node_blocktarn_t(const node_blocktarn_t& other) = default;
node_blocktarn_t::~node_blocktarn_t() = default;

vertex_data_t* node_blocktarn_t::clone() const { return new node_blocktarn_t(*this); }

template <class Archive>
void node_blocktarn_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_blocktarn_t", version, node_blocktarn_version);
    ar & make_nvp("node_block_t", base_object<node_block_t>(*this));
    if (version >= 1)
        ar & make_nvp("intercom_enabled_", intercom_enabled_);
}

} // namespace plant
