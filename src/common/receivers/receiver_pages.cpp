#include "receivers/receiver_pages.hpp"

#include <algorithm>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/node_services.hpp"
#include "core/plant.hpp"
#include "devtypes/field_binding.hpp"
#include "gui/aspects.hpp"
#include "panels/link_selector.hpp"
#include "receivers/receiver_commands.hpp"

namespace plant {

namespace {

const type_keys_t intercom_area_keys = {L"nuvelmono", L"nuvelmulti", L"block_tarn"};

bool key_listed(const type_keys_t& keys, const std::wstring& key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}


template <class W>
void show_widget(gui::widget_slot_t<W>& slot, bool shown)
{
    if (slot.widget)
        slot->show(shown);
}

template <class W>
void enable_widget(gui::widget_slot_t<W>& slot, bool enabled)
{
    if (slot.widget)
        slot->enable(enabled);
}

// A check box's state into the flag, or the flag into the check box.
template <class Direction>
void exchange_flag(Direction, bool& flag, gui::checkbox_slot_t& box)
{
    doc::exchange_checkbox(Direction::applying, flag, box.widget);
}

// The choosers of one pad of the receiver, one combo per attachment index. Applying
// finds each chooser's attachment again by the vertex it held before the first change,
// so replacing the first attachment (which moves the second to the front of the pad)
// leaves the second chooser on the link it showed.
template <class Direction>
void exchange_pad_choosers(Direction, doc::document_t& document, vertex_handle_t vertex, category_t category,
                           call_link_chooser_t::kind_e kind, const block_scope_t& scope,
                           std::initializer_list<gui::combo_t*> combos)
{
    const plant_t& plant = document.plant_;
    if constexpr (!Direction::applying) {
        std::size_t index = 0;
        for (gui::combo_t* combo : combos) {
            pad_links_t links(plant, vertex, category);
            links.current_ = index++;
            if (combo)
                call_link_chooser_t(document, links, scope, kind).fill(*combo);
        }
    } else {
        const pad_links_t before(plant, vertex, category);
        std::size_t index = 0;
        for (gui::combo_t* combo : combos) {
            const vertex_handle_t held = before.at(index++);
            if (!combo)
                continue;
            pad_links_t links(plant, vertex, category);
            const auto found = std::find(links.vertices_.begin(), links.vertices_.end(), held);
            links.current_ = held ? static_cast<std::size_t>(found - links.vertices_.begin()) : links.vertices_.size();
            call_link_chooser_t(document, links, scope, kind).apply(*combo);
        }
    }
}

// "No answer call forward" (where the row exists), then the call combos of the calls pad.
template <class Direction>
void exchange_call_links(Direction direction, doc::document_t& document, vertex_handle_t vertex,
                         gui::combo_t* forward, std::initializer_list<gui::combo_t*> calls)
{
    const block_scope_t call_scope = block_scope_t(document, vertex, true);
    if (forward)
        exchange_pad_choosers(direction, document, vertex, callprog_e, call_link_chooser_t::forward_e,
                              block_scope_t(document, vertex, false), {forward});
    exchange_pad_choosers(direction, document, vertex, calls_e, call_link_chooser_t::call_e, call_scope, calls);
}

void add_forward_row(gui::container_t& container, gui::combo_slot_t& combo, const doc::document_t& document)
{
    if (is_serverless(document.plant_))
        container << translate(L"No answer call forward") << combo << gui::newline;
}

} // namespace

// ---- call link chooser ---------------------------------------------------------------------------

void call_link_chooser_t::fill(gui::combo_t& combo) const
{
    const plant_t& plant = document_.plant_;
    std::vector<named_vertex_t> candidates;
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        const vertex_data_t& data = plant.data(vertex);
        if (scope_.accepts_user(plant, vertex) && doc::is_linked_to_root(plant, vertex, &data))
            candidates.push_back(named_vertex_t{data.get_name(), vertex});
    });
    fill_node_choices(combo, plant, candidates, links_.current());
}

