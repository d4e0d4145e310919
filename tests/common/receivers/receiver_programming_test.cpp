// The receivers' programming against the emulated Tarn bus: the bytes each class sends, the
// run options, the read-back and its failures.
#include "receiver_bus_fixture.hpp"

#include "core/commands.hpp"
#include "programming/reply_check.hpp"
#include "programming/reply_queue.hpp"
#include "receivers/receiver_programming.hpp"
#include "support/keyed_type.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cwchar>

namespace rcvprog_program {

using rcv_test::bus_helper_t;
using rcv_test::run_options;
using plant::vertex_handle_t;
using strings_t = std::vector<std::string>;

constexpr wchar_t server_sip_key[] = L"server_sip";
constexpr std::uint32_t id1 = 0x60000001;
const std::wstring id1_text = L"60000001";
constexpr std::uint32_t id2 = 0x60000002;
const std::wstring id2_text = L"60000002";

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The five-byte packets of the log that are not followed by a pause of 180 ms (the opening's
// stop broadcast and selection excepted).
strings_t unpaced(const bus_helper_t& helper)
{
    strings_t out;
    const auto& log = helper.log;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const auto at = log[i].find(" send ");
        if (at == std::string::npos)
            continue;
        const std::string bytes = log[i].substr(at + 6);
        const bool opening = bytes.rfind("fe", 0) == 0 ||
                             (bytes == "ff 00 00 05 00" && i + 1 < log.size() && log[i + 1].find(" send fe") != std::string::npos);
        if (!opening && bytes.size() == 14 && (i + 1 >= log.size() || log[i + 1].find(" wait 180") == std::string::npos))
            out.push_back(bytes);
    }
    return out;
}

struct receivers_programming : ::testing::Test {
    rcv_test::layers_t layers;
};

// ---- golden bytes ------------------------------------------------------------------------------

TEST_F(receivers_programming, a_callprog_receiver_writes_its_record_after_50_ms)
{
    rcv_test::plant_t p;
    const auto block = p.block(30, 60);
    const auto units = p.pad(block, plant::tarnsubline_e);
    const auto flat1 = p.unit(L"Flat 1", 0x0101, units);
    const auto flat2 = p.unit(L"Flat 2", 0x0102, units);
    const auto r = p.device(L"yr301", L"R", id1_text, 0x0105, p.pad(flat1, plant::tarnreceiver_e));
    p.link(r, plant::calls_e, flat1);
    p.link(r, plant::callprog_e, flat2);
    bus_helper_t helper(&p.document);
    helper.receiver(id1, 0x0105);
    helper.options = run_options(true, false);

    EXPECT_TRUE(p.node<plant::node_receiver_callprog_t>(r).program(helper, r));
    EXPECT_EQ(helper.commands(), (strings_t{"FF 01 05 1A 00", "FF 01 01 1A 01", "FF 00 00 1A 02", "FF 00 00 1A 03",
                                            "FF 01 02 1A 04", "FF 00 00 1A 05", "FF 00 00 1A 06", "FF 00 00 05 00"}));
    EXPECT_EQ(helper.lines("tarn-record "),
              strings_t{"tarn-record 0x60000001 26 0105 0101 0000 0000 0102 0000 0000"});
    EXPECT_TRUE(unpaced(helper).empty()) << unpaced(helper).front();
    // 50 ms, then the opening (stop broadcast and selection).
    ASSERT_GE(helper.log.size(), 3u);
    EXPECT_NE(helper.log[0].find("wait 50"), std::string::npos);
    EXPECT_NE(helper.log[1].find("send ff 00 00 05 00"), std::string::npos);
    EXPECT_NE(helper.log[2].find("send fe 60 00 00 01"), std::string::npos);
}

TEST_F(receivers_programming, read_back_takes_words_by_index_and_checks_the_first_byte)
{
    rcv_test::plant_t p;
    // On an open device: the request with the given address, then 7 replies of 4096 ms each.
    test::fake_helper_t helper(&p.document);
    for (const auto& reply : std::vector<test::bytes_t>{{0xFF, 0x01, 0x05, 0x00, 0x00},
                                                         {0xFF, 0x00, 0x03, 0x00, 0x03},
                                                         {0xFF, 0x12, 0x34, 0x00, 0x09}, // no such word
                                                         {0xFF, 0x01, 0x01, 0x00, 0x01},
                                                         {0xFF, 0x00, 0x0C, 0x00, 0x05},
                                                         {0xFF, 0x02, 0x01, 0x00, 0x06},
                                                         {0xFF, 0x00, 0x00, 0x00, 0x02}})
        helper.push_reply(reply);
    const plant::call_record_t read = plant::read_call_record(helper, L"60000001", 16, true, 0x0105, true);
    EXPECT_EQ(read, (plant::call_record_t{0x0105, 0x0101, 0x0000, 0x0003, 0x0000, 0x000C, 0x0201}));
    ASSERT_EQ(helper.sent.size(), 2u);
    EXPECT_EQ(test::hex_of(helper.sent[0]), "ff 01 05 10 00");
    EXPECT_EQ(test::hex_of(helper.sent[1]), "ff 00 00 05 00");
    int replies = 0;
    for (const auto& entry : helper.log)
        if (entry.find(" reply ") != std::string::npos) {
            ++replies;
            EXPECT_NE(entry.find("reply 4096 got"), std::string::npos) << entry;
        }
    EXPECT_EQ(replies, 7);
    // 500 ms after the replies and 500 ms after the close.
    const auto& log = helper.log;
    EXPECT_NE(log[log.size() - 4].find("wait 500"), std::string::npos) << log[log.size() - 4];
    EXPECT_NE(log.back().find("wait 500"), std::string::npos);

    test::fake_helper_t bad(&p.document);
    bad.push_reply({0x00, 0x01, 0x05, 0x00, 0x00});
    EXPECT_THROW(plant::read_call_record(bad, L"60000001", 16, true, 0x0105, false), net::value_mismatch_exception_t);
    test::fake_helper_t short_of_replies(&p.document);
    for (int i = 0; i < 6; ++i)
        short_of_replies.push_reply({0xFF, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(i)});
    EXPECT_NO_THROW(plant::read_call_record_short(short_of_replies, L"60000001", 16, true, 0x0105, false));
    for (int i = 0; i < 6; ++i)
        short_of_replies.push_reply({0xFF, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(i)});
    EXPECT_THROW(plant::read_call_record(short_of_replies, L"60000001", 16, true, 0x0105, false),
                 net::timeout_exception_t);
}

// The latch models' flags and latch address, outside and inside a Plim document.
TEST_F(receivers_programming, a_latch_model_sends_its_latch_outside_plim_documents_only)
{
    for (const bool plim : {false, true}) {
        SCOPED_TRACE(plim ? "Plim document" : "Tarn document");
        rcv_test::plant_t p(plim);
        const auto block = p.block(30, 60);
        const auto r = p.device(L"vosk", L"V", id1_text, 0x0105, p.pad(block, plant::tarnreceiver_e));
        auto& node = p.node<plant::node_receiver_intercom_t>(r);
        node.intercom_ = 2;
        node.latch_enabled_ = true;
        node.address_latch_ = 0x0201;
        node.party_mode_ = false;
        bus_helper_t helper(&p.document);
        helper.receiver(id1, 0x0105);
        helper.options = run_options(true, false);
        EXPECT_TRUE(node.program(helper, r));
        const strings_t tail = plim ? strings_t{"FF 00 08 11 05", "FF 00 00 11 06"}
                                    : strings_t{"FF 00 0C 11 05", "FF 02 01 11 06"};
        strings_t expected{"FF 01 05 11 00", "FF 00 00 11 01", "FF 00 00 11 02", "FF 00 03 11 03", "FF 00 00 11 04"};
        expected.insert(expected.end(), tail.begin(), tail.end());
        expected.push_back("FF 00 00 05 00");
        EXPECT_EQ(helper.commands(), expected);
        // The door opener on: bit 3 clear.
        node.party_mode_ = true;
        bus_helper_t again(&p.document);
        again.receiver(id1, 0x0105);
        again.options = run_options(true, false);
        node.program(again, r);
        EXPECT_EQ(again.commands().at(5), plim ? "FF 00 00 11 05" : "FF 00 04 11 05");
    }
}

TEST_F(receivers_programming, flags_of_the_other_models)
{
    rcv_test::plant_t p;
    const auto block = p.block(30, 60);
    const auto pad = p.pad(block, plant::tarnreceiver_e);
    // Not a latch model: its latch and door-opener fields are not sent.
    const auto plain = p.device(L"yr301", L"Y", id1_text, 0x0105, pad);
    auto& yr = p.node<plant::node_receiver_callprog_t>(plain);
    yr.latch_enabled_ = true;
    yr.address_latch_ = 0x0201;
    bus_helper_t helper(&p.document);
    helper.receiver(id1, 0x0105);
    yr.program(helper, plain);
    EXPECT_EQ(helper.commands().at(5), "FF 00 00 1A 05");
    EXPECT_EQ(helper.commands().at(6), "FF 00 00 1A 06");

    // A Halvex master with intercom 0 in a plant with a porter station: word 3 = 1, word 5 =
    // porter | master.
    const auto halvex = p.device(L"halvex_7_tarn", L"H", id2_text, 0x0106, pad);
    auto& h = p.node<plant::node_receiver_halvex_fenn_t>(halvex);
    h.master_ = 1;
    h.intercom_ = 0;
    bus_helper_t without_porter(&p.document);
    without_porter.receiver(id2, 0x0106);
    h.program(without_porter, halvex);
    EXPECT_EQ(without_porter.commands().at(5), "FF 00 02 11 05");
    p.device(L"porter-tarn", L"Porter", L"", 0x0110, p.pad(block, plant::porters_tarn_e));
    bus_helper_t with_porter(&p.document);
    with_porter.receiver(id2, 0x0106);
    h.program(with_porter, halvex);
    EXPECT_EQ(with_porter.commands().at(3), "FF 00 01 11 03");
    EXPECT_EQ(with_porter.commands().at(5), "FF 00 03 11 05");
}

// A receiver whose address has bits above 0xFFF forwards by its own code in a plant without
// call server, and not at all with one.
TEST_F(receivers_programming, the_forward_of_a_high_address_depends_on_the_call_server)
{
    struct case_t {
        const wchar_t* key;
        const char* command;
    };
    for (const case_t c : {case_t{L"yr301", "1A"}, case_t{L"yr310", "11"}}) {
        for (const std::uint32_t own : {0x023456u, 0x003456u})
        for (const bool server : {false, true}) {
            SCOPED_TRACE(std::string(c.command) + (server ? " with server" : " serverless") + " at " + std::to_string(own));
            rcv_test::plant_t p;
            const auto block = p.block(30, 60);
            const auto pad = p.pad(block, plant::tarnreceiver_e);
            const auto target = p.unit(L"Flat", 0x0101, p.pad(block, plant::tarnsubline_e));
            const auto r = p.device(c.key, L"R", id1_text, own, pad);
            p.link(r, plant::callprog_e, target);
            if (server) {
                auto sip = boost::make_shared<plant::node_named_t>(L"Server", test::keyed_type<server_sip_key>());
                const auto s = p.document.plant_.add_vertex(sip);
                p.attach(p.root_pad, s);
            }
            bus_helper_t helper(&p.document);
            helper.receiver(id1, 0x3456);
            dynamic_cast<plant::node_physical_t&>(p.document.plant_.data(r)).program(helper, r);
            const auto commands = helper.commands();
            ASSERT_GE(commands.size(), 5u);
            EXPECT_EQ(commands[0], std::string("FF 34 56 ") + c.command + " 00");
            EXPECT_EQ(commands[4], (server ? std::string("FF 00 00 ") : std::string("FF CA 56 ")) + c.command + " 04");
        }
    }
}

TEST_F(receivers_programming, factory_default_writes_the_reset_record_or_the_address)
{
    struct case_t {
        const wchar_t* key;
        strings_t commands;
    };
    const std::vector<case_t> cases{
        {L"yr301", {"FF FF FF 1A 00", "FF FF FF 1A 01", "FF FF FF 1A 02", "FF 00 01 1A 03", "FF FF FF 1A 04",
                    "FF 00 00 1A 05", "FF 00 00 1A 06", "FF 00 00 05 00"}},
        {L"jqa", {"FF FF FF 1A 00", "FF FF FF 1A 01", "FF FF FF 1A 02", "FF 00 01 1A 03", "FF FF FF 1A 04",
                  "FF 00 00 1A 05", "FF 00 00 1A 06", "FF 00 00 05 00"}},
        {L"drassa", {"FF FF FF 11 00", "FF FF FF 11 01", "FF FF FF 11 02", "FF 00 01 11 03", "FF FF FF 11 04",
                     "FF 00 00 11 05", "FF 00 00 11 06", "FF 00 00 05 00"}},
        {L"halvex_7_tarn", {"FF FF FF 11 00", "FF FF FF 11 01", "FF FF FF 11 02", "FF 00 01 11 03",
                            "FF FF FF 11 04", "FF 00 00 11 05", "FF 00 00 11 06", "FF 00 00 05 00"}},
        {L"ro300", {"FF 01 07 04 00", "FF 01 05 06 00", "FF 00 00 05 00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key, c.key + std::wcslen(c.key)));
        rcv_test::plant_t p;
        const auto r = p.device(c.key, L"R", id1_text, 0x0105, p.pad(p.block(30, 60), plant::tarnreceiver_e));
        bus_helper_t helper(&p.document);
        helper.receiver(id1, 0x0107);
        EXPECT_TRUE(dynamic_cast<plant::node_physical_t&>(p.document.plant_.data(r)).run_session_sequence(helper));
        EXPECT_EQ(helper.commands(), c.commands);
        EXPECT_TRUE(unpaced(helper).empty());
    }
}

TEST_F(receivers_programming, an_address_only_receiver_moves_the_device_to_its_address)
{
    rcv_test::plant_t p;
    const auto r = p.device(L"ro300", L"RO", id1_text, 0x0105, p.pad(p.block(30, 60), plant::tarnreceiver_e));
    auto& node = p.node<plant::node_receiver_simple_t>(r);
    bus_helper_t helper(&p.document);
    helper.receiver(id1, 0x0107);
    helper.options = run_options(true, true);
    EXPECT_TRUE(node.program(helper, r));
    EXPECT_EQ(helper.commands(), (strings_t{"FF 01 07 04 00", "FF 01 05 06 00", "FF 00 00 05 00", "FF 00 00 05 00"}));
    EXPECT_EQ(helper.lines("tarn-address "), strings_t{"tarn-address 0x60000001 0107 0105"});
    // A device elsewhere fails the check and is not moved by a verify-only run.
    bus_helper_t other(&p.document);
    other.receiver(id1, 0x0108);
    other.options = run_options(false, true);
    EXPECT_FALSE(node.program(other, r));
    EXPECT_EQ(other.commands(), strings_t{"FF 00 00 05 00"});
}

TEST_F(receivers_programming, the_oqf_wze_device_takes_address_times_and_door_time)
{
    for (const bool in_block : {true, false}) {
        rcv_test::plant_t p;
        const auto parent = in_block ? p.pad(p.block(45, 90), plant::tarnreceiver_e) : p.root_pad;
        const auto v = p.device(L"oqf-wze", L"O", id1_text, 0x0301, parent);
        bus_helper_t helper(&p.document);
        helper.receiver(id1, 0x0301);
        helper.options = run_options(true, true);
        EXPECT_TRUE(p.node<plant::node_oqf_wze_t>(v).program(helper, v));
        EXPECT_EQ(helper.commands(), (strings_t{"FF 03 01 7F 0B", in_block ? "FF 2D 5A 7F 09" : "FF 0F 3C 7F 09",
                                                "FF 00 02 7F 08", "FF 00 00 05 00"}));
        EXPECT_TRUE(unpaced(helper).empty());
        // A run without Program writes nothing to it.
        bus_helper_t verify_only(&p.document);
        verify_only.options = run_options(false, true);
        EXPECT_TRUE(p.node<plant::node_oqf_wze_t>(v).program(verify_only, v));
        EXPECT_TRUE(verify_only.sent.empty());
    }
}

TEST_F(receivers_programming, a_block_goes_as_announce_and_words_of_three_bytes)
{
    rcv_test::plant_t p;
    bus_helper_t helper(&p.document);
    helper.receiver(id1, 0x0105);
    plant::open_receiver(helper, id1_text);
    net::packet_t block;
    block.append_bytes(std::string_view("\x31\x09\x41\x42\x43\x44\x0A", 7));
    net::send_tarn_block(helper, block, false, 6000);
    plant::send_receiver_close(helper);
    EXPECT_EQ(helper.commands(), (strings_t{"FF 00 07 7F 39", "FF 00 00 05 00"}));
    EXPECT_EQ(helper.lines("tarn 0x"), (strings_t{"tarn 0x60000001 31 09 7D 41", "tarn 0x60000001 42 43 7D 44",
                                                  "tarn 0x60000001 0A 00 7D 00"}));
    EXPECT_EQ(helper.lines("tarn-data "), strings_t{"tarn-data 0x60000001 31 09 41 42 43 44 0A"});
    // The announce is followed by 180 ms and the pause; the job by the pause.
    std::size_t announce = 0;
    for (std::size_t i = 0; i < helper.log.size(); ++i)
        if (helper.log[i].find("send ff 00 07 7f 39") != std::string::npos)
            announce = i;
    ASSERT_GT(announce, 0u);
    EXPECT_NE(helper.log[announce + 1].find("wait 180"), std::string::npos);
    EXPECT_NE(helper.log[announce + 2].find("wait 6000"), std::string::npos);
    EXPECT_NE(helper.log[helper.log.size() - 3].find("wait 6000"), std::string::npos);
}

TEST_F(receivers_programming, a_labels_receiver_sends_the_names_block_when_asked)
{
    rcv_test::plant_t p;
    const auto block = p.block(30, 60);
    const auto flat = p.unit(L"Flat 1", 0x0101, p.pad(block, plant::tarnsubline_e));
    const auto r = p.device(L"ulw", L"Labels", id1_text, 0x0105, p.pad(flat, plant::tarnreceiver_e));
    auto& node = p.node<plant::node_receiver_interc_labels_t>(r);
    node.send_names_ = true;
    bus_helper_t helper(&p.document);
    helper.receiver(id1, 0x0105);
    helper.options = run_options(true, false);
    EXPECT_TRUE(node.program(helper, r));
    const auto commands = helper.commands();
    ASSERT_EQ(commands.size(), 9u);
    EXPECT_EQ(commands[7], "FF 00 09 7F 39");
    EXPECT_EQ(commands[8], "FF 00 00 05 00");
    EXPECT_EQ(helper.lines("tarn-data "), strings_t{"tarn-data 0x60000001 31 09 46 6C 61 74 20 31 0A"});
    EXPECT_EQ(helper.lines("tarn 0x").at(0), "tarn 0x60000001 31 09 7D 46");
    EXPECT_NE(helper.log.back().find("wait 500"), std::string::npos);

    // Without the flag nothing follows the record, and the device stays open.
    node.send_names_ = false;
    bus_helper_t quiet(&p.document);
    quiet.receiver(id1, 0x0105);
    quiet.options = run_options(true, false);
    EXPECT_TRUE(node.program(quiet, r));
    EXPECT_EQ(quiet.commands().size(), 7u);
    EXPECT_EQ(upper(test::hex_of(quiet.sent.back())), "FF 00 00 11 06");

    // A run without Program sends no names block.
    node.send_names_ = true;
    bus_helper_t verify_only(&p.document);
    verify_only.receiver(id1, 0x0105);
    verify_only.options = run_options(false, false);
    EXPECT_TRUE(node.program(verify_only, r));
    EXPECT_TRUE(verify_only.sent.empty());
}

TEST_F(receivers_programming, the_switchboard_takes_its_address_times_and_compressed_users)
{
    rcv_test::plant_t p;
    const auto block = p.block(30, 60);
    const auto units = p.pad(block, plant::tarnsubline_e);
    p.unit(L"A", 5, units);
    p.unit(L"B", 6, units);
    const auto porter = p.device(L"porter-tarn", L"Porter", L"", 0x0111, p.pad(block, plant::porters_tarn_e));
    const auto sb = p.device(L"drassa-sb", L"SB", id1_text, 0x0110, p.pad(porter, plant::porter_tarn_e));
    bus_helper_t helper(&p.document);
    helper.receiver(id1, 0x0110, emu::tarn_receiver_settings_t::kind_e::switchboard);
    helper.options = run_options(true, false);
    EXPECT_TRUE(p.node<plant::node_drassa_sb_t>(sb).program(helper, sb));
    const auto commands = helper.commands();
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0], "FF 01 10 11 00");
    EXPECT_EQ(commands[1], "FF 1E 3C 7F 09");
    EXPECT_EQ(commands[2].substr(0, 3), "FF ");
    EXPECT_EQ(commands[2].substr(9), "7F 39");
    EXPECT_EQ(commands[3], "FF 00 00 05 00");
    EXPECT_EQ(helper.lines("tarn-data "),
              strings_t{"tarn-data 0x60000001 6D 73 62 0A 0F 6E 10 0A 41 09 35 0A 42 0A 50 6F 72 74 65 72 09 31 31 31 0A"});
    EXPECT_FALSE(helper.lines("tarn-job ").empty());
    // Every run that does not program leaves it alone.
    bus_helper_t verify_only(&p.document);
    verify_only.options = run_options(false, true);
    EXPECT_TRUE(p.node<plant::node_drassa_sb_t>(sb).program(verify_only, sb));
    EXPECT_TRUE(verify_only.sent.empty());
}

TEST_F(receivers_programming, a_distributor_takes_its_units_and_intercom_numbers_sorted_once)
{
    rcv_test::plant_t p;
    const auto nuvel = p.device(L"nuvelmulti", L"N", id1_text, 0x0100, p.root_pad);
    const auto lines = p.pad(nuvel, plant::tarnsubline_e);
    const auto flat = p.unit(L"Flat", 0x0104, lines);
    const auto a = p.device(L"yr310", L"A", L"61000001", 0x0106, p.pad(flat, plant::tarnreceiver_e));
    const auto b = p.device(L"yr310", L"B", L"61000002", 0x0105, lines);
    const auto c = p.device(L"yr310", L"C", L"61000003", 0x0105, lines); // same address as B
    p.node<plant::node_receiver_intercom_t>(a).intercom_ = 2;
    p.node<plant::node_receiver_intercom_t>(b).intercom_ = 0;
    p.node<plant::node_receiver_intercom_t>(c).intercom_ = 0;
    // Neither a Halvex nor a Vosk Wi-Fi receiver is an intercom unit of the distributor.
    p.device(L"halvex_7_tarn", L"H", L"61000004", 0x0107, lines);
    p.device(L"vosk_wifi", L"W", L"61000005", 0x0108, lines);
    bus_helper_t helper(&p.document);
    helper.receiver(id1, 0x0100);
    helper.options = run_options(true, true);
    EXPECT_TRUE(p.node<plant::node_nuvel_t>(nuvel).program(helper, nuvel));
    EXPECT_EQ(helper.commands(), (strings_t{"FF 01 04 18 00", "FF 01 05 18 00", "FF 01 06 18 00", "FF 00 01 18 01",
                                            "FF 00 03 18 01", "FF 00 00 05 00"}));
    bus_helper_t list(&p.document);
    list.receiver(id1, 0x0100);
    plant::open_receiver(list, id1_text);
    plant::node_nuvel_t::send_address_list(list, {0x0123, 0x4567}, 1);
    EXPECT_EQ(list.commands(), (strings_t{"FF 01 23 18 01", "FF 45 67 18 01"}));
    // An empty distributor is still opened and closed; a run without Program sends nothing.
    const auto empty = p.device(L"nuvelmono", L"E", L"61000009", 0x0120, p.root_pad);
    bus_helper_t bare(&p.document);
    bare.receiver(0x61000009, 0x0120);
    EXPECT_TRUE(p.node<plant::node_nuvel_t>(empty).program(bare, empty));
    EXPECT_EQ(bare.commands(), strings_t{"FF 00 00 05 00"});
    bus_helper_t verify_only(&p.document);
    verify_only.options = run_options(false, true);
    EXPECT_TRUE(p.node<plant::node_nuvel_t>(nuvel).program(verify_only, nuvel));
    EXPECT_TRUE(verify_only.sent.empty());
}

// The announce holds 16 bits: a larger block, 65536 bytes already, is refused before anything
// goes out, and the switchboard's compressed list is checked before the device is opened.
TEST_F(receivers_programming, blocks_beyond_16_bits_are_refused_before_sending)
{
    rcv_test::plant_t p;
    for (const std::size_t size : {std::size_t{0x10000}, std::size_t{70000}}) {
        bus_helper_t helper(&p.document);
        net::packet_t big;
        big.append_bytes(std::string(size, 'x'));
        const std::string text = "Switchboard data too large (" + std::to_string(size) + " bytes)";
        try {
            net::send_tarn_block(helper, big, false, 0);
            ADD_FAILURE() << "a block of " << size << " bytes was sent";
        } catch (const doc::document_exception_simple_t& error) {
            EXPECT_EQ(error.what(), text);
        }
        EXPECT_TRUE(helper.sent.empty()) << size;
    }

    // Users with names that do not compress: well over 64 KiB of bzip2 output.
    const auto block = p.block(30, 60);
    const auto units = p.pad(block, plant::tarnsubline_e);
    std::uint32_t seed = 12345;
    for (std::uint32_t i = 0; i < 4000; ++i) {
        std::wstring name;
        for (int c = 0; c < 40; ++c) {
            seed = seed * 1103515245u + 12345u;
            name += static_cast<wchar_t>(L'!' + (seed >> 16) % 90);
        }
        p.unit(name, 0x10000 + i * 2, units);
    }
    const auto sb = p.device(L"drassa-sb", L"SB", id1_text, 0x0110, p.pad(block, plant::tarnreceiver_e));
    bus_helper_t switchboard(&p.document);
    switchboard.receiver(id1, 0x0110, emu::tarn_receiver_settings_t::kind_e::switchboard);
    try {
        p.node<plant::node_drassa_sb_t>(sb).program(switchboard, sb);
        ADD_FAILURE() << "the list was sent";
    } catch (const doc::document_exception_simple_t& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Switchboard data too large (", 0), 0u) << error.what();
    }
    EXPECT_TRUE(switchboard.sent.empty());
}

} // namespace rcvprog_program
