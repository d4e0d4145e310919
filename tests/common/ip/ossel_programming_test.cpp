// The programming of an Ossel gateway: the question that tells the gateway of the session, the
// order of its pool, the call programming only without a call server, the rejections turned
// into warnings, and whole runs against the device emulator (the gateway over a
// pseudo-terminal) and the HTTP test server (the plant backup, refused uploads).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "common/ip/server_database_stand_in.hpp"
#include "core/document_file.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/user_nodes.hpp"
#include "emulator_core.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ossel_programming.hpp"
#include "ip/ip_plant_backup.hpp"
#include "link/http_test_server.hpp"
#include "link/session_stack.hpp"
#include "programming/emulated_run.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"
#include "programming/programming_helper_imp.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"
#include "support/restore.hpp"
#include "views/view_user_entries.hpp"

using namespace ip_test;
namespace ids = plant::ossel_value_ids;

namespace {

// A scripted helper that counts as a real device.
struct physical_helper_t : test::fake_helper_t {
    using fake_helper_t::fake_helper_t;
    bool is_physical() const override { return true; }
};

struct value_t {
    std::uint16_t id;
    std::vector<std::uint8_t> bytes;
    bool operator==(const value_t&) const = default;
    friend void PrintTo(const value_t& v, std::ostream* out) { *out << std::hex << v.id << ":" << test::hex_of(v.bytes); }
};

std::vector<std::uint16_t> ids_of(const std::vector<value_t>& values)
{
    std::vector<std::uint16_t> out;
    for (const value_t& v : values)
        out.push_back(v.id);
    return out;
}

struct ossel_programming : ip_fixture_t {
    std::unique_ptr<doc::document_t> owned{doc::make_document_ossel(false)};
    plant::plant_t& plant = owned->plant_;
    vertex_handle_t root = plant::find_root_node(plant);
    vertex_handle_t gateway = add<plant::node_ossel_t>(root, block_ossel_key, L"Gateway", L"300001", L"127.0.0.1");

    template <class Node>
    vertex_handle_t add(vertex_handle_t parent, const std::wstring& key, const std::wstring& name,
                        const std::wstring& identifier = L"", const std::wstring& ip = L"",
                        plant::category_t category = plant::ipplant_e)
    {
        return add_ip_node<Node>(plant, parent, key, name, identifier, ip, category);
    }
    plant::node_ossel_t& node() { return node_at<plant::node_ossel_t>(*owned, gateway); }

