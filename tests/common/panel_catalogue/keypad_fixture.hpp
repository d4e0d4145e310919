#pragma once
// A plant of panels, keypads and users built straight in a document (no commands), for the
// tests of the keypad models and walks: a keypad of a model gets one key pad per cell,
// numbered row by row, the model's key type at the top-left cell of each key and covers on
// the other cells.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "aspects/modules.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/keypad_models.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "support/keyed_type.hpp"

namespace keypad_test {

using plant::vertex_handle_t;

inline constexpr wchar_t rfid_key[] = L"rfid_reader";
inline constexpr wchar_t gorra_key[] = L"gorra_module";
inline constexpr wchar_t fastel_key[] = L"module-combo";
inline constexpr wchar_t relay_key[] = L"relay";
inline constexpr wchar_t keyboard_key[] = L"keyboard";
inline constexpr wchar_t user_key[] = L"user_marlo";
inline constexpr wchar_t panel_key[] = L"plate_plim_a";
inline constexpr wchar_t block_key[] = L"block_plim";

class document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Keypad test plant"; }
};

struct keypad_plant_t {
    plant::plant_t& graph() { return document.plant_; }

    vertex_handle_t add(boost::shared_ptr<plant::vertex_data_t> data, vertex_handle_t on_pad = nullptr,
                        std::int32_t color = plant::attach_color_e)
    {
        vertex_handle_t v = graph().add_vertex(std::move(data));
        if (on_pad)
            graph().add_edge(on_pad, v, 0, color);
        return v;
    }
    vertex_handle_t pad(vertex_handle_t owner, plant::category_t category, std::uint32_t degree = 64)
    {
        vertex_handle_t p = graph().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        graph().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    // A Plim panel with a user-group pad (16) and a keypad pad (17).
    vertex_handle_t panel(const std::wstring& name = L"Gate")
    {
        vertex_handle_t v = add(boost::make_shared<plant::node_plate_plim_t>(name, test::keyed_type<panel_key>(), L""));
        pad(v, plant::user_group_e);
        pad(v, plant::module_buttons_e, 1);
        return v;
    }
    // A keypad of the model on the pad (when given), with its key pads and a pad 17 of its own
    // for the next module of a chain.
    vertex_handle_t keypad(int model, vertex_handle_t on_pad = nullptr, const std::wstring& name = L"Keys")
    {
        vertex_handle_t v =
            add(boost::make_shared<plant::node_keyboard_t>(name, test::keyed_type<keyboard_key>(), model), on_pad);
        const auto& record = gui::details::get_plate_model(model);
        const auto [w, h] = gui::details::walk_span(record.key);
        for (int r = 0; r < record.rows; ++r)
            for (int c = 0; c < record.cols; ++c) {
                const bool top_left = r % h == 0 && c % w == 0;
                const auto type = top_left ? record.key : plant::key_types::cover_e;
                key_pad(v, static_cast<std::uint32_t>(r * record.cols + c), type);
            }
        pad(v, plant::module_buttons_e, 1);
        return v;
    }
    vertex_handle_t key_pad(vertex_handle_t keypad, std::uint32_t number, plant::pad_plate_key_t::type_e type)
    {
        vertex_handle_t k = graph().add_vertex(boost::make_shared<plant::pad_plate_key_t>(number, type, 1));
        graph().add_edge(keypad, k, 0, plant::own_pad_color_e);
        return k;
    }
    // The keypad's key pad of that number.
    vertex_handle_t key(vertex_handle_t keypad, std::uint32_t number)
    {
        for (auto [it, end] = graph().incident_edges(keypad); it != end; ++it) {
            vertex_handle_t far = graph().far_end(*it);
            if (auto* k = dynamic_cast<plant::pad_plate_key_t*>(&graph().data(far)); k && k->number_ == number)
                return far;
        }
        return nullptr;
    }
    plant::pad_plate_key_t& key_data(vertex_handle_t keypad, std::uint32_t number)
    {
        return dynamic_cast<plant::pad_plate_key_t&>(graph().data(key(keypad, number)));
    }
    vertex_handle_t user(const std::wstring& name, std::uint32_t address, vertex_handle_t on_pad = nullptr,
                         std::int32_t color = plant::attach_color_e)
    {
        auto node = boost::make_shared<plant::node_user_marlo_t>(name, test::keyed_type<user_key>());
        node->set_address(address);
        return add(node, on_pad, color);
    }
    template <const wchar_t* KEY>
    vertex_handle_t named(const std::wstring& name, vertex_handle_t on_pad = nullptr)
    {
        return add(boost::make_shared<plant::node_named_t>(name, test::keyed_type<KEY>()), on_pad);
    }
    plant::node_keyboard_t& node_of(vertex_handle_t keypad)
    {
        return dynamic_cast<plant::node_keyboard_t&>(graph().data(keypad));
    }
    vertex_handle_t pad_of(vertex_handle_t owner, plant::category_t category) { return graph().find_pad(owner, category); }
    std::uint32_t id(vertex_handle_t v) { return graph().get_vertex_id(v); }

    document_t document;
};

} // namespace keypad_test
