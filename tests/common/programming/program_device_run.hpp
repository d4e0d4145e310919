#pragma once
// "Program device" as an installer runs it against the device emulator: the command opens the
// program dialog (pauses taking no time), whose session reaches the emulator; the emulator
// writes what the devices take to a values file in a folder of the run's own.
#include "core/document.hpp"
#include "gui/headless_factory.hpp"
#include "programming/program_commands.hpp"
#include "programming/program_dialog.hpp"
#include "programming/programming_modes.hpp"
#include "common/programming/skipping_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <stdlib.h>

namespace test {

class program_device_run_t {
public:
    program_device_run_t()
    {
        char folder_template[] = "/tmp/program_device_XXXXXX";
        folder = ::mkdtemp(folder_template);
        values = folder / "values.txt";
    }
    ~program_device_run_t()
    {
        net::run_services().run_default = previous_run_;
        std::filesystem::remove_all(folder);
    }
    program_device_run_t(const program_device_run_t&) = delete;
    program_device_run_t& operator=(const program_device_run_t&) = delete;

    // The lines of the values file that start with `prefix`.
    std::vector<std::string> lines(const std::string& prefix) const
    {
        std::vector<std::string> out;
        std::ifstream in(values);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }

    // "Program device" on the vertex; once `reached` holds (the device has had its session)
    // the welcome time-out is fired, and the user closes the dialog at the end. The status
    // text.
    std::wstring program_device(doc::document_t& document, plant::vertex_handle_t vertex,
                                const std::function<bool()>& reached)
    {
        using gui::headless::widget_kind_e;
        net::run_services().run_default = [this](doc::document_t& doc, gui::widget_factory_t*,
                                                 const net::details::programming_options_t& options,
                                                 const std::vector<net::details::gateway_job_t>& jobs) {
            net::details::programming_default_t mode(options);
            net::program_dialog_t dialog(doc, nullptr, &mode, jobs);
            dialog.set_clock(clock);
            dialog.show_modal();
        };
        std::wstring status;
        env.on_modal([&](gui::headless::window_t& w) {
            ASSERT_TRUE(env.pump_until(reached, std::chrono::seconds(30)));
            ASSERT_TRUE(env.pump_until([&] { return !w.widgets_of(widget_kind_e::timer_e).empty(); },
                                       std::chrono::seconds(30)));
            dynamic_cast<gui::headless::fake_timer_t*>(w.widgets_of(widget_kind_e::timer_e).back())->tick();
            ASSERT_TRUE(env.pump_until([&] { return w.is_ended() || w.button_at(0).text() == L"OK"; },
                                       std::chrono::seconds(30)));
            status = w.label_at(0).text();
            if (!w.is_ended())
                w.button(L"OK").click();
        });
        EXPECT_TRUE(net::program_node(document, document.plant_.get_vertex_id(vertex), false));
        return status;
    }

    gui::headless::environment_t env;
    std::filesystem::path folder, values;
    skipping_clock_t clock{std::chrono::milliseconds(1500)};

private:
    decltype(net::run_services().run_default) previous_run_ = net::run_services().run_default;
};

} // namespace test