    std::vector<value_t> pool_of(bool session_gateway)
    {
        test::fake_helper_t helper(owned.get());
        net::prog_pool_t pool;
        plant::merge_output_t web_users;
        plant::build_ossel_pool(node(), helper, gateway, session_gateway, web_users, pool);
        std::vector<value_t> out;
        for (const auto& v : pool.values_)
            out.push_back(value_t{v.id(), std::vector<std::uint8_t>(v.data(), v.data() + v.length())});
        return out;
    }
};

// ---- the question ----------------------------------------------------------------------------------

TEST_F(ossel_programming, the_question_tells_the_gateway_of_the_session)
{
    const test::bytes_t question{0x27, 0x80, 0x00};
    const struct {
        test::bytes_t reply; // empty: no reply
        const char* result;  // "true", "false" or the failure
    } cases[] = {
        {{0x27, 0x00, 0x04, 127, 0, 0, 1}, "true"},
        {{0x27, 0x00, 0x04, 10, 0, 0, 44}, "false"},
        {{0x27, 0x00, 0x04, 1, 0, 0, 127}, "false"}, // the address high byte first
        {{0x28, 0x00, 0x04, 127, 0, 0, 1},
         "Value mismatch: the gateway answered the IP address question 27 80 00 with 28 00 04 7F 00 00 01; expected "
         "27 00 04 and the 4 bytes of its IP address"},
        {{0x27, 0x00, 0x05, 127, 0, 0, 1},
         "Value mismatch: the gateway answered the IP address question 27 80 00 with 27 00 05 7F 00 00 01; expected "
         "27 00 04 and the 4 bytes of its IP address"},
        {{0x27}, "Value mismatch: the gateway answered the IP address question 27 80 00 with 27; expected 27 00 04 "
                 "and the 4 bytes of its IP address"},
        {{}, "No reply"},
    };
    for (const auto& c : cases) {
        physical_helper_t helper(owned.get());
        if (c.reply.empty())
            helper.silence_next();
        else
            helper.reply_next(c.reply);
        std::string result;
        try {
            result = node().is_session_gateway(helper) ? "true" : "false";
        } catch (const std::exception& error) {
            result = error.what();
        }
        EXPECT_EQ(result, c.result) << test::hex_of(c.reply);
        ASSERT_EQ(helper.sent.size(), 1u);
        EXPECT_EQ(helper.sent[0], question);
        // The pause after the question, then the wait for the reply.
        ASSERT_GE(helper.log.size(), 3u);
        EXPECT_NE(helper.log[1].find("wait 180"), std::string::npos) << helper.log[1];
        EXPECT_NE(helper.log[2].find("reply 4096"), std::string::npos) << helper.log[2];
    }
    // The address is read as the dotted parts' low bytes: 10.0.0.300 is 10.0.0.44.
    node().ip_ = L"10.0.0.300";
    physical_helper_t helper(owned.get());
    helper.reply_next({0x27, 0x00, 0x04, 10, 0, 0, 44});
    EXPECT_TRUE(node().is_session_gateway(helper));
    // Without a device (the background update) the reply is awaited and the answer is false.
    test::fake_helper_t background(owned.get());
    background.reply_next({0x27, 0x00, 0x04, 10, 0, 0, 44});
    EXPECT_FALSE(node().is_session_gateway(background));
    EXPECT_EQ(background.sent, std::vector<test::bytes_t>{question});
}

// ---- the pool ----------------------------------------------------------------------------------------

TEST_F(ossel_programming, the_pool_keeps_its_row_order)
{
    node().ring_time_ = 0x1234;
    node().conversation_time_ = 90;
    node().osd_lang_ = 0x0203;
    node().aux_broadcast_ = true;
    // A door-unlock device (its stored address) and a porter-call device (its bus address).
    const vertex_handle_t door =
        add<plant::node_physical_t>(gateway, L"plate_ip_a", L"Door", L"00000001", L"", plant::door_unlock_e);
    node_at<plant::node_physical_t>(*owned, door).set_address(0x00A10203);
    auto* porter = &node_at<plant::node_physical_t>(
        *owned, add<plant::node_physical_t>(gateway, L"plate_ip_av", L"Porter", L"00000002", L"", plant::porter_call_e));
    porter->set_address(0x00B10000);
    add<plant::node_named_t>(gateway, camera_key, L"Camera", L"", L"", plant::block_ip_e);
    // A Marlo user below the gateway and one beside it (reached from the gateway's parent).
    add<plant::node_user_marlo_t>(gateway, user_marlo_key, L"Below", L"", L"", plant::block_ip_e);
    add<plant::node_user_marlo_t>(root, user_marlo_key, L"Beside");
    // An entrance panel below the gateway and one beside it.
    add<plant::node_plate_t>(gateway, L"plate_ip_a", L"Panel below", L"00000011", L"", plant::block_ip_e);
    add<plant::node_plate_t>(root, L"plate_ip_a", L"Panel beside", L"00000012");

    const std::vector<value_t> session = pool_of(true);
    const std::vector<value_t> other = pool_of(false);
    // Rows 1-10 are the same for both.
    ASSERT_GE(session.size(), 10u);
    EXPECT_EQ(session[0], (value_t{ids::name, {'G', 'a', 't', 'e', 'w', 'a', 'y', 0}}));
    EXPECT_EQ(session[1].id, ids::porter_call);
    EXPECT_EQ(session[1].bytes.size(), 4u);
    EXPECT_EQ(session[2], (value_t{ids::content_kinds, {3}}));
    EXPECT_EQ(session[3], (value_t{ids::door_unlock, {0x03, 0x02, 0xA1, 0x00}}));
    EXPECT_EQ(session[4], (value_t{ids::ring_time, {0x34, 0x12}}));
    EXPECT_EQ(session[5], (value_t{ids::conversation_time, {90, 0}}));
    EXPECT_EQ(session[6], (value_t{ids::osd_language, {0x03}}));
    EXPECT_EQ(std::vector<value_t>(session.begin(), session.begin() + 7), std::vector<value_t>(other.begin(), other.begin() + 7));

    // The golden order of the ids (group table, markers, lists, rules; the session gateway's
    // I/O modules, Marlo users and entries from the parent).
    const std::vector<std::uint16_t> golden_session{
        2, 15, 56, 11, 7, 8, 71, 0x4011, 0x4022, 0x4024, 0x403D, 0x403E, 0x403C, 63, 0x4040, 0x403A, 0x403B, 36, 36, 34, 34};
    EXPECT_EQ(ids_of(session), golden_session);

    const std::vector<std::uint16_t> golden_other{2, 15, 56, 11, 7, 8, 71, 0x4011, 0x4022, 0x4024, 0x403D, 0x403E,
                                                  0x403C, 63, 0x4040, 34};
    EXPECT_EQ(ids_of(other), golden_other);
    EXPECT_EQ(session[13], (value_t{ids::aux_broadcast, {1}}));
    // The session gateway's entries come from its parent (the panel beside it too), with the
    // entry flag; another gateway's from itself.
    const auto names_in = [](const std::vector<value_t>& values) {
        std::string all;
        for (const value_t& v : values)
            if (v.id == 34 || v.id == 36)
                all += std::string(v.bytes.begin() + 5, v.bytes.end() - 1).c_str() + std::string("|");
        return all;
    };
    EXPECT_EQ(names_in(session), "Below|Beside|Panel below|Panel beside|");
    EXPECT_EQ(names_in(other), "Panel below|");
}

TEST_F(ossel_programming, without_devices_the_defaults_and_the_empty_list_markers_go)
{
    const std::vector<value_t> values = pool_of(false);
    ASSERT_GE(values.size(), 12u);
    EXPECT_EQ(values[1], (value_t{ids::porter_call, {0, 0, 0, 0}}));
    EXPECT_EQ(values[2], (value_t{ids::content_kinds, {0}}));
    EXPECT_EQ(values[3], (value_t{ids::door_unlock, {0xFF, 0xFF, 0xFF, 0xFF}}));
    EXPECT_EQ(values[10], (value_t{0x403D, {}}));
    EXPECT_EQ(values[11], (value_t{0x403E, {}}));
}

TEST_F(ossel_programming, the_gateway_sends_the_call_programming_only_without_a_call_server)
{
    // A device below the gateway whose call-programming pad holds a receiver.
    const vertex_handle_t panel = add<plant::node_physical_t>(gateway, L"plate_ip_a", L"Panel", L"00000003");
    const vertex_handle_t receiver = add<plant::node_physical_t>(root, L"plate_ip_a", L"Receiver", L"00000004");
    node_at<plant::node_physical_t>(*owned, receiver).set_address(0x00C00005);
    plant::add_own_pad(plant, panel, boost::make_shared<plant::pad_t>(plant::callprog_e, 4));
    plant.add_edge(plant.find_pad(panel, plant::callprog_e), receiver, 0, plant::attach_color_e);
    const auto count = [](const std::vector<value_t>& values, std::uint16_t id) {
        return std::count_if(values.begin(), values.end(), [&](const value_t& v) { return v.id == id; });
    };
    std::vector<value_t> values = pool_of(false);
    EXPECT_EQ(count(values, 0x403D), 1);
    EXPECT_EQ(count(values, ids::call_programming), 1);

    add<plant::node_server_t>(root, server_sip_key, L"Server", L"10.0.0.1");
    values = pool_of(false);
    EXPECT_EQ(count(values, 0x403D), 1);
    EXPECT_EQ(count(values, ids::call_programming), 0);
}

TEST_F(ossel_programming, the_custom_sip_names_of_the_plant_follow_their_list_marker)
{
    const vertex_handle_t receiver = add<plant::node_receiver_sip_t>(root, L"generic-sip", L"Door phone");
    auto& node = node_at<plant::node_receiver_sip_t>(*owned, receiver);
    node.address_ = 0xD80005;
    node.account_ = L"door-phone";
    const std::vector<value_t> values = pool_of(false);
    const std::string name = "door-phone";
    const auto carries_name = [&](const value_t& v) {
        return v.id == ids::custom_sip_name &&
               std::search(v.bytes.begin(), v.bytes.end(), name.begin(), name.end()) != v.bytes.end();
    };
    EXPECT_EQ(std::count_if(values.begin(), values.end(), carries_name), 1);
}

// ---- rejections --------------------------------------------------------------------------------------

// The warning table's rejections give the first warning their condition calls for and are the
// gateway's own; any other is left to the programming engine, which fails the gateway.
TEST_F(ossel_programming, rejections_give_the_first_warning_their_condition_calls_for)
{
    const struct {
        std::vector<std::pair<std::uint16_t, std::uint16_t>> rejections; // (reply id, parameter)
        bool aux_broadcast;
        int osd_lang;
        const wchar_t* warning; // empty: none
        std::vector<std::uint16_t> left; // the engine's
    } cases[] = {
        {{{1, 63}}, true, 9, L"Warning: AUX broadcasting unsupported", {}},
        {{{1, 63}}, false, 9, L"", {}},
        {{{1, 64}}, false, 9, L"Warning: AUX broadcast notification unsupported", {}},
        {{{1, 71}}, false, 2, L"Warning: OSD language not supported on this OSSEL.", {}},
        {{{1, 71}}, false, 9, L"", {}},
        {{{45, 71}}, false, 9, L"Warning: selected OSD language not present.", {}},
        // Others are no warning of the table: the device did not take them.
        {{{45, 63}, {1, 7}, {2, 64}}, true, 2, L"", {63, 7}},
        {{{1, 2}, {1, 64}}, false, 9, L"Warning: AUX broadcast notification unsupported", {2}},
        // The first that calls for a warning.
        {{{1, 63}, {45, 71}, {1, 64}}, false, 9, L"Warning: selected OSD language not present.", {}},
    };
    for (const auto& c : cases) {
        node().aux_broadcast_ = c.aux_broadcast;
        node().osd_lang_ = c.osd_lang;
        net::refusals_t refusals;
        for (const auto& [kind, value] : c.rejections) {
            const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
            refusals.note(net::prog_value_t(kind, bytes, 2));
        }
        std::wstring warning;
        try {
            node().check_rejections(refusals);
        } catch (const net::programming_warning_t& w) {
            warning = w.message();
        }
        EXPECT_EQ(warning, c.warning) << c.rejections.size() << " " << c.aux_broadcast << " " << c.osd_lang;
        EXPECT_EQ(refusals.unreported(), c.left) << c.rejections.size() << " " << c.aux_broadcast << " " << c.osd_lang;
    }
}

// ---- whole runs against the emulator and the HTTP server ---------------------------------------------


struct ossel_run : ossel_programming {
    net::prog_pool_sender_t* previous = net::install_prog_pool_sender();
    emu::emulator_t emulator;
    std::filesystem::path values = temp.path("values.txt");
    std::unique_ptr<test::session_stack_t> stack;
    test::http_test_server_t http;
    std::wstring saved_http_port = cfg::get_device_setting(L"gateway-http-port", std::wstring());
    test::document_host_t host{*owned};

