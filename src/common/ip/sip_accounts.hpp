#pragma once
// The SIP accounts of the IP devices: unique SIP user names and account user names handed out
// while devices are added (reserved in the document's cache until the change ends), the
// insertion steps that fill empty names, replace a taken fixed account and set the defaults of
// "Video HD enabled" and "Preview enabled", and the limit of four preview devices per Kestro
// user group.
//
// A SIP user name is split into a fixed part, its first six characters (device kind and group
// of an automatic name), and an editable part, the rest (the five-digit unit). Every rule that
// changes a name keeps the fixed part and writes a five-digit decimal number after it. A name
// shorter than six characters is all fixed part; its editable part reads 0.
//
// Insertion steps, run by the classes' on_inserted (the connection pass of the address
// allocation calls it on every node it visits, so more than once in a node's life):
//   A  empty account user name: a reserved one made from the node name;
//   B  empty SIP account: a reserved one made from the automatic SIP user name (then no C);
//   C  a fixed SIP account that another device uses (checked while HD video is off): replaced,
//      with a message, by the fixed part and the next free ending after the old one + 70000
//      (the message names the first five accounts passed over and counts the rest); a SIP
//      receiver hanging on an IP-block pad keeps its duplicate silently;
//   D  HD video: on without a Kestro user or under an Ethernet Kestro user, off under a Wi-Fi one;
//   E  preview: switched on (never off) while the Kestro user group counts fewer than four
//      preview devices; a slave from an archive keeps its own, a receiver without a Kestro
//      user is left alone.
// Every step is an undoable value edit of the running transaction, so undoing the change
// that inserted the device restores the plant exactly; a step that changes nothing records
// nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/plant.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace gui {
class aspect_checkbox_t;
} // namespace gui

namespace plant {

class node_addressable_t;

// The cache keys of the two reservation sets (temporary entries: the end of the change
// drops them, and the next reservation collects the plant's names again).
inline constexpr wchar_t sip_accounts_cache_key[] = L"accounts-tag";
inline constexpr wchar_t sip_usernames_cache_key[] = L"usernames-tag";

// The endings of one fixed part; a search that tried them all ends with the error
// "No free SIP account for" and the fixed part.
inline constexpr std::uint32_t sip_account_endings = 100000;
// The offsets from the old editable part where the searches start: a reservation tries
// (v + 50000 + k) mod 100000, the fixed-account check (v + 70000 + k) mod 100000, k = 1, 2, ...
inline constexpr std::uint32_t sip_reservation_offset = 50000;
inline constexpr std::uint32_t sip_replacement_offset = 70000;
// The most devices of one Kestro user group with preview enabled.
inline constexpr int preview_devices_per_group = 4;

using sip_name_set_t = std::set<std::wstring>;

// The text with every occurrence of the character removed; "u" when nothing remains.
std::wstring text_without_char(const std::wstring& text, wchar_t removed);

// The fixed part of a SIP user name (its first six characters, the whole of a shorter name)
// and the number its editable part reads (decimal, up to the first non-digit; empty reads 0).
std::wstring sip_fixed_part(const std::wstring& name);
std::uint32_t sip_editable_value(const std::wstring& name);
// The fixed part followed by the value modulo 100000 as five decimal digits.
std::wstring make_sip_account_name(const std::wstring& fixed, std::uint32_t value);

// Collects the names taken by the plant's addressable nodes into a set.
class sip_account_set_visitor_t {
public:
    // The recorded text of a node: format_address (SIP user names) or get_address_text
    // (account user names).
    using getter_t = std::function<std::wstring(const node_addressable_t& node)>;

    sip_account_set_visitor_t(sip_name_set_t& set, vertex_handle_t skipped, getter_t getter);

    // Records one vertex's text unless it is the skipped vertex, not an addressable node, or a
    // "receiver-ip" node. A text equal to the node's SIP user name is recorded for a SIP
    // receiver, PABX user or slave only when its account_ is set; any other text, and the
    // texts of every other addressable node, always.
    void visit(const plant_t& plant, vertex_handle_t vertex);
    // visit over every vertex in plant order.
    void visit_all(const plant_t& plant);
    // Whether visit_all would record the name (the set is not filled).
    bool is_taken(const plant_t& plant, const std::wstring& name) const;
    // The rules of visit for a node's text.
    static bool is_recorded(const node_addressable_t& node, const std::wstring& text);

    static getter_t sip_username_getter();
    static getter_t address_text_getter();

private:
    sip_name_set_t& set_;
    vertex_handle_t skipped_;
    getter_t getter_;
};

// A SIP user name that no other node of the plant uses: the proposal when free, else the
// proposal's fixed part followed by (v + 50000 + k) mod 100000, k = 1, 2, ..., v the value of
// its editable part. The name is added to the set under "accounts-tag" (collected from the
// plant, the vertex skipped, when the cache holds none), so later reservations of the same
// change avoid it. Document error when every ending is taken.
std::wstring reserve_sip_account(doc::document_t& document, const std::wstring& proposal, vertex_handle_t vertex);
// An account user name that no other node uses: the node name without blanks and full stops
// ("u" when nothing is left), else that base followed by 1, 2, ...; reserved under
// "usernames-tag" as above.
std::wstring reserve_sip_username(doc::document_t& document, const std::wstring& name, vertex_handle_t vertex);

// ---- preview limit ---------------------------------------------------------------------------

// Counts distinct devices with preview enabled: SIP receivers and PABX users (except
// "wenli_ip"), masters and slaves, each bus address once.
struct sip_account_collector_t {
    int count = 0;
    std::vector<std::uint32_t> addresses;

    void add(const plant_t& plant, vertex_handle_t vertex);
};

// Counts the start vertex and every node below it in the containment tree (nothing for a
// null start). `vertex` is only passed on.
void collect_sip_accounts_in_subtree(const plant_t& plant, sip_account_collector_t& counter, vertex_handle_t start,
                                     vertex_handle_t vertex);

// The nearest ancestor of type "user-kestro-eth" or "user-kestro-wifi" (the vertex itself is
// not tested); null when none.
vertex_handle_t find_kestro_user(const plant_t& plant, vertex_handle_t vertex);
// The preview devices of the Kestro user's group: the sub-tree of the Kestro user's parent
// (0 when the Kestro user has none).
int count_group_preview_devices(const plant_t& plant, vertex_handle_t kestro_user);

// The "Preview enabled" click of the pages of the slaves, masters and SIP receivers: when the
// edited node (at the vertex) has a Kestro user whose group already holds four or more preview
// devices in the stored plant, the box is cleared again; otherwise nothing happens.
void on_preview_clicked(const doc::document_t& document, vertex_handle_t vertex, gui::aspect_checkbox_t& box);

// Installs reserve_sip_account as the IP panels' account reservation (program start-up).
void install_sip_accounts();

} // namespace plant
