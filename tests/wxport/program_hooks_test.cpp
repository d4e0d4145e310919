// The hooks the program declares, as the running program installs them at start-up, and
// the devices view's context menus over them: an entry whose service belongs to a later
// part of the program shows disabled until that part installs its hook, and the hook's
// installation alone binds it.
#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/modalhook.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "aspects/modular_panels.hpp"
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
#include "ip/plant_backup.hpp"
#include "core/build_wizard_fwd.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/io_module_programs.hpp"
#include "devtypes/node_gsm.hpp"
#include "discovery/discovery_dialog.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/panel_menus.hpp"
#include "panels/ip_panels.hpp"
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

namespace {

template <class F>
bool installed(const F& hook)
{
    return static_cast<bool>(hook);
}

// One hook of the program: its name, whether it is installed now, and the step of the
// program that installs it (0: installed by the program as it stands; -1: no layer installs
// it, its documented fall-back is the behaviour).
struct hook_row_t {
    const char* name;
    std::function<bool()> is_installed;
    int step;
};

#define LZ_HOOK(expr, step) hook_row_t{#expr, [] { return installed(expr); }, step}

// Every service hook the program declares and the step that fills it. When a step lands, its
// rows become 0; with the last step (28) every row is 0.
std::vector<hook_row_t> program_hooks()
{
    return {
        // core
        LZ_HOOK(plant::node_services().property_dialog, 0),
        LZ_HOOK(plant::node_services().template_dialog, 0),
        LZ_HOOK(plant::node_services().context_menu, 0),
        LZ_HOOK(plant::node_services().sip_username, 0),
        LZ_HOOK(plant::node_services().session_sequence, 0),
        LZ_HOOK(plant::node_services().describe_vertex, -1),
        LZ_HOOK(plant::node_services().archive_progress, -1),
        LZ_HOOK(plant::node_services().call_keys_of_linked_plates, 0),
        LZ_HOOK(doc::view_services().make_tree_view, 0),
        LZ_HOOK(doc::view_services().make_users_view, 0),
        LZ_HOOK(doc::view_services().status_message, 0),
        LZ_HOOK(doc::family_services().configured_port, 0),
        LZ_HOOK(doc::family_services().make_device_protocol, 0),
        LZ_HOOK(doc::family_services().rebuild_gsm_plant, 0),
        LZ_HOOK(doc::family_services().read_plant_backup, 0),
        LZ_HOOK(doc::family_services().text_documents_enabled, 0),
        LZ_HOOK(doc::document_file_services().upgrade_root, 0),
        LZ_HOOK(doc::document_file_services().prepare_loaded, 0),
        LZ_HOOK(doc::document_file_services().choose_file, 0),
        LZ_HOOK(doc::upgrade_services().number_pad_levels, 0),
        LZ_HOOK(doc::upgrade_services().link_porter_areas, 0),
        LZ_HOOK(plant::node_firmware_update(), 0),
        // programming
        LZ_HOOK(net::run_services().run_default, 0),
        LZ_HOOK(net::run_services().run_set_password, 0),
        LZ_HOOK(net::run_services().check_duplicated_addresses, 0),
        LZ_HOOK(net::run_services().collect_service_pin, 0),
        LZ_HOOK(net::run_services().show_device_version, 0),
        LZ_HOOK(net::run_services().show_modular_version, 0),
        LZ_HOOK(net::run_services().launch_sip_call, 0),
        LZ_HOOK(net::run_services().send_resource_archive, 0),
        LZ_HOOK(net::run_services().explain_no_gateway, 0),
        LZ_HOOK(net::details::password_services().check, 0),
        LZ_HOOK(net::details::password_services().ask, 0),
        // views
        LZ_HOOK(doc::devices_view_services().set_plant_password, 0),
        LZ_HOOK(doc::devices_view_services().collect_logs, 0),
        LZ_HOOK(doc::devices_view_services().rinse, 0),
        LZ_HOOK(doc::devices_view_services().close_discovery, 0),
        LZ_HOOK(doc::devices_menu_services().set_find_mode_status, 0),
        LZ_HOOK(doc::devices_menu_services().set_globally, 0),
        LZ_HOOK(doc::devices_menu_services().checked_addresses_text, 0),
        // panel catalogue
        LZ_HOOK(plant::catalogue_services().add_access_code_packets, 0),
        LZ_HOOK(plant::catalogue_services().write_access_codes_tarn, 0),
        LZ_HOOK(plant::catalogue_services().program_display_modules, 0),
        LZ_HOOK(plant::catalogue_services().make_osd_text_image, 0),
        LZ_HOOK(plant::catalogue_services().check_duplicated_addresses, 0),
        LZ_HOOK(plant::catalogue_services().is_call_server, 0),
        LZ_HOOK(plant::catalogue_services().call_server_address, 0),
        LZ_HOOK(plant::catalogue_services().write_server_database, 0),
        LZ_HOOK(plant::catalogue_services().add_aux_table_packets, 0),
        LZ_HOOK(plant::catalogue_services().add_io_module_packets, 0),
        LZ_HOOK(plant::catalogue_services().add_event_rule_packets, 0),
        // I/O modules
        LZ_HOOK(plant::io_module_programs().program_tsn08, 0),
        LZ_HOOK(plant::io_module_programs().program_gresk3, 0),
        LZ_HOOK(plant::io_module_programs().read_gresk3, 0),
        // IP devices
        LZ_HOOK(net::plant_backup_document_filter(), 0),
        LZ_HOOK(plant::preview_click_hook(), 0),
        LZ_HOOK(doc::ip_document_services().restore_plant, 0),
        LZ_HOOK(doc::ip_document_services().connect, 0),
        LZ_HOOK(doc::ip_type_hooks(doc::typeinfo::server_sip).make_build_wizard, 0),
        LZ_HOOK(doc::ip_type_hooks(doc::typeinfo::user_ip).before_allocation, 0),
        // panels (root updates)
        LZ_HOOK(plant::root_update_copy(), 0),
        // modular panels
        LZ_HOOK(plant::modular_program_services().program, 0),
        LZ_HOOK(plant::module_customization_services().vocal_message, 0),
        LZ_HOOK(plant::module_customization_services().language_audio, 0),
        LZ_HOOK(plant::module_customization_services().font, 0),
        LZ_HOOK(plant::module_customization_services().image, 0),
        // panels
        LZ_HOOK(plant::translation_page_services().make_dialog, 0),
        LZ_HOOK(plant::sip_account_reservation(), 0),
        LZ_HOOK(gui::language_name_reader(), 0),
        // main window
        LZ_HOOK(gui::main_window_services().configure, 0),
        LZ_HOOK(gui::main_window_services().program_plant, 0),
        LZ_HOOK(gui::main_window_services().export_phone_book, 0),
        LZ_HOOK(gui::main_window_services().open_trace_window, 0),
        LZ_HOOK(gui::main_window_services().close_trace_window, 0),
        LZ_HOOK(gui::main_window_services().discovery, 0),
        // discovery window
        LZ_HOOK(plant::discovery_services().install_graphics, 0),
        LZ_HOOK(gui::main_window_services().launch_designer, 0),
        LZ_HOOK(gui::main_window_services().firmware_update, 0),
        LZ_HOOK(gui::main_window_services().modular_version, 0),
        LZ_HOOK(gui::main_window_services().corvane_sensor_data, 0),
        LZ_HOOK(gui::main_window_services().corvane_version, 0),
        LZ_HOOK(gui::main_window_services().injection, 0),
        LZ_HOOK(gui::main_window_services().check_addresses, 0),
        LZ_HOOK(gui::main_window_services().address_reports, 0),
        LZ_HOOK(gui::main_window_services().address_tree, 0),
        LZ_HOOK(gui::main_window_services().remove_orphans, 0),
        LZ_HOOK(gui::main_window_services().about, 0),
        LZ_HOOK(gui::main_window_services().help, 0),
        LZ_HOOK(gui::main_window_services().run_log_collection, 0),
        LZ_HOOK(gui::main_window_services().update_device_from_command_line, 0),
        LZ_HOOK(gui::main_window_services().find_node_by_name, 0),
        LZ_HOOK(gui::main_window_services().program_node, 0),
        LZ_HOOK(gui::main_window_services().disable_command, 0),
    };
}

// The layer (src/common/<layer>) that a step adds.
const char* layer_of_step(int step)
{
    static const char* const layers[] = {"modular", "blocks", "receivers", "io", "ip",
                                         "ip_catalogue", "callserver", "firmware", "customisation"};
    return step >= 20 && step <= 28 ? layers[step - 20] : "?";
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

TEST_F(program_hooks_test, every_hook_is_installed_or_named_with_the_step_that_fills_it)
{
    std::map<int, std::vector<std::string>> missing;
    for (const hook_row_t& row : program_hooks()) {
        const bool is = row.is_installed();
        // A fall-back row is the program's choice; a test may have set the hook meanwhile.
        if (row.step >= 0) {
            EXPECT_EQ(is, row.step == 0) << row.name << (is ? " is installed: its row says step " : " is not installed")
                                     << (is ? std::to_string(row.step) : std::string());
        }
        EXPECT_TRUE(row.step <= 0 || (row.step >= 20 && row.step <= 28)) << row.name;
        if (!is)
            missing[row.step].push_back(row.name);
    }
    for (const auto& [step, names] : missing)
        for (const std::string& name : names)
            if (step < 0)
                std::printf("[ hook ] no layer installs %s: its fall-back serves\n", name.c_str());
            else
                std::printf("[ hook ] step %d (%s) installs %s\n", step, layer_of_step(step), name.c_str());
}

// ---- the context menus --------------------------------------------------------------------------

// The entries of a later step: the label and the step whose hook binds it (0: bound now).
struct later_entry_t {
    const wchar_t* label;
    int step;
};
const later_entry_t later_entries[] = {
    {L"Check duplicated addresses", 0},  {L"SIP Call...", 0},     {L"Take the capsa", 0},
    {L"Firmware version", 0},            {L"Install vocal message", 0},
    {L"Update language", 0},             {L"Update Font", 0},         {L"Update image", 0},
};

bool is_later(const std::wstring& label)
{
    for (const later_entry_t& entry : later_entries)
        if (label == entry.label)
            return entry.step > 0;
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
// step registers): the notice naming them is the only message the open may give.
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
    // Every disabled entry is a later step's; the entries of this step all act.
    for (const auto& [label, keys] : walked.disabled) {
        EXPECT_TRUE(is_later(label)) << to_utf8(label) << " is disabled on " << narrow(keys);
        std::printf("[ disabled ] %s on %s\n", to_utf8(label).c_str(), narrow(keys).c_str());
    }
    for (const auto& [label, keys] : walked.enabled)
        if (is_later(label))
            ADD_FAILURE() << to_utf8(label) << " is enabled without its step on " << narrow(keys);
    // "SIP Call..." and "Take the capsa" need the IP plant types, which come with step 24.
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
