// Buttons, check boxes, text widgets, pictures, gauges, timers and image lists of the
// wxWidgets port, on real controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <wx/animate.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "gui/dispatch.hpp"
#include "wxport/adapters.hpp"
#include "wxport/image_list.hpp"
#include "wxport/text_widgets.hpp"
#include "wxport/widgets.hpp"
#include "wx_test_support.hpp"

namespace {

using namespace gui;

// A shown frame with a panel on which the widgets are made.
class wx_widgets_test : public testing::Test {
protected:
    void SetUp() override
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, "widgets", wxDefaultPosition, wxSize(400, 300));
        panel_ = new wxPanel(frame_);
        frame_->Show();
        previous_reporter_ = set_callback_exception_reporter([this](std::exception_ptr error) {
            reported_.push_back(describe_exception(error));
        });
    }
    void TearDown() override
    {
        set_callback_exception_reporter(previous_reporter_);
        frame_->Destroy();
        wxtest::run_for(5);
    }

    // Sends a command event of that type and id to the control, as the toolkit does.
    static void send(wxWindow* control, wxEventType type, int id)
    {
        wxCommandEvent event(type, id);
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    std::vector<std::wstring> reported_;
    exception_reporter_t previous_reporter_;
};

TEST_F(wx_widgets_test, controls_answer_their_own_ids)
{
    int clicks = 0, toggles = 0, enters = 0;
    std::unique_ptr<button_t> button(wx::make_button(panel_, L"OK", [&] { ++clicks; }));
    std::unique_ptr<checkbox_t> box(wx::make_checkbox(panel_, L"Check", [&] { ++toggles; }));
    std::unique_ptr<edit_t> memo(wx::make_memo(panel_, true, false));
    memo->set_callback([&] { ++enters; });

    struct case_t {
        object_t* widget;
        wxEventType type;
        int id;
        int* counter;
    } cases[] = {
        {button.get(), wxEVT_BUTTON, wx::button_id, &clicks},
        {button.get(), wxEVT_MENU, wx::button_id, &clicks},  // a menu command of the button's id
        {box.get(), wxEVT_CHECKBOX, wx::checkbox_id, &toggles},
        {memo.get(), wxEVT_TEXT_ENTER, 0, &enters},
    };
    for (const case_t& c : cases) {
        wxWindow* control = wx::native_window(c.widget);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetId(), c.id);
        const int before = *c.counter;
        send(control, c.type, c.id + 7);  // another id: not this control's event
        EXPECT_EQ(*c.counter, before) << c.id;
        send(control, c.type, c.id);
        EXPECT_EQ(*c.counter, before + 1) << c.id;
    }
    EXPECT_EQ(wx::native_window(box.get())->GetName(), "check");
}

// Real input through the display server: a mouse click on a button and Enter in a memo.
TEST_F(wx_widgets_test, real_click_and_enter_reach_the_callbacks)
{
    int clicks = 0, enters = 0;
    std::unique_ptr<button_t> button(wx::make_button(panel_, L"Press", [&] { ++clicks; }));
    button->set_rect(geo::rect_t<int>(10, 10, 100, 30));
    std::unique_ptr<edit_t> memo(wx::make_memo(panel_, true, false));
    memo->set_rect(geo::rect_t<int>(10, 60, 200, 80));
    memo->set_callback([&] { ++enters; });
    frame_->Raise();
    wxtest::run_for(50);

    wxUIActionSimulator user;
    wxWindow* control = wx::native_window(button.get());
    user.MouseMove(control->ClientToScreen(wxPoint(50, 15)));
    wxtest::run_for(20);
    user.MouseClick();
    EXPECT_TRUE(wxtest::run_until([&] { return clicks == 1; }, 3000));

    memo->set_focus();
    wxtest::run_for(20);
    user.Text("ab");
    user.Char(WXK_RETURN);
    user.Text("c");
    EXPECT_TRUE(wxtest::run_until([&] { return memo->get_text() == L"abc"; }, 3000)) << memo->get_text();
    EXPECT_EQ(enters, 1);  // and no line break
}

