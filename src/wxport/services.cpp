#include "wxport/services.hpp"

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/paper.h>
#include <wx/printdlg.h>
#include <wx/sound.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <wx/gtk/print.h>

#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <future>
#include <mutex>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"
#include "shell/process.hpp"
#include "wxport/factories.hpp"
#include "wxport/notify_window.hpp"
#include "wxport/pdf_output.hpp"

namespace gui::wx {

namespace {

wxWindow* parent_window_of(void* parent)
{
    // The printing layer's callers pass their window's factory (or null).
    if (!parent)
        return main_frame();
    auto* factory = static_cast<widget_factory_t*>(parent);
    auto* own = dynamic_cast<wx_widget_factory_base_t*>(factory);
    wxWindow* window = own ? own->get_window() : nullptr;
    return window ? window : main_frame();
}

wxColour to_colour(prn::colour_t colour)
{
    return wxColour(static_cast<unsigned char>((colour >> 16) & 0xFF), static_cast<unsigned char>((colour >> 8) & 0xFF),
                    static_cast<unsigned char>(colour & 0xFF));
}

} // namespace

// ---- message boxes ---------------------------------------------------------------------------

long message_box_style(int style)
{
    long result = 0;
    if (style & mb_yes_no_default_no_e)
        result |= wxYES_NO | wxNO_DEFAULT;
    else if (style & mb_yes_no_e)
        result |= wxYES_NO;
    if (style & mb_ok_e)
        result |= wxOK;
    if (style & mb_cancel_e)
        result |= wxCANCEL;
    if (!(result & (wxOK | wxYES_NO | wxCANCEL)))
        result |= wxOK;
    if (style & mb_error_e)
        result |= wxICON_ERROR;
    else if (style & mb_question_e)
        result |= wxICON_QUESTION;
    else if (style & mb_info_e)
        result |= wxICON_INFORMATION;
    return result;
}

int message_box_result(int toolkit_result)
{
    switch (toolkit_result) {
    case wxID_OK:
        return mb_result_ok_e;
    case wxID_YES:
        return mb_result_yes_e;
    case wxID_NO:
        return mb_result_no_e;
    default:
        return mb_result_cancel_e;
    }
}

int show_message_box(int style, const std::wstring& text, const std::wstring& caption)
{
    if (!wxIsMainThread()) {
        // Windows belong to the GUI thread: the box is shown there and this thread waits.
        if (!wxTheApp)
            return mb_result_cancel_e;
        auto answer = std::make_shared<std::promise<int>>();
        std::future<int> result = answer->get_future();
        wxTheApp->CallAfter([answer, style, text, caption] {
            int value = mb_result_cancel_e;
            try {
                value = show_message_box(style, text, caption);
            } catch (...) {
            }
            answer->set_value(value);
        });
        return result.get();
    }
    wxMessageDialog dialog(main_frame(), wxString(break_long_runs(text)), wxString(caption), message_box_style(style));
    return message_box_result(dialog.ShowModal());
}

// ---- file dialogs ------------------------------------------------------------------------------

bool wx_file_dialogs_t::show_file_dialog(bool open, const std::wstring& title, const std::wstring& start_folder,
                                         const std::wstring& default_file, const std::wstring& filter,
                                         std::wstring& chosen)
{
    const long style = open ? (wxFD_OPEN | wxFD_FILE_MUST_EXIST) : wxFD_SAVE;
    wxFileDialog dialog(main_frame(), wxString(title), wxString(start_folder), wxString(vfs::get_file_name(default_file)),
                        filter.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : wxString(filter), style);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    chosen = dialog.GetPath().ToStdWstring();
    if (chosen.empty())
        return false;
    // A name typed without extension takes the chosen type's, as the file would not show under
    // that type's filter otherwise (the caller asks before an existing file is replaced).
    if (!open && !filter.empty())
        chosen = vfs::add_filter_extension(chosen, filter, dialog.GetFilterIndex());
    return true;
}

bool wx_file_dialogs_t::show_folder_dialog(const std::wstring& message, const std::wstring& start_folder,
                                           std::wstring& chosen)
{
    wxDirDialog dialog(main_frame(), wxString(message), wxString(start_folder), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    chosen = dialog.GetPath().ToStdWstring();
    return !chosen.empty();
}

// ---- printing ------------------------------------------------------------------------------------

wx_device_context_t::wx_device_context_t(wxDC& dc) : dc_(dc) {}

void wx_device_context_t::set_font(const prn::font_t& font)
{
    font_ = font;
    if (font.is_null()) {
        dc_.SetFont(wxNullFont);
        return;
    }
    dc_.SetFont(wxFont(wxFontInfo(font.point_size).Family(wxFONTFAMILY_SWISS).FaceName(wxString(font.face))));
}

void wx_device_context_t::set_pen(const prn::pen_t& pen)
{
    pen_ = pen;
    dc_.SetPen(wxPen(to_colour(pen.colour), pen.width, wxPENSTYLE_SOLID));
}

void wx_device_context_t::set_text_colour(prn::colour_t colour)
{
    text_colour_ = colour;
    dc_.SetTextForeground(to_colour(colour));
}

geo::point_t<int> wx_device_context_t::get_text_extent(const std::wstring& text) const
{
    wxCoord w = 0;
    wxCoord h = 0;
    dc_.GetTextExtent(wxString(text), &w, &h);
    return geo::point_t<int>(w, h);
}

void wx_device_context_t::draw_line(int x1, int y1, int x2, int y2) { dc_.DrawLine(x1, y1, x2, y2); }

void wx_device_context_t::draw_text(const std::wstring& text, int x, int y) { dc_.DrawText(wxString(text), x, y); }

void wx_device_context_t::set_user_scale(double x, double y) { dc_.SetUserScale(x, y); }

void wx_device_context_t::set_logical_offset(double x, double y)
{
    // device = (logical - origin) x scale, so the origin is the negated offset.
    dc_.SetLogicalOrigin(static_cast<wxCoord>(std::lround(-x)), static_cast<wxCoord>(std::lround(-y)));
}

namespace {

// Stops the toolkit's running print job of those print data (GTK's print operation, which
// the toolkit's printer keeps with its data while it prints): nothing of it is printed.
void cancel_print_job(const wxPrintData& data)
{
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    GtkPrintOperation* job = native ? native->GetPrintJob() : nullptr;
    // Part of the toolkit's own library, looked up where the toolkit loaded it.
    using cancel_t = void (*)(GtkPrintOperation*);
    static const auto cancel = reinterpret_cast<cancel_t>(dlsym(RTLD_DEFAULT, "gtk_print_operation_cancel"));
    if (job && cancel)
        cancel(job);
}

} // namespace

wx_printout_t::wx_printout_t(prn::printout_t& printout) : wxPrintout(wxString(printout.get_title())), printout_(printout)
{
}

bool wx_printout_t::HasPage(int page) { return page >= 1 && page <= 32000 && printout_.has_page(page); }

void wx_printout_t::GetPageInfo(int* min_page, int* max_page, int* from, int* to)
{
    *min_page = 1;
    *from = 1;
    int mm_w = 0;
    int mm_h = 0;
    GetPageSizeMM(&mm_w, &mm_h);
    if (failed_ || mm_w <= 0 || mm_h <= 0) {
        // Asked before the job has its paper (the toolkit asks once before its print
        // dialog), or after the document failed: one page for now. The document lays its
        // pages out once, on the paper the job prints on.
        *max_page = 1;
        *to = 1;
        return;
    }
    // The document tells its page count only when its first page is laid out: lay it out
    // without drawing, so the toolkit's loop knows the real count.
    const wxSize pixels = page_pixels();
    if (!printout_.print_page(1, nullptr, geo::point_t<int>(mm_w, mm_h), geo::point_t<int>(pixels.x, pixels.y))) {
        // The document failed while laying out its pages: the job is cancelled and prints
        // nothing (the toolkit takes no job without pages, so it is told of one). The
        // printout keeps the failure for the printer, after the toolkit is done.
        fail();
        *max_page = 1;
        *to = 1;
        return;
    }
    const int count = std::max(1, std::min(printout_.page_count(), 32000));
    *max_page = count;
    *to = count;
}

void wx_printout_t::fail()
{
    const bool first = !failed_;
    failed_ = true;
    if (first && on_failure_)
        on_failure_();
}

wxSize wx_printout_t::page_pixels()
{
    // A context over a native surface may not know its size: the page size the job was
    // given then stands for it.
    wxSize pixels(0, 0);
    if (wxDC* dc = GetDC())
        pixels = dc->GetSize();
    if (pixels.x <= 0 || pixels.y <= 0)
        GetPageSizePixels(&pixels.x, &pixels.y);
    return pixels;
}

bool wx_printout_t::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc)
        return false;
    int mm_w = 0;
    int mm_h = 0;
    GetPageSizeMM(&mm_w, &mm_h);
    const wxSize pixels = page_pixels();
    wx_device_context_t surface(*dc);
    bool ok = false;
    try {
        ok = printout_.print_page(page, &surface, geo::point_t<int>(mm_w, mm_h), geo::point_t<int>(pixels.x, pixels.y));
    } catch (...) {
        ok = false;
    }
    if (!ok)
        fail();
    return ok;
}

