// "Firmware version" of a device and of a module of a modular panel, against the device
// emulator on a pseudo-terminal: the requests the devices receive on the layer-3 road, the
// answers the dialogs show, the service road of devices outside the Plim bus, and the time
// limits on a virtual clock.
#include "common/programming/layer3_fixture.hpp"
#include "core/categories.hpp"
#include "firmware/device_version_dialogs.hpp"
#include "version_device.hpp"
#include "link/pty_names.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace device_version_test {

using namespace layer3_test;

constexpr std::uint32_t panel_id = 0x4C1234;

struct device_version_dialogs : ::testing::Test, l3_fixture_t {
    std::shared_ptr<emu::version_device_t> bus_device = std::make_shared<emu::version_device_t>();
    test::test_type_t module_dy{L"plate-mod-dy", 0};
    test::test_type_t module_bf{L"plate-mod-bf", 0};
    test::test_type_t module_other{L"plate-mod-xx", 0};

    // The Plim device (or panel) behind the link answers the address query and the version
    // requests of the application-programming layer.
    void plim_bus()
    {
        emulator.clear_responders();
        answer_addresses({{panel_id, panel_id, 8, 0x00010105}});
        answer_requests(emu::application_version_answer(bus_device));
    }
    // A module of `type` hung below the panel.
    plant::vertex_handle_t module(plant::vertex_handle_t panel, doc::device_type_info_t& type, const std::wstring& name)
    {
        auto& plant = document.plant_;
        auto vertex = plant.add_vertex(boost::make_shared<plant::node_named_t>(name, &type));
        auto pad = plant.add_vertex(boost::make_shared<plant::pad_t>(plant::module_dy_e, 1));
        plant.add_edge(panel, pad, 0, plant::own_pad_color_e);
        plant.add_edge(pad, vertex, 0, plant::attach_color_e);
        return vertex;
    }
    // The modular dialog as the menu opens it, for the vertex; what the user saw at the end.
    seen_t show_modular(plant::vertex_handle_t vertex)
    {
        seen_t seen;
        env.on_modal([&](window_t& w) {
            EXPECT_TRUE(wait([&] { return w.button_at(0).text() == L"Close"; })) << w.label_at(0).text();
            seen.status = w.label_at(0).text();
            w.button_at(0).click();
            EXPECT_TRUE(wait([&] { return w.is_ended(); }));
        });
        net::show_modular_device_version(document, document.plant_.get_vertex_id(vertex));
        return seen;
    }
};

TEST_F(device_version_dialogs, a_plim_device_is_asked_0x8003_and_its_answer_shown)
{
    struct row_t {
        const char* name;
        std::optional<emu::version_answer_t> answer;
        std::wstring status;
        std::vector<std::uint64_t> timeouts;
    };
    const row_t rows[] = {
        {"a version", emu::version_answer_t{0, "1.02.003"}, L"Firmware version of Door is 1.02.003", {}},
        {"not exposed, any length", emu::version_answer_t{1, "xyz"}, L"Device does not expose firmware version", {}},
        // 45 is the module refusal only: for a device it is a status like any other.
        {"status 45 of a device", emu::version_answer_t{45, "2.0"}, L"Firmware version of Door is 2.0", {}},
        {"bytes as characters", emu::version_answer_t{0, "V\xE9"}, L"Firmware version of Door is V\u00E9", {}},
        // The length byte decides: bytes past it are not part of the version, a short reply
        // gives what came.
        {"bytes past the length", emu::version_answer_t{0, "1.0XY", 3}, L"Firmware version of Door is 1.0", {}},
        {"shorter than the length", emu::version_answer_t{0, "1.0", 9}, L"Firmware version of Door is 1.0", {}},
        {"silent", std::nullopt, L"Cannot contact node Door", {3000}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        bus_device = std::make_shared<emu::version_device_t>();
        bus_device->device = row.answer;
        plim_bus();
        l3_clock_t row_clock;
        auto vertex = device(plim_type, L"4C1234", L"Door");
        net::dialog_read_device_version_t dialog(document, nullptr, node(vertex), vertex);
        EXPECT_FALSE(dialog.service_road());
        dialog.set_clock(row_clock);
        std::wstring first_text;
        std::vector<std::wstring> texts;
        const auto seen = run(dialog, [&](window_t& w) {
            first_text = w.label_at(0).text();
            ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"Close"; })) << w.label_at(0).text();
            w.button_at(0).click();
        });
        EXPECT_EQ(first_text, L"Getting firmware version...");
        EXPECT_EQ(seen.status, row.status);
        EXPECT_EQ(seen.result, net::layer3_result::ok);
        EXPECT_EQ(bus_device->requests(), std::vector<bytes_t>{bytes_t({0x03, 0x80, 0x00})});
        EXPECT_EQ(row_clock.timeouts(), row.timeouts);
        // The application-programming layer opens, then carries the request; no close frame
        // goes before the request.
        const auto frames = requests->seen();
        ASSERT_GE(frames.size(), 2u);
        EXPECT_EQ(frames[0][0], 13);
        EXPECT_EQ(frames[1], bytes_t({14, 0, 3, 0, 0, 0, 0x03, 0x80, 0x00}));
    }
}

