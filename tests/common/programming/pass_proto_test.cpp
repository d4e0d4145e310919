// The plant-password check before a run: the connection to the plant, the Plim and Tarn
// starts, the verification on the password node and its failures; the sessions of a run
// after a passed check.
#include "base/text.hpp"
#include "common/programming/run_fixture.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "gui/headless_factory.hpp"
#include "link/trace_log.hpp"
#include "link/wire.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pass_proto.hpp"
#include "programming/password_check.hpp"
#include "programming/plant_password.hpp"
#include "programming/pool_sender.hpp"
#include "programming/program_dialog.hpp"
#include "shell/encryption.hpp"
#include "shell/options.hpp"
#include "support/restore.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using net::details::password_check_e;
using test::bytes_t;

// The plant at the end of the link: the connected device answers the identification with its
// identifier; on the Plim selector the password node answers the layer-3 address query and
// the programming requests sent to that address; on the Tarn selector the node answers its
// selection and acknowledges the password chunk. Replies come up on the sending thread.
class plant_end_t : public net::details::protocol_base_t {
public:
    static constexpr std::uint32_t l3_address = 0x0A0B0C0D;

    void send(const net::packet_t& packet) override {
        const bytes_t bytes(packet.data(), packet.data() + packet.size());
        sent.push_back(bytes);
        std::optional<bytes_t> reply;
        const std::uint8_t sel = bytes.empty() ? 0xFF : bytes[0];
        if (bytes == bytes_t{net::wire::selector_service, net::wire::service_identify} && stray_first) {
            const bytes_t stray{sel, net::wire::service_assigned, 0xEE, 0xEE, 0xEE, 0xEE, 0x01, 0x00};
            receive(net::packet_t(stray.data(), static_cast<std::uint32_t>(stray.size())));
        }
        if (bytes == bytes_t{net::wire::selector_service, net::wire::service_identify} && identity) {
            const std::uint32_t v = *identity;
            reply = bytes_t{sel,
                            net::wire::service_answer,
                            std::uint8_t(v),
                            std::uint8_t(v >> 8),
                            std::uint8_t(v >> 16),
                            std::uint8_t(v >> 24)};
        } else if (sel == net::wire::selector_plim && bytes.size() == 13 && bytes[5] == 0x10) {
            if (answers_l3)
                reply = bytes_t{sel,
                                bytes[6],
                                bytes[7],
                                bytes[8],
                                0x00,
                                0x08,
                                0,
                                0,
                                0,
                                std::uint8_t(l3_address),
                                std::uint8_t(l3_address >> 8),
                                std::uint8_t(l3_address >> 16),
                                std::uint8_t(l3_address >> 24)};
        } else if (sel == net::wire::selector_plim && bytes.size() >= 9) {
            plim_requests.emplace_back(bytes.begin() + 9, bytes.end());
            const std::uint32_t from = foreign_reply ? l3_address + 1 : l3_address;
            reply = bytes_t{sel, std::uint8_t(from), std::uint8_t(from >> 8), std::uint8_t(from >> 16),
                            std::uint8_t(from >> 24)};
            reply->insert(reply->end(), answer.begin(), answer.end());
        } else if (sel == net::wire::selector_tarn && bytes.size() == 6 && bytes[1] == 0xFE) {
            tarn_selections.emplace_back(bytes.begin() + 1, bytes.end());
            reply = bytes_t{sel, 0xFF, 0x00, 0x01, 0x05, 0x00};
        } else if (sel == net::wire::selector_tarn && bytes.size() == 6 && bytes[1] == 0xFF &&
                   bytes[5] == 24 && !answer.empty()) {
            reply = bytes_t{sel};
            reply->insert(reply->end(), answer.begin(), answer.end());
        }
        if (reply)
            receive(net::packet_t(reply->data(), static_cast<std::uint32_t>(reply->size())));
    }

    std::optional<std::uint32_t> identity;
    bool answers_l3 = true;
    bool foreign_reply = false;
    bool stray_first = false;
    bytes_t answer; // Plim: the reply to the programming request; Tarn: the chunk's acknowledgement
    std::vector<bytes_t> sent, plim_requests, tarn_selections;
};

