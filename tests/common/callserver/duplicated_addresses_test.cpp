// The duplicated-address check: which nodes take part, the first duplicate by address and
// vertex, the message with the two tree paths and their common part, and its three callers
// (Program, the devices menu's entry and the step after opening a plant).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "callserver/duplicated_addresses.hpp"
#include "callserver_fixture.hpp"
#include "core/document_file.hpp"
#include "core/graph_queries.hpp"
#include "core/root_node.hpp"
#include "devtypes/user_nodes.hpp"
#include "shell/options.hpp"
#include "support/restore.hpp"

namespace callserver_test {
namespace {

using plant::node_kestro_7_master_t;
using plant::node_kestro_7_slave_t;
using plant::node_plate_t;
using plant::node_receiver_sip_t;
using plant::node_user_marlo_t;
using plant::node_voskel_ip_slave_t;
using plant::node_voskel_ip_wifi_master_t;

std::wstring message_for(const std::wstring& a, const std::wstring& b, const std::wstring& common)
{
    return L"ERROR\nDUPLICATED ADDRESSES for " + a + L" and " + b + L" (in " + common +
           L").\nIt is required to correct the problem by modifying the structure, then run again the function "
           L"\"Check duplicated addresses\", at the end.\nThe function \"Check duplicated addresses\" is available "
           L"in the right click men\u00f9 over any element of the plant. For further details please contact the "
           L"technical support.";
}

struct duplicated_addresses : callserver_fixture_t {
    // The check's answer and the texts of the boxes it showed.
    std::pair<bool, std::vector<std::wstring>> check(doc::document_t& target)
    {
        const std::size_t before = env.messages().size();
        const bool answer = net::report_duplicated_addresses(target);
        std::vector<std::wstring> shown;
        const auto messages = env.messages();
        for (std::size_t i = before; i < messages.size(); ++i)
            shown.push_back(messages[i].text);
        return {answer, shown};
    }
};

TEST_F(duplicated_addresses, the_edge_cases_of_the_check)
{
    struct case_t {
        const char* name;
        // Builds the plant below the root "Plant".
        std::function<void(test_plant_t&)> build;
        // Empty: no duplicate.
        std::wstring message;
    };
    using fx = test_plant_t;
    const std::vector<case_t> cases = {
        {"an empty plant", [](fx&) {}, L""},
        {"unlisted classes are never compared",
         [](fx& f) {
             f.add<plant::node_ossel_t>(f.root, ip_test::block_ossel_key, L"G1", 0x050000);
             f.add<plant::node_ossel_t>(f.root, ip_test::block_ossel_key, L"G2", 0x050000);
         },
         L""},
        {"a Marlo user that is not linked to the root is compared",
         [](fx& f) {
             f.add<node_user_marlo_t>(f.root, ip_test::user_marlo_key, L"U1", 0xD00001);
             f.add<node_user_marlo_t>(nullptr, ip_test::user_marlo_key, L"Loose", 0xD00001);
         },
         message_for(L"Loose", L"Plant\\U1", L"")},
        {"an oqf-wze panel is exempt",
         [](fx& f) {
             f.add<node_plate_t>(f.root, L"plate_tarn_a", L"P1", 0x050102);
             f.add<node_plate_t>(f.root, L"oqf-wze", L"P2", 0x050102);
         },
         L""},
        {"two entrance panels",
         [](fx& f) {
             f.add<node_plate_t>(f.root, L"plate_tarn_a", L"P1", 0x050102);
             f.add<node_plate_t>(f.root, L"plate_tarn_a", L"P2", 0x050102);
         },
         message_for(L"P2", L"P1", L"Plant")},
        {"a SIP receiver that is not linked is ignored",
         [](fx& f) {
             f.add<node_receiver_sip_t>(f.root, ip_test::receiver_ip_key, L"R1", 0xD80012);
             f.add<node_receiver_sip_t>(nullptr, ip_test::receiver_ip_key, L"R2", 0xD80012);
         },
         L""},
        {"linked receivers, slaves and masters of every listed class",
         [](fx& f) {
             f.add<node_receiver_sip_t>(f.root, ip_test::receiver_ip_key, L"R1", 0xD80012);
             f.add<node_voskel_ip_wifi_master_t>(f.root, ip_test::voskel_master_key, L"V", 0xD80012);
         },
         message_for(L"V", L"R1", L"Plant")},
        {"a Kestro slave and master",
         [](fx& f) {
             f.add<node_kestro_7_master_t>(f.root, ip_test::kestro_master_key, L"M", 0xD90001);
             f.add<node_kestro_7_slave_t>(f.root, ip_test::kestro_slave_key, L"S", 0xD90001);
         },
         message_for(L"S", L"M", L"Plant")},
        {"an unlinked Voskel slave is ignored",
         [](fx& f) {
             f.add<node_voskel_ip_slave_t>(f.root, ip_test::voskel_slave_key, L"S1", 0xD90002);
             f.add<node_voskel_ip_slave_t>(nullptr, ip_test::voskel_slave_key, L"S2", 0xD90002);
         },
         L""},
        {"three at one address give one message for the first two",
         [](fx& f) {
             f.add<node_user_marlo_t>(f.root, ip_test::user_marlo_key, L"U1", 0xD00001);
             f.add<node_user_marlo_t>(f.root, ip_test::user_marlo_key, L"U2", 0xD00001);
             f.add<node_user_marlo_t>(f.root, ip_test::user_marlo_key, L"U3", 0xD00001);
         },
         message_for(L"U2", L"U1", L"Plant")},
        {"of two pairs the lower address is reported, whatever the vertex order",
         [](fx& f) {
             f.add<node_user_marlo_t>(f.root, ip_test::user_marlo_key, L"High1", 0xD00009);
             f.add<node_user_marlo_t>(f.root, ip_test::user_marlo_key, L"High2", 0xD00009);
             f.add<node_user_marlo_t>(f.root, ip_test::user_marlo_key, L"Low1", 0xD00002);
             f.add<node_user_marlo_t>(f.root, ip_test::user_marlo_key, L"Low2", 0xD00002);
         },
         message_for(L"Low2", L"Low1", L"Plant")},
        {"unparented users share no level: empty common part, whole paths",
         [](fx& f) {
             f.add<node_user_marlo_t>(nullptr, ip_test::user_marlo_key, L"Flat 1", 0xD00003);
             f.add<node_user_marlo_t>(nullptr, ip_test::user_marlo_key, L"Flat 2", 0xD00003);
         },
         message_for(L"Flat 2", L"Flat 1", L"")},
        {"address 0 is compared",
         [](fx& f) {
             f.add<node_user_marlo_t>(f.root, ip_test::user_marlo_key, L"Zero1", 0);
             f.add<node_user_marlo_t>(f.root, ip_test::user_marlo_key, L"Zero2", 0);
         },
         message_for(L"Zero2", L"Zero1", L"Plant")},
        {"a name holding a placeholder stays as it is",
         [](fx& f) {
             f.add<node_user_marlo_t>(f.root, ip_test::user_marlo_key, L"50%3", 0xD00004);
             f.add<node_user_marlo_t>(f.root, ip_test::user_marlo_key, L"%2", 0xD00004);
         },
         message_for(L"%2", L"50%3", L"Plant")},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a fresh plant.
        test_plant_t fresh;
        fresh.rename_root(L"Plant");
        c.build(fresh);
        const auto [answer, shown] = check(fresh.document);
        EXPECT_EQ(answer, c.message.empty());
        if (c.message.empty())
            EXPECT_TRUE(shown.empty());
        else
            EXPECT_EQ(shown, std::vector<std::wstring>{c.message});
    }
}

TEST_F(duplicated_addresses, two_monitors_in_two_blocks_name_their_tails_in_an_ok_box_with_the_product_caption)
{
    rename_root(L"Plant");
    const vertex_handle_t block1 = add<plant::node_named_t>(root, L"area", L"Block 1");
    const vertex_handle_t block2 = add<plant::node_named_t>(root, L"area", L"Block 2");
    add<node_kestro_7_slave_t>(block2, ip_test::kestro_slave_key, L"Monitor 1", 0xD80001);
    add<node_kestro_7_slave_t>(block1, ip_test::kestro_slave_key, L"Monitor 3", 0xD80001);
    EXPECT_FALSE(net::report_duplicated_addresses(document));
    const auto messages = env.messages();
    ASSERT_EQ(messages.size(), 1u);
    // Monitor 3 has the higher vertex id: it comes first.
    EXPECT_EQ(messages[0].text, message_for(L"Block 1\\Monitor 3", L"Block 2\\Monitor 1", L"Plant"));
    EXPECT_EQ(messages[0].style, mb_ok_e);
    EXPECT_EQ(messages[0].caption, L"Lumo/Zefra");
}

TEST(split_tree_paths, the_common_part_ends_at_the_last_shared_backslash)
{
    const struct {
        std::wstring a, b, common, tail_a, tail_b;
    } cases[] = {
        {L"Plant\\Block 1\\Monitor 3", L"Plant\\Block 2\\Monitor 1", L"Plant", L"Block 1\\Monitor 3",
         L"Block 2\\Monitor 1"},
        {L"A\\B\\C", L"A\\B\\D", L"A\\B", L"C", L"D"},
        // The shared start "A\BC" ends inside a name: cut at its last "\".
        {L"A\\BC\\x", L"A\\BCD\\y", L"A", L"BC\\x", L"BCD\\y"},
        {L"User 1", L"User 2", L"", L"User 1", L"User 2"},
        {L"Plant\\U", L"Other\\U", L"", L"Plant\\U", L"Other\\U"},
        {L"", L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        std::wstring common = L"stale", a = c.a, b = c.b;
        net::split_tree_paths(common, a, b);
        EXPECT_EQ(common, c.common) << to_utf8(c.a);
        EXPECT_EQ(a, c.tail_a) << to_utf8(c.a);
        EXPECT_EQ(b, c.tail_b) << to_utf8(c.a);
    }
}

// ---- the callers ----------------------------------------------------------------------------------

TEST_F(duplicated_addresses, program_stops_before_any_gateway_option_or_dialog)
{
    add<plant::node_ossel_t>(root, ip_test::block_ossel_key, L"Gateway", 0x300001);
    add<node_user_marlo_t>(root, ip_test::user_marlo_key, L"U1", 0xD00001);
    add<node_user_marlo_t>(root, ip_test::user_marlo_key, L"U2", 0xD00001);
    int runs = 0;
    test::restore_t run(net::run_services().run_default,
                        [&runs](doc::document_t&, gui::widget_factory_t*, const net::details::programming_options_t&,
                                const std::vector<net::details::gateway_job_t>&) { ++runs; });
    EXPECT_FALSE(net::program_plant(document));
    EXPECT_FALSE(net::program_node(document, plant.get_vertex_id(root), true));
    EXPECT_EQ(runs, 0);
    // One box per command and no options dialog (a modal would have needed a script).
    EXPECT_EQ(env.messages().size(), 2u);
    EXPECT_EQ(env.timeouts(), 0);
    EXPECT_EQ(net::report_duplicated_addresses(document), false);
}

TEST_F(duplicated_addresses, an_unattended_run_writes_the_message_instead_of_showing_a_box)
{
    add<node_user_marlo_t>(root, ip_test::user_marlo_key, L"U1", 0xD00001);
    add<node_user_marlo_t>(root, ip_test::user_marlo_key, L"U2", 0xD00001);
    test::restore_t<std::wstring> unattended{opt::test_prog.value, L"1"};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(net::report_duplicated_addresses(document));
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("DUPLICATED ADDRESSES for U2 and U1"), std::string::npos) << written;
    EXPECT_TRUE(env.messages().empty());
}

TEST_F(duplicated_addresses, opening_such_a_plant_shows_the_box_and_skips_the_rest_of_the_step)
{
    // A plain root, which the step after loading would otherwise turn into a plant root.
    auto plain = boost::make_shared<plant::node_named_t>(L"Stored root", nullptr);
    for (plant::category_t c : {plant::ipplant_e, plant::area_e})
        plain->add_attach_category(c);
    plant.replace_vertex_data(root, plain);
    add<node_user_marlo_t>(root, ip_test::user_marlo_key, L"U1", 0xD00001);
    add<node_user_marlo_t>(root, ip_test::user_marlo_key, L"U2", 0xD00001);
    const std::string bytes = doc::save_document_to_bytes(document);

    std::unique_ptr<doc::document_t> loaded = doc::load_document_from_bytes(bytes);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(env.messages().size(), 1u);
    EXPECT_EQ(env.messages()[0].text, message_for(L"U2", L"U1", L"Stored root"));
    const plant::vertex_data_t& kept = loaded->plant_.data(plant::find_root_node(loaded->plant_));
    EXPECT_EQ(dynamic_cast<const plant::node_root_t*>(&kept), nullptr) << "the root repair was skipped";

    // Without the duplicate the same plant loads silently and its root is repaired.
    auto& second = dynamic_cast<node_user_marlo_t&>(plant.data(plant::find_vertex_by_type_name(plant, L"user_marlo")));
    second.address_ = 0xD00002;
    std::unique_ptr<doc::document_t> repaired = doc::load_document_from_bytes(doc::save_document_to_bytes(document));
    ASSERT_TRUE(repaired);
    EXPECT_EQ(env.messages().size(), 1u);
    EXPECT_NE(dynamic_cast<const plant::node_root_t*>(&repaired->plant_.data(plant::find_root_node(repaired->plant_))),
              nullptr);
}

// A clean check says what it compared: on a plant without IP part, its entrance panels.
TEST_F(duplicated_addresses, a_clean_check_names_the_kinds_it_compared)
{
    struct case_t {
        const char* name;
        std::function<void(test_plant_t&)> build;
        std::wstring text;
    };
    using fx = test_plant_t;
    const std::vector<case_t> cases = {
        {"nothing the check compares",
         [](fx& f) { f.add<plant::node_ossel_t>(f.root, ip_test::block_ossel_key, L"G1", 0x050000); },
         L"No duplicated addresses found: the plant has no entrance panel, user, IP receiver or IP monitor whose "
         L"address the check compares."},
        {"entrance panels alone (no IP part)",
         [](fx& f) {
             f.add<node_plate_t>(f.root, L"plate_tarn_a", L"P1", 0x050102);
             f.add<node_plate_t>(f.root, L"plate_tarn_a", L"P2", 0x050103);
         },
         L"No duplicated addresses found among the plant's 2 entrance panels."},
        {"one of each kind; an unlinked receiver is not compared",
         [](fx& f) {
             f.add<node_plate_t>(f.root, L"plate_tarn_a", L"P1", 0x050102);
             f.add<node_receiver_sip_t>(f.root, ip_test::receiver_ip_key, L"R1", 0xD80012);
             f.add<node_receiver_sip_t>(nullptr, ip_test::receiver_ip_key, L"R2", 0xD80013);
             f.add<node_kestro_7_master_t>(f.root, ip_test::kestro_master_key, L"M", 0xD90001);
         },
         L"No duplicated addresses found among the plant's 1 entrance panel, 1 IP receiver, 1 IP monitor."},
        {"a bus plant: its units are users, not IP receivers",
         [](fx& f) {
             f.add<node_plate_t>(f.root, L"plate_tarn_a", L"P1", 0x050102);
             f.add<node_user_marlo_t>(f.root, L"user_marlo", L"U1", 0x050201);
             f.add<node_user_marlo_t>(f.root, L"user_marlo", L"U2", 0x050202);
         },
         L"No duplicated addresses found among the plant's 1 entrance panel, 2 users."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_plant_t fresh;
        fresh.rename_root(L"Plant");
        c.build(fresh);
        EXPECT_TRUE(check(fresh.document).first);
        EXPECT_EQ(net::checked_addresses_text(fresh.document.plant_), c.text);
    }
}

} // namespace
} // namespace callserver_test
