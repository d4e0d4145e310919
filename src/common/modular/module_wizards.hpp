#pragma once
// The creation wizards of the modules of the modular panels:
//
//   relay_device_build_wizard_t<mod_can_wizard_t<KEY>>  CAN modules: the description-and-count
//       page of at most eight modules; a module dropped on a node whose address lies in
//       address category 13 takes that category's first address
//   dialog_keyboard_mod_ch0_wizard_t / _ch_wizard_t     the key modules ("Module keys", one
//       module of model 9; "Calls module", up to 12 chained modules of model 10)
//
// The plug-in modules use gui::plate_accessories_wizard_t (panels/accessory_wizards.hpp), the
// panels gui::dialog_plate_wizard_t<KEY, 3>.
#include <utility>

#include "core/build_wizard_fwd.hpp"
#include "devtypes/buildwizards.hpp"
#include "panel_catalogue/keypad_wizards.hpp"

namespace doc {

namespace typeinfo {
inline constexpr wchar_t plate_mod_ch0[] = L"plate-mod-ch0";
inline constexpr wchar_t plate_mod_ch[] = L"plate-mod-ch";
} // namespace typeinfo

// Page maximum of the CAN module wizards.
inline constexpr int mod_can_wizard_max = 8;

template <const wchar_t* KEY>
class mod_can_wizard_t : public gui::dialog_description_value_t<KEY, mod_can_wizard_max> {};

// After the link: the new module's address becomes the first of address category 13 when
// the target's address lies in that category.
void give_category_13_address(document_t& document, vertex_handle_t target, vertex_handle_t module);

template <class Wizard>
class relay_device_build_wizard_t : public Wizard {
public:
    void after_link(document_t& document, void* target, void* module) override
    {
        give_category_13_address(document, target, module);
    }
};

} // namespace doc

namespace gui {

// "plate-mod-ch0": one module, model 9 ("Base keys"); first description "Module keys".
class dialog_keyboard_mod_ch0_wizard_t : public dialog_keyboard_wizard_base_t {
public:
    dialog_keyboard_mod_ch0_wizard_t();
    doc::node_init_t& creation_record() override;
    std::pair<int, int> model_range() const override { return {9, 9}; }
};

// "plate-mod-ch": up to 12 chained modules, model 10 ("Modular additional"); first
// description "Calls module".
class dialog_keyboard_mod_ch_wizard_t : public dialog_keyboard_wizard_base_t {
public:
    dialog_keyboard_mod_ch_wizard_t();
    doc::node_init_t& creation_record() override;
    std::pair<int, int> model_range() const override { return {10, 10}; }
};

} // namespace gui
