// Keys and toolkit ids: command ids reach the toolkit outside its stock range, so no menu
// item shows or answers a stock accelerator; Ctrl+O/S/Q run what their menu items run; Esc
// and Enter in dialogs.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/container.hpp"
#include "gui/dialog.hpp"
#include "gui/menus.hpp"
#include "wxport/factories.hpp"
#include "wxport/ids.hpp"
#include "wxport/wx_menus.hpp"
#include "wxport/tree.hpp"
#include "wxport/widgets.hpp"
#include "wxport/windows.hpp"
#include "wx_test_support.hpp"

namespace {

using gui::wx::to_toolkit_id;

wxWindow* keys_window_of(gui::widget_factory_t& factory)
{
    return dynamic_cast<gui::wx::wx_widget_factory_base_t&>(factory).get_window();
}

TEST(toolkit_ids, command_ids_map_both_ways_outside_the_stock_range)
{
    for (int id = gui::first_command_id; id <= gui::last_command_id; ++id) {
        const int toolkit = to_toolkit_id(id);
        ASSERT_FALSE(toolkit >= wxID_LOWEST && toolkit <= wxID_HIGHEST) << id;
        ASSERT_EQ(gui::wx::from_toolkit_id(toolkit), id);
    }
    // Ids that are no command pass unchanged; stock ids coming back name no command.
    EXPECT_EQ(to_toolkit_id(0), 0);
    EXPECT_EQ(to_toolkit_id(wxID_ANY), wxID_ANY);
    for (const int stock : {int(wxID_OPEN), int(wxID_SAVE), int(wxID_EXIT), int(wxID_COPY), int(wxID_SELECTALL), 4999, 6001})
        EXPECT_EQ(gui::wx::from_toolkit_id(stock), 0) << stock;
    EXPECT_FALSE(wxIsStockID(gui::wx::button_id));
    EXPECT_FALSE(wxIsStockID(gui::wx::checkbox_id));
}

// A main window's command surfaces as the program builds them: File with New entries first
// (their command ids are those of wxID_OPEN, wxID_CLOSE, wxID_NEW, wxID_SAVE), then Open, Save
// and Exit with their accelerators; an Edit menu long enough to reach the ids of cut, copy,
// paste and select-all.
class command_keys_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_.reset(gui::wx::make_frame_factory(nullptr));
        top_ = dynamic_cast<wxFrame*>(keys_window_of(*frame_));
        menu_bar_.reset(frame_->make_menu_bar());
        gui::menu_item_t* file = menu_bar_->add_menu(L"File");
        for (const wchar_t* label : {L"New A", L"New B", L"New C", L"New D"})
            add(file, label);
        open_ = add(file, L"Open\tCtrl+O");
        save_ = add(file, L"Save\tCtrl+S");
        exit_ = add(file, L"Exit");
        gui::menu_item_t* edit = menu_bar_->add_menu(L"Edit");
        while (ids_.back() < wxID_SELECTALL + 2)
            add(edit, L"Entry " + std::to_wstring(ids_.size()));
        text_ = new wxTextCtrl(top_, wxID_ANY, "", wxPoint(10, 10), wxSize(200, 30));
        keys_.reset(frame_->make_accelerator());
        keys_->add(2, 'O', open_);
        keys_->add(2, 'S', save_);
        keys_->add(2, 'Q', exit_);
        keys_->apply();
    }

    void TearDown() override
    {
        keys_.reset();
        menu_bar_.reset();
        if (top_)
            top_->Close(true);
        wxtest::run_for(50);
    }

    int add(gui::menu_item_t* menu, const std::wstring& label)
    {
        const std::size_t index = ids_.size();
        const int id = menu->add_item(label, [this, index] { ran_.push_back(index); }, L"");
        ids_.push_back(id);
        labels_.push_back(label.substr(0, label.find(L'\t')));
        return id;
    }
    std::size_t index_of(int id) const
    {
        for (std::size_t i = 0; i < ids_.size(); ++i)
            if (ids_[i] == id)
                return i;
        return ids_.size();
    }

    std::unique_ptr<gui::widget_factory_t> frame_;
    wxFrame* top_ = nullptr;
    std::unique_ptr<gui::menu_bar_t> menu_bar_;
    std::unique_ptr<gui::accelerator_t> keys_;
    wxTextCtrl* text_ = nullptr;
    std::vector<int> ids_;
    std::vector<std::wstring> labels_;
    std::vector<std::size_t> ran_;
    int open_ = 0, save_ = 0, exit_ = 0;
};

