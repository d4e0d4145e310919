#include "wxport/app.hpp"

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document_file.hpp"
#include "core/plant_types.hpp"
#include "core/root_node.hpp"
#include "devtypes/node_gsm.hpp"
#include "devtypes/property_page.hpp"
#include "gui/dispatch.hpp"
#include "gui/formatter.hpp"
#include "gui/key_state.hpp"
#include "link/device_stacks.hpp"
#include "link/port_changes.hpp"
#include "link/serial_port.hpp"
#include "programming/device_services.hpp"
#include "programming/pass_proto.hpp"
#include "programming/pool_sender.hpp"
#include "programming/program_commands.hpp"
#include "program/program_install.hpp"
#include "shell/config.hpp"
#include "shell/dialog_config.hpp"
#include "shell/dialog_general.hpp"
#include "shell/dialog_password.hpp"
#include "shell/document_commands.hpp"
#include "shell/encryption.hpp"
#include "shell/folders.hpp"
#include "shell/launcher.hpp"
#include "shell/options.hpp"
#include "shell/registrations.hpp"
#include "views/devices_view.hpp"
#include "views/host_key_prompt.hpp"
#include "views/view_users.hpp"
#include "views/plant_tools.hpp"
#include "wxport/art.hpp"
#include "wxport/wx_clipboard.hpp"
#include "wxport/factories.hpp"
#include "wxport/ids.hpp"
#include "wxport/services.hpp"
#include "wxport/trace_window.hpp"
#include "wxport/windows.hpp"

namespace gui::wx {

namespace {

bool gl_disabled_here = false;

std::chrono::steady_clock::time_point process_start{};
bool process_start_known = false;

void write_stderr(const std::wstring& text)
{
    const std::string bytes = to_utf8(text);
    std::fprintf(stderr, "%s\n", bytes.c_str());
    std::fflush(stderr);
}

// Greys out the menu entry and the tool of a command whose subsystem is missing.
void disable_frame_command(widget_factory_t* frame, int id)
{
    auto* factory = dynamic_cast<wx_widget_factory_base_t*>(frame);
    auto* window = factory ? dynamic_cast<wxFrame*>(factory->get_window()) : nullptr;
    if (!window || id == 0)
        return;
    id = to_toolkit_id(id);
    if (wxMenuBar* bar = window->GetMenuBar())
        if (bar->FindItem(id))
            bar->Enable(id, false);
    if (wxToolBar* tools = window->GetToolBar())
        if (tools->FindById(id))
            tools->EnableTool(id, false);
}

bool usage_was_printed = false;

} // namespace

void print_usage(const std::wstring& usage)
{
    const std::string bytes = to_utf8(usage);
    std::fputs(bytes.c_str(), stdout);
    std::fflush(stdout);
    usage_was_printed = true;
}

bool print_usage_when_asked(int argc, const char* const* argv)
{
    const cmd_line_result_t parsed = parse_command_line(argc, argv);
    if (!parsed.help_requested)
        return false;
    print_usage(parsed.usage);
    return true;
}

bool usage_printed() { return usage_was_printed; }

void skip_gl_at_display_open()
{
    if (std::getenv("GDK_GL") == nullptr)
        gl_disabled_here = ::setenv("GDK_GL", "disable", 0) == 0;
}

void restore_gl_environment()
{
    if (gl_disabled_here)
        ::unsetenv("GDK_GL");
    gl_disabled_here = false;
}

void mark_process_start()
{
    process_start = std::chrono::steady_clock::now();
    process_start_known = true;
}

long long milliseconds_since_start()
{
    if (!process_start_known)
        return 0;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - process_start)
        .count();
}

void install_application_services()
{
    // Toolkit services: window makers, message boxes, file dialogs, printing, sounds.
    install_services();
    // The system clipboard behind the program's clipboard interface.
    gui::set_clipboard_port(gui::make_wx_clipboard());
    gui::set_control_key_query([] { return wxGetKeyState(WXK_CONTROL); });
    // Files dropped on the views notebook open in the main window after the save question.
    set_open_file_handler([](const std::wstring& path) { gui::post_open_file(path); });
    // Every part of the program, in the start-up list's order.
    program::install_program();
    // The trace window ("Diagnostic"), diagnostic bundles, secrets masked in traces.
    install_trace_window();
    gui::main_window_services_t& services = gui::main_window_services();
    services.disable_command = disable_frame_command;
}

