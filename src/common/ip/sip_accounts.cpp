#include "ip/sip_accounts.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/plant_watch.hpp"
#include "gui/aspects.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_operations.hpp"
#include "panel_catalogue/account_row.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "receivers/receiver_commands.hpp"
#include "views/paste_notices.hpp"
#include "views/set_globally.hpp"

namespace plant {

namespace {

constexpr std::size_t fixed_part_length = sip_fixed_part_length;
constexpr wchar_t user_kestro_eth_key[] = L"user-kestro-eth";
constexpr wchar_t user_kestro_wifi_key[] = L"user-kestro-wifi";

[[noreturn]] void throw_no_free_account(const std::wstring& fixed)
{
    doc::throw_document_exception(translate_string(L"No free SIP account for") + L" " + fixed);
}

// The first candidate of the sequence fixed + (start + k) mod 100000, k = 1, 2, ..., that is
// not taken, after `name` itself.
template <class Taken>
std::wstring next_free_name(const Taken& taken, std::wstring name, std::uint64_t start)
{
    const std::wstring fixed = sip_fixed_part(name);
    for (std::uint32_t k = 1; taken(name); ++k) {
        if (k > sip_account_endings)
            throw_no_free_account(fixed);
        name = make_sip_account_name(fixed, static_cast<std::uint32_t>((start + k) % sip_account_endings));
    }
    return name;
}

// The reservation set under the key, collected from the plant (the vertex skipped) when the
// cache holds none.
std::shared_ptr<sip_name_set_t> reservation_set(doc::document_t& document, const wchar_t* key, vertex_handle_t vertex,
                                                sip_account_set_visitor_t::getter_t getter)
{
    std::shared_ptr<sip_name_set_t> set;
    if (document.find_cache_data(key, set) && set)
        return set;
    set = std::make_shared<sip_name_set_t>();
    sip_account_set_visitor_t(*set, vertex, std::move(getter)).visit_all(document.plant_);
    return set;
}

// The endings held in one fixed part, as runs of consecutive endings: first ending -> last.
class ending_runs_t {
public:
    void add(std::uint32_t ending)
    {
        auto next = runs_.upper_bound(ending);
        auto before = next == runs_.begin() ? runs_.end() : std::prev(next);
        if (before != runs_.end() && before->second >= ending)
            return;
        const bool joins_before = before != runs_.end() && before->second + 1 == ending;
        const bool joins_next = next != runs_.end() && next->first == ending + 1;
        if (joins_before && joins_next) {
            before->second = next->second;
            runs_.erase(next);
        } else if (joins_before) {
            before->second = ending;
        } else if (joins_next) {
            const std::uint32_t last = next->second;
            runs_.erase(next);
            runs_.emplace(ending, last);
        } else {
            runs_.emplace(ending, ending);
        }
    }
    void remove(std::uint32_t ending)
    {
        auto run = runs_.upper_bound(ending);
        if (run == runs_.begin() || std::prev(run)->second < ending)
            return;
        --run;
        const auto [first, last] = *run;
        runs_.erase(run);
        if (first < ending)
            runs_.emplace(first, ending - 1);
        if (ending < last)
            runs_.emplace(ending + 1, last);
    }
    // The last ending of the run that holds `ending`; nullopt when no run does.
    std::optional<std::uint32_t> run_end(std::uint32_t ending) const
    {
        auto run = runs_.upper_bound(ending);
        if (run == runs_.begin() || std::prev(run)->second < ending)
            return std::nullopt;
        return std::prev(run)->second;
    }
    bool empty() const { return runs_.empty(); }

private:
    std::map<std::uint32_t, std::uint32_t> runs_;
};

// A name that make_sip_account_name can give: a fixed part of up to six characters and five
// decimal digits; the fixed part and the ending, nullopt for another name.
std::optional<std::pair<std::wstring, std::uint32_t>> split_account_name(const std::wstring& name)
{
    constexpr std::size_t digits = 5;
    if (name.size() < digits || name.size() > fixed_part_length + digits)
        return std::nullopt;
    std::uint32_t ending = 0;
    for (std::size_t i = name.size() - digits; i < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9')
            return std::nullopt;
        ending = ending * 10 + std::uint32_t(name[i] - L'0');
    }
    return std::make_pair(name.substr(0, name.size() - digits), ending);
}

// The plant's SIP user names (format_address of every addressable node) with the ids of the
// nodes that give them, kept for the running change: made from the whole plant at the first
// question, then brought up to date from the plant's watch, so that each insertion of a paste
// costs what changed since the one before, not the plant's size. The names some node records
// (sip_account_set_visitor_t::is_recorded) that an account name can take are also kept as
// runs of endings per fixed part, so that a search for a free ending passes a run of taken
// ones in one step.
struct sip_name_index_t {
    struct holders_t {
        std::unordered_set<std::uint32_t> ids;
        std::size_t recorded = 0;
    };
    struct entry_t {
        std::wstring name;
        bool recorded = false;
    };
    std::shared_ptr<plant_watch_t> watch = std::make_shared<plant_watch_t>();
    std::unordered_map<std::wstring, holders_t> holders;
    std::unordered_map<std::uint32_t, entry_t> names;
    std::unordered_map<std::wstring, ending_runs_t> taken_endings;

