#include "panels/panel_wizards.hpp"

#include <type_traits>

#include "base/text.hpp"

namespace gui {

namespace {

template <class Wizard>
doc::build_wizard_t* make_panel_wizard_of()
{
    return new Wizard();
}

template <class Wizard, const wchar_t* KEY, int N>
constexpr panel_wizard_info_t panel_wizard_entry()
{
    static_assert(std::is_base_of_v<dialog_plate_wizard_t<KEY, N>, Wizard>);
    return {KEY, N, &make_panel_wizard_of<Wizard>};
}


constexpr panel_wizard_info_t panel_wizard_table[] = {
    panel_wizard_entry<plate_wizard_hxt_01_t, doc::typeinfo::hxt_01, tarn_panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_hxt_08_t, doc::typeinfo::hxt_08, panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_hxvt_01_t, doc::typeinfo::hxvt_01, tarn_panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_hxvt_08_t, doc::typeinfo::hxvt_08, panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_corvane_2_t, doc::typeinfo::corvane_2, tarn_panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_corvane_4_t, doc::typeinfo::corvane_4, tarn_panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_corvane_a4_t, doc::typeinfo::corvane_a4, tarn_panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_vrel_a_t, doc::typeinfo::plate_vrel_a, panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_vrel_av_t, doc::typeinfo::plate_vrel_av, panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_kelvane_t, doc::typeinfo::plate_kelvane, panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_ip_a_t, doc::typeinfo::plate_ip_a, panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_ip_av_t, doc::typeinfo::plate_ip_av, panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_modip_a_t, doc::typeinfo::plate_modip_a, panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_modip_av_t, doc::typeinfo::plate_modip_av, panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_plim_a_t, doc::typeinfo::plate_plim_a, panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_plim_av_t, doc::typeinfo::plate_plim_av, panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_tarn_a_t, doc::typeinfo::plate_tarn_a, tarn_panel_wizard_max>(),
    panel_wizard_entry<plate_wizard_tarn_av_t, doc::typeinfo::plate_tarn_av, tarn_panel_wizard_max>(),
};

// The page type of a keyboard module's creation record.
template <const wchar_t* KEY>
struct keyboard_page_t;

template <const wchar_t* KEY>
doc::node_init_t& keyboard_record(const wchar_t* first_name, std::int32_t model)
{
    doc::node_init_t first;
    first.name = translate(first_name);
    first.value = model;
    return persistent_creation_record<keyboard_page_t<KEY>>(std::move(first));
}

} // namespace

std::span<const panel_wizard_info_t> panel_wizards() { return panel_wizard_table; }

doc::build_wizard_t* make_panel_wizard(const std::wstring& key)
{
    for (const panel_wizard_info_t& entry : panel_wizard_table)
        if (key == entry.key)
            return entry.make();
    return nullptr;
}

doc::node_init_t* keyboard_creation_record(const std::wstring& key)
{
    if (key == doc::typeinfo::module_hrn2)
        return &keyboard_record<doc::typeinfo::module_hrn2>(L"Brelon buttons", 8);
    if (key == doc::typeinfo::module_glm4)
        return &keyboard_record<doc::typeinfo::module_glm4>(L"HXT 4 keys c.", 7);
    if (key == doc::typeinfo::module_glm8)
        return &keyboard_record<doc::typeinfo::module_glm8>(L"Module GLM", 6);
    if (key == doc::typeinfo::keyboard)
        return &keyboard_record<doc::typeinfo::keyboard>(L"Additional module", 3);
    return nullptr;
}

} // namespace gui