TEST_F(device_version_dialogs, a_module_is_asked_0x8052_with_its_code_below_its_panel)
{
    bus_device->modules[6] = {0, "3.1"};
    bus_device->modules[9] = {45, ""};
    bus_device->modules[0] = {0, "7.7"};
    plim_bus();
    auto panel = device(plim_type, L"4C1234", L"Entrance");
    auto display = module(panel, module_dy, L"Display");
    auto voice = module(panel, module_bf, L"Voice");
    auto other = module(panel, module_other, L"Other");
    struct row_t {
        const char* name;
        plant::vertex_handle_t vertex;
        std::uint8_t code;
        std::wstring status;
    };
    const row_t rows[] = {
        {"display module", display, 6, L"Firmware version of Display is 3.1"},
        {"refused", voice, 9, L"Cannot request firmware version for this device"},
        {"a module of another model asks with 0", other, 0, L"Firmware version of Other is 7.7"},
        // The panel itself: the walk stops at once; its own key (not in the table) gives 0.
        {"the panel itself", panel, 0, L"Firmware version of Entrance is 7.7"},
    };
    std::vector<bytes_t> expected;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto seen = show_modular(row.vertex);
        EXPECT_EQ(seen.status, row.status);
        expected.push_back({0x52, 0x80, 0x01, row.code});
        EXPECT_EQ(bus_device->requests(), expected);
    }
    // A module that hangs nowhere has no panel: nothing is shown.
    auto alone = document.plant_.add_vertex(boost::make_shared<plant::node_named_t>(L"Alone", &module_dy));
    bool shown = false;
    env.on_modal([&](window_t& w) {
        shown = true;
        w.button_at(0).click();
    });
    net::show_modular_device_version(document, document.plant_.get_vertex_id(alone));
    EXPECT_FALSE(shown);
    EXPECT_EQ(bus_device->requests(), expected);
}

TEST_F(device_version_dialogs, the_module_dialog_reads_its_code_and_name_from_the_selected_vertex)
{
    auto panel = device(plim_type, L"4C1234", L"Entrance");
    const struct {
        test::test_type_t type;
        int code;
    } rows[] = {
        {{L"plate-modra-av", 0}, 0}, {{L"plate-mod-ch", 0}, 1},  {{L"plate-mod-kb", 0}, 4},
        {{L"plate-mod-rfid", 0}, 5}, {{L"plate-mod-dy", 0}, 6},  {{L"plate-mod-bf", 0}, 9},
        {{L"PLATE-MOD-DY", 0}, 0},   {{L"plate-pavrov-plus", 0}, 0},
    };
    for (const auto& row : rows) {
        auto vertex = module(panel, const_cast<test::test_type_t&>(row.type), L"M");
        net::dialog_read_modular_device_version_t dialog(document, nullptr, node(panel), panel, vertex);
        EXPECT_EQ(dialog.module_code(), row.code) << to_utf8(row.type.get_type_key());
        EXPECT_EQ(dialog.module_name(), L"M");
    }
}