void to_toolkit(const prn::print_data_t& data, wxPrintData& out)
{
    if (!data.printer.empty())
        out.SetPrinterName(wxString(data.printer));
    const wxPaperSize paper =
        wxThePrintPaperDatabase ? wxThePrintPaperDatabase->GetSize(wxSize(data.paper_width * 10, data.paper_height * 10))
                                : wxPAPER_NONE;
    out.SetPaperId(paper);
    if (paper == wxPAPER_NONE)
        out.SetPaperSize(wxSize(data.paper_width, data.paper_height));
    out.SetOrientation(data.landscape ? wxLANDSCAPE : wxPORTRAIT);
    out.SetNoCopies(data.copies > 0 ? data.copies : 1);
    if (!data.output_file.empty()) {
        out.SetFilename(wxString(data.output_file));
        out.SetPrintMode(wxPRINT_MODE_FILE);
    }
}

void from_toolkit(const wxPrintData& data, prn::print_data_t& out)
{
    out.printer = data.GetPrinterName().ToStdWstring();
    wxSize size(0, 0);
    if (data.GetPaperId() != wxPAPER_NONE && wxThePrintPaperDatabase) {
        const wxSize tenths = wxThePrintPaperDatabase->GetSize(data.GetPaperId());
        size = wxSize(tenths.x / 10, tenths.y / 10);
    }
    if (size.x <= 0 || size.y <= 0)
        size = data.GetPaperSize();
    if (size.x > 0 && size.y > 0) {
        out.paper_width = size.x;
        out.paper_height = size.y;
    }
    out.landscape = data.GetOrientation() == wxLANDSCAPE;
    out.copies = data.GetNoCopies() > 0 ? data.GetNoCopies() : 1;
    out.output_file = data.GetPrintMode() == wxPRINT_MODE_FILE ? data.GetFilename().ToStdWstring() : std::wstring();
}

