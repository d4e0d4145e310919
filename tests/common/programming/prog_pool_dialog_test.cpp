// The pool dialog against the device emulator over a pseudo-terminal: the items' ids and the
// device's replies, the silent device and its resends, Cancel, the two routes to a target
// device, and the real-time clock that sends its value through the dialog.
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "common/core/doc_fixture.hpp"
#include "common/programming/pty_document.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "layer3_device.hpp"
#include "link/device_stacks.hpp"
#include "link/error_detail.hpp"
#include "pool_device.hpp"
#include "programming/device_clock.hpp"
#include "programming/prog_pool_dialog.hpp"
#include "shell/config.hpp"
#include "shell/options.hpp"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace {

using emu::pool_device_t;
using gui::headless::widget_kind_e;
using gui::headless::window_t;
using pool_bytes_t = std::vector<std::uint8_t>;

std::string pool_hex(const std::uint8_t* p, std::size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        if (i != 0)
            out += ' ';
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

// A node that is no physical device.
class pool_named_node_t : public plant::node_named_t {
public:
    using node_named_t::node_named_t;
    vertex_data_t* clone() const override { return new pool_named_node_t(*this); }
};

// Sunday 2025-01-05 14:05:09.
std::tm pool_sunday()
{
    std::tm t{};
    t.tm_year = 125;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    t.tm_wday = 0;
    return t;
}

struct pool_dialog : shell_test::user_folders_fixture {
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        net::clear_error_detail();
        port = from_utf8(emulator.open_pty());
        document.port = to_utf8(port);
        saved_port = cfg::get_config()->port;
        cfg::get_config()->port = port;
        saved_delay = opt::send_delay.value;
        opt::send_delay.value = 300;
        emulator.add_responder([this](const net::packet_t& request, std::vector<net::packet_t>&) {
            std::lock_guard<std::mutex> lock(wire_mutex);
            wire.push_back(pool_hex(request.data(), request.size()));
            return false;
        });
        emulator.add_responder([this](const net::packet_t& request, std::vector<net::packet_t>& replies) {
            std::lock_guard<std::mutex> lock(device_mutex);
            return device && device->answer(request, replies);
        });
    }
    void TearDown() override
    {
        emulator.stop();
        opt::send_delay.value = saved_delay;
        cfg::get_config()->port = saved_port;
        user_folders_fixture::TearDown();
    }

    pool_device_t& make_device(pool_device_t::form_e form)
    {
        std::lock_guard<std::mutex> lock(device_mutex);
        device = std::make_unique<pool_device_t>(form);
        return *device;
    }

    static net::prog_pool_t pool_of(const std::vector<std::uint16_t>& ids)
    {
        net::prog_pool_t pool;
        for (const auto id : ids) {
            const std::uint8_t byte = static_cast<std::uint8_t>(id);
            pool.push_back(net::prog_value_t(id, &byte, 1));
        }
        return pool;
    }

    bool wait(const std::function<bool()>& done) { return env.pump_until(done, std::chrono::seconds(20)); }
    bool wait_items(std::size_t count)
    {
        return wait([&] { return device->items().size() >= count; });
    }

    // The dialog's tick timer fires once.
    void tick(window_t& w)
    {
        ASSERT_TRUE(wait([&] { return !w.widgets_of(widget_kind_e::timer_e).empty(); }));
        auto* timer = dynamic_cast<gui::headless::fake_timer_t*>(w.widgets_of(widget_kind_e::timer_e).back());
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->interval_, 2000);
        timer->tick();
    }

    // Shows the dialog; `play` acts as the user once the window is up. Without a play the
    // dialog runs until it ends by itself or its button reads "Close", which is then pressed.
    int run(net::dialog_send_prog_pool_t& dialog, std::function<void(window_t&)> play = {})
    {
        env.on_modal([this, &dialog, play](window_t& w) {
            if (play) {
                play(w);
                return;
            }
            ASSERT_TRUE(wait([&] { return w.is_ended() || dialog.button_label() == L"Close"; }));
            if (!w.is_ended())
                w.button(L"Close").click();
        });
        return dialog.show_modal();
    }

    std::vector<std::string> wire_copy()
    {
        std::lock_guard<std::mutex> lock(wire_mutex);
        return wire;
    }

    std::string flash_data()
    {
        net::packet_t data;
        if (!document.find_cache_data(resources::flash_data_name, data))
            return "none";
        return pool_hex(data.data(), data.size());
    }

    gui::headless::environment_t env;
    emu::emulator_t emulator;
    std::unique_ptr<pool_device_t> device;
    std::wstring port, saved_port;
    int saved_delay = 0;
    test::pty_document_t document;
    std::mutex wire_mutex;
    std::mutex device_mutex; // the device may be replaced while the emulator serves
    std::vector<std::string> wire;
};

