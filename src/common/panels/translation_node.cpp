#include "panels/translation_node.hpp"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "core/archive_errors.hpp"
#include "core/export_implement.hpp"
#include "core/plant.hpp"
#include "core/serialize_instances.hpp"

LZ_EXPORT_IMPLEMENT(plant::node_translation_t)

using boost::serialization::base_object;
using boost::serialization::make_nvp;

namespace plant {

void register_translation_export_key()
{
    // Referencing this file is enough: its static registrations run when it is linked.
}

node_translation_t::node_translation_t() = default;
node_translation_t::node_translation_t(std::wstring name, doc::device_type_info_t* type)
    : node_named_t(std::move(name), type)
{
}
node_translation_t::node_translation_t(const node_translation_t& other) = default;
node_translation_t::~node_translation_t() = default;

vertex_data_t* node_translation_t::clone() const { return new node_translation_t(*this); }

translation_page_services_t& translation_page_services()
{
    static translation_page_services_t services;
    return services;
}

doc::property_page_t* node_translation_t::create_property_dialog(gui::widget_factory_t& parent)
{
    const auto& make = translation_page_services().make_dialog;
    return make ? make(*this, parent) : node_named_t::create_property_dialog(parent);
}

bool has_fastel_translation(const plant_t& plant, vertex_handle_t vertex)
{
    category_mask_t translations;
    translations.set(fastel_transl_e);
    // A plant tree has no cycles; the bound only guards against a damaged one.
    for (std::size_t steps = 0; vertex && steps <= plant.num_vertices(); ++steps) {
        if (const vertex_handle_t first = find_child_node(plant, vertex, translations))
            return dynamic_cast<const node_translation_t*>(&plant.data(first)) != nullptr;
        vertex = find_parent_node(plant, vertex, tree_categories());
    }
    return false;
}

bool operator==(const node_translation_t& a, const node_translation_t& b)
{
    return static_cast<const node_named_t&>(a) == static_cast<const node_named_t&>(b) &&
           a.translation_ == b.translation_ && a.is_parent_fastel_ == b.is_parent_fastel_;
}

template <class Archive>
void node_translation_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_translation_t", version, node_translation_version);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar & make_nvp("translation_", translation_);
    if (version >= 1)
        ar & make_nvp("is_parent_fastel_", is_parent_fastel_);
}

} // namespace plant
