// The program's entry: the toolkit's entry with the application object MyApp.
#include <wx/app.h>

#include "wxport/app.hpp"

wxIMPLEMENT_APP_NO_MAIN(MyApp);

int main(int argc, char** argv)
{
    gui::wx::mark_process_start();
    // The usage is printed before the toolkit starts, so it needs no display.
    if (gui::wx::print_usage_when_asked(argc, argv))
        return 0;
    gui::wx::skip_gl_at_display_open();
    const int code = wxEntry(argc, argv);
    return gui::wx::usage_printed() ? 0 : code;
}
