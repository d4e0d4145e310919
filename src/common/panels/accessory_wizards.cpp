#include "panels/accessory_wizards.hpp"

#include <memory>
#include <vector>

#include <boost/make_shared.hpp>

#include "aspects/modules.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "panels/connect.hpp"
#include "panels/default_texts.hpp"
#include "panels/panel_wizards.hpp"
#include "panels/translation_node.hpp"

namespace gui {

namespace {

constexpr accessory_info_t accessory_table[] = {
    {doc::typeinfo::gorra_module, 2, accessory_finish_e::code_input_e},
    {doc::typeinfo::module_combo, 0, accessory_finish_e::module_combo_e},
    {doc::typeinfo::rfid_reader, 4, accessory_finish_e::none_e},
    // The plug-in modules of the modular panels: keys 2 and 3 adjusted, 4 and up taken over.
    {doc::typeinfo::plate_mod_bf, 4, accessory_finish_e::none_e},
    {doc::typeinfo::plate_mod_dy, 4, accessory_finish_e::none_e},
    {doc::typeinfo::plate_mod_kb, 4, accessory_finish_e::none_e},
    {doc::typeinfo::plate_mod_na, 4, accessory_finish_e::none_e},
    {doc::typeinfo::plate_mod_rfid, 4, accessory_finish_e::none_e},
};

// The capacity of the visible-users pad a display module gives its panel.
constexpr std::uint32_t accessory_visible_users_capacity = 1024;

void finish_accessory(doc::document_t& document, plant::vertex_handle_t panel, plant::vertex_handle_t module,
                      accessory_finish_e finish)
{
    switch (finish) {
    case accessory_finish_e::code_input_e:
        plant::add_code_input_pad(document, panel, module);
        break;
    case accessory_finish_e::module_combo_e:
        plant::attach_module_combo_pad(document, panel, module);
        break;
    case accessory_finish_e::none_e:
        break;
    }
}

// The first edge of the key that is not its owner's (what hangs on the key), or none.
bool first_key_attachment(const plant::plant_t& plant, plant::vertex_handle_t key, plant::edge_handle_t& out)
{
    auto it = plant::skip_pad_edges(plant, key);
    if (it == plant.incident_edges(key).second)
        return false;
    out = *it;
    return true;
}

void adjust_key_type(doc::document_t& document, plant::vertex_handle_t key, plant::pad_plate_key_t::type_e type)
{
    using key_type_t = plant::pad_plate_key_t::type_e;
    key_type_t adjusted = type;
    if (type == key_type_t(2))
        adjusted = key_type_t(1);
    else if (type == key_type_t(5))
        adjusted = key_type_t(4);
    if (adjusted == type)
        return;
    document.update_pad_key_type(
        key, [](plant::pad_plate_key_t& pad, key_type_t value) { return pad.exchange_type(value); }, adjusted);
}

} // namespace

const accessory_info_t* find_accessory(const std::wstring& key)
{
    for (const accessory_info_t& entry : accessory_table)
        if (key == entry.key)
            return &entry;
    return nullptr;
}

void accessory_before_link(doc::document_t& document, plant::vertex_handle_t target, plant::vertex_handle_t node)
{
    if (doc::vertex_type_key(&document.plant_.data(node)) != L"plate-mod-dy")
        return;
    if (document.get_system_title() == translate(L"Single plate Tarn plant"))
        return;
    plant::vertex_handle_t pad = document.add_vertex(
        boost::make_shared<plant::pad_t>(plant::user_visible_e, accessory_visible_users_capacity));
    document.add_edge(target, pad, 0, plant::own_pad_color_e, nullptr);
}

void accessory_after_link(doc::document_t& document, plant::vertex_handle_t panel, plant::vertex_handle_t module,
                          const accessory_info_t& accessory)
{
    plant::plant_t& plant = document.plant_;
    plant::vertex_handle_t buttons = plant.find_pad(panel, plant::module_buttons_e);
    if (!buttons) {
        if (plant.find_pad(panel, plant::module_glm8_e))
            finish_accessory(document, panel, module, accessory.finish);
        return;
    }
    plant::child_iterator_t<plant::node_keyboard_t> keyboards(plant, buttons);
    plant::vertex_handle_t keyboard = keyboards.target();
    if (!keyboard)
        return;
    // The keys are listed first: taking one over changes the edges being walked.
    std::vector<plant::vertex_handle_t> keys;
    for (plant::child_iterator_t<plant::pad_plate_key_t> it(plant, keyboard); !it.at_end(); ++it)
        keys.push_back(it.target());
    const std::uint32_t first = accessory.first_taken_key;
    for (plant::vertex_handle_t key : keys) {
        auto& pad = static_cast<plant::pad_plate_key_t&>(plant.data(key));
        const std::uint32_t number = pad.get_number();
        if (number >= first) {
            plant::edge_handle_t attachment;
            if (first_key_attachment(plant, key, attachment))
                document.remove_edge(attachment, nullptr);
            document.add_edge(key, module, 0, plant::attach_color_e, nullptr);
        } else if (number >= first - 2) {
            adjust_key_type(document, key, pad.get_type());
        }
    }
    finish_accessory(document, panel, module, accessory.finish);
}

} // namespace gui

namespace doc {

void build_wizard_plate_tarn_t::after_link(document_t& document, build_vertex_t target, build_vertex_t panel)
{
    plant::connect_to_ancestor(document, target, panel, plant::make_mask({plant::user_group_e}));
}

build_wizard_t* make_tarn_panel_wizard(const document_t& document, const std::wstring& key)
{
    if (key != typeinfo::plate_tarn_a && key != typeinfo::plate_tarn_av)
        return nullptr;
    if (is_device_type_allowed(document, typeinfo::block_tarn))
        return gui::make_panel_wizard(key);
    return new build_wizard_plate_tarn_t();
}

void translate_build_wizard_t::after_link(document_t& document, build_vertex_t, build_vertex_t node)
{
    plant::plant_t& plant = document.plant_;
    auto* translation = dynamic_cast<plant::node_translation_t*>(&plant.data(node));
    if (!translation)
        return;
    // Filled on a copy that replaces the node through an undoable update.
    boost::shared_ptr<plant::node_translation_t> filled(static_cast<plant::node_translation_t*>(translation->clone()));
    plant::fill_default_texts(*filled, &plant, node);
    document.update_vertex(node, filled);
}

} // namespace doc
