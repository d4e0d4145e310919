// The creation wizards of the IP types, run headless through the drops of real IP plants:
// the count pages (names, maximum, limited handlers, the proposal after a run and after
// Cancel), the IP block page (block count by plant kind, limits, warning, counts checked
// before anything is made), the IP unit page's receiver types, the porter, porters-group,
// "brakka-loc", Kestro unit and master wizards. Every run is one undo step that restores
// the plant's bytes.
#include "ip_catalogue/ip_wizards.hpp"

#include <algorithm>

#include "common/ip_catalogue/ip_wizard_fixture.hpp"

namespace ip_wizard_test {
namespace {

// The refused counts, each naming its question and the numbers it takes.
inline constexpr wchar_t invalid_servers[] = L"Invalid value entered. How many?: enter a whole number from 1 to 8.";
inline constexpr wchar_t invalid_sub_blocks[] =
    L"Invalid value entered. How many? (IP Sub-block): enter a whole number from 1 to 128.";
inline constexpr wchar_t invalid_porters[] = L"Invalid value entered. How many?: enter a whole number from 1 to 4.";
inline constexpr wchar_t block_limit[] = L"Maximum number of Unit IP excedeed ( MAX 128 ).";
inline constexpr wchar_t many_units[] =
    L"WARNING: You have added more than 500 IP Units. The operation may take several minutes.";

// A multi-server plant under a title of its own.
class titled_plant_t : public doc::document_wan_t {
public:
    std::wstring get_system_title() const override { return L"Fixture plant"; }
};

// Fills a count page: the description and the count (picked when it is an entry, else typed).
std::function<void(window_t&)> count_page(const std::wstring& description, const std::wstring& count)
{
    return then_ok([=](window_t& w) {
        if (!description.empty())
            w.edit_after(L"Description:").type(description);
        auto& combo = w.combo_at(0);
        if (!combo.pick(count))
            combo.type(count);
    });
}

// The labels of a page, in order.
names_t labels_of(const window_t& w)
{
    names_t texts;
    for (std::size_t i = 0; i < w.widgets_of(gui::headless::widget_kind_e::label_e).size(); ++i)
        texts.push_back(w.label_at(i).text());
    return texts;
}

struct ip_wizards : ip_wizard_fixture_t {
    // A "server_sip" under the root of a multi-server plant.
    vertex_handle_t add_server()
    {
        EXPECT_TRUE(drop(doc::typeinfo::server_sip, root(), count_page(L"Server", L"1")));
        const vertex_list_t servers = children_of_type(root(), doc::typeinfo::server_sip);
        return servers.empty() ? nullptr : servers.back();
    }

    // An IP block page: blocks (empty: the page has no such row, or keep it), sub-blocks,
    // units, "Add units", and a receiver type (empty: keep "None").
    std::function<void(window_t&)> block_page(const std::wstring& blocks, const std::wstring& sub_blocks,
                                              const std::wstring& units, bool add_units = true,
                                              const std::wstring& receiver = L"")
    {
        return then_ok([=](window_t& w) {
            std::size_t combo = 0;
            const names_t labels = labels_of(w);
            const bool block_row = std::count(labels.begin(), labels.end(), L"How many?") == 2;
            if (block_row) {
                auto& c = w.combo_at(combo++);
                if (!blocks.empty() && !c.pick(blocks))
                    c.type(blocks);
            }
            auto& sub = w.combo_at(combo);
            if (!sub.pick(sub_blocks))
                sub.type(sub_blocks);
            if (!add_units)
                w.checkbox(L"Add units").set_by_user(false);
            else {
                w.edit_after(L"How many Unit?").type(units);
                if (!receiver.empty())
                    w.combo_after(L"Receiver type:").pick(receiver);
            }
        });
    }

    // Counts of the nodes of the key in the plant.
    std::size_t count_of(const std::wstring& key) { return all_of_type(key).size(); }

