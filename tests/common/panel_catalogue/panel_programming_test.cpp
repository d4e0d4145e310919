// The Plim panel's programming and read-back, the panel utilities they use and the digest
// feed of the programming stack: first against the scripted fake helper, then against the
// device emulator over a real link.
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "panels/panel_utils.hpp"

#include "base/msg_box.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "emulator_core.hpp"
#include "link/packet_sink.hpp"
#include "link/protocol.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_tracer.hpp"
#include "link/session_stack.hpp"
#include "programming/emulated_run.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"
#include "programming/programming_helper_imp.hpp"
#include "programming/recorder.hpp"
#include "shell/md5.hpp"
#include "support/restore.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

using test::bytes_t;
using record_t = net::panel_list_record_t;

} // namespace

namespace net {
// Readable records in failure messages.
void PrintTo(const panel_list_record_t& record, std::ostream* out)
{
    *out << "{" << record.value << ", " << record.extra << "}";
}
} // namespace net

namespace {

// ---- fixtures ------------------------------------------------------------------------------

// A Plim panel type reporting a product code.
class panel_programming_type_t : public doc::device_type_info_t {
public:
    explicit panel_programming_type_t(int code) : code_(code) {}
    std::wstring get_type_key() const override { return L"plate_plim_a"; }
    int get_product_code() const override { return code_; }

private:
    int code_;
};

// A document that offers the Ossel block or not.
class panel_programming_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t ossel[] = {{L"block_ossel", 0, false}, {nullptr, 0, false}};
        static const doc::device_type_ref_t plim[] = {{L"block_plim", 0, false}, {nullptr, 0, false}};
        return offers_ossel_ ? ossel : plim;
    }
    bool offers_ossel_ = false;
};

// A Plim panel whose value and check steps note what they are given.
class panel_programming_plim_t : public plant::node_plate_plim_t {
public:
    using node_plate_plim_t::node_plate_plim_t;
    void write_programming_values(net::programming_helper_t&, plant::vertex_handle_t, net::prog_pool_t& pool,
                                  std::uint32_t osd) override
    {
        osd_given.push_back(osd);
        pool.push_back(net::make_prog_value_u8(90, static_cast<std::uint8_t>(osd)));
        pool.push_back(net::make_prog_value_u16(6, static_cast<std::uint16_t>(door_open_time_)));
    }
    void check_unsupported_settings(net::programming_helper_t&, plant::vertex_handle_t, net::prog_pool_t& pool) override
    {
        checked_values = pool.values_.size();
    }
    std::vector<std::uint32_t> osd_given;
    std::size_t checked_values = 0;
};

// The fake helper, keeping the calls handed to the GUI thread until the test runs them.
class panel_programming_helper_t : public test::fake_helper_t {
public:
    using fake_helper_t::fake_helper_t;
    void post_to_gui(std::function<void()> call) override { posted.push_back(std::move(call)); }
    void run_posted()
    {
        auto calls = std::move(posted);
        posted.clear();
        for (auto& call : calls)
            call();
    }
    std::vector<std::function<void()>> posted;
};

struct panel_programming_fixture : ::testing::Test {
    explicit panel_programming_fixture(int code = 5) : type(code), previous_sender(net::install_prog_pool_sender())
    {
        auto node = boost::make_shared<panel_programming_plim_t>(L"Door 1", &type, L"00A1B2");
        panel_node = node.get();
        panel = document.plant_.add_vertex(node);
    }
    ~panel_programming_fixture() override { net::set_prog_pool_sender(previous_sender); }

    panel_programming_type_t type;
    net::prog_pool_sender_t* previous_sender;
    panel_programming_document_t document;
    panel_programming_plim_t* panel_node = nullptr;
    plant::vertex_handle_t panel = nullptr;
    // An on-screen-display text compiler, so that a run with the panel's own display ends
    // without the warning that its text was left out.
    test::restore_t<decltype(plant::catalogue_services().make_osd_text_image)> osd_compiler{
        plant::catalogue_services().make_osd_text_image, [](std::vector<std::uint8_t>&, const std::wstring&) {}};
};

// Replies in the pool's item form.
bytes_t door_time_reply(std::uint8_t low, std::uint8_t high) { return {0x06, 0x80, 0x02, low, high}; }
const bytes_t list_started{0x10, 0xC0, 0x00};
const bytes_t refused{0x01, 0x00, 0x00};
const bytes_t first_record{0x10, 0x80, 0x06, 0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB};
const bytes_t second_record{0x10, 0x80, 0x06, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00};

// ---- value builders and the trace line ----------------------------------------------------

