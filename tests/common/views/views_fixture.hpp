#pragma once
// Device types registered under the keys the plant views look for, small plants laid out
// directly in a document, and a text dump of a headless tree.
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/core/doc_fixture.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "gui/headless_factory.hpp"

namespace views_test {

// The type registered under the key by views_fixture.cpp (null when none). Kinds:
// "devroot", "users", "area", "block_ossel", "block-ip", "user-ip" independent; "block_plim",
// "plate_plim" Plim; "block_tarn", "plate_tarn" Tarn; "kestro_7_ip_master",
// "voskel_ip_wifi_master", "voskel_ip_slave", "plate_ip" IP; "io_point" bit 5; "user_plain"
// user-like; "badge_block" code carrier; "server_sip" independent.
doc::device_type_info_t* type_of(const std::wstring& key);

// A plant laid out in a document: nodes hang on their parent's containment pad.
struct plant_builder_t {
    explicit plant_builder_t(doc::document_t& document) : plant(document.plant_) {}

    plant::plant_t& plant;

    plant::vertex_handle_t node(const std::wstring& key, const std::wstring& name, plant::vertex_handle_t parent,
                                bool physical = false)
    {
        boost::shared_ptr<plant::vertex_data_t> data;
        if (physical)
            data = boost::make_shared<plant::node_physical_t>(name, type_of(key), L"");
        else
            data = boost::make_shared<plant::node_named_t>(name, type_of(key));
        plant::vertex_handle_t v = plant.add_vertex(data);
        if (parent)
            plant.add_edge(tree_pad(parent), v, 0, plant::attach_color_e);
        return v;
    }
    // The node's containment pad (made on first use): a root pad for "devroot" nodes, one
    // that never makes a root for the others.
    plant::vertex_handle_t tree_pad(plant::vertex_handle_t owner)
    {
        auto* named = dynamic_cast<plant::node_named_t*>(&plant.data(owner));
        const plant::category_t category =
            named && named->get_type_name() == L"devroot" ? plant::ipplant_e : plant::plimplates_e;
        if (plant::vertex_handle_t p = plant.find_pad(owner, category))
            return p;
        return pad(owner, category);
    }
    plant::vertex_handle_t pad(plant::vertex_handle_t owner, plant::category_t category, std::uint32_t degree = 0x10000)
    {
        plant::vertex_handle_t p = plant.add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        plant.add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    void attach(plant::vertex_handle_t child, plant::vertex_handle_t pad)
    {
        plant.add_edge(pad, child, 0, plant::attach_color_e);
    }
};

// The tree as indented lines "name" (two spaces per level), items in order; with icons
// "name [image]".
std::vector<std::wstring> dump(gui::headless::fake_tree_t& tree, bool icons = false);
// The headless tree of a gui::tree_t.
gui::headless::fake_tree_t& fake(gui::tree_t* tree);
// The first item with that text (asserting it exists).
gui::tree_item_t* item(gui::tree_t* tree, const std::wstring& text);

} // namespace views_test
