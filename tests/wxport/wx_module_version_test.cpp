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
#include "support/restore.hpp"
#include "wxport/factories.hpp"
#include "wxport/windows.hpp"
#include "wx_dialog_support.hpp"
#include "wx_test_support.hpp"
#include "support/window_commands.hpp"

namespace {

TEST(module_version_wx, shows_the_version_the_module_answers)
{
    emu::emulator_t emulator;
    ASSERT_EQ(emulator.command("module-version V1.2"), "ok");
    const std::wstring port = cfg::get_config()->port;
    cfg::get_config()->port = from_utf8(emulator.open_pty());
    test::restore_t commands(gui::main_window_commands());
    net::install_modular_version();

    const auto seen = wxtest::run_dialog_until_close(
        [&] { test::run_window_command(gui::window_command::modular_version); }, "module_version");
    std::printf("screenshot: %s\n", seen.shot.c_str());
    EXPECT_FALSE(seen.watchdog_fired);
    EXPECT_EQ(seen.status, "Firmware version is V1.2");
    EXPECT_EQ(seen.button, "Close");
    EXPECT_FALSE(seen.shot.empty());
    EXPECT_EQ(emulator.settings().module_version.requests, 1u);
    cfg::get_config()->port = port;
}

} // namespace
