// The layer-3 device dialog against the device emulator over a pseudo-terminal: the
// connection, the two routes, the layer-3 address query and its answers, and the button.
#include "common/programming/layer3_fixture.hpp"
#include "link/packet_istream.hpp"
#include "link/pty_names.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace layer3_test;

// A dialog whose exchange sends AB and shows what came back.
class l3_probe_t : public net::dialog_layer3_simple_t {
public:
    using dialog_layer3_simple_t::dialog_layer3_simple_t;

    bool plim_exchange = true;   // run_request overridden
    bool direct_exchange = true; // run_request_direct overridden
    std::uint32_t reply_wait_ms = 1000;
    std::atomic<int> plim_runs{0};
    std::atomic<int> direct_runs{0};
    std::atomic<bool> routed{false};
    net::details::programming_options_t options{9, 9, 9, 9, 9};

    void connect_direct(std::uint32_t device_id, std::shared_ptr<net::protocol_t> connection) override
    {
        routed = true;
        dialog_layer3_simple_t::connect_direct(device_id, std::move(connection));
    }
    void run_request(helper_t& helper) override
    {
        routed = true;
        if (!plim_exchange)
            return dialog_layer3_simple_t::run_request(helper);
        ++plim_runs;
        exchange(helper, L"plim");
    }
    void run_request_direct(helper_t& helper) override
    {
        if (!direct_exchange)
            return dialog_layer3_simple_t::run_request_direct(helper);
        ++direct_runs;
        exchange(helper, L"direct");
    }

private:
    // The Plim route reports through the dialog's post_status, the direct one through the
    // helper's log line: both end the exchange.
    void exchange(helper_t& helper, const std::wstring& route)
    {
        options = helper.get_link_settings();
        const auto report = [&](const std::wstring& text) {
            if (route == L"plim")
                post_status(text);
            else
                helper.log_line(text);
        };
        const std::uint8_t request[] = {0xAB};
        helper.send(net::packet_t(request, sizeof request));
        net::packet_t reply;
        if (!helper.wait_reply(reply, reply_wait_ms))
            return report(route + L" no reply");
        const bytes_t bytes(reply.data(), reply.data() + reply.size());
        const std::string hex = test::hex_of(bytes);
        report(route + L" answered " + std::wstring(hex.begin(), hex.end()));
    }
};

struct layer3_dialog : ::testing::Test, l3_fixture_t {
    // A Plim device that answers the data frame AB with the data frame CD.
    void plim_device_answers()
    {
        answer_requests([](const bytes_t& request) -> std::optional<bytes_t> {
            if (request == bytes_t{0x0E, 0x00, 0x01, 0x00, 0x00, 0x00, 0xAB})
                return bytes_t{0x0E, 0x00, 0x01, 0x00, 0x00, 0x00, 0xCD};
            return std::nullopt;
        });
    }
    // A Tarn-bus device reached directly: AB on the Tarn-bus selector is answered with CD.
    void tarn_device_answers()
    {
        emulator.add_responder([](const net::packet_t& request, std::vector<net::packet_t>& replies) {
            if (request.size() != 2 || request.data()[0] != 0x02 || request.data()[1] != 0xAB)
                return false;
            replies.push_back(emu::layer3_packet({0x02, 0xCD}));
            return true;
        });
    }
    std::vector<std::string> seen_requests() const
    {
        std::vector<std::string> out;
        for (const auto& request : requests->seen())
            out.push_back(test::hex_of(request));
        return out;
    }
};