// ---- the pool table: items and replies on the serial port of the configuration ----------

struct pool_case_t {
    const char* name;
    std::vector<std::uint16_t> items;
    std::map<std::uint16_t, std::vector<pool_device_t::answer_t>> scripts;
    int result;
    std::wstring status;
    std::vector<std::uint16_t> taken;  // the items the device took, in order
    std::string flash;                 // "flash-data" afterwards
    std::vector<int> min_gaps_ms;      // between the items taken, in order
};

void PrintTo(const pool_case_t& c, std::ostream* os)
{
    *os << c.name;
}

pool_device_t::answer_t pool_reply(pool_bytes_t bytes)
{
    return pool_device_t::answer_t{std::move(bytes)};
}

std::vector<pool_device_t::answer_t> pool_naks(int count, pool_device_t::answer_t then)
{
    std::vector<pool_device_t::answer_t> out(count, pool_reply(pool_device_t::status(0)));
    out.push_back(std::move(then));
    return out;
}

class pool_table : public pool_dialog, public ::testing::WithParamInterface<pool_case_t> {};

TEST_P(pool_table, items_replies_result_and_read_back)
{
    const auto& c = GetParam();
    auto& dev = make_device(pool_device_t::form_e::bare);
    for (const auto& [id, answers] : c.scripts)
        dev.script(id, answers);
    auto pool = pool_of(c.items);
    net::dialog_send_prog_pool_t dialog(document, nullptr, nullptr, nullptr, pool, L"Sending pool");
    const int result = run(dialog);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(dialog.status_text(), c.status);
    // An item the dialog sends without waiting for its answer (23 ends the transfer) may
    // still be on its way to the device when the dialog ends.
    for (int i = 0; i < 400 && dev.ids().size() < c.taken.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(dev.ids(), c.taken);
    EXPECT_EQ(flash_data(), c.flash);
    const auto items = dev.items();
    for (std::size_t i = 0; i < c.min_gaps_ms.size() && i + 1 < items.size(); ++i) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(items[i + 1].at - items[i].at);
        // The device's clock: a frame that waited for the serving thread shortens the gap a little.
        EXPECT_GE(gap.count(), c.min_gaps_ms[i] * 9 / 10) << "between items " << i << " and " << i + 1;
    }
    EXPECT_EQ(pool.values_.size(), c.items.size()) << "the pool stays";
}

const pool_device_t::answer_t pool_silent = pool_device_t::silence();
const pool_device_t::answer_t pool_empty = pool_reply(pool_device_t::empty());
const pool_device_t::answer_t pool_ack = pool_reply(pool_device_t::status(1));

