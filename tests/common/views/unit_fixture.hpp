#pragma once
// A small plant for the unit view: a root node, two IP blocks with users, an IP plate that
// owns the four link pads, and a Tarn block with a Tarn plate and a Tarn user.
#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/core/doc_fixture.hpp"
#include "core/plant.hpp"
#include "restore.hpp"
#include "views/unit_links.hpp"
#include "views_fixture.hpp"

namespace unit_test {

using plant::vertex_handle_t;

// One link or exclusion link: the owner of the pad, the pad's category, the far vertex and
// the colour.
using link_t = std::tuple<vertex_handle_t, plant::category_t, vertex_handle_t, int>;

struct unit_plant_t {
    test::test_document_t document;
    test::doc_builder_t build{document};
    plant::plant_t& plant = document.plant_;

    // Registered types (views_fixture.cpp and unit_fixture.cpp), so that the rules of the
    // view's trees know them.
    doc::device_type_info_t* root_type = views_test::type_of(L"devroot");
    doc::device_type_info_t* block_type = views_test::type_of(L"block-ip");
    doc::device_type_info_t* user_type = views_test::type_of(L"user-ip");
    doc::device_type_info_t* plate_type = views_test::type_of(L"plate_ip_a");
    doc::device_type_info_t* tarn_block_type = views_test::type_of(L"block_tarn");
    doc::device_type_info_t* tarn_plate_type = views_test::type_of(L"plate_tarn_a");
    doc::device_type_info_t* tarn_user_type = views_test::type_of(L"porter-tarn");
    doc::device_type_info_t* door_type = views_test::type_of(L"door-module");

    vertex_handle_t root, root_pad;
    vertex_handle_t block_a, block_a_pad, user1, user2;
    vertex_handle_t block_b, block_b_pad, user3;
    vertex_handle_t plate;
    vertex_handle_t calls, index, access, selfact;  // the plate's link pads
    vertex_handle_t tarn_block, tarn_block_pad, tarn_user, tarn_plate, tarn_calls, tarn_index;
    vertex_handle_t door, door_calls;  // a bus-independent device under the Tarn plate

    // Call-key requests: (node, plate, assign).
    std::vector<std::tuple<vertex_handle_t, vertex_handle_t, bool>> key_calls;
    std::vector<std::wstring> optional_messages;
    test::restore_t<plant::unit_link_services_t> services{plant::unit_link_services()};

    static plant::category_mask_t user_mask()
    {
        return plant::make_mask({plant::block_ip_e, plant::tarnusers_e, plant::user_group_e, plant::user_visible_e,
                                 plant::badge_reader_e});
    }
    static plant::category_mask_t group_mask()
    {
        return plant::make_mask({plant::ipplant_e, plant::user_group_e, plant::user_visible_e, plant::badge_reader_e,
                                 plant::selfact_e});
    }

    vertex_handle_t node(const std::wstring& name, doc::device_type_info_t* type, plant::category_mask_t mask,
                         vertex_handle_t parent_pad)
    {
        auto data = boost::make_shared<plant::node_addressable_t>(name, type);
        data->mask_ = mask;
        vertex_handle_t v = plant.add_vertex(data);
        if (parent_pad)
            build.attach(v, parent_pad);
        return v;
    }
    vertex_handle_t plate_node(const std::wstring& name, doc::device_type_info_t* type, vertex_handle_t parent_pad)
    {
        auto data = boost::make_shared<plant::node_plate_t>(name, type, L"");
        data->mask_ = plant::make_mask({plant::ipplant_e, plant::tarnplates_e, plant::user_visible_e});
        vertex_handle_t v = plant.add_vertex(data);
        build.attach(v, parent_pad);
        return v;
    }

    unit_plant_t()
    {
        root = build.node(L"Plant", root_type);
        root_pad = build.pad(root, plant::ipplant_e);
        block_a = node(L"Block A", block_type, group_mask(), root_pad);
        block_a_pad = build.pad(block_a, plant::block_ip_e);
        user1 = node(L"User 1", user_type, user_mask(), block_a_pad);
        user2 = node(L"User 2", user_type, user_mask(), block_a_pad);
        block_b = node(L"Block B", block_type, group_mask(), root_pad);
        block_b_pad = build.pad(block_b, plant::block_ip_e);
        user3 = node(L"User 3", user_type, user_mask(), block_b_pad);
        plate = plate_node(L"Plate", plate_type, root_pad);
        calls = build.pad(plate, plant::user_group_e);
        index = build.pad(plate, plant::user_visible_e);
        access = build.pad(plate, plant::badge_reader_e);
        selfact = build.pad(plate, plant::selfact_e);

        tarn_block = node(L"Tarn block", tarn_block_type, group_mask(), root_pad);
        tarn_block_pad = build.pad(tarn_block, plant::tarnusers_e);
        vertex_handle_t tarn_plates = build.pad(tarn_block, plant::tarnplates_e);
        tarn_user = node(L"Porter", tarn_user_type, user_mask(), tarn_block_pad);
        tarn_plate = plate_node(L"Tarn plate", tarn_plate_type, tarn_plates);
        tarn_calls = build.pad(tarn_plate, plant::user_group_e);
        tarn_index = build.pad(tarn_plate, plant::user_visible_e);
        door = node(L"Door", door_type, plant::make_mask({plant::tarnplate_e}), build.pad(tarn_plate, plant::tarnplate_e));
        door_calls = build.pad(door, plant::user_group_e);

        plant::unit_link_services().assign_call_keys = [this](doc::document_t&, vertex_handle_t node,
                                                              vertex_handle_t plate, bool assign,
                                                              doc::update_strategy_t*) {
            key_calls.emplace_back(node, plate, assign);
            return true;
        };
        plant::unit_link_services().optional_message = [this](const std::wstring& key, const std::wstring&) {
            optional_messages.push_back(key);
        };
    }

    // Every link and exclusion link of the link pads of the plates, sorted.
    std::vector<link_t> links() const
    {
        std::vector<link_t> out;
        for (vertex_handle_t owner : {plate, tarn_plate, door, block_a, block_b}) {
            for (auto [it, end] = plant.incident_edges(owner); it != end; ++it) {
                if (plant.edge_color(*it) != plant::own_pad_color_e)
                    continue;
                vertex_handle_t pad = plant.far_end(*it);
                const plant::category_t c = plant.data(pad).category();
                if (!doc::unit_link_categories().test(static_cast<unsigned>(c)))
                    continue;
                for (auto [e, e_end] = plant.incident_edges(pad); e != e_end; ++e)
                    if (plant.edge_color(*e) != plant::own_pad_color_e)
                        out.emplace_back(owner, c, plant.far_end(*e), plant.edge_color(*e));
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    void link(vertex_handle_t pad, vertex_handle_t v, int color = plant::attach_color_e)
    {
        build.attach(v, pad, color);
    }
};

inline std::vector<link_t> sorted(std::vector<link_t> links)
{
    std::sort(links.begin(), links.end());
    return links;
}

} // namespace unit_test