// The query for "4C1234" and the answers a device may give: only kind 8 from the asked
// identifier (any top byte) counts.
TEST_F(layer3_dialog, the_plim_route_takes_only_the_answer_of_the_asked_device)
{
    struct row_t {
        const char* name;
        std::vector<emu::layer3_answer_t> answers;
        bool found;
    };
    const std::uint32_t asked = 0x4C1234;
    const row_t rows[] = {
        {"kind 8 from the device", {{asked, 0x004C1234, 8, 0x00010105}}, true},
        {"kind 8 with 7F as the top byte", {{asked, 0x7F4C1234, 8, 0x00010105}}, true},
        {"another identifier", {{asked, 0x004C1235, 8, 0x00010105}}, false},
        {"kind 7", {{asked, 0x004C1234, 7, 0x00010105}}, false},
        {"ignored answers before the right one",
         {{asked, 0x004C1235, 8, 0x00020202}, {asked, 0x004C1234, 7, 0x00030303}, {asked, 0x004C1234, 8, 0x00010105}},
         true},
        {"no answer", {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        emulator.clear_responders();
        queries = std::make_shared<emu::layer3_journal_t>();
        requests = std::make_shared<emu::layer3_journal_t>();
        l3_clock_t row_clock;
        answer_addresses(row.answers);
        plim_device_answers();
        auto vertex = device(plim_type, L"4C1234");
        l3_probe_t dialog(document, nullptr, node(vertex), vertex, L"Probing...");
        dialog.set_clock(row_clock);
        const auto seen = run(dialog);

        const auto sent = queries->seen();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(test::hex_of(bytes_t(sent[0].begin() + 5, sent[0].end())), "10 34 12 4c 00 00 00 00");
        EXPECT_EQ(test::hex_of(bytes_t(sent[0].begin() + 1, sent[0].begin() + 5)), "03 02 01 00")
            << "through the MAC layer of the identified device";
        EXPECT_EQ(seen.button, L"Close");
        if (row.found) {
            EXPECT_EQ(seen.result, net::layer3_result::ok);
            EXPECT_EQ(seen.status, L"plim answered cd");
            EXPECT_EQ(dialog.layer3_address(), 0x00010105u);
            EXPECT_EQ(seen_requests(), (std::vector<std::string>{"0d 00 00 00 00 00", "0e 00 01 00 00 00 ab"}))
                << "the application-programming layer opens, then carries the request";
        } else {
            EXPECT_EQ(seen.result, net::layer3_result::no_l3_address);
            // The fixed text, then the device and the cause.
            EXPECT_TRUE(seen.status.starts_with(L"Cannot contact device - Device 4C1234: ")) << to_utf8(seen.status);
            EXPECT_NE(seen.status.find(L"no device on the bus answered for this identifier within 500 ms"),
                      std::wstring::npos)
                << to_utf8(seen.status);
            EXPECT_EQ(row_clock.timeouts(), std::vector<std::uint64_t>{500});
            EXPECT_TRUE(requests->seen().empty()) << "nothing goes to the device";
            EXPECT_EQ(dialog.plim_runs, 0);
        }
        EXPECT_EQ(dialog.direct_runs, 0);
    }
}

// How a dialog ends: the connection, the identification time-out, the routes.
TEST_F(layer3_dialog, outcomes_by_connection_and_device)
{
    struct row_t {
        const char* name;
        std::string connect_error;
        bool silent;
        doc::device_type_info_t* type;
        int result;
        std::wstring status; // the start of the final text
        int plim_runs, direct_runs;
    };
    const row_t rows[] = {
        {"the link cannot be opened", "Cannot open COM port. /dev/l3-none: gone", false, &plim_type,
         net::layer3_result::connect_error,
         L"Cannot connect to plant - Device 4C1234: Cannot open COM port. /dev/l3-none: gone", 0, 0},
        {"a device that never identifies itself", "", true, &plim_type, net::layer3_result::connect_timeout,
         L"Cannot connect to plant - Device 4C1234: no device on /dev/pts/N identified itself within 4096 ms", 0, 0},
        {"the GSM plate goes the direct route", "", false, &gsm_type, net::layer3_result::ok, L"direct answered cd", 0,
         1},
        {"a Tarn-bus device goes the direct route", "", false, &tarn_type, net::layer3_result::ok,
         L"direct answered cd", 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        emulator.clear_responders();
        queries = std::make_shared<emu::layer3_journal_t>();
        answer_addresses({{0x4C1234, 0x4C1234, 8, 0x00010105}});
        tarn_device_answers();
        document.failure = row.connect_error;
        ASSERT_EQ(emulator.command(row.silent ? "silent on" : "silent off"), "ok");
        auto vertex = device(*row.type, L"4C1234");
        l3_probe_t dialog(document, nullptr, node(vertex), vertex, L"Probing...");
        dialog.set_clock(clock);
        const auto seen = run(dialog, [&](window_t& w) {
            EXPECT_EQ(w.label_at(0).text(), L"Probing...");
            if (row.silent) {
                EXPECT_EQ(w.button_at(0).text(), L"Cancel");
                expire_connect_timer(w);
            }
            ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"Close"; })) << w.label_at(0).text();
            w.button_at(0).click();
        });
        EXPECT_EQ(seen.result, row.result);
        EXPECT_EQ(test_support::with_pty_masked(seen.status).substr(0, row.status.size()), row.status);
        EXPECT_EQ(dialog.plim_runs, row.plim_runs);
        EXPECT_EQ(dialog.direct_runs, row.direct_runs);
        if (row.plim_runs + row.direct_runs != 0) {
            EXPECT_EQ(dialog.options, (net::details::programming_options_t{0, 1, 1, 1, 0}));
        }
        if (row.direct_runs != 0) {
            EXPECT_TRUE(queries->seen().empty()) << "no layer-3 query on the direct route";
        }
    }
}

