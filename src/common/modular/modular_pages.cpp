#include "modular/modular_pages.hpp"

#include "modular/display_page.hpp"
#include "base/text.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"

namespace plant {

namespace {

const combo_entry_t languages[] = {
    {L"Croatian", 26}, {L"Danish", 6},     {L"Dutch", 19},      {L"English", 9},     {L"Estonian", 37},
    {L"Finnish", 11},  {L"French", 12},    {L"German", 7},      {L"Hungarian", 14},  {L"Italian", 16},
    {L"Latvian", 38},  {L"Norwegian", 20}, {L"Polish", 21},     {L"Portuguese", 22}, {L"Russian", 25},
    {L"Spanish", 10},  {L"Swedish", 29},   {L"Ukrainian", 34},  {L"Vadiv", 170},     {nullptr, 0}};

constexpr std::uint32_t short_codes_off = 8;

} // namespace

const combo_entry_t* modular_panel_languages() { return languages; }

void show_shortcode_size(std::uint32_t shortcode_size, doc::document_t& document, gui::combo_t* combo)
{
    if (!combo)
        return;
    const std::uint32_t size = get_root_address(document.plant_);
    combo->append(translate(L"Disabled_short_code"), 0);
    combo->append(format_t(translate(L"Enabled with %1 digits")) % static_cast<long long>(size), 0);
    combo->select(shortcode_size != 0 ? 1 : 0);
}

void apply_shortcode_size(std::uint32_t& shortcode_size, doc::document_t& document, gui::combo_t* combo)
{
    const int index = combo ? combo->get_selected_index() : -1;
    shortcode_size = index == 0 ? 0 : static_cast<std::uint32_t>(get_root_address(document.plant_));
}

bool shortcode_row_applies(const node_named_t& node, const doc::document_t& document)
{
    if (get_root_address(document.plant_) == short_codes_off)
        return false;
    const doc::device_type_info_t* type = node.get_device_type_info();
    return type && type->get_type_key() != keypad_module_key;
}

// ---- rows ------------------------------------------------------------------------------------------

void panel_language_row_t::add(gui::container_t& container)
{
    label_.caption = translate(L"Language");
    container << label_ << combo_ << gui::newline;
}

void panel_language_row_t::update_visibility(const doc::document_t& document, vertex_handle_t vertex)
{
    shown_ = has_child_of_type(document.plant_, vertex, {L"plate-mod-dy", L"plate-mod-bf"});
    show_slot(label_, shown_);
    show_slot(combo_, shown_);
}

void panel_language_row_t::show(std::int32_t language)
{
    gui::combo_handler_t(languages).fill(combo_.widget, language);
}

std::int32_t panel_language_row_t::apply(std::int32_t current) const
{
    if (!shown_ && combo_.widget && combo_->get_selected_index() < 0)
        return current;
    return gui::combo_handler_t(languages).get_value(combo_.widget);
}

void shortcode_row_t::add(gui::container_t& container)
{
    label_.caption = translate(L"Short code");
    container << label_ << combo_ << gui::newline;
}

void shortcode_row_t::show_row(bool shown)
{
    show_slot(label_, shown);
    show_slot(combo_, shown);
}

// ---- Gorra -------------------------------------------------------------------------------------------

void node_modular_gorra_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    container << gui::skip_empty_rows;
    shortcode_.add(container);
}

void node_modular_gorra_t::properties_t::show(node_modular_gorra_t& node, doc::document_t& document,
                                              vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    if (shortcode_row_applies(node, document))
        show_shortcode_size(node.shortcode_size_, document, shortcode_.combo_.widget);
    else
        shortcode_.show_row(false);
}

void node_modular_gorra_t::properties_t::apply(node_modular_gorra_t& copy, doc::document_t& document,
                                               vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    if (shortcode_row_applies(copy, document))
        apply_shortcode_size(copy.shortcode_size_, document, shortcode_.combo_.widget);
    else
        shortcode_.show_row(false);
}

} // namespace plant

// ---- page makers -------------------------------------------------------------------------------------

namespace plant {

void install_module_pages()
{
    install_page_maker<node_modular_display_t>();
    install_page_maker<node_modular_gorra_t>();
}

} // namespace plant
