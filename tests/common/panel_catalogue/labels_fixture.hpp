#pragma once
// Small panel plants for the label and menu tests, laid out directly in a document's plant:
// panels of a chosen node class and type key, keypads of a model with one key pad per cell
// (numbered row by row, the model's key type at the top-left cell of each key, covers on
// the other cells), chained below a panel or another keypad, and named nodes on the keys.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "aspects/modules.hpp"
#include "common/core/doc_fixture.hpp"
#include "core/categories.hpp"
#include "panel_catalogue/keypad_models.hpp"

namespace labels_test {

using plant::vertex_handle_t;

struct panel_plant_t {
    test::test_document_t document;
    test::doc_builder_t build{document};

    plant::plant_t& plant() { return document.plant_; }
    std::uint32_t id(vertex_handle_t vertex) { return plant().get_vertex_id(vertex); }

    // A node of class Node with that type key.
    template <class Node, class... Args>
    vertex_handle_t add(const std::wstring& type_key, Args&&... args)
    {
        auto data = boost::make_shared<Node>(std::forward<Args>(args)...);
        data->type_name_ = type_key;
        return plant().add_vertex(data);
    }

    // Hangs `child` on a new pad of `category` owned by `parent`.
    vertex_handle_t hang(vertex_handle_t child, vertex_handle_t parent, plant::category_t category)
    {
        build.attach(child, build.pad(parent, category, 1));
        return child;
    }

    // A keypad of the model with its key pads; hung below `parent` (a panel or the previous
    // module of a chain) on a key-module pad unless parent is null. Returns the keypad.
    vertex_handle_t keypad(const std::wstring& name, int model, vertex_handle_t parent,
                           const std::wstring& type_key = L"keyboard")
    {
        auto data = boost::make_shared<plant::node_keyboard_t>(name, nullptr, model);
        data->type_name_ = type_key;
        vertex_handle_t keypad = plant().add_vertex(data);
        gui::details::plate_button_layout_t layout(model);
        keys[keypad].clear();
        for (int row = 0; row < layout.rows_; ++row)
            for (int column = 0; column < layout.cols_; ++column) {
                const auto type = plant::pad_plate_key_t::type_e(layout.slots_[row * 2 + column]);
                const auto number = static_cast<std::uint32_t>(row * layout.cols_ + column);
                vertex_handle_t key = plant().add_vertex(boost::make_shared<plant::pad_plate_key_t>(number, type, 1));
                plant().add_edge(keypad, key, 0, plant::own_pad_color_e);
                keys[keypad].push_back(key);
            }
        if (parent)
            hang(keypad, parent, plant::module_buttons_e);
        return keypad;
    }

    // A named node called `name` on key `number` of the keypad.
    void name_key(vertex_handle_t keypad, std::size_t number, const std::wstring& name)
    {
        build.attach(build.node(name, nullptr), keys.at(keypad).at(number));
    }
    plant::pad_plate_key_t& key(vertex_handle_t keypad, std::size_t number)
    {
        return dynamic_cast<plant::pad_plate_key_t&>(plant().data(keys.at(keypad).at(number)));
    }

    std::map<vertex_handle_t, std::vector<vertex_handle_t>> keys;
};

} // namespace labels_test
