#include "programming/program_commands.hpp"
#include "programming/factory_default.hpp"

#include <algorithm>
#include <cstdio>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/document_gsm.hpp"
#include "core/document_plim.hpp"
#include "core/document_tarn.hpp"
#include "core/graph_queries.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "shell/dialog_general.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"
#include "programming/plant_password.hpp"
#include "programming/programming_modes.hpp"
#include "programming/programming_options_dialog.hpp"

namespace net {

using details::vertex_t;

namespace {

bool is_one_of(const std::wstring& key, std::initializer_list<const wchar_t*> keys)
{
    return std::any_of(keys.begin(), keys.end(), [&](const wchar_t* k) { return key == k; });
}

// Nodes whose menu offers "Program subplant": areas, Plim and Tarn blocks, Ossel gateways
// and call servers.
bool offers_subplant(const std::wstring& key)
{
    return is_one_of(key, {L"area", L"block_plim", L"block_tarn", L"block_ossel", L"ossel-block-gw", L"server_sip",
                           L"brakka-loc", L"brakka-sip"});
}

std::wstring type_key_of(const doc::document_t& document, vertex_t vertex)
{
    if (!vertex || !document.plant_.contains(vertex))
        return std::wstring();
    return doc::vertex_type_key(document.plant_.get_vertex_data(vertex).get());
}

// A refusal is a message box for the user; an unattended run has no user to close one, so
// it goes to the error output instead.
void report(const std::wstring& text)
{
    if (!opt::test_prog.value.empty()) {
        std::fprintf(stderr, "%s\n", to_utf8(text).c_str());
        std::fflush(stderr);
        return;
    }
    msg_box_t(mb_ok_e) << text;
}

// The first two steps of every programming command: the views drop their open property
// editors, then the duplicated-address check.
bool prepare(doc::document_t& document)
{
    document.refresh_views(0);
    // A run without the check goes on: the check belongs to the call server's programming.
    return check_duplicated_addresses(document) != duplicate_check_e::duplicates_e;
}

bool run_default(doc::document_t& document, const details::programming_options_t& options,
                 const std::vector<details::gateway_job_t>& jobs)
{
    auto& run = run_services().run_default;
    if (!run)
        return false;
    run(document, gui::dialog_parent(), options, jobs);
    return true;
}

bool ask_options(details::programming_options_t& options)
{
    programming_options_dialog_t dialog(gui::dialog_parent());
    return dialog.ask(options);
}

} // namespace

// ---- the pieces of a run -------------------------------------------------------------------

namespace details {

programming_options_t default_options(program_command_e command)
{
    programming_options_t options;
    options.verify_ = 0;
    options.program_ = 1;
    options.ignore_errors_ = 1;
    options.skip_programmed_ = command == program_command_e::plant_e ? 1 : 0;
    options.program_ui_template_ = 0;
    return options;
}

bool starts_at_gateway(const std::wstring& type_key)
{
    return is_one_of(type_key, {L"block_ossel", L"ossel-block-gw", L"brakka-loc", L"plate_ip_a", L"plate_ip_av",
                                L"plate-modip-a", L"plate-modip-av", L"plate-kelvane"});
}

std::vector<gateway_job_t> make_plant_jobs(const vertex_list_t& gateways)
{
    std::vector<gateway_job_t> jobs;
    for (vertex_t gateway : gateways)
        jobs.push_back(gateway_job_t{gateway, {}, gateway});
    return jobs;
}

std::vector<gateway_job_t> make_node_jobs(const vertex_list_t& gateways, vertex_t node, bool subplant,
                                          const std::function<std::wstring(vertex_t)>& type_key)
{
    std::vector<gateway_job_t> jobs;
    if (gateways.empty())
        return jobs;
    if (!subplant) {
        jobs.push_back(gateway_job_t{gateways.front(), {node}, gateways.front()});
        return jobs;
    }
    for (vertex_t gateway : gateways) {
        const bool at_gateway = gateway && starts_at_gateway(type_key(gateway));
        jobs.push_back(gateway_job_t{gateway, {}, at_gateway ? gateway : node});
    }
    return jobs;
}

std::vector<gateway_job_t> collect_password_masters(doc::document_t& document, vertex_t node)
{
    std::vector<gateway_job_t> jobs;
    const plant::plant_t& plant = document.plant_;
    plant::for_each_vertex(plant, [&](vertex_t vertex) {
        if (node && vertex != node)
            return;
        auto data = plant.get_vertex_data(vertex);
        if (!data || !doc::type_has(doc::vertex_type_key(data.get()), doc::capability_e::plant_password_block) || data->get_identifier().empty())
            return;
        vertex_list_t gateways;
        if (document.collect_top_devices(vertex, gateways) == 0 || gateways.empty())
            return;
        const vertex_t gateway = gateways.front();
        auto job = std::find_if(jobs.begin(), jobs.end(), [&](const gateway_job_t& j) { return j.gateway_ == gateway; });
        if (job == jobs.end()) {
            jobs.push_back(gateway_job_t{gateway, {}, gateway});
            job = jobs.end() - 1;
        }
        job->nodes_.push_back(vertex);
    });
    return jobs;
}

} // namespace details

// ---- commands ------------------------------------------------------------------------------

run_services_t& run_services()
{
    static run_services_t services;
    return services;
}

duplicate_check_e check_duplicated_addresses(doc::document_t& document)
{
    auto& check = run_services().check_duplicated_addresses;
    if (!check)
        return duplicate_check_e::not_checked_e;
    return check(document) ? duplicate_check_e::no_duplicates_e : duplicate_check_e::duplicates_e;
}

// "No gateway to plant!" and why: what the IP layer finds missing (gateways and servers
// without their address), else, when the node hangs under a device on the root that is not a
// gateway, that device and why.
std::wstring no_gateway_text(doc::document_t& document, vertex_t node)
{
    std::wstring text = translate(L"No gateway to plant!");
    if (const std::wstring reason = run_services().explain_no_gateway(document, node); !reason.empty())
        return text + L" - " + reason;
    if (const vertex_t top = node ? details::top_device_of(document, node) : nullptr;
        top && details::physical_node(document, top))
        text += L" " + details::unreachable_text(document, top);
    return text;
}

bool program_plant(doc::document_t& document)
{
    if (!prepare(document))
        return false;
    details::vertex_list_t gateways;
    if (document.collect_top_devices(nullptr, gateways) == 0) {
        report(no_gateway_text(document, nullptr));
        return false;
    }
    std::vector<details::gateway_job_t> jobs = details::make_plant_jobs(gateways);
    // The devices no gateway reaches are the run's too: each is listed as not programmed,
    // with why (a job without gateway opens no session).
    for (vertex_t device : details::unreachable_top_devices(document, gateways))
        jobs.push_back(details::gateway_job_t{nullptr, {device}, device});
    details::programming_options_t options = details::default_options(details::program_command_e::plant_e);
    if (!ask_options(options))
        return false;
    return run_default(document, options, jobs);
}

bool program_node(doc::document_t& document, std::uint32_t node_id, bool subplant)
{
    if (!prepare(document))
        return false;
    details::programming_options_t options = details::default_options(details::program_command_e::node_e);
    // A node that is gone (or an id that names none) has nothing below it to program; the
    // whole plant is not programmed in its place.
    const vertex_t node = node_id != 0 ? document.plant_.find_vertex(node_id) : nullptr;
    if (!node)
        return false;
    details::vertex_list_t gateways;
    document.collect_top_devices(node, gateways);
    const std::vector<details::gateway_job_t> jobs = details::make_node_jobs(
        gateways, node, subplant, [&](vertex_t vertex) { return type_key_of(document, vertex); });
    // A node that no gateway reaches (the serial documents answer one null gateway) cannot be
    // programmed: a run would open no session and report success for nothing done.
    const bool reachable =
        std::any_of(jobs.begin(), jobs.end(), [](const details::gateway_job_t& job) { return job.gateway_; });
    if (!reachable) {
        report(no_gateway_text(document, node));
        return false;
    }
    if (subplant && !ask_options(options))
        return false;
    return run_default(document, options, jobs);
}

bool set_plant_password(doc::document_t& document, std::uint32_t node_id)
{
    const vertex_t node = node_id != 0 ? document.plant_.find_vertex(node_id) : nullptr;
    std::vector<details::gateway_job_t> jobs;
    // An id that names no node finds no master (not every master of the plant).
    if (node_id == 0 || node)
        jobs = details::collect_password_masters(document, node);
    if (jobs.empty()) {
        report(translate(L"No master object on plant, identifier missing?"));
        return false;
    }
    run_services_t& services = run_services();
    if (!services.run_set_password)
        return false;
    // The current plant password, then the new one (typed twice).
    if (!details::ask_plant_password(document, nullptr, false))
        return false;
    std::wstring new_password;
    if (!details::ask_device_password(new_password, translate(L"Insert new password"), true))
        return false;
    services.run_set_password(document, gui::dialog_parent(), new_password, jobs);
    return true;
}

// ---- menus ---------------------------------------------------------------------------------

void append_node_menu_entries(plant::node_named_t& node, plant::menu_level_e level, doc::document_t& document,
                              std::vector<plant::node_menu_item_t>& items, vertex_t vertex)
{
    // A physical device's menu is asked at its own level only; a plain named node (an
    // area) at the named level.
    if (level == plant::menu_level_e::plate_e || !vertex || !document.plant_.contains(vertex))
        return;
    const std::uint32_t id = document.plant_.get_vertex_id(vertex);
    const std::wstring key = type_key_of(document, vertex);
    doc::document_t* target = &document;
    const bool block = doc::type_has(key, doc::capability_e::plant_password_block);
    auto program_subplant = [&] {
        items.push_back(plant::node_menu_item_t{translate(L"Program subplant"),
                                                [target, id] { program_node(*target, id, true); }, L"arrowdn.png"});
    };
    // The blocks add their entries after those of every physical device (below).
    if (!block && offers_subplant(key))
        program_subplant();
    if (level != plant::menu_level_e::physical_e)
        return;
    // A handler that is not installed leaves its entry without an action.
    auto bound = [&document, id](const node_service_t& handler) { return bind_node_service(handler, document, id); };
    if (key != L"plate-kelvane")
        items.push_back(plant::node_menu_item_t{translate(L"Collect ID"), bound(run_services().collect_service_pin),
                                                L"label.png"});
    // A device not identified yet offers neither programming nor a version request.
    if (offers_program_device(node)) {
        items.push_back(plant::node_menu_item_t{translate(L"Program device"),
                                                [target, id] { program_node(*target, id, false); }, L"arrowdn.png"});
        const doc::device_type_info_t* type = node.get_device_type_info();
        if ((type && type->get_system_kind().test(doc::kind_plim_e)) ||
            is_one_of(key, {L"block_tarn", L"plate_tarn_a", L"plate_tarn_av"}))
            items.push_back(plant::node_menu_item_t{translate(L"Firmware version"),
                                                    bound(run_services().show_device_version), L"fwversion.png"});
    }
    if (!block)
        return;
    // A block: outside Ossel plants its password; "Program subplant" on a Plim block only in
    // an Ossel plant, on a Tarn block only where the plant also offers Plim blocks.
    const bool ossel = doc::document_offers_block_ossel(document);
    if (!ossel)
        items.push_back(plant::node_menu_item_t{translate(L"Set device password"),
                                                [target, id] { set_plant_password(*target, id); }, L"lock.png"});
    if (key == L"block_plim" ? ossel : doc::is_device_type_allowed(document, L"block_plim"))
        program_subplant();
}

std::function<void()> bind_node_service(const node_service_t& service, doc::document_t& document,
                                        std::uint32_t node_id)
{
    if (!service)
        return {};
    doc::document_t* target = &document;
    return [service, target, node_id] { service(*target, node_id); };
}

bool offers_program_device(const plant::node_named_t& node)
{
    return !node.get_identifier().empty() || node.get_type_name() == L"plate-gsm";
}

// ---- installation --------------------------------------------------------------------------

namespace details {

vertex_t top_device_of(const doc::document_t& document, vertex_t vertex)
{
    const plant::plant_t& plant = document.plant_;
    const vertex_t root = plant::find_root_node(plant);
    if (!vertex || !root || vertex == root || !plant.contains(vertex))
        return nullptr;
    // A damaged plant whose tree edges form a cycle ends the walk after as many steps as
    // there are vertices.
    for (std::size_t steps = 0; steps <= plant.num_vertices(); ++steps) {
        const vertex_t parent = plant::find_parent_node(plant, vertex, plant::tree_categories());
        if (!parent)
            return nullptr;
        if (parent == root)
            return vertex;
        vertex = parent;
    }
    return nullptr;
}

vertex_list_t unreachable_top_devices(doc::document_t& document, const vertex_list_t& gateways)
{
    vertex_list_t out;
    const bool serial = dynamic_cast<doc::document_plim_base_t*>(&document) != nullptr ||
                        dynamic_cast<doc::document_tarn_base_t*>(&document) != nullptr ||
                        dynamic_cast<doc::document_gsm_base_t*>(&document) != nullptr;
    const vertex_t root = plant::find_root_node(document.plant_);
    if (!serial || !root)
        return out;
    for (vertex_t child : plant::get_child_nodes(document.plant_, root, plant::tree_categories()))
        if (physical_node(document, child) && std::find(gateways.begin(), gateways.end(), child) == gateways.end() &&
            std::find(out.begin(), out.end(), child) == out.end())
            out.push_back(child);
    return out;
}

std::wstring unreachable_text(const doc::document_t& document, vertex_t vertex)
{
    const auto* node = physical_node(document, vertex);
    const std::wstring name = node ? node->get_name() : std::wstring();
    if (node && node->get_identifier().empty())
        return name + L": " + translate(L"no identifier - collect it or type it on its page");
    return name + L": " + translate(L"no gateway reaches it");
}

vertex_t find_node_by_name(const plant::plant_t& plant, const std::wstring& name)
{
    vertex_t found = nullptr;
    plant::for_each_vertex(plant, [&](vertex_t vertex) {
        auto* node = dynamic_cast<const plant::node_named_t*>(plant.get_vertex_data(vertex).get());
        if (!found && node && node->name_ == name)
            found = vertex;
    });
    return found;
}

} // namespace details

void install_programming_commands()
{
    install_program_dialog();
    install_factory_default();

    gui::main_window_commands().add(gui::window_command::program, [](const gui::window_command_context_t& context) {
        if (context.document)
            program_plant(*context.document);
    });
    gui::main_window_services_t& services = gui::main_window_services();
    // "test-prog": the node named on the command line, programmed as one device. A run that
    // cannot start ends the program with a failure code; one that started ends it from the
    // program dialog with the run's result.
    services.find_node_by_name = [](doc::document_t& document, const std::wstring& name) -> std::uint32_t {
        const vertex_t vertex = details::find_node_by_name(document.plant_, name);
        return vertex ? document.plant_.get_vertex_id(vertex) : 0;
    };
    services.program_node = [](gui::document_ptr_t document, std::uint32_t id) {
        // The run's end asks the program to end from inside the dialog's event loop: the
        // main window closes once the dialog is gone.
        gui::exit_hold_t hold;
        if (!document || !program_node(*document, id, false))
            gui::exit_application(1);
    };

    // The entries of every node's menu, before those of its device class.
    plant::node_menus().add<plant::node_named_t>(&append_node_menu_entries);
}

} // namespace net
