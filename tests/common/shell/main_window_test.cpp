// The main window without a display: its menus, tools, status bar, accelerators and
// placement, the entries of missing subsystems, posting to the GUI thread, the exit code and
// the reporter of exceptions escaping a command.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "core/nodes.hpp"

#include "core/commands.hpp"
#include "core/plant_types.hpp"
#include "gui/dispatch.hpp"
#include "main_window_fixture.hpp"
#include "support/restore.hpp"

namespace {

using shell_test::main_window_fixture;

std::vector<std::wstring> plant_type_titles()
{
    std::vector<std::wstring> titles;
    for (const auto& type : doc::document_types())
        titles.push_back(type.title);
    return titles;
}

TEST_F(main_window_fixture, builds_the_menu_tree_in_order)
{
    start();
    ASSERT_NE(frame_->menu_bar, nullptr);
    EXPECT_EQ(frame_->menu_bar->titles(), (std::vector<std::wstring>{L"File", L"Edit", L"Device", L"Help"}));

    auto* file = frame_->menu_bar->menu(L"File");
    EXPECT_EQ(file->labels(), (std::vector<std::wstring>{L"New", L"Reload from", L"Open\tCtrl+O", L"Save\tCtrl+S",
                                                          L"Save as", L"Recent", L"Exit\tCtrl+Q"}));
    // "New": every registered plant type in registration order, with its icon.
    EXPECT_EQ(file->submenu(L"New")->labels(), plant_type_titles());
    EXPECT_EQ(file->submenu(L"New")->items().front().image, L"icon_1zefra");
    // "Reload from": the types with a reload title, shown by that title and picture.
    std::vector<std::wstring> reload;
    for (const auto& type : doc::document_types())
        if (type.subtitle)
            reload.push_back(type.subtitle);
    EXPECT_EQ(file->submenu(L"Reload from")->labels(), reload);

    EXPECT_TRUE(frame_->menu_bar->menu(L"Edit")->items().empty());
    auto* device = frame_->menu_bar->menu(L"Device");
    EXPECT_EQ(device->labels(), (std::vector<std::wstring>{L"Configure", L"Program", L"Phone book", L"Diagnostic",
                                                            L"Discovery", L"Advanced"}));
    EXPECT_EQ(device->submenu(L"Advanced")->labels(),
              (std::vector<std::wstring>{L"FW update", L"Modular FW version", L" Corvane Sensor data",
                                         L" Corvane version", L"Injection"}));
    EXPECT_EQ(frame_->menu_bar->menu(L"Help")->labels(), (std::vector<std::wstring>{L"About", L"Hints useful"}));
}

// The layers register their commands in the start-up list's order; the menus keep the order the
// window declares, whatever the order of registration, and each entry runs its own command.
TEST_F(main_window_fixture, the_commands_keep_the_declared_order_of_the_menus_whatever_the_order_of_registration)
{
    test::restore_t level(opt::debug_level.value, 1);
    gui::window_commands_t& commands = gui::main_window_commands();
    commands.clear();
    std::vector<std::string> ran;
    std::vector<std::string> ids;
    for (const auto& row : commands.rows())
        ids.insert(ids.begin(), row.id); // the last first
    for (const std::string& id : ids)
        commands.add(id, [&ran, id](const gui::window_command_context_t&) { ran.push_back(id); });
    start();
    window_->new_document(0, false);
    EXPECT_EQ(frame_->menu_bar->menu(L"Device")->labels(), (std::vector<std::wstring>{L"Configure", L"Program",
                                                                                      L"Phone book", L"Diagnostic",
                                                                                      L"Discovery", L"Advanced"}));
    const std::vector<std::wstring> advanced = {L"FW update", L"Modular FW version", L" Corvane Sensor data",
                                                L" Corvane version", L"Injection"};
    EXPECT_EQ(frame_->menu_bar->menu(L"Device")->submenu(L"Advanced")->labels(), advanced);
    EXPECT_EQ(frame_->menu_bar->menu(L"Help")->labels(), (std::vector<std::wstring>{L"About", L"Hints useful"}));
    for (const wchar_t* label : {L"Configure", L"Program", L"Phone book", L"Diagnostic", L"Discovery"})
        EXPECT_TRUE(pick(L"Device", label)) << to_utf8(label);
    for (const std::wstring& label : advanced)
        EXPECT_TRUE(pick(L"Advanced", label)) << to_utf8(label);
    for (const wchar_t* label : {L"About", L"Hints useful"})
        EXPECT_TRUE(pick(L"Help", label)) << to_utf8(label);
    EXPECT_EQ(ran, (std::vector<std::string>{"configure", "program", "phone_book", "diagnostic", "discovery",
                                             "firmware_update", "modular_version", "corvane_sensor_data",
                                             "corvane_version", "injection", "about", "help"}));
}

TEST_F(main_window_fixture, entries_of_missing_subsystems_are_present_and_disabled)
{
    gui::main_window_services() = gui::main_window_services_t{};
    gui::main_window_commands().clear();
    bool configured = false;
    gui::main_window_commands().add(gui::window_command::configure, [&](const gui::window_command_context_t& context) {
        configured = context.frame == frame_;
    });
    start();
    EXPECT_TRUE(window_->find_entry(L"Device", L"Configure")->enabled);
    for (const wchar_t* label : {L"Program", L"Phone book", L"Diagnostic", L"Discovery"})
        EXPECT_FALSE(window_->find_entry(L"Device", label)->enabled) << label;
    EXPECT_FALSE(window_->find_entry(L"Advanced", L"Injection")->enabled);
    // A disabled entry does nothing when its id arrives anyway.
    EXPECT_TRUE(pick(L"Device", L"Program"));
    EXPECT_TRUE(pick(L"Device", L"Configure"));
    EXPECT_TRUE(configured);
}

TEST_F(main_window_fixture, panelsmith_entry_and_tool_exist_only_with_the_switch)
{
    opt::enable_panelsmith.value = false;
    start();
    EXPECT_EQ(window_->find_entry(L"Device", L"Panelsmith"), nullptr);
    for (const auto& tool : frame_->tool_bar->tools)
        EXPECT_NE(tool.label, L"Panelsmith");
    window_.reset();

    opt::enable_panelsmith.value = true;
    start();
    const auto* entry = window_->find_entry(L"Device", L"Panelsmith");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->image, L"discover.png");
    EXPECT_EQ(frame_->tool_bar->tools.back().label, L"Panelsmith");
    EXPECT_EQ(frame_->tool_bar->tools.back().id, entry->id);
}

