// Trees of the wxWidgets port: items, colours, events and in-process drag and drop.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "base/text.hpp"
#include "support/source_dir.hpp"
#include "wxport/image_list.hpp"
#include "wxport/tree.hpp"
#include "wxport/widgets.hpp"
#include "wx_test_support.hpp"

namespace {

using namespace gui;

struct tag_t : tree_item_data_t {
    explicit tag_t(int v, int* deleted = nullptr) : value(v), deleted_(deleted) {}
    ~tag_t() override
    {
        if (deleted_)
            ++*deleted_;
    }
    int value;
    int* deleted_;
};

int value_of(tree_item_t* item)
{
    auto* tag = item ? dynamic_cast<tag_t*>(item->get_data()) : nullptr;
    return tag ? tag->value : -1;
}

// Two trees side by side on a shown frame; `a` has root 1 with children 2 and 3, `b` root 10.
class wx_tree_test : public testing::Test {
protected:
    void SetUp() override
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, "trees", wxDefaultPosition, wxSize(600, 400));
        auto* panel = new wxPanel(frame_);
        a_.reset(wx::make_tree(panel));
        b_.reset(wx::make_tree(panel));
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(control(a_.get()), 1, wxEXPAND);
        sizer->Add(control(b_.get()), 1, wxEXPAND);
        panel->SetSizer(sizer);
        root_ = a_->add_item(nullptr, new tag_t(1));
        a_->set_item_text(root_, L"root");
        first_ = a_->add_item(root_, new tag_t(2));
        a_->set_item_text(first_, L"first");
        second_ = a_->add_item(root_, new tag_t(3));
        a_->set_item_text(second_, L"second");
        a_->expand_item(root_, true);
        target_ = b_->add_item(nullptr, new tag_t(10));
        b_->set_item_text(target_, L"target");
        frame_->Show();
        frame_->Layout();
        wxtest::run_for(30);
    }
    void TearDown() override
    {
        wx::MyTreeCtrl::set_drag_runner({});
        a_.reset();
        b_.reset();
        frame_->Destroy();
        wxtest::run_for(5);
    }
    static wx::MyTreeCtrl* control(tree_t* tree) { return static_cast<wx::MyTreeCtrl*>(wx::native_window(tree)); }
    // The centre of an item's label in its control.
    static wxPoint centre_of(tree_t* tree, tree_item_t* item)
    {
        wxRect r;
        EXPECT_TRUE(control(tree)->GetBoundingRect(static_cast<wx::wx_tree_t*>(tree)->id_of(item), r, true));
        return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
    }

    wxFrame* frame_ = nullptr;
    std::unique_ptr<tree_t> a_, b_;
    tree_item_t *root_ = nullptr, *first_ = nullptr, *second_ = nullptr, *target_ = nullptr;
};

TEST_F(wx_tree_test, items_data_and_walk)
{
    EXPECT_EQ(control(a_.get())->GetId(), 1001);
    EXPECT_EQ(a_->get_first_child(nullptr), root_);
    EXPECT_EQ(value_of(a_->get_first_child(nullptr)), 1);
    EXPECT_EQ(a_->get_first_child(root_), first_);
    EXPECT_EQ(a_->get_next_sibling(first_), second_);
    EXPECT_EQ(a_->get_next_sibling(second_), nullptr);
    EXPECT_EQ(a_->get_first_child(first_), nullptr);
    // The children in one list, as the first-child and next-sibling steps give them.
    EXPECT_EQ(a_->get_children(nullptr), std::vector<tree_item_t*>{root_});
    EXPECT_EQ(a_->get_children(root_), (std::vector<tree_item_t*>{first_, second_}));
    EXPECT_TRUE(a_->get_children(first_).empty());
    EXPECT_TRUE(a_->get_children(target_).empty());  // an item of another tree
    // Setting the text it has already leaves the item as it is.
    a_->set_item_text(first_, L"first");
    EXPECT_EQ(a_->get_item_text(first_), L"first");
    a_->set_item_text(first_, L"first!");
    EXPECT_EQ(a_->get_item_text(first_), L"first!");
    a_->set_item_text(first_, L"first");
    EXPECT_EQ(a_->get_item_text(first_), L"first");
    EXPECT_EQ(a_->get_item_text(nullptr), L"");
    EXPECT_EQ(a_->get_item_text(target_), L"");  // an item of another tree
    EXPECT_TRUE(a_->is_item_visible(first_));
    EXPECT_FALSE(a_->is_item_visible(nullptr));

    // Replacing data deletes the old; deleting an item deletes its data and children.
    int deleted = 0;
    first_->set_data(new tag_t(20, &deleted));
    tree_item_t* child = a_->add_item(first_, new tag_t(21, &deleted));
    first_->set_data(first_->get_data());
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(a_->get_first_child(first_), child);
    a_->delete_item(first_);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(a_->get_first_child(root_), second_);
}

