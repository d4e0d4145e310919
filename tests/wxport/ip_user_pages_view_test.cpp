// The PABX SIP user's page as the toolkit shows it: with "Trusted" on, the "IP Address" and
// "Port" rows and no "SIP Username" row; with it off, the reverse. Clicking "Trusted" swaps the
// rows and resizes the page. Screenshots go to the test output ("ip/pabx_page_*.png").
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>

#include <memory>
#include <set>
#include <string>

#include <boost/make_shared.hpp>

#include "core/document.hpp"
#include "core/plant.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "wxport/factories.hpp"
#include "wx_page_support.hpp"

namespace {

std::set<std::string> wx_pabx_shown_labels(wxWindow& panel)
{
    std::set<std::string> shown;
    for (wxWindow* control : panel.GetChildren())
        if (control->IsShown())
            shown.insert(control->GetLabel().ToStdString());
    return shown;
}

TEST(wx_ip_user_pages, pabx_page_with_trusted_on_and_off)
{
    wxtest::install_program_services();
    std::unique_ptr<doc::document_t> document(doc::make_document_wan(false));
    plant::plant_t& plant = document->plant_;
    const plant::vertex_handle_t root = plant::find_root_node(plant);
    ASSERT_NE(root, nullptr);
    plant::vertex_handle_t pad = plant.find_pad(root, plant::ipplant_e);
    if (!pad)
        pad = plant::add_own_pad(plant, root, boost::make_shared<plant::pad_t>(plant::ipplant_e, 100));
    auto pabx = boost::make_shared<plant::node_user_pabx_sip_t>();
    pabx->type_name_ = L"sip_gw_pabx";
    pabx->name_ = L"Switchboard PABX";
    pabx->account_ = L"00400154321";
    pabx->ip_ = L"192.168.1.40";
    const plant::vertex_handle_t vertex = plant.add_vertex(pabx);
    plant.add_edge(pad, vertex, 0, plant::attach_color_e);

    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted);
        pabx->trusted_ = trusted;
        std::set<std::string> shown;
        wxSize first_size;
        wxSize toggled_size;
        std::set<std::string> toggled;
        wxtest::show_property_page(
            *document, vertex, trusted ? "ip/pabx_page_trusted" : "ip/pabx_page_not_trusted",
            {"PABX user", wxSize(480, 460), false},
            [&](wxWindow& control) { shown.insert(control.GetLabel().ToStdString()); },
            [&](wxWindow&, wxWindow& panel) {
                // The user clicks "Trusted": the rows swap and the page takes its new size.
                first_size = panel.GetClientSize();
                wxCheckBox* box = nullptr;
                for (wxWindow* control : panel.GetChildren())
                    if (auto* check = dynamic_cast<wxCheckBox*>(control); check && check->GetLabel() == "Trusted")
                        box = check;
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->GetValue(), trusted);
                box->SetValue(!trusted);
                wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
                click.SetEventObject(box);
                click.SetInt(!trusted);
                box->GetEventHandler()->ProcessEvent(click);
                wxtest::run_for(100);
                toggled = wx_pabx_shown_labels(panel);
                toggled_size = panel.GetClientSize();
            });
        EXPECT_EQ(shown.count("IP Address"), trusted ? 1u : 0u);
        EXPECT_EQ(shown.count("Port"), trusted ? 1u : 0u);
        EXPECT_EQ(shown.count("SIP Username"), trusted ? 0u : 1u);
        EXPECT_EQ(shown.count("Audio codecs"), 1u);
        EXPECT_EQ(toggled.count("IP Address"), trusted ? 0u : 1u);
        EXPECT_EQ(toggled.count("SIP Username"), trusted ? 1u : 0u);
        EXPECT_NE(toggled_size, first_size);
    }
}

} // namespace