TEST_F(main_window_fixture, tools_status_bar_accelerators_and_placement)
{
    start();
    const auto& tools = frame_->tool_bar->tools;
    ASSERT_EQ(tools.size(), 8u);
    EXPECT_EQ(tools[0].label, L"Open");
    EXPECT_EQ(tools[0].id, window_->open_id());
    EXPECT_EQ(tools[1].id, window_->save_id());
    EXPECT_EQ(tools[2].id, 0);  // separator
    EXPECT_EQ(tools[4].tooltip, L"Programs a device");
    EXPECT_EQ(frame_->tool_bar->realized, 1);

    EXPECT_EQ(frame_->status_bar->widths, (std::vector<int>{120, -1, 100}));
    const geo::rect_t<int> rect = frame_->rect();
    EXPECT_EQ(rect.x, 10);
    EXPECT_EQ(rect.y, 10);
    EXPECT_EQ(rect.width, 640);
    EXPECT_EQ(rect.height, 480);

    const auto& keys = frame_->accelerator->entries;
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].key, 'O');
    EXPECT_EQ(keys[0].id, window_->open_id());
    EXPECT_EQ(keys[1].key, 'S');
    EXPECT_EQ(keys[1].id, window_->save_id());
    EXPECT_EQ(keys[2].key, 'Q');
    EXPECT_EQ(keys[2].id, window_->exit_id());
    for (const auto& key : keys)
        EXPECT_EQ(key.modifier, 2);
    EXPECT_EQ(frame_->accelerator->applied, 1);
}

TEST_F(main_window_fixture, posted_calls_run_in_order_on_the_gui_thread_and_are_lost_without_a_window)
{
    std::vector<int> order;
    gui::post_to_main_window([&] { order.push_back(0); });  // no window yet: dropped
    start();
    std::thread worker([&] {
        for (int i = 1; i <= 3; ++i)
            gui::post_to_main_window([&order, i] { order.push_back(i); });
    });
    worker.join();
    env_->pump_until([&] { return order.size() == 3; });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    gui::post_status_message(L"Connected", 0);
    env_->pump();
    EXPECT_EQ(frame_->status_bar->texts[0], L"Connected");
}

TEST_F(main_window_fixture, exit_code_is_kept_without_a_window)
{
    gui::exit_application(3);
    EXPECT_EQ(gui::get_exit_code(), 3);
}

