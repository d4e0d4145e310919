// "Firmware version" on a real display, through the services the program installs at start-up
// (the device menus' and the discovery window's), against the device emulator on a
// pseudo-terminal: a Plim device behind the link answers 03 80 00 with its version
// (screenshots "device_version_menu" and "device_version_discovery" in the test output
// folder).
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <string>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "discovery/discovery_dialog.hpp"
#include "emulator_core.hpp"
#include "layer3_device.hpp"
#include "link/device_stacks.hpp"
#include "programming/program_commands.hpp"
#include "shell/config.hpp"
#include "version_device.hpp"
#include "wx_dialog_support.hpp"
#include "wx_test_support.hpp"

namespace {

struct version_plim_type_t : doc::device_type_info_t {
    std::wstring get_type_key() const override { return L"wx-version-plim"; }
    std::wstring get_display_name() const override { return L"Plim device"; }
    doc::system_kind_t get_system_kind() const override { return doc::system_kind_t(doc::kind_plim_e); }
};

struct version_document_t : doc::document_t {
    std::shared_ptr<net::protocol_t> connect() override
    {
        return net::make_device_protocol(cfg::get_config()->port);
    }
    std::wstring get_system_title() const override { return L"Versions"; }
};

TEST(device_version_wx, the_menu_and_the_discovery_window_show_the_version)
{
    constexpr std::uint32_t device_id = 0x4C1234;
    emu::emulator_t emulator;
    ASSERT_EQ(emulator.command("id " + std::to_string(0x00010203)), "ok");
    auto device = std::make_shared<emu::version_device_t>();
    emulator.add_responder(emu::layer3_address_responder({{device_id, device_id, 8, 0x00010105}}));
    emulator.add_responder(emu::plim_programming_responder(emu::application_version_answer(device)));
    const std::wstring port = cfg::get_config()->port;
    cfg::get_config()->port = from_utf8(emulator.open_pty());

    version_plim_type_t type;
    version_document_t document;
    auto vertex = document.plant_.add_vertex(boost::make_shared<plant::node_physical_t>(L"Hall", &type, L"4C1234"));
    const std::uint32_t id = document.plant_.get_vertex_id(vertex);

    // The program's own services: both are installed at start-up.
    wxtest::install_program_services();
    ASSERT_TRUE(net::run_services().show_device_version);
    ASSERT_TRUE(plant::discovery_services().firmware_version);
    const auto from_menu = wxtest::run_dialog_until_close(
        [&] { net::run_services().show_device_version(document, id); }, "device_version_menu");
    device->device = emu::version_answer_t{0, "2.00.001"};
    const auto from_discovery = wxtest::run_dialog_until_close(
        [&] { plant::discovery_services().firmware_version(document, vertex); }, "device_version_discovery");
    std::printf("screenshot: %s\nscreenshot: %s\n", from_menu.shot.c_str(), from_discovery.shot.c_str());
    for (const auto* seen : {&from_menu, &from_discovery}) {
        EXPECT_FALSE(seen->watchdog_fired);
        EXPECT_FALSE(seen->shot.empty());
    }
    EXPECT_EQ(from_menu.status, "Firmware version of Hall is 1.02.003");
    EXPECT_EQ(from_discovery.status, "Firmware version of Hall is 2.00.001");
    EXPECT_EQ(device->requests().size(), 2u);
    cfg::get_config()->port = port;
}

} // namespace