INSTANTIATE_TEST_SUITE_P(
    table, pool_table,
    ::testing::Values(
        pool_case_t{"streamed_items_follow_each_other_after_the_send_delay",
                    {68, 68, 68},
                    {{68, {pool_silent}}},
                    0,
                    L"Process completed.",
                    {68, 68, 68},
                    "none",
                    {300, 300}},
        pool_case_t{"item_50_waits_2000_ms_before_its_reply_is_awaited",
                    {50, 7},
                    {},
                    0,
                    L"Process completed.",
                    {50, 7},
                    "none",
                    {2000}},
        pool_case_t{"item_23_ends_the_transfer_and_later_items_stay_unsent",
                    {5, 23, 6},
                    {{23, {pool_empty}}},
                    0,
                    L"Process completed.",
                    {5, 23},
                    "none",
                    {}},
        pool_case_t{"unrecognized_naming_68_is_ignored",
                    {5, 6},
                    {{5, {pool_device_t::answer_t{pool_device_t::unrecognized(68), pool_device_t::empty()}}}},
                    0,
                    L"Process completed.",
                    {5, 6},
                    "none",
                    {}},
        pool_case_t{"unrecognized_naming_another_id_stops_with_7",
                    {5, 6},
                    {{5, {pool_reply(pool_device_t::unrecognized(5))}}},
                    7,
                    L"Command unrecognized",
                    {5},
                    "none",
                    {}},
        pool_case_t{"a_command_error_stops_with_8",
                    {5, 6},
                    {{5, {pool_reply(pool_device_t::command_error())}}},
                    8,
                    L"Command error",
                    {5},
                    "none",
                    {}},
        pool_case_t{"a_command_error_that_ends_after_its_code_stops_with_8",
                    {5, 6},
                    {{5, {pool_reply({45, 0})}}},
                    8,
                    L"Command error",
                    {5},
                    "none",
                    {}},
        pool_case_t{"a_nak_of_item_19_stops_with_5",
                    {19, 6},
                    {{19, {pool_reply(pool_device_t::status(0))}}},
                    5,
                    L"Firmware update image too large",
                    {19},
                    "none",
                    {}},
        pool_case_t{"the_7th_nak_in_a_row_stops_with_6_after_six_resends",
                    {5, 6},
                    {{5, {pool_reply(pool_device_t::status(0))}}},
                    6,
                    L"Too many errors in firmware update",
                    {5, 5, 5, 5, 5, 5, 5},
                    "none",
                    {}},
        pool_case_t{"a_positive_status_clears_the_error_count",
                    {5, 6},
                    {{5, pool_naks(6, pool_ack)}, {6, pool_naks(6, pool_ack)}},
                    0,
                    L"Process completed.",
                    {5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6},
                    "none",
                    {}},
        pool_case_t{"an_empty_reply_acknowledges_but_keeps_the_error_count",
                    {5, 6},
                    {{5, pool_naks(3, pool_empty)}, {6, pool_naks(6, pool_ack)}},
                    6,
                    L"Too many errors in firmware update",
                    {5, 5, 5, 5, 6, 6, 6, 6},
                    "none",
                    {}},
        pool_case_t{"data_replies_are_kept_in_flash_data_after_success",
                    {5, 6},
                    {{5, {pool_reply(pool_device_t::data({0xAA, 0xBB}))}},
                     {6, {pool_reply(pool_device_t::data({0xCC}))}}},
                    0,
                    L"Process completed.",
                    {5, 6},
                    "AA BB CC",
                    {}},
        pool_case_t{"data_replies_are_dropped_after_a_failure",
                    {5, 6},
                    {{5, {pool_reply(pool_device_t::data({0xAA}))}},
                     {6, {pool_reply(pool_device_t::command_error())}}},
                    8,
                    L"Command error",
                    {5, 6},
                    "none",
                    {}}),
    [](const ::testing::TestParamInfo<pool_case_t>& info) { return std::string(info.param.name); });

