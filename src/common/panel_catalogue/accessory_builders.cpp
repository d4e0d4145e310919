#include "panel_catalogue/accessory_builders.hpp"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

#include <boost/make_shared.hpp>

#include "base/assert.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "aspects/modules.hpp"
#include "panel_catalogue/keypad_models.hpp"
#include "panels/panel_modules.hpp"
#include "panels/translation_node.hpp"

namespace plant {

namespace {

// The Fastel module's one pad: its text translation.
constexpr std::uint32_t fastel_translation_degree = 1;
// English, the language of a new Fastel module.
constexpr std::int32_t fastel_default_language = 9;

// Adds a pad of the category and degree, owned by the node.
vertex_handle_t add_own_pad(doc::document_t& document, vertex_handle_t node, category_t category,
                            std::uint32_t degree)
{
    vertex_handle_t vertex = document.add_vertex(boost::make_shared<pad_t>(category, degree));
    document.add_edge(node, vertex, 0, own_pad_color_e, nullptr);
    return vertex;
}

// The common steps of the accessories without key pads: attach category (none_e: none), the
// vertex, the own pads.
vertex_handle_t add_accessory(doc::document_t& document, boost::shared_ptr<node_named_t> node,
                              category_t attach_category,
                              std::initializer_list<std::pair<category_t, std::uint32_t>> pads = {})
{
    if (attach_category != none_e)
        node->add_attach_category(attach_category);
    vertex_handle_t vertex = document.add_vertex(node);
    for (auto [category, degree] : pads)
        add_own_pad(document, vertex, category, degree);
    return vertex;
}

} // namespace

category_t keypad_extra_pad_category(int model)
{
    switch (model) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 8:
    case 12:
    case 13:
        return module_buttons_e;
    case 6:
        return module_glm8_e;
    case 10:
        return module_ch_e;
    default:
        return none_e;
    }
}

vertex_handle_t build_keypad(doc::document_t& document, doc::device_type_info_t& type, const doc::node_init_t& init,
                             category_t attach_category)
{
    const int model = init.value;
    LZ_ASSERT(model >= 0 && model < gui::details::keys_number);
    auto node = boost::make_shared<node_keyboard_t>(init.name, &type, model);
    node->add_attach_category(attach_category);
    vertex_handle_t keypad = document.add_vertex(node);
    if (const category_t extra = keypad_extra_pad_category(model); extra != none_e)
        add_own_pad(document, keypad, extra, 1);

    // One key pad per cell, block by block; the first cell of a block is the key, the
    // others are covered by it.
    const gui::details::plate_model_t& record = gui::details::get_plate_model(model);
    const auto [width, height] = gui::details::walk_span(record.key);
    std::uint32_t number = 0;
    for (int y = 0; y < record.rows; y += height)
        for (int x = 0; x < record.cols; x += width)
            for (int i = 0; i < height; ++i)
                for (int j = 0; j < width; ++j) {
                    const auto key_type = i == 0 && j == 0 ? record.key : key_types::cover_e;
                    vertex_handle_t key =
                        document.add_vertex(boost::make_shared<pad_plate_key_t>(number++, key_type, 1));
                    document.add_edge(keypad, key, 0, own_pad_color_e, nullptr);
                }
    return keypad;
}

vertex_handle_t build_gorra_module(doc::document_t& document, doc::device_type_info_t& type,
                                   const doc::node_init_t& init)
{
    return add_accessory(document, boost::make_shared<node_gorra_module_t>(init.name, &type), module_gorra_e);
}

vertex_handle_t build_fastel_module(doc::document_t& document, doc::device_type_info_t& type,
                                    const doc::node_init_t& init)
{
    auto node = boost::make_shared<node_fastel_module_t>(init.name, &type);
    node->language_ = fastel_default_language;
    node->message_.clear();
    return add_accessory(document, node, module_combo_e, {{fastel_transl_e, fastel_translation_degree}});
}

vertex_handle_t build_rfid_reader(doc::document_t& document, doc::device_type_info_t& type,
                                  const doc::node_init_t& init)
{
    return add_accessory(document, boost::make_shared<node_rfid_reader_t>(init.name, &type), module_rfid_e);
}

vertex_handle_t build_text_translation(doc::document_t& document, doc::device_type_info_t& type,
                                       const doc::node_init_t& init)
{
    auto node = boost::make_shared<node_translation_t>(init.name, &type);
    node->translation_.clear();
    node->is_parent_fastel_ = true;
    return add_accessory(document, node, fastel_transl_e);
}

vertex_handle_t build_tradesman(doc::document_t& document, doc::device_type_info_t& type,
                                const doc::node_init_t& init)
{
    auto node = boost::make_shared<node_tradesman_t>(init.name, &type);
    std::fill(std::begin(node->start_time_), std::end(node->start_time_), node_tradesman_t::default_time);
    std::fill(std::begin(node->end_time_), std::end(node->end_time_), node_tradesman_t::default_time);
    return add_accessory(document, node, none_e);
}

} // namespace plant