TEST_F(command_keys_test, menu_items_keep_their_own_labels_and_only_the_given_accelerators)
{
    ASSERT_GE(ids_.back(), wxID_SELECTALL);
    wxMenuBar* bar = top_->GetMenuBar();
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        SCOPED_TRACE(labels_[i]);
        EXPECT_EQ(ids_[i], gui::first_command_id + static_cast<int>(i));  // the layer's numbers stay
        wxMenuItem* item = bar->FindItem(to_toolkit_id(ids_[i]));
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(wxIsStockID(item->GetId()));
        EXPECT_EQ(item->GetItemLabelText().ToStdWstring(), labels_[i]);
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        const bool given = ids_[i] == open_ || ids_[i] == save_;
        EXPECT_EQ(accel != nullptr, given);
    }
    // The accelerator table carries the toolkit ids of the items.
    const auto& entries = static_cast<gui::wx::wx_accelerator_t*>(keys_.get())->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].GetCommand(), to_toolkit_id(open_));
    EXPECT_EQ(entries[2].GetCommand(), to_toolkit_id(exit_));
}

TEST_F(command_keys_test, ctrl_o_s_q_run_open_save_exit_and_stock_keys_run_nothing)
{
    top_->SetSize(40, 40, 400, 300);
    top_->Show();
    top_->Raise();
    ASSERT_TRUE(wxtest::run_until([&] { return top_->IsShownOnScreen(); }));
    text_->SetFocus();
    wxtest::run_for(100);
    wxUIActionSimulator keyboard;
    keyboard.Text("x");
    if (!wxtest::run_until([&] { return text_->GetValue() == "x"; }, 2000))
        GTEST_SKIP() << "synthetic keys do not reach the window on this display";

    struct key_case_t {
        int key;
        std::size_t expected;  // index of the function that runs, or none
    };
    const std::size_t none = ids_.size();
    const key_case_t cases[] = {
        {'O', index_of(open_)}, {'S', index_of(save_)}, {'Q', index_of(exit_)},
        // Stock accelerators the items were not given: open/close/new/save ids, cut, copy,
        // paste and select-all.
        {'W', none}, {'N', none}, {'X', none}, {'C', none}, {'V', none}, {'A', none},
    };
    for (const key_case_t& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.key));
        ran_.clear();
        text_->SetFocus();
        keyboard.Char(c.key, wxMOD_CONTROL);
        if (c.expected == none) {
            wxtest::run_for(200);
            EXPECT_TRUE(ran_.empty()) << labels_[ran_.empty() ? 0 : ran_.front()];
        } else {
            EXPECT_TRUE(wxtest::run_until([&] { return !ran_.empty(); }, 2000));
            wxtest::run_for(50);
            EXPECT_EQ(ran_, std::vector<std::size_t>{c.expected});
        }
    }
}

// ---- dialogs: Esc and Enter ----

// An edit, Ok (the first button: the default) ending with 1 and Cancel ending with 0.
class keys_dialog_t : public gui::dialog_base_t {
public:
    explicit keys_dialog_t(int kind = 1) : dialog_base_t(nullptr, kind) {}
    void build(gui::widget_factory_t& factory) override
    {
        edit_ = factory.make_edit(false);
        memo_ = factory.make_memo(false, true);
        container_.add(edit_);
        container_ << gui::newline;
        container_.add(memo_);
        container_ << gui::newline << ok_ << cancel_ << gui::newline;
        ok_->set_callback([this] {
            ++ok_presses;
            end(1);
        });
        cancel_->set_callback([this] { end(0); });
    }
    gui::wx::wxMyDialog* native() { return dynamic_cast<gui::wx::wxMyDialog*>(keys_window_of(factory())); }
    wxWindow* control(gui::object_t* widget) { return gui::wx::native_window(widget); }

