#pragma once
// Builds large plants for file tests and benchmarks: nodes (plant roots, the exported node
// class of the core) each owning pads of every stored pad kind, hung on pads of earlier
// nodes, with side links, random extras and texts outside the basic plane.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/pad_value.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"

namespace test {

// About `vertices` vertices (a node and its pads are added together).
inline void generate_plant(plant::plant_t& plant, std::size_t vertices, unsigned seed = 1)
{
    std::mt19937 random(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<plant::vertex_handle_t> pads;
    std::vector<plant::vertex_handle_t> nodes;
    std::size_t count = 0;
    while (count < vertices) {
        const std::size_t n = nodes.size();
        auto node = boost::make_shared<plant::node_root_t>(L"Nodo \u00fc \U0001F600 " + std::to_wstring(n), nullptr, L"");
        node->type_name_ = L"devroot";
        node->mask_.set(static_cast<unsigned>(pick(78)));
        node->prefixes_.emplace_back(L"9", L"\u0141\u00f3d\u017a");
        node->size_ = static_cast<std::int32_t>(pick(9));
        plant::vertex_handle_t node_vertex = plant.add_vertex(node);
        ++count;
        if (!pads.empty())
            plant.add_edge(node_vertex, pads[pick(pads.size())], static_cast<std::int32_t>(random()),
                           plant::attach_color_e);
        const std::size_t pad_count = 3 + pick(4);
        for (std::size_t i = 0; i < pad_count; ++i) {
            boost::shared_ptr<plant::vertex_data_t> pad;
            const auto category = static_cast<plant::category_t>(pick(78));
            switch ((n + i) % 5) {
            case 0:
                pad = boost::make_shared<plant::pad_t>(category, static_cast<std::uint32_t>(pick(1000)));
                break;
            case 1:
                pad = boost::make_shared<plant::pad_numbered_t>(category, 8, static_cast<std::uint32_t>(random()));
                break;
            case 2: {
                auto address = boost::make_shared<plant::pad_address_t>(static_cast<std::uint32_t>(pick(9)),
                                                                        static_cast<std::uint32_t>(pick(9)), 0);
                address->start_ = static_cast<std::uint32_t>(random() & 0xFFFFFF);
                pad = address;
                break;
            }
            case 3: {
                auto key = boost::make_shared<plant::pad_plate_key_t>(
                    static_cast<std::uint32_t>(i), plant::pad_plate_key_t::type_e(pick(16)), 4);
                key->layout_config_ = L"cfg\u00e9";
                key->layout_type_ = static_cast<std::int32_t>(pick(5));
                key->homepage_message_ = L"Benvenuti \U0001F6AA";
                key->key_button_label_ = L"Tasto " + std::to_wstring(i);
                pad = key;
                break;
            }
            default: {
                auto signature = boost::make_shared<plant::pad_value_signature_t>();
                signature->value_.md5.value[0] = static_cast<std::uint8_t>(n);
                signature->value_.md5.value[15] = 0xFF;
                signature->value_.packets = {L"0102", L"A0FF"};
                pad = signature;
                break;
            }
            }
            plant::vertex_handle_t pad_vertex = plant.add_vertex(pad);
            ++count;
            plant.add_edge(node_vertex, pad_vertex, 0, plant::own_pad_color_e);
            pads.push_back(pad_vertex);
        }
        if (n > 2 && pick(3) == 0)
            plant.add_edge(pads[pick(pads.size())], nodes[pick(n)], static_cast<std::int32_t>(pick(100)) - 50,
                           plant::side_link_color_e);
        nodes.push_back(node_vertex);
    }
}

} // namespace test