    void enter(const plant_t& plant, vertex_handle_t vertex)
    {
        const auto* node = dynamic_cast<const node_addressable_t*>(&plant.data(vertex));
        if (!node)
            return;
        const std::uint32_t id = plant.get_vertex_id(vertex);
        std::wstring name = node->format_address();
        const bool recorded = sip_account_set_visitor_t::is_recorded(*node, name);
        holders_t& held = holders[name];
        held.ids.insert(id);
        if (recorded && held.recorded++ == 0)
            if (const auto split = split_account_name(name))
                taken_endings[split->first].add(split->second);
        names[id] = entry_t{std::move(name), recorded};
    }
    void forget(std::uint32_t id)
    {
        const auto pos = names.find(id);
        if (pos == names.end())
            return;
        const entry_t& entry = pos->second;
        if (const auto held = holders.find(entry.name); held != holders.end()) {
            held->second.ids.erase(id);
            if (entry.recorded && --held->second.recorded == 0)
                if (const auto split = split_account_name(entry.name))
                    if (const auto runs = taken_endings.find(split->first); runs != taken_endings.end()) {
                        runs->second.remove(split->second);
                        if (runs->second.empty())
                            taken_endings.erase(runs);
                    }
            if (held->second.ids.empty())
                holders.erase(held);
        }
        names.erase(pos);
    }
};

const wchar_t sip_name_index_key[] = L"sip-name-index";

// sip_account_set_visitor_t::is_taken with the SIP user name getter, through the index: another
// node than `skipped` gives the name and records it.
bool sip_username_taken(doc::document_t& document, vertex_handle_t skipped, const std::wstring& name)
{
    plant_t& plant = document.plant_;
    const auto index = doc::kept_plant_index<sip_name_index_t>(document, sip_name_index_key);
    const auto held = index->holders.find(name);
    if (held == index->holders.end())
        return false;
    for (const std::uint32_t id : held->second.ids) {
        const vertex_handle_t vertex = plant.find_vertex(id);
        if (!vertex || vertex == skipped)
            continue;
        const auto* node = dynamic_cast<const node_addressable_t*>(&plant.data(vertex));
        if (node && node->format_address() == name && sip_account_set_visitor_t::is_recorded(*node, name))
            return true;
    }
    return false;
}

// The replacement of a taken fixed account: the account and the names passed over before it,
// `passed` of them, the first few of those in `first_passed`.
struct replacement_t {
    std::wstring account;
    std::size_t passed = 0;
    std::vector<std::wstring> first_passed;
};

// The names passed over that a replacement keeps.
constexpr std::size_t replacement_passed_kept = doc::paste_summary_max_lines;

// next_free_name over the plant's SIP user names for the taken account of the vertex: the
// candidates fixed + (start + k) mod 100000, k = 1, 2, ..., the first another node does not
// take. A run of endings the index holds as recorded is passed at once: each is another
// node's, since the vertex's own name (its account, or for a "receiver-ip" one that is never
// recorded) is the account another node takes.
replacement_t find_replacement(doc::document_t& document, vertex_handle_t vertex, const std::wstring& account,
                               std::uint64_t start)
{
    const std::wstring fixed = sip_fixed_part(account);
    const auto candidate = [&](std::uint64_t k) {
        return make_sip_account_name(fixed, static_cast<std::uint32_t>((start + k) % sip_account_endings));
    };
    replacement_t out;
    const auto pass = [&](std::uint64_t first_k, std::uint64_t count) {
        for (std::uint64_t k = first_k; k < first_k + count && out.first_passed.size() < replacement_passed_kept; ++k)
            out.first_passed.push_back(k == 0 ? account : candidate(k));
        out.passed += count;
    };
    pass(0, 1);
    for (std::uint64_t k = 1; k <= sip_account_endings;) {
        const auto index = doc::kept_plant_index<sip_name_index_t>(document, sip_name_index_key);
        const std::uint32_t ending = static_cast<std::uint32_t>((start + k) % sip_account_endings);
        const auto runs = index->taken_endings.find(fixed);
        const std::optional<std::uint32_t> run_end =
            runs == index->taken_endings.end() ? std::nullopt : runs->second.run_end(ending);
        if (run_end) {
            const std::uint64_t taken = std::min<std::uint64_t>(*run_end - ending + 1, sip_account_endings - k + 1);
            pass(k, taken);
            k += taken;
        } else if (sip_username_taken(document, vertex, candidate(k))) {
            // Not in a run, yet a node records it.
            pass(k++, 1);
        } else {
            out.account = candidate(k);
            return out;
        }
    }
    throw_no_free_account(fixed);
}

// Where the search of reserve_sip_username goes on for each base name: every candidate below
// `next[base]` is in `set`, the reservation set these were found in (a set made again starts
// over). Kept beside the set for the running change.
struct username_suffixes_t {
    std::shared_ptr<const sip_name_set_t> set;
    std::unordered_map<std::wstring, std::uint64_t> next;
};

const wchar_t username_suffixes_key[] = L"usernames-suffixes";

std::wstring reserve_in(doc::document_t& document, const wchar_t* key, std::shared_ptr<sip_name_set_t> set,
                        std::wstring name)
{
    set->insert(name);
    document.store_cache_data(key, std::move(set), true);
    return name;
}

// ---- the insertion steps ------------------------------------------------------------------------

// One member of the node at the vertex set through an undoable value edit; nothing is
// recorded when it already holds the value.
template <class Node, class Owner, class Value>
void update_member(doc::document_t& document, vertex_handle_t vertex, Node& node, Value Owner::*member, Value value)
{
    if (node.*member == value)
        return;
    document.run_command(std::make_shared<doc::command_value_update_t<Node, Value>>(
        vertex,
        [member](Node& target, Value stored) {
            std::swap(target.*member, stored);
            return stored;
        },
        std::move(value)));
}

// Step A: an empty account user name becomes a reserved one made from the node name.
template <class Node>
void fill_username(doc::document_t& document, vertex_handle_t vertex, Node& node)
{
    if (!node.username_.empty())
        return;
    update_member(document, vertex, node, &Node::username_, reserve_sip_username(document, node.get_name(), vertex));
}

template <class Node>
void fill_username_unless_generic(doc::document_t& document, vertex_handle_t vertex, Node& node)
{
    if (!doc::type_has(ip_type_key(node), doc::capability_e::generic_sip))
        fill_username(document, vertex, node);
}

// Step B: an empty SIP account becomes a reserved one made from the automatic SIP user name
// (a node without an address yet has none to reserve). True when the account was empty.
template <class Node>
bool fill_account(doc::document_t& document, vertex_handle_t vertex, Node& node)
{
    if (!node.account_.empty())
        return false;
    const std::wstring proposal = node.format_address();
    if (!proposal.empty())
        update_member(document, vertex, node, &Node::account_, reserve_sip_account(document, proposal, vertex));
    return true;
}

// Step C: a fixed account that another node's SIP user name takes is replaced by the fixed
// part and the next free ending after v + 70000, with one message line per name passed over
// (the first few of them, and a count of the rest). The search looks at the plant itself
// (through the running index of SIP user names), not at the reservations. A receiver on an
// IP-block pad keeps its duplicate without a message. During a paste the lines of one
// replacement join the paste's summary; otherwise each is shown in its own box.
template <class Node>
void replace_taken_account(doc::document_t& document, vertex_handle_t vertex, Node& node, bool receiver_form)
{
    if (node.account_.empty() || node.video_hd_)
        return;
    if (!sip_username_taken(document, vertex, node.account_))
        return;
    if (receiver_form && is_on_ip_block(document.plant_, vertex))
        return;
    replacement_t replacement = find_replacement(
        document, vertex, node.account_, std::uint64_t(sip_editable_value(node.account_)) + sip_replacement_offset);
    std::vector<std::wstring> lines;
    for (const std::wstring& old : replacement.first_passed)
        lines.push_back(std::wstring(translate(L"There is already one sipaccount with ID: ")) + old +
                        translate(L". The sipaccount of receiver ") + node.get_name() +
                        translate(L" will be replaced."));
    if (replacement.passed > lines.size())
        lines.push_back(std::wstring(format_t(translate(L"... and %1 more")) % (replacement.passed - lines.size())));
    std::wstring joined;
    for (const std::wstring& line : lines)
        joined += (joined.empty() ? L"" : L"\n") + line;
    if (!doc::add_paste_notice(document, joined)) {
        for (const std::wstring& line : lines) {
            msg_box_t box(0);
            box << line;
        }
    }
    update_member(document, vertex, node, &Node::account_, std::move(replacement.account));
}

// Step D: HD video on without a Kestro user or under an Ethernet one, off under a Wi-Fi one.
template <class Node>
void set_video_default(doc::document_t& document, vertex_handle_t vertex, Node& node)
{
    const vertex_handle_t kestro = find_kestro_user(document.plant_, vertex);
    const bool hd = !kestro || get_type_key(document.plant_, kestro) == user_kestro_eth_key;
    update_member(document, vertex, node, &Node::video_hd_, hd);
}

// Step E: preview on while the Kestro user group counts fewer than four preview devices. A
// node without a Kestro user counts 0; with `needs_kestro_user` it is left alone.
template <class Node>
void set_preview_default(doc::document_t& document, vertex_handle_t vertex, Node& node, bool needs_kestro_user)
{
    const vertex_handle_t kestro = find_kestro_user(document.plant_, vertex);
    if (!kestro && needs_kestro_user)
        return;
    const int count = kestro ? count_group_preview_devices(document.plant_, kestro) : 0;
    if (count < preview_devices_per_group)
        update_member(document, vertex, node, &Node::progressinband_, true);
}

template <class Node>
void insert_slave(doc::document_t& document, vertex_handle_t vertex, Node& node)
{
    fill_username_unless_generic(document, vertex, node);
    if (!fill_account(document, vertex, node))
        replace_taken_account(document, vertex, node, false);
    set_video_default(document, vertex, node);
    if (!node.from_archive_)
        set_preview_default(document, vertex, node, false);
}

template <class Node>
void insert_master(doc::document_t& document, vertex_handle_t vertex, Node& node)
{
    fill_username_unless_generic(document, vertex, node);
    fill_account(document, vertex, node);
}

} // namespace

// ---- names ------------------------------------------------------------------------------------------

std::wstring text_without_char(const std::wstring& text, wchar_t removed)
{
    std::wstring result;
    result.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(result), [removed](wchar_t c) { return c != removed; });
    return result.empty() ? std::wstring(L"u") : result;
}

