// Corvane panels over a pty: the link's two speeds, the version, the capsa blocks and their
// CRCs, and the faults, with the dialogs driven headless on a virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "corvane_panel.hpp"
#include "base/msg_box.hpp"
#include "firmware/corvane_dialogs.hpp"
#include "firmware/corvane_sender.hpp"
#include "hex_text.hpp"
#include "virtual_clock.hpp"
#include "shell/config.hpp"
#include "support/gui/headless_factory.hpp"

namespace {

using fwtest::hex;
using namespace std::chrono_literals;
using gui::headless::window_t;

using fwtest::virtual_clock_t;

TEST(corvane_frames, crc_and_reply_search)
{
    const std::string digits = "123456789";
    EXPECT_EQ(gui::crc16_xmodem(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), 0x31C3);
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* payload;
    } rows[] = {
        {{0xFF, 0x21, 0x07, 0x7F, 0x40, 0xE7}, "21 07 7F 40"},
        {{0x13, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x00, 0xFF, 0x21, 0x07, 0x7F, 0x40, 0xE7, 0x55}, "21 07 7F 40"},
        {{0xFF, 0x21, 0x07, 0x7F, 0x40, 0xE8}, ""}, // wrong check
        {{0xFF, 0x21, 0x07, 0x7F, 0x40}, ""},       // short
    };
    for (const auto& row : rows) {
        net::packet_t bytes;
        bytes.append_bytes(row.bytes.data(), static_cast<std::uint32_t>(row.bytes.size()));
        const net::packet_t payload = gui::find_corvane_frame(bytes);
        EXPECT_EQ(hex({payload.begin(), payload.end()}), row.payload);
    }
}

struct corvane_test : ::testing::Test {
    gui::headless::environment_t env;
    emu::corvane_panel_t panel;
    virtual_clock_t clock;
    std::wstring saved_port;

    corvane_test()
    {
        const std::string port = panel.open_pty();
        auto config = cfg::get_config();
        saved_port = config->port;
        config->port = std::wstring(port.begin(), port.end());
    }
    ~corvane_test() override { cfg::get_config()->port = saved_port; }