TEST_F(device_version_dialogs, a_device_outside_the_plim_bus_takes_the_service_road)
{
    struct row_t {
        const char* name;
        std::wstring identifier;
        std::uint8_t second;
        std::wstring status;
        bool expire;
        int result;
    };
    const row_t rows[] = {
        {"the node's device", L"10203", 0x06, L"Firmware version of Gate is 2.3.4", false, net::layer3_result::ok},
        {"another device on the link", L"10204", 0x06, L"You are not directly connected to Gate", false,
         net::layer3_result::ok},
        // A service packet that is not the version changes nothing: the 4096 ms timer ends it,
        // naming the device that identified itself but gave no version (not the link).
        {"not a version packet", L"10203", 0x07,
         L"Cannot contact node Gate: no answer to the firmware-version request within 4096 ms (the device on the "
         L"link answered as ID 10203)",
         true, net::layer3_result::ok},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        emulator.clear_responders();
        std::atomic<int> asked{0};
        emulator.add_responder([&asked](const net::packet_t& p, std::vector<net::packet_t>&) {
            if (p.size() == 1 && p.data()[0] == 0x05)
                ++asked;
            return false;
        });
        emulator.add_responder(emu::service_version_responder("2.3.4", row.second));
        auto vertex = device(tarn_type, row.identifier, L"Gate");
        net::dialog_read_device_version_t dialog(document, nullptr, node(vertex), vertex);
        EXPECT_TRUE(dialog.service_road());
        std::wstring before_expiry;
        const auto seen = run(dialog, [&](window_t& w) {
            if (row.expire) {
                ASSERT_TRUE(wait([&] { return asked.load() > 0; }));
                env.pump_until([] { return false; }, std::chrono::milliseconds(200));
                before_expiry = w.label_at(0).text();
                EXPECT_NE(w.button_at(0).text(), L"Close");
                expire_connect_timer(w);
            }
            ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"Close"; })) << w.label_at(0).text();
            // An answer stopped the time-out: a late expiry changes nothing.
            for (auto* widget : w.widgets_of(widget_kind_e::timer_e)) {
                auto* timer = dynamic_cast<gui::headless::fake_timer_t*>(widget);
                ASSERT_NE(timer, nullptr);
                EXPECT_FALSE(timer->running_);
                timer->tick();
            }
            env.pump_until([] { return false; }, std::chrono::milliseconds(50));
            w.button_at(0).click();
        });
        EXPECT_EQ(seen.status.substr(0, row.status.size()), row.status) << seen.status;
        EXPECT_EQ(seen.result, row.result);
        EXPECT_EQ(asked.load(), row.identifier == L"10203" ? 1 : 0);
        if (row.expire) {
            EXPECT_EQ(before_expiry, L"Getting firmware version...");
        }
    }
}

// On the service road a link where no device identifies itself is the plant that cannot be
// reached: the text names the node and the silent link.
TEST_F(device_version_dialogs, a_silent_link_on_the_service_road_is_named_with_the_node)
{
    ASSERT_EQ(emulator.command("silent on"), "ok");
    auto vertex = device(tarn_type, L"10203", L"Gate");
    net::dialog_read_device_version_t dialog(document, nullptr, node(vertex), vertex);
    const auto seen = run(dialog, [&](window_t& w) {
        expire_connect_timer(w);
        ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"Close"; })) << w.label_at(0).text();
        w.button_at(0).click();
    });
    EXPECT_EQ(test_support::with_pty_masked(seen.status),
              L"Cannot connect to plant - Gate 10203: no device on /dev/pts/N identified itself within 4096 ms");
    EXPECT_EQ(seen.result, net::layer3_result::connect_timeout);
}

// The emulator's own command plays the device at the end of the link on the service road
// (Discovery's "Firmware version" of the device a search found there).
TEST_F(device_version_dialogs, the_emulators_service_version_answers_the_service_road)
{
    emulator.clear_responders();
    ASSERT_EQ(emulator.command("service-version 7.1.2"), "ok");
    auto vertex = device(tarn_type, L"10203", L"Gate");
    net::dialog_read_device_version_t dialog(document, nullptr, node(vertex), vertex);
    const auto seen = run(dialog, [&](window_t& w) {
        ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"Close"; })) << w.label_at(0).text();
        w.button_at(0).click();
    });
    EXPECT_EQ(seen.status, L"Firmware version of Gate is 7.1.2");
    EXPECT_EQ(seen.result, net::layer3_result::ok);
    EXPECT_EQ(emulator.command("service-version"), "error: bad value for \"service-version\": \"service-version\"");
}

TEST_F(device_version_dialogs, the_menu_service_opens_the_dialog_for_physical_devices_only)
{
    plim_bus();
    auto door = device(plim_type, L"4C1234", L"Door");
    auto panel = device(plim_type, L"4C1234", L"Entrance");
    auto display = module(panel, module_dy, L"Display");
    int shown = 0;
    std::wstring status;
    env.on_modal([&](window_t& w) {
        ++shown;
        EXPECT_TRUE(wait([&] { return w.button_at(0).text() == L"Close"; }));
        status = w.label_at(0).text();
        w.button_at(0).click();
        EXPECT_TRUE(wait([&] { return w.is_ended(); }));
    });
    net::show_device_version(document, document.plant_.get_vertex_id(display));
    net::show_device_version(document, 0xFFFFFF);
    EXPECT_EQ(shown, 0);
    net::show_device_version(document, document.plant_.get_vertex_id(door));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(status, L"Firmware version of Door is 1.02.003");
}

} // namespace device_version_test