TEST_F(pool_dialog, a_silent_device_gets_three_resends_then_no_reply_and_a_late_reply_goes_on)
{
    const std::filesystem::path trace = root_ + "/trace.txt";
    set_debug_file(trace.string());
    const bool traced = is_trace_enabled();
    set_trace_enabled(true);
    auto& dev = make_device(pool_device_t::form_e::bare);
    dev.script(5, {pool_silent});
    auto pool = pool_of({5, 6});
    net::dialog_send_prog_pool_t dialog(document, nullptr, nullptr, nullptr, pool, L"Sending pool");
    std::vector<std::size_t> taken_after_rounds;
    std::wstring stalled_text, stalled_button;
    const int result = run(dialog, [&](window_t& w) {
        ASSERT_TRUE(wait_items(1));
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 10; ++i)
                tick(w);
            EXPECT_EQ(dialog.transfer().timeout_count(), 10);
            EXPECT_EQ(dialog.transfer().error_count(), round) << "no resend before the eleventh tick";
            tick(w);
            if (round < 3) {
                ASSERT_TRUE(wait_items(static_cast<std::size_t>(round) + 2));
            }
            taken_after_rounds.push_back(dev.items().size());
        }
        ASSERT_TRUE(wait([&] { return dialog.status_text() != L"Sending pool"; }));
        stalled_text = dialog.status_text();
        stalled_button = dialog.button_label();
        for (int i = 0; i < 12; ++i)
            tick(w);
        // A late reply moves the transfer on.
        emulator.send(net::packet_t());
        ASSERT_TRUE(wait([&] { return w.is_ended(); }));
    });
    set_trace_enabled(traced);
    set_debug_file(std::string());
    EXPECT_EQ(taken_after_rounds, (std::vector<std::size_t>{2, 3, 4, 4}));
    EXPECT_EQ(stalled_text, L"No reply");
    EXPECT_EQ(stalled_button, L"Cancel") << "a stalled transfer still waits";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dev.ids(), (std::vector<std::uint16_t>{5, 5, 5, 5, 6}));
    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Send timeouts 9\n"), std::string::npos);
    EXPECT_NE(text.str().find("Send timeouts 10\n"), std::string::npos);
    EXPECT_NE(text.str().find("Send retries 0\n"), std::string::npos);
    EXPECT_NE(text.str().find("Send retries 3\n"), std::string::npos);
}

TEST_F(pool_dialog, cancel_aborts_the_transfer_with_10_and_stores_nothing)
{
    auto& dev = make_device(pool_device_t::form_e::bare);
    dev.script(5, {pool_reply(pool_device_t::data({0xAA}))});
    dev.script(6, {pool_silent});
    auto pool = pool_of({5, 6, 7});
    net::dialog_send_prog_pool_t dialog(document, nullptr, nullptr, nullptr, pool, L"Sending pool");
    std::wstring status;
    const int result = run(dialog, [&](window_t& w) {
        ASSERT_TRUE(wait_items(2));
        w.button(L"Cancel").click();
        ASSERT_TRUE(wait([&] { return w.is_ended(); }));
        status = dialog.status_text();
    });
    EXPECT_EQ(result, 10);
    EXPECT_EQ(status, L"Operation aborted by user");
    EXPECT_EQ(flash_data(), "none");
    EXPECT_EQ(dev.ids(), (std::vector<std::uint16_t>{5, 6}));
    // A late reply finds the transfer stopped.
    EXPECT_TRUE(dialog.transfer().finished());
}

TEST_F(pool_dialog, the_gauge_follows_the_items_left_and_restarts_at_the_end)
{
    auto& dev = make_device(pool_device_t::form_e::bare);
    dev.script(7, {pool_silent});
    auto pool = pool_of({5, 6, 7});
    net::dialog_send_prog_pool_t dialog(document, nullptr, nullptr, nullptr, pool, L"Sending pool");
    std::vector<int> history;
    int starts_before = -1;
    run(dialog, [&](window_t& w) {
        ASSERT_TRUE(wait_items(3));
        auto& gauge = gui::headless::fake_of(dialog.gauge());
        ASSERT_TRUE(wait([&] { return gauge.history_.size() >= 3; }));
        history = gauge.history_;
        starts_before = gauge.starts_;
        emulator.send(net::packet_t());
        ASSERT_TRUE(wait([&] { return w.is_ended(); }));
        EXPECT_EQ(gauge.starts_, starts_before + 1) << "the gauge is set back at the end";
    });
    EXPECT_EQ(history, (std::vector<int>{3, 2, 1}));
}

// ---- the transfer without its window: replies after the end --------------------------------

// A lower protocol that records the ids of the items sent through it.
class pool_sent_ids_t : public net::details::protocol_base_t {
public:
    void send(const net::packet_t& packet) override { ids.push_back(static_cast<std::uint16_t>(packet[0] | packet[1] << 8)); }
    std::vector<std::uint16_t> ids;
};

