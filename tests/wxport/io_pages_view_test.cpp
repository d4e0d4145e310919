// The I/O pages as an installer meets them in the program's main window, with the golden I/O
// plant open: a code input's page refuses "12a4" when the selection moves on (the code stays),
// and an aux event's page links the event to a source. Screenshots go to the test output
// ("io_pages/view_*.png").
#include <gtest/gtest.h>

#include <wx/ctrlsub.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <filesystem>
#include <string>

#include "base/text.hpp"
#include "core/graph_queries.hpp"
#include "core/plant.hpp"
#include "devtypes/io_nodes.hpp"
#include "aspects/link_choosers.hpp"
#include "views/devices_view.hpp"
#include "wxport/tree.hpp"
#include "block_window_fixture.hpp"
#include "wx_page_support.hpp"

namespace {

// The control on the row of the caption (the first one to its right).
wxWindow* io_view_control_beside(wxWindow* root, const wxString& caption)
{
    for (wxWindow* child : root->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->IsShown() && label->GetLabel() == caption) {
            const wxRect at = label->GetRect();
            for (wxWindow* other : root->GetChildren())
                if (other != label && !dynamic_cast<wxStaticText*>(other) && other->IsShown() &&
                    other->GetRect().GetTop() <= at.GetBottom() && other->GetRect().GetBottom() >= at.GetTop() &&
                    other->GetRect().GetLeft() > at.GetLeft())
                    return other;
        }
        if (wxWindow* found = io_view_control_beside(child, caption))
            return found;
    }
    return nullptr;
}

class wx_io_pages_view : public wxtest::plant_view_test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(wxtest::output_folder() + "/io_pages");
        wxtest::plant_view_test::SetUp();
        open("io_nodes.quor-zefra");
    }
    plant::vertex_handle_t named(const std::wstring& name)
    {
        plant::vertex_handle_t found = nullptr;
        plant::for_each_vertex(document_->plant_, [&](plant::vertex_handle_t v) {
            if (!found && plant::get_node_name(document_->plant_, v) == name)
                found = v;
        });
        return found;
    }
    // Selects the node's item in the plant tree, as a click does.
    bool select(const std::wstring& name)
    {
        wxTreeCtrl* tree = plant_tree_->native();
        const wxTreeItemId item = wxtest::find_tree_item(tree, tree->GetRootItem(), name);
        EXPECT_TRUE(item.IsOk()) << to_utf8(name);
        if (!item.IsOk())
            return false;
        tree->SelectItem(item);
        wxtest::run_for(150);
        return true;
    }
};

TEST_F(wx_io_pages_view, a_code_input_page_refuses_a_letter_and_an_event_page_links_its_source)
{
    const plant::vertex_handle_t code_input = named(L"Input 3");
    ASSERT_NE(code_input, nullptr);
    ASSERT_TRUE(select(L"Input 3"));
    auto* code = dynamic_cast<wxTextCtrl*>(io_view_control_beside(frame_, "Code"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->GetValue(), "1234");
    code->SetValue("12a4");
    wxtest::run_for(50);
    EXPECT_FALSE(wxtest::save_screenshot(frame_, "io_pages/view_code_input").empty());
    ASSERT_TRUE(select(L"Relay 1"));
    bool refused = false;
    for (const auto& message : wxtest::messages())
        refused |= message.text.find(L"Code Character 'a' is not allowed (only 0123456789 are)") != std::wstring::npos;
    EXPECT_TRUE(refused);
    EXPECT_EQ(dynamic_cast<plant::node_input_code_t&>(document_->plant_.data(code_input)).code_, L"1234");
    wxtest::clear_messages();

    const plant::vertex_handle_t event = named(L"Aux 16");
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(select(L"Aux 16"));
    auto* sources = dynamic_cast<wxItemContainer*>(io_view_control_beside(frame_, "Event source"));
    ASSERT_NE(sources, nullptr);
    ASSERT_GE(sources->GetCount(), 2u);
    int chosen = -1;
    for (unsigned i = 0; i < sources->GetCount() && chosen < 0; ++i)
        if (sources->GetString(i) != wxString(translate(L"<None>")) && static_cast<int>(i) != sources->GetSelection())
            chosen = static_cast<int>(i);
    ASSERT_GE(chosen, 0);
    const std::wstring source_name = sources->GetString(chosen).ToStdWstring();
    sources->SetSelection(chosen);
    wxtest::run_for(50);
    EXPECT_FALSE(wxtest::save_screenshot(frame_, "io_pages/view_aux_event").empty());
    ASSERT_TRUE(select(L"Relay 1"));
    const plant::pad_links_t links(document_->plant_, event, plant::plimevent_target_e);
    ASSERT_EQ(links.vertices_.size(), 1u);
    EXPECT_EQ(plant::get_node_name(document_->plant_, links.vertices_.front()), source_name);
    EXPECT_TRUE(wxtest::messages().empty());
}

} // namespace