TEST_F(wx_widgets_test, callback_exception_is_reported_not_thrown)
{
    std::unique_ptr<button_t> button(wx::make_button(panel_, L"Fail", [] { throw std::runtime_error("broken"); }));
    wxWindow* control = wx::native_window(button.get());
    EXPECT_NO_THROW(send(control, wxEVT_BUTTON, wx::button_id));
    ASSERT_EQ(reported_.size(), 1u);
    EXPECT_EQ(reported_[0], L"broken");
}

TEST_F(wx_widgets_test, check_box_value_set_without_callback)
{
    int toggles = 0;
    std::unique_ptr<checkbox_t> box(wx::make_checkbox(panel_, L"Check", [&] { ++toggles; }));
    EXPECT_FALSE(box->is_checked());
    box->set_checked(true);
    EXPECT_TRUE(box->is_checked());
    EXPECT_TRUE(static_cast<wxCheckBox*>(wx::native_window(box.get()))->GetValue());
    wxtest::run_for(10);
    EXPECT_EQ(toggles, 0);
    EXPECT_EQ(box->get_text(), L"Check");
}

TEST_F(wx_widgets_test, get_text_joins_lines_with_newline)
{
    std::unique_ptr<edit_t> memo(wx::make_memo(panel_, true, false));
    std::unique_ptr<edit_t> text(wx::make_memo(panel_, false, true));
    std::unique_ptr<edit_t> edit(wx::make_edit(panel_, 0));
    EXPECT_EQ(edit->get_text(), L"");
    EXPECT_EQ(memo->get_text(), L"");

    struct case_t {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {{L"a\nb\n", L"a\nb\n"}, {L"a\nb", L"a\nb"}, {L"one", L"one"}, {L"\u00e9\U0001F600\nx", L"\u00e9\U0001F600\nx"}};
    for (const case_t& c : cases) {
        memo->set_text(c.in);
        EXPECT_EQ(memo->get_text(), c.out);
        text->set_text(c.in);
        EXPECT_EQ(text->get_text(), c.out);
    }
    // Three lines a, b and an empty one.
    EXPECT_EQ(static_cast<wxTextCtrl*>(wx::native_window(memo.get()))->GetNumberOfLines(), 2);
    memo->set_text(L"a\nb\n");
    EXPECT_EQ(static_cast<wxTextCtrl*>(wx::native_window(memo.get()))->GetNumberOfLines(), 3);
}

TEST_F(wx_widgets_test, set_text_raises_no_change_event_and_leaves_caret_at_end)
{
    std::unique_ptr<edit_t> edit(wx::make_edit(panel_, 0));
    std::unique_ptr<edit_t> password(wx::make_edit(panel_, 1));
    std::unique_ptr<edit_t> text(wx::make_memo(panel_, false, true));
    std::unique_ptr<edit_t> memo(wx::make_memo(panel_, true, false));
    int changes = 0;
    for (edit_t* e : {edit.get(), password.get(), text.get(), memo.get()}) {
        auto* control = static_cast<wxTextCtrl*>(wx::native_window(e));
        control->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++changes; });
        e->set_text(L"secret\ntwo");
        wxtest::run_for(5);
        EXPECT_EQ(control->GetInsertionPoint(), control->GetLastPosition());
    }
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(wx::native_window(password.get())->HasFlag(wxTE_PASSWORD));
    EXPECT_EQ(password->get_text().substr(0, 6), L"secret");  // in clear
    // A single-line edit cannot hold the break; the multi-line kinds keep it.
    EXPECT_EQ(text->get_text(), L"secret\ntwo");
}

