// The run options Program and Verify over every receiver class, and what a read-back
// accepts and refuses.
#include "receiver_bus_fixture.hpp"

#include "programming/reply_check.hpp"
#include "programming/reply_queue.hpp"
#include "receivers/receiver_programming.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <memory>

namespace rcvprog_verify {

using rcv_test::bus_helper_t;
using rcv_test::run_options;
using plant::vertex_handle_t;
using strings_t = std::vector<std::string>;
using kind_e = emu::tarn_receiver_settings_t::kind_e;

constexpr std::uint32_t rid = 0x60000001;
const std::wstring rid_text = L"60000001";

struct receivers_verify : ::testing::Test {
    rcv_test::layers_t layers;
    std::unique_ptr<rcv_test::plant_t> plant_ = std::make_unique<rcv_test::plant_t>();

    // A receiver of the model at 0x0105 below a unit of a Tarn block (in a new plant), its
    // "Call 2" linked to another unit.
    vertex_handle_t make(const std::wstring& key)
    {
        plant_ = std::make_unique<rcv_test::plant_t>();
        auto& p = *plant_;
        const auto block = p.block(30, 60);
        const auto units = p.pad(block, plant::tarnsubline_e);
        const auto flat = p.unit(L"Flat 1", 0x0101, units);
        const auto other = p.unit(L"Flat 2", 0x0102, units);
        const auto r = p.device(key, L"R", rid_text, 0x0105, p.pad(flat, plant::tarnreceiver_e));
        if (p.document.plant_.find_pad(r, plant::calls_e))
            p.link(r, plant::calls_e, other);
        return r;
    }
    plant::node_physical_t& node(vertex_handle_t v) { return plant_->node<plant::node_physical_t>(v); }
    doc::document_t* document() { return &plant_->document; }
    // Programs the receiver once with Program only into the emulated device, so that it holds
    // the record.
    void preload(bus_helper_t& helper, vertex_handle_t v)
    {
        helper.options = run_options(true, false);
        ASSERT_TRUE(node(v).program(helper, v));
    }
    static std::size_t selections(const bus_helper_t& helper)
    {
        return static_cast<std::size_t>(std::count_if(helper.sent.begin(), helper.sent.end(),
                                                      [](const test::bytes_t& b) { return !b.empty() && b[0] == 0xFE; }));
    }
};

// For each class, the four runs: what is written (records), read back (requests), and the
// answer against a device holding the record.
TEST_F(receivers_verify, program_and_verify_over_every_class)
{
    struct case_t {
        const wchar_t* key;
        kind_e kind;
        std::size_t words;   // words of a written record (0: the address only)
        bool reads_record;   // Verify asks for the record
    };
    const std::vector<case_t> cases{
        {L"yr301", kind_e::plain, 7, true},          {L"ebt300", kind_e::short_record, 6, true},
        {L"wr300", kind_e::plain, 7, false},         {L"jqa", kind_e::plain, 7, true},
        {L"yr310", kind_e::plain, 7, true},          {L"ulw", kind_e::plain, 7, true},
        {L"halvex_7_tarn", kind_e::plain, 7, true},  {L"vosk_wifi", kind_e::plain, 7, true},
        {L"ro300", kind_e::plain, 0, false},
    };
    for (const auto& c : cases) {
        const std::string name(c.key, c.key + std::wcslen(c.key));
        const auto v = make(c.key);
        for (const auto& [program, verify] : std::vector<std::pair<bool, bool>>{{true, true}, {true, false}, {false, true}, {false, false}}) {
            SCOPED_TRACE(name + (program ? " program" : "") + (verify ? " verify" : ""));
            bus_helper_t helper(document());
            helper.receiver(rid, 0x0105, c.kind);
            if (!program && verify)
                preload(helper, v);
            const auto written_before = helper.lines("tarn-record ").size();
            const auto moved_before = helper.lines("tarn-address ").size();
            helper.options = run_options(program, verify);
            EXPECT_TRUE(node(v).program(helper, v));
            const auto records = helper.lines("tarn-record ");
            if (!program && !verify) {
                EXPECT_TRUE(helper.sent.empty());
                continue;
            }
            if (c.words > 0) {
                EXPECT_EQ(records.size() - written_before, program ? 1u : 0u);
                if (program) {
                    EXPECT_EQ(static_cast<std::size_t>(std::count(records.back().begin(), records.back().end(), ' ')),
                              3 + c.words - 1);
                }
            } else {
                EXPECT_EQ(helper.lines("tarn-address ").size() - moved_before, program ? 1u : 0u);
            }
            EXPECT_EQ(helper.lines("tarn-request ").size(), verify && c.reads_record ? 1u : 0u);
        }
    }
}

TEST_F(receivers_verify, the_read_back_compares_address_calls_in_any_order_intercom_and_forward)
{
    struct case_t {
        const char* fault;
        std::vector<std::string> words;
        bool matches;
    };
    const std::vector<case_t> cases{
        {"none", {}, true},
        {"swap", {}, true},                         // words 1 and 2 crosswise
        {"word", {"5", "0x0033"}, true},            // the flags are not compared
        {"word", {"6", "0x0201"}, true},            // nor the latch address
        {"word", {"3", "0x0009"}, false},           // the intercom number is
        {"word", {"0", "0x0106"}, false},           // the address is
        {"word", {"4", "0x0101"}, false},           // the forward is
        {"word", {"1", "0x0000"}, false},           // a call missing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + (c.words.empty() ? "" : " " + c.words[0]));
        const auto v = make(L"yr310");
        bus_helper_t helper(document());
        helper.receiver(rid, 0x0105);
        bool good = false;
        std::vector<std::string_view> words{"tarn-receiver-fault", "0x60000001", c.fault};
        for (const auto& w : c.words)
            words.push_back(w);
        ASSERT_TRUE(emu::apply_tarn_receiver_command(words, helper.settings.tarn_receivers, good));
        ASSERT_TRUE(good);
        helper.options = run_options(true, true);
        EXPECT_EQ(node(v).program(helper, v), c.matches);
    }
}

TEST_F(receivers_verify, an_intercom_receiver_reads_back_on_the_open_device)
{
    const auto v = make(L"yr310");
    bus_helper_t helper(document());
    helper.receiver(rid, 0x0107); // reports another address than its record's
    helper.options = run_options(true, true);
    node(v).program(helper, v);
    EXPECT_EQ(selections(helper), 1u);
    const auto commands = helper.commands();
    ASSERT_EQ(commands.size(), 9u);
    EXPECT_EQ(commands[7], "FF 01 05 10 00"); // word 0, not the reported address
    EXPECT_EQ(commands[8], "FF 00 00 05 00");

    // Verify only: it opens the device itself and asks with the reported address.
    bus_helper_t verify(document());
    verify.receiver(rid, 0x0107);
    verify.options = run_options(false, true);
    node(v).program(verify, v);
    EXPECT_EQ(selections(verify), 1u);
    EXPECT_EQ(verify.commands(), (strings_t{"FF 01 07 10 00", "FF 00 00 05 00"}));
}

TEST_F(receivers_verify, an_address_checked_model_verifies_on_the_address_alone)
{
    const auto v = make(L"wr300");
    for (const auto& [reported, matches] : std::vector<std::pair<std::uint16_t, bool>>{{0x0105, true}, {0x0106, false}}) {
        bus_helper_t helper(document()); // an empty record in the device
        helper.receiver(rid, reported);
        helper.options = run_options(false, true);
        EXPECT_EQ(node(v).program(helper, v), matches);
        EXPECT_TRUE(helper.lines("tarn-request ").empty());
    }
}

TEST_F(receivers_verify, failures_of_the_device_reach_the_caller)
{
    const auto v = make(L"yr301");
    // No device answers the selection: "No reply" after the selection was sent twice.
    bus_helper_t absent(document());
    absent.options = run_options(true, true);
    EXPECT_THROW(node(v).program(absent, v), net::timeout_exception_t);
    EXPECT_EQ(selections(absent), 2u);
    // A device that does not answer the request.
    bus_helper_t silent(document());
    silent.receiver(rid, 0x0105);
    silent.settings.tarn_receivers[rid].fault = emu::tarn_receiver_settings_t::fault_e::silent;
    silent.options = run_options(true, true);
    EXPECT_THROW(node(v).program(silent, v), net::timeout_exception_t);
    // Replies that do not start with FF.
    bus_helper_t garbled(document());
    garbled.receiver(rid, 0x0105);
    garbled.settings.tarn_receivers[rid].fault = emu::tarn_receiver_settings_t::fault_e::bad_start;
    garbled.options = run_options(true, true);
    EXPECT_THROW(node(v).program(garbled, v), net::value_mismatch_exception_t);
}

} // namespace rcvprog_verify