    // A unit under a server of a multi-server plant (one block, one sub-block), without a
    // receiver (the page remembers the receiver type an earlier page chose).
    vertex_handle_t add_unit(vertex_handle_t server)
    {
        EXPECT_TRUE(drop(doc::typeinfo::block_ip, server, block_page(L"1", L"1", L"1", true, L"None")));
        const vertex_list_t units = all_of_type(doc::typeinfo::user_ip);
        return units.empty() ? nullptr : units.back();
    }

    // The vertex the node's own user-visible pad holds (colour 0), or null.
    std::vector<vertex_handle_t> seen_by(vertex_handle_t node)
    {
        std::vector<vertex_handle_t> out;
        vertex_handle_t pad = graph().find_pad(node, plant::user_visible_e);
        if (!pad)
            return out;
        for (auto [it, end] = graph().incident_edges(pad); it != end; ++it)
            if (graph().edge_color(*it) == plant::attach_color_e)
                out.push_back(graph().far_end(*it));
        return out;
    }
};

// ---- count pages -----------------------------------------------------------------------------

TEST_F(ip_wizards, server_page_names_eight_servers_and_refuses_nine_in_one_undo_step)
{
    open(kind_e::wan);
    const std::wstring before = saved();
    const std::size_t steps = document->get_undo_list().size();
    ASSERT_TRUE(drop(doc::typeinfo::server_sip, root(), count_page(L"Server", L"8")));
    EXPECT_EQ(names(children_of_type(root(), doc::typeinfo::server_sip)),
              (names_t{L"Server", L"Server 1", L"Server 2", L"Server 3", L"Server 4", L"Server 5", L"Server 6",
                       L"Server 7"}));
    EXPECT_EQ(document->get_undo_list().size(), steps + 1);
    undo();
    EXPECT_EQ(saved(), before);

    drop(doc::typeinfo::server_sip, root(), count_page(L"Server", L"9"));
    EXPECT_EQ(messages(), names_t{invalid_servers});
    EXPECT_EQ(saved(), before);
}

TEST_F(ip_wizards, a_second_page_proposes_the_continuation_and_cancel_keeps_it)
{
    open(kind_e::wan);
    vertex_handle_t unit = add_unit(add_server());
    ASSERT_TRUE(unit);
    ASSERT_TRUE(drop(doc::typeinfo::receiver_ip, unit, count_page(L"Flat 9", L"2")));
    EXPECT_EQ(names(children(unit)), (names_t{L"Flat 9", L"Flat 10"}));
    for (int run = 0; run < 2; ++run) {
        std::wstring proposed;
        drop(doc::typeinfo::receiver_ip, unit, [&](window_t& w) {
            proposed = w.edit_after(L"Description:").text();
            w.button(L"Cancel").click();
        });
        EXPECT_EQ(proposed, L"Flat 11") << "run " << run;
    }
    EXPECT_EQ(children(unit).size(), 2u);
}

TEST_F(ip_wizards, a_limited_page_creates_what_the_plant_still_takes_without_a_message)
{
    open(kind_e::kit);
    // Two units on a pad of the root; "generic-ios" is limited to 3 in a kit plant.
    vertex_list_t units;
    for (int i = 0; i < 2; ++i) {
        doc::node_init_t init;
        init.name = L"Unit";
        units.push_back(doc::registered_device_type(doc::typeinfo::user_ip).create_node(*document, init));
        ip_test::hang(*document, root(), plant::user_ip_e, units.back());
    }
    ASSERT_TRUE(drop(doc::typeinfo::generic_ios, units[0], count_page(L"", L"1")));
    ASSERT_TRUE(drop(doc::typeinfo::generic_ios, units[1], count_page(L"", L"5")));
    EXPECT_EQ(count_of(doc::typeinfo::generic_ios), 3u);
    EXPECT_EQ(children(units[1]).size(), 2u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ip_wizards, pages_show_their_rows)
{
    open(kind_e::wan);
    struct page_case_t {
        const wchar_t* key;
        names_t labels;
        std::size_t combos;
    };
    const page_case_t cases[] = {
        {doc::typeinfo::area, {L"Description:"}, 0},
        {doc::typeinfo::server_sip, {L"Description:", L"How many?"}, 1},
        {doc::typeinfo::user_kestro, {L"How many Kestro Unit", L"Kestro Unit description"}, 0},
        {doc::typeinfo::porters_group, {L"Porters Group", L"Porter", L"Description:", L"How many?"}, 1},
    };
    for (const page_case_t& c : cases) {
        names_t labels;
        std::size_t combos = 0;
        std::wstring kestro_text;
        env.on_modal([&](window_t& w) {
            labels = labels_of(w);
            combos = w.widgets_of(gui::headless::widget_kind_e::combo_e).size();
            if (c.key == std::wstring(doc::typeinfo::user_kestro))
                kestro_text = w.edit_after(L"Kestro Unit description").text();
            w.button(L"Cancel").click();
        });
        std::unique_ptr<doc::build_wizard_t> wizard(doc::make_ip_build_wizard(c.key));
        ASSERT_TRUE(wizard);
        EXPECT_FALSE(wizard->run(*document));
        EXPECT_EQ(labels, c.labels) << std::string(c.key, c.key + wcslen(c.key));
        EXPECT_EQ(combos, c.combos);
        if (!kestro_text.empty()) {
            EXPECT_EQ(kestro_text, L"Kestro Unit");
        }
    }
    // The four page-less types and the two masters build without asking.
    for (const wchar_t* key : {doc::typeinfo::sip_gw_dev, doc::typeinfo::sip_gw_pabx, doc::typeinfo::user_kestro_eth,
                               doc::typeinfo::user_kestro_wifi, doc::typeinfo::voskel_ip_wifi_master,
                               doc::typeinfo::kestro_7_ip_master}) {
        std::unique_ptr<doc::build_wizard_t> wizard(doc::make_ip_build_wizard(key));
        ASSERT_TRUE(wizard);
        EXPECT_TRUE(wizard->run(*document));
    }
    for (const std::wstring& key : doc::ip_type_keys())
        EXPECT_TRUE(std::unique_ptr<doc::build_wizard_t>(doc::make_ip_build_wizard(key)));
}

// ---- the IP block page -----------------------------------------------------------------------

TEST_F(ip_wizards, block_run_warns_once_and_numbers_across_blocks)
{
    open(kind_e::wan);
    // The proposals of a first run in the program.
    gui::block_page_record(doc::typeinfo::block_ip).name = L"IP block";
    gui::record_of<doc::dialog_sub_block_ip_wizard_t>(nullptr).name = L"IP Sub-block";
    gui::user_node_init(L"") = {L"IP unit", L"", 0, L"", L"", L""};
    vertex_handle_t server = add_server();
    const std::wstring before = saved();
    ASSERT_TRUE(drop(doc::typeinfo::block_ip, server, block_page(L"3", L"10", L"17")));
    EXPECT_EQ(messages(), names_t{many_units});
    EXPECT_EQ(count_of(doc::typeinfo::block_ip), 3u);
    EXPECT_EQ(count_of(doc::typeinfo::sub_block_ip), 30u);
    const vertex_list_t units = all_of_type(doc::typeinfo::user_ip);
    ASSERT_EQ(units.size(), 510u);
    const vertex_list_t blocks = children_of_type(server, doc::typeinfo::block_ip);
    ASSERT_EQ(blocks.size(), 3u);
    const vertex_list_t second_block_subs = children(blocks[1]);
    ASSERT_EQ(second_block_subs.size(), 10u);
    // Names run on: 170 units in the first block, so the second block starts at "IP unit 170".
    EXPECT_EQ(names(children(children(blocks[0])[0]))[0], L"IP unit");
    EXPECT_EQ(names(children(children(blocks[0])[0]))[1], L"IP unit 1");
    EXPECT_EQ(names(children(second_block_subs[0]))[0], L"IP unit 170");
    EXPECT_EQ(names(second_block_subs)[0], L"IP Sub-block 10");
    undo();
    EXPECT_EQ(saved(), before);
}

struct block_case_t {
    const char* name;
    std::wstring blocks, sub_blocks, units;
    bool add_units;
    names_t messages;
    std::size_t blocks_made, sub_blocks_made, units_made;
};

class ip_block_limits : public ip_wizards, public ::testing::WithParamInterface<block_case_t> {};

TEST_P(ip_block_limits, checks_every_count_before_making_anything)
{
    const block_case_t& c = GetParam();
    open(kind_e::wan);
    vertex_handle_t server = add_server();
    const std::wstring before = saved();
    drop(doc::typeinfo::block_ip, server, block_page(c.blocks, c.sub_blocks, c.units, c.add_units));
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(count_of(doc::typeinfo::block_ip), c.blocks_made);
    EXPECT_EQ(count_of(doc::typeinfo::sub_block_ip), c.sub_blocks_made);
    EXPECT_EQ(count_of(doc::typeinfo::user_ip), c.units_made);
    if (c.blocks_made == 0) {
        EXPECT_EQ(saved(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    runs, ip_block_limits,
    ::testing::Values(block_case_t{"exactly_500_units", L"5", L"1", L"100", true, {}, 5, 5, 500},
                      block_case_t{"above_500_units", L"1", L"4", L"126", true, {many_units}, 1, 4, 504},
                      block_case_t{"sixteen_blocks_of_128", L"16", L"1", L"128", true, {many_units}, 16, 16, 2048},
                      block_case_t{"seventeen_blocks", L"17", L"1", L"1", true, {block_limit}, 0, 0, 0},
                      block_case_t{"typed_zero_blocks", L"0", L"1", L"1", true, {block_limit}, 0, 0, 0},
                      block_case_t{"units_129", L"1", L"1", L"129", true, {block_limit}, 0, 0, 0},
                      block_case_t{"negative_units", L"1", L"1", L"-1", true, {block_limit}, 0, 0, 0},
                      block_case_t{"sub_blocks_129", L"2", L"129", L"1", true, {invalid_sub_blocks}, 0, 0, 0},
                      block_case_t{"blocks_only", L"2", L"3", L"4", false, {}, 2, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ip_wizards, one_block_below_a_gateway_and_in_plants_without_the_block_row)
{
    open(kind_e::wan);
    // A gateway node with a free block pad (45) under the root of a multi-server plant.
    auto gateway = boost::make_shared<plant::node_ossel_t>(L"Ossel", &doc::registered_device_type(doc::typeinfo::block_ossel),
                                                           L"300000");
    gateway->add_attach_category(plant::ipplant_e);
    vertex_handle_t g = ip_test::add_node(*document, gateway);
    ip_test::hang(*document, root(), plant::ipplant_e, g);
    plant::add_own_pad(graph(), g, boost::make_shared<plant::pad_t>(plant::block_ip_e, 16));
    ASSERT_TRUE(drop(doc::typeinfo::block_ip, g, block_page(L"3", L"1", L"1")));
    EXPECT_EQ(children_of_type(g, doc::typeinfo::block_ip).size(), 1u);

    // A multi-server plant under another title has no block row and makes one block.
    document.reset(new titled_plant_t());
    static_cast<titled_plant_t&>(*document).build_default_plant();
    register_handlers();
    vertex_handle_t server = add_server();
    names_t labels;
    ASSERT_TRUE(drop(doc::typeinfo::block_ip, server, [&](window_t& w) {
        labels = labels_of(w);
        block_page(L"", L"1", L"1")(w);
    }));
    EXPECT_EQ(std::count(labels.begin(), labels.end(), L"How many?"), 1);
    EXPECT_EQ(children_of_type(server, doc::typeinfo::block_ip).size(), 1u);
}

TEST_F(ip_wizards, sub_block_and_gateway_block_pages_build_their_groups_and_units)
{
    open(kind_e::wan);
    vertex_handle_t server = add_server();
    ASSERT_TRUE(drop(doc::typeinfo::block_ip, server, block_page(L"1", L"1", L"1", false)));
    const vertex_list_t blocks = all_of_type(doc::typeinfo::block_ip);
    ASSERT_EQ(blocks.size(), 1u);

    // Sub-blocks of units: the page's own group rows, the IP unit rows.
    const std::size_t units_before = count_of(doc::typeinfo::user_ip);
    std::wstring heading;
    ASSERT_TRUE(drop(doc::typeinfo::sub_block_ip, blocks[0], [&](window_t& w) {
        heading = w.label_at(0).text();
        w.edit_after(L"Description").type(L"Stair 1");
        w.combo_at(0).pick(L"2");
        w.edit_after(L"How many Unit?").type(L"3");
        w.button(L"Ok").click();
    }));
    EXPECT_EQ(heading, L"IP Sub-block");
    const vertex_list_t subs = children_of_type(blocks[0], doc::typeinfo::sub_block_ip);
    EXPECT_EQ(names(subs), (names_t{L"Stair 1", L"Stair 2"}));
    EXPECT_EQ(count_of(doc::typeinfo::user_ip), units_before + 6);

    // A SIP gateway on the block, then its extension blocks with extensions (no receiver rows).
    ASSERT_TRUE(drop(doc::typeinfo::sip_gw_dev, blocks[0]));
    const vertex_list_t gateways = all_of_type(doc::typeinfo::sip_gw_dev);
    ASSERT_EQ(gateways.size(), 1u);
    names_t labels;
    ASSERT_TRUE(drop(doc::typeinfo::sip_gw_blk, gateways[0], [&](window_t& w) {
        labels = labels_of(w);
        w.combo_at(0).pick(L"2");
        w.edit_after(L"How many Unit?").type(L"3");
        w.button(L"Ok").click();
    }));
    EXPECT_EQ(std::count(labels.begin(), labels.end(), L"Receiver type:"), 0);
    const vertex_list_t ext_blocks = children_of_type(gateways[0], doc::typeinfo::sip_gw_blk);
    ASSERT_EQ(ext_blocks.size(), 2u);
    for (vertex_handle_t b : ext_blocks)
        EXPECT_EQ(children_of_type(b, doc::typeinfo::sip_gw_ext).size(), 3u);
}

TEST_F(ip_wizards, a_cancelled_or_undone_sub_block_run_leaves_the_proposals_as_they_were)
{
    open(kind_e::wan);
    vertex_handle_t server = add_server();
    ASSERT_TRUE(drop(doc::typeinfo::block_ip, server, block_page(L"1", L"1", L"1", false)));
    const vertex_list_t blocks = all_of_type(doc::typeinfo::block_ip);
    ASSERT_EQ(blocks.size(), 1u);
    // Every text the sub-block page proposes (sub-block and unit descriptions, call code,
    // receiver name, SIP user name), read from a run that is cancelled.
    const auto proposals = [&] {
        names_t texts;
        const std::wstring plant_before = saved();
        drop(doc::typeinfo::sub_block_ip, blocks[0], [&](window_t& w) {
            for (std::size_t i = 0; i < w.widgets_of(gui::headless::widget_kind_e::edit_e).size(); ++i)
                texts.push_back(w.edit_at(i).text());
            w.button(L"Cancel").click();
        });
        EXPECT_EQ(saved(), plant_before);
        return texts;
    };
    // Two sub-blocks of three units with a receiver each, from what the page proposes (the
    // first run types a call code and a receiver name): every counter moves on.
    const auto make = [&](bool first_run = false) {
        return drop(doc::typeinfo::sub_block_ip, blocks[0], [first_run](window_t& w) {
            w.combo_at(0).pick(L"2");
            w.edit_after(L"How many Unit?").type(L"3");
            w.combo_after(L"Receiver type:").pick(1);
            if (first_run) {
                w.edit_after(L"Call code:").type(L"0100");
                w.edit_after(L"Receiver name:").type(L"Flat 1");
            }
            w.button(L"Ok").click();
        });
    };
    ASSERT_TRUE(make(true));
    const names_t first = proposals();
    EXPECT_EQ(proposals(), first) << "a cancelled run moves nothing on";
    const std::wstring before = saved();

    ASSERT_TRUE(make());
    const names_t after = proposals();
    ASSERT_NE(after, first) << "the run moved the counters on";
    undo();
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(proposals(), first) << "undone: proposed as if the run had not been made";
    document->redo(*document);
    EXPECT_EQ(proposals(), after) << "made again: the counters follow it";
    undo();
    ASSERT_TRUE(make());
    EXPECT_EQ(proposals(), after) << "the same run again proposes the same continuation";
}

TEST_F(ip_wizards, unit_page_offers_the_receivers_of_the_plant)
{
    struct receiver_case_t {
        kind_e kind;
        names_t entries;
    };
    const receiver_case_t cases[] = {
        {kind_e::kit, {L"None", L"Mobile App"}},
        {kind_e::serverless,
         {L"None", L"Mobile App", L"Generic SIP", L"Plenar IP", L"PN 7/10\"", L"Kestro IP Slave", L"Wenli IP",
          L"Vosk V IP Slave"}},
    };
    for (const receiver_case_t& c : cases) {
        open(c.kind);
        names_t entries;
        env.on_modal([&](window_t& w) {
            entries = w.combo_after(L"Receiver type:").entry_texts();
            w.button(L"Cancel").click();
        });
        std::unique_ptr<doc::build_wizard_t> wizard(doc::make_ip_build_wizard(doc::typeinfo::user_ip));
        EXPECT_FALSE(wizard->run(*document));
        EXPECT_EQ(entries, c.entries);
    }
}

// ---- porters, call servers, Kestro units, masters ------------------------------------------------

TEST_F(ip_wizards, porters_see_their_area_or_the_top_of_their_branch)
{
    open(kind_e::wan);
    vertex_handle_t server = add_server();
    ASSERT_TRUE(drop(doc::typeinfo::porter_sip, server, count_page(L"Porter", L"2")));
    const vertex_list_t porters = children_of_type(server, doc::typeinfo::porter_sip);
    ASSERT_EQ(porters.size(), 2u);
    for (vertex_handle_t p : porters)
        EXPECT_EQ(seen_by(p), vertex_list_t{root()});

    // Two levels below the root, without an area: the porters of a group on the server.
    ASSERT_TRUE(drop(doc::typeinfo::porters_group, server, then_ok([](window_t& w) { w.combo_at(0).pick(L"2"); })));
    const vertex_list_t server_groups = children_of_type(server, doc::typeinfo::porters_group);
    ASSERT_EQ(server_groups.size(), 1u);
    ASSERT_EQ(children(server_groups[0]).size(), 2u);
    for (vertex_handle_t p : children(server_groups[0]))
        EXPECT_EQ(seen_by(p), vertex_list_t{root()});

    ASSERT_TRUE(drop(doc::typeinfo::area, server, then_ok(nullptr)));
    const vertex_list_t areas = all_of_type(doc::typeinfo::area);
    ASSERT_EQ(areas.size(), 1u);
    const std::wstring before = saved();
    ASSERT_TRUE(drop(doc::typeinfo::porters_group, areas[0], then_ok([](window_t& w) {
                         w.edit_after(L"Porters Group").type(L"Lobby 1");
                         w.combo_at(0).pick(L"3");
                     })));
    const vertex_list_t groups = children_of_type(areas[0], doc::typeinfo::porters_group);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(names(groups), names_t{L"Lobby 1"});
    // The group owns no user-visible pad: it sees nothing itself.
    EXPECT_TRUE(seen_by(groups[0]).empty());
    const vertex_list_t members = children(groups[0]);
    ASSERT_EQ(members.size(), 3u);
    for (vertex_handle_t p : members)
        EXPECT_EQ(seen_by(p), vertex_list_t{areas[0]});

    // The next group page proposes the next name; five porters are refused before the group.
    const std::wstring with_group = saved();
    std::wstring proposed;
    drop(doc::typeinfo::porters_group, areas[0], then_ok([&](window_t& w) {
             proposed = w.edit_after(L"Porters Group").text();
             w.combo_at(0).type(L"5");
         }));
    EXPECT_EQ(proposed, L"Lobby 2");
    EXPECT_EQ(messages(), names_t{invalid_porters});
    EXPECT_EQ(saved(), with_group);
    undo();
    EXPECT_EQ(saved(), before);
}

TEST_F(ip_wizards, a_new_local_server_sees_itself)
{
    open(kind_e::serverless);
    ASSERT_TRUE(drop(doc::typeinfo::block_ip, root(), block_page(L"1", L"1", L"1", false)));
    const vertex_list_t blocks = all_of_type(doc::typeinfo::block_ip);
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_TRUE(drop(doc::typeinfo::brakka_loc, blocks[0], count_page(L"", L"2")));
    const vertex_list_t servers = all_of_type(doc::typeinfo::brakka_loc);
    ASSERT_EQ(servers.size(), 2u);
    for (vertex_handle_t s : servers)
        EXPECT_EQ(seen_by(s), vertex_list_t{s});
}

TEST_F(ip_wizards, kestro_units_and_masters)
{
    open(kind_e::wan);
    vertex_handle_t unit = add_unit(add_server());
    ASSERT_TRUE(unit);
    const vertex_list_t subs = all_of_type(doc::typeinfo::sub_block_ip);
    ASSERT_EQ(subs.size(), 1u);

    // Kestro units on the unit pad of a master (not linked yet): 0 gives nothing, 1 "Kestro Unit".
    const auto kestro_page = [](const std::wstring& count) {
        return then_ok([=](window_t& w) { w.edit_after(L"How many Kestro Unit").type(count); });
    };
    {
        doc::node_init_t init;
        init.name = L"Master";
        vertex_handle_t master =
            doc::registered_device_type(doc::typeinfo::kestro_7_ip_master).create_node(*document, init);
        std::wstring before = saved();
        drop(doc::typeinfo::user_kestro, master, kestro_page(L"0"));
        EXPECT_EQ(saved(), before);
        // A master takes one unit: two end in the connection error and leave nothing.
        EXPECT_FALSE(drop(doc::typeinfo::user_kestro, master, kestro_page(L"2")));
        EXPECT_EQ(saved(), before);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_NE(messages()[0].find(L"Cannot insert"), std::wstring::npos) << messages()[0];
        ASSERT_TRUE(drop(doc::typeinfo::user_kestro, master, kestro_page(L"1")));
        EXPECT_EQ(names(children_of_type(master, doc::typeinfo::user_kestro)), names_t{L"Kestro Unit"});
    }
    std::wstring before;

    struct master_case_t {
        const wchar_t* key;
        const wchar_t* unit_name;
    };
    for (const master_case_t& c : {master_case_t{doc::typeinfo::voskel_ip_wifi_master, L"Vosk Unit"},
                                   master_case_t{doc::typeinfo::kestro_7_ip_master, L"Kestro unit"}}) {
        before = saved();
        const std::size_t nodes = graph().num_vertices();
        ASSERT_TRUE(drop(c.key, subs[0]));
        const vertex_list_t masters = children_of_type(subs[0], c.key);
        ASSERT_EQ(masters.size(), 1u);
        const vertex_list_t units = children(masters[0]);
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(key_of(units[0]), doc::typeinfo::user_kestro);
        EXPECT_EQ(plant::get_node_name(graph(), units[0]), c.unit_name);
        const vertex_list_t sides = children(units[0]);
        ASSERT_EQ(sides.size(), 2u);
        EXPECT_EQ(key_of(sides[0]), doc::typeinfo::user_kestro_eth);
        EXPECT_EQ(key_of(sides[1]), doc::typeinfo::user_kestro_wifi);
        EXPECT_EQ(names(sides), (names_t{L"Ethernet side", L"Wifi side"}));
        EXPECT_GT(graph().num_vertices(), nodes);
        undo();
        EXPECT_EQ(saved(), before);
    }
}

} // namespace
} // namespace ip_wizard_test
