#pragma once
// "Program device" on a Tarn-plant device as a user runs it, against the device emulator
// behind a pseudo-terminal: the command opens the program dialog (headless), whose session
// reaches the emulator; the emulator's values file tells what the devices took. Header only.
#include "core/categories.hpp"
#include "core/document_tarn.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "link/device_stacks.hpp"
#include "programming/program_commands.hpp"
#include "programming/program_dialog.hpp"
#include "programming/programming_modes.hpp"
#include "programming/tarn_transfer.hpp"
#include "common/programming/skipping_clock.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <stdlib.h>

namespace test {

// A Tarn plant whose link is the emulator's pseudo-terminal.
class tarn_pty_document_t : public doc::document_tarn_t {
public:
    std::shared_ptr<net::protocol_t> connect() override
    {
        return net::make_device_protocol(std::wstring(port.begin(), port.end()));
    }
    std::string port;
};

struct tarn_program_run_t {
    tarn_program_run_t()
    {
        char folder_template[] = "/tmp/tarn_program_run_XXXXXX";
        folder = ::mkdtemp(folder_template);
        values = folder / "values.txt";
    }
    ~tarn_program_run_t()
    {
        net::run_services().run_default = previous_run;
        std::filesystem::remove_all(folder);
    }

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

    // The parameter commands the Tarn device `identifier` ("0x..." as the file writes it) took
    // outside its job, each as its five bytes in hex ("FF 01 05 7F 05").
    std::vector<std::string> tarn_commands(const std::string& identifier) const
    {
        std::vector<std::string> out;
        const std::regex command_line("tarn-command " + identifier + " (.*) [0-9]+");
        for (const auto& line : lines("tarn-command ")) {
            std::smatch match;
            EXPECT_TRUE(std::regex_match(line, match, command_line)) << line;
            if (match.size() > 1)
                out.push_back(match[1]);
        }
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
            ASSERT_TRUE(env.pump_until([&] { return !w.widgets_of(widget_kind_e::timer_e).empty() || w.is_ended() || w.button_at(0).text() == L"OK"; },
                                       std::chrono::seconds(30)));
            if (!w.widgets_of(widget_kind_e::timer_e).empty()) // a run whose gateways all welcomed ends without it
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
    decltype(net::run_services().run_default) previous_run = net::run_services().run_default;
    std::filesystem::path folder, values;
    test::skipping_clock_t clock{std::chrono::milliseconds(1500)};
};

// The values-file lines of a Tarn job of these words taken by the device `identifier`
// ("0x..." as the file writes it).
inline std::vector<std::string> tarn_job_lines(const std::string& identifier,
                                               const std::vector<net::tarn_parameter_t>& words)
{
    net::tarn_programming_data_t job;
    job.words = words;
    job.build_packets();
    std::vector<std::string> out;
    for (const auto& packet : job.packets) {
        std::string line = "tarn " + identifier;
        char hex[4];
        for (std::uint32_t i = 0; i < packet.size(); ++i) {
            std::snprintf(hex, sizeof hex, " %02X", packet.data()[i]);
            line += hex;
        }
        out.push_back(line);
    }
    return out;
}

// Hangs the Tarn panel "Door" (c1a0b2c3 at 0x000105, made by its registered type with its
// built-in keypad) on `pad`, with a Gorra module and one user "Flat 1" (code 102); the panel
// needs programming. Call it inside a transaction.
inline plant::vertex_handle_t add_tarn_door_panel(doc::document_t& document, plant::vertex_handle_t pad)
{
    auto& plant = document.plant_;
    doc::node_init_t init;
    init.name = L"Door";
    init.identifier = L"c1a0b2c3";
    const auto panel = doc::registered_device_type(L"plate_tarn_a").create_node(document, init);
    document.add_edge(pad, panel, 0, plant::attach_color_e);
    init = {};
    init.name = L"Gorra";
    const auto gorra = doc::registered_device_type(L"gorra_module").create_node(document, init);
    document.add_edge(plant.find_pad(panel, plant::module_gorra_e), gorra, 0, plant::attach_color_e);
    auto user = boost::make_shared<plant::node_user_marlo_t>(L"Flat 1", nullptr);
    user->set_address(0x000105);
    user->call_code_ = L"102";
    const auto u = document.add_vertex(user);
    document.add_edge(plant.find_pad(panel, plant::user_group_e), u, 0, plant::attach_color_e);
    const auto visible = document.add_vertex(boost::make_shared<plant::pad_t>(plant::user_visible_e, 64));
    document.add_edge(panel, visible, 0, plant::own_pad_color_e);
    document.add_edge(visible, u, 0, plant::attach_color_e);
    auto& node = dynamic_cast<plant::node_plate_tarn_t&>(plant.data(panel));
    node.set_address(0x000105);
    node.edited_ = true;
    return panel;
}

} // namespace test