prn::print_driver_t::result_e wx_print_driver_t::print(void* parent, prn::printout_t& printout, prn::print_data_t& data)
{
    if (!data.output_file.empty())
        return print_to_pdf(printout, data) ? printed_e : printer_error_e;
    wxPrintData print_data;
    to_toolkit(data, print_data);
    wxPrintDialogData dialog_data(print_data);
    wxPrinter printer(&dialog_data);
    wx_printout_t job(printout);
    job.set_failure_handler([&printer] { cancel_print_job(printer.GetPrintDialogData().GetPrintData()); });
    const bool printed = printer.Print(parent_window_of(parent), &job, true);
    from_toolkit(printer.GetPrintDialogData().GetPrintData(), data);
    if (printed && !job.failed())
        return printed_e;
    if (!printed && wxPrinter::GetLastError() == wxPRINTER_CANCELLED)
        return cancelled_e;
    return printer_error_e;
}

bool wx_print_driver_t::print_dialog(void* parent, prn::print_data_t& data)
{
    wxPrintData print_data;
    to_toolkit(data, print_data);
    wxPrintDialogData dialog_data(print_data);
    wxPrintDialog dialog(parent_window_of(parent), &dialog_data);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    from_toolkit(dialog.GetPrintDialogData().GetPrintData(), data);
    return true;
}

bool wx_print_driver_t::page_setup_dialog(void* parent, prn::page_setup_data_t& data)
{
    wxPrintData print_data;
    to_toolkit(data.print_data, print_data);
    wxPageSetupDialogData setup(print_data);
    setup.SetMarginTopLeft(wxPoint(data.margin_top_left.x, data.margin_top_left.y));
    setup.SetMarginBottomRight(wxPoint(data.margin_bottom_right.x, data.margin_bottom_right.y));
    wxPageSetupDialog dialog(parent_window_of(parent), &setup);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const wxPageSetupDialogData& chosen = dialog.GetPageSetupDialogData();
    from_toolkit(chosen.GetPrintData(), data.print_data);
    data.margin_top_left = geo::point_t<int>(chosen.GetMarginTopLeft().x, chosen.GetMarginTopLeft().y);
    data.margin_bottom_right = geo::point_t<int>(chosen.GetMarginBottomRight().x, chosen.GetMarginBottomRight().y);
    return true;
}

// ---- sounds -----------------------------------------------------------------------------------------

bool play_sound(const std::wstring& path)
{
    if (!vfs::file_exists(path))
        return false;
    if (!wxIsMainThread()) {
        if (wxTheApp)
            wxTheApp->CallAfter([path] { play_sound(path); });
        return true;
    }
    // An asynchronous sound plays from its object: keep the last few alive.
    static std::deque<std::unique_ptr<wxSound>> playing;
    auto sound = std::make_unique<wxSound>();
    {
        wxLogNull quiet;
        if (!sound->Create(wxString(path)) || !sound->IsOk())
            return false;
        if (!sound->Play(wxSOUND_ASYNC))
            return false;
    }
    playing.push_back(std::move(sound));
    while (playing.size() > 4)
        playing.pop_front();
    return true;
}

