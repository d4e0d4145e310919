#include "blocks/block_wizard.hpp"

#include <algorithm>
#include <limits>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/wizard_proposals.hpp"

namespace gui {

doc::node_init_t& block_page_record(const wchar_t* key)
{
    // One record per block type, seeded on first use.
    static std::map<std::wstring, doc::node_init_t> records;
    static const bool kept = doc::keep_per_plant(records);
    (void)kept;
    auto [it, inserted] = records.try_emplace(key);
    if (inserted)
        it->second.name = device_type_display_name(key);
    return it->second;
}

int plan_block_count(dialog_block_base_wizard_t& wizard, doc::document_t& document, void* target,
                     doc::build_source_t& rule, const std::wstring& title, unsigned max_blocks)
{
    const int units = wizard.get_number_or_one();
    const int per_group = wizard.get_count();
    unsigned count = 1;
    const auto* target_node = dynamic_cast<const plant::node_named_t*>(&document.plant_.data(target));
    const bool below_ossel = target_node && target_node->get_type_name() == L"block_ossel";
    const bool counted_title =
        title == translate_string(L"Zefra Multi server") || title == translate_string(L"Plate IP serverless");
    // The row exists only where the page showed it; a typed text that is no number (-1)
    // reads as the largest count and so meets the limit.
    if (!below_ossel && counted_title && wizard.block_count_combo().widget)
        count = std::min(rule.get_capacity(target), static_cast<unsigned>(wizard.get_block_count()));
    if (count > max_blocks || units > block_wizard_max_units) {
        msg_box_t(mb_ok_e | mb_error_e) << translate(L"Maximum number of Unit IP excedeed ( MAX 128 ).");
        return -1;
    }
    if (static_cast<unsigned>(units) * static_cast<unsigned>(per_group) * count > block_wizard_warn_units)
        msg_box_t(mb_ok_e | mb_info_e)
            << translate(L"WARNING: You have added more than 500 IP Units. The operation may take several minutes.");
    return static_cast<int>(count);
}

void dialog_block_plim_wizard_t::after_link(doc::document_t& document, void* parent, void* vertex)
{
    const auto* type = document.plant_.data(vertex).get_device_type_info();
    if (!type || type->get_type_key() != doc::typeinfo::block_plim)
        return;
    const plant::vertex_handle_t video_pad = document.plant_.find_pad(parent, plant::video_in_e);
    if (!video_pad)
        return;
    plant::edge_handle_t existing;
    if (!plant::find_edge(document.plant_, video_pad, vertex, existing))
        document.add_edge(video_pad, vertex, 0, plant::attach_color_e);
}

} // namespace gui
