#include "modular/modular_panel_pages.hpp"

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"

namespace plant {

// ---- Tarn --------------------------------------------------------------------------------------------

void node_modular_tarn_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    // Rows whose widgets are all hidden (tones not offered, terminals not used) take no room.
    container << gui::skip_empty_rows;
    node_modular_tarn_chain_t::properties_t::add_controls(container, document);
    language_.add(container);
}

void node_modular_tarn_t::properties_t::show(node_modular_tarn_t& node, doc::document_t& document,
                                             vertex_handle_t vertex)
{
    node_modular_tarn_chain_t::properties_t::show(node, document, vertex);
    language_.update_visibility(document, vertex);
    language_.show(node.language_);
}

void node_modular_tarn_t::properties_t::apply(node_modular_tarn_t& copy, doc::document_t& document,
                                              vertex_handle_t vertex)
{
    node_modular_tarn_chain_t::properties_t::apply(copy, document, vertex);
    language_.update_visibility(document, vertex);
    copy.language_ = language_.apply(copy.language_);
}

// ---- Zefra -------------------------------------------------------------------------------------------

void node_modular_zefra_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    // Rows whose widgets are all hidden (tones not offered, terminals not used) take no room.
    container << gui::skip_empty_rows;
    node_modular_zefra_chain_t::properties_t::add_controls(container, document);
    language_.add(container);
    shortcode_.add(container);
}

bool node_modular_zefra_t::properties_t::update_shortcode_row(const node_modular_zefra_t& node,
                                                             const doc::document_t& document,
                                                             vertex_handle_t vertex)
{
    shortcode_.show_row(false);
    if (!shortcode_row_applies(node, document))
        return false;
    if (has_child_of_type(document.plant_, vertex, {keypad_module_key}))
        shortcode_.show_row(true);
    return true;
}

void node_modular_zefra_t::properties_t::show(node_modular_zefra_t& node, doc::document_t& document,
                                              vertex_handle_t vertex)
{
    node_modular_zefra_chain_t::properties_t::show(node, document, vertex);
    language_.update_visibility(document, vertex);
    language_.show(node.language_);
    if (update_shortcode_row(node, document, vertex))
        show_shortcode_size(node.shortcode_size_, document, shortcode_.combo_.widget);
}

void node_modular_zefra_t::properties_t::apply(node_modular_zefra_t& copy, doc::document_t& document,
                                               vertex_handle_t vertex)
{
    node_modular_zefra_chain_t::properties_t::apply(copy, document, vertex);
    language_.update_visibility(document, vertex);
    copy.language_ = language_.apply(copy.language_);
    if (update_shortcode_row(copy, document, vertex))
        apply_shortcode_size(copy.shortcode_size_, document, shortcode_.combo_.widget);
}

// ---- page makers -------------------------------------------------------------------------------------

namespace {

// The page of a class that has no rows of its own: the chain's rows, where rows whose
// widgets are all hidden take no room.
template <class Node>
class chain_page_dialog_t : public property_node_t<Node> {
public:
    using property_node_t<Node>::property_node_t;
    void build(gui::widget_factory_t& factory) override
    {
        this->gui::dialog_base_t::container_ << gui::skip_empty_rows;
        property_node_t<Node>::build(factory);
    }
};

} // namespace

void install_modular_panel_pages()
{
    install_page_maker<node_modular_tarn_t>();
    install_page_maker<node_modular_zefra_t>();
    install_page_maker<node_modular_audio_lite_tarn_t, chain_page_dialog_t<node_modular_audio_lite_tarn_t>>();
    install_page_maker<node_modular_can_t, chain_page_dialog_t<node_modular_can_t>>();
}

} // namespace plant
