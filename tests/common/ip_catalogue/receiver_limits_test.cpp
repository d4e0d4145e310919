// The receiver limits the IP types keep when the address allocation runs: the Kestro unit's
// 19 receivers over its two sides (which side loses, by the first node the drop added), the
// in-band progress flag of receivers outside Kestro units (an undoable change, only when it
// changes), the IP unit's receiver pad sized by the call server above it (receivers beyond it
// deleted in attachment order), and the allocation's walk never reaching a deleted vertex.
// Every change is undone with the operation that started the allocation.
#include "ip_catalogue/receiver_limits.hpp"

#include "common/ip_catalogue/ip_wizard_fixture.hpp"
#include "core/commands.hpp"
#include "views/devices_view.hpp"

namespace ip_wizard_test {
namespace {

std::size_t open_command_count(const doc::document_t& document)
{
    const doc::command_ptr_t& open = document.get_open_transaction();
    if (!open)
        return 0;
    if (auto sequence = std::dynamic_pointer_cast<doc::command_seq_t>(open))
        return sequence->commands().size();
    return 1;
}

struct receiver_limits : ip_wizard_fixture_t {
    receiver_limits() { open(kind_e::wan); }

    // A node of the type made by its create_node and hung on the parent's pad (commands
    // outside any action, as a loaded plant holds them: no allocation runs).
    vertex_handle_t make(const std::wstring& key, vertex_handle_t parent, plant::category_t category,
                         const std::wstring& name = L"")
    {
        doc::node_init_t init;
        init.name = name.empty() ? key : name;
        vertex_handle_t v = doc::registered_device_type(key).create_node(*document, init);
        EXPECT_TRUE(v);
        if (parent) {
            try {
                EXPECT_TRUE(document->attach_to_pad(parent, v, category));
            } catch (...) {
                ADD_FAILURE() << "cannot attach " << std::string(key.begin(), key.end()) << " on " << category;
                throw;
            }
        }
        return v;
    }

    // Receivers of the key named prefix0, prefix1, ... on the node's receiver pad.
    void fill(vertex_handle_t node, int count, const std::wstring& prefix,
              const std::wstring& key = doc::typeinfo::generic_sip)
    {
        for (int i = 0; i < count; ++i)
            make(key, node, plant::receiver_ip_e, prefix + std::to_wstring(i));
    }

    // A Kestro unit with its two sides on a master of the server's sub-block, and an IP unit
    // beside the master.
    void make_kestro_unit()
    {
        server = make(doc::typeinfo::server_sip, root(), plant::server_sip_e, L"Server");
        vertex_handle_t block = make(doc::typeinfo::block_ip, server, plant::block_ip_e, L"Block");
        vertex_handle_t sub = make(doc::typeinfo::sub_block_ip, block, plant::sub_block_ip, L"Sub");
        ip_unit = make(doc::typeinfo::user_ip, sub, plant::user_ip_e, L"Unit");
        master = make(doc::typeinfo::kestro_7_ip_master, sub, plant::receiver_kestro7_master_ip_e, L"Master");
        kestro = make(doc::typeinfo::user_kestro, master, plant::user_kestro_e, L"Kestro");
        eth = make(doc::typeinfo::user_kestro_eth, kestro, plant::user_kestro_eth_e, L"Eth");
        wifi = make(doc::typeinfo::user_kestro_wifi, kestro, plant::user_kestro_wifi_e, L"Wifi");
    }

    std::uint32_t degree_of_receiver_pad(vertex_handle_t unit)
    {
        vertex_handle_t pad = graph().find_pad(unit, plant::receiver_ip_e);
        return pad ? graph().data(pad).degree() : 0;
    }

    // One receiver of the key dropped on the target through its page.
    bool drop_one(const std::wstring& key, vertex_handle_t target)
    {
        return drop(key, target, then_ok([](window_t& w) {
                        w.edit_after(L"Description:").type(L"New");
                        w.combo_at(0).pick(L"1");
                    }));
    }