    ossel_run()
    {
        for (const char* line : {"gateway", "ossel on", "ossel-address 127.0.0.1"})
            EXPECT_EQ(emulator.command(line), "ok") << line;
        EXPECT_EQ(emulator.command("record-values " + values.string()), "ok");
        stack = std::make_unique<test::session_stack_t>(emulator.open_pty());
        test::use_as_gateway_http(http);
    }
    ~ossel_run() override
    {
        cfg::set_device_setting(L"gateway-http-port", saved_http_port);
        net::set_prog_pool_sender(previous);
    }

    // The gateway's programming through a helper on the session's device 0; the failure or warning
    // text, empty on success.
    std::wstring program()
    {
        net::programming_helper_imp_t<test::document_host_t> helper(host, stack->device(0));
        try {
            EXPECT_TRUE(node().program(helper, gateway));
        } catch (const net::programming_warning_t& warning) {
            return warning.message();
        } catch (const std::exception& error) {
            return from_utf8(error.what());
        }
        return {};
    }
    std::vector<value_t> taken() { return test::recorded_items<value_t>(values, 0); }
    std::vector<std::string> questions()
    {
        std::vector<std::string> out;
        std::ifstream in(values);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("ossel-question", 0) == 0)
                out.push_back(line);
        return out;
    }
};

