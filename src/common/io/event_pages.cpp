#include "io/event_pages.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "aspects/aspect_lift_notify_page.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "gui/aspects.hpp"
#include "io/gresk_rules.hpp"
#include "io/relay_pages.hpp"
#include "io/relay_events.hpp"

namespace plant {

namespace {

constexpr int event_page_event_aux_count = 49;
constexpr int event_page_event_latch_code = 96;
constexpr int event_page_event_intercom_count = 10;
constexpr int event_page_event_intercom_first = 17;

// The row's caption and, on its right, a fixed text.
void event_page_add_fixed_type_row(gui::container_t& container, const wchar_t* text)
{
    container << translate(L"Event type:") << translate(text) << gui::newline;
}

// Fills the source (or target) list of the event, or re-links the event to the chosen node.
void event_page_exchange_event_source(bool apply, gui::combo_slot_t& combo, doc::document_t& document,
                                      vertex_handle_t vertex)
{
    if (!combo.widget)
        return;
    const event_source_chooser_t chooser(document, vertex);
    if (apply)
        chooser.apply(*combo.widget);
    else
        chooser.fill(*combo.widget);
}

} // namespace

const combo_entry_t* aux_event_type_entries(bool latch)
{
    // The door-open twin aux table without its "No event" row.
    const combo_entry_t* standard = aux_event_entries() + 1;
    if (!latch)
        return standard;
    static const auto with_latch = [standard] {
        std::array<combo_entry_t, event_page_event_aux_count + 2> table{};
        std::copy(standard, standard + event_page_event_aux_count, table.begin());
        table[event_page_event_aux_count] = {L"Latch ", event_page_event_latch_code};
        table[event_page_event_aux_count + 1] = {nullptr, 0};
        return table;
    }();
    return with_latch.data();
}

const combo_entry_t* intercom_event_type_entries()
{
    static const auto table = [] {
        details::combo_table_t<event_page_event_intercom_count> t;
        for (int number = 1; number <= event_page_event_intercom_count; ++number)
            t.set(number - 1, L"Intercom " + std::to_wstring(number), event_page_event_intercom_first + number - 1);
        return t;
    }();
    return table.entries.data();
}

bool is_on_latch_panel(const plant_t& plant, vertex_handle_t event)
{
    const vertex_handle_t parent = find_parent_node(plant, event, tree_categories());
    const vertex_handle_t panel = parent ? find_parent_node(plant, parent, tree_categories()) : nullptr;
    return panel && doc::type_has(get_type_key(plant, panel), doc::capability_e::latch_panel);
}

// ---- aux event -----------------------------------------------------------------------------------

void node_relay_event_aux_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    container << translate(L"Event type") << type_combo_ << gui::newline << translate(L"Event source") << source_combo_
              << gui::newline;
    set_gresk_rules_document(&document);
}

void node_relay_event_aux_properties_t::show(node_relay_event_aux_t& node, doc::document_t& document,
                                             vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    exchange_choice(false, type_combo_,
                    gui::combo_handler_t(aux_event_type_entries(is_on_latch_panel(document.plant_, vertex))),
                    node.type_);
    event_page_exchange_event_source(false, source_combo_, document, vertex);
}

void node_relay_event_aux_properties_t::apply(node_relay_event_aux_t& copy, doc::document_t& document,
                                              vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    // The type first: a type left unchosen stores no link either.
    exchange_choice(true, type_combo_,
                    gui::combo_handler_t(aux_event_type_entries(is_on_latch_panel(document.plant_, vertex))),
                    copy.type_);
    event_page_exchange_event_source(true, source_combo_, document, vertex);
}

// ---- door event ----------------------------------------------------------------------------------

void node_relay_event_door_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    event_page_add_fixed_type_row(container, L"Plate door open");
    target_label_.caption = translate(L"Event target:");
    container << target_label_ << target_combo_ << gui::newline;
    const std::wstring title = document.get_system_title();
    if (title == translate(L"Single plate Tarn plant") || title == translate(L"Plant Tarn")) {
        target_label_->show(false);
        target_combo_->show(false);
    }
    set_gresk_rules_document(&document);
}

void node_relay_event_door_properties_t::show(node_relay_event_door_t& node, doc::document_t& document,
                                              vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    if (target_label_.widget && node.type_ == 33)
        target_label_->set_text(translate(L"Event source:"));
    event_page_exchange_event_source(false, target_combo_, document, vertex);
}

void node_relay_event_door_properties_t::apply(node_relay_event_door_t& copy, doc::document_t& document,
                                               vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    event_page_exchange_event_source(true, target_combo_, document, vertex);
}

// ---- input event ---------------------------------------------------------------------------------

void node_relay_event_input_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    event_page_add_fixed_type_row(container, L"Input event");
    container << translate(L"Event source") << source_combo_ << gui::newline;
    set_gresk_rules_document(&document);
}

void node_relay_event_input_properties_t::show(node_relay_event_input_t& node, doc::document_t& document,
                                               vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    event_page_exchange_event_source(false, source_combo_, document, vertex);
}

void node_relay_event_input_properties_t::apply(node_relay_event_input_t& copy, doc::document_t& document,
                                                vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    event_page_exchange_event_source(true, source_combo_, document, vertex);
}

// ---- intercom event ------------------------------------------------------------------------------

void node_relay_event_intercom_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    container << translate(L"Event type") << type_combo_ << gui::newline;
    set_gresk_rules_document(&document);
}

void node_relay_event_intercom_properties_t::show(node_relay_event_intercom_t& node, doc::document_t& document,
                                                  vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    exchange_choice(false, type_combo_, gui::combo_handler_t(intercom_event_type_entries()), node.type_);
}

void node_relay_event_intercom_properties_t::apply(node_relay_event_intercom_t& copy, doc::document_t& document,
                                                   vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    exchange_choice(true, type_combo_, gui::combo_handler_t(intercom_event_type_entries()), copy.type_);
}

// ---- installation --------------------------------------------------------------------------------

void install_event_pages()
{
    register_pages<node_relay_event_aux_t, node_relay_event_door_t, node_relay_event_input_t,
                   node_relay_event_intercom_t>();
}

} // namespace plant