std::wstring sip_fixed_part(const std::wstring& name) { return name.substr(0, std::min(name.size(), fixed_part_length)); }

std::uint32_t sip_editable_value(const std::wstring& name)
{
    return name.size() > fixed_part_length ? parse_unsigned(name.substr(fixed_part_length), 10) : 0;
}

std::wstring make_sip_account_name(const std::wstring& fixed, std::uint32_t value)
{
    return fixed + format_number(value % sip_account_endings, 10, 5);
}

// ---- the set of taken names ---------------------------------------------------------------------------

sip_account_set_visitor_t::sip_account_set_visitor_t(sip_name_set_t& set, vertex_handle_t skipped, getter_t getter)
    : set_(set), skipped_(skipped), getter_(std::move(getter))
{
}

bool sip_account_set_visitor_t::is_recorded(const node_addressable_t& node, const std::wstring& text)
{
    if (ip_type_key(node) == L"receiver-ip")
        return false;
    if (text == node.format_address()) {
        // A receiver or slave without a fixed account has only the automatic name.
        if (const auto* receiver = dynamic_cast<const node_receiver_sip_t*>(&node))
            return !receiver->account_.empty();
        if (const auto* slave = dynamic_cast<const node_ip_slave_t*>(&node))
            return !slave->account_.empty();
    }
    return true;
}

