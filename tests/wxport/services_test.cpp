// Window services of the port: the notification window and the serial-port watch, message
// box styles, the file dialogs, printing and sounds.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>
#include <wx/paper.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "shell/printing.hpp"
#include "wxport/notify_window.hpp"
#include "wxport/services.hpp"
#include "wx_test_support.hpp"

namespace {

using gui::details::MyNotifyWindow;

// Answers the next modal dialogs with `code` instead of showing them (the native file
// dialogs run a loop of their own that the toolkit's calls do not reach reliably).
class answer_modal_t : public wxModalDialogHook {
public:
    explicit answer_modal_t(int code) : code_(code) { Register(); }
    ~answer_modal_t() override { Unregister(); }
    int seen() const { return seen_; }

protected:
    int Enter(wxDialog*) override
    {
        ++seen_;
        return code_;
    }
    void Exit(wxDialog*) override {}

private:
    int code_;
    int seen_ = 0;
};

TEST(message_boxes, a_worker_thread_gets_its_answer_from_the_gui_thread)
{
    answer_modal_t yes(wxID_YES);
    int answer = -1;
    std::thread worker([&answer] { answer = gui::wx::show_message_box(mb_yes_no_e, L"Overwrite?", L"Lumo/Zefra"); });
    EXPECT_TRUE(wxtest::run_until([&] { return yes.seen() == 1; }, 3000));
    worker.join();
    EXPECT_EQ(answer, mb_result_yes_e);

    answer_modal_t no(wxID_NO);
    EXPECT_EQ(gui::wx::show_message_box(mb_yes_no_default_no_e | mb_question_e, L"Save?", L"Lumo/Zefra"),
              mb_result_no_e);
}


wxSize text_size(const wxString& text)
{
    wxBitmap scratch(10, 10, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(MyNotifyWindow::wxMyFont());
    return dc.GetTextExtent(text);
}

TEST(notification, window_follows_the_text_and_runs_a_hundred_ticks)
{
    gui::show_notification(L"Connected /dev/ttyUSB0");
    MyNotifyWindow* window = gui::details::notification_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTitle(), "Hmmm");
    EXPECT_TRUE(window->IsShown());
    EXPECT_TRUE(window->timer_running());
    EXPECT_EQ(window->tick(), 0);
    EXPECT_EQ(window->height(), 40);
    const wxSize text = text_size("Connected /dev/ttyUSB0");
    EXPECT_EQ(window->width(), text.x + 40 - text.y);

    // The ticks, run here without the event loop (the timer runs the same step).
    const wxSize display = wxGetDisplaySize();
    for (int tick = 0; tick < 20; ++tick)
        window->step();
    EXPECT_EQ(window->alpha(), 243);
    EXPECT_EQ(window->GetPosition(), wxPoint(display.x - window->width() - 5, display.y - 19 - 5));
    EXPECT_EQ(window->GetSize(), wxSize(window->width(), 40));

    // A second text while shown: the animation starts again, the window stays.
    gui::show_notification(L"/dev/ttyS4 disconnected");
    EXPECT_EQ(window, gui::details::notification_window());
    EXPECT_EQ(window->tick(), 0);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->text(), "/dev/ttyS4 disconnected");
    for (int tick = 0; tick <= 60; ++tick)
        window->step();
    EXPECT_EQ(window->alpha(), 255);
    while (window->tick() < 100)
        window->step();
    EXPECT_EQ(window->alpha(), 6);
    EXPECT_TRUE(window->IsShown());
    window->step();
    EXPECT_FALSE(window->IsShown());
    EXPECT_FALSE(window->timer_running());
    if (!window->translucent())
        std::cout << "[ note ] this display cannot make windows translucent; the window only shows and hides\n";
}

TEST(notification, the_timer_runs_the_ticks_every_40_ms)
{
    gui::show_notification(L"Connected /dev/ttyACM1");
    MyNotifyWindow* window = gui::details::notification_window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->timer_running());
    EXPECT_TRUE(wxtest::run_until([&] { return window->tick() >= 5; }, 3000));
    EXPECT_LT(window->tick(), 100);
    while (window->tick() <= 100)
        window->step();
    EXPECT_FALSE(window->IsShown());
}

