// The "FW update" dialog, headless: the application guessed from the image's name, the
// refusals before a run, and a run through the dialog to the emulated STM32 boot loader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "firmware/isp_dialog.hpp"
#include "isp_bootloader.hpp"
#include "support/answering_file_dialogs.hpp"
#include "support/gui/headless_factory.hpp"
#include "support/restore.hpp"

namespace {

using gui::headless::window_t;

struct isp_dialog_test : ::testing::Test {
    gui::headless::environment_t env;
    std::shared_ptr<test::answering_file_dialogs_t> dialogs = std::make_shared<test::answering_file_dialogs_t>();
    using file_dialogs_ptr = std::shared_ptr<vfs::file_dialogs_t>;
    test::installed_t<file_dialogs_ptr (*)(file_dialogs_ptr), file_dialogs_ptr> installed{
        vfs::set_file_dialogs, file_dialogs_ptr(dialogs)};

    // Shows the dialog; `script` plays the user, then the dialog is closed with Cancel.
    void show(const std::function<void(window_t&)>& script)
    {
        env.on_modal([&](window_t& w) {
            script(w);
            w.button(L"Cancel").click();
        });
        gui::dialog_in_system_programming_t dialog(nullptr);
        dialog.show_modal();
    }
};

TEST_F(isp_dialog_test, the_application_is_guessed_from_the_image_name_unless_chosen)
{
    show([&](window_t& w) {
        EXPECT_FALSE(w.button(L"Start").enabled()) << "no application yet";
        dialogs->answer = L"/tmp/images/fw_CorVane_v2.bin";
        w.button(L"Select").click();
        EXPECT_EQ(w.edit_at(0).text(), L"/tmp/images/fw_CorVane_v2.bin");
        EXPECT_EQ(w.combo_at(2).text(), L"Corvane application");
        EXPECT_EQ(w.edit_at(1).text(), L"00000000");
        EXPECT_FALSE(w.edit_at(1).enabled());
        EXPECT_TRUE(w.button(L"Start").enabled());
    });
    EXPECT_EQ(dialogs->asked.back(), L"|BIN file files (*.bin)|*.bin");
    show([&](window_t& w) {
        EXPECT_EQ(w.combo_at(2).text(), L"") << "chosen again every time";
        dialogs->answer = L"C:\\fw\\bootldr_wwrk08.bin"; // rows 5 and 6 share the tag: row 5
        w.button(L"Select").click();
        EXPECT_EQ(w.combo_at(2).text(), L"WWK08/WWRK08 bootloader");
    });
    show([&](window_t& w) {
        ASSERT_TRUE(w.combo_at(2).pick(L"Modular audio lite bootloader"));
        EXPECT_EQ(w.edit_at(1).text(), L"08000000");
        dialogs->answer = L"/tmp/corvane.bin";
        w.button(L"Select").click();
        EXPECT_EQ(w.combo_at(2).text(), L"Modular audio lite bootloader") << "the user's choice stays";
    });
    show([&](window_t& w) {
        ASSERT_TRUE(w.combo_at(2).pick(1));
        w.edit_at(0).type(L"");
        w.button(L"Start").click();
    });
    ASSERT_FALSE(env.messages().empty());
    EXPECT_EQ(env.messages().back().text, L"No file specified.");
}

TEST_F(isp_dialog_test, a_run_programs_the_boot_loader_and_ends_all_done)
{
    emu::isp_bootloader_t chip(emu::isp_bootloader_t::kind_e::stm32);
    const std::string port = chip.open_pty();
    const std::string image = (std::filesystem::temp_directory_path() / ("isp-dialog-" + std::to_string(::getpid()) + ".bin")).string();
    std::ofstream(image, std::ios::binary) << std::string(300, '\x5A');
    net::isp::get_options().port = std::wstring(port.begin(), port.end()); // a pty is in no port list
    show([&](window_t& w) {
        ASSERT_TRUE(w.combo_at(2).pick(6));
        w.edit_at(0).type(std::wstring(image.begin(), image.end()));
        ASSERT_TRUE(w.button(L"Start").click());
        EXPECT_FALSE(w.button(L"Start").enabled());
        ASSERT_TRUE(env.pump_until([&] { return w.button(L"Start").enabled(); }, std::chrono::seconds(20)));
        EXPECT_TRUE(w.label(L"All done").visible());
        EXPECT_TRUE(w.button(L"Close").visible()) << "Cancel became Close";
        w.button(L"Close").set_text(L"Cancel"); // closed below by the fixture's Cancel
    });
    EXPECT_TRUE(chip.went());
    EXPECT_EQ(chip.flash().size(), 300u);
    std::filesystem::remove(image);
}

} // namespace