void sip_account_set_visitor_t::visit(const plant_t& plant, vertex_handle_t vertex)
{
    if (vertex == skipped_)
        return;
    const auto* node = dynamic_cast<const node_addressable_t*>(&plant.data(vertex));
    if (!node)
        return;
    std::wstring text = getter_(*node);
    if (is_recorded(*node, text))
        set_.insert(std::move(text));
}

bool sip_account_set_visitor_t::is_taken(const plant_t& plant, const std::wstring& name) const
{
    // The text is compared first: the rules are asked only of the nodes that hold the name.
    for (const auto& [id, vertex] : plant.id_index()) {
        if (vertex == skipped_)
            continue;
        const auto* node = dynamic_cast<const node_addressable_t*>(&plant.data(vertex));
        if (node && getter_(*node) == name && is_recorded(*node, name))
            return true;
    }
    return false;
}

void sip_account_set_visitor_t::visit_all(const plant_t& plant)
{
    for_each_vertex(plant, [&](vertex_handle_t vertex) { visit(plant, vertex); });
}

sip_account_set_visitor_t::getter_t sip_account_set_visitor_t::sip_username_getter()
{
    return [](const node_addressable_t& node) { return node.format_address(); };
}

sip_account_set_visitor_t::getter_t sip_account_set_visitor_t::address_text_getter()
{
    return [](const node_addressable_t& node) { return node.get_address_text(); };
}