    // The panel reads what the host wrote on its own thread: the last frames may still be
    // on their way when the dialog closes.
    void settle(const std::function<bool()>& done)
    {
        for (int i = 0; i < 400 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Shows the dialog until its button reads "Close"; the status text then.
    std::wstring run(gui::dialog_corvane_base_t& dialog, int* result = nullptr)
    {
        std::wstring status;
        env.on_modal([&](window_t& w) {
            env.pump_until([&] { return w.nth(gui::headless::widget_kind_e::button_e, 0).text() == L"Close"; },
                           std::chrono::seconds(30));
            status = w.label_at(0).text();
            w.button(L"Close").click();
        });
        const int r = dialog.show_modal();
        if (result)
            *result = r;
        return status;
    }
};

TEST_F(corvane_test, version_over_the_two_speeds)
{
    panel.set_noise(true);
    gui::dialog_corvane_version_t dialog(nullptr, clock);
    EXPECT_EQ(run(dialog), L"Firmware version: 2.1.7");
    settle([&] { return panel.received().size() >= 18; });
    EXPECT_EQ(hex(panel.received()),
              "FF 0F 00 7F 3B C9 FF 00 00 7F 3F BE FF 00 00 7F 1B 9A");
}

TEST_F(corvane_test, version_faults)
{
    panel.set_version(0x21, 0x07, 0x41);
    {
        gui::dialog_corvane_version_t dialog(nullptr, clock);
        EXPECT_EQ(run(dialog), L"Unknown reply");
    }
    panel.set_enter_answer('>');
    {
        gui::dialog_corvane_version_t dialog(nullptr, clock);
        EXPECT_EQ(run(dialog), L"Wrong reply.");
    }
}

TEST_F(corvane_test, capsa_blocks_from_the_end_with_their_crc)
{
    std::string capsa;
    for (int i = 0; i < 100; ++i)
        capsa.push_back(static_cast<char>(i * 3 + 1));
    int result = -1;
    {
        gui::dialog_corvane_capsa_t dialog(nullptr, capsa, 0x1000, clock);
        EXPECT_EQ(run(dialog, &result), L"Transfer complete");
    }
    EXPECT_EQ(result, 0);
    settle([&] { return !panel.commands().empty() && panel.commands().back().second == 0x1B; });
    const std::string sent = hex(panel.received());
    EXPECT_NE(sent.find("FF 00 00 7F 3E BD FF 10 64 7F 3D 30"), std::string::npos) << "erase, then the first block at 0x1064";
    std::vector<std::uint16_t> starts;
    for (const auto& [value, code] : panel.commands())
        if (code == 0x3D)
            starts.push_back(value);
    EXPECT_EQ(starts, (std::vector<std::uint16_t>{0x1064, 0x1024}));
    const auto memory = panel.memory();
    ASSERT_EQ(memory.size(), 100u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(memory.at(static_cast<std::uint16_t>(0x1000 + i)), static_cast<std::uint8_t>(i * 3 + 1)) << i;
    EXPECT_EQ(panel.commands().back(), (std::pair<std::uint16_t, std::uint8_t>{0, 0x1B}));
}

TEST_F(corvane_test, capsa_padding_refusals_and_limits)
{
    {
        gui::dialog_corvane_capsa_t dialog(nullptr, "abcde", 0x2000, clock);
        EXPECT_EQ(run(dialog), L"Transfer complete");
        const auto memory = panel.memory();
        ASSERT_EQ(memory.size(), 8u);
        EXPECT_EQ(memory.at(0x2005), ' ');
        EXPECT_EQ(memory.at(0x2007), ' ');
    }
    panel.set_refusals(4);
    int result = -1;
    {
        gui::dialog_corvane_capsa_t dialog(nullptr, "abcd", 0x3000, clock);
        EXPECT_EQ(run(dialog, &result), L"Transfer interrupted... too many errors!");
    }
    EXPECT_EQ(result, 1);
    const auto error_of = [&](std::string capsa, int address) {
        try {
            gui::dialog_corvane_capsa_t dialog(nullptr, std::move(capsa), address, clock);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("(no error)");
    };
    EXPECT_EQ(error_of("", 0x1000), "No capsa data to send.");
    EXPECT_EQ(error_of(std::string(8, 'x'), 0xFFF8), "Image too large!");
    EXPECT_EQ(error_of(std::string(8, 'x'), 0xFFF7), "(no error)"); // the top block carries 0xFFFF
}

// ---- the Corvane resource sender --------------------------------------------------------------

// Runs a package's script through the Corvane parser; "" or the error's text.
std::string run_package(corvane_test& fx, std::initializer_list<std::pair<const wchar_t*, const char*>> files)
{
    vfs::archive_entries_t entries;
    for (const auto& [name, text] : files)
        entries.emplace_back(name, text);
    auto parser = gui::make_corvane_parser(nullptr, std::make_unique<vfs::file_system_imp_t>(entries));
    parser->set_clock(fx.clock);
    try {
        parser->cmd_file(L"script.txt", 0);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST_F(corvane_test, a_package_sends_its_last_capsa_and_refuses_other_resources)
{
    env.on_modal([&](window_t& w) {
        env.pump_until([&] { return w.nth(gui::headless::widget_kind_e::button_e, 0).text() == L"Close"; },
                       std::chrono::seconds(30));
        EXPECT_EQ(w.label_at(0).text(), L"Transfer complete");
        w.button(L"Close").click();
    });
    // Two cmos commands, one send: only the second image goes, at its address, padded to 4.
    EXPECT_EQ(run_package(*this, {{L"script.txt", "(cmos 4096 \"a.ini\")(cmos 16384 \"b.ncf\")"
                                                  "(if (= (send \"go\") 0) (message \"sent\" 0))"},
                                   {L"a.ini", "[X]\nEXPORT = S\n[S]\nDELAY = 1\n"},
                                   {L"b.ncf", "[S]\nW3012\n"}}),
              "");
    const auto memory = panel.memory();
    ASSERT_EQ(memory.size(), 8u); // 01 00 30 00 12 00 04 00
    EXPECT_EQ(memory.at(0x4000), 0x01);
    EXPECT_EQ(memory.at(0x4003), 0x00);
    EXPECT_EQ(memory.at(0x4006), 0x04);
    ASSERT_FALSE(env.messages().empty());
    EXPECT_EQ(env.messages().back().text, L"sent") << "send answered 0: the transfer completed";

    EXPECT_EQ(run_package(*this, {{L"script.txt", "(text 0 \"x\")"}}),
              "Operation <WWRK resource> is not supported for this object.");
    EXPECT_EQ(run_package(*this, {{L"script.txt", "(send \"x\")"}}), "No capsa data to send.");
    // A question answered with Cancel gives 0 and the script goes on; OK gives 1.
    env.answer_next(mb_result_cancel_e);
    EXPECT_EQ(run_package(*this, {{L"script.txt", "(if (= (message \"go on?\" 1) 0) (flash 0 \"f\"))"}}),
              "Operation <Flash write> is not supported for this object.");
    EXPECT_EQ(run_package(*this, {{L"script.txt", "(if (= (message \"go on?\" 1) 1) (flash 0 \"f\"))"}}),
              "Operation <Flash write> is not supported for this object.");
}

} // namespace
