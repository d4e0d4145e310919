// The program's entry: the toolkit's entry with the application object MyApp.
#include <wx/app.h>

#include "wxport/app.hpp"

wxIMPLEMENT_APP_NO_MAIN(MyApp);

int main(int argc, char** argv)
{
    gui::wx::mark_process_start();
    return wxEntry(argc, argv);
}