TEST(port_watch, changes_are_reported_once_and_shown)
{
    std::vector<std::wstring> present{L"/dev/ttyS0", L"/dev/ttyUSB0"};
    gui::wx::port_change_tracker_t tracker([&present] { return present; });
    tracker.prime();
    EXPECT_EQ(tracker.describe_changes(), L"");
    present = {L"/dev/ttyUSB0", L"/dev/ttyUSB1"};
    EXPECT_EQ(tracker.describe_changes(), L"Connected /dev/ttyUSB1\n/dev/ttyS0 disconnected");
    EXPECT_EQ(tracker.describe_changes(), L"");

    std::wstring next = L"Connected /dev/ttyACM0";
    const auto previous = gui::wx::set_port_change_source([&next] {
        std::wstring text;
        text.swap(next);
        return text;
    });
    EXPECT_EQ(gui::wx::poll_port_changes(), L"Connected /dev/ttyACM0");
    ASSERT_NE(gui::details::notification_window(), nullptr);
    EXPECT_EQ(gui::details::notification_window()->text(), "Connected /dev/ttyACM0");
    EXPECT_EQ(gui::wx::poll_port_changes(), L""); // nothing changed: nothing shown
    EXPECT_EQ(gui::details::notification_window()->text(), "Connected /dev/ttyACM0");
    gui::wx::set_port_change_source(previous);
}

TEST(port_watch, the_timer_polls_on_the_gui_thread)
{
    int polls = 0;
    const auto previous = gui::wx::set_port_change_source([&polls] {
        ++polls;
        return polls == 3 ? std::wstring(L"Connected /dev/ttyUSB7") : std::wstring();
    });
    gui::wx::start_port_watch(10);
    EXPECT_TRUE(wxtest::run_until([&] { return polls >= 3; }, 3000));
    gui::wx::stop_port_watch();
    ASSERT_NE(gui::details::notification_window(), nullptr);
    EXPECT_EQ(gui::details::notification_window()->text(), "Connected /dev/ttyUSB7");
    const int seen = polls;
    wxtest::run_for(60);
    EXPECT_EQ(polls, seen); // stopped
    gui::wx::start_port_watch(10); // a stopped watch starts again
    EXPECT_TRUE(wxtest::run_until([&] { return polls > seen; }, 3000));
    gui::wx::stop_port_watch();
    gui::wx::set_port_change_source(previous);
}

TEST(port_watch, serial_ports_are_the_tty_entries_with_a_device)
{
    const std::string root = wxtest::output_folder() + "/sysfs_tty";
    const std::string devices = wxtest::output_folder() + "/sysfs_devices";
    for (const std::string& d : {root, devices, devices + "/usb", devices + "/serial8250", devices + "/pnp"}) {
        ::mkdir(d.c_str(), 0700);
    }
    auto add = [&](const std::string& name, const std::string& device, const std::string& driver) {
        const std::string entry = root + "/" + name;
        ::mkdir(entry.c_str(), 0700);
        if (!device.empty()) {
            ::unlink((entry + "/device").c_str());
            ::symlink(device.c_str(), (entry + "/device").c_str());
            ::unlink((device + "/driver").c_str());
            if (!driver.empty())
                ::symlink(driver.c_str(), (device + "/driver").c_str());
        }
    };
    add("ttyUSB0", devices + "/usb", devices + "/usb");
    add("ttyS0", devices + "/pnp", devices + "/pnp");
    add("ttyS1", devices + "/serial8250", "/sys/bus/platform/drivers/serial8250");
    add("tty1", "", "");
    EXPECT_EQ(gui::wx::list_serial_ports(root), (std::vector<std::wstring>{L"/dev/ttyS0", L"/dev/ttyUSB0"}));
    EXPECT_TRUE(gui::wx::list_serial_ports(root + "/missing").empty());
}

TEST(message_boxes, styles_and_answers)
{
    EXPECT_EQ(gui::wx::message_box_style(mb_ok_e | mb_error_e), wxOK | wxICON_ERROR);
    EXPECT_EQ(gui::wx::message_box_style(mb_yes_no_e | mb_question_e), wxYES_NO | wxICON_QUESTION);
    EXPECT_EQ(gui::wx::message_box_style(mb_yes_no_default_no_e), wxYES_NO | wxNO_DEFAULT);
    EXPECT_EQ(gui::wx::message_box_style(mb_ok_e | mb_cancel_e | mb_info_e), wxOK | wxCANCEL | wxICON_INFORMATION);
    EXPECT_EQ(gui::wx::message_box_style(0), static_cast<long>(wxOK));
    EXPECT_EQ(gui::wx::message_box_result(wxID_OK), mb_result_ok_e);
    EXPECT_EQ(gui::wx::message_box_result(wxID_YES), mb_result_yes_e);
    EXPECT_EQ(gui::wx::message_box_result(wxID_NO), mb_result_no_e);
    EXPECT_EQ(gui::wx::message_box_result(wxID_CANCEL), mb_result_cancel_e);
}

TEST(file_dialogs, a_cancelled_dialog_chooses_nothing)
{
    gui::wx::wx_file_dialogs_t dialogs;
    std::wstring chosen = L"unchanged";
    {
        answer_modal_t cancel(wxID_CANCEL);
        EXPECT_FALSE(dialogs.show_file_dialog(true, L"Open file", from_utf8(wxtest::output_folder()), L"",
                                              L"Plants (*.quor-zefra)|*.quor-zefra", chosen));
        EXPECT_EQ(cancel.seen(), 1);
    }
    EXPECT_EQ(chosen, L"unchanged");
    {
        answer_modal_t cancel(wxID_CANCEL);
        EXPECT_FALSE(dialogs.show_folder_dialog(L"Choose a folder", from_utf8(wxtest::output_folder()), chosen));
        EXPECT_EQ(cancel.seen(), 1);
    }
}