void call_link_chooser_t::apply(gui::combo_t& combo) const
{
    if (kind_ == call_e) {
        apply_node_choice(document_, links_, combo);
        return;
    }
    if (combo.get_selected_index() < 0)
        return;
    const vertex_handle_t chosen = item_value_vertex(document_.plant_, combo.get_selected_value());
    if (chosen == links_.current())
        return;
    doc::update_strategy_t& strategy = doc::details::update_strategy_pad_owner_t::instance();
    if (links_.current()) {
        on_call_link_removing(document_, links_.current_edge());
        document_.remove_edge(links_.current_edge(), &strategy);
    }
    if (chosen && links_.pad_)
        on_call_link_added(document_, document_.add_edge(links_.pad_, chosen, 0, attach_color_e, &strategy));
}

// ---- intercom change guard ---------------------------------------------------------------------

intercom_change_guard_t::~intercom_change_guard_t() noexcept(false)
{
    if (std::uncaught_exceptions() > exceptions_ || field_ == before_)
        return;
    const plant_t& plant = document_.plant_;
    for (vertex_handle_t v = find_parent_node(plant, vertex_, tree_categories()); v;
         v = find_parent_node(plant, v, tree_categories())) {
        vertex_data_t& data = plant.data(v);
        if (!doc::is_system_device_node(&data))
            continue;
        if (key_listed(intercom_area_keys, doc::vertex_type_key(&data)))
            document_.set_edited(v, &data, true);
        return;
    }
}

// ---- call programming --------------------------------------------------------------------------

void node_receiver_callprog_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    // The optional rows a model does not show take no room.
    container << gui::skip_empty_rows;
    node_physical_properties_t::add_controls(container, document);
    document_ = &document;
    warning_label_.caption = translate(L"WARNING: don't use Call 2/3 if configured in energy saving mode");
    container << gui::push_context << gui::size(432, 26) << warning_label_ << gui::pop_context << gui::newline;
    warning_label_->show(false);
    container << translate(L"Call 2") << call2_combo_ << gui::newline << translate(L"Call 3") << call3_combo_
              << gui::newline;
    add_forward_row(container, forward_combo_, document);
    opener_box_.caption = translate(L"Add automatic door opener");
    if (!offers_plim_blocks(document)) {
        latch_box_.caption = translate(L"Enable Latch");
        user_selection_label_.caption = translate(L"User selection:");
        container << latch_box_ << gui::newline << user_selection_label_ << latch_combo_ << gui::newline;
        latch_box_->show(false);
        latch_combo_->show(false);
        user_selection_label_->show(false);
    }
    container << gui::push_context << gui::width(288) << opener_box_ << gui::pop_context << gui::newline;
    opener_box_->show(false);
}

void node_receiver_callprog_t::properties_t::on_latch_toggled()
{
    const bool enabled = latch_box_.widget && latch_box_->is_checked();
    enable_widget(user_selection_label_, enabled);
    enable_widget(latch_combo_, enabled);
}

template <class Direction>
void node_receiver_callprog_t::properties_t::transfer_latch(Direction direction, node_receiver_callprog_t& node,
                                                         doc::document_t& document, vertex_handle_t vertex)
{
    const plant_t& plant = document.plant_;
    const std::wstring key = get_type_key(plant, vertex);
    if constexpr (!Direction::applying)
        show_widget(warning_label_, key == L"vosk_wifi");
    if (!doc::type_has(key, doc::capability_e::latch_receiver))
        return;
    exchange_flag(direction, node.party_mode_, opener_box_);
    show_widget(opener_box_, true);
    // Plim documents have no latch rows.
    if (!latch_box_.widget || !latch_combo_.widget)
        return;
    exchange_flag(direction, node.latch_enabled_, latch_box_);
    if constexpr (Direction::applying) {
        if (latch_combo_->get_selected_index() >= 0) {
            const vertex_handle_t panel = item_value_vertex(plant, latch_combo_->get_selected_value());
            if (const std::uint32_t address = get_vertex_address(plant, panel))
                node.address_latch_ = address;
        }
    } else {
        show_widget(latch_box_, true);
        show_widget(latch_combo_, true);
        show_widget(user_selection_label_, true);
        latch_box_->set_callback([this] { on_latch_toggled(); });
        on_latch_toggled();

        // Every linked panel whose type declares latch_panel, then "<None>"; the panel at the
        // latch address is selected (the last one found among the root's tree children and the
        // children of its Tarn blocks).
        pad_links_t no_link(plant, nullptr, tarnplates_e);
        typename_pred_t panels;
        for (const doc::device_type_entry_t& entry : doc::device_type_registry())
            if (entry.capabilities_.has(doc::capability_e::latch_panel))
                panels.add(entry.key_);
        make_link_selector(document, no_link, panels).fill_choices(*latch_combo_.widget);
        const std::uint32_t wanted = node.address_latch_;
        const vertex_handle_t root = find_root_node(plant);
        if (!wanted || !root)
            return;
        auto select_at_address = [&](vertex_handle_t v) {
            if (dynamic_cast<const node_addressable_t*>(&plant.data(v)) && get_vertex_address(plant, v) == wanted)
                latch_combo_->select_value(vertex_item_value(plant, v));
        };
        for (vertex_handle_t child : get_child_nodes(plant, root, tree_categories())) {
            const std::wstring child_key = get_type_key(plant, child);
            if (child_key == L"block_tarn") {
                for (vertex_handle_t inner : get_child_nodes(plant, child, tree_categories()))
                    select_at_address(inner);
            } else if (doc::type_has(child_key, doc::capability_e::latch_panel)) {
                select_at_address(child);
            }
        }
    }
}

