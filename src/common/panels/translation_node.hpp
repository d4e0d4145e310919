#pragma once
// The text translation of a panel display: one text per message, in table order. A
// translation below a display module ("plate-mod-dy") holds the 62 display texts, any
// other the 28 Fastel texts (is_parent_fastel_).
//
// Stored record, version 1: "node_named_t", "translation_", "is_parent_fastel_" (read
// from version 1; older records keep true).
#include <functional>
#include <string>
#include <vector>

#include <boost/serialization/version.hpp>

#include "base/hook.hpp"
#include "core/export_key.hpp"
#include "core/nodes.hpp"
#include "devtypes/property_page.hpp"

namespace plant {

class node_translation_t : public node_named_t {
public:
    class properties_t;

    node_translation_t();
    node_translation_t(std::wstring name, doc::device_type_info_t* type);
    node_translation_t(const node_translation_t& other);
    ~node_translation_t() override;

    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_translation_t& a, const node_translation_t& b);

    std::vector<std::wstring> translation_;
    bool is_parent_fastel_ = true;
};

inline constexpr unsigned node_translation_version = 1;

// The translation's page (node_translation_t::properties_t) belongs to a later layer, which
// installs its maker at start-up. Without it the node has the page of a named node.
struct translation_page_services_t {
    lz::hook_t<doc::property_page_t*(node_translation_t& node, gui::widget_factory_t& parent)> make_dialog;
};
translation_page_services_t& translation_page_services();

// Whether a translation applies at the vertex: going up the plant tree from the vertex
// itself, the first vertex with a child on a pad of category 68 decides by whether its
// first such child is a translation node; false when no vertex up to the root has one.
bool has_fastel_translation(const plant_t& plant, vertex_handle_t vertex);

void register_translation_export_key();

} // namespace plant

LZ_EXPORT_KEY(plant::node_translation_t, "node_translation_t")
BOOST_CLASS_VERSION(plant::node_translation_t, 1)
