#pragma once
// Small services of the entrance panels: the five-byte programming value, the reply
// readers of a panel's read-back (a record, the record list) and the orderings the panel
// code sorts by.
//
// The readers run on the programming worker inside a programming run; everything else
// runs wherever its caller does.
#include "devtypes/panel_steps.hpp"
#include "devtypes/prog_value.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

class prog_pool_step_t;

using bytes5_t = std::array<std::uint8_t, 5>;

// Appends the five bytes in their order; returns the packet.
packet_t& packet_put_bytes5(packet_t& packet, const bytes5_t& bytes);
inline packet_t& operator<<(packet_t& packet, const bytes5_t& bytes) { return packet_put_bytes5(packet, bytes); }

// A programming value whose data are the five bytes in their order.
prog_value_t make_prog_value_5bytes(std::uint16_t id, const bytes5_t& bytes);

// One record of a panel's record list: a 32-bit value, then a 16-bit value, each low byte
// first.
struct panel_list_record_t {
    std::uint32_t value = 0;
    std::uint16_t extra = 0;

    friend bool operator==(const panel_list_record_t&, const panel_list_record_t&) = default;
};

// Sends the request and reads one list record from its answer; false when the device
// refused it or did not answer. An answer to another request throws (see prog_pool_step_t).
bool request_list_record(prog_pool_step_t& step, std::uint16_t code, panel_list_record_t& record);

// Reads a panel's record list: the start request must be answered with no data (else
// false, nothing read); then the next record is asked for until a request gets no answer or
// `max_count` records have been read, each appended to `records`. An exception while
// reading ends the list with the records read so far. True once the start was accepted.
bool read_panel_list(prog_pool_step_t& step, std::vector<panel_list_record_t>& records, std::size_t max_count);

} // namespace net

namespace plant {

// Texts in natural order, ignoring case (compare_natural_nocase).
struct natural_text_less_t {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
    bool operator()(const wchar_t* a, const wchar_t* b) const; // a null text is empty
    bool operator()(const std::wstring* a, const std::wstring* b) const;
};

// Short-code entries by name, in natural order ignoring case.
bool short_code_name_less(const short_code_t& a, const short_code_t& b);
// Entries that both carry a name (short_code_t::name_e) and whose names differ go by name,
// compared exactly; any other pair by address.
bool short_code_named_less(const short_code_t& a, const short_code_t& b);

// True for the separator of the panels' path texts, "/".
bool is_path_separator(wchar_t c) noexcept;

} // namespace plant
