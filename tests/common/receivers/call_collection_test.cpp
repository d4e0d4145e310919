// The call-forward pairs below a node, the intercom label list and the distributor's units.
#include "receiver_bus_fixture.hpp"

#include "receivers/call_collection.hpp"

#include <gtest/gtest.h>

namespace rcvprog_collect {

using plant::vertex_handle_t;
using entries_t = std::vector<plant::call_programming_entry_t>;

struct call_collection : ::testing::Test {
    call_collection()
    {
        block = p.block(30, 60);
        units = p.pad(block, plant::tarnsubline_e);
    }
    entries_t collect(vertex_handle_t from)
    {
        entries_t out;
        plant::collect_call_programming(p.document.plant_, from, out);
        return out;
    }
    std::string labels(vertex_handle_t receiver)
    {
        net::packet_t packet;
        p.node<plant::node_receiver_interc_labels_t>(receiver).make_label_list(p.document.plant_, receiver, packet);
        return std::string(packet.data(), packet.data() + packet.size());
    }

    rcv_test::layers_t layers;
    rcv_test::plant_t p;
    vertex_handle_t block = nullptr, units = nullptr;
};

TEST_F(call_collection, forward_links_give_code_and_target_address)
{
    const auto flat = p.unit(L"Flat", 0x0101, units);
    const auto other = p.unit(L"Other", 0x0102, units);
    const auto r = p.device(L"yr301", L"R", L"60000001", 0x0203, p.pad(flat, plant::tarnreceiver_e));
    // Below a receiver without forward link: looked at; below one with a link: not.
    const auto below = p.device(L"yr301", L"Below", L"60000002", 0x0204, p.pad(r, plant::tarnreceiver_e));
    p.link(below, plant::callprog_e, other);
    EXPECT_EQ(collect(p.root), (entries_t{{0xFC04, 0x0102}}));

    p.link(r, plant::callprog_e, flat);
    // A second link (from an older file) and one to a device without an address.
    p.link(r, plant::callprog_e, other);
    auto plain = boost::make_shared<plant::node_named_t>(L"Note", nullptr);
    const auto note = p.document.plant_.add_vertex(plain);
    p.link(r, plant::callprog_e, note);
    EXPECT_EQ(collect(p.root), (entries_t{{0xFC03, 0x0101}, {0xFC03, 0x0102}, {0xFC03, 0x0000}}));
}

TEST_F(call_collection, labels_of_the_area_take_the_unit_name_or_their_own)
{
    const auto distributor = p.device(L"nuvelmono", L"Mono", L"A0000001", 0x0300, units);
    const auto area = p.pad(distributor, plant::tarnintercom_e);
    const auto flat = p.unit(L"Flat 1", 0x0301, area);
    const auto a = p.device(L"ulw", L"Kitchen", L"47000001", 0x0302, p.pad(flat, plant::tarnreceiver_e));
    const auto b = p.device(L"yr310", L"Hall", L"40000001", 0x0303, area);
    p.node<plant::node_receiver_intercom_t>(b).intercom_ = 2;
    EXPECT_EQ(labels(a), "1\tFlat 1\n3\tHall\n");

    // The same number again: the one met last wins; a receiver below a receiver is not met.
    const auto c = p.device(L"yr310", L"Porch", L"40000002", 0x0304, area);
    p.node<plant::node_receiver_intercom_t>(c).intercom_ = 2;
    const auto hidden = p.device(L"yr310", L"Hidden", L"40000003", 0x0305, p.pad(c, plant::tarnreceiver_e));
    p.node<plant::node_receiver_intercom_t>(hidden).intercom_ = 5;
    // Neither Halvex nor Vosk Wi-Fi receivers have labels.
    p.device(L"halvex_7_tarn", L"H", L"4C000001", 0x0306, area);
    EXPECT_EQ(labels(a), "1\tFlat 1\n3\tPorch\n");

    // No distributor or Tarn block above: nothing.
    const auto loose = p.device(L"ulw", L"Loose", L"47000009", 0x0400, p.root_pad);
    EXPECT_EQ(labels(loose), "");
}

TEST_F(call_collection, label_names_cannot_forge_lines)
{
    const auto flat = p.unit(L"Flat\n9\tForged", 0x0101, units);
    const auto a = p.device(L"ulw", L"A", L"47000001", 0x0302, p.pad(flat, plant::tarnreceiver_e));
    EXPECT_EQ(labels(a), "1\tFlat 9 Forged\n");
}

TEST_F(call_collection, a_distributor_lists_units_and_intercom_receivers_depth_first)
{
    const auto nuvel = p.device(L"nuvelmulti", L"Multi", L"A0000002", 0x0300, units);
    const auto lines = p.pad(nuvel, plant::tarnsubline_e);
    const auto flat = p.unit(L"Flat", 0x0310, lines);
    const auto r = p.device(L"yr310", L"R", L"40000001", 0x0311, p.pad(flat, plant::tarnreceiver_e));
    p.node<plant::node_receiver_intercom_t>(r).intercom_ = 4;
    const auto l = p.device(L"ulw", L"L", L"47000001", 0x0305, lines);
    p.node<plant::node_receiver_interc_labels_t>(l).intercom_ = 1;
    p.device(L"yr301", L"Not intercom", L"60000001", 0x0306, lines);
    std::vector<std::uint32_t> addresses, numbers;
    plant::node_nuvel_t::collect_intercom_units(p.document.plant_, nuvel, addresses, numbers);
    EXPECT_EQ(addresses, (std::vector<std::uint32_t>{0x0310, 0x0311, 0x0305}));
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{5, 2}));
}

} // namespace rcvprog_collect
