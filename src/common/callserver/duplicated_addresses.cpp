#include "callserver/duplicated_addresses.hpp"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/nodes.hpp"
#include "devtypes/user_nodes.hpp"
#include "ip/ip_nodes.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "programming/program_commands.hpp"
#include "shell/options.hpp"
#include "views/device_menu.hpp"

namespace net {

namespace {

using plant::vertex_handle_t;

// The address of the vertex when its node is one of the checked classes (the first class
// that matches and whose condition holds decides); false when none gives an entry.
bool entry_address(const plant::plant_t& plant, vertex_handle_t vertex, std::uint32_t& address)
{
    const plant::vertex_data_t& data = plant.data(vertex);
    // Marlo users count whether or not they are linked to the root.
    if (auto* user = dynamic_cast<const plant::node_user_marlo_t*>(&data)) {
        address = user->get_address();
        return true;
    }
    // The other classes count only when linked to the root (tested last: the same
    // condition for each of them, and only nodes have a place in the tree).
    const plant::node_addressable_t* node = nullptr;
    if (auto* receiver = dynamic_cast<const plant::node_receiver_sip_t*>(&data))
        node = receiver;
    else if (auto* slave = dynamic_cast<const plant::node_kestro_7_slave_t*>(&data))
        node = slave;
    else if (auto* voskel_slave = dynamic_cast<const plant::node_voskel_ip_slave_t*>(&data))
        node = voskel_slave;
    else if (auto* master = dynamic_cast<const plant::node_kestro_7_master_t*>(&data))
        node = master;
    else if (auto* panel = dynamic_cast<const plant::node_plate_t*>(&data);
             panel && plant::get_type_key(plant, vertex) != L"oqf-wze")
        node = panel;
    else if (auto* voskel_master = dynamic_cast<const plant::node_voskel_ip_wifi_master_t*>(&data))
        node = voskel_master;
    if (!node || !doc::is_linked_to_root(plant, vertex, &data))
        return false;
    address = node->get_address();
    return true;
}

// Each placeholder %1 .. %3 of the pattern replaced in one pass, so that a name holding
// "%2" stays as it is.
std::wstring fill_placeholders(const std::wstring& pattern, const std::wstring (&arguments)[3])
{
    std::wstring out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == L'%' && i + 1 < pattern.size() && pattern[i + 1] >= L'1' && pattern[i + 1] <= L'3') {
            out += arguments[pattern[i + 1] - L'1'];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace

std::vector<address_entry_t> collect_address_list(const plant::plant_t& plant)
{
    std::vector<address_entry_t> entries;
    plant::for_each_vertex(plant, [&](vertex_handle_t vertex) {
        std::uint32_t address = 0;
        if (entry_address(plant, vertex, address))
            entries.push_back(address_entry_t{address, vertex});
    });
    return entries;
}

std::wstring get_tree_path(const plant::plant_t& plant, vertex_handle_t vertex)
{
    std::wstring path = plant::get_node_name(plant, vertex);
    // A damaged graph may hold a cycle of parents: each ancestor is named once.
    std::unordered_set<vertex_handle_t> seen{vertex};
    for (vertex_handle_t parent = plant::find_parent_node(plant, vertex, plant::tree_categories());
         parent && seen.insert(parent).second; parent = plant::find_parent_node(plant, parent, plant::tree_categories()))
        path = plant::get_node_name(plant, parent) + L"\\" + path;
    return path;
}

void split_tree_paths(std::wstring& common, std::wstring& a, std::wstring& b)
{
    const std::size_t equal =
        static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first -
                                 a.begin());
    const std::size_t cut = equal == 0 ? std::wstring::npos : a.rfind(L'\\', equal - 1);
    if (cut == std::wstring::npos) {
        common.clear();
        return;
    }
    common = a.substr(0, cut);
    a.erase(0, cut + 1);
    b.erase(0, cut + 1);
}

std::wstring find_duplicated_address_message(const plant::plant_t& plant)
{
    std::vector<address_entry_t> entries = collect_address_list(plant);
    std::sort(entries.begin(), entries.end(), [&plant](const address_entry_t& x, const address_entry_t& y) {
        if (x.address != y.address)
            return x.address < y.address;
        return plant.get_vertex_id(x.vertex) < plant.get_vertex_id(y.vertex);
    });
    const auto duplicate = std::adjacent_find(entries.begin(), entries.end(),
                                              [](const address_entry_t& x, const address_entry_t& y) {
                                                  return x.address == y.address;
                                              });
    if (duplicate == entries.end())
        return std::wstring();
    // %1 is the later entry of the pair (the higher vertex id), %2 the one before it.
    std::wstring paths[3] = {get_tree_path(plant, (duplicate + 1)->vertex), get_tree_path(plant, duplicate->vertex),
                             std::wstring()};
    split_tree_paths(paths[2], paths[0], paths[1]);
    const std::wstring pattern = translate(
        L"ERROR\n"
        L"DUPLICATED ADDRESSES for %1 and %2 (in %3).\n"
        L"It is required to correct the problem by modifying the structure, then run again the function "
        L"\"Check duplicated addresses\", at the end.\n"
        L"The function \"Check duplicated addresses\" is available in the right click men\u00f9 over any element "
        L"of the plant. For further details please contact the technical support.");
    return fill_placeholders(pattern, paths);
}

bool report_duplicated_addresses(doc::document_t& document)
{
    const std::wstring message = find_duplicated_address_message(document.plant_);
    if (message.empty())
        return true;
    // An unattended programming run has nobody to close a box: the text goes to the error
    // output, as the programming commands' own refusals do.
    if (!opt::test_prog.value.empty()) {
        std::fprintf(stderr, "%s\n", to_utf8(message).c_str());
        std::fflush(stderr);
        return false;
    }
    msg_box_t box(mb_ok_e, std::wstring());
    box << message;
    box.show();
    return false;
}

std::wstring checked_addresses_text(const plant::plant_t& plant)
{
    // The kinds in the order the text names them. The users (bus units, IP units, porters and
    // the SIP users of the gateways) are Marlo users; the IP receivers are the SIP receivers.
    enum kind_e {
        panels_e,
        users_e,
        receivers_e,
        monitors_e,
        kinds_e
    };
    std::size_t counts[kinds_e] = {};
    for (const address_entry_t& entry : collect_address_list(plant)) {
        const plant::vertex_data_t& data = plant.data(entry.vertex);
        if (dynamic_cast<const plant::node_user_marlo_t*>(&data))
            ++counts[users_e];
        else if (dynamic_cast<const plant::node_receiver_sip_t*>(&data))
            ++counts[receivers_e];
        else if (dynamic_cast<const plant::node_plate_t*>(&data))
            ++counts[panels_e];
        else
            ++counts[monitors_e];
    }
    const wchar_t* one[kinds_e] = {L"1 entrance panel", L"1 user", L"1 IP receiver", L"1 IP monitor"};
    const wchar_t* many[kinds_e] = {L"%1 entrance panels", L"%1 users", L"%1 IP receivers", L"%1 IP monitors"};
    std::wstring listed;
    for (int kind = 0; kind < kinds_e; ++kind) {
        if (counts[kind] == 0)
            continue;
        const std::wstring part = counts[kind] == 1
                                      ? std::wstring(translate(one[kind]))
                                      : static_cast<std::wstring>(format_t(translate(many[kind])) %
                                                                  std::to_wstring(counts[kind]));
        listed += (listed.empty() ? L"" : L", ") + part;
    }
    if (listed.empty())
        return translate(L"No duplicated addresses found: the plant has no entrance panel, user, IP receiver or IP monitor "
                         L"whose address the check compares.");
    return format_t(translate(L"No duplicated addresses found among the plant's %1.")) % listed;
}

void install_duplicated_address_check()
{
    doc::devices_menu_services().checked_addresses_text = [](const plant::plant_t& plant) {
        return checked_addresses_text(plant);
    };
    run_services().check_duplicated_addresses = [](doc::document_t& document) {
        return report_duplicated_addresses(document);
    };
    plant::catalogue_services().check_duplicated_addresses = [](doc::document_t& document) {
        return report_duplicated_addresses(document);
    };
}

} // namespace net
