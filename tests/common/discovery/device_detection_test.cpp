// The device search: the announcements it decodes, and the searching window over the device
// emulator (found devices in order and once each, Stop, Cancel, a silent link, a link that
// cannot open).
#include "discovery/detection_exchange.hpp"
#include "discovery/device_detection.hpp"
#include "discovery_fixture.hpp"
#include "gui/headless_factory.hpp"
#include "link/trace_log.hpp"
#include "link/pty_names.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using discovery_test::emulated_plant_t;
using gui::headless::widget_kind_e;
using gui::headless::window_t;
using net::detected_device_t;
using bytes_t = std::vector<std::uint8_t>;

struct detection_decode_case_t {
    const char* name;
    std::vector<bytes_t> announcements; // fed in order; the last one gives the result
    std::optional<detected_device_t> expected;
};

TEST(device_detection, announcements_decode_to_type_and_identifier_text)
{
    namespace d = net::detection;
    const detection_decode_case_t cases[] = {
        {"plim_last_byte_14_is_decimal", {d::plim_announcement(0x004C1234, 0x4C, 0x0E)}, detected_device_t{L"plate_plim_a", L"4985396"}},
        {"plim_other_last_byte_is_hex", {d::plim_announcement(0x004C1234, 0, 0x00)}, detected_device_t{L"plate_plim_a", L"4C1234"}},
        {"plim_short_identifier_has_six_digits", {d::plim_announcement(0x20001, 0, 0x01)}, detected_device_t{L"block_plim", L"020001"}},
        {"plim_family_in_the_value", {d::plim_announcement(0x00991234, 0x010002, 0x00)}, detected_device_t{L"block_plim", L"991234"}},
        {"plim_family_without_type", {d::plim_announcement(0x00123456, 0, 0)}, detected_device_t{L"unknown", L"123456"}},
        {"plim_other_kind_ignored", {bytes_t{0x34, 0x12, 0x4C, 0x00, 0x07, 0, 0, 0, 0, 0}}, std::nullopt},
        {"tarn_identifier", {bytes_t{0x67, 0xA4, 0x00, 0x00, 0x42}}, detected_device_t{L"drassa", L"A4000042"}},
        {"tarn_family_without_type", {bytes_t{0x67, 0x12, 0x34, 0x56, 0x78}}, detected_device_t{L"unknown-tarn", L"12345678"}},
        {"badge_in_three_parts",
         {bytes_t{0xFF, 0x34, 0x12, 0x7F, 0x21}, bytes_t{0xFF, 0x78, 0x56, 0x7F, 0x23}, bytes_t{0xFF, 0xBC, 0x9A, 0x7F, 0x22}},
         detected_device_t{L"badge", L"123456789ABC"}},
        {"badge_first_parts_give_nothing_yet",
         {bytes_t{0xFF, 0x34, 0x12, 0x7F, 0x21}, bytes_t{0xFF, 0x78, 0x56, 0x7F, 0x23}}, std::nullopt},
        {"badge_restarts_at_a_first_part",
         {bytes_t{0xFF, 0x11, 0x11, 0x7F, 0x21}, bytes_t{0xFF, 0x34, 0x12, 0x7F, 0x21}, bytes_t{0xFF, 0x78, 0x56, 0x7F, 0x23},
          bytes_t{0xFF, 0xBC, 0x9A, 0x7F, 0x22}},
         detected_device_t{L"badge", L"123456789ABC"}},
        {"badge_24_bit_code", {bytes_t{0xFF, 0x56, 0x34, 0x7D, 0x12}}, detected_device_t{L"badge", L"123456"}},
        {"other_tarn_frame_ignored", {bytes_t{0xFF, 0x12, 0x34, 0x05, 0x00}}, std::nullopt},
        {"truncated_plim_ignored", {bytes_t{0x34, 0x12, 0x4C, 0x00, 0x06, 0, 0, 0, 0}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net::details::detection_decoder_t decoder;
        std::optional<detected_device_t> last;
        for (const bytes_t& a : c.announcements)
            last = decoder.take(a.data(), a.size());
        ASSERT_EQ(last.has_value(), c.expected.has_value());
        if (last) {
            EXPECT_EQ(last->type, c.expected->type);
            EXPECT_EQ(last->identifier, c.expected->identifier);
        }
    }
}

TEST(device_detection, the_device_at_the_end_of_the_link_is_named_by_its_address)
{
    const std::pair<std::uint32_t, detected_device_t> cases[] = {
        {0x00020001, {L"block_plim", L"020001"}},
        {0x004C5678, {L"plate_plim_a", L"4C5678"}},
        {0x00EEF001, {L"unknown", L"EEF001"}},
        {0xA4000001, {L"drassa", L"A4000001"}},
        {0x12000001, {L"unknown-tarn", L"12000001"}},
    };
    for (const auto& [address, expected] : cases) {
        SCOPED_TRACE(address);
        const detected_device_t device = net::details::describe_link_device(address);
        EXPECT_EQ(device.type, expected.type);
        EXPECT_EQ(device.identifier, expected.identifier);
    }
}

TEST(device_detection, badge_code_digits_in_search_answers_are_secret)
{
    struct case_t {
        const char* name;
        bytes_t bytes;
        std::vector<std::size_t> secret;
    };
    const case_t cases[] = {
        {"first_part", {0x00, 0x31, 0xFF, 0x34, 0x12, 0x7F, 0x21}, {3, 4}},
        {"last_part", {0x00, 0x31, 0xFF, 0xBC, 0x9A, 0x7F, 0x22}, {3, 4}},
        {"code_24", {0x00, 0x31, 0xFF, 0x56, 0x34, 0x7D, 0x12}, {3, 4, 6}},
        {"tarn_identifier_is_no_secret", {0x00, 0x31, 0x67, 0xA4, 0x00, 0x00, 0x42}, {}},
        {"other_selector", {0x01, 0x31, 0xFF, 0x34, 0x12, 0x7F, 0x21}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net::trace_record_t record;
        record.direction = net::trace_direction_t::received;
        record.selector = c.bytes[0];
        record.bytes = c.bytes;
        net::details::mark_detection_secrets(record);
        std::vector<std::size_t> secret;
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            if (record.is_secret(i))
                secret.push_back(i);
        EXPECT_EQ(secret, c.secret);
    }
}

struct searching_window : ::testing::Test {
    gui::headless::environment_t env;

    bool wait(const std::function<bool()>& done) { return env.pump_until(done, std::chrono::seconds(20)); }

    // Runs a search; `play` acts as the user once the window is up.
    bool search(emulated_plant_t& fx, std::function<void(window_t&)> play, std::vector<detected_device_t>& reported)
    {
        env.on_modal([play](window_t& w) { play(w); });
        return net::run_device_detection(fx.document, [&](const detected_device_t& d) { reported.push_back(d); });
    }
};

TEST_F(searching_window, lists_every_device_once_in_order_and_stop_reports_them)
{
    // The block answers for itself too, and the list repeats a panel and the badge.
    emulated_plant_t fx({"detect-devices plim:20001 plim:4C1234 plim:4C5678 tarn:A4000042 plim:4C1234 "
                         "badge:123456789ABC badge:123456789abc"});
    std::vector<detected_device_t> reported;
    std::vector<std::wstring> rows;
    std::wstring status;
    const bool stopped = search(fx, [&](window_t& w) {
        auto& list = w.list_at(0);
        ASSERT_TRUE(wait([&] { return list.get_item_text(4, 1) == L"123456789ABC"; })) << w.describe();
        for (int row = 0; row < 6; ++row)
            rows.push_back(list.get_item_text(row, 0) + L" " + list.get_item_text(row, 1));
        status = w.label_at(0).text();
        EXPECT_TRUE(w.button(L"Stop").click());
    }, reported);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(status, L"Searching devices...");
    const std::vector<std::wstring> expected_rows{L"Model block_plim 020001", L"Model plate_plim_a 4C1234",
                                                  L"Model plate_plim_a 4C5678", L"Model drassa A4000042",
                                                  L"Model badge 123456789ABC", L" "};
    EXPECT_EQ(rows, expected_rows);
    const std::vector<detected_device_t> expected{{L"block_plim", L"020001"},
                                                  {L"plate_plim_a", L"4C1234"},
                                                  {L"plate_plim_a", L"4C5678"},
                                                  {L"drassa", L"A4000042"},
                                                  {L"badge", L"123456789ABC"}};
    EXPECT_EQ(reported, expected);
}

TEST_F(searching_window, cancel_or_close_box_mid_search_reports_nothing)
{
    for (const bool close_box : {false, true}) {
        SCOPED_TRACE(close_box);
        emulated_plant_t fx;
        std::vector<detected_device_t> reported;
        const bool stopped = search(fx, [&](window_t& w) {
            ASSERT_TRUE(wait([&] { return !w.list_at(0).get_item_text(2, 1).empty(); })) << w.describe();
            if (close_box)
                EXPECT_TRUE(!w.request_close());
            else
                EXPECT_TRUE(w.button(L"Cancel").click());
        }, reported);
        EXPECT_FALSE(stopped);
        EXPECT_TRUE(reported.empty());
    }
}

TEST_F(searching_window, a_link_without_answer_or_that_cannot_open_ends_with_close)
{
    struct case_t {
        const char* name;
        std::vector<std::string> commands;
        bool open_port;
        std::wstring status_start;
    };
    const case_t cases[] = {
        {"silent_device", {"silent on"}, true,
         L"Cannot connect to plant: no device on /dev/pts/N identified itself within 4096 ms"},
        {"port_cannot_open", {}, false, L"Cannot connect to plant: Cannot open COM port. none: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        emulated_plant_t fx(c.commands);
        if (!c.open_port)
            fx.document.port.clear();
        std::vector<detected_device_t> reported;
        std::wstring status;
        bool stop_shown = true;
        const bool stopped = search(fx, [&](window_t& w) {
            if (c.open_port) {
                ASSERT_FALSE(w.widgets_of(widget_kind_e::timer_e).empty());
                EXPECT_FALSE(w.button(L"Stop").enabled()) << "nothing to stop before the link answered";
                dynamic_cast<gui::headless::fake_timer_t*>(w.widgets_of(widget_kind_e::timer_e).back())->tick();
            }
            status = w.label_at(0).text();
            stop_shown = w.button(L"Stop").visible();
            EXPECT_TRUE(w.button(L"Close").click());
        }, reported);
        EXPECT_FALSE(stopped);
        EXPECT_TRUE(reported.empty());
        EXPECT_EQ(test_support::with_pty_masked(status).substr(0, c.status_start.size()), c.status_start) << status;
        EXPECT_FALSE(stop_shown);
    }
}

} // namespace
