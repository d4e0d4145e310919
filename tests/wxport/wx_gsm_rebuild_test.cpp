// The GSM rebuild window on a real display while it reads a plant over the device emulator:
// the status line with the gauge's text, the gauge and "Cancel" (screenshot
// "gsm_rebuild_running.png" in the test output folder); "Cancel" ends it with 0.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <string>

#include "common/core/doc_fixture.hpp"
#include "core/nodes.hpp"
#include "discovery/gsm_rebuild.hpp"
#include "emulator_core.hpp"
#include "link/device_stacks.hpp"
#include "wxport/factories.hpp"
#include "wx_test_support.hpp"

namespace {

// A plant of devices behind the emulated block, reached over the emulator's pseudo-terminal.
class rebuild_wx_document_t : public test::test_document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override
    {
        return net::make_device_protocol(std::wstring(port.begin(), port.end()));
    }
    std::string port;
};

template <class W>
W* rebuild_wx_child(wxWindow* dialog, const wxString& label = wxString())
{
    for (wxWindow* child : dialog->GetChildren())
        if (auto* w = dynamic_cast<W*>(child); w && (label.empty() || w->GetLabel() == label))
            return w;
    return nullptr;
}

TEST(gsm_rebuild_wx, reading_then_cancel)
{
    test::test_type_t type(L"rebuild-wx-panel", doc::system_kind_plim);
    rebuild_wx_document_t document;
    // The block answers its address query; the panels behind it are silent to theirs (500 ms
    // each), so the window stays on screen while it reads.
    emu::emulator_t emulator;
    ASSERT_EQ(emulator.command("id 131073"), "ok");
    ASSERT_EQ(emulator.command("bus-node 020001 0x00100000"), "ok");
    document.port = emulator.open_pty();
    document.plant_.add_vertex(boost::make_shared<plant::node_physical_t>(L"Block", &type, L"020001"));
    for (int i = 0; i < 12; ++i)
        document.plant_.add_vertex(
            boost::make_shared<plant::node_physical_t>(L"Panel " + std::to_wstring(i), &type, L"3C00" + std::to_wstring(10 + i)));

    net::dialog_rebuild_t dialog(document, nullptr);
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.end(99); });
    watchdog.StartOnce(20000);
    std::string shot;
    wxString status;
    int gauge = -1;
    wxTheApp->CallAfter([&] {
        auto* window = dynamic_cast<gui::wx::wx_widget_factory_base_t&>(dialog.factory()).get_window();
        ASSERT_TRUE(wxtest::run_until([&] { return window->IsShownOnScreen(); }));
        auto* label = rebuild_wx_child<wxStaticText>(window);
        auto* bar = rebuild_wx_child<wxGauge>(window);
        auto* cancel = rebuild_wx_child<wxButton>(window, "Cancel");
        ASSERT_TRUE(label && bar && cancel);
        // A few nodes into the plant.
        ASSERT_TRUE(wxtest::run_until([&] { return bar->GetValue() >= 20; }, 10000)) << bar->GetValue();
        wxtest::run_for(200);
        status = label->GetLabel();
        gauge = bar->GetValue();
        shot = wxtest::save_screenshot(window, "gsm_rebuild_running");
        wxCommandEvent click(wxEVT_BUTTON, cancel->GetId());
        click.SetEventObject(cancel);
        cancel->Command(click);
    });
    EXPECT_EQ(dialog.show_modal(), 0);
    std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_FALSE(shot.empty());
    EXPECT_TRUE(status.StartsWith("Reading...")) << status;
    EXPECT_GT(gauge, 0);
    EXPECT_LT(gauge, 100);
}

} // namespace
