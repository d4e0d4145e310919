// The CAN-identifier dialog on a real display, before and after "Start": the edit field and
// both buttons, then the status text in their place with "Cancel" between the buttons'
// places (screenshots "can_id_before.png" and "can_id_after.png" in the test output folder).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/core/doc_fixture.hpp"
#include "core/nodes.hpp"
#include "programming/can_id.hpp"
#include "wxport/factories.hpp"
#include "wxport/windows.hpp"
#include "wx_test_support.hpp"

namespace {

class can_wx_type_t : public test::test_type_t {
public:
    can_wx_type_t() : test::test_type_t(L"can-wx-module", doc::system_kind_plim) {}
    bool is_valid_identifier(const std::wstring& text, const doc::document_t*) const override
    {
        return doc::is_hex_digits(text, 8);
    }
};

// The link cannot be opened: "Start" ends with the reason.
class can_wx_document_t : public test::test_document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { throw std::runtime_error("Cannot open COM port. ttyCAN: none"); }
};

template <class W>
W* can_wx_child(wxWindow* dialog, const wxString& label = wxString())
{
    for (wxWindow* child : dialog->GetChildren())
        if (auto* w = dynamic_cast<W*>(child); w && (label.empty() || w->GetLabel() == label))
            return w;
    return nullptr;
}

void can_wx_click(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->Command(click);
}

TEST(can_id_dialog_wx, before_and_after_start)
{
    can_wx_type_t type;
    can_wx_document_t document;
    auto vertex = document.plant_.add_vertex(boost::make_shared<plant::node_physical_t>(L"Module 7", &type, L"4C1234"));
    auto* node = dynamic_cast<plant::node_physical_t*>(&document.plant_.data(vertex));
    net::dialog_set_can_id_t dialog(document, nullptr, node, vertex);
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.end(99); });
    watchdog.StartOnce(15000);
    std::string before, after;
    wxRect start_rect, cancel_before, cancel_after;
    wxString status;
    wxTheApp->CallAfter([&] {
        auto* window = dynamic_cast<gui::wx::wx_widget_factory_base_t&>(dialog.factory()).get_window();
        ASSERT_TRUE(wxtest::run_until([&] { return window->IsShownOnScreen(); }));
        wxtest::run_for(200);
        auto* edit = can_wx_child<wxTextCtrl>(window);
        auto* start = can_wx_child<wxButton>(window, "Start");
        auto* cancel = can_wx_child<wxButton>(window, "Cancel");
        ASSERT_TRUE(edit && start && cancel);
        edit->SetValue("00AB12CD");
        start_rect = start->GetRect();
        cancel_before = cancel->GetRect();
        before = wxtest::save_screenshot(window, "can_id_before");
        can_wx_click(start);
        ASSERT_TRUE(wxtest::run_until([&] { return cancel->GetLabel() == "Close"; }));
        wxtest::run_for(200);
        EXPECT_FALSE(start->IsShown());
        EXPECT_FALSE(edit->IsShown());
        cancel_after = cancel->GetRect();
        for (wxWindow* child : window->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->GetLabel().StartsWith("Cannot"))
                status = text->GetLabel();
        after = wxtest::save_screenshot(window, "can_id_after");
        can_wx_click(cancel);
    });
    EXPECT_EQ(dialog.show_modal(), net::layer3_result::connect_error);
    std::printf("screenshots: %s %s\n", before.c_str(), after.c_str());
    EXPECT_FALSE(before.empty());
    EXPECT_FALSE(after.empty());
    // The label wraps the longer text over lines.
    status.Replace("\n", " ");
    EXPECT_EQ(status, "Cannot connect to plant - Module 7 4C1234: Cannot open COM port. ttyCAN: none");
    EXPECT_EQ(cancel_after.x, (start_rect.x + cancel_before.x) / 2);
}

} // namespace