TEST_F(ossel_run, the_gateway_of_the_session_takes_its_pool_and_its_backup)
{
    EXPECT_EQ(program(), L"");
    EXPECT_EQ(questions(), std::vector<std::string>{"ossel-question 0"});
    // The users were merged with the gateway's list first.
    EXPECT_GT(emulator.stats().gateway.user_list_requests, 0u);
    const std::vector<value_t> values = taken();
    ASSERT_GE(values.size(), 17u);
    const std::vector<std::uint16_t> head{2, 15, 56, 11, 7, 8, 71, 0x4011, 0x4022, 0x4024, 0x403D, 0x403E, 0x403C, 63, 0x4040, 0x403A, 0x403B};
    const std::vector<std::uint16_t> got = ids_of(values);
    EXPECT_EQ(std::vector<std::uint16_t>(got.begin(), got.begin() + 17), head);

    // The backup: posted as "plant.bak" and fetched back to an equal plant.
    const std::string body = http.last_upload_body();
    EXPECT_EQ(body, "--abc--\r\nplant.bak\r\n" + net::make_plant_backup_text(*owned) + "\r\n--abc--\r\n");
    const auto fetched = net::fetch_plant_backup("127.0.0.1", "/lumofile/plant.bak");
    ASSERT_TRUE(fetched);
    const auto reread = doc::load_document_from_bytes(doc::save_document_to_bytes(*owned));
    ASSERT_TRUE(reread);
    EXPECT_EQ(doc::save_document_to_bytes(*fetched), doc::save_document_to_bytes(*reread));
}

