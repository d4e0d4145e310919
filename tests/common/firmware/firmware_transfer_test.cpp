// The firmware update dialog's block transfer against the emulator's firmware target on a
// pseudo-terminal (the update without a device: the version request, the image check, the
// start, the blocks, the end and the restart), its failures with their texts, the resends of
// the one-second tick on a virtual clock, and Cancel.
#include "firmware_fixture.hpp"
#include "support/restore.hpp"

#include "shell/options.hpp"

#include <zlib.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace firmware_test;
using bytes_t = std::vector<std::uint8_t>;
using settings_t = emu::firmware_target_t::settings_t;

const std::wstring incomplete = L"\n" + net::incomplete_firmware_text();

class firmware_transfer_test : public fixture_t {
protected:
    struct outcome_t {
        int result = -1;
        std::wstring status;    // what the window shows at the end
        std::wstring button;    // the Cancel button's caption then
        std::vector<int> waits; // the virtual sleeps
    };

    // Runs the dialog without a device on `image`; `play` acts between Start and the end
    // (nothing: wait for the end). Ends with Close.
    outcome_t run(const std::string& image, const std::wstring& name = L"/tmp/WRK08.bin",
                  std::function<void(net::dialog_firmware_update_t&)> play = {})
    {
        outcome_t out;
        std::istringstream stream(image);
        net::dialog_firmware_update_t dialog(document_, nullptr, nullptr, nullptr, stream, name);
        dialog.set_manual_tick(true);
        std::mutex waits_mutex;
        dialog.set_sleeper([&](int ms) {
            std::lock_guard lock(waits_mutex);
            out.waits.push_back(ms);
        });
        env_.on_modal([&](window_t& w) {
            EXPECT_EQ(w.button_at(0).text(), L"Start");
            EXPECT_EQ(w.button_at(1).text(), L"Cancel");
            ASSERT_TRUE(w.button_at(0).click());
            if (play)
                play(dialog);
            ASSERT_TRUE(wait([&] { return dialog.is_finished(); })) << to_utf8(dialog.status_text());
            settle();
            out.status = w.label_at(1).text();
            out.button = w.button_at(1).text();
            EXPECT_FALSE(w.button_at(0).visible());
            w.button_at(1).click();
        });
        out.result = dialog.show_modal();
        return out;
    }
    static std::string image_of(std::size_t n)
    {
        std::string out;
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(static_cast<char>(i * 7 + 3));
        return out;
    }
    static std::vector<bytes_t> of_code(const emu::firmware_target_t::state_t& s, std::uint8_t code)
    {
        std::vector<bytes_t> out;
        for (const auto& c : s.commands)
            if (c[0] == code)
                out.push_back(c);
        return out;
    }
};

TEST_F(firmware_transfer_test, sends_the_image_in_blocks_and_restarts_the_device)
{
    auto& device = target();
    std::string image = image_of(130);
    image[128] = 0x01;
    image[129] = 0x02;
    const outcome_t out = run(image);
    EXPECT_EQ(out.status, L"Update completed!");
    EXPECT_EQ(out.button, L"Close");
    EXPECT_EQ(out.result, 0);
    const auto s = device.state();
    EXPECT_EQ(s.version_requests, 1);
    ASSERT_GE(s.commands.size(), 7u);
    EXPECT_EQ(s.commands[0], (bytes_t{0x5B, 0x80, 0x00}));
    EXPECT_EQ(s.commands[1], (bytes_t{0x13, 0x00, 0x04, 0x82, 0x00, 0x00, 0x00}));
    const auto blocks = of_code(s, 0x14);
    ASSERT_EQ(blocks.size(), 3u);
    const std::uint8_t offsets[] = {0, 64, 128};
    const std::uint8_t lengths[] = {69, 69, 7};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(blocks[i][2], lengths[i]);
        EXPECT_EQ(blocks[i][3], offsets[i]);
    }
    EXPECT_EQ(blocks[2], (bytes_t{0x14, 0x00, 0x07, 0x80, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02}));
    EXPECT_EQ(std::string(s.image.begin(), s.image.end()), image);
    EXPECT_TRUE(s.image_good) << "Adler-32 started from 0";
    EXPECT_EQ(s.commands.back(), (bytes_t{0x17, 0x00, 0x00}));
    EXPECT_EQ(s.restarts, 1);
    EXPECT_EQ(out.waits, (std::vector<int>{4000})) << "the wait after the restart command";
}

TEST_F(firmware_transfer_test, end_command_carries_the_checksum_started_from_zero)
{
    auto& device = target();
    EXPECT_EQ(run("abc").status, L"Update completed!");
    const auto ends = of_code(device.state(), 0x15);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], (bytes_t{0x15, 0x00, 0x04, 0x26, 0x01, 0x4A, 0x02}));
}

TEST_F(firmware_transfer_test, failures_end_with_their_text)
{
    struct row_t {
        const char* name;
        std::function<void(settings_t&)> fault;
        std::wstring status;
        std::size_t blocks; // block commands the device saw
    } rows[] = {
        {"start refused", [](settings_t& s) { s.refuse_start = true; }, L"Image too large!", 0},
        {"code 1", [](settings_t& s) { s.block_code = 1; }, L"Unsupported modular bus command!" + incomplete, 1},
        {"code 45", [](settings_t& s) { s.block_code = 45; }, L"Device returned an error!" + incomplete, 1},
        {"end refused", [](settings_t& s) { s.refuse_end = true; }, L"Upload failed!" + incomplete, 3},
        {"code 45 to the end", [](settings_t& s) { s.end_code = 45; }, L"Device returned an error!" + incomplete, 3},
        {"code 1 to the end", [](settings_t& s) { s.end_code = 1; }, L"Unsupported modular bus command!" + incomplete, 3},
        {"a refused block is sent again", [](settings_t& s) { s.refuse_blocks = 2; }, L"Update completed!", 5},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        targets_.clear();
        emulator_->clear_responders();
        auto& device = target();
        device.change(row.fault);
        const outcome_t out = run(image_of(130));
        EXPECT_EQ(out.status, row.status);
        EXPECT_EQ(out.result, 0);
        const auto s = device.state();
        EXPECT_EQ(of_code(s, 0x14).size(), row.blocks);
        EXPECT_EQ(s.restarts, row.status == L"Update completed!" ? 1 : 0) << "no restart after a failure";
    }
}

