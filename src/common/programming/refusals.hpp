#pragma once
// The one judgement of what a device refused while it was programmed, the same for every
// family and road that sends items (the bus, TCP, the call server's pool): the refusals the
// pool sender noted in the device's helper (net::refusals_t) that the device's own check did
// not report fail the device, named with the items. (A Tarn-bus device refuses whole chunks:
// its transfer fails by itself.)
#include "devtypes/programming_helper.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// "6 (door-open time)": the item's number and what it holds, for every item number the program
// sends (a list-bit number by the list of its item: "16406 (list of ...)"); the bare number for
// one it does not send.
std::wstring refused_item_text(std::uint16_t id);

// "value 6 (door-open time) refused by the device", "values 6 (door-open time), 9 refused by
// the device"; empty for none.
std::wstring refused_items_text(const std::vector<std::uint16_t>& ids);

// The failure text of the refusals the device's own check left unreported; empty when there
// are none.
std::wstring unreported_refusals_text(const refusals_t& refusals);

} // namespace net
