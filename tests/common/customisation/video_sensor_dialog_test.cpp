// The sensor dialog against the device emulator on a pseudo-terminal: the panel that answers
// the service byte 8 names its sensor (as a rule, and as the emulated video panel) and the
// dialog closes itself; another reply, another device or a Plim panel leave the name empty.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <chrono>

#include "base/text.hpp"
#include "common/programming/pty_document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "customisation/video_sensor.hpp"
#include "customisation_commands.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "link/error_detail.hpp"
#include "support/keyed_type.hpp"

namespace {

using gui::headless::widget_kind_e;
using gui::headless::window_t;

constexpr wchar_t video_key[] = L"plate_tarn_av";
constexpr wchar_t plim_key[] = L"plate-modra-av";

struct plim_type_t : test::keyed_type_t<plim_key> {
    doc::system_kind_t get_system_kind() const override { return doc::system_kind_t(doc::kind_plim_e); }
};

class video_sensor_dialog_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        net::clear_error_detail();
        document.port = emulator.open_pty();
        ASSERT_EQ(emulator.command("id 439041101"), "ok");
    }
    void TearDown() override { emulator.stop(); }

    plant::node_physical_t* add_panel(const std::wstring& identifier, doc::device_type_info_t* type)
    {
        auto node = boost::make_shared<plant::node_physical_t>(L"Gate", type, identifier);
        vertex = document.plant_.add_vertex(node);
        return node.get();
    }

    // Shows the dialog; closes it with its button when it has not closed itself. The status
    // text it ended with.
    std::wstring show(net::dialog_read_video_sensor_version_t& dialog, bool* closed_itself)
    {
        std::wstring status;
        env.on_modal([&](window_t& w) {
            const auto over = [&] { return w.is_ended() || w.nth(widget_kind_e::button_e, 0).text() == L"Close"; };
            // The 4096 ms time-out is the window's timer: fired by hand when nothing came.
            if (!env.pump_until(over, std::chrono::seconds(3)))
                for (auto* widget : w.widgets_of(widget_kind_e::timer_e))
                    if (auto* timer = dynamic_cast<gui::headless::fake_timer_t*>(widget))
                        timer->tick();
            EXPECT_TRUE(env.pump_until(over, std::chrono::seconds(20)));
            // The final text is posted just before the button changes.
            env.pump_until([] { return false; }, std::chrono::milliseconds(200));
            *closed_itself = w.is_ended();
            if (!w.is_ended()) {
                status = dialog.status_text();
                w.button(w.nth(widget_kind_e::button_e, 0).text()).click();
            }
        });
        dialog.show_modal();
        return status;
    }

    gui::headless::environment_t env;
    emu::emulator_t emulator;
    test::pty_document_t document;
    plant::vertex_handle_t vertex = nullptr;
};

TEST_F(video_sensor_dialog_test, the_panel_names_its_sensor_and_the_dialog_closes)
{
    ASSERT_EQ(emulator.command("rule 08 -> 00094F5637373235004142"), "ok");
    plant::node_physical_t* node = add_panel(L"1A2B3C4D", test::keyed_type<video_key>());
    net::dialog_read_video_sensor_version_t dialog(document, nullptr, node, vertex);
    EXPECT_FALSE(dialog.uses_layer3_road());
    bool closed = false;
    show(dialog, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(dialog.get_sensor_version(), L"OV7725");
}

TEST_F(video_sensor_dialog_test, the_emulated_video_panel_names_its_sensor)
{
    emu::customisation_commands_t commands(emulator);
    ASSERT_EQ(commands.command("video-sensor MT9V13"), std::optional<std::string>("ok"));
    plant::node_physical_t* node = add_panel(L"1A2B3C4D", test::keyed_type<video_key>());
    net::dialog_read_video_sensor_version_t dialog(document, nullptr, node, vertex);
    bool closed = false;
    show(dialog, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(dialog.get_sensor_version(), L"MT9V13");
    emulator.stop(); // before the commands' responder goes
}

TEST_F(video_sensor_dialog_test, no_name_from_another_reply_another_device_or_a_plim_panel)
{
    {
        // Not a sensor reply: ignored until the time-out.
        ASSERT_EQ(emulator.command("rule 08 -> 00084F56"), "ok");
        plant::node_physical_t* node = add_panel(L"1A2B3C4D", test::keyed_type<video_key>());
        net::dialog_read_video_sensor_version_t dialog(document, nullptr, node, vertex);
        bool closed = true;
        const std::wstring status = show(dialog, &closed);
        EXPECT_FALSE(closed);
        EXPECT_NE(status.find(L"Cannot connect to plant"), std::wstring::npos) << to_utf8(status);
        EXPECT_EQ(dialog.get_sensor_version(), L"");
    }
    {
        // The device on the link is another one: nothing is asked.
        ASSERT_EQ(emulator.command("rules clear"), "ok");
        ASSERT_EQ(emulator.command("rule 08 -> 00094D5439563133"), "ok");
        plant::node_physical_t* node = add_panel(L"00000001", test::keyed_type<video_key>());
        net::dialog_read_video_sensor_version_t dialog(document, nullptr, node, vertex);
        bool closed = true;
        const std::wstring status = show(dialog, &closed);
        EXPECT_FALSE(closed);
        EXPECT_EQ(status, L"You are not directly connected to Gate");
        EXPECT_EQ(dialog.get_sensor_version(), L"");
    }
    {
        static plim_type_t plim;
        plant::node_physical_t* node = add_panel(L"1A2B3C4D", &plim);
        net::dialog_read_video_sensor_version_t dialog(document, nullptr, node, vertex);
        EXPECT_TRUE(dialog.uses_layer3_road());
    }
}

} // namespace
