// Sessions of a programming run against a loopback gateway, and the result texts.
#include "common/programming/run_fixture.hpp"
#include "core/signature.hpp"
#include "link/ssh_session.hpp"
#include "programming/fake_helper.hpp"
#include "programming/programming_modes.hpp"
#include "programming/refusals.hpp"
#include "programming/summary.hpp"
#include "shell/md5.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace run_test;
using net::details::programming_default_t;
using net::details::programming_options_t;
using net::details::session_imp_t;

programming_options_t options_with(bool ignore_errors) {
    programming_options_t options;
    options.ignore_errors_ = ignore_errors ? 1 : 0;
    return options;
}

struct session_run : ::testing::Test {
    plant_t<> fx;
    host_t host;
    std::unique_ptr<programming_default_t> mode = std::make_unique<programming_default_t>(options_with(true));
    plant::vertex_handle_t gateway = fx.add(L"Gateway", act_e::ok_e, false);

    std::shared_ptr<session_imp_t> open(const std::vector<plant::vertex_handle_t>& devices,
                                        std::wstring password = L"") {
        auto session = std::make_shared<session_imp_t>(host, fx.document, *mode);
        session->set_password(std::move(password));
        EXPECT_TRUE(session->start(gateway, devices, gateway));
        return session;
    }
};

// ---- the per-device rule ----

struct device_rule_case_t {
    const char* name;
    act_e act;
    bool can;
    int result;            // -1: no result recorded, else its ok flag
    const wchar_t* line;   // the failure line, or null
    const wchar_t* detail; // the warning line, or null
};

class device_rule : public session_run, public ::testing::WithParamInterface<device_rule_case_t> {};

TEST_P(device_rule, results_and_lines_follow_the_devices_answers) {
    const auto& c = GetParam();
    auto device = fx.add(L"Panel", c.act, c.can, 7, L"00A1");
    auto session = open({device});
    ASSERT_TRUE(host.wait_done(1));
    EXPECT_EQ(fx.journal.copy(), std::vector<std::wstring>{L"Panel"})
        << "program runs whatever can_program says";
    if (c.result < 0) {
        EXPECT_TRUE(host.results.empty());
    } else {
        ASSERT_EQ(host.results.size(), 1u);
        EXPECT_EQ(host.results[0].vertex, device);
        EXPECT_EQ(host.results[0].ok, c.result);
    }
    EXPECT_EQ(host.failures, c.line ? std::vector<std::wstring>{c.line} : std::vector<std::wstring>{});
    EXPECT_EQ(host.details, c.detail ? std::vector<std::wstring>{c.detail} : std::vector<std::wstring>{});
    if (c.line) {
        EXPECT_EQ(host.failed, std::vector<plant::vertex_handle_t>{device});
    }
}

