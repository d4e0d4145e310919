// Every dialog of the program on a real display, at every font size: each control inside the
// client area and no text cut (each captioned control at least its best size, a text at
// least its size wrapped to its width). A screenshot of each dialog is kept in the test
// output folder ("dialogs/<name>_f<factor>.png"; the paths are printed). Esc closes
// Configure, About and Hints as their close box does.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <thread>
#include <utility>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/document.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/formatter.hpp"
#include "common/programming/run_fixture.hpp"
#include "link/device_stacks.hpp"
#include "programming/program_dialog.hpp"
#include "programming/programming_modes.hpp"
#include "programming/programming_options_dialog.hpp"
#include "programming/service_pin.hpp"
#include "shell/dialog_config.hpp"
#include "shell/options.hpp"
#include "shell/dialog_general.hpp"
#include "shell/dialog_password.hpp"
#include "users/label_setup.hpp"
#include "wxport/factories.hpp"
#include "wxport/windows.hpp"
#include "wx_test_support.hpp"

namespace {

gui::wx::wxMyDialog* native_dialog(gui::dialog_base_t& dialog)
{
    return dynamic_cast<gui::wx::wxMyDialog*>(
        dynamic_cast<gui::wx::wx_widget_factory_base_t&>(dialog.factory()).get_window());
}

std::string describe(wxWindow* control)
{
    wxString label = control->GetLabel();
    label.Replace("\n", " ");
    return wxString(control->GetClassInfo()->GetClassName()).ToStdString() + " \"" + label.ToStdString() + "\"";
}

// Every shown control lies inside the client area, shows all of its content and overlaps no
// other shown control.
void expect_fits(wxWindow* dialog)
{
    const wxSize client = dialog->GetClientSize();
    int controls = 0;
    std::vector<wxWindow*> placed;
    for (wxWindow* control : dialog->GetChildren()) {
        if (control->IsTopLevel() || !control->IsShown())
            continue;
        ++controls;
        SCOPED_TRACE(describe(control));
        const wxRect r = control->GetRect();
        for (wxWindow* other : placed)
            EXPECT_FALSE(r.Intersects(other->GetRect())) << "overlaps " << describe(other);
        placed.push_back(control);
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, client.x);
        EXPECT_LE(r.y + r.height, client.y);
        // A caption or a wrapped text: its best size (the wrapped text's) fits.
        if (dynamic_cast<wxStaticText*>(control) || dynamic_cast<wxButton*>(control) ||
            dynamic_cast<wxCheckBox*>(control)) {
            const wxSize best = control->GetBestSize();
            EXPECT_GE(r.width, best.x);
            EXPECT_GE(r.height, best.y);
        }
        // An entry shows a whole line; a choice also its longest entry beside its button.
        if (dynamic_cast<wxTextCtrl*>(control) || dynamic_cast<wxChoice*>(control)) {
            EXPECT_GE(r.height, control->GetCharHeight() + 8);
        }
        if (auto* choice = dynamic_cast<wxChoice*>(control)) {
            int longest = 0;
            for (unsigned i = 0; i < choice->GetCount(); ++i)
                longest = std::max(longest, choice->GetTextExtent(choice->GetString(i)).x);
            EXPECT_GE(r.width, longest + r.height) << "entries up to " << longest << " pixels";
        }
    }
    EXPECT_GT(controls, 0);
}

