// The split of the devices view on a real display: the palette and property column has the
// same width whether the plant was opened at start-up (a plant file named on the command line)
// or later through File > Open, and a window narrower than the column gives the column its whole width.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/treectrl.h>

#include <memory>
#include <string>

#include "base/text.hpp"
#include "core/document.hpp"
#include "gui/port_formulas.hpp"
#include "shell/config.hpp"
#include "shell/main_window.hpp"
#include "views/devices_view.hpp"
#include "wxport/factories.hpp"
#include "wxport/tree.hpp"
#include "main_window_fixture.hpp"
#include "wx_test_support.hpp"

namespace {

const std::string plant_path = std::string(LZ_SOURCE_DIR) + "/tests/data/plants/gsm_panel.quor-zefra";

// The outer splitter of the open plant's devices view (the palette's splitter's parent).
wxSplitterWindow* devices_splitter(gui::window_t& window)
{
    auto document = window.get_document();
    if (!document || document->get_views().empty())
        return nullptr;
    auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
    auto* palette = view ? dynamic_cast<gui::wx::wx_tree_t*>(view->palette()) : nullptr;
    wxWindow* inner = palette && palette->native() ? palette->native()->GetParent() : nullptr;
    return inner ? dynamic_cast<wxSplitterWindow*>(inner->GetParent()) : nullptr;
}

// The splitter once the window has come to rest: its width and the width of its right side.
struct split_t {
    int width = 0;
    int column = 0;
};

split_t settled_split(gui::window_t& window)
{
    wxSplitterWindow* splitter = devices_splitter(window);
    if (!splitter)
        return {};
    wxtest::run_until([&] { return splitter->IsShownOnScreen(); }, 5000);
    wxtest::run_for(600);
    const int width = splitter->GetClientSize().x;
    return {width, width - splitter->GetSashPosition()};
}

class wx_devices_split : public wxtest::main_window_test {
protected:
    void SetUp() override
    {
        saved_position_ = cfg::get_config()->position;
        wxtest::main_window_test::SetUp();
    }
    void TearDown() override
    {
        wxtest::main_window_test::TearDown();
        cfg::get_config()->position = saved_position_;
    }

    // Closes the fixture's window and starts again as the program does with a plant file
    // named on the command line, the window placed at `rect`.
    void restart_with_plant(const geo::rect_t<int>& rect)
    {
        window_->on_exit();
        ASSERT_TRUE(wxtest::run_until([&] { return !frame_; }, 3000));
        window_.reset();
        cfg::get_config()->position = rect;
        window_ = gui::application_t::get_instance().create_main_window(from_utf8(plant_path));
        frame_ = dynamic_cast<wxFrame*>(dynamic_cast<gui::wx::wx_widget_factory_base_t*>(window_->frame())->get_window());
        ASSERT_NE(frame_, nullptr);
        ASSERT_TRUE(wxtest::run_until([&] { return frame_->IsShownOnScreen(); }));
    }

    geo::rect_t<int> saved_position_;
};

TEST_F(wx_devices_split, the_column_is_the_same_after_a_start_with_a_plant_and_after_file_open)
{
    for (const geo::rect_t<int> rect : {geo::rect_t<int>(10, 10, 640, 480), geo::rect_t<int>(20, 20, 1000, 700)}) {
        SCOPED_TRACE(rect.width);
        restart_with_plant(rect);
        const split_t at_start = settled_split(*window_);
        const std::string shot = wxtest::save_screenshot(frame_, "devices_split_start_" + std::to_string(rect.width));
        std::printf("start with a plant, %d wide: splitter %d, column %d, screenshot %s\n", rect.width,
                    at_start.width, at_start.column, shot.c_str());
        ASSERT_GT(at_start.width, 0);

        ASSERT_TRUE(window_->open_file(from_utf8(plant_path)));  // as File > Open does
        const split_t after_open = settled_split(*window_);
        std::printf("File > Open: splitter %d, column %d\n", after_open.width, after_open.column);
        EXPECT_EQ(at_start.width, after_open.width);
        EXPECT_EQ(at_start.column, after_open.column);
        // The view's column: 444 pixels of the notebook's width (a few less of the page's).
        EXPECT_NEAR(after_open.column, 444, 12);

        // The window system may still be placing the window while the plant opens: the
        // notebook is between two sizes then, and gets its own once the frame lays it out.
        wxWindow* notebook = dynamic_cast<gui::wx::wx_widget_factory_base_t*>(window_->views_notebook())->get_window();
        notebook->SetSize(187, notebook->GetSize().y);
        ASSERT_TRUE(window_->open_file(from_utf8(plant_path)));
        frame_->SendSizeEvent();
        const split_t between = settled_split(*window_);
        std::printf("opened while between sizes: splitter %d, column %d\n", between.width, between.column);
        EXPECT_EQ(between.width, after_open.width);
        EXPECT_EQ(between.column, after_open.column);
        window_->set_document(nullptr);
    }
}

// The column asked for is wider than the window: the sash goes to the first edge (the tree
// takes none of the width) and stays inside the splitter, where the user can drag it.
TEST_F(wx_devices_split, a_window_narrower_than_the_column_gives_the_column_the_whole_width)
{
    restart_with_plant({10, 10, 400, 400});
    const split_t split = settled_split(*window_);
    ASSERT_GT(split.width, 0);
    EXPECT_LE(split.width - split.column, 2) << "the sash at the first edge";
    EXPECT_LE(split.column, split.width);
    window_->set_document(nullptr);
}

} // namespace
