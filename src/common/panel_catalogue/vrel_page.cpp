#include "panel_catalogue/vrel_page.hpp"

#include <cstdint>

#include "base/text.hpp"
#include "core/document.hpp"
#include "devtypes/combo_handlers.hpp"

namespace plant {

namespace {

// Twice the date order, plus 1 for 24-hour time, plus 16 with daylight saving; 8 hides the
// date.
const combo_entry_t vrel_date_formats[] = {{L"Don't show", 8},
                                           {L"Day/Month/Year, 12H", 0},
                                           {L"Day/Month/Year, 12H, DST", 16},
                                           {L"Day/Month/Year, 24H", 1},
                                           {L"Day/Month/Year, 24H, DST", 17},
                                           {L"Month/Day/Year, 12H", 2},
                                           {L"Month/Day/Year, 12H, DST", 18},
                                           {L"Month/Day/Year, 24H", 3},
                                           {L"Month/Day/Year, 24H, DST", 19},
                                           {L"Year/Month/Day, 12H", 4},
                                           {L"Year/Month/Day, 12H, DST", 20},
                                           {L"Year/Month/Day, 24H", 5},
                                           {L"Year/Month/Day, 24H, DST", 21},
                                           {L"Year/Day/Month, 12H", 6},
                                           {L"Year/Day/Month, 12H, DST", 22},
                                           {L"Year/Day/Month, 24H", 7},
                                           {L"Year/Day/Month, 24H, DST", 23},
                                           {nullptr, 0}};
const combo_entry_t vrel_user_displays[] = {{L"Show enabled", 0}, {L"Hide all", 1}, {nullptr, 0}};

// The nodes a Vrel panel may call as its porter.
typename_pred_t vrel_porter_types()
{
    typename_pred_t types(L"porter_sip");
    types.add(L"porter_group").add(L"porter-tarn");
    return types;
}

void vrel_exchange(bool apply, gui::combo_slot_t& box, const combo_entry_t* table, std::uint32_t& field)
{
    std::int32_t value = static_cast<std::int32_t>(field);
    exchange_choice(apply, box, gui::combo_handler_t(table), value);
    field = static_cast<std::uint32_t>(value);
}

} // namespace

void node_plate_vrel_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_plate_plim_t::properties_t::add_controls(container, document);
    date_label_.caption = translate(L"Date and time format");
    text_language_label_.caption = translate(L"Text language");
    voice_language_label_.caption = translate(L"Voice language");
    porter_label_.caption = translate(L"Porter call");
    hide_users_label_.caption = translate(L"Access control users");
    container << date_label_ << date_combo_ << gui::newline << text_language_label_ << text_language_combo_
              << gui::newline << voice_language_label_ << voice_language_combo_ << gui::newline << porter_label_
              << porter_combo_ << gui::newline << hide_users_label_ << hide_users_combo_ << gui::newline;
    gui::list_resource_packages(text_languages_, resources::default_text_path);
    gui::list_resource_packages(voice_languages_, resources::vocal_skin_path);
    plate_tones_properties_t::add_controls(container, plim_vocal_tone_rows);
    // The feedback of a Vrel panel may be its tones or its voice messages.
    set_flags(vocal_module(), true);
}

void node_plate_vrel_t::properties_t::show(node_plate_vrel_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_plate_plim_t::properties_t::show(node, document, vertex);
    vrel_exchange(false, date_combo_, vrel_date_formats, node.date_enabled_);
    vrel_exchange(false, hide_users_combo_, vrel_user_displays, node.hide_users_);
    gui::combo_choice_binding_t{&text_languages_, text_language_combo_.widget}.load(node.text_lang_);
    gui::combo_choice_binding_t{&voice_languages_, voice_language_combo_.widget}.load(node.vocal_lang_);
    if (porter_combo_.widget) {
        pad_links_t links(document.plant_, vertex, porter_call_e);
        make_link_selector(document, links, vrel_porter_types()).fill_choices(*porter_combo_.widget);
    }
}

void node_plate_vrel_t::properties_t::apply(node_plate_vrel_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_plate_plim_t::properties_t::apply(copy, document, vertex);
    vrel_exchange(true, date_combo_, vrel_date_formats, copy.date_enabled_);
    vrel_exchange(true, hide_users_combo_, vrel_user_displays, copy.hide_users_);
    gui::combo_choice_binding_t{&text_languages_, text_language_combo_.widget}.store(copy.text_lang_);
    gui::combo_choice_binding_t{&voice_languages_, voice_language_combo_.widget}.store(copy.vocal_lang_);
    if (porter_combo_.widget) {
        pad_links_t links(document.plant_, vertex, porter_call_e);
        make_link_selector(document, links, vrel_porter_types()).apply_choice(*porter_combo_.widget);
    }
}

doc::property_page_t* node_plate_vrel_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_plate_vrel_t>(parent, this);
}

} // namespace plant
