// The GSM panel's property page on a real display: every shown control inside the page and
// showing its caption, the hidden rows not shown, and a screenshot in the test output folder
// ("pages/gsm_panel.png").
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/document.hpp"
#include "core/document_gsm.hpp"
#include "core/plant.hpp"
#include "devtypes/node_gsm.hpp"
#include "wxport/factories.hpp"
#include "wx_test_support.hpp"

TEST(wx_gsm_page, the_page_of_a_new_panel_lays_out_its_rows_inside_the_panel)
{
    std::unique_ptr<doc::document_t> document(doc::document_gsm_t::create(false));
    plant::vertex_handle_t root = plant::find_root_node(document->plant_);
    doc::node_init_t init;
    init.name = L"GSM 1";
    plant::vertex_handle_t panel = doc::device_type_plate_gsm_t::create_instance()->create_node(*document, init);
    document->attach_to_pad(root, panel, plant::plimplate_e);
    document->end_transaction(*document, true, true);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "GSM page", wxDefaultPosition, wxSize(700, 700));
    frame->Show();
    {
        gui::wx::wx_factory_t parent(frame, gui::wx::window_kind_e::frame_e, false);
        auto& node = dynamic_cast<plant::node_gsm_t&>(document->plant_.data(panel));
        std::unique_ptr<doc::property_page_t> page(node.create_property_dialog(parent));
        ASSERT_TRUE(page);
        page->show(*document, panel);
        wxtest::run_for(200);

        wxWindow* window = nullptr;
        for (wxWindow* child : frame->GetChildren())
            if (child->GetName() == "panel")
                window = child;
        ASSERT_NE(window, nullptr);
        const wxSize client = window->GetClientSize();
        int shown = 0;
        bool language_shown = false;
        for (wxWindow* control : window->GetChildren()) {
            if (!control->IsShown())
                continue;
            ++shown;
            const wxString label = control->GetLabel();
            SCOPED_TRACE(label.ToStdString());
            if (label == "Language" || label == "Vocal message" || label == "Keyboard")
                language_shown = true;
            const wxRect r = control->GetRect();
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.width, client.x);
            EXPECT_LE(r.y + r.height, client.y);
            if (dynamic_cast<wxStaticText*>(control) || dynamic_cast<wxCheckBox*>(control)) {
                EXPECT_GE(r.width, control->GetBestSize().x);
            }
        }
        EXPECT_GT(shown, 20);
        EXPECT_FALSE(language_shown) << "a row that a new panel hides is shown";
        std::filesystem::create_directories(wxtest::output_folder() + "/pages");
        const std::string shot = wxtest::save_screenshot(window, "pages/gsm_panel");
        EXPECT_FALSE(shot.empty());
        std::printf("GSM page: client %dx%d, screenshot %s\n", client.x, client.y, shot.c_str());
        // The tone rows, shown by the customise box, fit as well.
        auto* typed = dynamic_cast<plant::property_node_t<plant::node_gsm_t>*>(page.get());
        ASSERT_NE(typed, nullptr);
        typed->customize_box_->set_checked(true);
        typed->update_controls();
        wxtest::run_for(100);
        const wxSize grown = window->GetClientSize();
        int tones = 0;
        for (wxWindow* control : window->GetChildren()) {
            if (!control->IsShown())
                continue;
            const wxString label = control->GetLabel();
            if (label == "Keyboard" || label == "Busy" || label == "Door open" || label == "Call ring")
                ++tones;
            const wxRect r = control->GetRect();
            EXPECT_LE(r.x + r.width, grown.x) << label.ToStdString();
            EXPECT_LE(r.y + r.height, grown.y) << label.ToStdString();
        }
        EXPECT_EQ(tones, 4);
        EXPECT_FALSE(wxtest::save_screenshot(window, "pages/gsm_panel_tones").empty());
        page.reset();
    }
    frame->Destroy();
    wxtest::run_for(50);
}