TEST_F(wx_tree_test, colour_is_0x00BBGGRR_and_images)
{
    wx::MyTreeCtrl* tree = control(a_.get());
    wx::wx_tree_t* wrapper = static_cast<wx::wx_tree_t*>(a_.get());
    a_->set_item_colour(first_, 0x0000FF);
    EXPECT_EQ(tree->GetItemTextColour(wrapper->id_of(first_)), wxColour(255, 0, 0));
    a_->set_item_colour(second_, 0x00FF8000);
    EXPECT_EQ(tree->GetItemTextColour(wrapper->id_of(second_)), wxColour(0, 0x80, 0xFF));
    a_->set_item_bold(first_, true);
    EXPECT_TRUE(tree->IsBold(wrapper->id_of(first_)));

    // Without images to show an item names none (the toolkit would draw a missing bitmap).
    EXPECT_EQ(tree->GetItemImage(wrapper->id_of(first_)), -1);
    a_->set_item_image_index(first_, 3);
    EXPECT_EQ(tree->GetItemImage(wrapper->id_of(first_)), 3);
    a_->set_item_image_index(first_, -1);
    EXPECT_EQ(tree->GetItemImage(wrapper->id_of(first_)), 3);
    a_->set_item_image(first_, L"x.png");  // no list: nothing
    EXPECT_EQ(tree->GetItemImage(wrapper->id_of(first_)), 3);
}