INSTANTIATE_TEST_SUITE_P(
    table, device_rule,
    ::testing::Values(device_rule_case_t{"programmed", act_e::ok_e, true, 1, nullptr, nullptr},
                      device_rule_case_t{"exchange_through_its_address", act_e::exchange_e, true, 1, nullptr,
                                         nullptr},
                      device_rule_case_t{"warning_counts_as_programmed", act_e::warn_e, true, 1, nullptr,
                                         L"Panel 00A1 - check the keypad"},
                      device_rule_case_t{"exception_fails", act_e::throw_e, true, 0,
                                         L"Panel 00A1 - Value mismatch", nullptr},
                      device_rule_case_t{"false_fails", act_e::false_e, true, 0,
                                         L"Panel 00A1 - Programming failed", nullptr},
                      device_rule_case_t{"not_the_runs_business", act_e::ok_e, false, -1, nullptr, nullptr},
                      device_rule_case_t{"false_outside_the_run_is_no_failure", act_e::false_e, false, -1,
                                         nullptr, nullptr},
                      device_rule_case_t{"exception_outside_the_run_still_fails", act_e::throw_e, false, -1,
                                         L"Panel 00A1 - Value mismatch", nullptr},
                      // A refused item the device's own check left unreported fails the device,
                      // named with the item, after whatever else its operation said.
                      device_rule_case_t{"refused_item_fails", act_e::refuse_ok_e, true, 0,
                                         L"Panel 00A1 - value 6 (door-open time) refused by the device", nullptr},
                      device_rule_case_t{"refused_item_after_a_warning", act_e::refuse_warn_e, true, 0,
                                         L"Panel 00A1 - value 6 (door-open time) refused by the device",
                                         L"Panel 00A1 - check the keypad"},
                      device_rule_case_t{"refused_item_after_a_failure", act_e::refuse_throw_e, true, 0,
                                         L"Panel 00A1 - Value mismatch value 6 (door-open time) refused by the device",
                                         nullptr},
                      device_rule_case_t{"refused_item_outside_the_run_still_fails", act_e::refuse_ok_e, false, -1,
                                         L"Panel 00A1 - value 6 (door-open time) refused by the device", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused item is named by what it holds wherever it came from (the relay selection of an I/O
// module, a Plim block's auxiliary output, a badge reader's binding, the call server's pool
// start); a number with the list bit by its item's list; a number the program never sends bare.
TEST(refused_items, every_item_the_program_sends_is_named)
{
    const std::pair<std::uint16_t, const wchar_t*> table[] = {
        {2, L"2 (description)"},
        {13, L"13 (auxiliary output 1)"},
        {24, L"24 (relay selection)"},
        {72, L"72 (keyboard bind)"},
        {87, L"87 (volumes)"},
        {0x4024, L"16420 (start of the standard programming or of the call list)"},
        {0x4000 | 16, L"16400 (button cells)"},
        {0x4000 | 75, L"16459 (list of Fastel message line)"},
        {0x4000 | 65, L"16449 (list of code prefix)"},
        {999, L"999"},
        {0x4000 | 999, L"17383"},
    };
    for (const auto& [id, text] : table)
        EXPECT_EQ(net::refused_item_text(id), text) << id;
    EXPECT_EQ(net::refused_items_text({24, 0x4024, 999}),
              L"values 24 (relay selection), 16420 (start of the standard programming or of the call list), 999 "
              L"refused by the device");
}

TEST_F(session_run, the_session_asks_for_the_link_that_reaches_its_gateway) {
    auto device = fx.add(L"Panel", act_e::ok_e, true, 7, L"00A1");
    auto session = open({device});
    ASSERT_TRUE(host.wait_done(1));
    EXPECT_EQ(fx.document.targets, std::vector<plant::vertex_handle_t>{gateway});
}

TEST_F(session_run, a_silent_device_fails_with_no_reply_and_the_others_go_on) {
    auto first = fx.add(L"A", act_e::exchange_e, true, 3);
    auto second = fx.add(L"B", act_e::exchange_e, true, 4);
    fx.document.gateway->silent_addresses = {3};
    auto session = open({first, second});
    ASSERT_TRUE(host.wait_done(1));
    EXPECT_EQ(host.failures, std::vector<std::wstring>{L"A - No reply"});
    ASSERT_EQ(host.results.size(), 2u);
    EXPECT_EQ(host.results[0].ok, 0);
    EXPECT_EQ(host.results[1].ok, 1);
    // The requests carried each device's bus address in front, low byte first.
    auto sent = fx.document.gateway->sent_copy();
    EXPECT_NE(std::find(sent.begin(), sent.end(), bytes_t{1, 4, 0, 0xAA}), sent.end());
}

// The middle of three devices refuses an item: it alone fails, and the run goes on or stops as
// "Ignore programming errors" says.
TEST_F(session_run, a_refusal_fails_its_device_and_the_run_goes_on_as_ignore_errors_says)
{
    for (const bool ignore : {true, false}) {
        SCOPED_TRACE(ignore);
        host_t run_host;
        fx.journal.programmed.clear();
        programming_default_t run_mode(options_with(ignore));
        auto a = fx.add(L"A", act_e::ok_e);
        auto b = fx.add(L"B", act_e::refuse_ok_e);
        auto c = fx.add(L"C", act_e::ok_e);
        auto session = std::make_shared<session_imp_t>(run_host, fx.document, run_mode);
        ASSERT_TRUE(session->start(gateway, {a, b, c}, gateway));
        ASSERT_TRUE(run_host.wait_done(1));
        EXPECT_EQ(run_host.failures, std::vector<std::wstring>{L"B - value 6 (door-open time) refused by the device"});
        EXPECT_EQ(run_host.failed, std::vector<plant::vertex_handle_t>{b});
        if (ignore) {
            EXPECT_EQ(fx.journal.copy(), (std::vector<std::wstring>{L"A", L"B", L"C"}));
            ASSERT_EQ(run_host.results.size(), 3u);
            EXPECT_EQ(run_host.results[2].ok, 1);
            EXPECT_TRUE(run_host.details.empty());
        } else {
            EXPECT_EQ(fx.journal.copy(), (std::vector<std::wstring>{L"A", L"B"}));
            ASSERT_EQ(run_host.results.size(), 2u);
            // The device the stop left out is named, not passed over in silence.
            EXPECT_EQ(run_host.details, std::vector<std::wstring>{L"C - not programmed: the run stopped at the failure above (\"Ignore programming errors\" is off)"});
        }
        EXPECT_EQ(run_host.results[0].ok, 1);
        EXPECT_EQ(run_host.results[1].vertex, b);
        EXPECT_EQ(run_host.results[1].ok, 0) << "the device stays to be programmed";
    }
}

TEST_F(session_run, without_ignore_errors_a_failure_drops_only_that_sessions_remaining_devices) {
    mode = std::make_unique<programming_default_t>(options_with(false));
    auto a = fx.add(L"A", act_e::ok_e);
    auto b = fx.add(L"B", act_e::throw_e);
    auto c = fx.add(L"C", act_e::ok_e);
    auto d = fx.add(L"D", act_e::ok_e);
    auto e = fx.add(L"E", act_e::ok_e);
    auto failing = open({a, b, c});
    ASSERT_TRUE(host.wait_done(1));
    auto other = open({d, e});
    ASSERT_TRUE(host.wait_done(2));
    EXPECT_EQ(fx.journal.copy(), (std::vector<std::wstring>{L"A", L"B", L"D", L"E"}));
    EXPECT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(host.results.size(), 4u);
    EXPECT_EQ(host.details, std::vector<std::wstring>{L"C - not programmed: the run stopped at the failure above (\"Ignore programming errors\" is off)"});
}

TEST_F(session_run, with_ignore_errors_the_session_goes_on_after_a_failure) {
    auto a = fx.add(L"A", act_e::throw_e);
    auto b = fx.add(L"B", act_e::ok_e);
    auto session = open({a, b});
    ASSERT_TRUE(host.wait_done(1));
    EXPECT_EQ(fx.journal.copy(), (std::vector<std::wstring>{L"A", L"B"}));
}

// ---- the welcome ----

struct welcome_case_t {
    const char* name;
    std::uint32_t welcome;
    const wchar_t* password;
    bool programs;
};

class welcome_check : public session_run, public ::testing::WithParamInterface<welcome_case_t> {};

TEST_P(welcome_check, only_a_tl01_gateway_programs_a_plant_with_a_password) {
    const auto& c = GetParam();
    fx.document.gateway->welcome = c.welcome;
    auto device = fx.add(L"Panel", act_e::ok_e);
    auto session = open({device}, c.password);
    ASSERT_TRUE(host.wait_done(1)) << "the session ends either way";
    EXPECT_EQ(session->get_welcome_value(), c.welcome);
    EXPECT_EQ(session->is_welcome_done(), c.programs);
    EXPECT_EQ(fx.journal.copy().size(), c.programs ? 1u : 0u);
    if (c.programs)
        EXPECT_TRUE(host.failures.empty());
    else
        EXPECT_EQ(host.failures, std::vector<std::wstring>{L"Programming allowed only from TL01 device"});
}

INSTANTIATE_TEST_SUITE_P(table, welcome_check,
                         ::testing::Values(welcome_case_t{"plain_with_password", 0x00123456, L"pw", true},
                                           welcome_case_t{"tl01_with_password", 0xB0123456, L"pw", true},
                                           welcome_case_t{"other_with_password", 0x12123456, L"pw", false},
                                           welcome_case_t{"top_bit_with_password", 0x80000000, L"pw", false},
                                           welcome_case_t{"other_without_password", 0x12123456, L"", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(session_run, an_announcement_counts_as_the_welcome_and_only_the_first_one) {
    fx.document.gateway->welcome.reset();
    auto device = fx.add(L"Panel", act_e::ok_e);
    auto session = open({device});
    const bytes_t announce{0, net::wire::service_announce, 0x78, 0x56, 0x34, 0xB0};
    const bytes_t second{0, net::wire::service_answer, 1, 2, 3, 4};
    fx.document.gateway->receive(net::packet_t(announce.data(), 6));
    fx.document.gateway->receive(net::packet_t(second.data(), 6));
    ASSERT_TRUE(host.wait_done(1));
    EXPECT_EQ(session->get_welcome_value(), 0xB0345678u);
    EXPECT_EQ(fx.journal.copy().size(), 1u);
}

// The gateway's node names the device the plant expects at the end of the link: one that
// answers the identification with another identifier (or the same in another family) is not
// programmed. A node without identifier (first set-up) takes what answers; a Tarn-bus node is
// selected on the bus, behind the link's own interface; an announcement is a welcome, no
// identification, except from an Ossel gateway, which announces its identifier when its
// connection opens. (In a Plim plant the bus interface answers: plim_end_to_end_test.)
enum class gateway_kind_e {
    plain,
    tarn,
    ossel,
    ossel_lan_interface
};

struct identity_case_t {
    const char* name;
    const wchar_t* identifier;
    gateway_kind_e kind;
    bool announced;
    std::uint32_t answer;
    const wchar_t* failure; // null: programmed
};

class identity_check : public session_run, public ::testing::WithParamInterface<identity_case_t> {};

TEST_P(identity_check, only_the_device_the_plant_names_is_programmed) {
    const auto& c = GetParam();
    test::test_type_t tarn_type{L"tarn", 1u << doc::kind_tarn_e};
    test::test_type_t ossel_type{L"block_ossel", 1u << doc::kind_plim_e};
    test::test_type_t lan_interface_type{L"ossel-block-gw", 1u << doc::kind_plim_e};
    doc::device_type_info_t* const types[] = {&fx.type, &tarn_type, &ossel_type, &lan_interface_type};
    auto node = boost::make_shared<scripted_node_t>(L"Gate", types[static_cast<int>(c.kind)], c.identifier,
                                                    act_e::ok_e, true, &fx.journal);
    node->edited_ = true;
    gateway = fx.document.plant_.add_vertex(node);
    auto behind = fx.add(L"Behind", act_e::ok_e, true, 5);
    if (c.announced)
        fx.document.gateway->welcome.reset();
    else
        fx.document.gateway->welcome = c.answer;
    auto session = open({gateway, behind});
    if (c.announced) {
        const bytes_t announce{0,
                               net::wire::service_announce,
                               std::uint8_t(c.answer),
                               std::uint8_t(c.answer >> 8),
                               std::uint8_t(c.answer >> 16),
                               std::uint8_t(c.answer >> 24)};
        fx.document.gateway->receive(net::packet_t(announce.data(), 6));
    }
    ASSERT_TRUE(host.wait_done(1));
    if (c.failure == nullptr) {
        EXPECT_TRUE(host.failures.empty());
        EXPECT_EQ(fx.journal.copy(), (std::vector<std::wstring>{L"Gate", L"Behind"}));
        return;
    }
    EXPECT_EQ(host.failures, std::vector<std::wstring>{c.failure});
    EXPECT_EQ(host.failed, std::vector<plant::vertex_handle_t>{gateway});
    EXPECT_TRUE(fx.journal.copy().empty()) << "nothing is programmed through another device";
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_EQ(host.results[0].vertex, gateway);
    EXPECT_EQ(host.results[0].ok, 0);
    for (const auto& sent : fx.document.gateway->sent_copy())
        EXPECT_EQ(sent[0], net::wire::selector_service) << "only the identification went out";
}

INSTANTIATE_TEST_SUITE_P(
    table, identity_check,
    ::testing::Values(
        identity_case_t{"same_identifier", L"00AB12", gateway_kind_e::plain, false, 0x0000AB12, nullptr},
        identity_case_t{"another_identifier", L"00AB12", gateway_kind_e::plain, false, 0x0000AB13,
                        L"Gate 00AB12 - You are connected to the wrong device (ID 0000AB13 instead of 00AB12)"},
        identity_case_t{"another_family", L"00ab12", gateway_kind_e::plain, false, 0xB000AB12,
                        L"Gate 00ab12 - You are connected to the wrong device (ID B000AB12 instead of 00ab12)"},
        identity_case_t{"first_set_up", L"", gateway_kind_e::plain, false, 0x0000AB13, nullptr},
        identity_case_t{"tarn_bus_device", L"C1A0B2C3", gateway_kind_e::tarn, false, 0x00000001, nullptr},
        identity_case_t{"announcement", L"00AB12", gateway_kind_e::plain, true, 0xB0000001, nullptr},
        identity_case_t{"ossel_announcing_itself", L"300001", gateway_kind_e::ossel, true, 0x00300001, nullptr},
        identity_case_t{"ossel_announcing_another", L"300001", gateway_kind_e::ossel, true, 0x00300002,
                        L"Gate 300001 - You are connected to the wrong device (ID 00300002 instead of 300001)"},
        identity_case_t{"ossel_answering_another", L"300001", gateway_kind_e::ossel, false, 0x00300002,
                        L"Gate 300001 - You are connected to the wrong device (ID 00300002 instead of 300001)"},
        identity_case_t{"ossel_lan_interface_announcing_another", L"F00001", gateway_kind_e::ossel_lan_interface,
                        true, 0x00F00002,
                        L"Gate F00001 - You are connected to the wrong device (ID 00F00002 instead of F00001)"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- end token, pending counts, cancel ----

TEST_F(session_run, the_end_token_counts_the_queued_work_and_closes_the_session_once) {
    auto blocked = fx.add(L"A", act_e::block_e);
    auto b = fx.add(L"B", act_e::ok_e);
    auto c = fx.add(L"C", act_e::ok_e);
    auto session = open({blocked, b, c});
    ASSERT_TRUE(fx.journal.wait_programmed(1));
    // A runs and holds the token; B and C wait with it.
    EXPECT_EQ(session->pending_count(), 3);
    EXPECT_TRUE(host.done.empty());
    fx.journal.release();
    ASSERT_TRUE(host.wait_done(1));
    EXPECT_EQ(session->pending_count(), 0);
    EXPECT_EQ(host.done.size(), 1u);
    EXPECT_EQ(host.done[0], session);
    EXPECT_EQ(session->address_text().size(), 8u);
}

TEST_F(session_run, cancel_before_the_welcome_ends_the_session_at_once) {
    fx.document.gateway->welcome.reset();
    auto session = open({fx.add(L"A", act_e::ok_e)});
    EXPECT_EQ(session->pending_count(), 0);
    EXPECT_FALSE(session->is_welcome_done());
    session->cancel();
    ASSERT_TRUE(host.wait_done(1));
    session->cancel();
    session->join();
    EXPECT_EQ(host.done.size(), 1u) << "the host hears of the end once";
    EXPECT_TRUE(fx.journal.copy().empty());
}

TEST_F(session_run, cancel_drops_the_queued_devices_and_stops_a_reply_wait) {
    auto blocked = fx.add(L"A", act_e::block_e);
    auto b = fx.add(L"B", act_e::ok_e);
    auto session = open({blocked, b});
    ASSERT_TRUE(fx.journal.wait_programmed(1));
    session->cancel();
    fx.journal.release();
    ASSERT_TRUE(host.wait_done(1));
    session->join();
    EXPECT_EQ(fx.journal.copy(), std::vector<std::wstring>{L"A"});
    EXPECT_EQ(host.done.size(), 1u);
}

// A wait for a reply that the cancel ends is no silent device (it may well have answered): the
// line says the device was cancelled, whatever the operation made of the ended wait (let the
// time-out through, turned it into an error of its own, or gave up), and the device is not
// counted as programmed.
enum class after_wait_e {
    let_through_e,
    own_error_e,
    gave_up_e
};

struct cancelled_wait_case_t {
    const char* name;
    after_wait_e after;
    const wchar_t* failure;
};

class cancelled_wait : public session_run, public ::testing::WithParamInterface<cancelled_wait_case_t> {};

TEST_P(cancelled_wait, a_reply_wait_ended_by_cancel_says_the_device_was_cancelled)
{
    struct waiting_node_t : scripted_node_t {
        using scripted_node_t::scripted_node_t;
        after_wait_e after = after_wait_e::let_through_e;
        bool program(net::programming_helper_t& helper, plant::vertex_handle_t) override
        {
            journal_->note(name_);
            journal_->wait_released();
            if (after == after_wait_e::let_through_e) {
                net::receive(helper, 10000);
                return true;
            }
            try {
                net::receive(helper, 10000);
            } catch (const net::timeout_exception_t& e) {
                if (after == after_wait_e::gave_up_e)
                    return false;
                throw std::runtime_error(std::string("the keypad did not answer (") + e.what() + ")");
            }
            return true;
        }
    };
    const cancelled_wait_case_t& c = GetParam();
    auto data = boost::make_shared<waiting_node_t>(L"A", &fx.type, L"00A1", act_e::ok_e, true, &fx.journal);
    data->after = c.after;
    data->address_ = 7;
    data->edited_ = true;
    auto session = open({fx.document.plant_.add_vertex(data)});
    ASSERT_TRUE(fx.journal.wait_programmed(1));
    session->cancel();
    fx.journal.release();
    ASSERT_TRUE(host.wait_done(1));
    session->join();
    EXPECT_EQ(host.failures, std::vector<std::wstring>{c.failure});
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_EQ(host.results[0].ok, 0);
}

INSTANTIATE_TEST_SUITE_P(
    table, cancelled_wait,
    ::testing::Values(
        cancelled_wait_case_t{"let_through", after_wait_e::let_through_e, L"A 00A1 - Operation canceled"},
        cancelled_wait_case_t{"own_error", after_wait_e::own_error_e,
                              L"A 00A1 - Operation canceled (the keypad did not answer (No reply))"},
        cancelled_wait_case_t{"gave_up", after_wait_e::gave_up_e, L"A 00A1 - Operation canceled"}),
    [](const auto& info) { return std::string(info.param.name); });

// An SSH session the run's Cancel ended inside a device's operation (through the thread's
// cancel scope) makes the device cancelled, whether the operation let the session's error
// through or swallowed it and went on to report success; the device is not programmed.
class ssh_cancel : public session_run, public ::testing::WithParamInterface<bool> {};

TEST_P(ssh_cancel, a_device_whose_ssh_session_the_cancel_ended_is_cancelled)
{
    struct ssh_node_t : scripted_node_t {
        using scripted_node_t::scripted_node_t;
        bool swallow = false;
        bool program(net::programming_helper_t&, plant::vertex_handle_t) override
        {
            journal_->note(name_);
            journal_->wait_released();
            // What a session's operation does once the cancel reaches it.
            ssh2::cancel_scope_t* scope = ssh2::cancel_scope_t::cancelled_on_this_thread();
            if (scope == nullptr)
                return true;
            scope->note_ended();
            if (swallow)
                return true;
            throw ssh2::cancelled_error_t("SSH to 10.0.0.5: sending plant.sql was cancelled");
        }
    };
    const bool swallow = GetParam();
    auto data = boost::make_shared<ssh_node_t>(L"Server", &fx.type, L"10.0.0.5", act_e::ok_e, true, &fx.journal);
    data->swallow = swallow;
    auto vertex = fx.document.plant_.add_vertex(data);
    auto session = open({vertex});
    ASSERT_TRUE(fx.journal.wait_programmed(1));
    session->cancel();
    fx.journal.release();
    ASSERT_TRUE(host.wait_done(1));
    session->join();
    EXPECT_EQ(host.failures, std::vector<std::wstring>{swallow ? L"Server 10.0.0.5 - Operation canceled"
                                                               : L"Server 10.0.0.5 - Operation canceled (SSH to "
                                                                 L"10.0.0.5: sending plant.sql was cancelled)"});
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_EQ(host.results[0].ok, 0);
}

INSTANTIATE_TEST_SUITE_P(errors, ssh_cancel, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "swallowed" : "let_through"); });

TEST_F(session_run, the_programming_helper_reads_the_runs_options_and_posts_the_end_of_run_action) {
    programming_options_t options;
    options.verify_ = 1;
    options.ignore_errors_ = 0;
    mode = std::make_unique<programming_default_t>(options);
    struct probe_node_t : scripted_node_t {
        using scripted_node_t::scripted_node_t;
        bool program(net::programming_helper_t& helper, plant::vertex_handle_t) override {
            seen = helper.get_link_settings();
            helper.post_to_session([] {});
            helper.log_line(L"halfway");
            return true;
        }
        net::details::programming_options_t seen{};
    };
    auto data = boost::make_shared<probe_node_t>(L"P", &fx.type, L"", act_e::ok_e, true, &fx.journal);
    auto vertex = fx.document.plant_.add_vertex(data);
    auto session = open({vertex});
    ASSERT_TRUE(host.wait_done(1));
    EXPECT_EQ(data->seen, options);
    EXPECT_TRUE(static_cast<bool>(host.action));
    EXPECT_EQ(host.statuses.back(), L"halfway");
}

// ---- the device's signature ----

// The recorder under each device's helper: what the device's program operation sent and the
// exchanges, posted to the GUI thread once the operation ended normally or with a warning.
struct signature_case_t {
    const char* name;
    act_e act;
    bool can;
    bool tarn;
    bool stored;
    bytes_t on_the_wire; // what the gateway got of the device's request (empty: nothing)
};

class device_signature : public session_run, public ::testing::WithParamInterface<signature_case_t> {};

TEST_P(device_signature, is_the_helpers_traffic_posted_when_the_operation_ended) {
    const auto& c = GetParam();
    test::test_type_t tarn_type{L"tarn-dev", doc::system_kind_tarn};
    auto data = boost::make_shared<scripted_node_t>(L"Panel", c.tarn ? &tarn_type : &fx.type, L"00A1", c.act, c.can,
                                                    &fx.journal);
    data->address_ = 7;
    auto device = fx.document.plant_.add_vertex(data);
    std::vector<std::pair<plant::vertex_handle_t, net::details::signature_t>> stored;
    auto session = std::make_shared<session_imp_t>(host, fx.document, *mode);
    session->set_signature_hook(
        [&](doc::document_t& document, plant::vertex_handle_t vertex, const net::details::signature_t& signature) {
            EXPECT_EQ(&document, &fx.document);
            stored.emplace_back(vertex, signature);
        });
    ASSERT_TRUE(session->start(gateway, {device}, gateway));
    ASSERT_TRUE(host.wait_done(1));
    EXPECT_TRUE(stored.empty()) << "the store runs on the GUI thread";
    host.drain();

    const auto sent = fx.document.gateway->sent_copy();
    if (c.on_the_wire.empty()) {
        EXPECT_EQ(sent.size(), 1u) << "the identification request alone";
    } else {
        EXPECT_NE(std::find(sent.begin(), sent.end(), c.on_the_wire), sent.end());
    }
    if (!c.stored) {
        EXPECT_TRUE(stored.empty());
        return;
    }
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first, device);
    // Only the bytes the operation handed over: no address word, no selector.
    const bool exchanged = c.act == act_e::exchange_e;
    const std::uint8_t request = 0xAA;
    net::details::md5_sum_t expected;
    md5_buffer(&request, exchanged ? 1 : 0, expected.value);
    EXPECT_EQ(stored[0].second.md5, expected);
    EXPECT_EQ(stored[0].second.packets, exchanged ? std::vector<std::wstring>{L"AA-BB"} : std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(
    table, device_signature,
    ::testing::Values(
        signature_case_t{"plim_exchange", act_e::exchange_e, true, false, true, {net::wire::selector_program, 7, 0, 0xAA}},
        signature_case_t{"tarn_exchange_on_the_relay", act_e::exchange_e, true, true, true, {net::wire::selector_tarn, 0xAA}},
        signature_case_t{"warning", act_e::warn_e, true, false, true, {}},
        signature_case_t{"false_result", act_e::false_e, true, false, true, {}},
        signature_case_t{"exception", act_e::throw_e, true, false, false, {}},
        // The device did not take all it was sent: what was sent is not what it holds.
        signature_case_t{"refused_item", act_e::refuse_ok_e, true, false, false, {}},
        // Data this version cannot write was left out: the device stays among those to program.
        signature_case_t{"data_left_out", act_e::left_out_e, true, false, false, {}},
        signature_case_t{"state_not_recorded_by_the_run", act_e::exchange_e, false, false, false, {net::wire::selector_program, 7, 0, 0xAA}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- address assignment behind a Plim gateway: not for this plant ----

TEST_F(session_run, devices_of_a_plant_without_assignment_send_no_assignment) {
    auto device = fx.add(L"A", act_e::ok_e, true, 9, L"00112233");
    auto session = open({device});
    ASSERT_TRUE(host.wait_done(1));
    for (const auto& sent : fx.document.gateway->sent_copy())
        EXPECT_FALSE(sent.size() > 1 && sent[0] == 0 && sent[1] == net::wire::service_assign);
}

// Bus devices behind a Plim gateway get their address before they are programmed.
struct assignment_case_t {
    const char* name;
    const wchar_t* identifier;
    bool confirmed;
    bool programmed;
};

class address_assignment : public ::testing::TestWithParam<assignment_case_t> {};

TEST_P(address_assignment, precedes_the_programming_and_fails_the_device_without_confirmation) {
    const auto& c = GetParam();
    plant_t<plim_run_document_t> fx;
    host_t host;
    test::virtual_clock_t clock;
    programming_default_t mode(options_with(true));
    auto gateway = fx.add(L"Gateway", act_e::ok_e, false);
    auto device = fx.add(L"Door", act_e::ok_e, true, 0x0105, c.identifier);
    fx.document.gateway->confirm_assignments = c.confirmed;
    auto session = std::make_shared<session_imp_t>(host, fx.document, mode, clock);
    ASSERT_TRUE(session->start(gateway, {device}, gateway));
    ASSERT_TRUE(host.wait_done(1));
    EXPECT_EQ(fx.journal.copy().size(), c.programmed ? 1u : 0u);
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_EQ(host.results[0].ok, c.programmed ? 1 : 0);
    if (!c.programmed) {
        EXPECT_EQ(host.failures, std::vector<std::wstring>{std::wstring(L"Door ") + c.identifier +
                                                           L" - Cannot assign address to device"});
    }
    if (std::wstring(c.identifier) == L"00112233") {
        const bytes_t request{0, net::wire::service_assign, 0x33, 0x22, 0x11, 0x00, 0x05, 0x01};
        auto sent = fx.document.gateway->sent_copy();
        EXPECT_NE(std::find(sent.begin(), sent.end(), request), sent.end());
    }
}

INSTANTIATE_TEST_SUITE_P(table, address_assignment,
                         ::testing::Values(assignment_case_t{"confirmed", L"00112233", true, true},
                                           assignment_case_t{"not_confirmed", L"00112233", false, false},
                                           assignment_case_t{"identifier_not_hexadecimal", L"door-1", true,
                                                             false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Behind a Plim gateway a device without identifier holds no address of the plant: it is
// listed as not programmed, nothing is sent to it, and the devices with identifiers go on
// (without ignore_errors the session stops there). One the run does not count is left alone.
TEST(address_assignment_rule, a_device_without_identifier_is_not_programmed_and_says_why) {
    for (const bool ignore_errors : {true, false}) {
        SCOPED_TRACE(ignore_errors ? "ignore errors" : "stop on failure");
        plant_t<plim_run_document_t> fx;
        host_t host;
        test::virtual_clock_t clock;
        programming_default_t mode(options_with(ignore_errors));
        auto gateway = fx.add(L"Gateway", act_e::ok_e, false);
        auto blank = fx.add(L"Door ", act_e::exchange_e, true, 0x0101);
        auto uncounted = fx.add(L"Spare", act_e::ok_e, false, 0x0102);
        auto named = fx.add(L"Hall", act_e::ok_e, true, 0x0105, L"00112233");
        auto session = std::make_shared<session_imp_t>(host, fx.document, mode, clock);
        ASSERT_TRUE(session->start(gateway, {blank, uncounted, named}, gateway));
        ASSERT_TRUE(host.wait_done(1));
        EXPECT_EQ(host.failures, std::vector<std::wstring>{
                                     L"Door - not programmed: no identifier - collect it or type it on its page"});
        EXPECT_EQ(host.failed, std::vector<plant::vertex_handle_t>{blank});
        ASSERT_FALSE(host.results.empty());
        EXPECT_EQ(host.results[0].vertex, blank);
        EXPECT_EQ(host.results[0].ok, 0);
        for (const auto& sent : fx.document.gateway->sent_copy())
            EXPECT_NE(sent[0], net::wire::selector_program) << "nothing went to an address no device holds";
        if (ignore_errors) {
            EXPECT_EQ(fx.journal.copy(), (std::vector<std::wstring>{L"Spare", L"Hall"}));
            ASSERT_EQ(host.results.size(), 2u);
            EXPECT_EQ(host.results[1].vertex, named);
            EXPECT_EQ(host.results[1].ok, 1);
            EXPECT_TRUE(host.details.empty());
        } else {
            EXPECT_TRUE(fx.journal.copy().empty());
            EXPECT_EQ(host.results.size(), 1u);
            // The uncounted spare is none of the run's business; the device with identifier is.
            EXPECT_EQ(host.details, std::vector<std::wstring>{L"Hall 00112233 - not programmed: the run stopped at the failure above (\"Ignore programming errors\" is off)"});
        }
    }
}

// A device whose bus address cannot be handed out (its identifier is no number) stops a run
// without "Ignore programming errors", and the devices after it are named as left out.
TEST(address_assignment_rule, a_device_whose_address_cannot_be_assigned_stops_the_run_naming_what_it_left_out)
{
    plant_t<plim_run_document_t> fx;
    host_t host;
    test::virtual_clock_t clock;
    programming_default_t mode(options_with(false));
    auto gateway = fx.add(L"Gateway", act_e::ok_e, false);
    auto door = fx.add(L"Door", act_e::ok_e, true, 0x0101, L"XYZ");
    auto hall = fx.add(L"Hall", act_e::ok_e, true, 0x0105, L"00112233");
    auto session = std::make_shared<session_imp_t>(host, fx.document, mode, clock);
    ASSERT_TRUE(session->start(gateway, {door, hall}, gateway));
    ASSERT_TRUE(host.wait_done(1));
    EXPECT_EQ(host.failures, std::vector<std::wstring>{L"Door XYZ - Cannot assign address to device"});
    EXPECT_EQ(host.failed, std::vector<plant::vertex_handle_t>{door});
    EXPECT_TRUE(fx.journal.copy().empty());
    EXPECT_EQ(host.details, std::vector<std::wstring>{L"Hall 00112233 - not programmed: the run stopped at the failure "
                                                      L"above (\"Ignore programming errors\" is off)"});
}

// ---- the result texts ----

TEST(summary_text, lists_four_devices_then_counts_the_others) {
    using net::details::append_summary_line;
    struct step_t {
        const wchar_t* line;
        const wchar_t* text;
    };
    const step_t steps[] = {
        {L"a", L"Programming failed on:\n  a"},
        {L"b", L"Programming failed on:\n  a\n  b"},
        {L"c", L"Programming failed on:\n  a\n  b\n  c"},
        {L"d", L"Programming failed on:\n  a\n  b\n  c\n  d"},
        {L"e", L"Programming failed on:\n  a\n  b\n  c\n  d\n  e"},
        {L"f", L"Programming failed on:\n  a\n  b\n  c\n  d\n\tother 2 devices"},
        {L"g", L"Programming failed on:\n  a\n  b\n  c\n  d\n\tother 3 devices"},
        {L"h", L"Programming failed on:\n  a\n  b\n  c\n  d\n\tother 4 devices"},
    };
    std::wstring text;
    for (const auto& step : steps) {
        append_summary_line(text, net::details::failure_header(), step.line);
        EXPECT_EQ(text, step.text) << "after " << std::string(step.line, step.line + 1);
    }
    std::wstring warnings;
    append_summary_line(warnings, net::details::warning_header(), L"x");
    EXPECT_EQ(warnings, L"Warning:\n  x");
}

// ---- the default mode ----

TEST(default_mode, names_the_run_and_asks_the_node) {
    plant_t<> fx;
    programming_default_t mode(options_with(true));
    EXPECT_EQ(mode.get_name(), L"Programming");
    EXPECT_TRUE(mode.wants_plate_detection());
    EXPECT_EQ(mode.get_options()->ignore_errors_, 1);
    auto yes = fx.add(L"Y", act_e::ok_e, true);
    auto no = fx.add(L"N", act_e::ok_e, false);
    EXPECT_TRUE(mode.can_program(fx.document, nullptr, yes));
    EXPECT_FALSE(mode.can_program(fx.document, nullptr, no));
    EXPECT_FALSE(mode.can_program(fx.document, nullptr, nullptr));
    EXPECT_EQ(mode.get_password_node(fx.document, yes), nullptr) << "this document names no password node";
}

} // namespace