TEST(panel_values, five_bytes_keep_their_order)
{
    const net::bytes5_t bytes{0x01, 0x08, 0x00, 0x0C, 0x1E};
    const net::prog_value_t value = net::make_prog_value_5bytes(0x1234, bytes);
    EXPECT_EQ(value.id(), 0x1234);
    EXPECT_EQ(bytes_t(value.begin(), value.end()), (bytes_t{0x01, 0x08, 0x00, 0x0C, 0x1E}));

    net::packet_t packet;
    packet << net::u8_t(0xAA);
    net::packet_t& same = net::packet_put_bytes5(packet, bytes);
    EXPECT_EQ(&same, &packet);
    EXPECT_EQ(test::bytes_of(packet), (bytes_t{0xAA, 0x01, 0x08, 0x00, 0x0C, 0x1E}));
}

TEST(panel_values, orderings)
{
    const plant::natural_text_less_t less;
    EXPECT_TRUE(less(std::wstring(L"panel 2"), std::wstring(L"Panel 10")));
    EXPECT_FALSE(less(std::wstring(L"Panel 10"), std::wstring(L"panel 2")));
    EXPECT_TRUE(less(L"a9", L"A10"));
    EXPECT_TRUE(less(nullptr, L"a"));
    const std::wstring two = L"x2", ten = L"X10";
    EXPECT_TRUE(less(&two, &ten));

    using entry_t = plant::short_code_t;
    const entry_t named_b{entry_t::name_e, 1, L"b", L""}, named_a{entry_t::name_e, 9, L"a", L""};
    const entry_t named_a2{entry_t::name_e, 3, L"a", L""}, plain_a{entry_t::address_e, 2, L"a", L""};
    EXPECT_TRUE(plant::short_code_name_less(entry_t{0, 5, L"item 2", L""}, entry_t{0, 1, L"Item 10", L""}));
    EXPECT_TRUE(plant::short_code_named_less(named_a, named_b)) << "names decide";
    EXPECT_TRUE(plant::short_code_named_less(named_a2, named_a)) << "equal names: the address";
    EXPECT_TRUE(plant::short_code_named_less(named_b, plain_a)) << "one without a name: the address";
    EXPECT_TRUE(plant::short_code_named_less(entry_t{entry_t::name_e, 5, L"B", L""}, entry_t{entry_t::name_e, 1, L"a", L""}))
        << "names compared exactly: capitals first";

    EXPECT_TRUE(plant::is_path_separator(L'/'));
    EXPECT_FALSE(plant::is_path_separator(L'\\'));
}

// ---- the list read --------------------------------------------------------------------------

struct list_case_t {
    const char* name;
    std::vector<std::optional<bytes_t>> script;
    std::optional<bytes_t> otherwise;
    std::size_t max_count;
    bool result;
    std::vector<record_t> records;
    std::size_t requests;
};

class panel_list_read : public ::testing::TestWithParam<list_case_t> {};

TEST_P(panel_list_read, start_then_one_record_a_request)
{
    const auto& c = GetParam();
    test::fake_helper_t helper;
    for (const auto& reply : c.script) {
        if (reply)
            helper.reply_next(*reply);
        else
            helper.silence_next();
    }
    helper.otherwise = c.otherwise;
    net::prog_pool_step_t step(helper);
    std::vector<record_t> records{{7, 7}}; // what was in the list before stays
    EXPECT_EQ(net::read_panel_list(step, records, c.max_count), c.result);
    std::vector<record_t> expected{{7, 7}};
    expected.insert(expected.end(), c.records.begin(), c.records.end());
    EXPECT_EQ(records, expected);
    ASSERT_EQ(helper.sent.size(), c.requests);
    EXPECT_EQ(helper.sent.front(), (bytes_t{0x10, 0xC0, 0x00}));
    for (std::size_t i = 1; i < helper.sent.size(); ++i)
        EXPECT_EQ(helper.sent[i], (bytes_t{0x10, 0x80, 0x00})) << i;
}

