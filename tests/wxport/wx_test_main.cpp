// Test main of the toolkit port's GUI tests: starts wxWidgets (GTK) on the display that
// scripts/xvfb_run.sh provides, without running its main loop, and runs the tests on this thread, the
// GUI thread. Also the helpers of wx_test_support.hpp.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/init.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/node_services.hpp"
#include "wxport/factories.hpp"
#include "wx_test_support.hpp"

// From the program's application header, which also declares the program's own wxGetApp.
namespace gui::wx {
void install_application_services();
}

namespace {

class test_app_t : public wxApp {
public:
    bool OnInit() override { return true; }
};

std::mutex messages_mutex;
std::vector<wxtest::message_t> recorded;

void make_folders(const std::string& path)
{
    std::string partial;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty())
                ::mkdir(partial.c_str(), 0700);
        }
        if (i < path.size())
            partial += path[i];
    }
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(test_app_t);

namespace wxtest {

bool run_until(const std::function<bool()>& done, int timeout_ms)
{
    wxStopWatch watch;
    for (;;) {
        if (done())
            return true;
        if (watch.Time() >= timeout_ms)
            return done();
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    }
}

void run_for(int ms)
{
    run_until([] { return false; }, ms);
}

std::string output_folder()
{
    const char* env = std::getenv("LZ_TEST_OUTPUT");
    std::string folder = env && *env ? env : "/tmp/lz_wxport_test_output";
    make_folders(folder);
    return folder;
}

wxImage capture(wxWindow* window)
{
    const wxSize size = window->GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return wxImage();
    wxClientDC client(window);
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, size.x, size.y, &client, 0, 0);
    }
    return bitmap.ConvertToImage();
}

std::string save_screenshot(wxWindow* window, const std::string& name)
{
    const wxImage image = capture(window);
    if (!image.IsOk())
        return std::string();
    const std::string path = output_folder() + "/" + name + ".png";
    return image.SaveFile(wxString(path), wxBITMAP_TYPE_PNG) ? path : std::string();
}

std::string save_screen_area(const wxRect& area, const std::string& name)
{
    if (area.width <= 0 || area.height <= 0)
        return std::string();
    wxScreenDC screen;
    wxBitmap bitmap(area.width, area.height, 24);
    {
        wxMemoryDC memory(bitmap);
        if (!memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y))
            return std::string();
    }
    const wxImage image = bitmap.ConvertToImage();
    if (count_colours(image) < 2)
        return std::string();
    const std::string path = output_folder() + "/" + name + ".png";
    return image.SaveFile(wxString(path), wxBITMAP_TYPE_PNG) ? path : std::string();
}

std::size_t count_colours(const wxImage& image)
{
    std::set<unsigned> colours;
    if (!image.IsOk())
        return 0;
    const unsigned char* data = image.GetData();
    const long pixels = static_cast<long>(image.GetWidth()) * image.GetHeight();
    for (long i = 0; i < pixels; ++i)
        colours.insert(static_cast<unsigned>(data[3 * i]) << 16 | static_cast<unsigned>(data[3 * i + 1]) << 8 |
                       data[3 * i + 2]);
    return colours.size();
}

std::vector<message_t> messages()
{
    std::lock_guard<std::mutex> lock(messages_mutex);
    return recorded;
}

void clear_messages()
{
    std::lock_guard<std::mutex> lock(messages_mutex);
    recorded.clear();
}

void install_program_services()
{
    // The node services as the program has them: installed once. Their layers chain onto
    // what is there, so a second install on top would repeat entries (and could leave a
    // test's own stand-ins in the chain).
    plant::node_services() = plant::node_services_t();
    auto recorder = gui::set_message_box_hook(gui::message_box_hook_t());
    gui::wx::install_application_services();
    gui::set_message_box_hook(recorder);
}

std::string program_folder()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return ".";
    std::string exe(path, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/'));
}

} // namespace wxtest

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Configuration and state of this run stay in the output folder, not the user's home.
    const std::string home = wxtest::output_folder() + "/xdg";
    make_folders(home + "/config");
    make_folders(home + "/state");
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);

    wxApp::SetInstance(new test_app_t);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
    wxInitAllImageHandlers();
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
        ADD_FAILURE() << "toolkit assertion " << cond << " " << msg << " at " << file << ":" << line << " (" << func
                      << ")";
    });
    gui::wx::install_window_makers();
    // Message boxes are recorded, never shown: a test must not wait for a user.
    gui::set_message_box_hook([](int style, const std::wstring& text, const std::wstring& caption) {
        std::lock_guard<std::mutex> lock(messages_mutex);
        recorded.push_back(wxtest::message_t{style, text, caption});
        return static_cast<int>(mb_result_ok_e);
    });

    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