TEST_F(main_window_fixture, exit_application_closes_the_main_window_with_the_code)
{
    start();
    gui::exit_application(1);
    env_->pump_until([&] { return frame_->is_closed(); });
    EXPECT_TRUE(frame_->is_closed());
    EXPECT_EQ(gui::get_exit_code(), 1);
}

TEST_F(main_window_fixture, exit_waits_for_the_work_that_holds_it)
{
    start();
    {
        gui::exit_hold_t outer;
        {
            gui::exit_hold_t inner;
            gui::exit_application(3);
            env_->pump();
            EXPECT_FALSE(frame_->is_closed());
        }
        env_->pump();
        EXPECT_FALSE(frame_->is_closed()) << "one hold is still there";
    }
    env_->pump_until([&] { return frame_->is_closed(); });
    EXPECT_TRUE(frame_->is_closed());
    EXPECT_EQ(gui::get_exit_code(), 3);
}

TEST_F(main_window_fixture, corvane_sensor_data_without_a_plant_asks_for_one)
{
    int runs = 0;
    gui::main_window_commands().add(gui::window_command::corvane_sensor_data,
                                    [&](const gui::window_command_context_t&) { ++runs; });
    start();
    ASSERT_TRUE(window_->find_entry(L"Advanced", L" Corvane Sensor data")->enabled);
    pick(L"Advanced", L" Corvane Sensor data");
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(message_texts(), (std::vector<std::wstring>{L"You need to open a document to do this."}));
}

// At build level 2 the Advanced submenu holds its five entries in this order, at every debug
// level (the address tools are the devices view's, in its context menu).
TEST_F(main_window_fixture, the_advanced_menu_holds_its_five_entries_in_order)
{
    ASSERT_EQ(gui::get_build_level(), 2);
    for (const int debug_level : {0, 1}) {
        SCOPED_TRACE(debug_level);
        test::restore_t level(opt::debug_level.value, debug_level);
        start();
        const auto* device = frame_->menu_bar->menu(L"Device");
        ASSERT_NE(device, nullptr);
        const auto* advanced = device->submenu(L"Advanced");
        ASSERT_NE(advanced, nullptr);
        std::vector<std::wstring> labels;
        std::vector<std::wstring> images;
        for (const auto& item : advanced->items()) {
            labels.push_back(item.label);
            images.push_back(item.image);
        }
        EXPECT_EQ(labels, (std::vector<std::wstring>{L"FW update", L"Modular FW version", L" Corvane Sensor data",
                                                     L" Corvane version", L"Injection"}));
        EXPECT_EQ(images, (std::vector<std::wstring>{L"firmware.png", L"fwversion.png", L"capsa.png", L"fwversion.png",
                                                     L"injection.png"}));
        window_.reset();
    }
}

TEST_F(main_window_fixture, a_document_error_in_a_command_rolls_back_the_open_transaction)
{
    gui::install_exception_reporter();
    start();
    window_->new_document(0, false);
    auto document = window_->get_document();
    ASSERT_TRUE(document);
    const std::size_t vertices = document->plant_.num_vertices();
    document->add_vertex(boost::shared_ptr<plant::vertex_data_t>(new plant::pad_t(plant::category_t(3), 1)));
    ASSERT_TRUE(document->has_open_transaction());

    gui::invoke_callback([] { throw doc::document_exception_simple_t(std::string("Insert a valid number")); });
    EXPECT_FALSE(document->has_open_transaction());
    EXPECT_EQ(document->plant_.num_vertices(), vertices);
    EXPECT_EQ(message_texts(), (std::vector<std::wstring>{L"Insert a valid number"}));
}

TEST_F(main_window_fixture, an_exception_during_an_unattended_programming_run_ends_with_failure)
{
    gui::install_exception_reporter();
    opt::test_prog.value = L"Panel";
    start();
    gui::invoke_callback([] { throw std::runtime_error("No reply"); });
    env_->pump_until([&] { return frame_->is_closed(); });
    EXPECT_TRUE(frame_->is_closed());
    EXPECT_EQ(gui::get_exit_code(), 1);
    EXPECT_TRUE(message_texts().empty());  // no one is there to answer a box

    // The event loop's own handler: the same rule.
    gui::set_exit_code(0);
    EXPECT_EQ(gui::exit_code_after_exception(), 1);
    opt::test_prog.value.clear();
    EXPECT_EQ(gui::exit_code_after_exception(), 0);
    EXPECT_EQ(gui::unexpected_exception_text(std::make_exception_ptr(std::runtime_error("boom"))),
              L"Unexpected exception has occurred: boom, the program will terminate.");
    EXPECT_EQ(gui::unexpected_exception_text(std::make_exception_ptr(42)),
              L"Unexpected exception has occurred: unknown error., the program will terminate.");
}

