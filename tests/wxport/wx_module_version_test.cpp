// "Modular FW version" on a real display, against the device emulator's module on a
// pseudo-terminal: the dialog as the menu entry opens it, with the version the module
// answered and "Close" (screenshot "module_version.png" in the test output folder).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/text.hpp"
#include "emulator_core.hpp"
#include "modular/module_version.hpp"
#include "shell/config.hpp"
#include "shell/main_window.hpp"
#include "wxport/factories.hpp"
#include "wxport/windows.hpp"
#include "wx_dialog_support.hpp"
#include "wx_test_support.hpp"

namespace {

TEST(module_version_wx, shows_the_version_the_module_answers)
{
    emu::emulator_t emulator;
    ASSERT_EQ(emulator.command("module-version V1.2"), "ok");
    const std::wstring port = cfg::get_config()->port;
    cfg::get_config()->port = from_utf8(emulator.open_pty());
    auto& services = gui::main_window_services();
    const auto saved = services.modular_version;
    net::install_modular_version();

    const auto seen = wxtest::run_dialog_until_close([&] { services.modular_version(); }, "module_version");
    std::printf("screenshot: %s\n", seen.shot.c_str());
    EXPECT_FALSE(seen.watchdog_fired);
    EXPECT_EQ(seen.status, "Firmware version is V1.2");
    EXPECT_EQ(seen.button, "Close");
    EXPECT_FALSE(seen.shot.empty());
    EXPECT_EQ(emulator.settings().module_version.requests, 1u);
    services.modular_version = saved;
    cfg::get_config()->port = port;
}

} // namespace