class dialog_fit_test : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        previous_provider_ = gui::set_font_size_provider([font_size = GetParam()] { return font_size; });
        gui::reset_font_size();
        std::filesystem::create_directories(wxtest::output_folder() + "/dialogs");
    }
    void TearDown() override
    {
        gui::set_font_size_provider(previous_provider_);
        gui::reset_font_size();
    }

    // Runs `run` (which shows `dialog` modally). Once the dialog is on screen: checks it,
    // saves its screenshot and calls `close`. A watchdog ends a run that was not closed with 99.
    // `ready`, when given, tells when the dialog shows what is to be checked (a run's result).
    int inspect(gui::dialog_base_t& dialog, const std::string& name, const std::function<int()>& run,
                const std::function<void(gui::wx::wxMyDialog*)>& close,
                const std::function<bool()>& ready = std::function<bool()>())
    {
        wxTimer watchdog;
        watchdog.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.end(99); });
        watchdog.StartOnce(25000);
        wxTheApp->CallAfter([&] {
            gui::wx::wxMyDialog* window = native_dialog(dialog);
            ASSERT_TRUE(wxtest::run_until([&] { return window->IsShownOnScreen() && window->IsModal(); }));
            if (ready) {
                EXPECT_TRUE(wxtest::run_until(ready, 20000)) << name << " did not come to its result";
            }
            wxtest::run_for(100);
            {
                SCOPED_TRACE(name);
                expect_fits(window);
            }
            const std::string shot = wxtest::save_screenshot(
                window, "dialogs/" + name + "_f" + std::to_string(gui::dialog_units_factor()));
            EXPECT_FALSE(shot.empty());
            const wxSize size = window->GetClientSize();
            std::printf("dialog %s: client %dx%d, screenshot %s\n", name.c_str(), size.x, size.y, shot.c_str());
            close(window);
        });
        return run();
    }

    std::function<int()> previous_provider_;
};

// Esc pressed as a user would: the pointer over the dialog (the display's focus follows it
// without a window manager), the focus on its first control.
void press_escape(gui::wx::wxMyDialog* window)
{
    wxUIActionSimulator user;
    user.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(20, 20));
    window->Raise();
    for (wxWindow* child : window->GetChildren())
        if (child->IsShown() && child->CanAcceptFocus()) {
            child->SetFocus();
            break;
        }
    wxtest::run_for(100);
    user.Char(WXK_ESCAPE);
    if (!wxtest::run_until([&] { return !window->IsModal(); }, 3000)) {
        ADD_FAILURE() << "Esc did not close the dialog";
        window->EndModal(99);
    }
}

void end_with(gui::dialog_base_t& dialog, int result) { dialog.end(result); }

TEST_P(dialog_fit_test, configure)
{
    gui::dialog_config_t dialog;
    EXPECT_EQ(inspect(dialog, "configure", [&] { return dialog.show_modal(); }, press_escape), gui::closed_result);
}

TEST_P(dialog_fit_test, about)
{
    gui::dialog_about_t dialog;
    EXPECT_EQ(inspect(dialog, "about", [&] { return dialog.show_modal(); }, press_escape), gui::closed_result);
}

TEST_P(dialog_fit_test, hints_useful)
{
    gui::dialog_help_t dialog;
    EXPECT_EQ(inspect(dialog, "hints", [&] { return dialog.show_modal(); }, press_escape), gui::closed_result);
}

TEST_P(dialog_fit_test, optional_message)
{
    gui::dialog_message_optional_t dialog(
        L"With this option the imported names replace the names of the plant's users; users that are not in the "
        L"file keep their names. Check the result before you program the devices.",
        nullptr);
    EXPECT_EQ(inspect(dialog, "optional_message", [&] { return dialog.show_modal(); },
                      [&](gui::wx::wxMyDialog*) { end_with(dialog, 4); }),
              4);
}

TEST_P(dialog_fit_test, startup_password)
{
    gui::dialog_check_password_t dialog(L"secret", translate(L"Enter password"), gui::password_check_e);
    EXPECT_EQ(inspect(dialog, "startup_password", [&] { return dialog.show_modal(); },
                      [&](gui::wx::wxMyDialog*) { end_with(dialog, 5); }),
              5);
}

TEST_P(dialog_fit_test, progress)
{
    std::atomic<bool> release{false};
    gui::dialog_progress_t dialog(L"Saving the plant to a file with a rather long name...", 1, nullptr);
    const int result = inspect(
        dialog, "progress",
        [&] {
            return dialog.run(
                [&release] {
                    gui::report_progress(40);
                    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                    while (!release.load() && std::chrono::steady_clock::now() < deadline)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                },
                [](int value) { return static_cast<long long>(value); });
        },
        [&](gui::wx::wxMyDialog*) { release.store(true); });
    EXPECT_EQ(result, 0);  // the dialog ends itself when its job is done
    EXPECT_TRUE(dialog.job_ended());
}

