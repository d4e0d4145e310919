#include "callserver/probe_launcher.hpp"

#include <unordered_set>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/address_ranges.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "ip/ip_nodes.hpp"
#include "programming/program_commands.hpp"
#include "shell/folders.hpp"
#include "shell/process.hpp"

namespace net::details {

namespace {

using plant::vertex_handle_t;

// The IP text of the node itself or of its nearest tree ancestor that is an Ossel gateway;
// empty without one.
std::wstring nearest_gateway_ip(const plant::plant_t& plant, vertex_handle_t vertex)
{
    std::unordered_set<vertex_handle_t> seen;
    for (vertex_handle_t at = vertex; at && seen.insert(at).second;
         at = plant::find_parent_node(plant, at, plant::tree_categories()))
        if (auto* gateway = dynamic_cast<const plant::node_ossel_t*>(&plant.data(at)))
            return from_utf8(gateway->get_ip_address());
    return std::wstring();
}

} // namespace

std::wstring make_probe_sip_user(const plant::plant_t& plant, vertex_handle_t vertex)
{
    auto* node = dynamic_cast<const plant::node_addressable_t*>(&plant.data(vertex));
    if (!node)
        return std::wstring();
    const std::uint32_t address = node->get_address();
    if (plant::addresses::get_address_category(address) != 0)
        return std::wstring();
    const bool panel = dynamic_cast<const plant::node_plate_t*>(node) != nullptr;
    return std::wstring(panel ? L"000" : L"001") + format_number((address >> 16) & 0xFF, 10, 3) + L"00000@" +
           nearest_gateway_ip(plant, vertex);
}

bool make_scandrel_command(const plant::plant_t& plant, vertex_handle_t vertex, const std::wstring& program_folder,
                           scandrel_command_t& command)
{
    auto* node = dynamic_cast<const plant::node_addressable_t*>(&plant.data(vertex));
    if (!node)
        return false;
    std::wstring name = node->get_name();
    std::erase(name, L' ');
    if (name.empty())
        name = L"u";
    command.working_folder_ = program_folder + L"/Scandrel";
    command.program_ = command.working_folder_ + L"/Scandrel";
    command.arguments_ = {L"-a" + format_number(node->get_address(), 16, 8),
                          L"-usip:" + make_probe_sip_user(plant, vertex), L"-n" + name};
    const bool quote = command.program_.find_first_of(L" \t") != std::wstring::npos;
    command.command_line_ = quote ? L"\"" + command.program_ + L"\"" : command.program_;
    for (const std::wstring& argument : command.arguments_)
        command.command_line_ += L" " + argument;
    return true;
}

void launch_scandrel(const plant::plant_t& plant, vertex_handle_t vertex, const std::wstring& program_folder,
                     process_starter_t& starter)
{
    scandrel_command_t command;
    if (!make_scandrel_command(plant, vertex, program_folder, command))
        return;
    debug_line_t line;
    line.put_string((L"Starting " + command.command_line_).c_str());
    line.end_line();
    // The probe runs on its own, also after the starter is gone; a missing or failing
    // program is not reported.
    if (starter.start(command.program_, command.arguments_, command.working_folder_))
        starter.detach();
}

} // namespace net::details

namespace gui {

void launch_scandrel(const plant::plant_t& plant, plant::vertex_handle_t vertex)
{
    std::wstring folder = vfs::get_program_file_path(L"");
    if (!folder.empty() && folder.back() == L'/')
        folder.pop_back();
    // The starter is released at once; the detached probe keeps running.
    const std::unique_ptr<process_starter_t> starter = make_process_starter();
    net::details::launch_scandrel(plant, vertex, folder, *starter);
}

void launch_scandrel_for_node(const plant::plant_t& plant, std::uint32_t vertex_id)
{
    if (const plant::vertex_handle_t vertex = plant.find_vertex(vertex_id))
        launch_scandrel(plant, vertex);
}

} // namespace gui

namespace net {

void install_probe_launcher()
{
    run_services().launch_sip_call = [](doc::document_t& document, std::uint32_t node_id) {
        gui::launch_scandrel_for_node(document.plant_, node_id);
    };
}

} // namespace net
