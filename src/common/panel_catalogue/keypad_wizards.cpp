#include "panel_catalogue/keypad_wizards.hpp"

#include <limits>

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/transaction.hpp"
#include "panel_catalogue/keypad_models.hpp"
#include "panels/call_keys.hpp"
#include "panels/panel_wizards.hpp"

namespace gui {

namespace {

// Counts of 16 and more are refused whatever the page's limit.
constexpr std::uint32_t refused_module_count = 16;

doc::node_init_t& keyboard_record_of(const wchar_t* key)
{
    doc::node_init_t* record = keyboard_creation_record(key);
    LZ_ASSERT(record != nullptr);
    return *record;
}

} // namespace

dialog_keyboard_wizard_base_t::dialog_keyboard_wizard_base_t(const wchar_t* key, int limit)
    : dialog_description_value_base_t(registered_type(key), limit)
{
}

void dialog_keyboard_wizard_base_t::create_controls(widget_factory_t& factory)
{
    dialog_description_value_base_t::create_controls(factory);
    model_label_.caption = translate(L"Model:");
    container_ << model_label_;
    if (!model_.widget)
        model_.widget = factory.make_combo(true);
    container_ << model_ << newline;
    model_->clear();
    const auto [first, last] = model_range();
    for (int m = first; m <= last; ++m)
        model_->append(translate(details::get_plate_model(m).name), m);
    model_->enable(first != last);
    model_->select_value(creation_record().value);
}

void dialog_keyboard_wizard_base_t::store()
{
    dialog_description_base_t::store_description();
    if (model_.widget && model_->get_selected_index() >= 0)
        creation_record().value = model_->get_selected_value();
}

void dialog_keyboard_wizard_base_t::build(doc::document_t& document, void* parent, doc::build_source_t& handler)
{
    build_modules(document, parent, handler);
}

void dialog_keyboard_wizard_base_t::build_modules(doc::document_t& document, void* parent,
                                                  doc::build_source_t& handler)
{
    const int category = handler.accepts(parent);
    if (category == 0)
        return;
    store();
    const doc::node_init_t& record = creation_record();
    doc::device_type_info_t* type = handler.get_device_type();
    if (!type)
        return;
    const plant::plant_t& plant = document.plant_;
    // The modules already chained from the parent up to its panel, the parent included.
    int depth = 0;
    for (plant::vertex_handle_t v = parent; v && depth <= static_cast<int>(plant.num_vertices());
         v = plant::find_chain_parent(plant, v))
        ++depth;
    std::uint32_t n = chosen_count();
    if (n >= refused_module_count)
        return;

    doc::transaction_t transaction(document, doc::transaction_t::part_e);
    plant::vertex_handle_t last = nullptr;
    while (n > 0) {
        const plant::vertex_handle_t node = type->create_node(document, record);
        if (!node)
            break;
        if (!document.attach_to_pad(parent, node, static_cast<plant::category_t>(category)))
            throw doc::exception_connect_t(plant, parent, node);
        document.flag_vertex(node, true, true);
        last = node;
        parent = node;
        if (depth > max_count())
            break;
        ++depth;
        --n;
    }
    if (last)
        assign_keys_after_build(document, last, last);
}

void dialog_keyboard_wizard_base_t::assign_keys_after_build(doc::document_t& document, void* vertex, void*)
{
    const plant::plant_t& plant = document.plant_;
    const plant::category_mask_t users_mask = plant::make_mask({plant::user_group_e});
    plant::vertex_handle_t v = vertex;
    // A walk longer than the plant has vertices would be a cycle: stop there.
    for (std::size_t steps = 0; v && steps <= plant.num_vertices(); ++steps) {
        if (plant.find_pad(v, plant::user_group_e)) {
            bool missing = false;
            for (plant::vertex_handle_t user : plant::get_child_nodes(plant, v, users_mask))
                if (!plant::assign_call_keys(document, user, v, true, nullptr))
                    missing = true;
            if (missing)
                plant::warn_users_without_keys(document, v);
        }
        v = plant::find_parent_node(plant, v, plant::tree_categories());
    }
}

// ---- the four pages --------------------------------------------------------------------------------

dialog_keyboard_wizard_t::dialog_keyboard_wizard_t() : dialog_keyboard_wizard_base_t(doc::typeinfo::keyboard, 10) {}
doc::node_init_t& dialog_keyboard_wizard_t::creation_record() { return keyboard_record_of(doc::typeinfo::keyboard); }

dialog_keyboard_hrn2_wizard_t::dialog_keyboard_hrn2_wizard_t()
    : dialog_keyboard_wizard_base_t(doc::typeinfo::module_hrn2, 1)
{
}
doc::node_init_t& dialog_keyboard_hrn2_wizard_t::creation_record()
{
    return keyboard_record_of(doc::typeinfo::module_hrn2);
}

dialog_keyboard_glm4_wizard_t::dialog_keyboard_glm4_wizard_t()
    : dialog_keyboard_wizard_base_t(doc::typeinfo::module_glm4, 1)
{
}
doc::node_init_t& dialog_keyboard_glm4_wizard_t::creation_record()
{
    return keyboard_record_of(doc::typeinfo::module_glm4);
}

dialog_keyboard_glm8_wizard_t::dialog_keyboard_glm8_wizard_t()
    : dialog_keyboard_wizard_base_t(doc::typeinfo::module_glm8, 12)
{
}
doc::node_init_t& dialog_keyboard_glm8_wizard_t::creation_record()
{
    return keyboard_record_of(doc::typeinfo::module_glm8);
}

doc::build_wizard_t* make_keyboard_wizard(const std::wstring& key)
{
    if (key == doc::typeinfo::keyboard)
        return new dialog_keyboard_wizard_t();
    if (key == doc::typeinfo::module_hrn2)
        return new dialog_keyboard_hrn2_wizard_t();
    if (key == doc::typeinfo::module_glm4)
        return new dialog_keyboard_glm4_wizard_t();
    if (key == doc::typeinfo::module_glm8)
        return new dialog_keyboard_glm8_wizard_t();
    return nullptr;
}

} // namespace gui