TEST_P(dialog_fit_test, programming_options)
{
    for (bool panelsmith : {false, true}) {
        const bool saved = std::exchange(opt::enable_panelsmith.value, panelsmith);
        net::details::programming_options_t options;
        net::programming_options_dialog_t dialog(nullptr);
        const bool started = inspect(dialog, panelsmith ? "programming_options_panelsmith" : "programming_options",
                                     [&] { return dialog.ask(options) ? 1 : 0; },
                                     [&](gui::wx::wxMyDialog*) { end_with(dialog, 1); }) != 0;
        opt::enable_panelsmith.value = saved;
        EXPECT_TRUE(started);
    }
}

// The label set-up of a template page: a row per label with the plant's addressable nodes.
class label_fit_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
};

TEST_P(dialog_fit_test, label_setup)
{
    label_fit_document_t document;
    document.plant_.add_vertex(boost::make_shared<plant::node_user_marlo_t>(L"Flat 1 - first floor, left", nullptr));
    const auto gate = document.plant_.add_vertex(boost::make_shared<plant::node_camera_t>(L"Gate camera", nullptr));
    plant::label_association_t association{{"front door", document.plant_.get_vertex_id(gate)}};
    plant::dialog_label_configutration_t dialog(R"({"labels": ["front door", "lift", "garage"]})", association,
                                                document);
    EXPECT_EQ(inspect(dialog, "label_setup", [&] { return dialog.show_modal(); },
                      [&](gui::wx::wxMyDialog*) { end_with(dialog, 0); }),
              0);
}

// A programming run's result: success with two devices (the window stays), and a failure
// with "Save details" beside OK.
TEST_P(dialog_fit_test, programming_result)
{
    using run_test::act_e;
    for (const bool fails : {false, true}) {
        run_test::plant_t<> fx;
        net::details::programming_default_t mode{net::details::programming_options_t{}};
        const auto gateway = fx.add(L"Gateway", act_e::ok_e, false);
        const auto door = fx.add(L"Entrance panel, main door", act_e::ok_e);
        const auto garage = fx.add(L"Entrance panel, garage door", fails ? act_e::throw_e : act_e::ok_e, true, 0, L"00B2");
        net::program_dialog_t dialog(fx.document, nullptr, &mode,
                                     {net::details::gateway_job_t{gateway, {door, garage}, gateway}});
        const std::string name = fails ? "programming_failed" : "programming_done";
        const int result = inspect(
            dialog, name, [&] { return dialog.show_modal(); }, [&](gui::wx::wxMyDialog*) { end_with(dialog, 1); },
            [&] {
                // The run has ended when Cancel has become OK.
                gui::wx::wxMyDialog* window = native_dialog(dialog);
                if (!window)
                    return false;
                for (wxWindow* child : window->GetChildren())
                    if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == "OK")
                        return true;
                return false;
            });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(!dialog.failure_text().empty(), fails);
        // The result is as tall as its text, not as the running status's room.
        gui::wx::wxMyDialog* window = native_dialog(dialog);
        ASSERT_NE(window, nullptr);
        for (wxWindow* child : window->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->IsShown()) {
                EXPECT_LE(text->GetSize().y, text->GetBestSize().y + text->GetCharHeight()) << describe(text);
            }
    }
}

// "Collect ID" without a serial port: the whole reason shows.
class no_port_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return net::make_device_protocol(L""); }
};

TEST_P(dialog_fit_test, collect_id_without_a_port)
{
    no_port_document_t document;
    auto node = boost::make_shared<plant::node_user_marlo_t>(L"Flat 1 - first floor, left", nullptr);
    const auto vertex = document.plant_.add_vertex(node);
    net::dialog_servicepin_t dialog(document, nullptr, node.get(), vertex);
    EXPECT_EQ(inspect(dialog, "collect_id_no_port", [&] { return dialog.show_modal(); },
                      [&](gui::wx::wxMyDialog*) { end_with(dialog, 0); },
                      [&] { return dialog.button_label() == L"Close"; }),
              0);
    EXPECT_NE(dialog.status_text().find(L"Serial port"), std::wstring::npos) << dialog.status_text();
}

INSTANTIATE_TEST_SUITE_P(font_sizes, dialog_fit_test, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "font_size_" + std::to_string(info.param); });

} // namespace