TEST_F(main_window_fixture, unattended_runs_start_from_the_event_loop_with_the_opened_plant)
{
    // A plant file to name on the command line.
    const std::wstring path = temp_path("unattended.quor-zefra");
    start();
    window_->new_document(0, false);
    ASSERT_TRUE(window_->get_document()->save_as(path));
    window_.reset();

    // "collect-logs": the collector runs for the opened plant, then the program ends with the
    // code it gives (1: the collection did not finish).
    gui::document_ptr_t collected;
    gui::main_window_services().run_log_collection = [&](gui::document_ptr_t d) {
        collected = d;
        return 1;
    };
    const int saved_collect = opt::collect_logs.value;
    opt::collect_logs.value = 1;
    gui::set_exit_code(5);
    start(path);
    opt::collect_logs.value = saved_collect;
    env_->pump_until([&] { return frame_->is_closed(); });
    ASSERT_TRUE(collected);
    EXPECT_EQ(collected->file_, path);
    EXPECT_TRUE(frame_->is_closed());
    EXPECT_EQ(gui::get_exit_code(), 1);
    window_.reset();

    // "test-prog": the named node is programmed from the event loop; its end sets the code.
    std::wstring asked;
    std::vector<std::uint32_t> programmed;
    gui::main_window_services().find_node_by_name = [&](doc::document_t&, const std::wstring& name) {
        asked = name;
        return std::uint32_t(7);
    };
    gui::main_window_services().program_node = [&](gui::document_ptr_t, std::uint32_t id) {
        programmed.push_back(id);
        gui::exit_application(1);
    };
    opt::test_prog.value = L"Panel 1";
    window_ = gui::application_t::get_instance().create_main_window(path);
    EXPECT_EQ(asked, L"Panel 1");
    EXPECT_TRUE(programmed.empty());  // not before the event loop runs
    env_->pump_until([&] { return frame_->is_closed(); });
    EXPECT_EQ(programmed, (std::vector<std::uint32_t>{7}));
    EXPECT_EQ(gui::get_exit_code(), 1);
    EXPECT_TRUE(message_texts().empty());
    window_.reset();

    // A name that no node has: nothing to program, the run ends by itself with 1.
    programmed.clear();
    gui::main_window_services().find_node_by_name = [](doc::document_t&, const std::wstring&) {
        return std::uint32_t(0);
    };
    opt::test_prog.value = L"Nobody";
    gui::set_exit_code(0);
    testing::internal::CaptureStderr();
    window_ = gui::application_t::get_instance().create_main_window(path);
    env_->pump_until([&] { return frame_->is_closed(); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(frame_->is_closed());
    EXPECT_EQ(gui::get_exit_code(), 1);
    EXPECT_TRUE(programmed.empty());
    EXPECT_NE(err.find("Nobody"), std::string::npos) << err;
    EXPECT_TRUE(message_texts().empty());
    window_.reset();
    opt::test_prog.value = L"Panel 1";

    // Without a plant nothing is programmed and the run ends by itself with 1.
    programmed.clear();
    gui::set_exit_code(0);
    testing::internal::CaptureStderr();
    start();
    env_->pump_until([&] { return frame_->is_closed(); });
    const std::string no_plant_err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(programmed.empty());
    EXPECT_TRUE(frame_->is_closed());
    EXPECT_EQ(gui::get_exit_code(), 1);
    EXPECT_NE(no_plant_err.find("test-prog:"), std::string::npos) << no_plant_err;
}

TEST_F(main_window_fixture, device_plant_creates_the_first_type_whose_title_contains_the_text)
{
    gui::document_ptr_t updated;
    gui::main_window_services().update_device_from_command_line = [&](gui::document_ptr_t d) { updated = d; };
    opt::device_plant.value = L"Tarn";
    start();
    ASSERT_TRUE(window_->get_document());
    EXPECT_EQ(window_->get_document()->get_system_title(), L"Single plate Tarn plant");
    EXPECT_EQ(updated, window_->get_document());
    window_.reset();

    // No title contains the text (the match is case-sensitive): the run ends with 1 and says
    // which titles there are.
    for (const wchar_t* text : {L"No such plant", L"gsm"}) {
        updated.reset();
        opt::device_plant.value = text;
        gui::set_exit_code(0);
        testing::internal::CaptureStderr();
        start();
        env_->pump_until([&] { return frame_->is_closed(); });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(window_->get_document());
        EXPECT_FALSE(updated);
        EXPECT_TRUE(frame_->is_closed());
        EXPECT_EQ(gui::get_exit_code(), 1);
        EXPECT_NE(err.find(to_utf8(text)), std::string::npos) << err;
        for (const doc::document_type_t& type : doc::document_types())
            EXPECT_NE(err.find(to_utf8(type.title)), std::string::npos) << err;
        EXPECT_TRUE(message_texts().empty());
        window_.reset();
    }
}

TEST_F(main_window_fixture, an_unattended_run_whose_subsystem_is_missing_says_why_and_ends_with_1)
{
    const std::wstring path = temp_path("unattended.quor-zefra");
    start();
    window_->new_document(0, false);
    ASSERT_TRUE(window_->get_document()->save_as(path));
    window_.reset();
    const int saved_collect = opt::collect_logs.value;

    struct row_t {
        const char* name;
        int collect_logs;
        const wchar_t* device_plant;
        const wchar_t* test_prog;
        bool with_file;
        gui::unattended_run_e refused;  // unattended_none_e: interactive use
    };
    const row_t rows[] = {
        {"collect-logs on a plant", 1, L"", L"", true, gui::unattended_collect_logs_e},
        {"test-prog on a plant", 0, L"", L"Panel 1", true, gui::unattended_test_prog_e},
        {"test-prog with a name no node has", 0, L"", L"Nobody", true, gui::unattended_test_prog_e},
        {"device-plant naming a type", 0, L"Tarn", L"", false, gui::unattended_device_plant_e},
        {"collect-logs before test-prog", 1, L"", L"Panel 1", true, gui::unattended_collect_logs_e},
        // Nothing to work on ends the run as well, whatever is installed.
        {"collect-logs without a plant", 1, L"", L"", false, gui::unattended_collect_logs_without_plant_e},
        {"test-prog without a plant", 0, L"", L"Panel 1", false, gui::unattended_test_prog_without_plant_e},
        {"device-plant naming no type", 0, L"No such plant", L"", false, gui::unattended_device_plant_unknown_type_e},
        {"device-plant matched case-sensitively", 0, L"gsm", L"", false, gui::unattended_device_plant_unknown_type_e},
        {"test-prog on no plant after an unknown type", 0, L"gsm", L"P", false,
         gui::unattended_device_plant_unknown_type_e},
        {"nothing unattended", 0, L"", L"", false, gui::unattended_none_e},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        // Every subsystem of the unattended runs is missing (as in this version).
        gui::main_window_services().run_log_collection = nullptr;
        gui::main_window_services().update_device_from_command_line = nullptr;
        gui::main_window_services().find_node_by_name = nullptr;
        gui::main_window_services().program_node = nullptr;
        opt::collect_logs.value = row.collect_logs;
        opt::device_plant.value = row.device_plant;
        opt::test_prog.value = row.test_prog;
        gui::set_exit_code(0);
        env_->clear_messages();

        EXPECT_EQ(gui::missing_unattended_run(row.with_file), row.refused);
        testing::internal::CaptureStderr();
        start(row.with_file ? path : std::wstring());
        if (row.refused != gui::unattended_none_e)
            env_->pump_until([&] { return frame_->is_closed(); });
        else
            env_->pump();
        const std::string err = testing::internal::GetCapturedStderr();
        if (row.refused != gui::unattended_none_e) {
            EXPECT_TRUE(frame_->is_closed());
            EXPECT_EQ(gui::get_exit_code(), 1);
            EXPECT_NE(err.find(to_utf8(gui::unattended_run_refusal(row.refused))), std::string::npos) << err;
            EXPECT_FALSE(window_->get_document());
        } else {
            EXPECT_FALSE(frame_->is_closed());
            EXPECT_EQ(gui::get_exit_code(), 0);
            EXPECT_EQ(err.find("not available"), std::string::npos) << err;
        }
        // No question or message box waits for a user on the way out.
        EXPECT_TRUE(message_texts().empty());
        window_.reset();
    }
    opt::collect_logs.value = saved_collect;

    // A run starts only when all it calls is installed (collect-logs and test-prog run as in
    // the test above).
    struct services_row_t {
        const char* name;
        bool collector, device_update, finder, programmer;
        int collect_logs;
        const wchar_t* device_plant;
        const wchar_t* test_prog;
        bool with_file;
        gui::unattended_run_e refused;
    };
    const services_row_t services_rows[] = {
        {"device-plant with its service", false, true, false, false, 0, L"Tarn", L"", false, gui::unattended_none_e},
        {"test-prog without the finder", false, false, false, true, 0, L"", L"P", true, gui::unattended_test_prog_e},
        {"test-prog without programming", false, false, true, false, 0, L"", L"P", true, gui::unattended_test_prog_e},
        {"test-prog on the device-plant plant", false, true, false, false, 0, L"Tarn", L"P", false,
         gui::unattended_test_prog_e},
        {"test-prog with both", false, false, true, true, 0, L"", L"P", true, gui::unattended_none_e},
        {"collect-logs with its collector", true, false, false, false, 1, L"", L"", true, gui::unattended_none_e},
    };
    for (const services_row_t& row : services_rows) {
        SCOPED_TRACE(row.name);
        gui::main_window_services_t& services = gui::main_window_services();
        services.run_log_collection = row.collector ? [](gui::document_ptr_t) { return 0; } : std::function<int(gui::document_ptr_t)>();
        services.update_device_from_command_line =
            row.device_update ? [](gui::document_ptr_t) {} : std::function<void(gui::document_ptr_t)>();
        services.find_node_by_name = nullptr;
        if (row.finder)
            services.find_node_by_name = [](doc::document_t&, const std::wstring&) { return std::uint32_t(0); };
        services.program_node = nullptr;
        if (row.programmer)
            services.program_node = [](gui::document_ptr_t, std::uint32_t) {};
        opt::collect_logs.value = row.collect_logs;
        opt::device_plant.value = row.device_plant;
        opt::test_prog.value = row.test_prog;
        EXPECT_EQ(gui::missing_unattended_run(row.with_file), row.refused);
    }
    opt::collect_logs.value = saved_collect;
    opt::device_plant.value.clear();
    opt::test_prog.value.clear();
    EXPECT_TRUE(gui::unattended_run_refusal(gui::unattended_none_e).empty());

    // A refused run never waits on the save question, also when the plant reads as changed.
    start();
    window_->new_document(0, false);
    auto document = window_->get_document();
    document->add_vertex(boost::shared_ptr<plant::vertex_data_t>(new plant::pad_t(plant::category_t(3), 1)));
    document->end_transaction(*document, true, true);
    ASSERT_FALSE(document->is_saved());
    document.reset();
    env_->clear_messages();
    window_->refuse_unattended_run(gui::unattended_collect_logs_e);
    env_->pump_until([&] { return frame_->is_closed(); });
    EXPECT_TRUE(frame_->is_closed());
    EXPECT_EQ(gui::get_exit_code(), 1);
    EXPECT_TRUE(message_texts().empty());
}

} // namespace

namespace {

// The texts of the labels in a headless window and the windows inside it.
void label_texts(const gui::headless::window_t& window, std::vector<std::wstring>& out)
{
    for (std::size_t i = 0; i < window.widgets_of(gui::headless::widget_kind_e::label_e).size(); ++i)
        out.push_back(window.label_at(i).text());
    for (const gui::headless::window_t* child : window.children())
        label_texts(*child, out);
}

} // namespace

// With no plant open the views notebook is not an empty area: one page says how to begin.
// A plant's views replace it.
TEST_F(main_window_fixture, with_no_plant_open_the_window_says_how_to_begin)
{
    start();
    auto* notebook = dynamic_cast<gui::headless::window_t*>(window_->views_notebook());
    ASSERT_NE(notebook, nullptr);
    auto start_page_lines = [&] {
        std::vector<std::wstring> lines;
        if (notebook->pages().size() == 1 && notebook->pages()[0].title == L"Start" && notebook->pages()[0].window)
            label_texts(*notebook->pages()[0].window, lines);
        return lines;
    };
    EXPECT_EQ(start_page_lines(), std::vector<std::wstring>{
                                      L"No plant is open: File > New makes a new plant, File > Open opens a plant file."});
    window_->new_document(0, false);
    ASSERT_TRUE(window_->get_document());
    EXPECT_TRUE(start_page_lines().empty());
    for (const auto& page : notebook->pages())
        EXPECT_NE(page.title, L"Start");
}