// An item added with its text and image shows what one added bare and then given them
// shows: a name of the list its picture, a name the list lacks image 0, no list no image.
TEST_F(wx_tree_test, an_item_added_labelled_equals_one_labelled_after)
{
    const std::wstring graphics = from_utf8(std::string(LZ_SOURCE_DIR) + "/resources/Graphics/");
    struct case_t {
        const char* what;
        bool list;
        std::wstring image;
    } const cases[] = {
        {"a picture of the list", true, L"and.ico"},
        {"a second picture, added to the list by its name", true, L"KESTRO.ico"},
        {"a name the list lacks", true, L"no-such-picture.ico"},
        {"no list", false, L"and.ico"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<tree_t> tree(wx::make_tree(control(b_.get())->GetParent()));
        if (c.list) {
            auto* list = new wx::wx_image_list_t(graphics, 16);
            list->add(L"accessories.ico"); // image 0 of a list that holds pictures
            tree->set_image_list(list);
        }
        auto* wrapper = static_cast<wx::wx_tree_t*>(tree.get());
        tree_item_t* root = tree->add_item(nullptr, new tag_t(1));
        tree_item_t* after = tree->add_item(root, new tag_t(2));
        tree->set_item_text(after, L"Flat 1.1.1");
        tree->set_item_image(after, c.image);
        tree_item_t* labelled = tree->add_labelled_item(root, new tag_t(3), L"Flat 1.1.1", c.image);
        ASSERT_NE(labelled, nullptr);
        EXPECT_EQ(value_of(labelled), 3);
        EXPECT_EQ(tree->get_children(root), (std::vector<tree_item_t*>{after, labelled}));
        const wxTreeItemId a = wrapper->id_of(after), b = wrapper->id_of(labelled);
        EXPECT_EQ(wrapper->native()->GetItemText(b), wrapper->native()->GetItemText(a));
        EXPECT_EQ(wrapper->native()->GetItemText(b), "Flat 1.1.1");
        EXPECT_EQ(wrapper->native()->GetItemImage(b), wrapper->native()->GetItemImage(a));
    }
}

TEST_F(wx_tree_test, tree_takes_its_image_lists_over)
{
    struct probe_list_t : wx::wx_image_list_t {
        probe_list_t(bool* gone) : wx_image_list_t(L"/nonexistent/", 16), gone_(gone) {}
        ~probe_list_t() override { *gone_ = true; }
        bool* gone_;
    };
    bool normal_gone = false, state_gone = false, replaced_gone = false, list_gone = false;
    auto* replaced = new probe_list_t(&replaced_gone);
    a_->set_image_list(replaced);
    a_->set_image_list(replaced);  // the same list again changes nothing
    EXPECT_FALSE(replaced_gone);
    a_->set_image_list(new probe_list_t(&normal_gone));
    EXPECT_TRUE(replaced_gone);
    a_->set_state_image_list(new probe_list_t(&state_gone));

    // A list view does not take its list over.
    auto* own = new probe_list_t(&list_gone);
    std::unique_ptr<list_t> list(wx::make_list(control(b_.get())->GetParent()));
    list->set_image_list(own);
    list.reset();
    EXPECT_FALSE(list_gone);

    a_.reset();
    EXPECT_TRUE(normal_gone);
    EXPECT_TRUE(state_gone);
    // The list view's control lives until the window goes; then the list is free to go.
    frame_->Destroy();
    wxtest::run_for(5);
    frame_ = new wxFrame(nullptr, wxID_ANY, "again");
    delete own;
}

TEST_F(wx_tree_test, events_reach_the_callbacks)
{
    std::vector<int> selected, expanded, right;
    a_->set_selection_callback([&](tree_item_t* item) { selected.push_back(value_of(item)); });
    a_->set_expand_callback([&](tree_item_t* item) { expanded.push_back(value_of(item)); });
    a_->set_right_click_callback([&](tree_item_t* item) { right.push_back(value_of(item)); });

    a_->select_item(second_);
    EXPECT_EQ(selected, std::vector<int>{3});
    a_->add_item(second_, new tag_t(4));
    a_->expand_item(second_, true);
    EXPECT_EQ(expanded, std::vector<int>{3});

    wx::MyTreeCtrl* tree = control(a_.get());
    for (const wxPoint& p : {centre_of(a_.get(), first_), wxPoint(tree->GetClientSize().x - 2, tree->GetClientSize().y - 2)}) {
        wxMouseEvent down(wxEVT_RIGHT_DOWN);
        down.SetPosition(p);
        down.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(down);
    }
    EXPECT_EQ(right, (std::vector<int>{2, -1}));  // empty space: null
}

TEST_F(wx_tree_test, item_tooltip_follows_the_mouse)
{
    first_->set_tooltip(L"first tip");
    wx::MyTreeCtrl* tree = control(a_.get());
    auto move_to = [tree](const wxPoint& p) {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(p);
        motion.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(motion);
    };
    move_to(centre_of(a_.get(), first_));
    EXPECT_EQ(tree->GetToolTipText(), "first tip");
    move_to(centre_of(a_.get(), second_));  // no tooltip of its own
    EXPECT_EQ(tree->GetToolTipText(), "");
}

// The user drags `from` and the runner plays the drag's course while it runs.
TEST_F(wx_tree_test, in_process_drag_drops_once)
{
    std::vector<int> begun, dropped, dropped_again;
    a_->set_drag_callbacks([&](tree_item_t* item) { begun.push_back(value_of(item)); }, {}, {});
    b_->set_drag_callbacks({}, [&](tree_item_t* item) { dropped.push_back(value_of(item)); },
                           [&](tree_item_t* item) { return value_of(item) == 10; });
    ASSERT_NE(control(b_.get())->GetDropTarget(), nullptr);
    EXPECT_EQ(control(a_.get())->GetDropTarget(), nullptr);  // no drop callback, no target

    wx::MyTreeCtrl* target = control(b_.get());
    const wxPoint on_item = centre_of(b_.get(), target_);
    std::vector<wxDragResult> answers;
    bool first_drop = false, second_drop = false;
    wx::MyTreeCtrl::set_drag_runner([&](wx::MyTreeCtrl& source, wxDropSource&) {
        EXPECT_EQ(&source, control(a_.get()));
        answers.push_back(target->drop_target_->OnDragOver(on_item.x, on_item.y, wxDragCopy));
        answers.push_back(target->drop_target_->OnDragOver(2, target->GetClientSize().y - 2, wxDragCopy));
        EXPECT_TRUE(target->drop_target_->OnDrop(on_item.x, on_item.y));
        first_drop = target->drop(on_item.x, on_item.y, wx::tree_drag_t::token());
        second_drop = target->drop(on_item.x, on_item.y, wx::tree_drag_t::token());
        // The tree's own end-of-drag report comes too: not delivered a second time.
        wxTreeEvent end(wxEVT_TREE_END_DRAG, control(a_.get()), wxTreeItemId());
        control(a_.get())->GetEventHandler()->ProcessEvent(end);
    });
    const std::string before = wx::tree_drag_t::token();
    control(a_.get())->begin_drag(static_cast<wx::wx_tree_t*>(a_.get())->id_of(first_));

    EXPECT_TRUE(before.empty());
    EXPECT_EQ(begun, std::vector<int>{2});
    EXPECT_EQ(answers, (std::vector<wxDragResult>{wxDragCopy, wxDragNone}));
    EXPECT_TRUE(first_drop);
    EXPECT_FALSE(second_drop);
    EXPECT_EQ(dropped, std::vector<int>{10});
    EXPECT_FALSE(wx::tree_drag_t::active());

    // A second set_drag_callbacks reaches the drop target too.
    b_->set_drag_callbacks({}, [&](tree_item_t* item) { dropped_again.push_back(value_of(item)); },
                           [](tree_item_t*) { return true; });
    wx::MyTreeCtrl::set_drag_runner([&](wx::MyTreeCtrl&, wxDropSource&) {
        target->drop(on_item.x, on_item.y, wx::tree_drag_t::token());
    });
    control(a_.get())->begin_drag(static_cast<wx::wx_tree_t*>(a_.get())->id_of(second_));
    EXPECT_EQ(dropped, std::vector<int>{10});
    EXPECT_EQ(dropped_again, std::vector<int>{10});

    // The drag flag: set by the drag, taken once.
    EXPECT_TRUE(a_->take_drag_flag());
    EXPECT_FALSE(a_->take_drag_flag());
}

// A real drag with the mouse through the display server, from an item of one tree onto an
// item of the other: the toolkit carries the drag's token to the drop target.
TEST_F(wx_tree_test, real_mouse_drag_between_trees)
{
    std::vector<int> begun, dropped;
    a_->set_drag_callbacks([&](tree_item_t* item) { begun.push_back(value_of(item)); }, {}, {});
    b_->set_drag_callbacks({}, [&](tree_item_t* item) { dropped.push_back(value_of(item)); },
                           [](tree_item_t*) { return true; });
    frame_->Raise();
    wxtest::run_for(50);

    wx::MyTreeCtrl* source = control(a_.get());
    wx::MyTreeCtrl* target = control(b_.get());
    const wxPoint from = source->ClientToScreen(centre_of(a_.get(), first_));
    const wxPoint to = target->ClientToScreen(centre_of(b_.get(), target_));

    // Once the drag runs (the toolkit's drag loop then holds the test's own call), a timer
    // moves the mouse onto the target and releases the button.
    wxUIActionSimulator user;
    int step = 0;
    std::unique_ptr<gui::timer_t> timer(wx::make_timer());
    timer->set_callback([&] {
        if (!wx::tree_drag_t::active() || step > 12)
            return;
        ++step;
        if (step <= 10)
            user.MouseMove(from + (to - from) * step / 10);
        else if (step == 11)
            user.MouseMove(to + wxPoint(1, 0));
        else
            user.MouseUp();
    });
    timer->start(30);
    user.MouseMove(from);
    wxtest::run_for(20);
    user.MouseDown();
    wxtest::run_for(20);
    for (int i = 1; i <= 5 && begun.empty(); ++i) {  // enough movement for the tree to begin a drag
        user.MouseMove(from + wxPoint(0, 2 * i));
        wxtest::run_for(10);
    }
    EXPECT_TRUE(wxtest::run_until([&] { return !dropped.empty(); }, 5000));
    if (step < 12)
        user.MouseUp();
    timer.reset();
    EXPECT_EQ(begun, std::vector<int>{2});
    EXPECT_EQ(dropped, std::vector<int>{10});
    EXPECT_FALSE(wx::tree_drag_t::active());
}

TEST_F(wx_tree_test, foreign_and_left_over_drops_are_ignored)
{
    int dropped = 0;
    b_->set_drag_callbacks({}, [&](tree_item_t*) { ++dropped; }, [](tree_item_t*) { return true; });
    wx::MyTreeCtrl* target = control(b_.get());
    const wxPoint on_item = centre_of(b_.get(), target_);

    // No drag of this process runs: another application's drag is refused outright.
    EXPECT_EQ(target->drop_target_->OnDragOver(on_item.x, on_item.y, wxDragCopy), wxDragNone);
    EXPECT_FALSE(target->drop_target_->OnDrop(on_item.x, on_item.y));
    EXPECT_FALSE(target->drop(on_item.x, on_item.y, "anything"));
    EXPECT_FALSE(target->drop(on_item.x, on_item.y, ""));
    // A drop whose data cannot be read (no drag data) is refused.
    EXPECT_EQ(target->drop_target_->OnData(on_item.x, on_item.y, wxDragCopy), wxDragNone);

    // During our own drag, a payload with another token is refused; after the drag its own
    // token is refused too (a left-over).
    std::string token;
    bool wrong = true;
    wx::MyTreeCtrl::set_drag_runner([&](wx::MyTreeCtrl&, wxDropSource&) {
        token = wx::tree_drag_t::token();
        wrong = target->drop(on_item.x, on_item.y, token + "x");
    });
    a_->set_drag_callbacks([](tree_item_t*) {}, {}, {});
    control(a_.get())->begin_drag(static_cast<wx::wx_tree_t*>(a_.get())->id_of(first_));
    EXPECT_FALSE(wrong);
    EXPECT_FALSE(token.empty());
    EXPECT_FALSE(target->drop(on_item.x, on_item.y, token));
    EXPECT_EQ(dropped, 0);

    // A drag that starts on no item runs no drag at all.
    bool ran = false;
    wx::MyTreeCtrl::set_drag_runner([&](wx::MyTreeCtrl&, wxDropSource&) { ran = true; });
    control(a_.get())->begin_drag(wxTreeItemId());
    EXPECT_FALSE(ran);
}

} // namespace