// The button: a press before the end cancels (the wait of an exchange ends at once); after
// the end it keeps the final result.
// A probe whose run() is held between making the service layer and storing it until the
// worker has routed the device, or a second has passed: the device's answer comes first.
class held_probe_t : public l3_probe_t {
public:
    using l3_probe_t::l3_probe_t;

    std::atomic<bool> routed_while_held{false};
    std::atomic<bool> route_saw_service{false};

    void on_service_layer_made() override
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!routed.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        routed_while_held = routed.load();
    }
    void connect_direct(std::uint32_t device_id, std::shared_ptr<net::protocol_t> connection) override
    {
        route_saw_service = service_ != nullptr;
        l3_probe_t::connect_direct(device_id, std::move(connection));
    }
};

// The device identifies itself before run() has stored the service layer: the worker is
// reached only after run() has returned, so the route's steps find the service layer stored
// (the pool dialog chains its self-test on it).
TEST_F(layer3_dialog, a_device_that_answers_before_run_stores_the_service_layer_is_routed_after_it)
{
    tarn_device_answers();
    auto vertex = device(tarn_type, L"4C1234");
    held_probe_t dialog(document, nullptr, node(vertex), vertex, L"Probing...");
    dialog.set_clock(clock);
    const auto seen = run(dialog);
    EXPECT_FALSE(dialog.routed_while_held) << "the worker ran the route while run() was held";
    EXPECT_TRUE(dialog.route_saw_service);
    EXPECT_EQ(seen.result, net::layer3_result::ok);
    EXPECT_EQ(seen.status, L"direct answered cd");
    EXPECT_EQ(dialog.direct_runs, 1);
}

TEST_F(layer3_dialog, the_button_cancels_before_the_end_and_closes_after_it)
{
    struct row_t {
        const char* name;
        doc::device_type_info_t* type;
        bool silent;      // the device does not identify itself
        bool answers;     // the Plim device answers its request
        bool only_plim;   // the dialog overrides only run_request
        bool press_early; // the press comes before the end
        int result;
        std::wstring status;
    };
    const row_t rows[] = {
        {"while connecting", &plim_type, true, false, false, true, net::layer3_result::cancelled,
         L"Operation aborted by user"},
        {"while the exchange waits for its reply", &plim_type, false, false, false, true,
         net::layer3_result::cancelled, L"Operation aborted by user"},
        {"an exchange the direct route does not run waits for the user", &tarn_type, false, false, true, true,
         net::layer3_result::cancelled, L"Operation aborted by user"},
        {"close after a success", &plim_type, false, true, false, false, net::layer3_result::ok,
         L"plim answered cd"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        emulator.clear_responders();
        requests = std::make_shared<emu::layer3_journal_t>();
        answer_addresses({{0x4C1234, 0x4C1234, 8, 0x00010105}});
        if (row.answers)
            plim_device_answers();
        else
            answer_requests([](const bytes_t&) { return std::nullopt; });
        ASSERT_EQ(emulator.command(row.silent ? "silent on" : "silent off"), "ok");
        auto vertex = device(*row.type, L"4C1234");
        l3_probe_t dialog(document, nullptr, node(vertex), vertex, L"Probing...");
        dialog.plim_exchange = true;
        dialog.direct_exchange = !row.only_plim;
        dialog.reply_wait_ms = 60000; // the real clock: only the press ends this wait in time
        const auto seen = run(dialog, [&](window_t& w) {
            if (row.press_early) {
                if (!row.silent) {
                    ASSERT_TRUE(wait([&] { return dialog.routed.load() && (row.only_plim || requests->seen().size() == 2); }));
                }
                EXPECT_EQ(w.label_at(0).text(), L"Probing...");
                EXPECT_EQ(w.button_at(0).text(), L"Cancel");
            } else {
                ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"Close"; }));
            }
            w.button_at(0).click();
        });
        EXPECT_EQ(seen.result, row.result);
        EXPECT_EQ(seen.status, row.status);
    }
}

} // namespace