class two_page_document_t : public prn::document_t {
public:
    std::wstring get_title() override { return L"Labels"; }
    int get_page_count(double, double) override { return 2; }
    void print_page(prn::page_t& page, int page_number) override
    {
        pages.push_back(page_number);
        auto pen = page.make_pen(0x000000, 0.5);
        page.draw_line({10, 10}, {100, 100});
        auto font = page.make_font(1.2, L"Sans");
        page.draw_text({10, 120}, {80, 20}, L"Entrance panel");
    }
    std::vector<int> pages;
};

std::size_t non_white_pixels(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    std::size_t count = 0;
    const unsigned char* data = image.GetData();
    for (long i = 0; i < static_cast<long>(image.GetWidth()) * image.GetHeight(); ++i)
        if (data[3 * i] != 255 || data[3 * i + 1] != 255 || data[3 * i + 2] != 255)
            ++count;
    return count;
}

TEST(printing, printout_pages_are_counted_and_drawn_on_a_toolkit_dc)
{
    auto document = std::make_shared<two_page_document_t>();
    prn::printout_t printout(document);
    gui::wx::wx_printout_t job(printout);
    wxBitmap bitmap(420, 594, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    job.SetDC(&dc);
    job.SetPageSizeMM(210, 297);
    job.SetPageSizePixels(420, 594);
    int min_page = 0, max_page = 0, from = 0, to = 0;
    job.GetPageInfo(&min_page, &max_page, &from, &to);
    EXPECT_EQ(max_page, 2);
    EXPECT_EQ(to, 2);
    EXPECT_TRUE(job.HasPage(2));
    EXPECT_FALSE(job.HasPage(3));
    dc.Clear();
    EXPECT_TRUE(job.OnPrintPage(2));
    EXPECT_FALSE(job.failed());
    dc.SelectObject(wxNullBitmap);
    EXPECT_GT(non_white_pixels(bitmap), 50u);
}

TEST(printing, device_context_keeps_settings_and_measures_text)
{
    wxBitmap bitmap(200, 100, 24);
    wxMemoryDC dc(bitmap);
    gui::wx::wx_device_context_t surface(dc);
    surface.set_font(prn::font_t{12, L"Sans"});
    EXPECT_EQ(surface.get_font(), (prn::font_t{12, L"Sans"}));
    surface.set_pen(prn::pen_t{0xFF0000, 3});
    EXPECT_EQ(dc.GetPen().GetColour(), wxColour(255, 0, 0));
    EXPECT_EQ(dc.GetPen().GetWidth(), 3);
    surface.set_text_colour(0x00FF00);
    EXPECT_EQ(dc.GetTextForeground(), wxColour(0, 255, 0));
    const geo::point_t<int> wide = surface.get_text_extent(L"WWWW");
    const geo::point_t<int> narrow = surface.get_text_extent(L"W");
    EXPECT_GT(wide.x, narrow.x);
    surface.set_user_scale(2.0, 2.0);
    surface.set_logical_offset(10, 5);
    EXPECT_EQ(dc.LogicalToDeviceX(0), 20); // (0 + 10) x 2
    EXPECT_EQ(dc.LogicalToDeviceY(0), 10);
}

TEST(printing, print_data_round_trip)
{
    prn::print_data_t data;
    data.printer = L"Office";
    data.landscape = true;
    data.copies = 3;
    data.output_file = L"/tmp/labels.ps";
    wxPrintData native;
    gui::wx::to_toolkit(data, native);
    EXPECT_EQ(native.GetPaperId(), wxPAPER_A4);
    EXPECT_EQ(native.GetOrientation(), wxLANDSCAPE);
    prn::print_data_t back;
    gui::wx::from_toolkit(native, back);
    EXPECT_EQ(back, data);

    prn::print_data_t odd;
    odd.paper_width = 62;
    odd.paper_height = 100;
    gui::wx::to_toolkit(odd, native);
    gui::wx::from_toolkit(native, back);
    EXPECT_EQ(back.paper_width, 62);
    EXPECT_EQ(back.paper_height, 100);
}

TEST(sounds, files_that_do_not_load_are_not_played)
{
    EXPECT_FALSE(gui::wx::play_sound(L"/no/such/sound.wav"));
    const std::string garbage = wxtest::output_folder() + "/garbage.wav";
    std::ofstream(garbage) << "not a wave file";
    EXPECT_FALSE(gui::wx::play_sound(from_utf8(garbage)));
}

} // namespace