bool load_interface_language(wxLocale& locale)
{
    const std::wstring language = cfg::get_config()->language;
    const int code = get_language_code(language, true);
    const std::wstring locale_folder = vfs::get_program_file_path(L"locale");
    // A language the system cannot set up leaves the interface untranslated, silently.
    wxLogNull quiet;
    if (locale.Init(code, wxLOCALE_LOAD_DEFAULT)) {
        wxLocale::AddCatalogLookupPathPrefix(wxString(locale_folder));
        return locale.AddCatalog(wxS("default"));
    }
    // The toolkit has no locale for it: the program's own catalogue may still load (the
    // application object exists by now, so the loader uses it).
    return !language.empty() && load_message_catalogue(locale_folder, language);
}

} // namespace gui::wx

// ---- MyApp -------------------------------------------------------------------------------------

MyApp::MyApp() = default;

MyApp::~MyApp() { main_window_.reset(); }

bool MyApp::OnInit()
{
    // The toolkit has opened the display by now.
    gui::wx::restore_gl_environment();
    // Where the start-up goes, for the trace: the milliseconds since main at each phase's end.
    const long long toolkit_ms = gui::wx::milliseconds_since_start();
    // 1. The command line (the toolkit's own parser is not used: the options are ours).
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i].ToStdWstring());
    const cmd_line_result_t parsed = parse_command_line(arguments);
    if (parsed.help_requested) {
        gui::wx::print_usage(parsed.usage);
        return false;
    }
    if (!parsed.ok) {
        if (!parsed.error.empty())
            gui::wx::write_stderr(parsed.error);
        gui::wx::write_stderr(parsed.usage.empty() ? make_usage_text() : parsed.usage);
        return false;
    }
    input_file_ = parsed.input_file;

    // 2. Only the toolkit's errors are shown. An unattended run reports them on stderr: no one
    // is there to close a message box.
    wxLog::SetLogLevel(wxLOG_Error);
    if (!opt::test_prog.value.empty())
        delete wxLog::SetActiveTarget(new wxLogStderr);

    // 3-4. Language and message catalogue.
    gui::wx::load_interface_language(locale_);
    const long long language_ms = gui::wx::milliseconds_since_start();

    // 5. Image formats.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_ICO))
        wxImage::AddHandler(new wxICOHandler);

    // Menu entries show their pictures; nothing animates.
    gui::wx::apply_toolkit_settings();
    const long long theme_ms = gui::wx::milliseconds_since_start();

    // The services the other layers wait for.
    gui::wx::install_application_services();
    // Ports coming and going, as the device link lists them.
    net::prime_serial_port_changes();
    gui::wx::set_port_change_source(&net::describe_serial_port_changes);
    gui::wx::start_port_watch();
    const gui::registration_summary_t registered = gui::summarize_registrations();
    debug_trace((format_t(L"Registered: %1 plant types, %2 device types, %3 options\n") % registered.plant_types %
                 registered.device_types % registered.options)
                    .str()
                    .c_str());

    const long long services_ms = gui::wx::milliseconds_since_start();

    // 6-7. The start-up password, when one is stored.
    if (!gui::check_startup_password())
        return false;
    const long long password_ms = gui::wx::milliseconds_since_start();

    // 8. The main window, the file named on the command line and the unattended runs.
    main_window_ = gui::application_t::get_instance().create_main_window(input_file_);
    startup_ms_ = gui::wx::milliseconds_since_start();
    debug_trace((format_t(L"Start-up phases: toolkit %1 ms, language %2 ms, theme and image formats %3 ms, services "
                          L"and registrations %4 ms, password %5 ms, main window %6 ms\n") %
                 toolkit_ms % (language_ms - toolkit_ms) % (theme_ms - language_ms) % (services_ms - theme_ms) %
                 (password_ms - services_ms) % (startup_ms_ - password_ms))
                    .str()
                    .c_str());
    debug_trace((format_t(L"Start-up time to the main window: %1 ms\n") % startup_ms_).str().c_str());
    return true;
}

int MyApp::OnRun()
{
    wxApp::OnRun();
    gui::wx::stop_port_watch();
    return gui::get_exit_code();
}

bool MyApp::OnExceptionInMainLoop()
{
    const std::wstring text = gui::unexpected_exception_text(std::current_exception());
    gui::wx::write_stderr(text);
    wxLogError(wxS("%s"), wxString(text));
    gui::set_exit_code(gui::exit_code_after_exception());
    return false;
}

void MyApp::OnUnhandledException()
{
    const std::wstring text = gui::unexpected_exception_text(std::current_exception());
    gui::wx::write_stderr(text);
    wxLogError(wxS("%s"), wxString(text));
}