template <class Direction>
void node_receiver_callprog_t::properties_t::transfer_calls(Direction direction, doc::document_t& document,
                                                         vertex_handle_t vertex)
{
    exchange_call_links(direction, document, vertex, forward_combo_.widget, {call2_combo_.widget, call3_combo_.widget});
}

void node_receiver_callprog_t::properties_t::show(node_receiver_callprog_t& node, doc::document_t& document,
                                               vertex_handle_t vertex)
{
    transfer_latch(doc::show_direction_t{}, node, document, vertex);
    node_physical_properties_t::show(node, document, vertex);
    transfer_calls(doc::show_direction_t{}, document, vertex);
}

void node_receiver_callprog_t::properties_t::apply(node_receiver_callprog_t& copy, doc::document_t& document,
                                                vertex_handle_t vertex)
{
    transfer_latch(doc::apply_direction_t{}, copy, document, vertex);
    node_physical_properties_t::apply(copy, document, vertex);
    transfer_calls(doc::apply_direction_t{}, document, vertex);
}

// ---- ct ------------------------------------------------------------------------------------------

void node_receiver_ct_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_physical_properties_t::add_controls(container, document);
    container << translate(L"2nd address") << second_combo_ << gui::newline;
    add_forward_row(container, forward_combo_, document);
}

template <class Direction>
void node_receiver_ct_t::properties_t::transfer_links(Direction direction, doc::document_t& document,
                                                   vertex_handle_t vertex)
{
    exchange_call_links(direction, document, vertex, forward_combo_.widget, {second_combo_.widget});
}

void node_receiver_ct_t::properties_t::show(node_receiver_ct_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_physical_properties_t::show(node, document, vertex);
    transfer_links(doc::show_direction_t{}, document, vertex);
}

void node_receiver_ct_t::properties_t::apply(node_receiver_ct_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_physical_properties_t::apply(copy, document, vertex);
    transfer_links(doc::apply_direction_t{}, document, vertex);
}

// ---- intercom row ------------------------------------------------------------------------------

void intercom_row_t::add(gui::container_t& container)
{
    container << translate(L"Intercom") << combo_ << gui::newline;
    std::vector<gui::textlist_item_t> items;
    for (int number = 1; number <= 10; ++number)
        items.push_back({std::to_wstring(number), nullptr});
    items.push_back({translate(L"Disable incoming"), nullptr});
    combo_->set_items(items);
}

void intercom_row_t::show(std::uint32_t intercom)
{
    if (combo_.widget)
        combo_->select(static_cast<int>(intercom));
}

void intercom_row_t::apply(std::uint32_t& intercom, doc::document_t& document, vertex_handle_t vertex)
{
    intercom_change_guard_t guard(document, vertex, intercom);
    if (combo_.widget && combo_->get_selected_index() >= 0)
        intercom = static_cast<std::uint32_t>(combo_->get_selected_index());
}

void node_receiver_intercom_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_receiver_callprog_t::properties_t::add_controls(container, document);
    intercom_.add(container);
}

void node_receiver_intercom_t::properties_t::show(node_receiver_intercom_t& node, doc::document_t& document,
                                               vertex_handle_t vertex)
{
    node_receiver_callprog_t::properties_t::show(node, document, vertex);
    intercom_.show(node.intercom_);
}

