#include "panel_catalogue/shortcode_choice.hpp"

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "gui/aspects.hpp"
#include "panel_catalogue/panel_nodes.hpp"

namespace plant {

namespace {

// The plant's root node, or null when the root vertex holds another class (or is missing).
const node_root_t* shortcode_root(const plant_t& plant)
{
    vertex_handle_t root = find_root_node(plant);
    return root ? dynamic_cast<const node_root_t*>(&plant.data(root)) : nullptr;
}

void shortcode_fill(std::uint32_t size_field, const doc::document_t& document, gui::combo_t* combo)
{
    if (!combo)
        return;
    combo->clear();
    combo->append(translate(L"Disabled_short_code"), 0);
    combo->append(format_t(translate(L"Enabled with %1 digits")) % get_root_address(document.plant_), 1);
    combo->select(size_field != 0 ? 1 : 0);
}

std::uint32_t shortcode_chosen(const doc::document_t& document, gui::combo_t* combo, std::uint32_t kept)
{
    if (!combo)
        return kept;
    const int index = combo->get_selected_index();
    if (index == 0)
        return 0;
    const node_root_t* root = shortcode_root(document.plant_);
    return root ? static_cast<std::uint32_t>(root->size_) : 1;
}

} // namespace

void shortcode_choice_show(const node_plate_plim_t& node, const doc::document_t& document, gui::combo_t* combo)
{
    shortcode_fill(node.shortcode_size_, document, combo);
}

void shortcode_choice_show(const node_plate_tarn_t& node, const doc::document_t& document, gui::combo_t* combo)
{
    shortcode_fill(node.shortcode_size_, document, combo);
}

void shortcode_choice_apply(node_plate_plim_t& copy, const doc::document_t& document, gui::combo_t* combo)
{
    copy.shortcode_size_ = shortcode_chosen(document, combo, copy.shortcode_size_);
}

void shortcode_choice_apply(node_plate_tarn_t& copy, const doc::document_t& document, gui::combo_t* combo)
{
    copy.shortcode_size_ = shortcode_chosen(document, combo, copy.shortcode_size_);
}

} // namespace plant
