#pragma once
// A pool panel of a Zefra plant programmed as a user does it: "Program device" from the
// panel's menu runs the program dialog over the device stack and a pseudo-terminal to the
// in-process device emulator playing the gateway, which records what the panel takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document_plim.hpp"
#include "core/nodes.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "link/device_stacks.hpp"
#include "programming/fake_helper.hpp"

namespace menu_program_run {

// A Zefra plant whose link is the emulator's pseudo-terminal.
class pty_plim_document_t : public doc::document_plim_t {
public:
    std::shared_ptr<net::protocol_t> connect() override
    {
        return net::make_device_protocol(std::wstring(port.begin(), port.end()));
    }
    std::string port;
};

// One item a device took: id and bytes.
struct item_t {
    std::uint16_t id;
    test::bytes_t bytes;
    bool operator==(const item_t&) const = default;
    friend void PrintTo(const item_t& item, std::ostream* out) { *out << item.id << ":" << test::hex_of(item.bytes); }
};

// Sends the emulator its command lines, has it record what it takes in `values` and gives the
// document its pseudo-terminal.
inline void start_emulator(emu::emulator_t& emulator, const std::vector<std::string>& lines,
                           const std::filesystem::path& values, pty_plim_document_t& document)
{
    for (const std::string& line : lines)
        ASSERT_EQ(emulator.command(line), "ok") << line;
    ASSERT_EQ(emulator.command("record-values " + values.string()), "ok");
    document.port = emulator.open_pty();
}

// "Program device" from the node's menu; the user closes the dialog at its end. Answers the
// dialog's closing status text; `closed_itself` tells whether the dialog ended without the user.
inline std::wstring program_device(gui::headless::environment_t& env, emu::emulator_t& emulator,
                                   doc::document_t& document, plant::node_named_t& node, plant::vertex_handle_t vertex,
                                   bool* closed_itself = nullptr)
{
    using gui::headless::widget_kind_e;
    using gui::headless::window_t;
    std::vector<plant::node_menu_item_t> items;
    node.fill_context_menu(document, items, vertex);
    const auto entry = std::find_if(items.begin(), items.end(),
                                    [](const plant::node_menu_item_t& item) { return item.caption == L"Program device"; });
    EXPECT_NE(entry, items.end());
    if (entry == items.end() || !entry->action)
        return L"no menu entry";
    std::wstring status;
    env.on_modal([&](window_t& w) {
        // The gateway's session has begun (the panel takes packets): the welcome time-out
        // then ends the wait for further gateways.
        ASSERT_TRUE(env.pump_until([&] { return emulator.stats().gateway.programming_frames > 0; },
                                   std::chrono::seconds(30)));
        ASSERT_TRUE(env.pump_until([&] { return !w.widgets_of(widget_kind_e::timer_e).empty() || w.is_ended() || w.button_at(0).text() == L"OK"; },
                                   std::chrono::seconds(30)));
        if (!w.widgets_of(widget_kind_e::timer_e).empty()) // a run whose gateways all welcomed ends without it
            dynamic_cast<gui::headless::fake_timer_t*>(w.widgets_of(widget_kind_e::timer_e).back())->tick();
        ASSERT_TRUE(env.pump_until([&] { return w.is_ended() || w.button_at(0).text() == L"OK"; },
                                   std::chrono::seconds(60)));
        status = w.label_at(0).text();
        if (closed_itself)
            *closed_itself = w.is_ended();
        if (!w.is_ended())
            w.button(L"OK").click();
    });
    entry->action();
    return status;
}

} // namespace menu_program_run