void node_receiver_intercom_t::properties_t::apply(node_receiver_intercom_t& copy, doc::document_t& document,
                                                vertex_handle_t vertex)
{
    node_receiver_callprog_t::properties_t::apply(copy, document, vertex);
    intercom_.apply(copy.intercom_, document, vertex);
}

// ---- labels --------------------------------------------------------------------------------------

void node_receiver_interc_labels_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_receiver_intercom_t::properties_t::add_controls(container, document);
    send_names_box_.caption = translate(L"Send intercom labels");
    container << gui::push_context << gui::width(288) << send_names_box_ << gui::newline << gui::pop_context;
}

void node_receiver_interc_labels_t::properties_t::show(node_receiver_interc_labels_t& node, doc::document_t& document,
                                                    vertex_handle_t vertex)
{
    node_receiver_intercom_t::properties_t::show(node, document, vertex);
    exchange_flag(doc::show_direction_t{}, node.send_names_, send_names_box_);
}

void node_receiver_interc_labels_t::properties_t::apply(node_receiver_interc_labels_t& copy, doc::document_t& document,
                                                     vertex_handle_t vertex)
{
    node_receiver_intercom_t::properties_t::apply(copy, document, vertex);
    exchange_flag(doc::apply_direction_t{}, copy.send_names_, send_names_box_);
}

// ---- Halvex Fenn, Vosk Wi-Fi ---------------------------------------------------------------------

void node_receiver_halvex_fenn_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_receiver_callprog_t::properties_t::add_controls(container, document);
    intercom_.add(container);
}

void node_receiver_halvex_fenn_t::properties_t::show(node_receiver_halvex_fenn_t& node, doc::document_t& document,
                                                  vertex_handle_t vertex)
{
    doc::device_type_info_t* type = node.get_device_type_info();
    caption_ = type ? type->get_display_name() : node.get_name();
    if (node.master_ != 0)
        caption_ += translate(L" (Master)");
    node_receiver_callprog_t::properties_t::show(node, document, vertex);
    intercom_.show(node.intercom_);
}

void node_receiver_halvex_fenn_t::properties_t::apply(node_receiver_halvex_fenn_t& copy, doc::document_t& document,
                                                   vertex_handle_t vertex)
{
    node_receiver_callprog_t::properties_t::apply(copy, document, vertex);
    intercom_.apply(copy.intercom_, document, vertex);
}

void node_receiver_vosk_wifi_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_receiver_callprog_t::properties_t::add_controls(container, document);
    intercom_.add(container);
}

void node_receiver_vosk_wifi_t::properties_t::show(node_receiver_vosk_wifi_t& node, doc::document_t& document,
                                                vertex_handle_t vertex)
{
    node_receiver_callprog_t::properties_t::show(node, document, vertex);
    intercom_.show(node.intercom_);
}

void node_receiver_vosk_wifi_t::properties_t::apply(node_receiver_vosk_wifi_t& copy, doc::document_t& document,
                                                 vertex_handle_t vertex)
{
    node_receiver_callprog_t::properties_t::apply(copy, document, vertex);
    intercom_.apply(copy.intercom_, document, vertex);
}

// ---- Nuvel ---------------------------------------------------------------------------------------

void node_nuvel_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    if (!identifier_combo_.widget)
        identifier_combo_.widget = container.factory().make_combo(false);
    identifier_label_.caption = translate(L"Identifier");
    container << identifier_label_ << identifier_combo_ << gui::newline;
}

void node_nuvel_t::properties_t::show(node_nuvel_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    fill_widget_from_node(identifier_combo_.widget, document, node, vertex);
}

void node_nuvel_t::properties_t::apply(node_nuvel_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    check_identifier_input(identifier_combo_.widget, document, copy, vertex);
}

// ---- installation --------------------------------------------------------------------------------

// The simple receiver and the switchboard keep the physical page, the oqf-wze device the
// panel page, of the layers below.
void install_receiver_pages()
{
    register_pages<node_receiver_interc_labels_t, node_receiver_intercom_t, node_receiver_halvex_fenn_t,
                   node_receiver_vosk_wifi_t, node_receiver_callprog_t, node_receiver_ct_t, node_nuvel_t>();
}

} // namespace plant
