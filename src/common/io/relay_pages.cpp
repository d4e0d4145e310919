#include "io/relay_pages.hpp"

#include <array>
#include <string>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "devtypes/field_binding.hpp"
#include "gui/aspects.hpp"

namespace plant {

namespace {

// Numbered relays: 16 one-second steps, 30", 60", then 14 half-minute steps.
constexpr int relay_page_numbered_time_count = 32;
constexpr int relay_page_numbered_second_steps = 16;

const combo_entry_t relay_page_role_entries[] = {
    {L"Door open", 0}, {L"Aux", 17}, {L"Door status", 18}, {L"Plate active", 19}, {L"Open door", 0}, {nullptr, 0}};

const combo_entry_t relay_page_can_times[] = {{L"1 sec", 1},    {L"2 sec", 2},     {L"5 sec", 5},     {L"10 sec", 10},
                                   {L"20 sec", 20},  {L"30 sec", 30},   {L"1 min", 60},    {L"2 min", 120},
                                   {L"5 min", 300},  {L"10 min", 600},  {L"20 min", 1200}, {L"30 min", 1800},
                                   {L"1 h", 3600},   {nullptr, 0}};
const combo_entry_t relay_page_door_status_times[] = {{L"1 sec", 1},         {L"2 sec", 2},   {L"5 sec", 5},
                                           {L"10 sec", 10},       {L"20 sec", 20}, {L"30 sec", 30},
                                           {L"1 min", 60},        {L"1 min 30 sec", 90},
                                           {L"2 min", 120},       {L"2 min 30 sec", 133},
                                           {L"3 min", 134},       {L"3 min 30 sec", 135},
                                           {L"4 min", 136},       {nullptr, 0}};
const combo_entry_t relay_page_toggle_times[] = {{L"toggle", 0},   {L"1 sec", 1},     {L"2 sec", 2},     {L"5 sec", 5},
                                      {L"10 sec", 10},  {L"20 sec", 20},   {L"30 sec", 30},   {L"1 min", 60},
                                      {L"2 min", 120},  {L"5 min", 300},   {L"10 min", 600},  {L"20 min", 1200},
                                      {L"30 min", 1800}, {L"1 h", 3600},   {nullptr, 0}};

const combo_entry_t relay_feedback_table[] = {
    {L"No feedback", 0}, {L"Show OFF when NO", 2}, {L"Show ON when NO", 1}, {nullptr, 0}};

const type_keys_t relay_page_can_module_keys = {L"plate-na-can", L"plate-can-rfid"};
const type_keys_t relay_page_door_status_keys = {L"relay_doorstatus", L"relay_opendoor", L"relay_plateactive"};

bool relay_page_is_gresk2_relay(const node_named_t& node) { return node.get_type_name() == L"gresk2relay"; }

} // namespace

const combo_entry_t* numbered_relay_time_entries()
{
    static const auto table = [] {
        details::combo_table_t<relay_page_numbered_time_count> t;
        int value = 0;
        for (int seconds = 1; seconds <= relay_page_numbered_second_steps; ++seconds, ++value)
            t.set(value, std::to_wstring(seconds) + L"\"", value);
        t.set(value, L"30\"", value);
        ++value;
        t.set(value, L"60\"", value);
        ++value;
        // 1' 30" to 8': one entry per half minute.
        for (int half_minutes = 3; value < relay_page_numbered_time_count; ++half_minutes, ++value) {
            std::wstring text = std::to_wstring(half_minutes / 2) + L"'";
            if (half_minutes % 2)
                text += L" 30\"";
            t.set(value, text, value);
        }
        return t;
    }();
    return table.entries.data();
}

const combo_entry_t* gresk2_number_entries()
{
    static const auto table = [] {
        details::combo_table_t<16> t;
        for (int number = 0; number < 16; ++number)
            t.set(number, std::to_wstring(number), number);
        return t;
    }();
    return table.entries.data();
}

const combo_entry_t* relay_role_entries() { return relay_page_role_entries; }
const combo_entry_t* relay_feedback_entries() { return relay_feedback_table; }

relay_time_table_t select_relay_time_table(const plant_t& plant, vertex_handle_t vertex)
{
    if (find_ancestor_by_type(plant, vertex, relay_page_can_module_keys))
        return {relay_page_can_times, 1, 3600};
    const std::wstring key = get_type_key(plant, vertex);
    for (const std::wstring& door_key : relay_page_door_status_keys)
        if (key == door_key)
            return {relay_page_door_status_times, 1, 136};
    return {relay_page_toggle_times, 1, 3600};
}

// ---- numbered relay ------------------------------------------------------------------------------

void node_relay2_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    // The activation time may be typed as well as picked.
    if (!time_combo_.widget)
        time_combo_.widget = container.factory().make_combo(false);
    number_label_.caption = translate(L"Number");
    container << number_label_ << number_combo_ << gui::newline << translate(L"Activation time") << time_combo_
              << gui::newline;
}

void node_relay2_properties_t::show_as_role()
{
    if (number_combo_.widget)
        number_combo_->enable(false);
    if (number_label_.widget)
        number_label_->set_text(translate(L"Default role:"));
}

template <class Direction>
void node_relay2_properties_t::transfer(Direction, node_relay2_t& node)
{
    exchange_choice(Direction::applying, time_combo_, gui::combo_handler_t(numbered_relay_time_entries()), node.time_);
    if (relay_page_is_gresk2_relay(node)) {
        exchange_choice(Direction::applying, number_combo_, gui::combo_handler_t(gresk2_number_entries()),
                        node.number_);
        return;
    }
    show_as_role();
    // The role of the other numbered relays is shown only: their number stays.
    if constexpr (!Direction::applying)
        exchange_choice(false, number_combo_, gui::combo_handler_t(relay_role_entries()), node.number_);
}

void node_relay2_properties_t::show(node_relay2_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    transfer(doc::show_direction_t{}, node);
}

void node_relay2_properties_t::apply(node_relay2_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    transfer(doc::apply_direction_t{}, copy);
}

// ---- relay ---------------------------------------------------------------------------------------

void node_relay_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    if (!time_combo_.widget)
        time_combo_.widget = container.factory().make_combo(false);
    container << translate(L"Activation time") << time_combo_ << gui::newline;
    if (doc::document_offers_block_ossel(document))
        container << translate(L"Feedback type") << feedback_combo_ << gui::newline;
}

template <class Direction>
void node_relay_properties_t::transfer(Direction, node_relay_t& node, const plant_t& plant, vertex_handle_t vertex)
{
    const relay_time_table_t table = select_relay_time_table(plant, vertex);
    exchange_choice(Direction::applying, time_combo_,
                    gui::combo_handler_int_t(table.entries, table.maximum, table.minimum), node.time_);
    exchange_choice(Direction::applying, feedback_combo_, gui::combo_handler_t(relay_feedback_entries()),
                    node.publish_);
}

void node_relay_properties_t::show(node_relay_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    transfer(doc::show_direction_t{}, node, document.plant_, vertex);
}

void node_relay_properties_t::apply(node_relay_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    transfer(doc::apply_direction_t{}, copy, document.plant_, vertex);
}

// ---- installation --------------------------------------------------------------------------------

void install_relay_pages() { register_pages<node_relay2_t, node_relay_t>(); }

} // namespace plant
