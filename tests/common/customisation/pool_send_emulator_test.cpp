// A package script through the program-pool sender and the send dialog to the device emulator
// on a pseudo-terminal: the device takes the items in the script's order, the data it returns
// lands in "flash-data", and "save" writes it into the scripts' save folder; a device keeping a
// memory answers the read-back with what the writes and an erase left there.
#include <gtest/gtest.h>

#include <mutex>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "common/programming/pty_document.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "customisation/senders.hpp"
#include "customisation_support.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "link/error_detail.hpp"
#include "pool_device.hpp"
#include "programming/prog_pool_dialog.hpp"
#include "shell/config.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"

namespace {

using namespace customisation_test;
using emu::pool_device_t;
using gui::headless::window_t;

class pool_send_emulator_test : public shell_test::user_folders_fixture {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        net::clear_error_detail();
        const std::wstring port = from_utf8(emulator.open_pty());
        document.port = to_utf8(port);
        saved_port = cfg::get_config()->port;
        cfg::get_config()->port = port;
        saved_delay = opt::send_delay.value;
        opt::send_delay.value = 10;
        emulator.add_responder([this](const net::packet_t& request, std::vector<net::packet_t>& replies) {
            return device.answer(request, replies);
        });
    }
    void TearDown() override
    {
        emulator.stop();
        opt::send_delay.value = saved_delay;
        cfg::get_config()->port = saved_port;
        user_folders_fixture::TearDown();
    }

    // The send dialog, once it has sent everything, is closed as the user does.
    void close_send_dialog_when_done()
    {
        env.on_modal([this](window_t& w) {
            ASSERT_TRUE(env.pump_until(
                [&] { return w.is_ended() || w.nth(gui::headless::widget_kind_e::button_e, 0).text() == L"Close"; },
                std::chrono::seconds(20)));
            if (!w.is_ended())
                w.button(L"Close").click();
        });
    }

    gui::headless::environment_t env;
    emu::emulator_t emulator;
    pool_device_t device{pool_device_t::form_e::bare};
    test::pty_document_t document;
    std::wstring saved_port;
    int saved_delay = 0;
};

TEST_F(pool_send_emulator_test, the_device_takes_the_items_in_order_and_save_writes_what_it_returned)
{
    device.script(0x802E, {pool_device_t::answer_t{pool_device_t::data({0xDE, 0xAD, 0xBE, 0xEF})}});
    gui::parser_prog_pool_t sender(
        &document, 0,
        package({{L"script.txt", "(erase 1 2)(flash 16 \"f.bin\" 8)(read 65536 4)"
                                 "(message \"sent\" (send \"go\"))(save \"flash.bin\")"},
                 {L"f.bin", "0123456789"}}));
    close_send_dialog_when_done();
    std::vector<std::wstring> shown;
    auto saved = gui::set_message_box_hook([&](int style, const std::wstring& text, const std::wstring&) {
        shown.push_back(text + L" " + std::to_wstring(style & (mb_ok_e | mb_cancel_e)));
        return int(mb_result_ok_e);
    });
    std::string error;
    try {
        sender.cmd_file(L"script.txt", 0);
    } catch (const std::exception& e) {
        error = e.what();
    }
    gui::set_message_box_hook(saved);
    EXPECT_EQ(error, "");
    // The send gave 0 (completed): an OK-only box.
    EXPECT_EQ(shown, std::vector<std::wstring>{L"sent 1"});
    std::vector<std::string> taken;
    for (const auto& item : device.items()) {
        std::string bytes{char(item.id & 0xFF), char(item.id >> 8), char(item.bytes.size())};
        bytes.append(item.bytes.begin(), item.bytes.end());
        taken.push_back(hex(bytes));
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"2E 40 08 01 00 00 00 02 00 00 00",
                                               "2E 00 0C 10 00 00 00 30 31 32 33 34 35 36 37",
                                               "2E 00 06 18 00 00 00 38 39", "2E 80 05 00 00 01 00 04"}));
    net::packet_t data;
    ASSERT_TRUE(document.find_cache_data(resources::flash_data_name, data));
    EXPECT_EQ(shell_test::read_bytes(to_utf8(vfs::get_script_save_folder()) + "/flash.bin"),
              std::string(reinterpret_cast<const char*>(data.data()), data.size()));
    EXPECT_EQ(hex(data.data(), data.size()), "DE AD BE EF");
    EXPECT_TRUE(sender.pool().values_.empty());
}

TEST_F(pool_send_emulator_test, a_device_keeping_a_memory_reads_back_what_was_written)
{
    device.keep_memory(true);
    device.write_memory(26, {0x5A, 0x5A});
    gui::parser_prog_pool_t sender(&document, 0,
                                   package({{L"script.txt", "(flash 16 \"f.bin\" 8)(erase 20 22)(read 14 14)"
                                                            "(send \"go\")(save \"flash.bin\")"},
                                            {L"f.bin", "0123456789"}}));
    close_send_dialog_when_done();
    std::string error;
    try {
        sender.cmd_file(L"script.txt", 0);
    } catch (const std::exception& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "");
    EXPECT_EQ(device.ids(), (std::vector<std::uint16_t>{0x002E, 0x002E, 0x402E, 0x802E}));
    // Bytes 20 and 21 erased, 26 and 27 stored beforehand, 14, 15 never written.
    const std::string expected = "\xFF\xFF" "0123" "\xFF\xFF" "6789" "\x5A\x5A";
    net::packet_t data;
    ASSERT_TRUE(document.find_cache_data(resources::flash_data_name, data));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()), data.size()), expected);
    EXPECT_EQ(shell_test::read_bytes(to_utf8(vfs::get_script_save_folder()) + "/flash.bin"), expected);
}

} // namespace