// ---- serial ports coming and going ---------------------------------------------------------------------

std::vector<std::wstring> list_serial_ports(const std::string& root)
{
    std::vector<std::wstring> ports;
    DIR* folder = ::opendir(root.c_str());
    if (!folder)
        return ports;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        const std::string device = root + "/" + name + "/device";
        char target[PATH_MAX];
        if (::access(device.c_str(), F_OK) != 0)
            continue;
        // Ports of the legacy driver that no hardware backs hang off its platform device.
        const std::string driver = device + "/driver";
        const ssize_t n = ::readlink(driver.c_str(), target, sizeof(target) - 1);
        if (n > 0) {
            const std::string link(target, static_cast<std::size_t>(n));
            if (link.size() >= 10 && link.compare(link.size() - 10, 10, "serial8250") == 0)
                continue;
        }
        ports.push_back(from_utf8("/dev/" + name));
    }
    ::closedir(folder);
    std::sort(ports.begin(), ports.end());
    return ports;
}

port_change_tracker_t::port_change_tracker_t(lister_t lister) : lister_(std::move(lister))
{
    if (!lister_)
        lister_ = [] { return list_serial_ports(); };
}

void port_change_tracker_t::prime()
{
    const std::vector<std::wstring> now = lister_();
    known_ = std::set<std::wstring>(now.begin(), now.end());
}

std::wstring port_change_tracker_t::describe_changes()
{
    const std::vector<std::wstring> listed = lister_();
    const std::set<std::wstring> now(listed.begin(), listed.end());
    std::wstring text;
    for (const std::wstring& port : now)
        if (!known_.count(port))
            text += std::wstring(format_t(translate(L"Connected %1")) % port) + L"\n";
    for (const std::wstring& port : known_)
        if (!now.count(port))
            text += std::wstring(format_t(translate(L"%1 disconnected")) % port) + L"\n";
    if (!text.empty()) {
        text.pop_back();
        known_ = now;
    }
    return text;
}

namespace {

struct port_watch_t {
    std::mutex mutex;
    port_change_source_t source;
    std::shared_ptr<port_change_tracker_t> default_tracker;
    std::unique_ptr<wxTimer> timer;
};

port_watch_t& port_watch()
{
    static port_watch_t watch;
    return watch;
}

port_change_source_t current_source()
{
    auto& watch = port_watch();
    std::lock_guard<std::mutex> lock(watch.mutex);
    if (watch.source)
        return watch.source;
    if (!watch.default_tracker) {
        watch.default_tracker = std::make_shared<port_change_tracker_t>();
        watch.default_tracker->prime();
    }
    const std::shared_ptr<port_change_tracker_t> tracker = watch.default_tracker;
    return [tracker] { return tracker->describe_changes(); };
}

class port_timer_t : public wxTimer {
public:
    void Notify() override { poll_port_changes(); }
};

} // namespace

port_change_source_t set_port_change_source(port_change_source_t source)
{
    auto& watch = port_watch();
    std::lock_guard<std::mutex> lock(watch.mutex);
    std::swap(watch.source, source);
    return source;
}

std::wstring poll_port_changes()
{
    std::wstring text;
    try {
        text = current_source()();
    } catch (...) {
        return std::wstring();
    }
    if (!text.empty())
        show_notification(text);
    return text;
}

void start_port_watch(int interval_ms)
{
    current_source(); // primes the default tracker with the ports present now
    auto& watch = port_watch();
    if (!watch.timer)
        watch.timer = std::make_unique<port_timer_t>();
    watch.timer->Start(interval_ms > 0 ? interval_ms : 1000, wxTIMER_CONTINUOUS);
}

// The timer goes with the stop: a toolkit timer must not outlive the toolkit (the watch
// itself is a static, destroyed after the application has shut the toolkit down).
void stop_port_watch()
{
    auto& watch = port_watch();
    if (watch.timer) {
        watch.timer->Stop();
        watch.timer.reset();
    }
}

// ---- installation ---------------------------------------------------------------------------------------

void install_services()
{
    install_window_makers();
    gui::set_message_box_hook(
        [](int style, const std::wstring& text, const std::wstring& caption) { return show_message_box(style, text, caption); });
    vfs::set_file_dialogs(std::make_shared<wx_file_dialogs_t>());
    prn::set_print_driver(std::make_shared<wx_print_driver_t>());
    set_sound_player([](const std::wstring& path) { return play_sound(path); });
}

} // namespace gui::wx
