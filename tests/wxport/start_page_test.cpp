// The first window on a real display: with no plant open the views notebook shows its start
// page with the line on how to begin (pictured), and a new plant's views take its place.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/stattext.h>

#include "base/text.hpp"
#include "main_window_fixture.hpp"
#include "wxport/factories.hpp"

namespace {

class wx_start_page : public wxtest::main_window_test {};

// The shown static texts below the window.
void shown_texts(wxWindow* window, std::vector<std::wstring>& out)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->IsShownOnScreen())
            out.push_back(text->GetLabel().ToStdWstring());
        shown_texts(child, out);
    }
}

TEST_F(wx_start_page, the_first_window_says_how_to_begin)
{
    frame_->SetSize(0, 0, 900, 600);
    wxtest::run_for(100);
    auto* factory = dynamic_cast<gui::wx::wx_widget_factory_base_t*>(window_->views_notebook());
    ASSERT_NE(factory, nullptr);
    auto* notebook = dynamic_cast<wxNotebook*>(factory->get_window());
    ASSERT_NE(notebook, nullptr);
    ASSERT_EQ(notebook->GetPageCount(), 1u);
    EXPECT_EQ(notebook->GetPageText(0), "Start");
    std::vector<std::wstring> texts;
    shown_texts(notebook, texts);
    EXPECT_EQ(texts, std::vector<std::wstring>{
                         L"No plant is open: File > New makes a new plant, File > Open opens a plant file."});
    EXPECT_FALSE(wxtest::save_screenshot(frame_, "start_page").empty());

    window_->new_document(0, false);
    wxtest::run_for(50);
    for (std::size_t i = 0; i < notebook->GetPageCount(); ++i)
        EXPECT_NE(notebook->GetPageText(i), "Start");
    window_->set_document(nullptr);
    wxtest::run_for(20);
    EXPECT_TRUE(wxtest::messages().empty());
}

} // namespace