TEST_F(wx_widgets_test, memo_enter_append_and_font)
{
    std::unique_ptr<edit_t> memo(wx::make_memo(panel_, true, false));
    auto* control = static_cast<wxTextCtrl*>(wx::native_window(memo.get()));
    EXPECT_TRUE(control->HasFlag(wxTE_MULTILINE));
    EXPECT_TRUE(control->HasFlag(wxTE_PROCESS_ENTER));
    EXPECT_EQ(control->GetFont().GetFamily(), wxFONTFAMILY_TELETYPE);

    memo->set_text(L"one\ntwo");
    memo->append_text(L" more");
    EXPECT_EQ(memo->get_text(), L"one\ntwo more");

    // Enter without a callback changes nothing; with one it runs once.
    send(control, wxEVT_TEXT_ENTER, wx::memo_id);
    EXPECT_EQ(memo->get_text(), L"one\ntwo more");
    int enters = 0;
    memo->set_callback([&] { ++enters; });
    send(control, wxEVT_TEXT_ENTER, wx::memo_id);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(memo->get_text(), L"one\ntwo more");

    // Neither flag: a single-line edit; an edit drops callbacks; labels append nothing.
    std::unique_ptr<edit_t> single(wx::make_memo(panel_, false, false));
    EXPECT_FALSE(wx::native_window(single.get())->HasFlag(wxTE_MULTILINE));
    single->set_callback([&] { ++enters; });
    send(wx::native_window(single.get()), wxEVT_TEXT_ENTER, wxID_ANY);
    EXPECT_EQ(enters, 1);
    std::unique_ptr<label_t> label(wx::make_label(panel_, L"Name"));
    label->append_text(L"x");
    EXPECT_EQ(label->get_text(), L"Name");
    label->set_rect(geo::rect_t<int>(0, 0, 40, 20));
    label->set_text(L"Other, and much longer than forty pixels");
    EXPECT_EQ(label->get_text(), L"Other, and much longer than forty pixels");
    EXPECT_EQ(label->get_rect().width, 40);  // the label keeps its laid-out size
}

TEST_F(wx_widgets_test, visibility_and_enabling)
{
    std::unique_ptr<edit_t> edit(wx::make_edit(panel_, 0));
    EXPECT_TRUE(edit->is_visible());
    edit->show(false);
    wx::native_window(edit.get())->Show(true);
    EXPECT_FALSE(edit->is_visible());  // what the program asked for

    EXPECT_TRUE(edit->is_enabled());
    panel_->Enable(false);
    EXPECT_FALSE(edit->is_enabled());
    panel_->Enable(true);
    edit->set_tooltip(L"tip");
    EXPECT_EQ(wx::native_window(edit.get())->GetToolTipText(), "tip");

    edit->set_rect(geo::rect_t<int>(5, 6, 70, 25));
    EXPECT_EQ(edit->get_rect(), geo::rect_t<int>(5, 6, 70, 25));
}

TEST_F(wx_widgets_test, destroying_wrappers_and_detaching)
{
    auto children = [this] { return panel_->GetChildren().GetCount(); };
    const std::size_t before = children();

    // Attached label, edit and button: the control goes with the wrapper.
    delete wx::make_label(panel_, L"x");
    delete wx::make_edit(panel_, 0);
    delete wx::make_button(panel_, L"b", {});
    EXPECT_EQ(children(), before);

    // Detached label and edit: the control stays; a button cannot be detached.
    label_t* label = wx::make_label(panel_, L"kept");
    label->detach_native();
    delete label;
    edit_t* edit = wx::make_edit(panel_, 0);
    edit->detach_native();
    delete edit;
    button_t* button = wx::make_button(panel_, L"b", {});
    button->detach_native();
    delete button;
    EXPECT_EQ(children(), before + 2);

    // A control destroyed by its window first: the wrapper then destroys nothing.
    label_t* orphan = wx::make_label(panel_, L"orphan");
    wx::native_window(orphan)->Destroy();
    EXPECT_EQ(wx::native_window(orphan), nullptr);
    delete orphan;
    EXPECT_EQ(children(), before + 2);
}