class pool_quiet_host_t : public net::details::pool_transfer_t::host_t {
public:
    void show_progress(std::size_t) override {}
    void transfer_failed(int result, const std::wstring&) override { failures.push_back(result); }
    void transfer_completed() override { ++completions; }
    void transfer_stalled(bool) override {}
    std::vector<int> failures;
    int completions = 0;
};

TEST(pool_transfer, a_reply_that_comes_after_the_end_sends_nothing_more)
{
    struct end_case_t {
        const char* name;
        std::vector<std::uint16_t> items;
        std::vector<pool_bytes_t> replies_before;  // replies that bring the end
        bool stop;                                 // the user's abort
        std::vector<std::uint16_t> sent;
        std::vector<int> failures;
        int completions;
    };
    const end_case_t cases[] = {
        {"item 23", {5, 23, 6}, {pool_device_t::empty()}, false, {5, 23}, {}, 1},
        {"a command error", {5, 6}, {pool_device_t::command_error()}, false, {5}, {8}, 0},
        {"an abort", {5, 6}, {}, true, {5}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pool_quiet_host_t host;
        auto lower = std::make_shared<pool_sent_ids_t>();
        auto pool = pool_dialog::pool_of(c.items);
        net::details::pool_transfer_t transfer(host, pool, 0);
        transfer.attach(lower);
        transfer.send_loop();
        for (const auto& reply : c.replies_before)
            lower->receive(net::packet_t(reply.data(), static_cast<std::uint32_t>(reply.size())));
        if (c.stop)
            transfer.stop();
        EXPECT_TRUE(transfer.finished());
        lower->receive(net::packet_t());
        const std::uint8_t ack[] = {22, 0, 0, 1};
        lower->receive(net::packet_t(ack, sizeof ack));
        for (int i = 0; i < 30; ++i)
            transfer.on_tick();
        EXPECT_EQ(lower->ids, c.sent);
        EXPECT_EQ(host.failures, c.failures);
        EXPECT_EQ(host.completions, c.completions);
    }
}

// ---- a target device ----------------------------------------------------------------------

struct pool_target : pool_dialog {
    // A device of the plant with that type kind (1 << 1 Plim, 1 << 2 Tarn) and identifier.
    plant::vertex_handle_t add_device(std::uint32_t kind_word, const std::wstring& identifier)
    {
        types.push_back(std::make_unique<test::test_type_t>(L"dev" + std::to_wstring(types.size()), kind_word));
        auto node = boost::make_shared<plant::node_physical_t>(L"Panel", types.back().get(), identifier);
        return document.plant_.add_vertex(node);
    }
    plant::node_physical_t* node_of(plant::vertex_handle_t vertex)
    {
        return dynamic_cast<plant::node_physical_t*>(document.plant_.get_vertex_data(vertex).get());
    }

    // The wire payloads from the first one that starts with `prefix` on.
    std::vector<std::string> wire_from(const std::string& prefix)
    {
        auto all = wire_copy();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].rfind(prefix, 0) == 0)
                return std::vector<std::string>(all.begin() + static_cast<long>(i), all.end());
        return {};
    }

    std::vector<std::unique_ptr<test::test_type_t>> types;
    static constexpr std::uint32_t plim_kind = 1u << 1;
    static constexpr std::uint32_t tarn_kind = 1u << 2;
};

TEST_F(pool_target, the_direct_route_greets_with_03_and_sends_the_items_as_self_test_frames_on_selector_5)
{
    ASSERT_EQ(emulator.command("id 0x12345678"), "ok");
    auto& dev = make_device(pool_device_t::form_e::self_test);
    const auto vertex = add_device(tarn_kind, L"12345678");
    net::prog_pool_t pool;
    pool.push_back(net::make_clock_value(pool_sunday()));
    net::dialog_send_prog_pool_t dialog(document, nullptr, node_of(vertex), vertex, pool, L"Sending pool");
    EXPECT_EQ(run(dialog), 0);
    EXPECT_EQ(dialog.status_text(), L"Process completed.");
    EXPECT_EQ(wire_from("00 03"),
              (std::vector<std::string>{"00 03", "05 91 33 32 00 07 09 05 0E 05 00 7D 00"}));
    EXPECT_EQ(dev.ids(), (std::vector<std::uint16_t>{50}));
}

