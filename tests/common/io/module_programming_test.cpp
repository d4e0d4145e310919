// The I/O publication values of a plant and the programs and read-back of the TSN08 and
// Gresk3 modules, through a scripted helper: the values in order, byte for byte, the packet
// limits, the relay-event limits and the read-back's requests.
#include <gtest/gtest.h>

#include "io_programming_fixture.hpp"
#include "io/install.hpp"
#include "io/module_programming.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "programming/pool_sender.hpp"
#include "shell/options.hpp"

namespace {

using namespace io_test;
using strings_t = std::vector<std::string>;

struct sender_t {
    sender_t() { previous = net::install_prog_pool_sender(); }
    ~sender_t() { net::set_prog_pool_sender(previous); }
    net::prog_pool_sender_t* previous = nullptr;
};

TEST(io_publication, inputs_and_relays_go_under_their_qualifying_owner_after_the_two_clear_values)
{
    io_plant_t<> p;
    const vertex_handle_t panel = p.addressable<ip_panel_key>(L"Door", 0x000105, p.root_pad);
    const vertex_handle_t panel_pad = p.pad(panel, plant::numbered_e, 8);
    p.input(panel_pad, 7, 4);
    p.relay(panel_pad, 3, 1, 1);
    p.relay(panel_pad, 4, 1, 2);
    p.input(panel_pad, 8, 0); // not published
    // An input on the inputs node of a jw16e module goes under the module (the inputs node does
    // not stop the climb); the module gives value 59.
    const vertex_handle_t tsn08 = p.tsn08(0x000110, p.root_pad);
    const vertex_handle_t reader = p.jw16e(tsn08, L"12");
    p.at<plant::node_module_jw16e_t>(reader).set_address(0x000110);
    const auto groups = p.groups(reader, 0, 1);
    p.input(groups.input_pads[0], 9, 1);
    // A Pavro panel stops the climb but is no accepted owner.
    const vertex_handle_t pavro = p.addressable<pavro_key>(L"Pavro", 0x000120, p.root_pad);
    p.input(p.pad(pavro, plant::numbered_e, 8), 10, 1);
    // An owner that is not linked to the root gives nothing.
    const vertex_handle_t loose = p.graph().add_vertex(
        boost::make_shared<plant::node_addressable_t>(L"Loose", test::keyed_type<ip_panel_key>()));
    p.input(p.pad(loose, plant::numbered_e, 8), 11, 1);

    net::prog_pool_t pool;
    net::add_io_module_packets(p.graph(), pool);
    EXPECT_EQ(pool_text(pool), (strings_t{
                                   "16442:",
                                   "16443:",
                                   "58:05 01 00 00 07 00 00 00 03 49 6e 70 75 74 20 37 00",
                                   "58:05 01 00 00 03 00 00 00 00 52 65 6c 61 79 20 33 00",
                                   "58:05 01 00 00 04 00 00 00 02 52 65 6c 61 79 20 34 00",
                                   "59:10 01 00 00 52 65 61 64 65 72 00",
                                   "58:10 01 00 00 09 00 00 00 01 49 6e 70 75 74 20 39 00",
                               }));
}

TEST(io_publication, names_are_cut_to_31_bytes_on_a_whole_character)
{
    io_plant_t<> p;
    const vertex_handle_t tsn08 = p.tsn08(0x000110, p.root_pad);
    // 30 ASCII bytes, then a two-byte character that does not fit.
    p.jw16e(tsn08, L"1", std::wstring(30, L'a') + L"\u00e9z");
    net::prog_pool_t pool;
    net::add_io_module_packets(p.graph(), pool);
    ASSERT_EQ(pool.values_.size(), 3u);
    EXPECT_EQ(pool.values_[2].length(), 4u + 30u + 1u);
}

TEST(io_publication, the_install_puts_the_builder_in_the_catalogue_hook)
{
    plant::install_io();
    io_plant_t<> p;
    net::prog_pool_t pool;
    const plant::pool_contributor_t* io_modules = plant::pool_contributors().find(plant::pool_contributor::io_modules);
    ASSERT_TRUE(io_modules);
    (*io_modules)({nullptr, p.graph(), nullptr, &pool, nullptr});
    EXPECT_EQ(pool_text(pool), (strings_t{"16442:", "16443:"}));
}

TEST(tsn08_program, sends_the_golden_values_in_packets_of_32_bytes_then_an_empty_packet)
{
    sender_t sender;
    tsn08_plant_t<> p;
    test::fake_helper_t helper(&p.document);
    helper.otherwise = test::bytes_t{};
    EXPECT_TRUE(plant::program_tsn08_module(helper, p.module));
    ASSERT_GE(helper.sent.size(), 3u);
    EXPECT_TRUE(helper.sent.back().empty()) << "the empty packet closes the pool";
    for (std::size_t i = 0; i + 1 < helper.sent.size(); ++i) {
        EXPECT_LE(helper.sent[i].size(), net::tsn08_packet_bytes);
        EXPECT_FALSE(helper.sent[i].empty());
    }
    EXPECT_EQ(items_text(helper.sent), tsn08_golden);
}

TEST(tsn08_program, a_relay_takes_ten_entries_and_eleven_with_an_empty_one_end_the_run_before_sending)
{
    sender_t sender;
    tsn08_plant_t<> p;
    for (std::uint32_t code = 17; code <= 25; ++code) // nine more: ten with code 20
        p.intercom_event(p.first, code);
    test::fake_helper_t ok(&p.document);
    ok.otherwise = test::bytes_t{};
    EXPECT_TRUE(plant::program_tsn08_module(ok, p.module));

    // A door event without a target is an empty entry: not sent, but counted.
    auto door = boost::make_shared<plant::node_relay_event_door_t>(L"Door", test::keyed_type<aux_event_key>(), 32);
    const vertex_handle_t v = p.graph().add_vertex(door);
    p.attach(p.graph().find_pad(p.first, plant::plimevent_e), v);
    p.pad(v, plant::plimevent_target_e, 1);
    test::fake_helper_t refused(&p.document);
    refused.otherwise = test::bytes_t{};
    try {
        plant::program_tsn08_module(refused, p.module);
        ADD_FAILURE() << "eleven entries were taken";
    } catch (const doc::document_exception_t& e) {
        EXPECT_STREQ(e.what(), "Too many events connected to relay Relay 5");
    }
    EXPECT_TRUE(refused.sent.empty()) << "nothing of the pool was sent";
}

// The version reply: code 0x8003, the text's length and bytes.
test::bytes_t version_reply(const std::string& text)
{
    test::bytes_t out{0x03, 0x80, static_cast<std::uint8_t>(text.size())};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

TEST(gresk3_program, asks_the_version_then_sends_the_golden_values_in_48_byte_packets_and_waits)
{
    sender_t sender;
    gresk3_plant_t<> p;
    test::fake_helper_t helper(&p.document);
    helper.reply_next(version_reply("1.00.000"));
    helper.otherwise = test::bytes_t{};
    EXPECT_TRUE(plant::program_gresk3_module(helper, p.module));
    ASSERT_GE(helper.sent.size(), 3u);
    EXPECT_EQ(test::hex_of(helper.sent.front()), "03 80 00");
    EXPECT_TRUE(helper.sent.back().empty());
    for (std::size_t i = 1; i + 1 < helper.sent.size(); ++i)
        EXPECT_LE(helper.sent[i].size(), net::gresk3_packet_bytes);
    const std::vector<test::bytes_t> pool(helper.sent.begin() + 1, helper.sent.end());
    EXPECT_EQ(items_text(pool), gresk3_golden);
    EXPECT_EQ(helper.log.back(), std::to_string(helper.clock().now_ms() - 2500) + " wait 2500")
        << "the gresk3-delay pause ends the program";
}

TEST(gresk3_program, the_version_decides_the_relay_event_limit)
{
    struct row {
        std::optional<std::string> version; // none: no reply
        bool refused = false;               // the version request answered with code 1
        std::size_t limit;
    };
    for (const row& r : {row{"2.00.000", false, 25}, row{"V2.00.000b", false, 25}, row{"1.00.000", false, 10},
                         row{std::nullopt, false, 10}, row{"2.00.000", true, 10}}) {
        for (const std::size_t entries : {r.limit, r.limit + 1}) {
            sender_t sender;
            gresk3_plant_t<> p;
            // The first relay has its input event; the rest are intercom events.
            for (std::size_t i = 1; i < entries; ++i)
                p.intercom_event(p.relays[0], 17 + static_cast<std::uint32_t>(i % 10));
            test::fake_helper_t helper(&p.document);
            if (r.refused)
                helper.reply_next({0x01, 0x00, 0x02, 0x03, 0x80});
            else if (r.version)
                helper.reply_next(version_reply(*r.version));
            else
                helper.silence_next();
            helper.otherwise = test::bytes_t{};
            const std::string label = r.version.value_or("(none)") + (r.refused ? " refused" : "") + " with " +
                                      std::to_string(entries);
            bool taken = false;
            try {
                taken = plant::program_gresk3_module(helper, p.module);
            } catch (const doc::document_exception_t&) {
            }
            EXPECT_EQ(taken, entries <= r.limit) << label;
            EXPECT_EQ(helper.sent.size() > 1, taken) << label << ": only the version request when refused";
        }
    }
}

// Scripts the read-back's replies for relays 0 to 2; `select_content` answers the selection of
// that relay with content.
void script_read_back(test::fake_helper_t& helper, int select_content = -1)
{
    helper.reply_next({0x02, 0x80, 0x04, 'G', 'r', '3', 0x00});
    for (int relay = 0; relay < 3; ++relay) {
        if (relay == select_content) {
            helper.reply_next({0x01, 0x00, 0x02, 0x18, 0x00});
            return;
        }
        helper.reply_next({});                                                   // selection
        helper.reply_next({0x1A, 0x80, 0x02, 0x05, 0x00});                       // time
        helper.silence_next();                                                   // list start
        helper.reply_next({0x19, 0x80, 0x09, 0x14, 0x14, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}); // one event
        helper.reply_next({0x01, 0x00, 0x00});                                   // the end
    }
}

TEST(gresk3_read_back, reads_description_time_and_events_of_the_three_relays_and_stores_nothing)
{
    gresk3_plant_t<> p;
    const plant::node_gresk3plim_t before = p.at<plant::node_gresk3plim_t>(p.module);
    test::fake_helper_t helper(&p.document);
    script_read_back(helper);
    EXPECT_TRUE(plant::read_gresk3_module(helper, p.module));
    strings_t sent;
    for (const auto& b : helper.sent)
        sent.push_back(test::hex_of(b));
    strings_t expected{"02 80 00"};
    for (const char* index : {"00", "01", "02"})
        for (const std::string& s : {std::string("18 00 01 ") + index, std::string("1a 80 00"), std::string("19 c0 00"),
                                    std::string("19 80 00"), std::string("19 80 00")})
            expected.push_back(s);
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(p.at<plant::node_gresk3plim_t>(p.module) == before);
}

TEST(gresk3_read_back, a_selection_answered_with_content_answers_false_at_once)
{
    gresk3_plant_t<> p;
    test::fake_helper_t helper(&p.document);
    script_read_back(helper, 1);
    EXPECT_FALSE(plant::read_gresk3_module(helper, p.module));
    EXPECT_EQ(test::hex_of(helper.sent.back()), "18 00 01 01");
}

TEST(gresk3_read_back, a_silent_list_read_or_a_reply_to_another_request_is_a_wrong_reply)
{
    for (const bool silent : {true, false}) {
        gresk3_plant_t<> p;
        test::fake_helper_t helper(&p.document);
        helper.reply_next({0x02, 0x80, 0x00});
        helper.reply_next({});
        helper.reply_next({0x1A, 0x80, 0x02, 0x05, 0x00});
        helper.reply_next({});
        if (silent)
            helper.silence_next();
        else
            helper.reply_next({0x1A, 0x80, 0x02, 0x05, 0x00});
        try {
            plant::read_gresk3_module(helper, p.module);
            ADD_FAILURE() << "the event list read passed (silent " << silent << ")";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Wrong reply");
        }
    }
}

TEST(gresk3_read_back, request_text_decodes_utf8_up_to_a_zero_byte)
{
    io_plant_t<> p;
    test::fake_helper_t helper(&p.document);
    helper.reply_next({0x02, 0x80, 0x06, 'A', 0xC3, 0xA9, 0x00, 'x', 'y'});
    helper.reply_next({0x01, 0x00, 0x00});
    net::prog_pool_step_t step(helper);
    std::wstring text;
    EXPECT_TRUE(step.request_text(0x8002, text));
    EXPECT_EQ(text, L"A\u00e9");
    EXPECT_FALSE(step.request_text(0x8002, text)) << "refused";
}

} // namespace
