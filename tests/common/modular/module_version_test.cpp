// "Modular FW version" against the device emulator's module on a pseudo-terminal: the one
// request, the replies it shows and those it ignores, a port that is not there, and a reply
// that arrives while the dialog closes.
#include "common/shell/user_folders_fixture.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "modular/module_version.hpp"
#include "shell/config.hpp"
#include "shell/main_window.hpp"
#include "support/restore.hpp"
#include "support/window_commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using gui::headless::window_t;
using namespace std::chrono_literals;

class module_version_test : public shell_test::user_folders_fixture {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        cfg::get_config_store().reload();
        env_.set_modal_timeout(20s);
        fresh_module();
    }
    void TearDown() override
    {
        emulator_.reset();
        user_folders_fixture::TearDown();
    }

    // A new module on a new pseudo-terminal, which the configuration names.
    void fresh_module()
    {
        emulator_.reset();
        emulator_ = std::make_unique<emu::emulator_t>();
        cfg::get_config()->port = from_utf8(emulator_->open_pty());
    }
    void command(const std::string& line) { ASSERT_EQ(emulator_->command(line), "ok") << line; }
    std::uint32_t requests() const { return emulator_->settings().module_version.requests; }
    std::uint64_t sent() const { return emulator_->stats().frames_sent; }

    // Runs the dialog; `play` acts as the user.
    int run(std::function<void(window_t&)> play)
    {
        env_.on_modal(std::move(play));
        net::dialog_modular_version_t dialog(nullptr);
        return dialog.show_modal();
    }
    bool wait(const std::function<bool()>& done) { return env_.pump_until(done, 20s); }
    // Pumps the GUI thread for a while: what the reader posted has been shown by then.
    void settle() { env_.pump_until([] { return false; }, 300ms); }

    static std::wstring status(window_t& w) { return w.label_at(0).text(); }
    static std::wstring button(window_t& w) { return w.button_at(0).text(); }

    gui::headless::environment_t env_;
    std::unique_ptr<emu::emulator_t> emulator_;
};

TEST_F(module_version_test, shows_the_version_the_module_answers)
{
    struct row_t {
        const char* name;
        std::vector<std::string> commands;
        std::uint64_t answers; // frames the module sends
        std::wstring status;
        std::wstring button;
    };
    const std::wstring connecting = L"Connecting to device";
    const row_t rows[] = {
        {"the version", {"module-version V1.2"}, 1, L"Firmware version is V1.2", L"Close"},
        {"two answers: the second stays", {"module-version V1.1 V1.2"}, 2, L"Firmware version is V1.2", L"Close"},
        {"UTF-8 text", {"module-version V\xc3\xa9"}, 1, L"Firmware version is V\u00e9", L"Close"},
        {"three bytes", {"module-version V1.2", "module-version-fault short"}, 1, connecting, L"Cancel"},
        {"byte 2 not 6", {"module-version V1.2", "module-version-fault not-6"}, 1, connecting, L"Cancel"},
        {"silence", {"module-version V1.2", "module-version-fault silent"}, 0, connecting, L"Cancel"},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& line : row.commands)
            command(line);
        const int result = run([&](window_t& w) {
            EXPECT_EQ(button(w), L"Cancel");
            ASSERT_TRUE(wait([&] { return requests() == 1 && sent() == row.answers; }));
            ASSERT_TRUE(wait([&] { return status(w) == row.status; })) << status(w);
            settle();
            EXPECT_EQ(status(w), row.status);
            EXPECT_EQ(button(w), row.button);
            ASSERT_TRUE(w.button_at(0).click());
            EXPECT_TRUE(w.is_ended()) << "closes at once";
        });
        EXPECT_EQ(result, 0);
        // The request went once, and nothing else.
        EXPECT_EQ(emulator_->stats().frames_received, 1u);
        EXPECT_EQ(requests(), 1u);
        fresh_module();
    }
}

TEST_F(module_version_test, a_port_that_is_not_there_shows_the_error)
{
    cfg::get_config()->port = L"/dev/lz-no-such-port";
    const int result = run([&](window_t& w) {
        ASSERT_TRUE(wait([&] { return status(w) != L"Connecting to device"; }));
        EXPECT_NE(status(w).find(L"/dev/lz-no-such-port"), std::wstring::npos) << status(w);
        EXPECT_EQ(button(w), L"Cancel");
        w.button_at(0).click();
    });
    EXPECT_EQ(result, 0);
}

TEST_F(module_version_test, the_close_box_ends_the_wait)
{
    command("module-version V1.2");
    command("module-version-fault silent");
    const int result = run([&](window_t& w) {
        ASSERT_TRUE(wait([&] { return requests() == 1; }));
        EXPECT_TRUE(w.request_close());
    });
    EXPECT_EQ(result, 0);
}

// The module answers just as the dialog closes, again and again: the reply lands on the
// reader thread while the dialog unhooks it (by Cancel or by the close box, with the answer
// released before, at or after the click). Nothing of the dialog may be touched once it
// is gone; the thread sanitizer build checks the hand-over.
TEST_F(module_version_test, an_answer_arriving_while_the_dialog_closes_is_harmless)
{
    command("module-version V1.2");
    command("module-version-fault hold");
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        const std::uint32_t before = requests();
        std::thread releaser;
        const int result = run([&](window_t& w) {
            ASSERT_TRUE(wait([&] { return requests() == before + 1; }));
            const auto pause = std::chrono::microseconds(200 * (round % 6));
            releaser = std::thread([this, pause] {
                std::this_thread::sleep_for(pause);
                EXPECT_EQ(emulator_->command("module-version-release"), "ok");
            });
            if (round % 3 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            if (round % 2 == 0)
                w.button_at(0).click();
            else
                w.request_close();
        });
        releaser.join();
        EXPECT_EQ(result, 0);
    }
    EXPECT_EQ(requests(), 24u);
}

// Closed before the worker has even opened the port, or while it does: the worker finishes
// before the dialog's members go, and the answer to its request finds no dialog.
TEST_F(module_version_test, closing_at_once_leaves_nothing_behind)
{
    command("module-version V1.2");
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const int result = run([&](window_t& w) {
            if (round % 2 == 0)
                w.button_at(0).click();
            else
                w.request_close();
        });
        EXPECT_EQ(result, 0);
    }
    EXPECT_LE(requests(), 12u);
}

TEST_F(module_version_test, the_menu_entry_opens_the_dialog)
{
    test::restore_t commands(gui::main_window_commands());
    net::install_modular_version();
    ASSERT_TRUE(test::window_command_registered(gui::window_command::modular_version));
    command("module-version V2.0");
    env_.on_modal([&](window_t& w) {
        ASSERT_TRUE(wait([&] { return status(w) == L"Firmware version is V2.0"; })) << status(w);
        EXPECT_EQ(button(w), L"Close");
        w.button(L"Close").click();
    });
    test::run_window_command(gui::window_command::modular_version);
    EXPECT_EQ(env_.pending_scripts(), 0u);
}

} // namespace
