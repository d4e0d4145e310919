#include "modular/module_wizards.hpp"

#include "addressing/address_space.hpp"
#include "base/text.hpp"
#include "core/address_ranges.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/wizard_proposals.hpp"

namespace doc {

namespace {

// The address category whose first address a CAN module takes below a node of it.
constexpr unsigned can_module_address_category = 13;

} // namespace

void give_category_13_address(document_t& document, vertex_handle_t target, vertex_handle_t module)
{
    const std::uint32_t address = plant::addresses::get_node_address(document.plant_, target);
    if (plant::addresses::get_address_category(address) != can_module_address_category)
        return;
    document.update_addressable_value(
        module,
        [](plant::node_addressable_t& node, std::uint32_t value) {
            const std::uint32_t previous = node.get_address();
            node.set_address(value);
            return previous;
        },
        plant::addresses::get_category_start(can_module_address_category));
}

} // namespace doc

namespace gui {

namespace {

doc::node_init_t make_key_module_record(const wchar_t* description, int model)
{
    doc::node_init_t record;
    record.name = translate(description);
    record.value = model;
    return record;
}

} // namespace

dialog_keyboard_mod_ch0_wizard_t::dialog_keyboard_mod_ch0_wizard_t()
    : dialog_keyboard_wizard_base_t(doc::typeinfo::plate_mod_ch0, 1)
{
}

doc::node_init_t& dialog_keyboard_mod_ch0_wizard_t::creation_record()
{
    static doc::node_init_t record = make_key_module_record(L"Module keys", 9);
    static const bool kept = doc::keep_per_plant(record);
    (void)kept;
    return record;
}

dialog_keyboard_mod_ch_wizard_t::dialog_keyboard_mod_ch_wizard_t()
    : dialog_keyboard_wizard_base_t(doc::typeinfo::plate_mod_ch, 12)
{
}

doc::node_init_t& dialog_keyboard_mod_ch_wizard_t::creation_record()
{
    static doc::node_init_t record = make_key_module_record(L"Calls module", 10);
    static const bool kept = doc::keep_per_plant(record);
    (void)kept;
    return record;
}

} // namespace gui
