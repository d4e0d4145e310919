#include "panels/fastel_page.hpp"

#include "base/text.hpp"
#include "core/document.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/field_binding.hpp"
#include "panels/translation_node.hpp"

namespace plant {

namespace {

// The module's languages (text, language code); no "Vadiv" here.
const combo_entry_t fastel_languages[] = {
    {L"Croatian", 26},  {L"Danish", 6},     {L"Dutch", 19},   {L"English", 9},    {L"Estonian", 37},
    {L"Finnish", 11},   {L"French", 12},    {L"German", 7},   {L"Hungarian", 14}, {L"Italian", 16},
    {L"Latvian", 38},   {L"Norwegian", 20}, {L"Polish", 21},  {L"Portuguese", 22}, {L"Russian", 25},
    {L"Spanish", 10},   {L"Swedish", 29},   {L"Ukrainian", 34}, {nullptr, 0}};

} // namespace

void node_fastel_module_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    if (!message_edit_.widget)
        message_edit_.widget = container.factory().make_memo(false, true);
    node_gorra_module_t::properties_t::add_controls(container, document);
    language_label_.caption = translate(L"Language");
    message_label_.caption = translate(L"Message");
    container << language_label_ << language_combo_ << gui::newline << message_label_ << gui::push_context
              << gui::height(130) << static_cast<gui::object_t*>(message_edit_.widget) << gui::pop_context
              << gui::newline;
}

void node_fastel_module_t::properties_t::enable_message(doc::document_t& document, vertex_handle_t vertex)
{
    if (!message_edit_.widget || !vertex ||
        !dynamic_cast<const node_fastel_module_t*>(&document.plant_.data(vertex)))
        return;
    message_edit_->enable(!has_fastel_translation(document.plant_, vertex));
}

void node_fastel_module_t::properties_t::show(node_fastel_module_t& node, doc::document_t& document,
                                              vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    enable_message(document, vertex);
    gui::combo_handler_t(fastel_languages).fill(language_combo_.widget, node.language_);
    if (message_edit_.widget)
        message_edit_->set_text(node.message_);
}

void node_fastel_module_t::properties_t::apply(node_fastel_module_t& copy, doc::document_t& document,
                                               vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    enable_message(document, vertex);
    copy.language_ = gui::combo_handler_t(fastel_languages).get_value(language_combo_.widget);
    gui::get_widget_text(copy.message_, message_edit_.widget);
    doc::check_text_lines(copy.message_);
}

doc::property_page_t* node_gorra_module_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_gorra_module_t>(parent, this);
}

doc::property_page_t* node_fastel_module_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_fastel_module_t>(parent, this);
}

} // namespace plant