TEST_F(firmware_transfer_test, fw_delay_holds_every_reply)
{
    target();
    test::restore_t delay(opt::fw_delay.value, 100);
    const outcome_t out = run(image_of(130));
    EXPECT_EQ(out.status, L"Update completed!");
    // The version reply, the start's and three blocks' acknowledgements, the end's; then the
    // wait after the restart command.
    EXPECT_EQ(out.waits, (std::vector<int>{100, 100, 100, 100, 100, 100, 4000}));
}

TEST_F(firmware_transfer_test, an_empty_image_sends_nothing)
{
    auto& device = target();
    EXPECT_EQ(run("").status, L"Size = 0!");
    EXPECT_TRUE(of_code(device.state(), 0x13).empty());
}

TEST_F(firmware_transfer_test, tick_resends_a_block_then_times_out)
{
    auto& device = target();
    device.change([](settings_t& s) { s.silent_blocks = 1000; });
    const outcome_t out = run(image_of(130), L"/tmp/WRK08.bin", [&](net::dialog_firmware_update_t& dialog) {
        ASSERT_TRUE(wait([&] { return of_code(device.state(), 0x14).size() == 1; }));
        EXPECT_EQ(dialog.retry_budget(), 20);
        std::vector<int> resent_at;
        for (int tick = 0; tick < 20; ++tick) {
            const std::size_t before = of_code(device.state(), 0x14).size();
            dialog.on_tick();
            if (tick < 19 &&
                wait([&] { return of_code(device.state(), 0x14).size() > before; }, 100ms))
                resent_at.push_back(dialog.retry_budget());
        }
        EXPECT_EQ(resent_at, (std::vector<int>{15, 10, 5}));
    });
    EXPECT_EQ(out.status, L"Connection timed out" + incomplete);
    const auto blocks = of_code(device.state(), 0x14);
    ASSERT_EQ(blocks.size(), 4u);
    for (const auto& b : blocks)
        EXPECT_EQ(b, blocks[0]) << "the same block each time";
}

TEST_F(firmware_transfer_test, an_unanswered_end_is_not_sent_again)
{
    auto& device = target();
    device.change([](settings_t& s) { s.silent_end = true; });
    const outcome_t out = run(image_of(10), L"/tmp/WRK08.bin", [&](net::dialog_firmware_update_t& dialog) {
        ASSERT_TRUE(wait([&] { return of_code(device.state(), 0x15).size() == 1; }));
        for (int tick = 0; tick < 20; ++tick)
            dialog.on_tick();
    });
    EXPECT_EQ(out.status, L"Connection timed out" + incomplete);
    EXPECT_EQ(of_code(device.state(), 0x15).size(), 1u);
}

TEST_F(firmware_transfer_test, cancel_drops_the_link_and_closes)
{
    auto& device = target();
    device.change([](settings_t& s) { s.silent_blocks = 1000; });
    std::istringstream stream(image_of(130));
    net::dialog_firmware_update_t dialog(document_, nullptr, nullptr, nullptr, stream, L"/tmp/WRK08.bin");
    dialog.set_manual_tick(true);
    env_.on_modal([&](window_t& w) {
        ASSERT_TRUE(w.button_at(0).click());
        ASSERT_TRUE(wait([&] { return of_code(device.state(), 0x14).size() == 1; }));
        w.button_at(1).click();
        EXPECT_EQ(w.button_at(0).text(), L"Canceling...");
    });
    EXPECT_EQ(dialog.show_modal(), 0);
    EXPECT_FALSE(dialog.is_finished());
    EXPECT_TRUE(dialog.left_incomplete());
}

TEST(firmware_dialog, shorten_path)
{
    struct row_t {
        const wchar_t* path;
        const wchar_t* shown;
    } rows[] = {
        {L"/tmp/WRK08.bin", L"/tmp/WRK08.bin"},
        {L"/home/installer/firmware/releases/WRK08_v2.bin", L"/home/.../releases/WRK08_v2.bin"},
        {L"C:\\Users\\installer\\Documents\\Firmware\\WRK08.bin", L"C:\\...\\Documents\\Firmware\\WRK08.bin"},
        // 28 characters: head and tail meet, the path stays whole.
        {L"/aaaaaaaaaa/bbbbbbbbbb/c.bin", L"/aaaaaaaaaa/bbbbbbbbbb/c.bin"},
        {L"WRK08_a_very_long_firmware_image_name.bin", L"WRK08_a_very_long_firmware_image_name.bin"},
        {L"/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/WRK08.bin", L"/a/b/c/d/.../l/m/n/o/p/WRK08.bin"},
    };
    for (const row_t& row : rows)
        EXPECT_EQ(net::dialog_firmware_update_t::shorten_path(row.path, 28), row.shown) << to_utf8(row.path);
}

} // namespace
