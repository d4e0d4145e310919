// The hooks the program declares, as the running program installs them at start-up, and
// the devices view's context menus over them: an entry whose service belongs to a later
// layer shows disabled until that layer installs its hook, and the hook's installation alone
// binds it.
#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/modalhook.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "modular/modular_panels.hpp"
#include "aspects/keypad_page.hpp"
#include "callserver/server_database.hpp"
#include "core/root_node.hpp"
#include "core/tree_walker.hpp"
#include "customisation/resource_archive.hpp"
#include "devtypes/aspect_base.hpp"
#include "devtypes/buildwizards.hpp"
#include "devtypes/template_page.hpp"
#include "diagnostics/trace_view_model.hpp"
#include "firmware/firmware_update.hpp"
#include "link/http_client.hpp"
#include "panel_catalogue/button_grid.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "views/set_globally.hpp"
#include "views/unit_links.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/document_upgrade.hpp"
#include "core/node_services.hpp"
#include "core/plant.hpp"
#include "core/plant_types.hpp"
#include "core/transaction.hpp"
#include "core/view.hpp"
#include "gui/menus.hpp"
#include "ip/ip_dialogs.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_types.hpp"
#include "ip/ip_plant_backup.hpp"
#include "core/build_wizard_fwd.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/io_module_programs.hpp"
#include "devtypes/node_gsm.hpp"
#include "discovery/discovery_dialog.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panel_catalogue/panel_menus.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panels/resource_packages.hpp"
#include "panels/root_updates.hpp"
#include "panels/translation_node.hpp"
#include "programming/password_check.hpp"
#include "programming/program_commands.hpp"
#include "shell/main_window.hpp"
#include "support/restore.hpp"
#include "views/device_menu.hpp"
#include "views/devices_view.hpp"
#include "main_window_fixture.hpp"
#include "wx_test_support.hpp"
#include "hook_tables.hpp"