    vertex_handle_t server = nullptr, ip_unit = nullptr, master = nullptr, kestro = nullptr, eth = nullptr, wifi = nullptr;
};

names_t numbered(const std::wstring& prefix, int first, int end)
{
    names_t out;
    for (int i = first; i < end; ++i)
        out.push_back(prefix + std::to_wstring(i));
    return out;
}

// ---- the Kestro unit -------------------------------------------------------------------------

struct trim_case_t {
    const char* name;
    int on_eth, on_wifi;
    bool drop_on_wifi;
    // The sides afterwards: how many of the first receivers each keeps, and whether the new one stays.
    int eth_kept, wifi_kept;
    bool new_kept;
};

class kestro_trim : public receiver_limits, public ::testing::WithParamInterface<trim_case_t> {};

TEST_P(kestro_trim, the_side_opposite_to_the_new_receiver_loses_its_last)
{
    const trim_case_t& c = GetParam();
    make_kestro_unit();
    fill(eth, c.on_eth, L"E");
    fill(wifi, c.on_wifi, L"W");
    settle();
    const auto before = structure();
    ASSERT_TRUE(drop_one(doc::typeinfo::generic_ios, c.drop_on_wifi ? wifi : eth));
    names_t expected_eth = numbered(L"E", 0, c.eth_kept);
    names_t expected_wifi = numbered(L"W", 0, c.wifi_kept);
    if (c.new_kept)
        (c.drop_on_wifi ? expected_wifi : expected_eth).push_back(L"New");
    EXPECT_EQ(names(children(eth)), expected_eth);
    EXPECT_EQ(names(children(wifi)), expected_wifi);
    undo();
    EXPECT_EQ(structure(), before);
}

INSTANTIATE_TEST_SUITE_P(
    sides, kestro_trim,
    ::testing::Values(trim_case_t{"twelve_and_seven_new_on_wifi", 12, 7, true, 11, 7, true},
                      trim_case_t{"twelve_and_seven_new_on_eth", 12, 7, false, 12, 6, true},
                      trim_case_t{"nothing_and_nineteen_new_on_wifi", 0, 19, true, 0, 19, false},
                      trim_case_t{"nineteen_and_nothing_new_on_wifi", 19, 0, true, 18, 0, true},
                      trim_case_t{"eighteen_in_all", 10, 8, true, 10, 8, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A drag from the palette onto the devices tree, as the user drops a receiver: the trim
// sees the receiver the drag made first, whatever earlier operations added.
TEST_F(receiver_limits, a_drag_from_the_palette_trims_by_the_receiver_it_dropped)
{
    make_kestro_unit();
    fill(eth, 12, L"E");
    fill(wifi, 7, L"W");
    settle();
    ASSERT_FALSE(document->get_added_vertices().empty());
    gui::headless::window_t frame(gui::headless::window_kind_e::frame_e);
    std::unique_ptr<gui::widget_factory_t> notebook(frame.make_notebook(nullptr));
    std::shared_ptr<doc::view_tree_t> view = doc::view_tree_t::create(*document, notebook.get());
    auto* palette = dynamic_cast<gui::headless::fake_tree_t*>(view->palette());
    auto* tree = dynamic_cast<gui::headless::fake_tree_t*>(view->plant_tree());
    ASSERT_TRUE(palette && tree);
    gui::tree_item_t* entry = palette->find(L"Mobile App");
    ASSERT_TRUE(entry);
    view->wrapper().expand_to_depth(view->wrapper().find_item(root()), 8);
    gui::tree_item_t* target = view->wrapper().find_item(wifi);
    ASSERT_TRUE(target);
    env.on_modal(then_ok([](window_t& w) {
        w.edit_after(L"Description:").type(L"New");
        w.combo_at(0).pick(L"1");
    }));
    ASSERT_TRUE(palette->begin_drag(entry));
    ASSERT_TRUE(tree->drop(target));
    names_t expected_wifi = numbered(L"W", 0, 7);
    expected_wifi.push_back(L"New");
    EXPECT_EQ(names(children(eth)), numbered(L"E", 0, 11));
    EXPECT_EQ(names(children(wifi)), expected_wifi);
}

TEST_F(receiver_limits, a_first_added_node_on_neither_side_trims_the_wifi_side)
{
    make_kestro_unit();
    fill(eth, 10, L"E");
    fill(wifi, 10, L"W");
    vertex_handle_t stranger = make(doc::typeinfo::generic_sip, nullptr, plant::none_e, L"S");
    document->clear_added_vertices();
    document->note_added_vertex(stranger);
    allocate_from(kestro);
    EXPECT_EQ(names(children(eth)), numbered(L"E", 0, 10));
    EXPECT_EQ(names(children(wifi)), numbered(L"W", 0, 9));
}

TEST_F(receiver_limits, progress_in_band_is_set_outside_kestro_units_as_an_undoable_change)
{
    make_kestro_unit();
    vertex_handle_t outside = make(doc::typeinfo::generic_sip, ip_unit, plant::receiver_ip_e, L"Out");
    vertex_handle_t slave = make(doc::typeinfo::voskel_ip_slave, ip_unit, plant::receiver_ip_e, L"Slave");
    vertex_handle_t kestro_slave = make(doc::typeinfo::kestro_7_ip_slave, ip_unit, plant::receiver_ip_e, L"K");
    vertex_handle_t inside = make(doc::typeinfo::generic_sip, eth, plant::receiver_ip_e, L"In");
    auto& out_node = ip_test::node_at<plant::node_receiver_sip_t>(*document, outside);
    auto& slave_node = ip_test::node_at<plant::node_voskel_ip_slave_t>(*document, slave);
    auto& in_node = ip_test::node_at<plant::node_receiver_sip_t>(*document, inside);
    auto& kestro_slave_node = ip_test::node_at<plant::node_kestro_7_slave_t>(*document, kestro_slave);
    ASSERT_FALSE(out_node.progressinband_);
    ASSERT_FALSE(in_node.progressinband_);
    settle();
    const std::wstring before = saved();
    const std::size_t steps = document->get_undo_list().size();
    allocate_from(server);
    EXPECT_TRUE(out_node.progressinband_);
    EXPECT_TRUE(slave_node.progressinband_);
    EXPECT_TRUE(kestro_slave_node.progressinband_);
    // Inside a Kestro unit the limit leaves the flag alone; the insertion's preview rule (fewer
    // than four preview devices in the group) sets it, in the same undo step.
    EXPECT_TRUE(in_node.progressinband_);
    EXPECT_EQ(document->get_undo_list().size(), steps + 1);
    undo();
    EXPECT_FALSE(out_node.progressinband_);
    EXPECT_FALSE(slave_node.progressinband_);
    EXPECT_FALSE(in_node.progressinband_);
    EXPECT_EQ(saved(), before);

    // Already set: the hook adds no command.
    out_node.progressinband_ = true;
    settle();
    doc::transaction_t action(*document);
    doc::registered_device_type(doc::typeinfo::generic_sip).before_allocation(*document, outside);
    EXPECT_EQ(open_command_count(*document), 0u);
}

// ---- the IP unit's receiver pad ---------------------------------------------------------------

struct resize_case_t {
    const char* name;
    const wchar_t* above;  // the call server or gateway above the unit; empty: the root alone
    std::uint32_t degree;
    std::size_t kept;
};

class receiver_pad : public receiver_limits, public ::testing::WithParamInterface<resize_case_t> {};

TEST_P(receiver_pad, follows_the_call_server_above_the_unit)
{
    const resize_case_t& c = GetParam();
    vertex_handle_t unit = nullptr;
    const std::wstring above = c.above;
    if (above.empty()) {
        unit = make(doc::typeinfo::user_ip, nullptr, plant::none_e, L"Unit");
        ip_test::hang(*document, root(), plant::user_ip_e, unit);
    } else {
        vertex_handle_t top = nullptr;
        if (above == doc::typeinfo::block_ossel) {
            auto gateway = boost::make_shared<plant::node_ossel_t>(
                L"Ossel", &doc::registered_device_type(doc::typeinfo::block_ossel), L"300000");
            top = ip_test::add_node(*document, gateway);
            ip_test::hang(*document, root(), plant::ipplant_e, top);
            plant::add_own_pad(graph(), top, boost::make_shared<plant::pad_t>(plant::block_ip_e, 16));
        } else {
            top = make(above, root(), plant::server_sip_e, L"Top");
        }
        vertex_handle_t block = make(doc::typeinfo::block_ip, top, plant::block_ip_e, L"Block");
        vertex_handle_t sub = make(doc::typeinfo::sub_block_ip, block, plant::sub_block_ip, L"Sub");
        unit = make(doc::typeinfo::user_ip, sub, plant::user_ip_e, L"Unit");
    }
    fill(unit, 12, L"R", doc::typeinfo::receiver_ip);
    settle();
    const auto before = structure();
    allocate_from(unit);
    EXPECT_EQ(degree_of_receiver_pad(unit), c.degree);
    EXPECT_EQ(names(children(unit)), numbered(L"R", 0, static_cast<int>(c.kept)));
    if (c.degree != 64) {
        undo();
        EXPECT_EQ(structure(), before);
        EXPECT_EQ(degree_of_receiver_pad(unit), 64u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    servers, receiver_pad,
    ::testing::Values(resize_case_t{"brakka_sip", doc::typeinfo::brakka_sip, 10, 10},
                      resize_case_t{"server_sip", doc::typeinfo::server_sip, 64, 12},
                      resize_case_t{"ossel_gateway", doc::typeinfo::block_ossel, 4, 4},
                      resize_case_t{"root_alone", L"", 4, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(receiver_limits, a_pad_of_the_right_size_and_other_types_add_no_command)
{
    make_kestro_unit();
    fill(eth, 3, L"E");
    vertex_handle_t alias = make(doc::typeinfo::alias_generic_sip, ip_unit, plant::receiver_ip_e, L"A");
    vertex_handle_t porter = make(doc::typeinfo::porter_sip, server, plant::porter_sip_e, L"P");
    settle();
    doc::transaction_t action(*document);
    for (vertex_handle_t v : {ip_unit, master, alias, porter, kestro, eth, wifi, server}) {
        doc::device_type_info_t* type = graph().data(v).get_device_type_info();
        ASSERT_TRUE(type);
        type->before_allocation(*document, v);
        EXPECT_EQ(open_command_count(*document), 0u) << std::string(key_of(v).begin(), key_of(v).end());
    }
}

// A trim that deletes receivers the allocation's walk has already collected (the Wi-Fi side
// being walked, from the unit down), and IP units below the start vertex losing receivers:
// the walk passes over what is gone.
TEST_F(receiver_limits, the_walk_never_reaches_a_deleted_vertex)
{
    make_kestro_unit();
    fill(eth, 15, L"E");
    fill(wifi, 8, L"W");
    vertex_handle_t brakka = make(doc::typeinfo::brakka_sip, root(), plant::server_sip_e, L"B");
    vertex_handle_t block = make(doc::typeinfo::block_ip, brakka, plant::block_ip_e, L"Block");
    vertex_handle_t sub = make(doc::typeinfo::sub_block_ip, block, plant::sub_block_ip, L"Sub");
    vertex_handle_t unit = make(doc::typeinfo::user_ip, sub, plant::user_ip_e, L"Unit");
    fill(unit, 14, L"R", doc::typeinfo::receiver_ip);
    document->clear_added_vertices();
    settle();
    const auto before = structure();
    allocate_from(root());
    EXPECT_EQ(children(eth).size() + children(wifi).size(), 19u);
    EXPECT_EQ(names(children(wifi)), numbered(L"W", 0, 4));
    EXPECT_EQ(children(unit).size(), 10u);
    undo();
    EXPECT_EQ(structure(), before);
}

} // namespace
} // namespace ip_wizard_test