INSTANTIATE_TEST_SUITE_P(
    table, panel_list_read,
    ::testing::Values(
        list_case_t{"two_records_then_silence", {list_started, first_record, second_record}, std::nullopt, 40, true,
                    {{0x12345678, 0xABCD}, {1, 2}}, 4},
        list_case_t{"start_accepted_no_record", {list_started}, std::nullopt, 40, true, {}, 2},
        list_case_t{"start_refused", {refused}, first_record, 40, false, {}, 1},
        list_case_t{"start_answered_with_data", {bytes_t{0x10, 0xC0, 0x01, 0x05}}, first_record, 40, false, {}, 1},
        list_case_t{"start_unanswered", {std::nullopt}, first_record, 40, false, {}, 1},
        list_case_t{"a_refused_record_ends_the_list", {list_started, first_record, refused}, first_record, 40, true,
                    {{0x12345678, 0xABCD}}, 3},
        list_case_t{"at_most_the_maximum", {list_started}, second_record, 3, true, {{1, 2}, {1, 2}, {1, 2}}, 4},
        list_case_t{"a_wrong_reply_ends_the_list_keeping_the_records",
                    {list_started, first_record, bytes_t{0x11, 0x80, 0x00}}, first_record, 40, true,
                    {{0x12345678, 0xABCD}}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the Plim panel's programming -----------------------------------------------------------

struct osd_case_t {
    int product_code;
    bool offers_ossel;
    std::uint32_t expected;
};

TEST_F(panel_programming_fixture, program_sends_the_pool_once_with_the_osd_flag_of_the_model_and_plant)
{
    const osd_case_t cases[] = {{5, false, 1}, {5, true, 0}, {1, false, 1}, {20, false, 1}, {10, true, 0}, {7, false, 0}};
    for (const auto& c : cases) {
        panel_programming_type_t model(c.product_code);
        panel_programming_plim_t node(L"Door", &model, L"00A1B2");
        node.osd_enabled_ = 1;
        node.door_open_time_ = 7;
        document.offers_ossel_ = c.offers_ossel;
        panel_programming_helper_t helper(&document);
        helper.otherwise = bytes_t{};
        EXPECT_TRUE(node.program(helper, panel));
        EXPECT_EQ(node.osd_given, std::vector<std::uint32_t>{c.expected}) << c.product_code << " " << c.offers_ossel;
        ASSERT_EQ(helper.sent.size(), 1u) << "one packet, sent once";
        EXPECT_EQ(helper.sent[0], (bytes_t{0x5A, 0x00, 0x01, static_cast<std::uint8_t>(c.expected), 0x06, 0x00, 0x02, 0x07, 0x00}));
        EXPECT_EQ(node.checked_values, 2u) << "checked after the send, with the pool";
        ASSERT_FALSE(helper.statuses.empty());
        EXPECT_NE(helper.statuses.back().find(L"Door"), std::wstring::npos) << "the progress names the panel";
    }
}

TEST_F(panel_programming_fixture, a_pool_the_panel_never_answers_fails_the_program)
{
    panel_programming_helper_t helper(&document);
    EXPECT_THROW(panel_node->program(helper, panel), net::timeout_exception_t);
    EXPECT_EQ(panel_node->checked_values, 0u);
}

TEST_F(panel_programming_fixture, read_back_stores_the_door_open_time_on_the_gui_thread_as_one_undo_step)
{
    panel_programming_helper_t helper(&document);
    for (const auto& reply : {door_time_reply(0x19, 0x00), list_started, first_record})
        helper.reply_next(reply);
    EXPECT_TRUE(panel_node->after_programming(helper, panel));
    EXPECT_EQ(helper.sent.size(), 4u) << "door time, list start, two record requests";
    EXPECT_EQ(helper.sent[0], (bytes_t{0x06, 0x80, 0x00}));
    EXPECT_EQ(panel_node->door_open_time_, 2) << "the worker leaves the live node alone";
    ASSERT_EQ(helper.posted.size(), 1u);

    const auto steps = document.get_undo_list().size();
    helper.run_posted();
    EXPECT_EQ(panel_node->door_open_time_, 25);
    EXPECT_EQ(document.get_undo_list().size(), steps + 1);
    document.undo(document);
    EXPECT_EQ(panel_node->door_open_time_, 2);

    // Read into a copy, the copy takes the time and the caller commits it.
    std::unique_ptr<plant::vertex_data_t> copy(panel_node->clone());
    for (const auto& reply : {door_time_reply(0x1E, 0x00), list_started})
        helper.reply_next(reply);
    EXPECT_TRUE(static_cast<plant::node_plate_plim_t&>(*copy).after_programming(helper, panel));
    EXPECT_EQ(static_cast<plant::node_plate_plim_t&>(*copy).door_open_time_, 30);
    EXPECT_TRUE(helper.posted.empty());
    EXPECT_EQ(panel_node->door_open_time_, 2);

    // The same time read again changes nothing, so no undo step.
    panel_node->door_open_time_ = 25;
    for (const auto& reply : {door_time_reply(0x19, 0x00), list_started})
        helper.reply_next(reply);
    EXPECT_TRUE(panel_node->after_programming(helper, panel));
    const auto before = document.get_undo_list().size();
    helper.run_posted();
    EXPECT_EQ(document.get_undo_list().size(), before);
}

TEST_F(panel_programming_fixture, read_back_fails_without_the_door_open_time_or_the_list_start)
{
    {
        panel_programming_helper_t helper(&document);
        helper.otherwise = list_started;
        helper.silence_next();
        EXPECT_FALSE(panel_node->after_programming(helper, panel));
        EXPECT_EQ(helper.sent.size(), 1u) << "no list read";
        EXPECT_TRUE(helper.posted.empty());
    }
    {
        panel_programming_helper_t helper(&document);
        helper.reply_next(door_time_reply(0x05, 0x00));
        helper.reply_next(refused);
        EXPECT_FALSE(panel_node->after_programming(helper, panel));
        EXPECT_EQ(helper.sent.size(), 2u);
        helper.run_posted();
        EXPECT_EQ(panel_node->door_open_time_, 5) << "the time read is kept";
    }
    {
        // A panel removed before the GUI thread takes the time: nothing happens.
        panel_programming_helper_t helper(&document);
        helper.reply_next(door_time_reply(0x09, 0x00));
        helper.reply_next(list_started);
        EXPECT_TRUE(panel_node->after_programming(helper, panel));
        const auto steps = document.get_undo_list().size();
        auto held = document.plant_.get_vertex_data(panel);
        document.plant_.remove_vertex(panel);
        helper.run_posted();
        EXPECT_EQ(document.get_undo_list().size(), steps);
    }
}

// ---- the digest feed ------------------------------------------------------------------------

TEST(panel_digest_feed, a_file_reaches_the_recorder_digest_and_nothing_is_sent)
{
    test::packet_sink_t wire;
    auto bottom = std::make_shared<net::details::protocol_base_t>();
    bottom->set_lower(wire.channel());
    // The recorder a programming run puts under each device's helper.
    auto recorder = std::make_shared<net::details::protocol_recorder_t>();
    auto top = net::make_chainer(net::make_tracer("panel"), net::make_chainer(recorder, bottom));

    const bytes_t sent{0x01, 0x02, 0x03};
    const std::string file = "[users]\nname=Caf\xC3\xA9\n";
    top->send(test::packet_of(sent));
    net::packet_t file_packet;
    file_packet.append_bytes(file);
    net::details::visitor_recorder_t visitor(file_packet);
    top->accept(visitor);

    std::string all(sent.begin(), sent.end());
    all += file;
    net::details::md5_sum_t expected;
    md5_buffer(all.data(), all.size(), expected.value);
    const auto signature = recorder->get_signature();
    EXPECT_EQ(signature.md5, expected);
    EXPECT_TRUE(signature.packets.empty()) << "the visit records no exchange";
    EXPECT_EQ(wire.packets(), std::vector<bytes_t>{sent}) << "the file is not sent";

    // Without a recorder the visit changes nothing and sends nothing.
    test::packet_sink_t plain_wire;
    auto plain_bottom = std::make_shared<net::details::protocol_base_t>();
    plain_bottom->set_lower(plain_wire.channel());
    auto plain = net::make_chainer(net::make_tracer("plain"), plain_bottom);
    plain->accept(visitor);
    EXPECT_TRUE(plain_wire.packets().empty());
}

// ---- over the device emulator ---------------------------------------------------------------

// The helper of a programming run over the real device stack, keeping the calls for the GUI
// thread until the test runs them.
class panel_emulated_helper_t : public net::programming_helper_imp_t<test::document_host_t> {
public:
    using programming_helper_imp_t::programming_helper_imp_t;
    void post_to_gui(std::function<void()> call) override { posted.push_back(std::move(call)); }
    std::vector<std::function<void()>> posted;
};

TEST_F(panel_programming_fixture, over_the_emulator_the_panel_takes_its_pool_and_reads_back)
{
    char folder_template[] = "/tmp/panel_programming_test_XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(folder_template);
    const std::filesystem::path values = folder / "values.txt";
    struct remove_t {
        std::filesystem::path path;
        ~remove_t() { std::filesystem::remove_all(path); }
    } remove{folder};

    emu::emulator_t emulator;
    for (const std::string& line : std::vector<std::string>{"gateway", "welcome off", "plim-door-time 19", "plim-record 0x12345678 0xABCD",
                                   "record-values " + values.string()})
        ASSERT_EQ(emulator.command(line), "ok") << line;
    test::session_stack_t stack(emulator.open_pty());
    test::document_host_t host{document};
    panel_emulated_helper_t helper(host, stack.device(4));

    panel_node->osd_enabled_ = 1;
    EXPECT_TRUE(panel_node->program(helper, panel));
    struct item_t {
        std::uint16_t id;
        bytes_t bytes;
        bool operator==(const item_t&) const = default;
    };
    EXPECT_EQ(test::recorded_items<item_t>(values, 4), (std::vector<item_t>{{90, {0x01}}, {6, {0x02, 0x00}}}));

    EXPECT_TRUE(panel_node->after_programming(helper, panel));
    ASSERT_EQ(helper.posted.size(), 1u);
    helper.posted.front()();
    EXPECT_EQ(panel_node->door_open_time_, 19);
    // Door time, list start, one record, and the request left unanswered at the list's end.
    EXPECT_EQ(emulator.stats().gateway.readback_requests, 4u);
}

} // namespace