namespace {

using hook_tables::hook_row_t;
using hook_tables::registry_row_t;
using hook_tables::table_row_t;

template <class F>
bool installed(const F& hook)
{
    return static_cast<bool>(hook);
}

#define LZ_TABLE(space, accessor) table_row_t{#accessor, [] { return hook_tables::installed_members(space::accessor()); }}
#define LZ_HOOK(space, accessor) hook_row_t{#accessor, [] { return installed(space::accessor()); }}
#define LZ_REGISTRY(space, accessor) \
    registry_row_t \
    { \
#accessor, [] { return hook_tables::registry_state(space::accessor()); } \
    }

// Every hook table of the program as the running program has it. The hook test compares this
// list with the tables the headers declare: a table left out here fails it.
std::vector<table_row_t> program_tables()
{
    return {
        LZ_TABLE(plant, node_services),
        LZ_TABLE(doc, view_services),
        LZ_TABLE(doc, family_services),
        LZ_TABLE(doc, document_file_services),
        LZ_TABLE(doc, document_services),
        LZ_TABLE(doc, upgrade_services),
        LZ_TABLE(net, run_services),
        LZ_TABLE(net::details, password_services),
        LZ_TABLE(net::details, trace_window_hooks),
        LZ_TABLE(doc, devices_view_services),
        LZ_TABLE(doc, devices_menu_services),
        LZ_TABLE(gui, sip_account_services),
        LZ_TABLE(plant, unit_link_services),
        LZ_TABLE(gui, wizard_services),
        LZ_TABLE(plant, template_services),
        LZ_TABLE(plant, panel_services),
        LZ_TABLE(plant, io_module_programs),
        LZ_TABLE(plant, catalogue_services),
        LZ_TABLE(plant, module_customization_services),
        LZ_TABLE(plant, keypad_page_services),
        LZ_TABLE(plant, panel_language_services),
        LZ_TABLE(plant, translation_page_services),
        LZ_TABLE(plant, discovery_services),
        LZ_TABLE(doc, ip_document_services),
        LZ_TABLE(gui, main_window_services),
        // A record per IP type key: the keys the IP catalogue installs.
        table_row_t{"ip_type_hooks", [] {
                        return std::vector<bool>{
                            installed(doc::ip_type_hooks(doc::typeinfo::server_sip).make_build_wizard),
                            installed(doc::ip_type_hooks(doc::typeinfo::user_ip).before_allocation)};
                    }},
    };
}

// Every free hook (a function returning a std::function by reference) of the program.
std::vector<hook_row_t> program_hooks()
{
    return {
        LZ_HOOK(plant, node_firmware_update),
        LZ_HOOK(plant, root_key_encryptor),
        LZ_HOOK(plant, root_key_decryptor),
        LZ_HOOK(plant, keyboard_model_hook),
        LZ_HOOK(plant, root_update_copy),
        LZ_HOOK(plant, sip_account_reservation),
        LZ_HOOK(gui, language_name_reader),
        LZ_HOOK(gui, language_names_preparer),
        LZ_HOOK(gui::details, grid_used_prefixes),
        LZ_HOOK(plant, preview_click_hook),
        LZ_HOOK(net, plant_backup_document_filter),
        LZ_HOOK(net, server_database_random_source),
        LZ_HOOK(net, http_port_seam),
        LZ_HOOK(net, firmware_capsa_sender),
        LZ_HOOK(gui::resource_archive, sensor_reader),
    };
}

// Every registry of entries by class of the program. The hook test compares this list with the
// registries the headers declare.
std::vector<registry_row_t> program_registries()
{
    return {
        LZ_REGISTRY(plant, node_pages),
        LZ_REGISTRY(plant, node_menus),
        LZ_REGISTRY(plant, pool_contributors),
        LZ_REGISTRY(gui, main_window_commands),
    };
}

// The hooks no part of the program installs: their documented fall-back is the behaviour, or
// they are seams only tests set.
const std::set<std::string>& fall_backs()
{
    static const std::set<std::string> names = {
        // A documented fall-back serves.
        "node_services.describe_vertex",
        "node_services.archive_progress",
        "document_services.has_identifier",
        "unit_link_services.optional_message",
        // Seams only tests set; empty, the system's own (configured language, package folders,
        // random numbers, ports).
        "panel_language_services.configured_language",
        "panel_language_services.offers",
        "server_database_random_source",
        "http_port_seam",
    };
    return names;
}

// Answers every modal dialog (the notes a new panel shows) with OK, unshown.
class answer_ok_t : public wxModalDialogHook {
public:
    answer_ok_t() { Register(); }
    ~answer_ok_t() override { Unregister(); }

protected:
    int Enter(wxDialog*) override { return wxID_OK; }
    void Exit(wxDialog*) override {}
};

using program_hooks_test = wxtest::main_window_test;

// The hook tables, free hooks and registries the headers declare, every member of each: each
// is installed by the program or a named fall-back, every registry holds classes, each with an
// entry, and the test reads every table and registry the code declares.
TEST_F(program_hooks_test, every_hook_of_every_table_is_installed_or_a_named_fall_back)
{
    const hook_tables::declared_t declared =
        hook_tables::read_declared(hook_tables::read_headers(std::filesystem::path(LZ_SOURCE_DIR) / "src/common"));
    ASSERT_FALSE(declared.tables.empty());
    for (const std::string& fault :
         hook_tables::hook_faults(declared, program_tables(), program_hooks(), fall_backs(), program_registries()))
        ADD_FAILURE() << fault;
    std::size_t members = 0;
    for (const hook_tables::declared_table_t& table : declared.tables)
        members += table.members.size();
    std::printf("[ hook ] %zu tables with %zu hooks, %zu free hooks, %zu registries\n", declared.tables.size(),
                members, declared.hooks.size(), declared.registries.size());
    for (const std::string& name : fall_backs())
        std::printf("[ hook ] no part of the program installs %s: its fall-back serves\n", name.c_str());
}

// A contributor to a panel's programming or a command of the main window that the start-up
// leaves out fails the check, by its id.
TEST_F(program_hooks_test, a_declared_contributor_or_command_the_program_does_not_register_fails_the_check)
{
    const hook_tables::declared_t declared =
        hook_tables::read_declared(hook_tables::read_headers(std::filesystem::path(LZ_SOURCE_DIR) / "src/common"));
    {
        lz::scoped_entry left_out(plant::pool_contributors(), plant::pool_contributor::event_rules, std::nullopt);
        EXPECT_EQ(hook_tables::hook_faults(declared, program_tables(), program_hooks(), fall_backs(), program_registries()),
                  (std::vector<std::string>{"pool_contributors() (panel_catalogue/pool_contributors.hpp): event_rules is "
                                            "declared but no part registers it"}));
    }
    {
        lz::scoped_entry left_out(gui::main_window_commands(), gui::window_command::injection, std::nullopt);
        EXPECT_EQ(hook_tables::hook_faults(declared, program_tables(), program_hooks(), fall_backs(), program_registries()),
                  (std::vector<std::string>{"main_window_commands() (shell/main_window.hpp): injection is declared but "
                                            "no part registers it"}));
    }
}

// ---- the context menus --------------------------------------------------------------------------

// The entries a later layer's hook binds: the label and whether it is still unbound.
struct later_entry_t {
    const wchar_t* label;
    bool unbound;
};
const later_entry_t later_entries[] = {
    {L"Check duplicated addresses", false}, {L"SIP Call...", false},    {L"Take the capsa", false},
    {L"Firmware version", false},           {L"Install vocal message", false},
    {L"Update language", false},            {L"Update Font", false},    {L"Update image", false},
};

bool is_later(const std::wstring& label)
{
    for (const later_entry_t& entry : later_entries)
        if (label == entry.label)
            return entry.unbound;
    return false;
}

// Every node the registered device types can add, added under the first vertex that takes
// it, over and over until nothing more is added (a bounded number of rounds).
void fill_with_every_type(doc::document_t& document)
{
    answer_ok_t notes;
    std::set<std::wstring> keys;
    for (int round = 0; round < 3; ++round) {
        for (const doc::device_type_entry_t& entry : doc::device_type_registry()) {
            doc::device_type_info_t* type = entry.factory_ ? entry.factory_() : nullptr;
            if (!type || (round > 0 && keys.count(entry.key_)))
                continue;
            std::unique_ptr<doc::dragndrop_handler_t> handler(type->make_dragndrop_handler(document));
            if (!handler)
                continue;
            std::vector<plant::vertex_handle_t> targets;
            plant::for_each_vertex(document.plant_, [&](plant::vertex_handle_t v) { targets.push_back(v); });
            for (plant::vertex_handle_t target : targets) {
                if (handler->accepts(target) == 0)
                    continue;
                std::unique_ptr<doc::build_wizard_t> wizard(type->make_build_wizard());
                if (!wizard)
                    break;
                try {
                    doc::transaction_t transaction(document);
                    handler->build_plain(*wizard, document, target);
                    keys.insert(entry.key_);
                } catch (const std::exception&) {
                    // A type that refuses this target is tried elsewhere in a later round.
                }
                break;
            }
        }
    }
}

struct walked_t {
    std::map<std::wstring, std::set<std::wstring>> disabled;  // label -> type keys
    std::map<std::wstring, std::set<std::wstring>> enabled;
    // The disabled entries, one per (label, type key, vertex id): of these only, the actions
    // are run (the same label may be bound already on other vertices of the type).
    std::set<std::tuple<std::wstring, std::wstring, std::uint32_t>> disabled_entries;
    std::set<std::tuple<std::wstring, std::wstring, std::uint32_t>> run_only;
    std::map<std::wstring, std::function<void()>> later_actions;
    std::size_t menus = 0;
};

void collect(gui::tree_t& tree, gui::tree_item_t* parent, std::vector<gui::tree_item_t*>& items)
{
    for (gui::tree_item_t* item = tree.get_first_child(parent); item; item = tree.get_next_sibling(item)) {
        items.push_back(item);
        collect(tree, item, items);
    }
}

// The context menu of every item of the plant tree, the tree opened all the way down.
void walk(doc::view_tree_t& view, walked_t& out)
{
    doc::document_t& document = view.document();
    gui::tree_t& tree = *view.plant_tree();
    for (gui::tree_item_t* top = tree.get_first_child(nullptr); top; top = tree.get_next_sibling(top))
        view.wrapper().refresh_item(top, 30);
    std::vector<gui::tree_item_t*> items;
    collect(tree, nullptr, items);
    for (gui::tree_item_t* item : items) {
        const plant::vertex_handle_t vertex = gui::find_item_value(item);
        if (!vertex || !document.plant_.contains(vertex))
            continue;
        const std::wstring key = doc::vertex_type_key(&document.plant_.data(vertex));
        ++out.menus;
        for (const doc::menu_entry_t& entry : view.context_menu(item)) {
            if (entry.is_separator())
                continue;
            (entry.enabled() ? out.enabled : out.disabled)[entry.label].insert(key);
            const auto triple = std::make_tuple(entry.label, key, document.plant_.get_vertex_id(vertex));
            if (!entry.enabled())
                out.disabled_entries.insert(triple);
            if (entry.action && out.run_only.count(triple))
                out.later_actions[entry.label + L" " + key] = entry.action;
        }
    }
}

// The plant of each plant type: its reference file where there is one (with its blocks and
// panels), else a new one; then every device type added where it fits.
std::vector<std::wstring> reference_plants()
{
    const std::string folder = std::string(LZ_SOURCE_DIR) + "/tests/data/plants/";
    std::vector<std::wstring> out;
    for (const char* name : {"gsm.quor-zefra", "gsm_panel.quor-zefra", "plim.quor-zefra", "plim_mb.quor-zefra",
                             "users.quor-zefra", "tarn.quor-tarn", "sp_tarn.quor-tarn"})
        out.push_back(from_utf8(folder + name));
    return out;
}

// Opens a reference plant. Some hold devices no view shows (loose ones, or of types a later
// layer registers): the notice naming them is the only message the open may give.
bool open_reference_plant(gui::window_t& window, const std::wstring& path)
{
    const bool opened = window.open_file(path);
    for (const wxtest::message_t& message : wxtest::messages())
        EXPECT_NE(message.text.find(L"They are kept, and saved as they are."), std::wstring::npos)
            << to_utf8(message.text);
    wxtest::clear_messages();
    return opened;
}

std::string narrow(const std::set<std::wstring>& keys)
{
    std::string text;
    for (const std::wstring& key : keys)
        text += (text.empty() ? "" : ", ") + to_utf8(key);
    return text;
}

// Every node the device types of every plant type add has a page in the node pages (its own
// class's or that of its nearest registered base), as each had before the pages were registered.
TEST_F(program_hooks_test, every_node_of_every_device_type_has_a_registered_page)
{
    std::set<std::string> classes;
    const auto& types = doc::document_types();
    for (std::size_t i = 0; i < types.size(); ++i) {
        window_->new_document(i, false);
        auto document = window_->get_document();
        ASSERT_NE(document, nullptr);
        fill_with_every_type(*document);
        plant::for_each_vertex(document->plant_, [&](plant::vertex_handle_t v) {
            auto* node = dynamic_cast<plant::node_named_t*>(&document->plant_.data(v));
            if (!node)
                return;
            classes.insert(hook_tables::class_name(typeid(*node)));
            EXPECT_NE(plant::node_pages().most_derived(typeid(*node)), nullptr)
                << hook_tables::class_name(typeid(*node)) << " (" << to_utf8(doc::vertex_type_key(node)) << ")";
        });
        document.reset();
        window_->set_document(nullptr);
    }
    EXPECT_GT(classes.size(), 40u);
    std::printf("[ pages ] %zu node classes\n", classes.size());
}

TEST_F(program_hooks_test, context_menus_of_every_device_type_show_later_entries_disabled_until_bound)
{
    walked_t walked;
    const auto& types = doc::document_types();
    const std::vector<std::wstring> files = reference_plants();
    for (std::size_t i = 0; i < types.size() + files.size(); ++i) {
        if (i < types.size())
            window_->new_document(i, false);
        else
            EXPECT_TRUE(open_reference_plant(*window_, files[i - types.size()])) << to_utf8(files[i - types.size()]);
        auto document = window_->get_document();
        ASSERT_NE(document, nullptr);
        fill_with_every_type(*document);
        auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
        ASSERT_NE(view, nullptr);
        const std::size_t before = walked.menus;
        walk(*view, walked);
        std::printf("[ walk ] %s: %zu vertices, %zu menus\n", to_utf8(document->get_system_title()).c_str(),
                    document->plant_.num_vertices(), walked.menus - before);
        view = nullptr;
        document.reset();
        window_->set_document(nullptr);
    }
    EXPECT_GT(walked.menus, 50u);
    // The toolkit menu shows them disabled: the GSM panel's menu as the popup gets it.
    {
        EXPECT_TRUE(window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/gsm_panel.quor-zefra")));
        auto document = window_->get_document();
        ASSERT_NE(document, nullptr);
        auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
        ASSERT_NE(view, nullptr);
        plant::vertex_handle_t panel = nullptr;
        plant::for_each_vertex(document->plant_, [&](plant::vertex_handle_t v) {
            if (doc::vertex_type_key(&document->plant_.data(v)) == L"plate-gsm")
                panel = v;
        });
        ASSERT_NE(panel, nullptr);
        std::unique_ptr<gui::menu_item_t> popup(window_->frame()->make_menu(std::wstring()));
        auto* native = dynamic_cast<wxMenu*>(popup.get());
        ASSERT_NE(native, nullptr);
        doc::fill_menu(*popup, view->context_menu(view->wrapper().reveal_item(panel)));
        std::map<std::wstring, bool> shown;
        for (wxMenuItem* item : native->GetMenuItems())
            if (!item->IsSeparator())
                shown[item->GetItemLabelText().ToStdWstring()] = item->IsEnabled();
        EXPECT_EQ(shown[L"Program device"], true);
        EXPECT_EQ(shown[L"Expand"], true);
        EXPECT_EQ(shown.count(L"Firmware update"), 1u);
        EXPECT_EQ(shown[L"Firmware update"], true); // the firmware layer's update, bound
        EXPECT_EQ(shown[L"Check duplicated addresses"], true);
        EXPECT_EQ(shown[L"Firmware version"], true); // the firmware layer's version dialog
        popup.reset();
        view = nullptr;
        document.reset();
        window_->set_document(nullptr);
    }
    // Every disabled entry waits for a later layer's hook; all the others act.
    for (const auto& [label, keys] : walked.disabled) {
        EXPECT_TRUE(is_later(label)) << to_utf8(label) << " is disabled on " << narrow(keys);
        std::printf("[ disabled ] %s on %s\n", to_utf8(label).c_str(), narrow(keys).c_str());
    }
    for (const auto& [label, keys] : walked.enabled)
        if (is_later(label))
            ADD_FAILURE() << to_utf8(label) << " is enabled without its hook on " << narrow(keys);
    // "SIP Call..." and "Take the capsa" need the IP plant types, which the IP layer registers.
    // Every "Firmware version" entry acts: the device, the modular and the Tarn readings.
    EXPECT_TRUE(walked.enabled.count(L"Firmware version"));
    EXPECT_FALSE(walked.disabled.count(L"Firmware version"));
    EXPECT_TRUE(wxtest::messages().empty());
}

// Walks the plants of every type and reference file.
template <class F>
void for_each_plant(gui::window_t& window, F&& function)
{
    const auto& types = doc::document_types();
    const std::vector<std::wstring> files = reference_plants();
    for (std::size_t i = 0; i < types.size() + files.size(); ++i) {
        if (i < types.size())
            window.new_document(i, false);
        else
            EXPECT_TRUE(open_reference_plant(window, files[i - types.size()]));
        auto document = window.get_document();
        ASSERT_NE(document, nullptr);
        fill_with_every_type(*document);
        auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
        ASSERT_NE(view, nullptr);
        function(*view);
        view = nullptr;
        document.reset();
        window.set_document(nullptr);
    }
}

TEST_F(program_hooks_test, installing_a_later_hook_alone_enables_and_binds_its_entries)
{
    // The entries disabled with the program's own hooks.
    walked_t before;
    for_each_plant(*window_, [&](doc::view_tree_t& view) { walk(view, before); });
    std::vector<std::string> calls;
    auto record = [&calls](const char* name) {
        return [&calls, name](doc::document_t&, std::uint32_t) { calls.push_back(name); };
    };
    test::restore_t dup(net::run_services().check_duplicated_addresses, [&calls](doc::document_t&) {
        calls.push_back("check");
        return true;
    });
    test::restore_t sip(net::run_services().launch_sip_call, record("sip"));
    test::restore_t capsa(net::run_services().send_resource_archive, record("capsa"));
    test::restore_t version(net::run_services().show_device_version, record("version"));
    test::restore_t modular(net::run_services().show_modular_version, record("modular"));
    test::restore_t update(plant::node_firmware_update(),
                           [&calls](doc::document_t&, plant::vertex_handle_t) { calls.push_back("update"); });
    test::restore_t windows(plant::module_customization_services(),
                            plant::module_customization_services_t{record("vocal"), record("language"), record("font"),
                                                                   record("image")});
    walked_t walked;
    walked.run_only = before.disabled_entries;
    for_each_plant(*window_, [&](doc::view_tree_t& view) {
        walk(view, walked);
        // Each entry that was disabled runs its hook now (once per label and type). A module
        // type's entry may be met below a panel that binds the Tarn reading instead: its
        // version dialog is answered at once.
        answer_ok_t dialogs;
        for (auto& [name, action] : walked.later_actions)
            action();
        walked.later_actions.clear();
    });
    for (const auto& [label, keys] : walked.disabled)
        ADD_FAILURE() << to_utf8(label) << " stays disabled on " << narrow(keys);
    const std::set<std::string> called(calls.begin(), calls.end());
    // Every later entry is bound by the program's own hooks now: none was left disabled.
    EXPECT_EQ(called, std::set<std::string>());
}

} // namespace
