// The pool dialog on a real display while it sends to the device emulator: the status text,
// the gauge part-way through the pool and the "Cancel" button, then a screenshot
// ("pool_dialog.png" in the test output folder; the path is printed).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <string>

#include "base/text.hpp"
#include "common/core/doc_fixture.hpp"
#include "common/programming/pty_document.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "emulator_core.hpp"
#include "link/device_stacks.hpp"
#include "pool_device.hpp"
#include "programming/prog_pool_dialog.hpp"
#include "wxport/factories.hpp"
#include "wx_test_support.hpp"

namespace {

template <class W>
W* pool_child_of(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
        if (auto* w = dynamic_cast<W*>(child))
            return w;
    return nullptr;
}

TEST(pool_dialog_wx, shows_the_gauge_part_way_through_the_pool)
{
    emu::emulator_t emulator;
    ASSERT_EQ(emulator.command("id 0x12345678"), "ok");
    emu::pool_device_t device(emu::pool_device_t::form_e::self_test);
    device.script(9, {emu::pool_device_t::silence()});
    emulator.add_responder([&device](const net::packet_t& request, std::vector<net::packet_t>& replies) {
        return device.answer(request, replies);
    });
    test::pty_document_t document;
    document.port = emulator.open_pty();
    test::test_type_t type(L"tarn-device", 1u << 2);
    const auto vertex =
        document.plant_.add_vertex(boost::make_shared<plant::node_physical_t>(L"Panel", &type, L"12345678"));
    auto* node = dynamic_cast<plant::node_physical_t*>(document.plant_.get_vertex_data(vertex).get());
    net::prog_pool_t pool;
    for (std::uint16_t id = 1; id <= 12; ++id) {
        const std::uint8_t byte = static_cast<std::uint8_t>(id);
        pool.push_back(net::prog_value_t(id, &byte, 1));
    }

    net::dialog_send_prog_pool_t dialog(document, nullptr, node, vertex, pool, L"Sending pool to the panel...");
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.end(99); });
    watchdog.StartOnce(20000);
    std::string shot;
    int gauge_value = -1;
    wxString status, button;
    wxTheApp->CallAfter([&] {
        auto* window = dynamic_cast<gui::wx::wx_widget_factory_base_t&>(dialog.factory()).get_window();
        ASSERT_TRUE(wxtest::run_until([&] { return window->IsShownOnScreen(); }));
        ASSERT_TRUE(wxtest::run_until([&] { return device.items().size() >= 9; }, 10000));
        auto* gauge = pool_child_of<wxGauge>(window);
        ASSERT_NE(gauge, nullptr);
        ASSERT_TRUE(wxtest::run_until([&] { return gauge->GetValue() > 0; }));
        wxtest::run_for(200);
        gauge_value = gauge->GetValue();
        status = pool_child_of<wxStaticText>(window)->GetLabel();
        auto* cancel = pool_child_of<wxButton>(window);
        ASSERT_NE(cancel, nullptr);
        button = cancel->GetLabel();
        shot = wxtest::save_screenshot(window, "pool_dialog");
        wxCommandEvent click(wxEVT_BUTTON, cancel->GetId());
        click.SetEventObject(cancel);
        cancel->Command(click);
    });
    const int result = dialog.show_modal();
    std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_FALSE(shot.empty());
    EXPECT_EQ(result, 10);
    // Nine of twelve items sent, the ninth awaiting its reply: four left of twelve.
    EXPECT_EQ(gauge_value, 75);
    EXPECT_EQ(status, "Sending pool to the panel...");
    EXPECT_EQ(button, "Cancel");
    EXPECT_EQ(device.ids().size(), 9u);
}

} // namespace