    gui::edit_t* edit_ = nullptr;
    gui::edit_t* memo_ = nullptr;
    gui::button_slot_t ok_{L"Ok"};
    gui::button_slot_t cancel_{L"Cancel"};
    int ok_presses = 0;
};

// Runs the dialog with `script` called once it is on screen; a watchdog ends a run that the
// script did not end with 99.
int run_dialog(keys_dialog_t& dialog, std::function<void()> script)
{
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.end(99); });
    watchdog.StartOnce(8000);
    wxTheApp->CallAfter([&dialog, script] {
        wxtest::run_until([&dialog] { return dialog.native()->IsShownOnScreen(); }, 3000);
        script();
    });
    return dialog.show_modal();
}

TEST(dialog_keys, esc_and_enter_decisions)
{
    struct case_t {
        const char* name;
        int kind;       // 1: close box
        int key;
        int modifiers;
        int focus;      // 0 edit, 1 memo, 2 cancel button
        int result;     // what show_modal returns (99: still open)
        int ok_presses;
    } cases[] = {
        {"esc closes as its close box does", 1, WXK_ESCAPE, wxMOD_NONE, 0, gui::closed_result, 0},
        {"esc without close box keeps it open", 0, WXK_ESCAPE, wxMOD_NONE, 0, 99, 0},
        {"shift+esc is no close", 1, WXK_ESCAPE, wxMOD_SHIFT, 0, 99, 0},
        {"enter in an edit presses the default button", 1, WXK_RETURN, wxMOD_NONE, 0, 1, 1},
        {"keypad enter too", 1, WXK_NUMPAD_ENTER, wxMOD_NONE, 0, 1, 1},
        {"enter in a multi-line text stays there", 1, WXK_RETURN, wxMOD_NONE, 1, 99, 0},
        {"enter on another button is that button's", 1, WXK_RETURN, wxMOD_NONE, 2, 99, 0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        keys_dialog_t dialog(c.kind);
        const int result = run_dialog(dialog, [&] {
            wxWindow* focus = c.focus == 0   ? dialog.control(dialog.edit_)
                              : c.focus == 1 ? dialog.control(dialog.memo_)
                                             : dialog.control(dialog.cancel_.widget);
            focus->SetFocus();
            wxtest::run_for(30);
            const bool used = dialog.native()->handle_key(c.key, c.modifiers);
            if (c.focus == 2 || c.focus == 1 || c.modifiers != wxMOD_NONE) {
                EXPECT_FALSE(used);
            }
            wxtest::run_for(30);
            if (dialog.native()->IsModal())
                dialog.end(99);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialog.ok_presses, c.ok_presses);
    }
}

TEST(dialog_keys, real_esc_and_enter_keys_reach_the_dialog)
{
    // The default button is the first one made.
    {
        keys_dialog_t dialog;
        bool keys_arrived = true;
        const int result = run_dialog(dialog, [&] {
            EXPECT_EQ(dialog.native()->GetDefaultItem(), dialog.control(dialog.ok_.widget));
            dialog.control(dialog.edit_)->SetFocus();
            wxtest::run_for(50);
            wxUIActionSimulator keys;
            keys.Text("ab");
            keys_arrived = wxtest::run_until([&] { return dialog.edit_->get_text() == L"ab"; }, 2000);
            keys.Char(WXK_RETURN);
        });
        if (!keys_arrived) {
            GTEST_SKIP() << "synthetic keys do not reach the dialog on this display";
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(dialog.ok_presses, 1);
    }
    {
        keys_dialog_t dialog;
        const int result = run_dialog(dialog, [&] {
            dialog.control(dialog.edit_)->SetFocus();
            wxtest::run_for(50);
            wxUIActionSimulator keys;
            keys.Char(WXK_ESCAPE);
        });
        EXPECT_EQ(result, gui::closed_result);
        EXPECT_EQ(dialog.ok_presses, 0);
    }
}

// ---- menu titles and the keys of trees ----

TEST(menu_keys, menu_titles_get_distinct_mnemonics)
{
    struct case_t {
        std::vector<std::wstring> titles;
        std::vector<std::wstring> shown;
    } cases[] = {
        {{L"File", L"Edit", L"Device", L"Help"}, {L"&File", L"&Edit", L"&Device", L"&Help"}},
        {{L"File", L"Find", L"Format"}, {L"&File", L"F&ind", L"F&ormat"}},
        {{L"&Tools", L"Tabs", L"T"}, {L"&Tools", L"T&abs", L"T"}},
        {{L"1 Open", L"Edit"}, {L"&1 Open", L"&Edit"}},
    };
    for (const case_t& c : cases) {
        std::wstring taken;
        std::vector<std::wstring> shown;
        for (const std::wstring& title : c.titles)
            shown.push_back(gui::wx::with_mnemonic(title, taken));
        EXPECT_EQ(shown, c.shown);
    }
    // The menu bar shows them; the titles the program looks menus up by stay as they were.
    std::unique_ptr<gui::widget_factory_t> frame(gui::wx::make_frame_factory(nullptr));
    auto* top = dynamic_cast<wxFrame*>(keys_window_of(*frame));
    {
        std::unique_ptr<gui::menu_bar_t> bar(frame->make_menu_bar());
        bar->add_menu(L"File");
        bar->add_menu(L"Edit");
        EXPECT_EQ(top->GetMenuBar()->GetMenuLabel(0), "&File");
        EXPECT_EQ(top->GetMenuBar()->GetMenuLabel(1), "&Edit");
        EXPECT_EQ(top->GetMenuBar()->FindMenu("Edit"), 1);
    }
    top->Close(true);
    wxtest::run_for(50);
}

TEST(menu_keys, plus_and_minus_accelerators_take_the_keys_that_type_them)
{
    std::unique_ptr<gui::widget_factory_t> frame(gui::wx::make_frame_factory(nullptr));
    auto* top = keys_window_of(*frame);
    {
        std::unique_ptr<gui::accelerator_t> keys(frame->make_accelerator());
        keys->add(2, '+', gui::first_command_id);
        keys->add(2, '-', gui::first_command_id + 1);
        keys->add(2, 'Z', gui::first_command_id + 2);
        const auto& entries = static_cast<gui::wx::wx_accelerator_t*>(keys.get())->entries();
        auto command_of = [&](int flags, int key) {
            for (const wxAcceleratorEntry& entry : entries)
                if (entry.GetFlags() == flags && entry.GetKeyCode() == key)
                    return gui::wx::from_toolkit_id(entry.GetCommand()) - gui::first_command_id;
            return -1;
        };
        EXPECT_EQ(command_of(wxACCEL_CTRL, '+'), 0);
        EXPECT_EQ(command_of(wxACCEL_CTRL | wxACCEL_SHIFT, '='), 0);
        EXPECT_EQ(command_of(wxACCEL_CTRL | wxACCEL_SHIFT, '+'), 0);
        EXPECT_EQ(command_of(wxACCEL_CTRL, WXK_NUMPAD_ADD), 0);
        EXPECT_EQ(command_of(wxACCEL_CTRL, '-'), 1);
        EXPECT_EQ(command_of(wxACCEL_CTRL, WXK_NUMPAD_SUBTRACT), 1);
        EXPECT_EQ(command_of(wxACCEL_CTRL, 'Z'), 2);
        EXPECT_EQ(entries.size(), 7u);
    }
    top->Close(true);
    wxtest::run_for(50);
}

// A tree beside an edit field, with its callbacks recording what they got.
class tree_keys_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_.reset(gui::wx::make_frame_factory(nullptr));
        top_ = dynamic_cast<wxFrame*>(keys_window_of(*frame_));
        tree_.reset(frame_->make_tree());
        native_ = dynamic_cast<gui::wx::wx_tree_t*>(tree_.get())->native();
        native_->SetSize(0, 0, 200, 200);
        text_ = new wxTextCtrl(top_, wxID_ANY, "abc", wxPoint(210, 10), wxSize(150, 30));
        root_ = tree_->add_item(nullptr, nullptr);
        tree_->set_item_text(root_, L"Root");
        child_ = tree_->add_item(root_, nullptr);
        tree_->set_item_text(child_, L"Child");
        tree_->expand_item(root_, true);
        tree_->set_right_click_callback([this](gui::tree_item_t* item) {
            menu_items_.push_back(item);
            popup_at_.push_back(gui::wx::get_keyboard_popup_position());
        });
        tree_->set_delete_key_callback([this](gui::tree_item_t* item) { deleted_.push_back(item); });
    }
    void TearDown() override
    {
        tree_.reset();
        top_->Close(true);
        wxtest::run_for(50);
    }

    std::unique_ptr<gui::widget_factory_t> frame_;
    wxFrame* top_ = nullptr;
    std::unique_ptr<gui::tree_t> tree_;
    gui::wx::MyTreeCtrl* native_ = nullptr;
    wxTextCtrl* text_ = nullptr;
    gui::tree_item_t* root_ = nullptr;
    gui::tree_item_t* child_ = nullptr;
    std::vector<gui::tree_item_t*> menu_items_;
    std::vector<wxPoint> popup_at_;
    std::vector<gui::tree_item_t*> deleted_;
};

TEST_F(tree_keys_test, context_menu_and_delete_keys_act_on_the_selection)
{
    tree_->select_item(child_);
    struct case_t {
        const char* name;
        int key;
        int modifiers;
        bool used;
        int menus;
        int deletes;
    } cases[] = {
        {"menu key", WXK_MENU, wxMOD_NONE, true, 1, 0},
        {"shift+f10", WXK_F10, wxMOD_SHIFT, true, 1, 0},
        {"f10 alone is the toolkit's", WXK_F10, wxMOD_NONE, false, 0, 0},
        {"delete", WXK_DELETE, wxMOD_NONE, true, 0, 1},
        {"keypad delete", WXK_NUMPAD_DELETE, wxMOD_NONE, true, 0, 1},
        {"ctrl+delete is the menu's accelerator", WXK_DELETE, wxMOD_CONTROL, false, 0, 0},
        {"other keys pass", 'A', wxMOD_NONE, false, 0, 0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        menu_items_.clear();
        popup_at_.clear();
        deleted_.clear();
        EXPECT_EQ(native_->handle_key(c.key, c.modifiers), c.used);
        ASSERT_EQ(static_cast<int>(menu_items_.size()), c.menus);
        ASSERT_EQ(static_cast<int>(deleted_.size()), c.deletes);
        if (c.menus) {
            EXPECT_EQ(menu_items_[0], child_);
            // The menu opens at the item, not at the mouse.
            wxRect bounds;
            ASSERT_TRUE(native_->GetBoundingRect(dynamic_cast<gui::wx::wx_tree_t*>(tree_.get())->id_of(child_), bounds, true));
            EXPECT_EQ(popup_at_[0], native_->ClientToScreen(bounds.GetBottomLeft()));
            EXPECT_EQ(gui::wx::get_keyboard_popup_position(), wxDefaultPosition);
        }
        if (c.deletes) {
            EXPECT_EQ(deleted_[0], child_);
        }
    }
}

TEST_F(tree_keys_test, real_keys_reach_the_tree_and_delete_stays_in_an_edit_field)
{
    top_->SetSize(40, 40, 400, 300);
    top_->Show();
    top_->Raise();
    ASSERT_TRUE(wxtest::run_until([&] { return top_->IsShownOnScreen(); }));
    tree_->select_item(child_);
    native_->SetFocus();
    wxtest::run_for(100);
    wxUIActionSimulator keys;
    keys.Char(WXK_DELETE);
    if (!wxtest::run_until([&] { return !deleted_.empty(); }, 1000))
        GTEST_SKIP() << "synthetic keys do not reach the window on this display";
    EXPECT_EQ(deleted_.back(), child_);
    keys.Char(WXK_F10, wxMOD_SHIFT);
    EXPECT_TRUE(wxtest::run_until([&] { return !menu_items_.empty(); }, 1000));
    deleted_.clear();
    text_->SetFocus();
    text_->SetInsertionPoint(0);
    wxtest::run_for(100);
    keys.Char(WXK_DELETE);
    wxtest::run_for(100);
    EXPECT_TRUE(deleted_.empty());
    EXPECT_EQ(text_->GetValue(), "bc");
}

} // namespace