TEST_F(wx_widgets_test, gauge_values_stay_in_range)
{
    std::unique_ptr<progress_t> gauge(wx::make_gauge(panel_));
    auto* control = static_cast<wxGauge*>(wx::native_window(gauge.get()));
    EXPECT_EQ(control->GetRange(), 100);
    gauge->set_value(10, L"", nullptr);
    EXPECT_EQ(control->GetValue(), 10);
    gauge->set_value(1, L"", nullptr);
    EXPECT_EQ(control->GetValue(), 100);
    gauge->set_value(0, L"", nullptr);  // would be 110
    EXPECT_EQ(control->GetValue(), 100);
    gauge->start();
    EXPECT_EQ(control->GetValue(), 0);
    gauge->pulse();
    gauge->set_value(5, L"", nullptr);  // maximum back to 1, then 5
    EXPECT_EQ(control->GetValue(), 20);

    // With a label the first two reports after start say the operation is starting.
    std::unique_ptr<label_t> label(wx::make_label(panel_, L""));
    gauge->start();
    gauge->set_value(50, L"Copying", label.get());
    EXPECT_EQ(label->get_text(), L"Copying, starting operation");
    label->set_text(L"");
    gauge->set_value(49, L"Copying", label.get());
    EXPECT_EQ(label->get_text(), L"Copying, starting operation");
    gauge->set_value(60, L"Copying", label.get());
    EXPECT_EQ(label->get_text(), L"Copying, estimating time required");
}

TEST_F(wx_widgets_test, timer_fires_until_destroyed)
{
    int ticks = 0;
    gui::timer_t* timer = wx::make_timer();
    wxtest::run_for(30);
    EXPECT_EQ(ticks, 0);  // stopped, without action
    timer->set_callback([&] { ++ticks; });
    timer->start(5);
    EXPECT_TRUE(wxtest::run_until([&] { return ticks >= 3; }, 3000));
    timer->restart();  // same interval, still firing
    const int before_restart = ticks;
    EXPECT_TRUE(wxtest::run_until([&] { return ticks > before_restart; }, 3000));
    delete timer;
    const int seen = ticks;
    wxtest::run_for(40);
    EXPECT_EQ(ticks, seen);
}

// A timer made for a window belongs to it: destroyed with the window's parent (a notebook page
// taken away while its view is still held), it neither fires again nor starts again, and the
// holder can still delete it. One made for a window that stays keeps firing.
TEST_F(wx_widgets_test, a_timer_made_for_a_window_stops_for_good_when_the_window_goes)
{
    auto* page = new wxPanel(panel_);
    auto* inner = new wxPanel(page);
    int ticks = 0;
    int kept_ticks = 0;
    std::unique_ptr<gui::timer_t> timer(wx::make_timer(inner));
    std::unique_ptr<gui::timer_t> kept(wx::make_timer(panel_));
    timer->set_callback([&] { ++ticks; });
    kept->set_callback([&] { ++kept_ticks; });
    timer->start(5);
    kept->start(5);
    ASSERT_TRUE(wxtest::run_until([&] { return ticks >= 2 && kept_ticks >= 2; }, 3000));

    page->Destroy();
    const int seen = ticks;
    timer->restart();
    timer->start(5);
    const int kept_seen = kept_ticks;
    EXPECT_TRUE(wxtest::run_until([&] { return kept_ticks >= kept_seen + 3; }, 3000));
    EXPECT_EQ(ticks, seen);
    timer.reset();
    kept.reset();
    wxtest::run_for(20);
}

// ---- pictures and image lists (files made by the test) ---------------------------------------

class wx_images_test : public wx_widgets_test {
protected:
    void SetUp() override
    {
        wx_widgets_test::SetUp();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        folder_ = wxFileName::CreateTempFileName("lzimg");
        wxRemoveFile(folder_);
        wxFileName::Mkdir(folder_);
        folder_ += "/";
    }
    void TearDown() override
    {
        wxFileName::Rmdir(folder_, wxPATH_RMDIR_RECURSIVE);
        wx_widgets_test::TearDown();
    }
    // A size x size picture of one colour with an alpha channel (alpha 0 in the left column).
    wxString write_png(const wxString& name, int size, unsigned char r, unsigned char g, unsigned char b)
    {
        wxImage image(size, size);
        image.SetRGB(wxRect(0, 0, size, size), r, g, b);
        image.InitAlpha();
        for (int y = 0; y < size; ++y)
            image.SetAlpha(0, y, 0);
        const wxString path = folder_ + name;
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }

    // A one-frame GIF of two colours, w x h, written with 3-bit codes only (a clear code
    // before every pair of pixels keeps the code table from growing).
    static void write_gif(const wxString& path, int w, int h)
    {
        std::vector<unsigned char> out = {'G', 'I', 'F', '8', '9', 'a'};
        auto word = [&out](int v) {
            out.push_back(static_cast<unsigned char>(v & 0xFF));
            out.push_back(static_cast<unsigned char>(v >> 8));
        };
        word(w);
        word(h);
        for (unsigned char b : {0x80, 0, 0, 200, 0, 0, 0, 0, 200})  // 2-entry colour table
            out.push_back(b);
        out.push_back(0x2C);
        word(0);
        word(0);
        word(w);
        word(h);
        out.push_back(0);
        out.push_back(2);  // minimum code size
        std::vector<unsigned char> data;
        unsigned bits = 0, count = 0;
        auto code = [&](unsigned c) {
            bits |= c << count;
            count += 3;
            while (count >= 8) {
                data.push_back(static_cast<unsigned char>(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        for (int i = 0; i < w * h; i += 2) {
            code(4);
            code(0);
            code(0);
        }
        code(5);
        if (count)
            data.push_back(static_cast<unsigned char>(bits & 0xFF));
        for (std::size_t i = 0; i < data.size(); i += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - i);
            out.push_back(static_cast<unsigned char>(n));
            out.insert(out.end(), data.begin() + i, data.begin() + i + n);
        }
        out.push_back(0);
        out.push_back(0x3B);
        wxFile file(path, wxFile::write);
        ASSERT_TRUE(file.IsOpened());
        file.Write(out.data(), out.size());
    }

    // An icon file with one 32-bit image of each size, each of its own colour (blue level).
    static void write_ico(const wxString& path, const std::vector<std::pair<int, unsigned char>>& images)
    {
        std::vector<unsigned char> out;
        auto put = [&out](unsigned v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
        };
        put(0, 2);
        put(1, 2);
        put(static_cast<unsigned>(images.size()), 2);
        unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
        for (const auto& [size, blue] : images) {
            const unsigned bytes = 40 + size * size * 4 + ((size + 31) / 32) * 4 * size;
            put(size, 1);
            put(size, 1);
            put(0, 1);
            put(0, 1);
            put(1, 2);
            put(32, 2);
            put(bytes, 4);
            put(offset, 4);
            offset += bytes;
        }
        for (const auto& [size, blue] : images) {
            for (unsigned v : {40u, unsigned(size), unsigned(2 * size)})
                put(v, 4);
            put(1, 2);
            put(32, 2);
            for (int i = 0; i < 6; ++i)
                put(0, 4);
            for (int i = 0; i < size * size; ++i) {
                put(blue, 1);  // B G R A
                put(0, 1);
                put(0, 1);
                put(255, 1);
            }
            out.insert(out.end(), ((size + 31) / 32) * 4 * size, 0);  // AND mask: all opaque
        }
        wxFile file(path, wxFile::write);
        ASSERT_TRUE(file.IsOpened());
        file.Write(out.data(), out.size());
    }

    wxString folder_;
};

TEST_F(wx_images_test, picture_loads_png_or_stays_empty)
{
    const wxString path = write_png("p.png", 20, 1, 2, 3);
    std::unique_ptr<bitmap_t> picture(wx::make_picture(panel_, path.ToStdWstring(), false));
    auto* control = static_cast<wxStaticBitmap*>(wx::native_window(picture.get()));
    EXPECT_EQ(control->GetName(), "staticBitmap");
    EXPECT_EQ(control->GetBitmap().GetWidth(), 20);
    std::unique_ptr<bitmap_t> missing(wx::make_picture(panel_, (folder_ + "none.png").ToStdWstring(), false));
    EXPECT_FALSE(static_cast<wxStaticBitmap*>(wx::native_window(missing.get()))->GetBitmap().IsOk());
}

TEST_F(wx_images_test, animation_keeps_its_size_centred)
{
    const wxString path = folder_ + "a.gif";
    write_gif(path, 32, 32);
    std::unique_ptr<bitmap_t> anim(wx::make_picture(panel_, path.ToStdWstring(), true));
    EXPECT_EQ(wx::native_window(anim.get())->GetName(), "animationctrl");
    auto* position = query<aspect_position_t>(static_cast<object_t*>(anim.get()));
    ASSERT_NE(position, nullptr);
    position->set_rect(geo::rect_t<int>(0, 0, 100, 50));
    EXPECT_EQ(position->get_rect(), geo::rect_t<int>(34, 9, 32, 32));
}

TEST_F(wx_images_test, image_list_loads_once_and_derives_variants)
{
    write_png("red.png", 48, 255, 0, 0);
    write_png("blue.png", 32, 0, 0, 255);
    wx::wx_image_list_t list(folder_.ToStdWstring(), 32);

    EXPECT_EQ(list.add(L"missing.png"), -1);
    const int red = list.add(L"red.png");
    EXPECT_EQ(red, 0);
    EXPECT_EQ(list.add(L"red.png"), 0);
    EXPECT_EQ(list.loads(), 1);
    EXPECT_EQ(list.find(L"red.png"), 0);
    const wxImage scaled = list.image_at(red);
    EXPECT_EQ(scaled.GetWidth(), 32);  // 48 scaled to the list's size

    const int grey = list.add_variant(L"red.png", L"red-grey", true);
    EXPECT_EQ(grey, 1);
    EXPECT_EQ(list.add_variant(L"red.png", L"red-grey", true), 1);
    wxImage g = list.image_at(grey);
    EXPECT_EQ(g.GetRed(16, 16), 76);
    EXPECT_EQ(g.GetGreen(16, 16), 76);
    const int light = list.add_variant(L"red.png", L"red-light", false);
    wxImage l = list.image_at(light);
    EXPECT_EQ(l.GetRed(16, 16), 255);
    EXPECT_EQ(l.GetGreen(16, 16), 127);
    EXPECT_EQ(list.add_variant(L"none.png", L"k", true), -1);

    // Overlay: missing overlay file gives the base; both present give the composite.
    EXPECT_EQ(list.add_overlay(L"red.png", L"gone.png", L"k1", false), red);
    EXPECT_EQ(list.add_overlay(L"none.png", L"gone.png", L"k2", false), -1);
    const int both = list.add_overlay(L"red.png", L"blue.png", L"red+blue", false);
    EXPECT_EQ(list.find(L"red+blue"), both);
    wxImage o = list.image_at(both);
    EXPECT_EQ(o.GetBlue(16, 16), 255);
    EXPECT_EQ(o.GetRed(16, 16), 0);
    const int loads = list.loads();
    EXPECT_EQ(list.add_overlay(L"red.png", L"blue.png", L"red+blue", false), both);
    EXPECT_EQ(list.loads(), loads);

    std::unique_ptr<image_list_t> copy(list.clone());
    auto* c = dynamic_cast<wx::wx_image_list_t*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetImageCount(), list.GetImageCount());
    EXPECT_EQ(c->find(L"red-grey"), grey);
    EXPECT_EQ(c->size(), 32);
}

TEST_F(wx_images_test, icon_files_give_the_image_of_the_list_size)
{
    write_ico(folder_ + "multi.ico", {{16, 10}, {24, 20}, {32, 30}});
    struct case_t {
        int size;
        unsigned char blue;
    } cases[] = {{16, 10}, {24, 20}, {32, 30}};
    for (const case_t& c : cases) {
        wx::wx_image_list_t list(folder_.ToStdWstring(), c.size);
        const int index = list.add(L"multi.ico");
        ASSERT_EQ(index, 0) << c.size;
        const wxImage image = list.image_at(index);
        EXPECT_EQ(image.GetWidth(), c.size);
        EXPECT_EQ(image.GetBlue(c.size / 2, c.size / 2), c.blue) << c.size;
    }
}

TEST_F(wx_images_test, image_list_size_and_folder)
{
    std::unique_ptr<image_list_t> list(wx::make_image_list(folder_.ToStdWstring(), 24));
    auto* own = dynamic_cast<wx::wx_image_list_t*>(list.get());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->size(), 24);
    EXPECT_EQ(own->folder().back(), L'/');
    EXPECT_EQ(wx::image_list_size(32), 32);
}

} // namespace