class pass_document_t : public doc::document_t {
public:
    std::wstring get_system_title() const override { return L"Test plant"; }
    const doc::device_type_ref_t* get_device_types() const override { return nullptr; }
    std::shared_ptr<net::protocol_t> connect() override {
        if (refuse_link)
            throw std::runtime_error("Connection refused");
        return linked ? end : nullptr;
    }
    std::shared_ptr<plant_end_t> end = std::make_shared<plant_end_t>();
    bool linked = true;
    bool refuse_link = false;
};

struct kind_type_t : doc::device_type_info_t {
    kind_type_t(std::wstring key, doc::system_kind_e kind) : key_(std::move(key)), kind_(kind) {}
    std::wstring get_type_key() const override { return key_; }
    doc::system_kind_t get_system_kind() const override { return doc::system_kind_t(kind_); }
    std::wstring key_;
    doc::system_kind_e kind_;
};

struct check_case_t {
    const char* name;
    bool tarn;                             // a Tarn block on a Tarn-bus connection, else Plim
    const wchar_t* identifier;             // the password node's
    std::optional<std::uint32_t> identity; // the connected device's (none: silent)
    bool answers_l3;
    bytes_t answer;
    password_check_e result;
    const wchar_t* failure;     // the listed failure, or null
    bool foreign_reply = false; // the Plim reply comes under another layer-3 address
    bool stray_first = false;   // another service message comes before the identification
    const wchar_t* cause = L""; // a part of the cause the failure names after the device
};

void PrintTo(const check_case_t& c, std::ostream* os) {
    *os << c.name;
}

const bytes_t tarn_taken{0xFF, 0x00, 0x01, 0x7F, 0x19};
const bytes_t tarn_refused{0xFF, 0x01, 0x01, 0x7F, 0x19};
const bytes_t plim_refused{0x01, 0x00, 0x02, 0x1F, 0x00};
// The password chunk answered and not accepted, every time.
const bytes_t tarn_data_refused{0xFF, 0x00, 0x00, 0x7F, 0x19};

struct pass_check : ::testing::Test {
    pass_check() : sender(net::install_prog_pool_sender()), debug(opt::debug_tarn.value, false) {}
    ~pass_check() override { net::set_prog_pool_sender(sender); }

    net::details::vertex_t add_node(bool tarn, const std::wstring& identifier) {
        auto* type = tarn ? &tarn_type : &plim_type;
        auto node = document.plant_.add_vertex(
            boost::make_shared<plant::node_physical_t>(L"Master", type, identifier));
        document.store_cache_data(std::wstring(L"Master"), vfs::encrypt_text(L"secret"), false);
        return node;
    }

    net::details::password_check_request_t request_for(net::details::vertex_t node) {
        net::details::password_check_request_t request;
        request.document = &document;
        request.password_node = node;
        request.host = &host;
        return request;
    }

    password_check_e check(net::details::vertex_t node, std::uint32_t identify_ms = 1000) {
        return net::details::pass_proto_t(request_for(node), identify_ms, clock).run();
    }

    net::prog_pool_sender_t* sender;
    test::restore_t<bool> debug;
    kind_type_t tarn_type{L"block_tarn", doc::kind_tarn_e};
    kind_type_t plim_type{L"block_plim", doc::kind_plim_e};
    pass_document_t document;
    run_test::host_t host;
    test::virtual_clock_t clock;
};

class check_table : public pass_check, public ::testing::WithParamInterface<check_case_t> {};

