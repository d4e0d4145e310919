#include "panel_catalogue/drop_rules.hpp"

#include "core/document.hpp"
#include "core/plant.hpp"
#include "panels/accessory_wizards.hpp"

namespace doc {

// ---- dragndrop_handler_plate_t -------------------------------------------------------------------

dragndrop_handler_plate_t::dragndrop_handler_plate_t(document_t* document, device_type_info_t* type,
                                                     const plant::category_mask_t& categories,
                                                     const plant::category_mask_t& required)
    : dragndrop_handler_add_t(document, type, categories), required_(required)
{
}

int dragndrop_handler_plate_t::accepts(vertex_handle_t target)
{
    const int category = dragndrop_handler_add_t::accepts(target);
    if (category == 0 || required_.empty())
        return category;
    const plant::category_mask_t free = plant::get_free_categories(document_->plant_, target);
    return (free & required_) == required_ ? category : 0;
}

// ---- dragndrop_handler_keyb_t ---------------------------------------------------------------------

int dragndrop_handler_keyb_t::accepts(vertex_handle_t target)
{
    const int category = dragndrop_handler_add_t::accepts(target);
    if (category == 0)
        return 0;
    const plant::plant_t& plant = document_->plant_;
    const plant::category_mask_t chain = plant::make_mask({static_cast<plant::category_t>(category)});
    // n counts the target and the modules above it in the chain; the step bound guards
    // against a malformed (cyclic) graph only.
    int n = 1;
    for (vertex_handle_t x = plant::find_parent_node(plant, target, chain);
         x && static_cast<std::size_t>(n) <= plant.num_vertices(); x = plant::find_parent_node(plant, x, chain))
        ++n;
    const int limit = category == plant::module_glm8_e ? 11 : 10;
    return n - 2 >= limit ? 0 : category;
}

// ---- dragndrop_handler_rfid_gorra_t ---------------------------------------------------------------

plant::category_mask_t panel_accessory_categories()
{
    return plant::make_mask({plant::module_rfid_e, plant::module_gorra_e, plant::module_combo_e});
}

dragndrop_handler_rfid_gorra_t::dragndrop_handler_rfid_gorra_t(document_t* document, device_type_info_t* type,
                                                               plant::category_t own_category)
    : dragndrop_handler_add_t(document, type, panel_accessory_categories()), own_category_(own_category)
{
}

int dragndrop_handler_rfid_gorra_t::accepts(vertex_handle_t target)
{
    if (!document_ || !target || !document_->plant_.contains(target) || !is_type_offered(*document_, device_type_))
        return 0;
    const plant::category_mask_t free = plant::get_free_categories(document_->plant_, target) & categories_;
    if (free.empty())
        return 0;
    const plant::category_mask_t own = plant::make_mask({own_category_});
    if (document_->plant_.find_pad(target, plant::module_glm8_e))
        return static_cast<int>((free & own).lowest_or_zero());
    // Without a GLM8 pad the three accessories exclude one another.
    return free == categories_ ? static_cast<int>(own_category_) : 0;
}

// ---- tarn_panel_build_wizard_t ---------------------------------------------------------------------

tarn_panel_build_wizard_t::tarn_panel_build_wizard_t(std::wstring key) : key_(std::move(key)) {}

tarn_panel_build_wizard_t::~tarn_panel_build_wizard_t() = default;

build_wizard_t& tarn_panel_build_wizard_t::choose(document_t& document)
{
    if (!chosen_ || chosen_for_ != &document) {
        chosen_.reset(make_tarn_panel_wizard(document, key_));
        if (!chosen_)
            chosen_ = std::make_unique<build_wizard_t>();
        chosen_for_ = &document;
        chosen_->set_name(name_);
        chosen_->set_text2(text2_);
    }
    return *chosen_;
}

bool tarn_panel_build_wizard_t::run(document_t& document) { return choose(document).run(document); }

void tarn_panel_build_wizard_t::set_name(std::wstring text)
{
    name_ = std::move(text);
    if (chosen_)
        chosen_->set_name(name_);
}

void tarn_panel_build_wizard_t::set_text2(std::wstring text)
{
    text2_ = std::move(text);
    if (chosen_)
        chosen_->set_text2(text2_);
}

void tarn_panel_build_wizard_t::build(document_t& document, build_vertex_t parent, build_source_t& handler)
{
    choose(document).build(document, parent, handler);
}

void tarn_panel_build_wizard_t::before_link(document_t& document, build_vertex_t parent, build_vertex_t vertex)
{
    choose(document).before_link(document, parent, vertex);
}

void tarn_panel_build_wizard_t::after_link(document_t& document, build_vertex_t parent, build_vertex_t vertex)
{
    choose(document).after_link(document, parent, vertex);
}

} // namespace doc