TEST_F(ossel_run, another_gateway_of_the_session_gets_no_backup_and_no_plant_wide_data)
{
    ASSERT_EQ(emulator.command("ossel-address 10.0.0.44"), "ok");
    EXPECT_EQ(program(), L"");
    const std::vector<std::uint16_t> got = ids_of(taken());
    EXPECT_EQ(std::count(got.begin(), got.end(), 0x403A), 0);
    EXPECT_TRUE(http.requests().empty());
    EXPECT_EQ(emulator.stats().gateway.user_list_requests, 0u);
}

TEST_F(ossel_run, ac_merge_leaves_the_gateways_users_unread)
{
    test::restore_t<bool> ac_merge{opt::ac_merge.value, true};
    EXPECT_EQ(program(), L"");
    EXPECT_EQ(emulator.stats().gateway.user_list_requests, 0u);
    // The pool still carries everything of the session gateway.
    const std::vector<std::uint16_t> got = ids_of(taken());
    EXPECT_EQ(std::count(got.begin(), got.end(), 0x403A), 1);
}

TEST_F(ossel_run, a_rejection_ends_the_run_with_its_warning_after_the_pool_went)
{
    node().aux_broadcast_ = true;
    ASSERT_EQ(emulator.command("ossel-reject 63"), "ok");
    EXPECT_EQ(program(), L"Warning: AUX broadcasting unsupported");
    EXPECT_GE(taken().size(), 17u);
    // The same rejection without its condition: no warning.
    node().aux_broadcast_ = false;
    EXPECT_EQ(program(), L"");
    // A refused setting code.
    ASSERT_EQ(emulator.command("ossel-reject-setting 71"), "ok");
    EXPECT_EQ(program(), L"Warning: selected OSD language not present.");
}

TEST_F(ossel_run, a_refused_backup_is_a_warning_once_the_pool_went)
{
    http.set_mode(test::http_test_server_t::mode_e::not_found_e);
    EXPECT_EQ(program(), L"the plant backup did not reach the gateway. Posting plant.bak to 127.0.0.1 failed: "
                         L"HTTP: Response returned with status code 404");
    EXPECT_GE(taken().size(), 17u);
}

