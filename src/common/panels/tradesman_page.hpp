#pragma once
// The page of the tradesman time window: the name rows, then one row per weekday (Monday
// first) with the start and the end of the day's window, typed as hours and minutes.
//
// Typed form: digits and ":" only; "8" is 08:00, "8:30" 08:30 (the parts are read up to
// their first non-digit, so "1:2:3" is 01:02; empty parts are 0; minutes may exceed 59:
// "8:75" is 09:15); the time must lie between 00:00 and 24:00. A refused time ends the
// page's apply: nothing of the page is committed.
#include <cstdint>
#include <string>

#include "devtypes/property_page.hpp"
#include "panels/panel_modules.hpp"

namespace plant {

class node_tradesman_t::properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_tradesman_t& node, doc::document_t& document, vertex_handle_t vertex);
    // Start then end of each day, Monday first; the first refused time throws.
    void apply(node_tradesman_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::edit_slot_t start_edits_[node_tradesman_t::day_count];
    gui::edit_slot_t end_edits_[node_tradesman_t::day_count];
};

// Seconds after midnight as shown: "hh:mm" (whole minutes, at least two digits each).
std::wstring tradesman_time_text(std::int32_t seconds);
// A typed time in seconds after midnight; throws doc::document_exception_simple_t with
// "Invalid character tradesman start/end time" or "Tradesman start/end time out of range".
std::int32_t tradesman_time_seconds(const std::wstring& text);

// The edit shows the time (nothing without an edit).
void format_tradesman_time(gui::edit_t* edit, std::int32_t value);
// The edit's time into the target; throws as tradesman_time_seconds, the target unchanged.
void parse_tradesman_time(gui::edit_t* edit, std::int32_t& target);

} // namespace plant