TEST_F(pool_target, another_device_at_the_end_of_the_link_gets_nothing_and_the_result_is_9)
{
    ASSERT_EQ(emulator.command("id 0x12345678"), "ok");
    auto& dev = make_device(pool_device_t::form_e::self_test);
    const auto vertex = add_device(tarn_kind, L"12345677");
    auto pool = pool_of({5});
    net::dialog_send_prog_pool_t dialog(document, nullptr, node_of(vertex), vertex, pool, L"Sending pool");
    EXPECT_EQ(run(dialog), 9);
    EXPECT_EQ(dialog.status_text(), L"You must be connected directly to the device you want to update.");
    EXPECT_TRUE(dev.items().empty());
    EXPECT_TRUE(wire_from("00 03").empty()) << "no self-test greeting either";
}

TEST_F(pool_target, a_vertex_with_no_physical_node_or_parent_shows_nothing_and_gives_0)
{
    types.push_back(std::make_unique<test::test_type_t>(L"named", 0));
    const auto vertex =
        document.plant_.add_vertex(boost::make_shared<pool_named_node_t>(L"Label", types.back().get()));
    make_device(pool_device_t::form_e::bare);
    auto pool = pool_of({5});
    EXPECT_EQ(net::send_prog_pool(document, vertex, pool, L"Sending pool"), 0);
    EXPECT_TRUE(env.windows().empty());
    EXPECT_TRUE(device->items().empty());
}

// ---- the real-time clock ------------------------------------------------------------------

struct pool_clock : pool_target {
    void SetUp() override
    {
        pool_target::SetUp();
        previous_source = net::set_local_time_source([this] {
            // The question reads 14:05:00, the value 14:05:09.
            std::tm t = pool_sunday();
            t.tm_sec = reads++ == 0 ? 0 : 9;
            return t;
        });
    }
    void TearDown() override
    {
        net::set_local_time_source(previous_source);
        pool_target::TearDown();
    }
    net::local_time_source_t previous_source;
    int reads = 0;
};

TEST_F(pool_clock, the_question_shows_the_local_time_and_no_sends_nothing)
{
    const auto vertex = add_device(plim_kind, L"4C1234");
    make_device(pool_device_t::form_e::application);
    env.answer_next(mb_result_no_e);
    net::set_device_clock(document, vertex);
    const auto messages = env.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].style, 12);
    EXPECT_EQ(messages[0].text, L"This command will set the real time clock on the device.\n"
                                L"Now is 2025-Jan-05 14:05:00\n"
                                L"Do you want to continue?");
    EXPECT_TRUE(env.windows().empty()) << "no pool dialog";
    EXPECT_TRUE(wire_copy().empty());
}

TEST_F(pool_clock, yes_sends_the_time_read_after_the_answer_on_the_plim_route)
{
    ASSERT_EQ(emulator.command("id 0x00AA0001"), "ok");
    emulator.add_responder(emu::layer3_address_responder({{0x4C1234, 0x004C1234, 8, 0x00010105}}));
    const auto vertex = add_device(plim_kind, L"4C1234");
    auto& dev = make_device(pool_device_t::form_e::application);
    env.answer_next(mb_result_yes_e);
    std::wstring title;
    env.on_modal([&](window_t& w) {
        title = w.label_at(0).text();
        ASSERT_TRUE(wait([&] { return w.is_ended(); })) << to_utf8(w.label_at(0).text()) << " " << ::testing::PrintToString(wire_copy());
    });
    net::set_device_clock(document, vertex);
    EXPECT_EQ(title, L"Setting real time clock...");
    ASSERT_EQ(dev.items().size(), 1u);
    // The question read 14:05:00; the value carries the second read, 14:05:09.
    EXPECT_EQ(pool_hex(dev.items()[0].bytes.data(), 7), "09 05 0E 05 00 7D 00");
    const auto frames = wire_from("01");
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].substr(15), "0D 00 00 00 00 00") << "the application-programming open frame";
    EXPECT_EQ(frames[1].substr(15), "0E 00 0A 00 00 00 32 00 07 09 05 0E 05 00 7D 00");
}

} // namespace
