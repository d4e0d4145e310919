#pragma once
// Small panel plants for the label and menu tests, laid out directly in a document's plant:
// panels of a chosen node class and type key, keypads of a model with one key pad per cell
// (numbered row by row, the model's key type at the top-left cell of each key, covers on
// the other cells), chained below a panel or another keypad, and named nodes on the keys.
#include <cstdint>
#include <deque>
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
    // Device types of the plant's nodes (made before the document, gone after it).
    std::deque<test::test_type_t> types;
    test::test_document_t document;
    test::doc_builder_t build{document};

    plant::plant_t& plant() { return document.plant_; }
    std::uint32_t id(vertex_handle_t vertex) { return plant().get_vertex_id(vertex); }

    // A device type of that key (system kind as given the first time), kept for the plant's life.
    test::test_type_t* type(const std::wstring& key, std::uint32_t kind_word = 0)
    {
        for (test::test_type_t& type : types)
            if (type.get_type_key() == key)
                return &type;
        return &types.emplace_back(key, kind_word);
    }

    // A node of class Node made as Node(name, type of `type_key`, args...).
    template <class Node, class... Args>
    vertex_handle_t add(const std::wstring& type_key, const std::wstring& name, Args&&... args)
    {
        return plant().add_vertex(boost::make_shared<Node>(name, type(type_key), std::forward<Args>(args)...));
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
        vertex_handle_t keypad = add<plant::node_keyboard_t>(type_key, name, model);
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