TEST_P(check_table, answers_how_the_run_goes_on) {
    const auto& c = GetParam();
    auto node = add_node(c.tarn, c.identifier);
    document.end->identity = c.identity;
    document.end->answers_l3 = c.answers_l3;
    document.end->answer = c.answer;
    document.end->foreign_reply = c.foreign_reply;
    document.end->stray_first = c.stray_first;
    const auto trace_before = net::trace_log().last_sequence();
    EXPECT_EQ(check(node), c.result);
    if (c.failure == nullptr) {
        EXPECT_TRUE(host.failures.empty()) << to_utf8(host.failures.front());
        EXPECT_NE(std::find(host.statuses.begin(), host.statuses.end(), L"Verifying credentials"),
                  host.statuses.end());
    } else {
        ASSERT_EQ(host.failures.size(), 1u);
        // The fixed text, then the device and the cause.
        const std::wstring device = std::wstring(L" - Master") + (*c.identifier ? L" " : L"") + c.identifier + L": ";
        EXPECT_TRUE(host.failures[0].starts_with(std::wstring(c.failure) + device)) << to_utf8(host.failures[0]);
        EXPECT_NE(host.failures[0].find(c.cause, std::wstring(c.failure).size() + device.size()), std::wstring::npos)
            << to_utf8(host.failures[0]);
        // The diagnostic file (the trace) has the failure as a note, as for every other step.
        bool noted = false;
        for (const auto& record : net::trace_log().records_after(trace_before))
            noted = noted || record.note == to_utf8(host.failures[0]);
        EXPECT_TRUE(noted) << "no trace note: " << to_utf8(host.failures[0]);
        EXPECT_EQ(host.failed, std::vector<net::details::vertex_t>{node});
        std::uint32_t asked = 0;
        if (c.identity && net::details::parse_identifier(c.identifier, asked) &&
            (asked & 0xFFFFFF) == (*c.identity & 0xFFFFFF)) {
            EXPECT_EQ(host.failures[0].find(L"no device on the bus answered"), std::wstring::npos)
                << "the device on the link is the one asked for: " << to_utf8(host.failures[0]);
            EXPECT_EQ(host.failures[0].find(L"wrong device"), std::wstring::npos) << to_utf8(host.failures[0]);
        }
    }
    const bool verified = c.result != password_check_e::failed_e ||
                          std::wstring(c.failure).starts_with(L"Plant password check failed");
    if (!verified) {
        EXPECT_TRUE(document.end->plim_requests.empty() && document.end->tarn_selections.empty());
        return;
    }
    // The kept password went to the node, on the bus of the connection.
    if (c.tarn) {
        ASSERT_EQ(document.end->tarn_selections.size(), 1u);
        EXPECT_EQ(test::hex_of(document.end->tarn_selections[0]),
                  std::wstring(c.identifier) == L"B01A2B3C" ? "fe b0 1a 2b 3c" : "fe 00 1a 2b 3c");
        EXPECT_TRUE(document.end->plim_requests.empty());
    } else {
        ASSERT_FALSE(document.end->plim_requests.empty()); // repeated when no reply came
        const std::string sent(document.end->plim_requests[0].begin() + 3,
                               document.end->plim_requests[0].end());
        EXPECT_EQ(sent, "secret" + std::string(6, '\xFF'));
        EXPECT_EQ(document.end->plim_requests[0][0], 31);
        EXPECT_TRUE(document.end->tarn_selections.empty());
        // The query went through the MAC layer bound to the connected device.
        EXPECT_EQ(test::hex_of(document.end->sent[1]), "01 44 33 22 00 10 3c 2b 1a 00 00 00 00");
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    table, check_table,
    ::testing::Values(
        check_case_t{"plim_taken", false, L"1A2B3C", 0x00223344, true, {}, password_check_e::passed_e, nullptr},
        check_case_t{"plim_refused", false, L"1A2B3C", 0x00223344, true, plim_refused, password_check_e::ask_again_e,
                     nullptr},
        check_case_t{"plim_node_silent", false, L"1A2B3C", 0x00223344, false, {}, password_check_e::failed_e,
                     L"Cannot contact password node", false, false,
                     L"no device on the bus answered for this identifier within 500 ms (is the identifier right"},
        // The password node is the device on the link: no contradiction of "no device
        // answered" with the same identifier written another way.
        check_case_t{"plim_node_is_the_connected_device_and_silent", false, L"1A2B3C", 0x001A2B3C, false, {},
                     password_check_e::failed_e, L"Cannot contact password node", false, false,
                     L"the device on the link is this device (ID 001A2B3C): it identified itself but did not answer "
                     L"the query for its bus address within 500 ms"},
        check_case_t{"plim_node_in_another_familys_form_and_silent", false, L"B01A2B3C", 0x001A2B3C, false, {},
                     password_check_e::failed_e, L"Cannot contact password node", false, false,
                     L"identified itself as ID 001A2B3C, this identifier in another family's form (B01A2B3C here)"},
        // Nothing answered for the node's identifier, and the link reaches another device.
        check_case_t{"plim_block_with_a_wrong_identifier", false, L"1A2B3C", 0x00223344, false, {},
                     password_check_e::failed_e, L"Cannot contact password node", false, false,
                     L"You are connected to the wrong device (ID 00223344 instead of 1A2B3C); no device on the bus"},
        check_case_t{"tarn_block_with_a_wrong_identifier", true, L"1A2B3C", 0x01223344, true, {},
                     password_check_e::failed_e, L"Plant password check failed", false,
                     false, L"You are connected to the wrong device (ID 01223344 instead of 1A2B3C); the device did not"},
        check_case_t{"plim_reply_of_another_device", false, L"1A2B3C", 0x00223344, true, {},
                     password_check_e::failed_e, L"Plant password check failed", true,
                     false, L"(No reply)"},
        check_case_t{"plim_taken_after_a_stray_service_message", false, L"1A2B3C", 0x00223344, true, {},
                     password_check_e::passed_e, nullptr, false, true},
        check_case_t{"tarn_taken", true, L"1A2B3C", 0x01223344, true, tarn_taken, password_check_e::passed_e, nullptr},
        check_case_t{"tarn_refused", true, L"1A2B3C", 0xB0223344, true, tarn_refused, password_check_e::ask_again_e,
                     nullptr},
        // A serial plant has no server: the block answered every chunk and refused it.
        check_case_t{"tarn_block_refusing_the_data", true, L"B01A2B3C", 0xB01A2B3C, true, tarn_data_refused,
                     password_check_e::failed_e, L"Plant password check failed", false, false,
                     L"the device refused the plant password data 5 times in a row (Too many errors)"},
        check_case_t{"tarn_wrong_device_refusing_the_data", true, L"1A2B3C", 0x01223344, true, tarn_data_refused,
                     password_check_e::failed_e, L"Plant password check failed", false, false,
                     L"You are connected to the wrong device (ID 01223344 instead of 1A2B3C); the device refused "
                     L"the plant password data 5 times in a row"},
        check_case_t{"tarn_node_silent", true, L"1A2B3C", 0x01223344, true, {}, password_check_e::failed_e,
                     L"Plant password check failed", false, false,
                     L"the device did not answer (No reply): is its identifier right"},
        check_case_t{"no_identifier", false, L"", 0x00223344, true, {}, password_check_e::failed_e,
                     L"Cannot contact master plant, identifier missing?", false, false,
                     L"no identifier - collect it or type it on its page"},
        check_case_t{"connected_device_silent", false, L"1A2B3C", std::nullopt, true, {}, password_check_e::failed_e,
                     L"Cannot connect to plant master.", false, false,
                     L"no device on the link identified itself within 1000 ms"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(pass_check, no_link_to_the_plant_fails_the_check) {
    auto node = add_node(false, L"1A2B3C");
    document.linked = false;
    EXPECT_EQ(check(node), password_check_e::failed_e);
    document.linked = true;
    document.refuse_link = true;
    EXPECT_EQ(check(node), password_check_e::failed_e);
    EXPECT_EQ(host.failures,
              (std::vector<std::wstring>{
                  L"Cannot connect to plant master. - Master 1A2B3C: the plant has no link to connect through (is a "
                  L"port configured?)",
                  L"Cannot connect to plant master. - Master 1A2B3C: Connection refused"}));
}

// An unattended run has no one to type another password: a refused one fails the check,
// naming the device, instead of asking.
TEST_F(pass_check, an_unattended_run_fails_on_a_refused_password_naming_the_device) {
    test::restore_t<std::wstring> unattended(opt::test_prog.value, L"Master");
    for (const bool tarn : {false, true}) {
        SCOPED_TRACE(tarn ? "tarn" : "plim");
        host.failures.clear();
        auto node = add_node(tarn, L"1A2B3C");
        document.end->identity = tarn ? 0xB0223344 : 0x00223344;
        document.end->answer = tarn ? tarn_refused : plim_refused;
        EXPECT_EQ(check(node), password_check_e::failed_e);
        ASSERT_EQ(host.failures.size(), 1u);
        EXPECT_EQ(host.failures[0], L"Password mismatch - Master 1A2B3C: the device refused the plant password; an "
                                    L"unattended run asks for no other one");
        document.plant_.remove_vertex(node);
    }
}

TEST_F(pass_check, the_installed_services_check_through_the_link_and_ask_through_the_prompt) {
    const auto saved = net::details::password_services();
    net::details::install_password_services();
    auto& services = net::details::password_services();
    auto node = add_node(false, L"1A2B3C");
    document.end->identity = 0x00223344;
    bool asked = false;
    const auto prompt = net::details::set_password_prompt([&](std::wstring& out, const std::wstring&, bool) {
        asked = true;
        out = vfs::encrypt_text(L"other");
        return true;
    });
    EXPECT_EQ(services.check(request_for(node)), password_check_e::passed_e);
    EXPECT_EQ(document.end->plim_requests.size(), 1u);
    EXPECT_TRUE(services.ask(document, node));
    net::details::set_password_prompt(prompt);
    net::details::password_services() = saved;
    EXPECT_TRUE(asked);
    std::wstring kept;
    ASSERT_TRUE(document.find_cache_data(std::wstring(L"Master"), kept));
    EXPECT_EQ(vfs::decrypt_text(kept), L"other");
    EXPECT_EQ(net::details::checked_password_text(document, node), kept);
}

// The run's result text, read once the dialog shows its end (or has ended), then the dialog
// closed as the user closes it.
void read_end_of_run(gui::headless::environment_t& env, gui::headless::window_t& w, std::chrono::seconds within,
                     std::wstring& status)
{
    ASSERT_TRUE(env.pump_until([&] { return w.is_ended() || w.button_at(0).text() == L"OK"; }, within));
    status = w.label_at(0).text();
    if (!w.is_ended())
        w.button(L"OK").click();
}

// After a passed check the sessions work with the checked password: a gateway that is not a
// TL01 device is refused.
struct guarded_mode_t : net::details::programming_info_t {
    explicit guarded_mode_t(net::details::vertex_t node) : programming_info_t({}), node_(node) {}
    std::wstring get_name() const override { return L"Programming"; }
    bool wants_plate_detection() const override { return false; }
    net::details::vertex_t get_password_node(doc::document_t&, net::details::vertex_t) const override {
        return node_;
    }
    bool can_program(doc::document_t&, net::details::vertex_t, net::details::vertex_t) const override {
        return true;
    }
    bool program(net::programming_helper_t&, net::details::vertex_t, net::details::vertex_t) const override {
        return true;
    }
    net::details::vertex_t node_;
};

TEST(pass_check_run, a_passed_check_refuses_a_gateway_that_is_not_a_tl01_device) {
    gui::headless::environment_t env;
    run_test::plant_t<> fx;
    auto gateway = fx.add(L"Gateway", run_test::act_e::ok_e, false);
    auto device = fx.add(L"Panel", run_test::act_e::ok_e);
    fx.document.store_cache_data(std::wstring(L"Gateway"), vfs::encrypt_text(L"secret"), false);
    fx.document.gateway->welcome = 0x12123456;
    const auto saved = net::details::password_services();
    int checks = 0;
    net::details::password_services().check = [&](const net::details::password_check_request_t& request) {
        ++checks;
        EXPECT_EQ(request.password_node, gateway);
        return password_check_e::passed_e;
    };
    guarded_mode_t mode(gateway);
    net::program_dialog_t dialog(fx.document, nullptr, &mode,
                                 {net::details::gateway_job_t{gateway, {device}, gateway}});
    std::wstring status;
    env.on_modal([&](gui::headless::window_t& w) {
        const auto within = std::chrono::seconds(20);
        // The refused session has ended: only the welcome time-out's stand-in is left.
        ASSERT_TRUE(env.pump_until(
            [&] {
                return dialog.session_count() == 1 &&
                       !w.widgets_of(gui::headless::widget_kind_e::timer_e).empty();
            },
            within));
        dynamic_cast<gui::headless::fake_timer_t*>(w.widgets_of(gui::headless::widget_kind_e::timer_e).back())
            ->tick();
        ASSERT_TRUE(env.pump_until([&] { return w.button_at(0).text() == L"OK"; }, within));
        status = w.label_at(0).text();
        w.button(L"OK").click();
    });
    dialog.show_modal();
    net::details::password_services() = saved;
    EXPECT_EQ(checks, 1);
    EXPECT_NE(status.find(L"Programming allowed only from TL01 device"), std::wstring::npos)
        << to_utf8(status);
    EXPECT_TRUE(fx.journal.copy().empty());
}

// A gateway silent until the plant password is given: the welcome time-out cancels its session
// and asks; the run goes on with the password and ends, without a second time-out, once the
// gateway has welcomed and its device is done. The cancelled session (never welcomed) must not
// end the run while the prompt is open.
TEST(pass_check_run, a_gateway_that_welcomes_after_the_password_prompt_is_programmed) {
    gui::headless::environment_t env;
    run_test::plant_t<> fx;
    auto gateway = fx.add(L"Gateway", run_test::act_e::ok_e, false);
    auto device = fx.add(L"Panel", run_test::act_e::ok_e);
    fx.document.gateway->welcome.reset();
    const auto saved = net::details::password_services();
    net::details::password_services().check = [](const net::details::password_check_request_t&) {
        return password_check_e::passed_e;
    };
    int asked = 0;
    net::details::password_services().ask = [&](doc::document_t&, net::details::vertex_t) {
        ++asked;
        std::lock_guard lock(fx.document.gateway->mutex);
        fx.document.gateway->welcome = 0x00000001;
        return true;
    };
    guarded_mode_t mode(gateway);
    net::program_dialog_t dialog(fx.document, nullptr, &mode,
                                 {net::details::gateway_job_t{gateway, {device}, gateway}});
    std::wstring status;
    std::size_t results_at_end = 0;
    env.on_modal([&](gui::headless::window_t& w) {
        const auto within = std::chrono::seconds(20);
        const auto timers = [&] { return w.widgets_of(gui::headless::widget_kind_e::timer_e); };
        ASSERT_TRUE(env.pump_until([&] { return dialog.session_count() == 2 && !timers().empty(); }, within));
        dynamic_cast<gui::headless::fake_timer_t*>(timers().back())->tick();
        ASSERT_TRUE(env.pump_until([&] { return w.is_ended() || w.button_at(0).text() == L"OK"; }, within));
        results_at_end = dialog.device_results().size();
        status = w.label_at(0).text();
        if (!w.is_ended())
            w.button(L"OK").click();
    });
    dialog.show_modal();
    net::details::password_services() = saved;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(results_at_end, 1u) << "the run ended before the gateway's second session";
    EXPECT_EQ(status, L"Programming done successfully.");
}

// The check refuses the password after starting the welcome time-out, so the timer runs while
// the password is asked again: it fires during the prompt and is skipped (the run keeps its
// stand-in and does not end under the prompt); with the new password the check passes and the
// device is programmed.
TEST(pass_check_run, the_welcome_time_out_is_skipped_while_the_password_is_asked_again)
{
    gui::headless::environment_t env;
    run_test::plant_t<> fx;
    auto gateway = fx.add(L"Gateway", run_test::act_e::ok_e, false);
    auto device = fx.add(L"Panel", run_test::act_e::ok_e);
    const auto saved = net::details::password_services();
    int checks = 0;
    net::details::password_services().check = [&](const net::details::password_check_request_t& request) {
        if (++checks > 1)
            return password_check_e::passed_e;
        request.start_welcome_timeout();
        return password_check_e::ask_again_e;
    };
    gui::headless::window_t* window = nullptr;
    int asked = 0;
    std::size_t sessions_after_tick = 0;
    bool ticked = false;
    guarded_mode_t mode(gateway);
    net::program_dialog_t dialog(fx.document, nullptr, &mode,
                                 {net::details::gateway_job_t{gateway, {device}, gateway}});
    net::details::password_services().ask = [&](doc::document_t&, net::details::vertex_t) {
        ++asked;
        const auto timers = window->widgets_of(gui::headless::widget_kind_e::timer_e);
        if (!timers.empty())
            ticked = dynamic_cast<gui::headless::fake_timer_t*>(timers.back())->tick();
        // A time-out that went on would have its step drop the stand-in on the run's worker.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sessions_after_tick = dialog.session_count();
        return true;
    };
    std::wstring status;
    env.on_modal([&](gui::headless::window_t& w) {
        window = &w;
        const auto within = std::chrono::seconds(20);
        const auto timers = [&] { return w.widgets_of(gui::headless::widget_kind_e::timer_e); };
        ASSERT_TRUE(env.pump_until([&] { return dialog.device_results().size() == 1; }, within));
        ASSERT_TRUE(env.pump_until([&] { return !timers().empty() || w.is_ended() || w.button_at(0).text() == L"OK"; },
                                   within));
        if (!timers().empty())
            dynamic_cast<gui::headless::fake_timer_t*>(timers().back())->tick();
        read_end_of_run(env, w, within, status);
    });
    dialog.show_modal();
    net::details::password_services() = saved;
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(ticked) << "the welcome timer ran during the prompt";
    EXPECT_EQ(sessions_after_tick, 1u) << "the time-out's stand-in stays while the prompt is open";
    EXPECT_EQ(status, L"Programming done successfully.");
    EXPECT_EQ(dialog.device_results().size(), 1u);
}

// A document whose second gateway is silent until the test lets it welcome.
class two_gateways_document_t : public run_test::run_document_t {
public:
    std::shared_ptr<net::protocol_t> connect(plant::vertex_handle_t target) override
    {
        if (target == silent_target)
            return silent;
        return run_document_t::connect(target);
    }
    std::shared_ptr<run_test::gateway_t> silent = [] {
        auto gateway = std::make_shared<run_test::gateway_t>();
        gateway->welcome.reset();
        return gateway;
    }();
    plant::vertex_handle_t silent_target = nullptr;
};

// The password node's mode, programming each device through its own operation.
struct device_mode_t : guarded_mode_t {
    using guarded_mode_t::guarded_mode_t;
    bool program(net::programming_helper_t& helper, net::details::vertex_t, net::details::vertex_t vertex) const override
    {
        auto* device = dynamic_cast<plant::node_physical_t*>(&helper.get_document().plant_.data(vertex));
        return device != nullptr && device->program(helper, vertex);
    }
};

// One gateway welcomed and is still programming when the other's silence asks for the
// password; it ends while the prompt is open. Its end must not end the run's wait for the
// welcomes under the prompt: the silent gateway is connected again with the password.
TEST(pass_check_run, a_gateway_that_ends_while_the_password_is_asked_leaves_the_run_waiting)
{
    gui::headless::environment_t env;
    run_test::plant_t<two_gateways_document_t> fx;
    auto first = fx.add(L"First", run_test::act_e::ok_e, false);
    auto busy = fx.add(L"Busy", run_test::act_e::block_e);
    auto second = fx.add(L"Second", run_test::act_e::ok_e, false);
    auto late = fx.add(L"Late", run_test::act_e::ok_e);
    fx.document.silent_target = second;
    const auto saved = net::details::password_services();
    net::details::password_services().check = [](const net::details::password_check_request_t&) {
        return password_check_e::passed_e;
    };
    device_mode_t mode(first);
    net::program_dialog_t dialog(fx.document, nullptr, &mode,
                                 {net::details::gateway_job_t{first, {busy}, first},
                                  net::details::gateway_job_t{second, {late}, second}});
    int asked = 0;
    std::size_t sessions_under_prompt = 0;
    net::details::password_services().ask = [&](doc::document_t&, net::details::vertex_t) {
        ++asked;
        fx.journal.release(); // the busy device ends, and so does its gateway's session
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sessions_under_prompt = dialog.session_count();
        std::lock_guard lock(fx.document.silent->mutex);
        fx.document.silent->welcome = 0x00000001;
        return true;
    };
    std::wstring status;
    env.on_modal([&](gui::headless::window_t& w) {
        const auto within = std::chrono::seconds(20);
        const auto timers = [&] { return w.widgets_of(gui::headless::widget_kind_e::timer_e); };
        ASSERT_TRUE(fx.journal.wait_programmed(1));
        ASSERT_TRUE(env.pump_until([&] { return dialog.session_count() == 3 && !timers().empty(); }, within));
        dynamic_cast<gui::headless::fake_timer_t*>(timers().back())->tick();
        read_end_of_run(env, w, within, status);
    });
    dialog.show_modal();
    net::details::password_services() = saved;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sessions_under_prompt, 1u) << "the welcome time-out's stand-in stays while the prompt is open";
    EXPECT_EQ(fx.journal.copy(), (std::vector<std::wstring>{L"Busy", L"Late"}));
    EXPECT_EQ(status, L"Programming done successfully.");
}

// A call server is the password node of the devices below it, but it has no bus identifier
// (its identifier is its IP address): its SSH login checks its password, so the run checks
// nothing on the bus and programs it.
TEST(pass_check_run, a_call_server_as_password_node_is_programmed_without_a_bus_check) {
    gui::headless::environment_t env;
    struct case_t {
        const wchar_t* key;
        bool checked_on_the_bus;
    };
    for (const case_t c : {case_t{L"server_sip", false}, case_t{L"brakka-sip", false}, case_t{L"dev", true}}) {
        SCOPED_TRACE(to_utf8(c.key));
        run_test::plant_t<> fx;
        test::test_type_t type{c.key, 0};
        auto server = fx.document.plant_.add_vertex(boost::make_shared<run_test::scripted_node_t>(
            L"Server", &type, L"127.0.0.1", run_test::act_e::ok_e, true, &fx.journal));
        const auto saved = net::details::password_services();
        net::details::install_password_services();
        guarded_mode_t mode(server);
        net::program_dialog_t dialog(fx.document, nullptr, &mode,
                                     {net::details::gateway_job_t{server, {server}, server}});
        std::wstring status;
        env.on_modal([&](gui::headless::window_t& w) {
            const auto within = std::chrono::seconds(20);
            const auto timers = [&] { return w.widgets_of(gui::headless::widget_kind_e::timer_e); };
            // Programmed (then the welcome time-out ends the wait), or refused at once.
            ASSERT_TRUE(env.pump_until(
                [&] { return dialog.device_results().size() == 1 || w.button_at(0).text() == L"OK"; }, within));
            if (dialog.device_results().size() == 1) {
                ASSERT_TRUE(env.pump_until(
                    [&] { return !timers().empty() || w.is_ended() || w.button_at(0).text() == L"OK"; }, within));
                if (!timers().empty()) // a run whose gateways all welcomed ends without it
                    dynamic_cast<gui::headless::fake_timer_t*>(timers().back())->tick();
            }
            read_end_of_run(env, w, within, status);
        });
        dialog.show_modal();
        net::details::password_services() = saved;
        if (c.checked_on_the_bus) {
            // Any other password node keeps its check, and an IP address is no bus identifier.
            EXPECT_NE(status.find(L"Cannot contact master plant, identifier missing?"), std::wstring::npos)
                << to_utf8(status);
            EXPECT_TRUE(dialog.device_results().empty());
        } else {
            EXPECT_EQ(status, L"Programming done successfully.");
            EXPECT_EQ(dialog.device_results().size(), 1u);
        }
    }
}

} // namespace