TEST_F(ossel_run, the_question_fails_the_run_before_anything_else_is_sent)
{
    const struct {
        const char* reply;
        const wchar_t* failure;
    } cases[] = {{"ossel-reply code 40", L"Value mismatch: the gateway answered the IP address question 27 80 00 with 28 00 04 "},
                 {"ossel-reply byte 5", L"Value mismatch: the gateway answered the IP address question 27 80 00 with 27 00 05 "}};
    for (const auto& c : cases) {
        ASSERT_EQ(emulator.command(c.reply), "ok");
        // What was sent and what came back, then what was expected.
        const std::wstring failure = program();
        EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << c.reply << ": " << to_utf8(failure);
        EXPECT_NE(failure.find(L"; expected 27 00 04 and the 4 bytes of its IP address"), std::wstring::npos);
    }
    EXPECT_TRUE(taken().empty());
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(ossel_run, an_identifier_the_type_refuses_ends_the_run_naming_it_with_the_types_hint)
{
    const struct {
        const wchar_t* identifier;
        const wchar_t* failure;
    } cases[] = {
        {L"30001", L"the identifier 30001 is not valid for the device: It should be a 6 digit value."},
        {L"380001", L"the identifier 380001 is not valid for the device: On this plant you should use a standard "
                    L"Ossel.\n(You have a Ossel Kit)"},
        {L"", L"no identifier - collect it or type it on its page"},
    };
    for (const auto& c : cases) {
        node().identifier_ = c.identifier;
        EXPECT_EQ(program(), c.failure) << to_utf8(c.identifier);
        EXPECT_TRUE(taken().empty());
    }
    EXPECT_EQ(questions().size(), 3u);
}

TEST_F(ossel_run, std_prog_sends_the_question_only)
{
    test::restore_t<bool> std_prog{opt::std_prog.value, true};
    EXPECT_EQ(program(), L"");
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_TRUE(taken().empty());
    EXPECT_TRUE(http.requests().empty());
}


// ---- the kit plant's call-server database ---------------------------------------------------------

struct ossel_kit_run : ossel_run {
    ip_test::server_database_stand_in_t database;
    std::unique_ptr<doc::document_t> kit_owned{doc::make_document_ossel_kit(false)};
    vertex_handle_t kit_gateway = add_ip_node<plant::node_ossel_t>(kit_owned->plant_, plant::find_root_node(kit_owned->plant_),
                                                                   block_ossel_key, L"Kit gateway", L"380001", L"127.0.0.1");
    test::document_host_t kit_host{*kit_owned};
    std::string plant_sql = to_utf8(vfs::get_common_config_folder()) + "/plant.sql";

    // The run's text; `failed` tells a failure of the device from a warning.
    std::wstring program_kit()
    {
        failed = false;
        std::filesystem::remove(plant_sql);
        net::programming_helper_imp_t<test::document_host_t> helper(kit_host, stack->device(0));
        try {
            EXPECT_TRUE(node_at<plant::node_ossel_t>(*kit_owned, kit_gateway).program(helper, kit_gateway));
        } catch (const net::programming_warning_t& warning) {
            return warning.message();
        } catch (const std::exception& error) {
            failed = true;
            return from_utf8(error.what());
        }
        return {};
    }
    bool failed = false;
    std::string file(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // The names of the files posted to the gateway, in order.
    std::vector<std::string> posted()
    {
        std::vector<std::string> names;
        for (const std::string& request : http.requests()) {
            const std::size_t body = request.find("\r\n\r\n--abc--\r\n");
            if (body != std::string::npos) {
                const std::size_t name = body + 13;
                names.push_back(request.substr(name, request.find("\r\n", name) - name));
            }
        }
        return names;
    }
};

TEST_F(ossel_kit_run, the_kit_gateway_gets_plant_sql_with_the_default_record)
{
    EXPECT_EQ(program_kit(), L"");
    ASSERT_EQ(database.calls().size(), 1u);
    const auto call = database.calls()[0];
    EXPECT_EQ(call.features, plant::plate_info_t::features_t{});
    EXPECT_EQ(call.features.limit_, 50u);
    EXPECT_EQ(call.vertex, kit_gateway);
    EXPECT_FALSE(call.block_gateway);
    EXPECT_EQ(file(plant_sql), ip_test::stand_in_script_crlf);
    EXPECT_EQ(posted(), (std::vector<std::string>{"plant.bak", "plant.sql"}));
    EXPECT_EQ(http.file("plant.sql"), ip_test::stand_in_script_crlf);
    // A LAN plant writes no database.
    EXPECT_EQ(program(), L"");
    EXPECT_EQ(database.calls().size(), 1u);
}

// The users of a kit plant hang under its gateway: programmed against the emulated gateway with
// an IP unit, a Kestro unit, its own Wi-Fi side, their mobile apps and an additional name, the
// run succeeds and writes and posts the database made from the gateway.
TEST_F(ossel_kit_run, a_kit_gateway_holding_its_users_is_programmed)
{
    const auto make = [&](const wchar_t* key, vertex_handle_t parent, plant::category_t category, const wchar_t* name) {
        doc::node_init_t init;
        init.name = name;
        const vertex_handle_t made = doc::registered_device_type(key).create_node(*kit_owned, init);
        ip_test::hang(*kit_owned, parent, category, made);
        return made;
    };
    const vertex_handle_t unit = make(L"user-ip", kit_gateway, plant::user_ip_e, L"Flat 1");
    make(L"generic-ios", unit, plant::receiver_ip_e, L"Phone 1");
    make(L"user-kestro", kit_gateway, plant::user_kestro_e, L"Flat 2");
    const vertex_handle_t wifi = make(L"user-kestro-wifi", kit_gateway, plant::user_kestro_wifi_e, L"Wifi side");
    make(L"generic-ios", wifi, plant::receiver_ip_e, L"Phone 2");
    make(L"pilka_multi_user", kit_gateway, plant::badge_group_e, L"Second name");

    EXPECT_EQ(program_kit(), L"");
    EXPECT_FALSE(failed);
    ASSERT_EQ(database.calls().size(), 1u);
    EXPECT_EQ(database.calls()[0].vertex, kit_gateway);
    EXPECT_EQ(posted(), (std::vector<std::string>{"plant.bak", "plant.sql"}));
}

TEST_F(ossel_kit_run, the_lan_interface_sets_the_block_gateway_flag)
{
    node_at<plant::node_ossel_t>(*kit_owned, kit_gateway).type_name_ = lan_interface_key;
    node_at<plant::node_ossel_t>(*kit_owned, kit_gateway).identifier_ = L"F00001";
    EXPECT_EQ(program_kit(), L"");
    ASSERT_EQ(database.calls().size(), 1u);
    EXPECT_TRUE(database.calls()[0].block_gateway);
    EXPECT_EQ(database.calls()[0].vertex, kit_gateway);
}

TEST_F(ossel_kit_run, sftp_send_writes_plant_sql_without_posting_it_and_std_prog_still_posts_it)
{
    {
        test::restore_t<bool> sftp{opt::sftp_send.value, true};
        EXPECT_EQ(program_kit(), L"");
        EXPECT_EQ(file(plant_sql), ip_test::stand_in_script_crlf);
        EXPECT_EQ(posted(), std::vector<std::string>{"plant.bak"});
    }
    test::restore_t<bool> std_prog{opt::std_prog.value, true};
    const std::size_t before = http.requests().size();
    EXPECT_EQ(program_kit(), L"");
    EXPECT_EQ(file(plant_sql), ip_test::stand_in_script_crlf);
    EXPECT_EQ(http.requests().size(), before + 1);
    EXPECT_EQ(http.file("plant.sql"), ip_test::stand_in_script_crlf);
}

TEST_F(ossel_kit_run, a_rejection_ends_the_run_before_the_database)
{
    node_at<plant::node_ossel_t>(*kit_owned, kit_gateway).aux_broadcast_ = true;
    ASSERT_EQ(emulator.command("ossel-reject 63"), "ok");
    EXPECT_EQ(program_kit(), L"Warning: AUX broadcasting unsupported");
    EXPECT_TRUE(database.calls().empty());
    EXPECT_EQ(posted(), std::vector<std::string>{"plant.bak"});
}

// The backup is a convenience (a warning); the database is what the gateway runs on (a failure).
TEST_F(ossel_kit_run, a_refused_database_fails_the_gateway_and_a_refused_backup_warns)
{
    http.set_mode(test::http_test_server_t::mode_e::not_found_e);
    EXPECT_EQ(program_kit(), L"Warning: the plant backup did not reach the gateway. Posting plant.bak to "
                             L"127.0.0.1 failed: HTTP: Response returned with status code 404\n"
                             L"plant.sql did not reach the gateway.");
    EXPECT_TRUE(failed);
    EXPECT_EQ(file(plant_sql), ip_test::stand_in_script_crlf);

    test::restore_t<bool> sftp{opt::sftp_send.value, true};
    EXPECT_EQ(program_kit(), L"the plant backup did not reach the gateway. Posting plant.bak to 127.0.0.1 "
                             L"failed: HTTP: Response returned with status code 404");
    EXPECT_FALSE(failed);
}

} // namespace