// ---- reservations -------------------------------------------------------------------------------------

std::wstring reserve_sip_account(doc::document_t& document, const std::wstring& proposal, vertex_handle_t vertex)
{
    std::shared_ptr<sip_name_set_t> set = reservation_set(document, sip_accounts_cache_key, vertex,
                                                          sip_account_set_visitor_t::sip_username_getter());
    std::wstring name = next_free_name(
        [&set](const std::wstring& candidate) { return set->count(candidate) != 0; }, proposal, std::uint64_t(sip_editable_value(proposal)) + sip_reservation_offset);
    return reserve_in(document, sip_accounts_cache_key, std::move(set), std::move(name));
}

std::wstring reserve_sip_username(doc::document_t& document, const std::wstring& name, vertex_handle_t vertex)
{
    std::shared_ptr<sip_name_set_t> set = reservation_set(document, sip_usernames_cache_key, vertex,
                                                          sip_account_set_visitor_t::address_text_getter());
    const std::wstring base = text_without_char(text_without_char(name, L' '), L'.');
    // Candidate 0 is the base, candidate k the base followed by k. The search starts where the
    // last one of the base ended: the set only grows while it lives, so every candidate before
    // that is still taken. The set is finite, so the search ends.
    std::shared_ptr<username_suffixes_t> suffixes;
    if (!document.find_cache_data(username_suffixes_key, suffixes) || !suffixes || suffixes->set != set) {
        suffixes = std::make_shared<username_suffixes_t>();
        suffixes->set = set;
        document.store_cache_data(username_suffixes_key, suffixes, true);
    }
    std::uint64_t& next = suffixes->next[base];
    auto candidate_of = [&base](std::uint64_t k) { return k == 0 ? base : base + std::to_wstring(k); };
    std::wstring candidate = candidate_of(next);
    while (set->count(candidate) != 0)
        candidate = candidate_of(++next);
    ++next;
    return reserve_in(document, sip_usernames_cache_key, std::move(set), std::move(candidate));
}

// ---- preview limit ------------------------------------------------------------------------------------

void sip_account_collector_t::add(const plant_t& plant, vertex_handle_t vertex)
{
    const vertex_data_t& data = plant.data(vertex);
    bool preview = false;
    std::uint32_t address = 0;
    if (const auto* receiver = dynamic_cast<const node_receiver_sip_t*>(&data)) {
        preview = receiver->progressinband_ && ip_type_key(*receiver) != L"wenli_ip";
        address = receiver->get_address();
    } else if (const auto* master = dynamic_cast<const node_ip_master_t*>(&data)) {
        preview = master->progressinband_;
        address = master->get_address();
    } else if (const auto* slave = dynamic_cast<const node_ip_slave_t*>(&data)) {
        preview = slave->progressinband_;
        address = slave->get_address();
    }
    if (!preview || std::find(addresses.begin(), addresses.end(), address) != addresses.end())
        return;
    ++count;
    addresses.push_back(address);
}

void collect_sip_accounts_in_subtree(const plant_t& plant, sip_account_collector_t& counter, vertex_handle_t start,
                                     vertex_handle_t vertex)
{
    (void)vertex;
    if (!start)
        return;
    // Each node once, so a damaged file whose tree edges form a cycle still ends.
    std::unordered_set<vertex_handle_t> seen{start};
    std::vector<vertex_handle_t> pending{start};
    while (!pending.empty()) {
        const vertex_handle_t current = pending.back();
        pending.pop_back();
        counter.add(plant, current);
        const vertex_list_t children = get_child_nodes(plant, current, tree_categories());
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (seen.insert(*it).second)
                pending.push_back(*it);
    }
}

