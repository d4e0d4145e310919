#pragma once
// The duplicated-address check: before a plant is programmed and after it is opened, two IP
// receivers, Marlo users, IP monitors or entrance panels sharing one address are reported
// by their places in the plant tree, and the caller stops.
#include <cstdint>
#include <string>
#include <vector>

#include "core/plant.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace net {

// One addressable node of the check: its address and its vertex.
struct address_entry_t {
    std::uint32_t address = 0;
    plant::vertex_handle_t vertex = nullptr;
};

// The entries of the plant in vertex order. Each vertex is tested against these classes in
// order and gives at most one entry: Marlo users (with porters, porter groups and Marlo SIP
// users; taken even when not linked to the root), then, only when linked to the root, SIP
// receivers (with PABX users), the Kestro and Voskel slaves, the Kestro masters, entrance
// panels other than "oqf-wze", and the Voskel masters.
std::vector<address_entry_t> collect_address_list(const plant::plant_t& plant);

// The names of the node and of its tree ancestors, topmost first, joined by "\".
std::wstring get_tree_path(const plant::plant_t& plant, plant::vertex_handle_t vertex);

// Splits two tree paths at the last "\" of the text they start with: `common` gets what
// lies before it, a and b keep what follows. Without a "\" in the shared start, `common` is
// empty and both paths stay whole.
void split_tree_paths(std::wstring& common, std::wstring& a, std::wstring& b);

// The message of the first duplicate (entries sorted by address, then vertex id; %1 the
// path of the later entry, %2 the earlier one's, %3 their common part), or empty when no two
// entries share an address.
std::wstring find_duplicated_address_message(const plant::plant_t& plant);

// What a clean check looked at, for the devices menu: "No duplicated addresses found among
// the plant's " and each kind it compared with its count ("2 entrance panels, 3 IP
// receivers"), or, when the plant has none of them, that nothing of the kinds the check
// compares is in it.
std::wstring checked_addresses_text(const plant::plant_t& plant);

// The check behind the hooks (the programming commands' check_duplicated_addresses calls it
// through them). True when no two entries share an address. Otherwise shows the message of
// the first duplicate in an OK box captioned with the product name and answers false (an
// unattended "test-prog" run writes it to the error output instead). Changes nothing.
bool report_duplicated_addresses(doc::document_t& document);

// Installs the check behind the programming commands (and the devices menu's "Check
// duplicated addresses") and behind the step that follows the opening of a plant.
void install_duplicated_address_check();

} // namespace net
