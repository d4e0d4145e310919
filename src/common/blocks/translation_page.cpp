#include "blocks/translation_page.hpp"

#include <span>

#include "base/text.hpp"
#include "devtypes/buildwizards.hpp"
#include "panels/default_texts.hpp"

namespace plant {

namespace {

// Layout units of the message rows and of the label between the two tables.
constexpr int text_row_width = 192;
constexpr int text_row_height = 34;
constexpr int manual_label_width = 288;
constexpr int manual_label_height = 43;
// A separator takes the height of its row: a thin one, not a bar as tall as a text row.
constexpr int separator_height = 2;

void add_thin_separator(gui::container_t& container)
{
    container << gui::height(separator_height);
    gui::add_separator_line(container);
}

void add_text_rows(gui::container_t& container, std::span<const translation_text_row_t> rows,
                   std::vector<gui::edit_slot_t>::iterator& edit)
{
    for (const translation_text_row_t& row : rows) {
        container << gui::width(text_row_width) << gui::height(text_row_height) << std::wstring(row.description)
                  << *edit++ << gui::newline;
    }
}

} // namespace

void node_translation_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    const translation_text_tables_t tables = translation_text_tables(parent_fastel_);
    // Every slot exists before any is streamed: the container keeps the widgets, the
    // slots only point at them.
    text_edits_.assign(tables.first.size() + tables.second.size(), gui::edit_slot_t());
    auto edit = text_edits_.begin();
    container << gui::push_context;
    add_thin_separator(container);
    add_text_rows(container, tables.first, edit);
    add_thin_separator(container);
    // The label is the device's own wording and stays in English.
    container << gui::width(manual_label_width) << gui::height(manual_label_height)
              << L"Available only for manual configuration" << gui::newline;
    add_text_rows(container, tables.second, edit);
    container << gui::pop_context;
}

void node_translation_t::properties_t::show(node_translation_t& node, doc::document_t& document,
                                            vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    for (std::size_t i = 0; i < text_edits_.size(); ++i)
        if (text_edits_[i].widget)
            text_edits_[i]->set_text(i < node.translation_.size() ? node.translation_[i] : std::wstring());
}

void node_translation_t::properties_t::apply(node_translation_t& copy, doc::document_t& document,
                                             vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    if (copy.translation_.size() < text_edits_.size())
        copy.translation_.resize(text_edits_.size());
    for (std::size_t i = 0; i < text_edits_.size(); ++i)
        if (text_edits_[i].widget)
            copy.translation_[i] = text_edits_[i]->get_text();
}

void install_translation_page()
{
    translation_page_services().make_dialog = [](node_translation_t& node, gui::widget_factory_t& parent) {
        return static_cast<doc::property_page_t*>(new property_node_t<node_translation_t>(parent, &node));
    };
}

} // namespace plant