vertex_handle_t find_kestro_user(const plant_t& plant, vertex_handle_t vertex)
{
    static const type_keys_t keys{user_kestro_eth_key, user_kestro_wifi_key};
    return find_ancestor_by_type(plant, vertex, keys);
}

int count_group_preview_devices(const plant_t& plant, vertex_handle_t kestro_user)
{
    sip_account_collector_t counter;
    if (kestro_user) {
        const vertex_handle_t group = find_parent_node(plant, kestro_user, tree_categories());
        collect_sip_accounts_in_subtree(plant, counter, group, group);
    }
    return counter.count;
}

void on_preview_clicked(const doc::document_t& document, vertex_handle_t vertex, gui::aspect_checkbox_t& box)
{
    const vertex_handle_t kestro = find_kestro_user(document.plant_, vertex);
    if (kestro && count_group_preview_devices(document.plant_, kestro) >= preview_devices_per_group)
        box.set_checked(false);
}

namespace {

// Stores a new account in a node of class Node through its undoable update; false when the
// node is of another class.
template <class Node>
bool set_account_of(doc::document_t& document, vertex_handle_t vertex, const std::wstring& account)
{
    if (!dynamic_cast<Node*>(&document.plant_.data(vertex)))
        return false;
    update_text_value<Node>(document, vertex, account_setter<Node>(), account);
    return true;
}

} // namespace

void install_sip_accounts()
{
    sip_account_reservation() = reserve_sip_account;
    // "Set globally" renumbers the SIP user names of the receivers and of both slaves; only
    // the receivers take part in its duplicate check.
    gui::sip_account_services_t& services = gui::sip_account_services();
    services.takes_account = [](const vertex_data_t& data) {
        return dynamic_cast<const node_receiver_sip_t*>(&data) || dynamic_cast<const node_kestro_7_slave_t*>(&data) ||
               dynamic_cast<const node_voskel_ip_slave_t*>(&data);
    };
    services.set_account = [](doc::document_t& document, vertex_handle_t vertex, const std::wstring& account) {
        set_account_of<node_receiver_sip_t>(document, vertex, account) ||
            set_account_of<node_kestro_7_slave_t>(document, vertex, account) ||
            set_account_of<node_voskel_ip_slave_t>(document, vertex, account);
    };
    services.in_duplicate_check = [](const vertex_data_t& data) {
        return dynamic_cast<const node_receiver_sip_t*>(&data) != nullptr;
    };
}

// ---- the classes' insertion hooks ---------------------------------------------------------------------

void node_server_t::on_inserted(doc::document_t& document, vertex_handle_t vertex)
{
    node_physical_t::on_inserted(document, vertex);
    // The call server forwards the calls now: the receivers' forward links go.
    remove_call_programming_links(document);
}

void node_voskel_ip_wifi_master_t::on_inserted(doc::document_t& document, vertex_handle_t vertex)
{
    insert_master(document, vertex, *this);
}

void node_kestro_7_master_t::on_inserted(doc::document_t& document, vertex_handle_t vertex)
{
    insert_master(document, vertex, *this);
}

void node_voskel_ip_slave_t::on_inserted(doc::document_t& document, vertex_handle_t vertex)
{
    insert_slave(document, vertex, *this);
}

void node_kestro_7_slave_t::on_inserted(doc::document_t& document, vertex_handle_t vertex)
{
    insert_slave(document, vertex, *this);
}

void node_receiver_sip_t::on_inserted(doc::document_t& document, vertex_handle_t vertex)
{
    // The PABX user shares the receiver's steps (and its value edits).
    node_receiver_sip_t& node = *this;
    fill_username_unless_generic(document, vertex, node);
    if (!fill_account(document, vertex, node))
        replace_taken_account(document, vertex, node, true);
    set_video_default(document, vertex, node);
    set_preview_default(document, vertex, node, true);
}

void node_user_marlo_sip_t::on_inserted(doc::document_t& document, vertex_handle_t vertex)
{
    fill_account(document, vertex, *this);
    node_user_marlo_t::on_inserted(document, vertex);
}

void node_porter_t::on_inserted(doc::document_t& document, vertex_handle_t vertex)
{
    if (get_address_text().empty())
        fill_username(document, vertex, *this);
    node_user_marlo_t::on_inserted(document, vertex);
}

} // namespace plant
