// What is registered before the program starts: plant types in their order, the remote
// console's commands, the bus command names of the trace window, the start-up command list.
#include <gtest/gtest.h>

#include <future>

#include "core/plant_types.hpp"
#include "gui/command_list.hpp"
#include "shell/registrations.hpp"

namespace {

TEST(registrations, plant_types_keep_their_places)
{
    const gui::registration_summary_t summary = gui::summarize_registrations();
    // The IP family's four types register with their own subsystem; the others are here, in
    // the order of the menus.
    const std::vector<std::wstring> expected{L"GSM block Plant", L"Zefra/Single block Plant",
                                             L"Zefra/Multi block Plant", L"Single plate Tarn plant", L"Plant Tarn"};
    EXPECT_EQ(summary.plant_type_titles, expected);
    EXPECT_EQ(summary.plant_types, expected.size());
    EXPECT_EQ(summary.options, 34u);
    // "Tarn" finds the first title that contains it.
    ASSERT_NE(doc::find_device_plant_type(L"Tarn"), nullptr);
    EXPECT_EQ(std::wstring(doc::find_device_plant_type(L"Tarn")->title), L"Single plate Tarn plant");
}

TEST(registrations, remote_console_lists_three_commands_in_order)
{
    const auto& commands = gui::remote_console_commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_STREQ(commands[0].caption, L"Restart the machine");
    EXPECT_STREQ(commands[0].command, L"rm -f reboot; touch reboot");
    EXPECT_STREQ(commands[1].caption, L"Uptime");
    EXPECT_STREQ(commands[1].command, L"uptime");
    EXPECT_STREQ(commands[2].caption, L"Info");
    EXPECT_STREQ(commands[2].command,
                 L"ossel-ser-info | grep -v Keycode; ossel-brakka-info | grep -v Keycode; morrin-zefra-info | grep -v "
                 L"Keycode");
}

TEST(registrations, diagnostic_tables_end_with_the_end_entry)
{
    using net::diagnostic_layout_e;
    const auto* first = net::diagnostic_commands_first();
    const auto* second = net::diagnostic_commands_second();
    EXPECT_EQ(net::diagnostic_command_count(first), 24u);
    EXPECT_EQ(net::diagnostic_command_count(second), 48u);

    struct case_t {
        const net::diagnostic_command_t* table;
        std::uint8_t code;
        const wchar_t* caption;  // null: the end entry
        diagnostic_layout_e layout;
    };
    const case_t cases[] = {
        {first, 0x01, L"\x0E Door open\x0F", diagnostic_layout_e::a_c_e},
        {first, 0x0D, L"\x0E Sending YR/310 receiver parameter\x0F", diagnostic_layout_e::p_f_programming_e},
        {first, 0x7F, L"\x0E System 01\x0F", diagnostic_layout_e::system_01_e},
        {first, 0x17, L"\x0E System 03 - porter\x0F", diagnostic_layout_e::default_e},
        {first, 0x80, nullptr, diagnostic_layout_e::default_e},  // only in the second table
        {second, 0x11, L"YR/310 programming parameters", diagnostic_layout_e::p_f_programming_e},  // plain
        {second, 0x1A, L"YR/301 parameters", diagnostic_layout_e::p_f_programming_e},              // plain
        {second, 0x18, L"\x0E NUVEL/300 programming \x0F", diagnostic_layout_e::p_c_sub_tables_e},
        {second, 0x7E, L"\x0E System 01 calls\x0F", diagnostic_layout_e::system_01_calls_e},
        {second, 0x7D, L"\x0E RFID extension/Drassa SB data\x0F", diagnostic_layout_e::default_e},
        {second, 0x42, nullptr, diagnostic_layout_e::default_e},
        {second, 0x00, nullptr, diagnostic_layout_e::default_e},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        const net::diagnostic_command_t& entry = net::find_diagnostic_command(c.table, c.code);
        if (!c.caption) {
            EXPECT_EQ(entry.caption, nullptr);
            EXPECT_EQ(entry.code, 0);
        } else {
            ASSERT_NE(entry.caption, nullptr);
            EXPECT_STREQ(entry.caption, c.caption);
            EXPECT_EQ(entry.code, c.code);
        }
        EXPECT_EQ(entry.layout, c.layout);
    }
}

TEST(registrations, startup_command_list_runs_commands_on_its_worker)
{
    std::promise<bool> on_worker;
    thrd::command_list_t& list = thrd::startup_command_list();
    list.add_function([&] { on_worker.set_value(list.is_worker_thread()); });
    auto result = on_worker.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(result.get());
    EXPECT_EQ(&list, &thrd::startup_command_list());
}

} // namespace
