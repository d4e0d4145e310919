#pragma once
// The window services the wxWidgets port gives the rest of the program: message boxes, the
// file and folder dialogs, printing, sounds, and the watch over serial ports coming and
// going (shown in the notification window).
#include <wx/dc.h>
#include <wx/prntbase.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "shell/folders.hpp"
#include "shell/printing.hpp"

class wxTimer;

namespace gui::wx {

// ---- message boxes ---------------------------------------------------------------------------

// The toolkit style of a message box for the msg_box_style_e bits.
long message_box_style(int style);
// The msg_box_result_e answer for a toolkit dialog result (wxID_OK, wxID_YES, ...).
int message_box_result(int toolkit_result);
// Shows a modal message box over the main frame. Called from another thread, the box is
// shown on the GUI thread and the caller waits for the answer.
int show_message_box(int style, const std::wstring& text, const std::wstring& caption);

// ---- file dialogs ------------------------------------------------------------------------------

class wx_file_dialogs_t : public vfs::file_dialogs_t {
public:
    bool show_file_dialog(bool open, const std::wstring& title, const std::wstring& start_folder,
                          const std::wstring& default_file, const std::wstring& filter, std::wstring& chosen) override;
    bool show_folder_dialog(const std::wstring& message, const std::wstring& start_folder,
                            std::wstring& chosen) override;
};

// ---- printing ------------------------------------------------------------------------------------

// The printing layer's drawing surface over a toolkit device context.
class wx_device_context_t : public prn::device_context_t {
public:
    explicit wx_device_context_t(wxDC& dc);
    prn::font_t get_font() const override { return font_; }
    void set_font(const prn::font_t& font) override;
    prn::pen_t get_pen() const override { return pen_; }
    void set_pen(const prn::pen_t& pen) override;
    prn::colour_t get_text_colour() const override { return text_colour_; }
    void set_text_colour(prn::colour_t colour) override;
    geo::point_t<int> get_text_extent(const std::wstring& text) const override;
    void draw_line(int x1, int y1, int x2, int y2) override;
    void draw_text(const std::wstring& text, int x, int y) override;
    void set_user_scale(double x, double y) override;
    void set_logical_offset(double x, double y) override;

private:
    wxDC& dc_;
    prn::font_t font_;
    prn::pen_t pen_;
    prn::colour_t text_colour_ = 0;
};

// The toolkit print job over the printing layer's printout (at most 32000 pages). The
// document lays its pages out when the job first has its paper; a document that fails
// (while laying out or drawing) cancels the toolkit's job, and its failure stays with the
// printout, never crossing the toolkit's callbacks.
class wx_printout_t : public wxPrintout {
public:
    explicit wx_printout_t(prn::printout_t& printout);
    bool HasPage(int page) override;
    // One page while the job has no paper yet or after a failure; else the document's count.
    void GetPageInfo(int* min_page, int* max_page, int* from, int* to) override;
    bool OnPrintPage(int page) override;
    // Whether the document failed.
    bool failed() const { return failed_; }
    // Called once when the document fails (the printer cancels its job there).
    void set_failure_handler(std::function<void()> handler) { on_failure_ = std::move(handler); }

private:
    void fail();
    // The page in device units: the context's size, or the job's page size in pixels when
    // the context does not know it.
    wxSize page_pixels();

    prn::printout_t& printout_;
    bool failed_ = false;
    std::function<void()> on_failure_;
};

// Print data conversions.
void to_toolkit(const prn::print_data_t& data, wxPrintData& out);
void from_toolkit(const wxPrintData& data, prn::print_data_t& out);

// Prints through the toolkit's print dialog; with an output file in the print data, straight
// into that file as PDF, without dialog (pdf_output.hpp).
class wx_print_driver_t : public prn::print_driver_t {
public:
    result_e print(void* parent, prn::printout_t& printout, prn::print_data_t& data) override;
    bool print_dialog(void* parent, prn::print_data_t& data) override;
    bool page_setup_dialog(void* parent, prn::page_setup_data_t& data) override;
};

// ---- sounds -----------------------------------------------------------------------------------------

// Starts playing a WAV file without waiting; false when it does not load or cannot play.
bool play_sound(const std::wstring& path);

// ---- serial ports coming and going ---------------------------------------------------------------------

// The serial ports present now, by device path ("/dev/ttyUSB0"): the entries of `root`
// (normally /sys/class/tty) that have a "device" link, without the placeholder ports of
// the legacy serial driver.
std::vector<std::wstring> list_serial_ports(const std::string& root = "/sys/class/tty");

// Tells which ports appeared and disappeared since the previous call: "Connected %1" and
// "%1 disconnected" lines (translated), empty when nothing changed.
class port_change_tracker_t {
public:
    using lister_t = std::function<std::vector<std::wstring>()>;
    explicit port_change_tracker_t(lister_t lister = lister_t());
    // Takes the present ports as known without reporting them.
    void prime();
    std::wstring describe_changes();

private:
    lister_t lister_;
    std::set<std::wstring> known_;
};

// What the watch asks on every poll: the change text (the serial-port service installs its
// own; the default is a tracker over list_serial_ports, primed when the watch starts).
using port_change_source_t = std::function<std::wstring()>;
port_change_source_t set_port_change_source(port_change_source_t source);
// One poll on the GUI thread: a non-empty change text goes to the notification window.
// Returns the text.
std::wstring poll_port_changes();
// Polls every `interval_ms` on the GUI thread until stop_port_watch.
void start_port_watch(int interval_ms = 1000);
void stop_port_watch();

// ---- installation ---------------------------------------------------------------------------------------

// Installs the window makers, the message-box hook, the file dialogs, the print driver and
// the sound player. GUI thread, after the toolkit is initialised.
void install_services();

} // namespace gui::wx
