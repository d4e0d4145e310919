#pragma once
// The application object: the start-up order (command line, toolkit log level, language and
// message catalogue, image formats, the services the other layers wait for, start-up
// password, main window with the file named on the command line and the unattended runs),
// the event loop, the process exit code and what happens when an exception escapes.
#include <wx/app.h>
#include <wx/intl.h>

#include <chrono>
#include <memory>
#include <string>

#include "shell/main_window.hpp"

namespace gui::wx {

// Installs the services the program's layers leave as hooks: the toolkit services (window
// makers, message boxes, file dialogs, printing, sounds), dropped files, the stored-text key,
// the property pages, the font size, the callback exception reporter, the plant-file services
// and the progress dialog, the root node's key encryption, the configured port, and the
// main window's dialogs. GUI thread, after the toolkit's application object exists.
void install_application_services();

// Loads the interface language configured in "language" into `locale` and the "default"
// catalogue from the program's "locale" folder. Never fails: a language or catalogue that
// cannot be loaded leaves the texts untranslated. Returns what the toolkit says of the
// catalogue (true also when the language needs none).
bool load_interface_language(wxLocale& locale);

// The program draws nothing with OpenGL, yet GTK sets up the display's GL driver when it
// opens the display (loading the driver and its compiler takes a large share of a start):
// before the toolkit starts, GTK is told to skip it (GDK_GL=disable), unless the user set
// GDK_GL; once the toolkit is up, the environment is put back as it was, so the programs
// this one launches see the user's own.
void skip_gl_at_display_open();
void restore_gl_environment();

// Milliseconds since the process entered main (set by the executable's main, else 0).
void mark_process_start();
long long milliseconds_since_start();

// When the command line asks for help (-h, --help), prints the usage on stdout and returns
// true; the program then ends with 0. Needs no toolkit.
bool print_usage_when_asked(int argc, const char* const* argv);
// The usage was printed because the command line asked for it (also when only the toolkit's
// own options, taken out by the toolkit, stood before the help switch).
bool usage_printed();
void print_usage(const std::wstring& usage);

} // namespace gui::wx

class MyApp : public wxApp {
public:
    MyApp();
    ~MyApp() override;

    bool OnInit() override;
    int OnRun() override;
    bool OnExceptionInMainLoop() override;
    void OnUnhandledException() override;

    gui::window_t* main_window() const { return main_window_.get(); }
    // Milliseconds from the process start until the main window was shown (-1 before).
    long long startup_milliseconds() const { return startup_ms_; }

private:
    std::unique_ptr<gui::window_t> main_window_;
    wxLocale locale_;
    std::wstring input_file_;
    long long startup_ms_ = -1;
};

wxDECLARE_APP(MyApp);
